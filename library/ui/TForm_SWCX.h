#pragma once
// "菜肴查询": finds library dishes by a part of their name; the dish view
// then shows the dishes found, of every category.
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TForm_SWCX : public QDialog {
    Q_OBJECT
public:
    explicit TForm_SWCX(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // a part of the dish name
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* fcImageBtn1 = nullptr;     // "确定"
    QPushButton* fcImageBtn_Del = nullptr;  // "放弃"

    bool found() const { return found_; }

public slots:
    void fcImageBtn1Click();

protected:
    void done(int result) override;

private:
    bool found_ = false;
};

// Shows the dish search modally. True when dishes were found: the dish
// table is filtered to them (CxBJ = "*") and the detail views follow its
// current dish; the window shows the search view (no category button down)
// until a category button is pressed.
bool RunDishSearchDialog(QWidget* parent);
