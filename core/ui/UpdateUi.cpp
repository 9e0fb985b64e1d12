/*
 * Connects the main window's update check to its controls. The window's timer asks the checker for
 * one check, and the result sets the update button's image (13 or 14) through a signal; a newer
 * version also asks the window for its update prompt. The update button either opens the update
 * window or offers to switch automatic update on or off, storing [Option] UpData. The update
 * window only opens the download page from the settings, and the status-bar pop-up stores UpData
 * and DataServer. InstallUpdateUi creates the UpdateUi as a child of the window and puts its entry
 * points into the window's hooks.
 */
#include "core/ui/UpdateUi.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/RunState.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "platform/Opener.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"

namespace {

const QString kOption = QStringLiteral("Option");
const QString kUpData = QStringLiteral("UpData");
const QString kTitle = QStringLiteral("升级提示");
const QString kOn = QStringLiteral(" 自动升级: 打开");
const QString kOff = QStringLiteral(" 自动升级: 关闭");

// Only a stored 1 counts as on; a missing key reads as 0, so automatic update is off.
bool updateOn() {
    return ReadOptionInteger(kOption, kUpData, 0) == 1;
}

// A failed write shows a critical message naming the ini file, but the caller carries on as if the
// value had been saved.
void writeOption(const QString& key, int value) {
    if (!WriteOptionInteger(kOption, key, value))
        prompter().message(QStringLiteral("运行提示"), QStringLiteral("设置保存失败：") + OptionsIniPath(),
                           MsgIcon::Critical, MbOk, MbOk);
}

}  // namespace

// --- The window's part ---------------------------------------------------------------------

UpdateUi::UpdateUi(TSotra30& w) : QObject(&w), w_(w) {
    setObjectName(QStringLiteral("UpdateUi"));
    connectCommand(&checker, &UpdateChecker::checked, this, [this](const UpdateCheckResult& r) { checked(r); });
    connectCommand(w.Timer_FTP, &QTimer::timeout, this, [this] { Timer_FTPTimer(); });
    connectCommand(w.ToolButton_UpData, &QToolButton::clicked, this, [this] { ToolButton_UpDataClick(); });
    // The window forgets the restart marker when it is shown; the check
    // needs it as start-up read it.
    w.installEventFilter(this);
}

void UpdateUi::Timer_FTPTimer() {
    // Once per start or per switching on.
    w_.Timer_FTP->stop();
    // Before the first Show, markerTaken_ is false, so the live marker is read; after it, the copy
    // taken by eventFilter is used.
    const QString marker = markerTaken_ ? startMarker_ : programConfig().resetMarker;
    // A marker of "88" skips the check; the timer is already stopped, so nothing retries until
    // something starts the timer again.
    if (marker == QLatin1String("88")) return;
    // The stored server index defaults to 0 when the key is missing.
    checker.start(ReadOptionInteger(kOption, QStringLiteral("DataServer"), 0));
}

// Newer sets image 14 and asks the window for the prompt; any other non-failed outcome sets 13
// with no prompt.
void UpdateUi::checked(const UpdateCheckResult& r) {
    // A failed check leaves the button as it was.
    if (r.outcome == UpdateCheckOutcome::Failed) return;
    const bool newer = r.outcome == UpdateCheckOutcome::Newer;
    SetButtonImage(newer ? 14 : 13);
    if (!newer) return;
    w_.requestUpdatePrompt();
}

void UpdateUi::ToolButton_UpDataClick() {
    // When automatic update is already on, the button only opens the update window; otherwise it
    // offers 打开 (0), 不打开 (1) or 放弃 (2), and 2 changes nothing.
    if (updateOn()) {
        ShowUpdateForm();
        return;
    }
    const int answer = prompter().choose(kTitle, QStringLiteral("没有打开自动升级，要打开吗？"), MsgIcon::Question,
                                         {QStringLiteral("打开"), QStringLiteral("不打开"), QStringLiteral("放弃")}, 0);
    if (answer == 0) {
        w_.SetStatusPanel(3, kOn);
        // The timer restarts only when the button already shows 14; with 13, no check runs before
        // a restart, as the message says.
        if (w_.UpdateButtonImage() == 14) w_.Timer_FTP->start();
        writeOption(kUpData, 1);
        // Without a server nothing is ever checked: a restart would not help.
        const bool serverSet =
            !ReadUpdateServer(ReadOptionInteger(kOption, QStringLiteral("DataServer"), 0)).host.isEmpty();
        prompter().info(kTitle, (serverSet ? QStringLiteral("自动升级已打开。须重启软件，若有新版本则有升级提示。\n")
                                           : QStringLiteral("自动升级已打开，但没有设定升级服务器，不会检查新版本。\n")) +
                                    QStringLiteral("要关闭升级，可点击主窗口下边的“自动升级”选择关闭。"));
    } else if (answer == 1) {
        // Switching off aborts any running check before the button is reset to 13 and UpData is
        // stored as 0.
        checker.abort();
        w_.SetStatusPanel(3, kOff);
        SetButtonImage(13);
        writeOption(kUpData, 0);
    }
}

void UpdateUi::ShowUpdateForm() {
    // The dialog lives on the stack and exec blocks until it is accepted or rejected.
    TForm_Upshow f(w_);
    f.exec();
}

void UpdateUi::SetButtonImage(int image) {
    emit buttonImageChanged(image);
}

// Only the first Show of the main window copies the marker, and every event is passed on
// unchanged.
bool UpdateUi::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &w_ && event->type() == QEvent::Show && !markerTaken_) {
        markerTaken_ = true;
        startMarker_ = programConfig().resetMarker;
    }
    return QObject::eventFilter(watched, event);
}

// --- The update window ---------------------------------------------------------------------

TForm_Upshow::TForm_Upshow(TSotra30& main)
    : QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), w_(main) {
    setObjectName(QStringLiteral("Form_Upshow"));
    setWindowTitle(kTitle);
    // The choice between the two layouts is made once, from the button image at construction;
    // later image changes leave an open window as it is.
    newer_ = main.UpdateButtonImage() == 14;
    auto* v = new QVBoxLayout(this);
    Panel_Top = new QLabel(this);
    Panel_Top->setObjectName(QStringLiteral("Panel_Top"));
    Panel_Top->setWordWrap(true);
    v->addWidget(Panel_Top);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    for (QLabel* l : {Label1, Label2}) {
        l->setWordWrap(true);
        v->addWidget(l);
    }
    auto* h = new QHBoxLayout;
    v->addLayout(h);
    ImageBtn1 = new QPushButton(QStringLiteral("升级"), this);
    ImageBtn1->setObjectName(QStringLiteral("ImageBtn1"));
    ImageBtn2 = new QPushButton(this);
    ImageBtn2->setObjectName(QStringLiteral("ImageBtn2"));
    h->addStretch();
    h->addWidget(ImageBtn1);
    h->addWidget(ImageBtn2);
    connectCommand(ImageBtn1, &QPushButton::clicked, this, [this] { StartUpdater(); });
    connectCommand(ImageBtn2, &QPushButton::clicked, this, [this] { reject(); });

    // A newer version shows the top notice with 升级 and 放弃; otherwise the two labels explain why,
    // and only 取消 remains.
    if (newer_) {
        Panel_Top->setText(QStringLiteral("发现新版本。"));
        ImageBtn2->setText(QStringLiteral("放弃"));
        Label1->hide();
        Label2->hide();
    } else {
        Panel_Top->hide();
        if (ReadUpdateServer(ReadOptionInteger(kOption, QStringLiteral("DataServer"), 0)).host.isEmpty()) {
            // Nothing was checked: there is no server to ask.
            Label1->setText(QStringLiteral("没有设置升级服务器，无法检查是否有新版本。"));
            Label2->setText(
                QStringLiteral("升级服务器由软件提供方在 Options.ini 的 [UpdateServer0]～[UpdateServer2] 中设置。"));
        } else {
            Label1->setText(QStringLiteral("目前没有发现新版本。"));
            Label2->setText(QStringLiteral("打开自动升级后，程序启动时会检查新版本，发现新版本时会提示升级。"));
        }
        ImageBtn1->hide();
        ImageBtn2->setText(QStringLiteral("取消"));
    }
    resize(360, 150);
    const QRect m = main.geometry();
    // Centres on the main window: for a window at (100,100) sized 800x600, the centre is
    // (499,399), the dialog's rect centre is (179,74), so it moves to (320,325).
    move(m.center() - rect().center());
}

void TForm_Upshow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Showing the window stops the timer, so no check starts while it is open.
    w_.Timer_FTP->stop();
    // With a newer version, the download page opens on the first pass of exec's event loop; a
    // successful open then ends the dialog through accept.
    if (newer_) QTimer::singleShot(0, this, &TForm_Upshow::StartUpdater);
}

void TForm_Upshow::StartUpdater() {
    // The new version comes from its download page; this program writes
    // and starts nothing.
    const QString page = ReadDownloadPage();
    // An empty page or a failed open leaves the dialog open, with the reason in the top notice.
    if (page.isEmpty()) {
        Panel_Top->setText(QStringLiteral("没有设置新版本的下载页面，请向软件提供方索取新版本。"));
        return;
    }
    if (!opener().open(page)) {
        Panel_Top->setText(QStringLiteral("无法打开新版本的下载页面：") + page);
        return;
    }
    accept();
}

// --- The status-bar pop-up -----------------------------------------------------------------

TForm_Option_UPData::TForm_Option_UPData(TSotra30& main, UpdateUi& ui)
    : SlidingPopup(main, {300, 5, 11, 144, false}, QStringLiteral("Form_Option_UPData"),
                   QStringLiteral("自动升级设置")),
      ui_(ui) {
    auto* v = new QVBoxLayout(body_);
    auto* box = new QGroupBox(QStringLiteral("自动升级开关"), body_);
    box->setObjectName(QStringLiteral("RadioGroup2"));
    auto* bh = new QHBoxLayout(box);
    RadioGroup2 = new QButtonGroup(box);
    const QString onOff[] = {QStringLiteral("打开"), QStringLiteral("关闭")};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(onOff[i], box);
        // The ids 0 and 1 are the values that checkedId gives RadioGroup2Click and ok.
        RadioGroup2->addButton(r, i);
        bh->addWidget(r);
    }
    v->addWidget(box);
    auto* panel = new QWidget(body_);
    panel->setObjectName(QStringLiteral("Panel_Server"));
    auto* ph = new QHBoxLayout(panel);
    const QString names[] = {QStringLiteral("服务器Ⅰ"), QStringLiteral("服务器Ⅱ"), QStringLiteral("服务器Ⅲ")};
    for (int i = 0; i < 3; ++i) {
        Server[i] = new QRadioButton(names[i], panel);
        Server[i]->setObjectName(QStringLiteral("Button_Server%1").arg(i + 1));
        ph->addWidget(Server[i]);
    }
    v->addWidget(panel);

    const bool on = updateOn();
    RadioGroup2->button(on ? 0 : 1)->setChecked(true);
    const int d = ReadOptionInteger(kOption, QStringLiteral("DataServer"), 0);
    // A stored index outside 0..2 selects 服务器Ⅰ; for example, 5 checks Server[0].
    Server[d >= 0 && d <= 2 ? d : 0]->setChecked(true);
    for (QAbstractButton* b : Server) b->setEnabled(on);
    changeTag = 0;
    connectCommand(RadioGroup2, &QButtonGroup::idClicked, this, [this] { RadioGroup2Click(); });
}

void TForm_Option_UPData::RadioGroup2Click() {
    changeTag = 1;
    // The server buttons follow the on/off choice at once, before OK is pressed.
    const bool on = RadioGroup2->checkedId() == 0;
    for (QAbstractButton* b : Server) b->setEnabled(on);
}

void TForm_Option_UPData::ok() {
    // Switching off resets the button through UpdateUi's signal; switching on starts the timer,
    // whose handler stops it after a single check. Since 服务器Ⅰ writes nothing, an out-of-range
    // stored index also stays stored.
    if (RadioGroup2->checkedId() == 1) {
        writeOption(kUpData, 0);
        w_.SetStatusPanel(3, kOff);
        ui_.SetButtonImage(13);
    } else {
        writeOption(kUpData, 1);
        w_.SetStatusPanel(3, kOn);
        w_.Timer_FTP->start();
    }
    // 服务器Ⅰ keeps the stored choice.
    if (Server[1]->isChecked())
        writeOption(QStringLiteral("DataServer"), 1);
    else if (Server[2]->isChecked())
        writeOption(QStringLiteral("DataServer"), 2);
}

// --- Installing ----------------------------------------------------------------------------

UpdateUi& InstallUpdateUi(TSotra30& w) {
    // The window is the parent and owns the object, and the hooks below hold its raw pointer.
    auto* ui = new UpdateUi(w);
    QObject::connect(ui, &UpdateUi::buttonImageChanged, &w, &TSotra30::ShowUpdateButtonImage);
    w.hooks.ShowUpdateForm = [ui] { ui->ShowUpdateForm(); };
    w.hooks.AbortUpdateCheck = [ui] { ui->checker.abort(); };
    // The earlier hook is copied before it is replaced, so panel 3 opens the pop-up, other panels
    // reach the earlier handler, and they are ignored when there was none.
    const auto previous = w.hooks.StatusPanelClick;
    w.hooks.StatusPanelClick = [&w, ui, previous](int panel) {
        if (panel == 3)
            TForm_Option_UPData(w, *ui).run();
        else if (previous)
            previous(panel);
    };
    return *ui;
}
