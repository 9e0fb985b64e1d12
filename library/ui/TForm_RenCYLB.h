#pragma once
// "菜肴移动至...": moves the current library dish into another category,
// chosen among the captions of the category file. The rules are in
// library/DishLibraryDialogs.h.
#include <QDialog>

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;

class TForm_RenCYLB : public QDialog {
    Q_OBJECT
public:
    explicit TForm_RenCYLB(QWidget* parent = nullptr);

    QLabel* Label_LBName = nullptr;  // the dish name
    QLabel* Label1 = nullptr;        // "移动至下面类别中："
    QGroupBox* RadioGroup1 = nullptr;
    QPushButton* fcImageBtn1 = nullptr;     // "确定"
    QPushButton* fcImageBtn_Del = nullptr;  // "放弃"

    // The chosen caption; empty when none.
    QString chosenCaption() const;

public slots:
    void FormActivate();
    void fcImageBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QButtonGroup* group_ = nullptr;
    QGridLayout* grid_ = nullptr;
    bool activated_ = false;
};

// Shows the move dialog modally. True when the dish was moved: the window
// marks the library changed and refilters its dish view (the dish leaves
// the shown category) and the detail views.
bool RunMoveDishDialog(QWidget* parent);
