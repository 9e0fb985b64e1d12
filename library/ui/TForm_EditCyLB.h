#pragma once
// "编辑菜肴类别": the sixteen category captions of the dish library in edit
// boxes; renames keep the category numbers. The rules are in
// library/DishLibraryDialogs.h.
#include <QDialog>
#include <QStringList>
#include <array>

class QLineEdit;
class QPushButton;

class TForm_EditCyLB : public QDialog {
    Q_OBJECT
public:
    explicit TForm_EditCyLB(QWidget* parent = nullptr);

    std::array<QLineEdit*, 16> FlatEdit{};       // FlatEdit0 .. FlatEdit15
    std::array<QPushButton*, 16> ClearButton{};  // "×" beside each box: Button0 .. Button15
    QPushButton* SpeedButton1 = nullptr;          // "恢复默认类别"
    QPushButton* fcImageBtn1 = nullptr;           // "确定"
    QPushButton* fcImageBtn_Del = nullptr;        // "放弃"

    const QStringList& openingCaptions() const { return opening_; }

public slots:
    void FormActivate();
    void SpeedButton1Click();
    void fcImageBtn1Click();
    void Button14Click(int box);
    void FlatEdit0KeyPress(int box);  // Enter: the next box

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList opening_;
    bool defaultsRestored_ = false;
    bool activated_ = false;
};

// Shows the category editor modally. True when captions were written: the
// window marks the library changed and reloads its category buttons.
bool RunCategoryEditor(QWidget* parent);
