// The installation run in-process, in a throw-away home: the tree it makes,
// its records, the registry store and desktop files, a re-install, hostile
// scripts and planted links, and a run killed halfway.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

#include "installer/Installation.h"
#include "installer/Uninstallation.h"
#include "platform/WriteFailure.h"
#include "platform/IniFile.h"
#include "platform/RegistryStore.h"
#include "support/ScriptedPrompter.h"
#include "InstallerFixture.h"

namespace {
QByteArray readFile(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& p, const QByteArray& b) {
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}
InstallResult install(const InstallRequest& r, std::function<bool(int)> after = {}) {
    InstallRun run;
    run.AfterFile = std::move(after);
    return run.run(r);
}
// The installed files only: records of the run and the desktop's files apart.
QMap<QString, QByteArray> installedFiles(const QString& folder) {
    QMap<QString, QByteArray> t = TreeOf(folder);
    t.remove(kManifestName);
    for (auto it = t.begin(); it != t.end();) it = it.value() == "dir" ? t.erase(it) : std::next(it);
    return t;
}
QMap<QString, QByteArray> expectedFiles(const QList<PayloadFile>& files) {
    QMap<QString, QByteArray> m;
    for (const PayloadFile& p : files) m[p.line.path] = p.bytes;
    return m;
}
}  // namespace

TEST(InstallRun, FileTreeRecordsAndRegistrationFollowTheScript) {
    InstallerHome h;
    ScriptedPrompter sp;
    QDir().mkpath(h.desktop());
    const QList<PayloadFile> files = SampleFiles("v1");
    const InstallRequest req = RequestFor(h, MakePayload(h.tf.mkdir("pak"), files), files);
    const InstallResult r = install(req);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    // The tree equals the script, byte for byte; the programs are executable.
    EXPECT_EQ(installedFiles(h.folder()), expectedFiles(files));
    for (const char* exe : {"Sotra", "Uninstall"})
        EXPECT_TRUE(QFileInfo(h.folder() + exe).isExecutable()) << exe;
    EXPECT_FALSE(QFileInfo(h.folder() + "Options.ini").isExecutable());
    EXPECT_EQ(ReadInstallScript(readFile(h.folder() + kScriptName)).size(), files.size());
    const SetupSettings s = SetupSettings::read(h.folder() + kSetupIniName);
    EXPECT_EQ(s.caption, QStringLiteral("Sotra v2.7.7.16"));
    EXPECT_EQ(s.fileName, QStringLiteral("Sotra"));

    // The manifest knows every installed file and matches it.
    const auto m = InstallManifest::parse(readFile(h.folder() + kManifestName));
    ASSERT_TRUE(m);
    for (const PayloadFile& p : files) {
        const ManifestFile* e = m->find(p.line.path);
        ASSERT_TRUE(e) << p.line.path.toStdString();
        EXPECT_TRUE(FileMatches(h.folder() + p.line.path, *e));
    }

    // The registry store.
    const RegistryStore reg;
    const struct {
        const char* key;
        const char* name;
        QString value;
    } values[] = {
        {kUninstallKey, "displayname", "Sotra"},
        {kUninstallKey, "DisplayVersion", "2.7.7.16"},
        {kUninstallKey, "uninstallstring", h.folder() + "Uninstall"},
        {kPathKey, "Path", h.folder()},
        {kSerialKey, "Serial", "02070716"},
        {kVersionKey, "Version", "2.7.7.16"},
    };
    for (const auto& v : values)
        EXPECT_EQ(reg.readString(v.key, v.name).value_or("(none)"), v.value) << v.key << " " << v.name;

    // Menu group, desktop link and file type, each recorded.
    const DesktopPlaces places = DesktopPlaces::current();
    const QStringList outside = {
        places.applications + "/melvo-sotra.desktop", places.applications + "/melvo-sotra-uninstall.desktop",
        places.applications + "/melvo-sotra-agreement.desktop", places.directories + "/melvo-sotra.directory",
        places.menus + "/melvo-sotra.menu", places.applications + "/melvo-dtx.desktop",
        places.mimePackages + "/melvo-dtx.xml", h.desktop() + "/Sotra277.desktop"};
    for (const QString& p : outside) {
        EXPECT_TRUE(QFileInfo(p).isFile()) << p.toStdString();
        EXPECT_TRUE(m->find(p)) << p.toStdString();
        EXPECT_TRUE(places.ownFiles("Sotra277.desktop").contains(p)) << p.toStdString();
    }
    EXPECT_TRUE(readFile(places.applications + "/melvo-sotra.desktop")
                    .contains("Exec=\"" + QFile::encodeName(h.folder()) + "Sotra\"\n"));
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    ASSERT_FALSE(validate.isEmpty()) << "desktop-file-validate (desktop-file-utils) is needed";
    for (const QString& p : outside) {
        if (p.endsWith(".xml") || p.endsWith(".menu")) continue;
        QProcess v;
        v.start(validate, {p});
        ASSERT_TRUE(v.waitForFinished(20000));
        EXPECT_EQ(v.exitCode(), 0) << p.toStdString() << ": " << v.readAllStandardOutput().toStdString();
    }
    // The menu group: well-formed, rooted in Menu, naming the three entries.
    QXmlStreamReader menu(readFile(places.menus + "/melvo-sotra.menu"));
    QStringList included;
    bool rootIsMenu = false;
    while (!menu.atEnd()) {
        if (menu.readNext() != QXmlStreamReader::StartElement) continue;
        if (!rootIsMenu) rootIsMenu = menu.name() == u"Menu";
        if (menu.name() == u"Filename") included << menu.readElementText();
    }
    EXPECT_FALSE(menu.hasError()) << menu.errorString().toStdString();
    EXPECT_TRUE(rootIsMenu);
    EXPECT_EQ(included, (QStringList{"melvo-sotra.desktop", "melvo-sotra-uninstall.desktop",
                                     "melvo-sotra-agreement.desktop"}));
    EXPECT_FALSE(QFile::exists(h.folder() + kPartialMarkName));
    EXPECT_TRUE(sp.shown.isEmpty());
}

TEST(InstallRun, WithoutTheDesktopLinkTheDesktopIsUntouched) {
    InstallerHome h;
    QDir().mkpath(h.desktop());
    const QList<PayloadFile> files = SampleFiles("v1");
    InstallRequest req = RequestFor(h, MakePayload(h.tf.mkdir("pak"), files), files);
    req.desktopLink = false;
    ASSERT_TRUE(install(req).ok);
    EXPECT_TRUE(TreeOf(h.desktop()).isEmpty());
    EXPECT_TRUE(QFile::exists(DesktopPlaces::current().applications + "/melvo-sotra.desktop"));
    EXPECT_EQ(RegistryStore().readString(kSerialKey, "Serial").value_or(""), "02070716");
}

TEST(InstallRun, ReinstallReplacesProgramFilesAndKeepsTheUsersFiles) {
    InstallerHome h;
    const QList<PayloadFile> v1 = SampleFiles("v1"), v2 = SampleFiles("v2");
    ASSERT_TRUE(install(RequestFor(h, MakePayload(h.tf.mkdir("p1"), v1), v1)).ok);
    const QString D = h.folder();
    writeFile(D + "Options.ini", "[Option]\r\nSaveDefault=1\r\n");
    writeFile(D + "SdbFile/QLr1.txt", "my quick list");
    writeFile(D + "CYLib/CYBaseM.dat", "my dishes");
    QFile::remove(D + "SdbFile/Foodrank.dat");  // a user file gone is installed again

    ASSERT_TRUE(install(RequestFor(h, MakePayload(h.tf.mkdir("p2"), v2), v2)).ok);
    QMap<QString, QByteArray> want = expectedFiles(v2);
    want["Options.ini"] = "[Option]\r\nSaveDefault=1\r\n";
    want["SdbFile/QLr1.txt"] = "my quick list";
    want["CYLib/CYBaseM.dat"] = "my dishes";
    want[QStringLiteral("UserFile/食谱范例/正常人群/范例.Dtx")] = "sample day v1";
    EXPECT_EQ(installedFiles(D), want);
    // The kept sample is still the installer's, unchanged: the manifest keeps
    // its entry from the first run, so uninstalling may remove it.
    const auto m = InstallManifest::parse(readFile(D + kManifestName));
    ASSERT_TRUE(m);
    const ManifestFile* sample = m->find(QStringLiteral("UserFile/食谱范例/正常人群/范例.Dtx"));
    ASSERT_TRUE(sample);
    EXPECT_TRUE(FileMatches(D + sample->path, *sample));
    EXPECT_FALSE(FileMatches(D + "Options.ini", *m->find("Options.ini")));
}

TEST(InstallRun, ScriptLinesLeadingOutOrMissingAreRefusedBeforeAnyWrite) {
    const struct {
        const char* what;
        ScriptLine line;
    } cases[] = {
        {"parent folder", {"Data2", "DBname", "../outside.dat"}},
        {"deeper parent", {"Data2", "DBname", "SdbFile/../../outside.dat"}},
        {"absolute", {"Data2", "DBname", "/tmp/outside.dat"}},
        {"drive letter", {"Data2", "DBname", "C:\\outside.dat"}},
        {"backslash parent", {"Data2", "DBname", "..\\outside.dat"}},
        {"empty part", {"Data2", "DBname", "SdbFile//RyNT18.dat"}},
        {"two blanks: empty type", {"Data2", "", "DBname SdbFile/RyNT18.dat"}},
        {"not in the payload", {"Data9", "DBname", "SdbFile/RyNT18.dat"}},
    };
    for (const auto& c : cases) {
        InstallerHome h;
        QList<PayloadFile> files = SampleFiles("v1");
        const QString pak = MakePayload(h.tf.mkdir("pak"), files);
        files[7].line = c.line;
        const InstallResult r = install(RequestFor(h, pak, files));
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(h.folder())) << c.what;
        EXPECT_FALSE(QFileInfo::exists(h.home + "/outside.dat")) << c.what;
        EXPECT_FALSE(RegistryStore().keyExists(kPathKey)) << c.what;
    }
    // The parser's part: a line with two blanks gives an empty type.
    const auto l = ParseScriptLine("Data2  SdbFile/RyNT18.dat");
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->type.isEmpty());
}

TEST(InstallRun, PlantedLinksAreReplacedNeverWrittenThrough) {
    InstallerHome h;
    const QString D = h.folder();
    const QString elsewhere = h.tf.mkdir("elsewhere");
    writeFile(elsewhere + "/keep.txt", "not the installer's");
    writeFile(elsewhere + "/options", "someone's settings");
    // Planted in an installation, which a repair then meets.
    const QList<PayloadFile> files = SampleFiles("v1");
    const QString pak = MakePayload(h.tf.mkdir("pak"), files);
    ASSERT_TRUE(install(RequestFor(h, pak, files)).ok);
    ASSERT_TRUE(QDir(D + "SdbFile").removeRecursively());
    for (const char* p : {"Sotra", "Options.ini"}) ASSERT_TRUE(QFile::remove(D + p));
    ASSERT_TRUE(QFile::link(elsewhere, D + "SdbFile"));                   // a folder
    ASSERT_TRUE(QFile::link(elsewhere + "/keep.txt", D + "Sotra"));       // a program file
    ASSERT_TRUE(QFile::link(elsewhere + "/options", D + "Options.ini"));  // a user file
    const QMap<QString, QByteArray> before = TreeOf(elsewhere);

    ASSERT_TRUE(install(RequestFor(h, pak, files)).ok);
    EXPECT_EQ(TreeOf(elsewhere), before);
    for (const char* p : {"SdbFile", "Sotra", "Options.ini"}) EXPECT_FALSE(QFileInfo(D + p).isSymLink()) << p;
    EXPECT_EQ(installedFiles(D), expectedFiles(files));
}

// Whatever the wizard let through, the run writes nothing into a folder of
// the user's, into a link or through one.
TEST(InstallRun, AFolderOfTheUsersOrALinkIsRefusedBeforeAnyWrite) {
    InstallerHome h;
    const QList<PayloadFile> files = SampleFiles("v1");
    const QString pak = MakePayload(h.tf.mkdir("pak"), files);
    writeFile(h.home + "/Documents/Working/report.txt", "the user's report");
    QDir().mkpath(h.home + "/real");
    ASSERT_TRUE(QFile::link(h.home + "/real", h.home + "/linked"));
    ASSERT_TRUE(QFile::link(h.home, h.home + "/Melvo277"));
    const QMap<QString, QByteArray> before = TreeOf(h.tf.root());
    for (const QString& folder : {h.home + "/Documents/", h.home + "/Melvo277/", h.home + "/linked/Melvo277/"}) {
        InstallRequest r = RequestFor(h, pak, files);
        r.folder = folder;
        const InstallResult result = install(r);
        EXPECT_FALSE(result.ok) << folder.toStdString();
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(TreeOf(h.tf.root()), before) << folder.toStdString();
    }
}

// A menu or desktop folder that is a link (or lies behind one) gets nothing
// written through it; the run says which files it left out.
TEST(InstallRun, NothingIsWrittenThroughALinkedDesktopOrMenuFolder) {
    InstallerHome h;
    const DesktopPlaces places = DesktopPlaces::current();
    const QString elsewhere = h.tf.mkdir("elsewhere");
    QDir().mkpath(elsewhere + "/desk");
    QDir().mkpath(elsewhere + "/apps");
    QDir().mkpath(QFileInfo(places.applications).path());
    ASSERT_TRUE(QFile::link(elsewhere + "/desk", h.desktop()));
    ASSERT_TRUE(QFile::link(elsewhere + "/apps", places.applications));
    const QMap<QString, QByteArray> before = TreeOf(elsewhere);
    const QList<PayloadFile> files = SampleFiles("v1");
    const InstallResult r = install(RequestFor(h, MakePayload(h.tf.mkdir("pak"), files), files));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(TreeOf(elsewhere), before) << QStringList(TreeOf(elsewhere).keys()).join(' ').toStdString();
    const QStringList expected = {h.desktop() + "/Sotra277.desktop", places.applications + "/melvo-sotra.desktop",
                                  places.applications + "/melvo-sotra-uninstall.desktop",
                                  places.applications + "/melvo-sotra-agreement.desktop",
                                  places.applications + "/melvo-dtx.desktop", places.mimePackages + "/melvo-dtx.xml"};
    for (const QString& p : expected) EXPECT_TRUE(r.notWritten.contains(p)) << p.toStdString();
    // The menu's other parts are written where no link is on the way.
    EXPECT_TRUE(QFileInfo::exists(places.menus + "/melvo-sotra.menu"));
}

// A run ended after any file leaves complete files only (old or new) and the
// marker; the next run finishes the installation.
TEST(InstallRun, AKilledRunLeavesWholeFilesAndTheNextRunRepairs) {
    const QList<PayloadFile> v1 = SampleFiles("v1"), v2 = SampleFiles("v2");
    for (int stopAt = -1; stopAt < int(v2.size()); ++stopAt) {
        InstallerHome h;
        const QString D = h.folder();
        const QString pak2 = MakePayload(h.tf.mkdir("p2"), v2);
        if (stopAt >= 0) {
            ASSERT_TRUE(install(RequestFor(h, MakePayload(h.tf.mkdir("p1"), v1), v1)).ok);
        }
        const InstallResult killed =
            install(RequestFor(h, pak2, v2), [stopAt](int line) { return line != qMax(stopAt, 0); });
        EXPECT_TRUE(killed.stopped) << stopAt;
        EXPECT_TRUE(QFile::exists(D + kPartialMarkName)) << stopAt;
        const QMap<QString, QByteArray> left = installedFiles(D);
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            if (it.key() == kPartialMarkName) continue;
            const QByteArray old = expectedFiles(v1).value(it.key()), now = expectedFiles(v2).value(it.key());
            EXPECT_TRUE(it.value() == old || it.value() == now) << stopAt << " " << it.key().toStdString();
        }
        if (stopAt >= 0) {
            // The earlier installation is whole: every file is there.
            for (const PayloadFile& p : v1) EXPECT_TRUE(left.contains(p.line.path)) << stopAt;
        }

        ASSERT_TRUE(install(RequestFor(h, pak2, v2)).ok) << stopAt;
        EXPECT_FALSE(QFile::exists(D + kPartialMarkName));
        QMap<QString, QByteArray> want = expectedFiles(v2);
        if (stopAt >= 0)
            for (const PayloadFile& p : v1)
                if (IsUserDataPath(p.line.path)) want[p.line.path] = p.bytes;
        EXPECT_EQ(installedFiles(D), want) << stopAt;
    }
}

// A run that meets a full disk says so in Chinese and leaves no program file
// half written; its marker remembers what it did put in place, so the repair
// treats those files (settings and lists among them) as the installer's: it
// renews them unless the user changed them, and the manifest then holds every
// shipped file, which the uninstaller removes again.
TEST(InstallRun, AFullDiskThenARepairKnowsTheFilesTheFailedRunWrote) {
    InstallerHome h;
    ScriptedPrompter sp;
    const QString D = h.folder();
    const QList<PayloadFile> files = SampleFiles("v1");
    const QString pak = MakePayload(h.tf.mkdir("pak"), files);
    const int foodrank = 6, reference = 7;
    ASSERT_EQ(files[foodrank].line.path, "SdbFile/Foodrank.dat");

    // The disk fills up after Foodrank.dat: Options.ini and Foodrank.dat are in place.
    const InstallResult failed = install(RequestFor(h, pak, files), [&](int line) {
        if (line == foodrank) setWriteFailureBelow(D);
        return true;
    });
    setWriteFailureBelow({});
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.startsWith(QStringLiteral("安装文件写入失败"))) << failed.error.toStdString();
    EXPECT_TRUE(failed.error.contains(D + files[reference].line.path)) << failed.error.toStdString();
    EXPECT_FALSE(failed.error.contains("Cannot")) << failed.error.toStdString();
    EXPECT_TRUE(QFile::exists(D + kPartialMarkName));
    EXPECT_FALSE(QFile::exists(D + kManifestName));
    EXPECT_EQ(readFile(D + "Options.ini"), files[2].bytes);
    EXPECT_FALSE(QFile::exists(D + files[reference].line.path));

    // A repair that fails too keeps what the first one knew.
    ASSERT_FALSE(install(RequestFor(h, pak, files), [&](int line) {
                     if (line == 0) setWriteFailureBelow(D + "SdbFile");
                     return true;
                 }).ok);
    setWriteFailureBelow({});

    // Meanwhile the user changed the settings the failed run wrote.
    writeFile(D + "Options.ini", "[Option]\r\nSaveDefault=1\r\n");
    const InstallResult repaired = install(RequestFor(h, pak, files));
    ASSERT_TRUE(repaired.ok) << repaired.error.toStdString();
    EXPECT_FALSE(QFile::exists(D + kPartialMarkName));
    QMap<QString, QByteArray> want = expectedFiles(files);
    want["Options.ini"] = "[Option]\r\nSaveDefault=1\r\n";  // the user's change stays
    EXPECT_EQ(installedFiles(D), want);
    const auto m = InstallManifest::parse(readFile(D + kManifestName));
    ASSERT_TRUE(m);
    for (const PayloadFile& p : files) {
        const ManifestFile* e = m->find(p.line.path);
        ASSERT_TRUE(e) << p.line.path.toStdString();
        if (p.line.path != "Options.ini") {
            EXPECT_TRUE(FileMatches(D + p.line.path, *e)) << p.line.path.toStdString();
        }
    }
    for (const char* exe : {"Sotra", "Uninstall"}) EXPECT_TRUE(QFileInfo(D + exe).isExecutable()) << exe;

    // The uninstaller removes the shipped files the failed run wrote; the
    // user's changed settings stay.
    const UninstallResult u = UninstallRun().run(D);
    EXPECT_TRUE(u.ran);
    EXPECT_FALSE(QFile::exists(D + "SdbFile/Foodrank.dat"));
    EXPECT_FALSE(QFile::exists(D + "CYLib/CYBaseM.dat"));
    EXPECT_FALSE(u.kept.contains("SdbFile/Foodrank.dat")) << u.kept.join(' ').toStdString();
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
}

// Failures are told in Chinese and nothing runnable is left half written:
// the program file itself on a full disk, a damaged payload, a folder that
// is not a full path.
TEST(InstallRun, FailuresSayWhatHappenedAndLeaveNoHalfWrittenProgram) {
    const QString cwd = QDir::currentPath();
    for (const char* what : {"full disk at the program", "damaged payload", "relative folder"}) {
        InstallerHome h;
        const QString D = h.folder();
        QList<PayloadFile> files = SampleFiles("v1");
        // Large and compressible, so it is stored deflated.
        files[0].bytes += QByteArray(200000, '#');
        QString pak = MakePayload(h.tf.mkdir("pak"), files);
        InstallRequest req = RequestFor(h, pak, files);
        const QString w = QString::fromLatin1(what);
        // The disk fills just as the program file is written.
        if (w.startsWith("full disk")) setWriteFailureAt(D + "Sotra");
        if (w.startsWith("damaged")) {
            QFile f(pak);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            const qsizetype at = bytes.indexOf("fileexe.exename");
            ASSERT_GT(at, 0);
            // Past the name, its time stamp, the segment tag and the chunk length.
            const qsizetype chunk = at + qsizetype(strlen("fileexe.exename")) + 12;
            for (qsizetype i = chunk + 20; i < chunk + 60; ++i) bytes[i] = char(bytes[i] ^ 0x5a);
            f.seek(0);
            f.write(bytes);
        }
        if (w.startsWith("relative")) req.folder = QStringLiteral("Apps2/Sotra/");
        QDir().mkpath(D);
        const InstallResult r = install(req);
        setWriteFailureAt({});
        EXPECT_FALSE(r.ok) << what;
        EXPECT_FALSE(r.error.contains(QRegularExpression("[A-Za-z]{4,} [a-z]{4,}"))) << what << ": " << r.error.toStdString();
        const QString told = w.startsWith("full disk") ? QStringLiteral("安装文件写入失败")
                             : w.startsWith("damaged") ? QStringLiteral("安装程序已损坏")
                                                       : QStringLiteral("安装文件夹必须是完整的路径");
        EXPECT_TRUE(r.error.startsWith(told)) << what << ": " << r.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(cwd + "/Apps2")) << what;
        // Nothing executable, no temporary leftovers.
        QDirIterator it(D, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            EXPECT_FALSE(fi.isExecutable()) << what << " " << fi.filePath().toStdString();
            // Temporary files are hidden until renamed into place.
            EXPECT_FALSE(fi.fileName().startsWith(u'.')) << what << " " << fi.filePath().toStdString();
        }
        EXPECT_FALSE(RegistryStore().keyExists(kPathKey)) << what;
    }
}

// The menu entry "用户授权协议" leads to the installed agreement, also below a
// folder whose name has blanks and Chinese characters.
TEST(InstallRun, TheAgreementEntryOpensTheAgreement) {
    InstallerHome h;
    const QList<PayloadFile> files = SampleFiles("v1");
    InstallRequest req = RequestFor(h, MakePayload(h.tf.mkdir("pak"), files), files);
    req.folder = h.home + QStringLiteral("/我的 程序/");
    ASSERT_TRUE(install(req).ok);
    const QByteArray entry = readFile(DesktopPlaces::current().applications + "/melvo-sotra-agreement.desktop");
    QString url;
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("URL=")) url = QString::fromUtf8(line.mid(4));
    // As a desktop reads it: a URL in its encoded form.
    const QUrl link(url, QUrl::StrictMode);
    ASSERT_TRUE(link.isValid() && link.isLocalFile()) << entry.toStdString();
    EXPECT_EQ(link.toLocalFile(), req.folder + QStringLiteral("用户授权协议.txt"));
    EXPECT_EQ(readFile(link.toLocalFile()), files[3].bytes);
}
