// The uninstaller in-process: what it removes, what it keeps and lists, and
// what it never touches.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "core/Unit_Pub_files.h"
#include "installer/Uninstallation.h"
#include "platform/IniFile.h"
#include "platform/RegistryStore.h"
#include "platform/WriteFailure.h"
#include "support/ScriptedPrompter.h"
#include "InstallerFixture.h"

namespace {
void writeBytes(const QString& p, const QByteArray& b) {
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}
QByteArray readBytes(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void installSample(const InstallerHome& h) {
    const QList<PayloadFile> files = SampleFiles("v1");
    InstallRun run;
    const InstallResult r = run.run(RequestFor(h, MakePayload(h.tf.mkdir("pak"), files), files));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
}
}  // namespace

TEST(Uninstall, RemovesWhatTheInstallerWroteAndKeepsWhatTheUserChanged) {
    InstallerHome h;
    QDir().mkpath(h.desktop());
    installSample(h);
    const QString D = h.folder();
    const DesktopPlaces places = DesktopPlaces::current();
    // The user's work and the program's scratch folders.
    writeBytes(D + "Options.ini", "[Option]\r\nSaveDefault=1\r\n");
    writeBytes(D + QStringLiteral("UserFile/我的一周.Dtx"), "my week");
    writeBytes(D + "Working/Sotra0_M.dat", "scratch");
    writeBytes(D + "Temp_/x/y.dat", "scratch");
    writeBytes(D + "UpDate/Skins/a", "scratch");
    const QString elsewhere = h.tf.mkdir("elsewhere");
    writeBytes(elsewhere + "/precious.txt", "precious");
    ASSERT_TRUE(QFile::link(elsewhere, D + "Working/linked"));
    ASSERT_TRUE(QFile::link(elsewhere + "/precious.txt", D + "SdbFile/link.txt"));
    // A menu entry the user edited, a registry value changed and one of the program's own.
    writeBytes(places.applications + "/melvo-sotra-uninstall.desktop", "[Desktop Entry]\nType=Application\nName=mine\nExec=true\n");
    RegistryStore reg;
    ASSERT_TRUE(reg.writeString(kVersionKey, "Version", "9.9"));
    ASSERT_TRUE(reg.writeString("Software\\MELVO\\Shell\\OpenFileList1", "File1", "/my/day.Dtx"));

    ScriptedPrompter sp;
    QStringList statuses;
    UninstallRun run;
    run.OnProgress = [&](const QString& s, int) { statuses << s; };
    const UninstallResult r = run.run(D);
    ASSERT_TRUE(r.ran);

    // A scratch folder's sub-folder is not the program's to empty.
    EXPECT_EQ(r.kept, (QStringList{"Options.ini", "Temp_/x/y.dat", QStringLiteral("UserFile/我的一周.Dtx")}));
    EXPECT_EQ(r.links, QStringList{"SdbFile/link.txt"});
    QMap<QString, QByteArray> left = TreeOf(D);
    EXPECT_EQ(left.keys(), (QStringList{"Options.ini", "SdbFile", "SdbFile/link.txt", "Temp_", "Temp_/x", "Temp_/x/y.dat",
                                        "UserFile", QStringLiteral("UserFile/我的一周.Dtx")}));
    EXPECT_EQ(TreeOf(elsewhere).value("precious.txt"), "precious");
    EXPECT_TRUE(statuses.contains("删除文件: Sotra"));
    EXPECT_TRUE(statuses.contains("清除注册表信息..."));

    // Registry: the installer's values and the program's recent files go, a changed value stays.
    EXPECT_FALSE(reg.keyExists(kUninstallKey));
    EXPECT_FALSE(reg.keyExists(kPathKey));
    EXPECT_FALSE(reg.keyExists(kSerialKey));
    EXPECT_EQ(reg.readString(kVersionKey, "Version").value_or(""), "9.9");
    EXPECT_FALSE(reg.keyExists("Software\\MELVO\\Shell\\OpenFileList1"));

    // Desktop files: the installer's go, the edited one stays.
    for (const QString& p : {places.applications + "/melvo-sotra.desktop", places.menus + "/melvo-sotra.menu",
                             places.directories + "/melvo-sotra.directory", places.applications + "/melvo-dtx.desktop",
                             places.mimePackages + "/melvo-dtx.xml", h.desktop() + "/Sotra277.desktop"})
        EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();
    EXPECT_TRUE(readBytes(places.applications + "/melvo-sotra-uninstall.desktop").contains("Name=mine"));
    EXPECT_TRUE(sp.shown.isEmpty());
}

TEST(Uninstall, EverythingGoesWhenNothingChanged) {
    InstallerHome h;
    installSample(h);
    const UninstallResult r = UninstallRun().run(h.folder());
    EXPECT_TRUE(r.ran);
    EXPECT_TRUE(r.kept.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(h.folder()));
}

TEST(Uninstall, WithoutSetupLogNothingIsRemoved) {
    InstallerHome h;
    installSample(h);
    QFile::remove(h.folder() + kScriptName);
    const QMap<QString, QByteArray> before = TreeOf(h.tf.root());
    const UninstallResult r = UninstallRun().run(h.folder());
    EXPECT_FALSE(r.ran);
    EXPECT_EQ(TreeOf(h.tf.root()), before);
}

// A manifest someone rewrote cannot make the uninstaller reach files the
// installer could not have written.
TEST(Uninstall, AForgedManifestReachesNothingOutside) {
    InstallerHome h;
    QDir().mkpath(h.desktop());
    installSample(h);
    const QString D = h.folder();
    const DesktopPlaces places = DesktopPlaces::current();
    const QString victim = h.home + "/.bashrc";
    // Files directly in the folders the installer writes to, but not its own.
    const QStringList notOurs = {victim, places.applications + "/other.desktop", places.menus + "/other.menu",
                                 h.desktop() + "/notes.txt", h.desktop() + "/other.desktop"};
    for (const QString& p : notOurs) writeBytes(p, "user's own " + p.toUtf8());
    QDir().mkpath(h.home + "/Documents");
    auto m = InstallManifest::parse(readBytes(D + kManifestName));
    ASSERT_TRUE(m);
    for (const QString& p : notOurs + QStringList{places.applications + "/../applications/other.desktop", "../.bashrc"}) {
        auto f = DescribeFile(QFileInfo(p).isAbsolute() ? p : D + p, p);
        ASSERT_TRUE(f) << p.toStdString();
        m->files.append(*f);
    }
    m->folders << h.home + "/Documents" << h.desktop();
    writeBytes(D + kManifestName, m->toBytes());
    // ... and a script line leading out.
    QFile log(D + kScriptName);
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write("Evil name ../.bashrc\r\n");
    log.close();

    ASSERT_TRUE(UninstallRun().run(D).ran);
    for (const QString& p : notOurs) EXPECT_EQ(readBytes(p), "user's own " + p.toUtf8()) << p.toStdString();
    EXPECT_TRUE(QFileInfo(h.home + "/Documents").isDir());
    EXPECT_FALSE(QFileInfo::exists(h.desktop() + "/Sotra277.desktop"));  // the installer's own link goes
}

// A part of the installation the user replaced by a link (to a copy of what
// was there) is never walked: the link stays and is listed, what it leads to
// is untouched; a scratch folder's too.
TEST(Uninstall, LinksAreNotFollowedAtAnyLevel) {
    const struct {
        const char* path;
        bool kept;
    } cases[] = {{"SdbFile", true},
                 {"SdbFile/Image", true},
                 {"UserFile/食谱范例/正常人群", true},
                 {"UserFile/食谱范例/正常人群/范例.Dtx", true},
                 {"Sotra", true},
                 {"Working", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        InstallerHome h;
        installSample(h);
        const QString D = h.folder();
        const QString path = QString::fromUtf8(c.path);
        writeBytes(D + "Working/Sotra0_M.dat", "scratch");
        const QString elsewhere = QDir::cleanPath(h.tf.mkdir("elsewhere"));
        ASSERT_TRUE(QDir().rename(D + path, elsewhere + "/moved"));
        ASSERT_TRUE(QFile::link(elsewhere + "/moved", D + path));
        const QMap<QString, QByteArray> before = TreeOf(elsewhere);

        const UninstallResult r = UninstallRun().run(D);
        ASSERT_TRUE(r.ran);
        EXPECT_EQ(TreeOf(elsewhere), before);
        EXPECT_EQ(QFileInfo(D + path).isSymLink(), c.kept);
        EXPECT_EQ(r.links, c.kept ? QStringList{path} : QStringList{});
        EXPECT_TRUE(r.kept.isEmpty()) << r.kept.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(D + "Uninstall"));
    }
}

// What the program writes of its own accord is not the user's: the first
// start's marker written and cleared, the close's flags and window place,
// the pickers' list, its edition, folder and recent files in the registry.
// After the uninstall the whole test tree is as it was before the install:
// the folders the installer made for the menus and the file type go too.
TEST(Uninstall, WhatTheProgramWroteGoesAndNothingIsLeftBehind) {
    InstallerHome h;
    QDir().mkpath(h.desktop());
    const QList<PayloadFile> files = SampleFiles("v1");
    const QString pak = MakePayload(h.tf.mkdir("pak"), files);
    const QMap<QString, QByteArray> before = TreeOf(h.tf.root());
    InstallRun install;
    ASSERT_TRUE(install.run(RequestFor(h, pak, files)).ok);
    const QString D = h.folder();

    const QByteArray installedOptions = readBytes(D + "Options.ini");
    {
        IniFile options(D + "Options.ini");
        ASSERT_TRUE(options.writeString("Option", "Reset", "88"));
        ASSERT_TRUE(options.writeString("Option", "Reset", ""));
        ASSERT_TRUE(options.writeString("SotraOption", "SaveAlter0", "0"));
        ASSERT_TRUE(options.writeString("SotraOption", "Dialog0", "1"));
        ASSERT_TRUE(options.writeString("SotraOption", "Fielpath", D + "UserFile"));
        ASSERT_TRUE(options.writeString("Windows", "Top", "77"));
        // The first start's settings dialog, closed with nothing changed.
        ASSERT_TRUE(options.writeString("SotraOption", "Page", "0"));
        ASSERT_TRUE(options.writeString("SotraOption", "alter", "1"));
        ASSERT_TRUE(options.writeString("SotraOption", "Works", "10"));
        ASSERT_TRUE(options.writeString(QStringLiteral("参考摄入量"), "EnergyUnit", "Kcal"));
    }
    ASSERT_NE(readBytes(D + "Options.ini"), installedOptions);
    writeBytes(D + "SdbFile/ListCx.dat", "the pickers' last list");
    writeBytes(D + "Temp_/FoodData.dat", "scratch");
    RegistryStore reg;
    ASSERT_TRUE(reg.writeString("Software\\MELVO\\Shell\\Edition", "Version ID", "02070716"));
    ASSERT_TRUE(reg.writeString("Software\\MELVO\\Shell\\OpenFileList1", "NamePath01", D + "UserFile/一周.Dtx"));
    ASSERT_TRUE(reg.writeString("Software\\MELVO\\Shell\\OpenFileList2", "NamePath01", D + "UserFile/标签.Ybq"));
    ASSERT_TRUE(reg.writeString(kPathKey, "Path", QDir::cleanPath(D)));  // the program's spelling

    const UninstallResult r = UninstallRun().run(D);
    ASSERT_TRUE(r.ran);
    EXPECT_TRUE(r.kept.isEmpty()) << r.kept.join(' ').toStdString();
    EXPECT_TRUE(r.failed.isEmpty());
    EXPECT_EQ(TreeOf(h.tf.root()), before);
}

// The scratch folders are the program's only in a folder that was the
// installation's own; there only this user's plain files go, never a
// sub-folder. A folder the program never makes is not touched.
TEST(Uninstall, ScratchFoldersLoseOnlyWhatTheProgramMade) {
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own);
        InstallerHome h;
        installSample(h);
        const QString D = h.folder();
        if (!own) {  // as an installation into a folder of the user's left it
            auto m = InstallManifest::parse(readBytes(D + kManifestName));
            ASSERT_TRUE(m && m->ownFolder);
            m->ownFolder = false;
            writeBytes(D + kManifestName, m->toBytes());
        }
        writeBytes(D + "Working/Sotra0_M.dat", "scratch");
        writeBytes(D + "Temps/photo.jpg", "the user's photo");
        writeBytes(D + "UpDate/plans/plan.txt", "the user's plan");
        const UninstallResult r = UninstallRun().run(D);
        ASSERT_TRUE(r.ran);
        EXPECT_EQ(readBytes(D + "Temps/photo.jpg"), "the user's photo");
        EXPECT_EQ(readBytes(D + "UpDate/plans/plan.txt"), "the user's plan");
        EXPECT_EQ(QFileInfo::exists(D + "Working/Sotra0_M.dat"), !own);
        QStringList kept = {"Temps/photo.jpg", "UpDate/plans/plan.txt"};
        if (!own) kept.append("Working/Sotra0_M.dat");
        EXPECT_EQ(r.kept, kept);
    }
}

// A folder the installation made goes only when nothing but what the
// installation brought about is left in it: the mime folder with the
// caches made from its package goes, a file the user put there keeps it.
TEST(Uninstall, AMadeFolderTheUserUsedSinceStays) {
    for (const bool used : {false, true}) {
        SCOPED_TRACE(used);
        InstallerHome h;
        const QString mime = QFileInfo(DesktopPlaces::current().mimePackages).path();
        ASSERT_FALSE(QFileInfo::exists(mime));
        installSample(h);
        // What update-mime-database makes from the package.
        const QString type = MimeTypeOf("Software\\MELVO", ".Dtx");
        for (const QString& cache : {QString("mime.cache"), QString("globs2"), type + ".xml"})
            writeBytes(mime + "/" + cache, "cache");
        if (used) writeBytes(mime + "/notes.txt", "the user's notes");
        ASSERT_TRUE(UninstallRun().run(h.folder()).ran);
        EXPECT_EQ(QFileInfo::exists(mime), used);
        if (used) {
            EXPECT_EQ(readBytes(mime + "/notes.txt"), "the user's notes");
            EXPECT_FALSE(QFileInfo::exists(DesktopPlaces::current().mimePackages + "/melvo-dtx.xml"));
        }
    }
}

// Of two installations, the one installed last holds the shared
// registrations (equal values included); uninstalling the other leaves them.
TEST(Uninstall, UninstallingOneOfTwoLeavesTheOthersRegistrations) {
    InstallerHome h;
    const QList<PayloadFile> files = SampleFiles("v1");
    const QString pak = MakePayload(h.tf.mkdir("pak"), files);
    const QString first = h.home + "/First/", second = h.home + "/Second/";
    for (const QString& folder : {first, second}) {
        InstallRequest r = RequestFor(h, pak, files);
        r.folder = folder;
        ASSERT_TRUE(InstallRun().run(r).ok);
    }
    const DesktopPlaces places = DesktopPlaces::current();
    ASSERT_TRUE(UninstallRun().run(first).ran);
    RegistryStore reg;
    EXPECT_EQ(reg.readString(kSerialKey, "Serial").value_or(""), "02070716");
    EXPECT_EQ(reg.readString(kVersionKey, "Version").value_or(""), "2.7.7.16");
    EXPECT_EQ(reg.readString(kUninstallKey, "displayname").value_or(""), "Sotra");
    EXPECT_EQ(reg.readString(kPathKey, "Path").value_or(""), second);
    for (const QString& p : {places.mimePackages + "/melvo-dtx.xml", places.applications + "/melvo-sotra.desktop"})
        EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
    EXPECT_FALSE(QFileInfo::exists(first));

    // The last one's uninstall takes them (the folders the first made for
    // them may stay).
    ASSERT_TRUE(UninstallRun().run(second).ran);
    EXPECT_FALSE(reg.keyExists(kSerialKey));
    EXPECT_FALSE(reg.keyExists(kUninstallKey));
    for (const QString& p : {places.mimePackages + "/melvo-dtx.xml", places.applications + "/melvo-sotra.desktop"})
        EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();
}

// The installation's desktop files that stay are named with why: one the
// user changed, one whose folder became a link since.
TEST(Uninstall, DesktopFilesThatStayAreNamedWithWhy) {
    InstallerHome h;
    QDir().mkpath(h.desktop());
    installSample(h);
    const DesktopPlaces places = DesktopPlaces::current();
    writeBytes(places.applications + "/melvo-sotra.desktop", "[Desktop Entry]\nType=Application\nName=mine\nExec=true\n");
    const QString moved = h.tf.mkdir("elsewhere") + "/desk";
    ASSERT_TRUE(QDir().rename(h.desktop(), moved));
    ASSERT_TRUE(QFile::link(moved, h.desktop()));
    const UninstallResult r = UninstallRun().run(h.folder());
    ASSERT_TRUE(r.ran);
    QStringList kept = r.keptOutside;
    kept.sort();
    QStringList expected = {places.applications + QStringLiteral("/melvo-sotra.desktop（安装后已被修改）"),
                            h.desktop() + QStringLiteral("/Sotra277.desktop（所在文件夹是链接，未跟随）")};
    expected.sort();
    EXPECT_EQ(kept, expected);
    EXPECT_TRUE(QFileInfo::exists(moved + "/Sotra277.desktop"));
}

// A cache the desktop's tools made beside the installation's entries, in a
// folder that was there before, goes with them.
TEST(Uninstall, ACacheTheInstallationBroughtAboutGoes) {
    if (QStandardPaths::findExecutable("update-desktop-database").isEmpty())
        GTEST_SKIP() << "update-desktop-database (desktop-file-utils) is missing";
    InstallerHome h;
    const DesktopPlaces places = DesktopPlaces::current();
    QDir().mkpath(places.applications);
    writeBytes(places.applications + "/other.desktop", "[Desktop Entry]\nType=Application\nName=other\nExec=true\n");
    const QList<PayloadFile> files = SampleFiles("v1");
    const QString pak = MakePayload(h.tf.mkdir("pak"), files);
    const QMap<QString, QByteArray> before = TreeOf(places.applications);
    SetDesktopToolsRun(true);
    ASSERT_TRUE(InstallRun().run(RequestFor(h, pak, files)).ok);
    EXPECT_TRUE(QFileInfo::exists(places.applications + "/mimeinfo.cache"));
    const UninstallResult r = UninstallRun().run(h.folder());
    SetDesktopToolsRun(false);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(TreeOf(places.applications), before);
}

// A failed installation is uninstalled as what it wrote: every file it put
// in place goes (settings and dish library too), so a later installation
// records them all and its own uninstall leaves nothing.
TEST(Uninstall, AFailedInstallationIsUninstalledAsWhatItWrote) {
    InstallerHome h;
    const QList<PayloadFile> files = SampleFiles("v1");
    const QString pak = MakePayload(h.tf.mkdir("pak"), files);
    const QMap<QString, QByteArray> before = TreeOf(h.tf.root());
    const int last = int(files.size()) - 1;
    InstallRun failed;
    failed.AfterFile = [&](int line) { return line < last; };
    ASSERT_FALSE(failed.run(RequestFor(h, pak, files)).ok);
    const QString D = h.folder();
    ASSERT_TRUE(QFileInfo::exists(D + kPartialMarkName));
    ASSERT_FALSE(QFileInfo::exists(D + kManifestName));

    const UninstallResult r = UninstallRun().run(D);
    ASSERT_TRUE(r.ran);
    EXPECT_TRUE(r.kept.isEmpty()) << r.kept.join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(D));

    InstallRun again;
    ASSERT_TRUE(again.run(RequestFor(h, pak, files)).ok);
    const auto m = InstallManifest::parse(readBytes(D + kManifestName));
    ASSERT_TRUE(m);
    for (const PayloadFile& f : files) EXPECT_TRUE(m->find(f.line.path)) << f.line.path.toStdString();
    const UninstallResult end = UninstallRun().run(D);
    EXPECT_TRUE(end.kept.isEmpty()) << end.kept.join(' ').toStdString();
    EXPECT_EQ(TreeOf(h.tf.root()), before);
}

// A file that cannot be removed is said, and the removal goes on. It is
// listed as failed, never as the user's, and the records stay, so a second
// uninstall removes it.
TEST(Uninstall, AFileThatCannotBeRemovedIsSaidAndTheRestGoes) {
    InstallerHome h;
    installSample(h);
    const QString D = h.folder();
    writeBytes(D + "Working/Sotra0_M.dat", "scratch");
    writeBytes(D + "SdbFile/ListCx.dat", "scratch");
    ScriptedPrompter sp;
    setWriteFailureBelow(D + "SdbFile");
    const UninstallResult r = UninstallRun().run(D);
    setWriteFailureBelow(QString());
    ASSERT_TRUE(r.ran);
    const QStringList stuck = {"SdbFile/Foodrank.dat", "SdbFile/RyNT18.dat", "SdbFile/Image/Move1.BMP",
                               "SdbFile/QLr1.txt", "SdbFile/ListCx.dat"};
    QStringList said, failed;
    for (const QString& s : stuck) {
        said << QStringLiteral("删除 ") + D + s + QStringLiteral(" 文件失败!");
        failed << D + s;
    }
    EXPECT_EQ(sp.texts(), said);
    EXPECT_EQ(r.failed, failed);
    EXPECT_TRUE(r.kept.isEmpty()) << r.kept.join(' ').toStdString();
    for (const char* gone : {"Sotra", "Uninstall", "Working", "CYLib", "UserFile"})
        EXPECT_FALSE(QFileInfo::exists(D + gone)) << gone;

    const UninstallResult again = UninstallRun().run(D);
    EXPECT_TRUE(again.failed.isEmpty());
    EXPECT_TRUE(again.kept.isEmpty()) << again.kept.join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(D));
}
