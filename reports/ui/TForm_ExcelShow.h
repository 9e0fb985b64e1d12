#pragma once
// The notice after an Excel export: "操作完毕！" with a picture and "确定";
// 确定 or Esc closes it. Shown only once the workbook is completely written.
#include <QDialog>

class QLabel;
class QPushButton;

class TForm_ExcelShow : public QDialog {
    Q_OBJECT
public:
    // objectName "Form_ExcelShow", modal, titled "操作提示".
    explicit TForm_ExcelShow(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BitBtn_OK = nullptr;
};

// Shows the notice modally; it is freed when it closes.
void ShowExcelNotice(QWidget* parent);
