#pragma once
// The status bar's pop-ups (settings, update) share this base: one layout of
// body, progress bar and the two buttons, and the slide in and out.
#include <QDialog>

class QProgressBar;
class QPushButton;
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
