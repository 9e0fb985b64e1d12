#pragma once
// The update check in the main window: Timer_FTP starts a check
// (core/UpdateCheck.h), the "升级" button shows its result (image 13 nothing
// new, 14 a newer version) and opens the update window TForm_Upshow, and
// status panel 3 opens the pop-up TForm_Option_UPData. Upgrading opens the
// download page of the settings; nothing is downloaded or run.
#include <QDialog>
#include <QObject>

#include "core/UpdateCheck.h"
#include "core/ui/SlidingPopup.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class TSotra30;

class UpdateUi : public QObject {
    Q_OBJECT
public:
    explicit UpdateUi(TSotra30& w);

    void Timer_FTPTimer();
    void ToolButton_UpDataClick();
    void ShowUpdateForm();
    // What the check (or switching it off) says the button shows: 13 or 14.
    void SetButtonImage(int image);

    UpdateChecker checker;

signals:
    // The window shows it on its "升级" button; InstallUpdateUi connects the two.
    void buttonImageChanged(int image);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checked(const UpdateCheckResult& r);

    TSotra30& w_;
    bool markerTaken_ = false;
    QString startMarker_;  // [Option] Reset as start-up read it
};

// The update window "升级提示".
class TForm_Upshow : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Upshow(TSotra30& main);

    // Opens the download page of the settings; says so when there is none.
    void StartUpdater();

    QLabel* Panel_Top = nullptr;  // the notice at the top
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* ImageBtn1 = nullptr;  // 升级
    QPushButton* ImageBtn2 = nullptr;  // 放弃 / 取消

protected:
    void showEvent(QShowEvent* e) override;

private:
    TSotra30& w_;
    bool newer_ = false;
};

// The status-bar pop-up: automatic update on or off and the server.
class TForm_Option_UPData : public SlidingPopup {
    Q_OBJECT
public:
    TForm_Option_UPData(TSotra30& main, UpdateUi& ui);

    QButtonGroup* RadioGroup2 = nullptr;  // 0 打开, 1 关闭
    QAbstractButton* Server[3] = {};      // 服务器Ⅰ..Ⅲ

protected:
    void ok() override;

private:
    void RadioGroup2Click();
    UpdateUi& ui_;
};

// Wires the timer, the button, the update window, status panel 3 and the
// close of a running check into the window.
UpdateUi& InstallUpdateUi(TSotra30& w);
