#pragma once
// The installation window "安装": runs the installation with its progress,
// then hands over to the wizard's finish page.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TFormain;

class TFormsec : public QWidget {
    Q_OBJECT
public:
    explicit TFormsec(TFormain& main);

    void showInstall();
    void RunInstallation();
    void btncelClick();
    void Timer1Timer();

    bool running() const { return running_; }
    bool finished() const { return finished_; }

private:
    TFormain& main_;
    QLabel* lbls;
    QProgressBar* pgbs;
    QPushButton* btncel;
    QTimer* Timer1;
    bool started_ = false;
    bool running_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
};
