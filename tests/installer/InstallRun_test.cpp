// The installation run in-process, in a throw-away home: the tree it makes,
// its records, the registry store and desktop files, a re-install, hostile
// scripts and planted links, and a run killed halfway.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QStandardPaths>

#include "installer/Installation.h"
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
    QDir().mkpath(D);
    ASSERT_TRUE(QFile::link(elsewhere, D + "SdbFile"));                   // a folder
    ASSERT_TRUE(QFile::link(elsewhere + "/keep.txt", D + "Sotra"));       // a program file
    ASSERT_TRUE(QFile::link(elsewhere + "/options", D + "Options.ini"));  // a user file
    const QMap<QString, QByteArray> before = TreeOf(elsewhere);

    const QList<PayloadFile> files = SampleFiles("v1");
    ASSERT_TRUE(install(RequestFor(h, MakePayload(h.tf.mkdir("pak"), files), files)).ok);
    EXPECT_EQ(TreeOf(elsewhere), before);
    for (const char* p : {"SdbFile", "Sotra", "Options.ini"}) EXPECT_FALSE(QFileInfo(D + p).isSymLink()) << p;
    EXPECT_EQ(installedFiles(D), expectedFiles(files));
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
