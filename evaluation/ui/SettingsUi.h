#pragma once
// The settings part of the main window: the "设置" menu, the status-panel
// pop-ups (diners, weight basis, save mode), the reference column of result
// page 0 and the start-up selection of the DRIs row. InstallSettingsUi sets
// the window's hooks.
#include <QDialog>

class QButtonGroup;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class TSotra30;

// A pop-up that slides up out of the main window's bottom edge and back
// down before it closes (the pause scales with WaitScale(): 0 under tests).
class SlidingPopup : public QDialog {
    Q_OBJECT
public:
    struct Geometry {
        int leftOffset;
        int interval;
        int step;
        int endHeight;   // slide-in ends at this height
        bool inclusive;  // height >= endHeight (else >)
    };
    SlidingPopup(TSotra30& main, const Geometry& g, const QString& objectName, const QString& caption);

    // Slides in and runs modally; the pop-up deletes nothing itself.
    int run();
    // Starts the slide-out; the dialog closes at its end.
    void slideOut();
    void closeNow();

    QPushButton* fcImageBtn1 = nullptr;     // 确定
    QPushButton* fcImageBtn_Del = nullptr;  // 放弃
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer_JSszON = nullptr;
    QTimer* Timer_JSszOff = nullptr;
    int changeTag = 0;  // fcImageBtn1's tag: 1 after a change

protected:
    TSotra30& w_;
    QWidget* body_ = nullptr;
    // The OK work of the pop-up.
    virtual void ok() = 0;
    void keyPressEvent(QKeyEvent* e) override;
    // Moves the pop-up so that it ends its slide whole on the screen.
    void showEvent(QShowEvent* e) override;

private:
    // How far the slide-in moves the pop-up up.
    int slideDistance() const;
    Geometry g_;
    int height_ = 5;
    int pendingSlide_ = 0;  // what the slide-in still moves up
};

class TForm_Option_JcRs : public SlidingPopup {
    Q_OBJECT
public:
    explicit TForm_Option_JcRs(TSotra30& main);
    QSpinBox* RxSpinEdit1 = nullptr;

protected:
    void ok() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString meal_;
};

class TForm_Option_Zlsx : public SlidingPopup {
    Q_OBJECT
public:
    explicit TForm_Option_Zlsx(TSotra30& main);
    QButtonGroup* RadioGroup2_3 = nullptr;  // 0 净重, 1 毛重

protected:
    void ok() override;

private:
    QString meal_;
};

class TForm_Option_SaveMode : public SlidingPopup {
    Q_OBJECT
public:
    explicit TForm_Option_SaveMode(TSotra30& main);
    QButtonGroup* RadioGroup2 = nullptr;  // 0 当日, 1 一周

protected:
    void ok() override;
};

// SelectResultPage and CenterResultPanels of the main window.
void SelectResultPage(TSotra30& w, int n);
void CenterResultPanels(TSotra30& w);
// Also sets hooks.ShowIntakeVsReference: the reference and upper-level columns
// of page 0 and the carbohydrate target of page 3, computed again only when
// the person record, the DRIs row, the mode or the person file changed.
void InstallSettingsUi(TSotra30& w);
