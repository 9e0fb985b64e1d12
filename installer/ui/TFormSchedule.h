#pragma once
// The installer's wizard: welcome, agreement, folder with the volumes,
// confirmation, (the installation), finish.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class TFormain;

class TFormSchedule : public QWidget {
    Q_OBJECT
public:
    explicit TFormSchedule(TFormain& main);

    void showWizard();
    // First shown: the texts, the earlier installation's question, the folder.
    void FormActivate();
    void BtnNextClick();
    void btnpriClick();
    void btnexitClick();
    void Button1Click();
    void FillDiskGrid();
    // The installation window's end: the finish page.
    void ShowFinishPage();

    int page() const;

protected:
    void closeEvent(QCloseEvent*) override;

private:
    void setPage(int page);

    TFormain& main_;
    bool activated_ = false;
    QLabel* Image1;
    QWidget* Panel2;
    QLabel *Label4, *Label5, *Label6, *Label7, *Label2, *Label8;
    QStackedWidget* Notebook1;
    QPlainTextEdit* Memo1;
    QRadioButton *RadioButton1, *RadioButton2;
    QLineEdit* Edit_Path;
    QPushButton *Button1, *btnpri, *BtnNext, *btnexit;
    QCheckBox *chbdesktop, *chbrun;
    QTableWidget* DiskGrid;
};
