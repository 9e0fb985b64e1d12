// The built MelvoSetup from end to end, as a user with a fresh home: the
// wizard's pages, the installation, the first start of the installed
// program, its menu entries and file type, a second setup that meets the
// running program, and the uninstaller. As root the test runs itself again
// as the unprivileged user "nobody", since the installer refuses root.
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/backup.h"
#include "core/Unit_Pub_settings.h"
#include "installer/Installation.h"
#include "installer/SetupGuards.h"
#include "installer/ui/TFormSchedule.h"
#include "installer/ui/TFormain.h"
#include "installer/ui/TFormsec.h"
#include "installer/ui/Tfrmuninstall.h"
#include "platform/BoundedFile.h"
#include "platform/IniFile.h"
#include "platform/ui/InstanceRequests.h"
#include "support/ProgramWindow.h"
#include "support/ScriptedPrompter.h"
#include "../InstallerFixture.h"

namespace {
const QString kSetup = QStringLiteral(SOTRA_BINARY_DIR "/MelvoSetup");
const QString kUninstall = QStringLiteral(SOTRA_BINARY_DIR "/installer/Uninstall");

QByteArray readFile(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files (and links) below root with their hashes, folders as "dir",
// skipping the given names and, for a name ending in '/', what lies below.
QMap<QString, QByteArray> hashes(const QString& root, const QStringList& skip) {
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = it.next().mid(root.size() + 1);
        if (std::any_of(skip.begin(), skip.end(),
                        [&](const QString& s) { return s.endsWith(u'/') ? rel.startsWith(s) : rel == s; }))
            continue;
        const QFileInfo fi(it.filePath());
        out[rel] = fi.isSymLink() ? QFile::encodeName(fi.symLinkTarget())
                   : fi.isDir()   ? QByteArray("dir")
                                  : QCryptographicHash::hash(readFile(it.filePath()), QCryptographicHash::Sha256).toHex();
    }
    return out;
}

// The processes running `exe`; not the passing forks of one of them (the
// program starts the desktop's database tools that way).
QList<pid_t> processesOf(const QString& exe) {
    QList<pid_t> all;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t n = pid.toInt(&ok);
        if (ok && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == exe) all << n;
    }
    QList<pid_t> out;
    for (pid_t n : std::as_const(all)) {
        // The parent is the fourth field of /proc/<pid>/stat, after the name in parentheses.
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(n));
        const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (rest.size() < 2 || !all.contains(pid_t(rest[1].toInt()))) out << n;
    }
    return out;
}
pid_t processOf(const QString& exe) {
    const QList<pid_t> all = processesOf(exe);
    return all.isEmpty() ? 0 : all.first();
}

// Waits for the end of a process that is not this one's child (the installer
// starts the program detached): its pid file descriptor turns readable when
// it ends. False when it still runs after `ms`.
bool waitForEnd(pid_t pid, int ms) {
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    const bool ended = ::poll(&p, 1, ms) == 1;
    ::close(fd);
    return ended;
}

// The wizard from its first page to the finish page, every default taken.
void installThroughTheWizard(TFormain& backdrop) {
    TFormSchedule* wiz = backdrop.schedule();
    ASSERT_TRUE(EventuallyTrue([&] { return wiz->isVisible(); }, 5000));
    auto* next = wiz->findChild<QPushButton*>("BtnNext");
    ASSERT_TRUE(next);
    for (int page = 0; page < 4; ++page) {
        ASSERT_EQ(wiz->page(), page);
        QTest::mouseClick(next, Qt::LeftButton);
        QApplication::processEvents();
    }
    ASSERT_TRUE(EventuallyTrue([&] { return wiz->isVisible() && wiz->page() == 5; }, 60000));
}

template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void click(QPushButton* b) {
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
}

void runAsUser() {
    ASSERT_TRUE(QFileInfo(kSetup).isExecutable()) << "build the MelvoSetup target";
    QTemporaryDir homeDir, runtime;
    const QString home = homeDir.path();
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "SOTRA_HOME"}) qunsetenv(v);
    SetWaitScale(1.0);
    SetDesktopToolsRun(true);
    QDir().mkpath(home + "/Desktop");
    const QString D = home + "/Melvo277/";
    // Outside the install folder only the guard's lock files stay (a lock
    // file is never removed), with the folders made for them, and the caches
    // the toolkit keeps.
    const QStringList notOurs = {"Melvo277", "Melvo277/", ".cache", ".cache/", ".config", ".config/Sotra",
                                 ".config/Sotra/Sotra.lock", ".config/Sotra/Setup.lock"};
    const QMap<QString, QByteArray> before = hashes(home, notOurs);

    ScriptedPrompter sp;
    {
        SetupGuards guards;
        TFormain backdrop(kSetup, guards);
        ASSERT_TRUE(backdrop.FormCreate()) << sp.texts().join('|').toStdString();
        backdrop.show();
        TFormSchedule* wiz = backdrop.schedule();
        ASSERT_TRUE(EventuallyTrue([&] { return wiz->isVisible(); }, 5000));
        EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
        auto* next = child<QPushButton>(wiz, "BtnNext");
        EXPECT_EQ(child<QLabel>(wiz, "Label6")->text(), QStringLiteral("欢迎使用 Sotra v" SOTRA_VERSION));
        click(next);
        EXPECT_EQ(wiz->page(), 1);
        EXPECT_TRUE(child<QPlainTextEdit>(wiz, "Memo1")->toPlainText().contains(QStringLiteral("用户授权协议")));
        child<QRadioButton>(wiz, "RadioButton2")->click();
        EXPECT_FALSE(next->isEnabled());
        child<QRadioButton>(wiz, "RadioButton1")->click();
        click(next);
        EXPECT_EQ(wiz->page(), 2);
        EXPECT_EQ(child<QLineEdit>(wiz, "Edit_Path")->text(), D);
        auto* grid = child<QTableWidget>(wiz, "DiskGrid");
        ASSERT_GT(grid->rowCount(), 0);
        EXPECT_TRUE(grid->item(grid->currentRow(), 3)->text().endsWith(" MB"));
        EXPECT_TRUE(child<QCheckBox>(wiz, "chbdesktop")->isChecked());
        click(next);
        EXPECT_EQ(wiz->page(), 3);
        EXPECT_EQ(child<QLabel>(wiz, "Label2")->text(), QStringLiteral("安装程序已经准备好在您的计算机上安装Sotra v" SOTRA_VERSION));
        click(next);
        ASSERT_TRUE(EventuallyTrue([&] { return wiz->isVisible() && wiz->page() == 5; }, 60000));
        EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
        EXPECT_EQ(child<QLabel>(wiz, "Label8")->text(), QStringLiteral("Sotra v" SOTRA_VERSION " 安装完毕."));
        EXPECT_EQ(next->text(), QStringLiteral("完毕"));
        click(next);  // starts the program
        EXPECT_FALSE(backdrop.isVisible());
    }

    // The program runs from the installed folder, has done its first start
    // and holds the single-instance guard like any start.
    pid_t first = 0;
    ASSERT_TRUE(EventuallyTrue([&] { return (first = processOf(D + "Sotra")) != 0; }, 20000));
    ASSERT_TRUE(EventuallyTrue([&] { return IniFile(D + "Options.ini").readString("Option", "Reset").isEmpty(); }, 20000));
    const QString socket = SingleInstance::serverNameFor(SingleInstance::defaultLockPath());
    ASSERT_TRUE(EventuallyTrue([&] { return QFileInfo::exists(socket); }, 20000));
    EXPECT_TRUE(SingleInstance().CheckPreviousInstance());

    // What the program uses is there: the sample dish library (the library
    // the build makes, as a file the user can open) and the mode button's pictures.
    {
        TBackupFile cys;
        QStringList entries;
        QString title;
        ASSERT_TRUE(cys.ReadArchiveInfo(D + QStringLiteral("UserFile/用户菜肴库范例.Cys"), entries, title));
        QStringList names;
        for (const QString& e : entries) names << e.section(u'\t', 0, 0).section(u'/', -1).toLower();
        for (const char* t : {"cybasem.dat", "cybases.dat", "cybaset.dat", "cybutton.lbs"})
            EXPECT_TRUE(names.contains(t)) << t << " " << names.join(' ').toStdString();
        QTemporaryDir out;
        cys.setRestoreFullPath(false);
        ASSERT_TRUE(cys.RestoreArchive(D + QStringLiteral("UserFile/用户菜肴库范例.Cys"), out.path()));
        for (const char* t : {"CYBaseM.dat", "CYBaseS.dat"})
            EXPECT_EQ(readFile(out.path() + "/" + QString(t).toLower()),  // archives keep names in lower case
                      readFile(SOTRA_BINARY_DIR "/basedata/CYLib/" + QString(t)))
                << t;
        for (const char* p : {"SdbFile/Image/Move1.BMP", "SdbFile/Image/Move2.BMP"})
            EXPECT_FALSE(QImage(D + p).isNull()) << p;
    }

    // Menu entries, desktop link and file type.
    const auto manifest = InstallManifest::parse(readFile(D + kManifestName));
    ASSERT_TRUE(manifest);
    int entries = 0;
    for (const ManifestFile& f : manifest->files) {
        if (!QDir::isAbsolutePath(f.path) || !(f.path.endsWith(".desktop") || f.path.endsWith(".directory"))) continue;
        ++entries;
        QProcess v;
        v.start("desktop-file-validate", {f.path});
        ASSERT_TRUE(v.waitForFinished(20000)) << "desktop-file-validate (desktop-file-utils) is needed";
        EXPECT_EQ(v.exitCode(), 0) << f.path.toStdString() << v.readAllStandardOutput().toStdString();
    }
    EXPECT_EQ(entries, 6);  // three menu entries, the group, the desktop link, the file type
    EXPECT_TRUE(QFileInfo::exists(home + "/Desktop/Sotra277.desktop"));
    QProcess gio;
    gio.start("gio", {"mime", MimeTypeOf("Software\\MELVO", ".Dtx")});
    ASSERT_TRUE(gio.waitForFinished(20000)) << "gio (libglib2.0-bin) is needed";
    EXPECT_TRUE(gio.readAllStandardOutput().contains("melvo-dtx.desktop"));

    // A second setup meets the program the first one started (its settings
    // dialog still open, as at every first start): asked, the program closes
    // itself and ends; the setup installs again and starts one copy.
    {
        sp.shown.clear();
        sp.buttonAnswers = {MbYes, MbYes};
        SetupGuards guards;
        TFormain backdrop(kSetup, guards);
        backdrop.closeWaitMs = 30000;
        ASSERT_TRUE(backdrop.FormCreate()) << sp.texts().join('|').toStdString();
        EXPECT_TRUE(sp.showedText(QStringLiteral("要结束正在运行的Sotra吗?")));
        EXPECT_TRUE(waitForEnd(first, 20000)) << "the program released its guard but did not end";
        backdrop.show();
        installThroughTheWizard(backdrop);
        EXPECT_TRUE(sp.showedText(QStringLiteral("已经安装，要再次安装吗？"))) << sp.texts().join('|').toStdString();
        auto* next = child<QPushButton>(backdrop.schedule(), "BtnNext");
        click(next);  // 完毕: the first start again
        EXPECT_FALSE(backdrop.isVisible());
    }
    pid_t second = 0;
    ASSERT_TRUE(EventuallyTrue([&] { return (second = processOf(D + "Sotra")) != 0; }, 20000));
    EXPECT_NE(second, first);
    ASSERT_TRUE(EventuallyTrue([&] { return QFileInfo::exists(socket); }, 20000));
    EXPECT_EQ(processesOf(D + "Sotra").size(), 1);
    // Asked as the installer asks (waiting for it), it ends too.
    {
        SingleInstance asker;
        EXPECT_TRUE(asker.RequestClose());
        EXPECT_TRUE(waitForEnd(second, 20000)) << "the program released its guard but did not end";
    }

    // The user saved a day; the uninstaller keeps it and lists it.
    QFile saved(D + QStringLiteral("UserFile/我的一周.Dtx"));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("my week");
    saved.close();
    // The uninstaller meets the program running with an unsaved day: the
    // program asks its own question. 取消 keeps it running, and the
    // uninstaller removes nothing and says why; 保存 saves the day into the
    // user's folder, the program ends, and only then does the removal run.
    const QString savedDay = D + QStringLiteral("UserFile/周日.Dtx");
    const QString programFolder = programConfig().programFolder;
    setProgramFolder(D);
    {
        TDataModule1 dm;
        std::unique_ptr<TSotra30> w = makeProgramWindow();
        ASSERT_TRUE(w);
        ASSERT_TRUE(showAndFinishStart(*w));
        SingleInstance guard;
        ASSERT_FALSE(guard.CheckPreviousInstance());
        AnswerInstanceRequests(guard, *w);
        IniFile day(D + "Working/Sotra0.ini");  // the day's settings, as its activation writes them
        WriteGramDaySettings(day);
        MarkDayChanged();
        const QStringList installed = hashes(QDir::cleanPath(D), {}).keys();
        ASSERT_TRUE(installed.contains("Working/Sotra0_M.dat")) << installed.join(' ').toStdString();
        sp.shown.clear();
        sp.buttonAnswers = {3};
        {
            Tfrmuninstall un(D);
            un.closeWaitMs = 3000;
            un.show();
            click(child<QPushButton>(&un, "BtnNext"));
            EXPECT_TRUE(sp.showedText(QStringLiteral("数据已更改，要保存吗？"))) << sp.texts().join('|').toStdString();
            EXPECT_TRUE(sp.showedText(QStringLiteral("卸载程序出错!可能是正在使用要删除的文件")));
            EXPECT_FALSE(un.isVisible());
        }
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(hashes(QDir::cleanPath(D), {}).keys(), installed);

        sp.shown.clear();
        sp.buttonAnswers = {0};  // 保存
        sp.fileAnswers = {savedDay};
        Tfrmuninstall un(D);
        un.show();
        auto* next = child<QPushButton>(&un, "BtnNext");
        click(next);
        EXPECT_TRUE(sp.showedText(QStringLiteral("数据已更改，要保存吗？"))) << sp.texts().join('|').toStdString();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(next->text(), QStringLiteral("完成"));
        const QString kept = child<QPlainTextEdit>(&un, "memoKept")->toPlainText();
        EXPECT_TRUE(kept.contains(QStringLiteral("UserFile/我的一周.Dtx"))) << kept.toStdString();
        EXPECT_TRUE(kept.contains(QStringLiteral("UserFile/周日.Dtx"))) << kept.toStdString();
        click(next);
        EXPECT_FALSE(un.isVisible());
        EXPECT_EQ(sp.shown.size(), 2) << sp.texts().join('|').toStdString();  // the question, the file dialog
    }
    setProgramFolder(programFolder);
    EXPECT_FALSE(QFileInfo::exists(D + "Sotra"));
    EXPECT_FALSE(QFileInfo::exists(D + "Uninstall"));
    EXPECT_EQ(readFile(D + QStringLiteral("UserFile/我的一周.Dtx")), "my week");
    EXPECT_TRUE(readFile(savedDay).size() > 0);
    EXPECT_FALSE(QFileInfo::exists(D + "Working"));
    const QMap<QString, QByteArray> after = hashes(home, notOurs);
    EXPECT_EQ(after, before) << QStringList(after.keys()).join(' ').toStdString() << " / "
                             << QStringList(before.keys()).join(' ').toStdString();
}

// Runs this test again as `nobody`; false when that is impossible here.
bool rerunAsNobody(QString& why) {
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    const passwd* pw = ::getpwnam("nobody");
    if (setpriv.isEmpty() || !pw) {
        why = "setpriv or the user nobody is missing";
        return false;
    }
    const QStringList as = {QStringLiteral("--reuid=%1").arg(pw->pw_uid), QStringLiteral("--regid=%1").arg(pw->pw_gid),
                            "--clear-groups", "--"};
    QProcess probe;
    probe.start(setpriv, as + QStringList{"/usr/bin/id", "-u"});
    if (!probe.waitForFinished(10000) || probe.readAllStandardOutput().trimmed().toUInt() != pw->pw_uid) {
        why = "setpriv cannot switch to nobody here";
        return false;
    }
    // The build folder must be open to that user (a checkout below /root is not).
    QProcess reach;
    reach.start(setpriv, as + QStringList{"/usr/bin/test", "-x", QCoreApplication::applicationFilePath(), "-a", "-r", kSetup});
    if (!reach.waitForFinished(10000) || reach.exitCode() != 0) {
        why = "nobody cannot reach the build folder";
        return false;
    }
    QTemporaryDir base;
    base.setAutoRemove(true);
    const QString home = base.path() + "/home";
    QDir().mkpath(home);
    for (const QString& p : {base.path(), home})
        if (::chown(QFile::encodeName(p).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            why = "cannot give nobody a home";
            return false;
        }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.remove("XDG_RUNTIME_DIR");
    // The X server's cookie, readable by nobody.
    const QString cookie = env.value("XAUTHORITY");
    if (!cookie.isEmpty() && QFile::copy(cookie, home + "/.Xauthority")) {
        if (::chown(QFile::encodeName(home + "/.Xauthority").constData(), pw->pw_uid, pw->pw_gid) != 0) return false;
        env.insert("XAUTHORITY", home + "/.Xauthority");
    }
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(home);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(setpriv, as + QStringList{QCoreApplication::applicationFilePath(),
                                        "--gtest_filter=SetupEndToEnd.InstallStartAndUninstallAsAUser"});
    const bool finished = run.waitForFinished(280000);
    const QByteArray out = run.readAll();
    EXPECT_TRUE(finished) << out.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    return true;
}
}  // namespace

TEST(SetupEndToEnd, InstallStartAndUninstallAsAUser) {
    if (::geteuid() == 0) {
        QString why;
        if (!rerunAsNobody(why)) GTEST_SKIP() << "no unprivileged user to install as: " << why.toStdString();
        return;
    }
    runAsUser();
}

// Installer and uninstaller refuse root before any window: the message on
// standard error, a failing exit code. (Without a display a window would
// end the program differently.)
TEST(SetupEndToEnd, RootIsRefusedBeforeAnyWindow) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs as root only";
    for (const QString& exe : {kSetup, kUninstall}) {
        ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        p.setProcessEnvironment(env);
        p.start(exe, {});
        ASSERT_TRUE(p.waitForFinished(20000)) << exe.toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << exe.toStdString();
        EXPECT_EQ(p.exitCode(), 1) << exe.toStdString();
        EXPECT_TRUE(p.readAllStandardError().contains("root")) << exe.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}
