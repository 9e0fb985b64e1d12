#pragma once
// "设置菜肴总量": the standard weight of the dish library ([CYBase] CYZL),
// the grams the per-standard-weight values refer to.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TForm_OptionCYZL : public QDialog {
    Q_OBJECT
public:
    explicit TForm_OptionCYZL(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* CalcEdit1 = nullptr;  // whole grams
    QPushButton* fcImageBtn1 = nullptr;     // "确定"
    QPushButton* fcImageBtn_Del = nullptr;  // "放弃"

public slots:
    void FormShow();
    void fcImageBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the standard-weight dialog modally. True when a new value was
// written: the window re-reads [CYBase] CYZL and repaints the
// per-standard-weight row.
bool RunStandardWeightDialog(QWidget* parent);
