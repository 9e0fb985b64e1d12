/*
 * Provides the backdrop window that owns the installer's run. It checks for other installers and a
 * running program, unpacks the payload's setup files into a temporary folder, reads the setup
 * settings and script, and then opens the wizard. The wizard and the installation window are its
 * children and share its public fields. Both end the run through closeInstaller, whose close is
 * refused while files are being written and which otherwise removes the temporary folder.
 * FormCreate must succeed before the wizard can appear, since it fills T, setup, script and D.
 */
#include "installer/ui/TFormain.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHash>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include "core/backup.h"
#include "installer/Installation.h"
#include "installer/Payload.h"
#include "installer/SetupGuards.h"
#include "installer/ui/TFormSchedule.h"
#include "installer/ui/TFormsec.h"
#include "platform/BoundedFile.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

TFormain::TFormain(const QString& carrier, SetupGuards& guards, QWidget* parent)
    : QWidget(parent), carrier_(carrier), guards_(guards) {
    setObjectName(QStringLiteral("TFormain"));
    setWindowTitle(QStringLiteral("melvoSetup"));
    auto* title = named(new QLabel(QStringLiteral("Sotra 安装程序"), this), "Panel_Title");
    title->setStyleSheet(QStringLiteral("color: white; font-size: 28px; font-weight: bold; padding: 16px;"));
    panel1_ = named(new QWidget(this), "Panel1");
    auto* left = named(new QLabel(QStringLiteral("膳食计划与营养计算"), panel1_), "Label1");
    rightLabel_ = named(new QLabel(QStringLiteral("安装完成后可从应用程序菜单启动"), panel1_), "Label2");
    for (QLabel* l : {left, rightLabel_}) l->setStyleSheet(QStringLiteral("color: white;"));
    auto* bottom = new QHBoxLayout(panel1_);
    bottom->addWidget(left);
    bottom->addStretch();
    bottom->addWidget(rightLabel_);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(title);
    lay->addStretch();
    lay->addWidget(panel1_);
    schedule_ = new TFormSchedule(*this);
    sec_ = new TFormsec(*this);
    // A second installer brings this one to the front.
    connectCommand(&guards_.setup(), &SingleInstance::raiseRequested, this, [this] {
        // Clears only the minimized bit and adds the active one, so a maximized state survives;
        // each visible dialog is then raised above the backdrop.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        raise();
        activateWindow();
        for (QWidget* w : {static_cast<QWidget*>(schedule_), static_cast<QWidget*>(sec_)})
            if (w->isVisible()) {
                w->raise();
                w->activateWindow();
            }
    });
}

// The two dialogs are deleted here, while the members they refer to through main_ still exist,
// rather than later among the QWidget base's children.
TFormain::~TFormain() {
    delete schedule_;
    delete sec_;
}

bool TFormain::FormCreate() {
    // OtherInstaller ends silently with exit status 0. ProgramRuns asks first, then gives
    // closeProgram closeWaitMs, which is 120000 ms by default.
    switch (guards_.check()) {
        case SetupGuards::Start::OtherInstaller:
            backdropOk = false;
            return false;
        case SetupGuards::Start::ProgramRuns:
            if (prompter().message(QStringLiteral("运行提示"),
                                   QStringLiteral("Sotra正在运行中，只有结束其\n运行后，才能进行软件更新。\n\n"
                                                  "要结束正在运行的Sotra吗?"),
                                   MsgIcon::Warning, MbYes | MbNo, MbYes) != MbYes) {
                backdropOk = false;
                return false;
            }
            if (!guards_.closeProgram(closeWaitMs)) {
                prompter().error(QStringLiteral("安装"), QStringLiteral("所要安装的程序正在运行中,请退出后再安装!"));
                backdropOk = false;
                exitCode = 1;
                return false;
            }
            break;
        case SetupGuards::Start::Go:
            break;
    }
    if (!unpackTemporaryFiles()) {
        prompter().error(QStringLiteral("安装"), QStringLiteral("安装程序已损坏，无法读取所带的文件。"));
        backdropOk = false;
        exitCode = 1;
        return false;
    }
    // Settings and script come from the files that unpackTemporaryFiles placed in T; the script is
    // read with a bound of 1 << 20 bytes.
    setup = SetupSettings::read(T + QStringLiteral("elvoSetup.ini"));
    script = ReadInstallScript(ReadFileBounded(T + QStringLiteral("elvoSetup.log"), 1 << 20).bytes);
    D = DefaultInstallFolder(setup);
    // Opened once the backdrop is on screen.
    QTimer::singleShot(0, this, [this] { runCommand([this] { ShowChedule(); }); });
    return true;
}

// Creates a fresh temporary folder and extracts the payload file from the carrier into it. From
// that archive it restores only the three entries in wanted, each renamed into T; every other
// entry is skipped and the error callback does nothing. Success requires the restore to succeed
// and the script and settings files to exist, while SQXY.txt may be absent.
bool TFormain::unpackTemporaryFiles() {
    temp_ = std::make_unique<QTemporaryDir>();
    if (!temp_->isValid()) return false;
    T = temp_->path() + u'/';
    // What the toolkit keeps of its own (the folder dialog's history, with
    // the install path) goes with the temporary files, not into the home.
    for (const QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(f, QSettings::UserScope, T);
    if (!ExtractPayload(carrier_, payloadPath())) return false;
    const QHash<QString, QString> wanted = {
        {PayloadEntryName("FileTxt5", "txtname"), QStringLiteral("elvoSetup.log")},
        {PayloadEntryName("FileTxt6", "txtname"), QStringLiteral("elvoSetup.ini")},
        {PayloadEntryName("FileTxt4", "txtname"), QStringLiteral("SQXY.txt")},
    };
    TBackupFile pak;
    pak.OnError = [](TBackupFile&, int, const QString&) {};
    pak.OnRestoreFile = [&](TBackupFile&, QString& target, int, bool& doRestore) {
        // Entries are matched by file name only; a name that maps to nothing gets doRestore set to
        // false.
        const QString to = wanted.value(QFileInfo(target).fileName());
        doRestore = !to.isEmpty();
        if (doRestore) target = T + to;
    };
    return pak.RestoreArchive(payloadPath(), T) && QFile::exists(T + QStringLiteral("elvoSetup.log")) &&
           QFile::exists(T + QStringLiteral("elvoSetup.ini"));
}

QString TFormain::ReadSetupIni(const QString& section, const QString& key) const {
    // The settings file is opened again on every call.
    return IniFile(T + QStringLiteral("elvoSetup.ini")).readString(section, key);
}

void TFormain::ShowChedule() {
    // backdropOk is false after a refused start or a declined question, and then the wizard is not
    // shown.
    if (!backdropOk) return;
    schedule_->showWizard();
}

void TFormain::showsec() {
    sec_->showInstall();
}

void TFormain::closeInstaller() {
    close();
}

void TFormain::paintEvent(QPaintEvent*) {
    // 256 bands from blue at the top to black at the bottom.
    QPainter p(this);
    // For example, a height of 512 gives a band of 2.0, so band k fills rows 2k to 2k+2 in blue
    // 255 − k, from pure blue at the top to black at k = 255. Below 256 pixels the bands round to
    // zero height, and qMax keeps each one at least one row tall.
    const double band = height() / 256.0;
    for (int k = 0; k < 256; ++k) {
        const int top = qRound(k * band), bottom = qRound((k + 1) * band);
        p.fillRect(0, top, width(), qMax(1, bottom - top), QColor(0, 0, 255 - k));
    }
}

void TFormain::resizeEvent(QResizeEvent*) {
    if (panel1_ && panel1_->layout()) panel1_->layout()->setContentsMargins(8, 4, 32, 4);
}

void TFormain::closeEvent(QCloseEvent* event) {
    // Not while files are being written: the run ends through its 取消.
    if (sec_->running()) {
        event->ignore();
        return;
    }
    // Both dialogs are hidden before the temporary folder that holds the payload and settings is
    // removed.
    schedule_->hide();
    sec_->hide();
    temp_.reset();  // the temporary files go
    event->accept();
}
