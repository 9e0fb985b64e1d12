/*
 * Shows the installation dialog. On its first showing it starts one installation run with the
 * install folder, script, settings and desktop choice taken from TFormain, and mirrors the run's
 * progress in the label and bar. The outcome decides the next step: cancellation or failure closes
 * the installer, while success starts a single-shot timer whose timeout hands over to the wizard's
 * finish page. The flags running_, finished_ and cancelled_ carry state between the run, the 取消
 * button and the timer.
 */
#include "installer/ui/TFormsec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Unit_Pub_files.h"
#include "installer/Installation.h"
#include "installer/ui/TFormSchedule.h"
#include "installer/ui/TFormain.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

TFormsec::TFormsec(TFormain& main) : QWidget(&main, Qt::Dialog), main_(main) {
    setObjectName(QStringLiteral("TFormsec"));
    setWindowTitle(QStringLiteral("安装"));
    setWindowModality(Qt::ApplicationModal);
    resize(460, 150);
    lbls = named(new QLabel(QStringLiteral("正在安装..."), this), "lbls");
    pgbs = named(new QProgressBar(this), "pgbs");
    pgbs->setRange(0, 100);
    btncel = NewPushButton(this, QStringLiteral("取消"), "btncel");
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setSingleShot(true);
    // The pause between the end of the run and the finish page is one second scaled by
    // WaitScale().
    Timer1->setInterval(int(1000 * WaitScale()));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btncel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lbls);
    lay->addWidget(pgbs);
    lay->addLayout(buttons);
    connectCommand(btncel, &QPushButton::clicked, this, [this] { btncelClick(); });
    connectCommand(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TFormsec::showInstall() {
    if (const QScreen* s = main_.screen()) move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    // started_ keeps a second showInstall from starting another run.
    if (!started_) {
        started_ = true;
        // After the window has been drawn.
        QTimer::singleShot(0, this, [this] { runCommand([this] { RunInstallation(); }); });
    }
}

void TFormsec::RunInstallation() {
    InstallRun run;
    run.OnProgress = [this](const QString& status, int percent) {
        if (!status.isEmpty()) lbls->setText(status);
        pgbs->setValue(percent);
    };
    // 取消 pressed while files are written: the run stops after the file in hand.
    run.AfterFile = [this](int) { return !cancelled_; };
    InstallRequest req{main_.payloadPath(), main_.D, main_.script, main_.setup, main_.desktopLink};
    // running_ spans the run, so TFormain's closeEvent refuses to close and btncelClick only sets
    // cancelled_.
    running_ = true;
    const InstallResult r = run.run(req);
    running_ = false;
    // A failing result sets exit status 1 even when the run was also cancelled.
    if (!r.ok) main_.exitCode = 1;
    if (cancelled_) {
        // A cancelled run leaves wizardDone false, so the installer ends as abandoned rather than
        // finished.
        main_.wizardDone = false;
        main_.closeInstaller();
        return;
    }
    if (!r.ok) {
        // Said once; nothing runs any more, so the installer ends (with its
        // failing status) instead of waiting at a stale progress.
        prompter().error(QStringLiteral("安装"), r.error);
        main_.wizardDone = true;
        hide();
        main_.closeInstaller();
        return;
    }
    if (!r.notWritten.isEmpty())
        prompter().warn(QStringLiteral("安装"),
                        QStringLiteral("以下文件所在的文件夹是链接，安装程序不通过链接写入，没有创建：\n") +
                            r.notWritten.join(u'\n'));
    lbls->clear();
    lbls->hide();
    // finished_ lets Timer1Timer show the finish page; the notWritten warning above does not stop
    // that.
    finished_ = true;
    Timer1->start();
}

void TFormsec::btncelClick() {
    if (prompter().message(QStringLiteral("退出安装"), QStringLiteral("安装程序进行中,确定要退出安装吗?"),
                           MsgIcon::Question, MbOk | MbCancel, MbCancel) != MbOk)
        return;
    // wizardDone is cleared before running_ is checked, so a cancel during the run ends as
    // abandoned; outside a run the window hides and the installer closes at once.
    main_.wizardDone = false;
    if (running_) {
        cancelled_ = true;
        return;
    }
    hide();
    main_.closeInstaller();
}

// Acts only after a successful run (finished_), then marks the wizard done and passes to
// ShowFinishPage.
void TFormsec::Timer1Timer() {
    Timer1->stop();
    if (!finished_) return;
    main_.wizardDone = true;
    hide();
    main_.schedule()->ShowFinishPage();
}
