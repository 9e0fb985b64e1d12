// The uninstaller in-process: what it removes, what it keeps and lists, and
// what it never touches.
#include <gtest/gtest.h>

#include "installer/Uninstallation.h"
#include "platform/RegistryStore.h"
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

    EXPECT_EQ(r.kept, (QStringList{"Options.ini", "SdbFile/link.txt", QStringLiteral("UserFile/我的一周.Dtx")}));
    QMap<QString, QByteArray> left = TreeOf(D);
    EXPECT_EQ(left.keys(), (QStringList{"Options.ini", "SdbFile", "SdbFile/link.txt", "UserFile",
                                        QStringLiteral("UserFile/我的一周.Dtx")}));
    EXPECT_EQ(TreeOf(elsewhere).value("precious.txt"), "precious");
    EXPECT_TRUE(statuses.contains("删除文件: Sotra"));
    EXPECT_TRUE(statuses.contains("清除注册表信息..."));

    // Registry: the installer's values go, changed and foreign ones stay.
    EXPECT_FALSE(reg.keyExists(kUninstallKey));
    EXPECT_FALSE(reg.keyExists(kPathKey));
    EXPECT_FALSE(reg.keyExists(kSerialKey));
    EXPECT_EQ(reg.readString(kVersionKey, "Version").value_or(""), "9.9");
    EXPECT_EQ(reg.readString("Software\\MELVO\\Shell\\OpenFileList1", "File1").value_or(""), "/my/day.Dtx");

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
    installSample(h);
    const QString D = h.folder();
    const QString victim = h.home + "/.bashrc";
    writeBytes(victim, "user's own");
    writeBytes(DesktopPlaces::current().applications + "/other.desktop", "another program's");
    auto m = InstallManifest::parse(readBytes(D + kManifestName));
    ASSERT_TRUE(m);
    for (const QString& p : {victim, DesktopPlaces::current().applications + "/../applications/other.desktop",
                             QString("../.bashrc")}) {
        auto f = DescribeFile(QFileInfo(p).isAbsolute() ? p : D + p, p);
        ASSERT_TRUE(f) << p.toStdString();
        m->files.append(*f);
    }
    writeBytes(D + kManifestName, m->toBytes());
    // ... and a script line leading out.
    QFile log(D + kScriptName);
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write("Evil name ../.bashrc\r\n");
    log.close();

    ASSERT_TRUE(UninstallRun().run(D).ran);
    EXPECT_EQ(readBytes(victim), "user's own");
    EXPECT_EQ(readBytes(DesktopPlaces::current().applications + "/other.desktop"), "another program's");
}
