#pragma once
// The day-report options form of the print menu ("打印"/"打印预览"): the
// date, the report choice, and the button that previews or prints it. It
// is shown without waiting, blocking the main window's input, and is kept
// (hidden) for the whole run, so the date typed stays.
#include <QDialog>
#include <QImage>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TSotra30;

class TForm_Print : public QDialog {
    Q_OBJECT

public:
    explicit TForm_Print(TSotra30& main);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QPushButton* RxSpeedButton1 = nullptr;   // 预览
    QPushButton* RxSpeedButton2 = nullptr;   // 打印
    QPushButton* RxSpeedButton3 = nullptr;   // 退出

    // Sets the form up for "预览" or "打印" and shows it.
    void Open(const QString& kind);
    void FormActivate();
    void RunReport(const QString& kind);
    void ShowIntakePage();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    QString Title_Name() const;
    QString Title_Date() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void ExpandResultArea();
    TSotra30& main_;
};

struct FoodSourceReportData;
// Page 4's chart of the plant and animal shares, drawn fresh.
QImage RenderFoodSourceChart(const FoodSourceReportData& d);
struct PagodaPage;
// The pagoda chart of a page (intake and advice bars), drawn fresh.
QImage RenderPagodaChart(const PagodaPage& page);
// Page 1's bar chart of the percents (entry k, 1..37), drawn fresh.
QImage RenderPercentChart(const std::array<double, 38>& percents);

// "打印" / "打印预览" of the main window: the empty-day warning, else the form.
void N_Pring1Click(TSotra30& w, const QString& kind);
