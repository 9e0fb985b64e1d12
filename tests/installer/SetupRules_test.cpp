// The wizard's rules and the shared file formats, as tables of cases.
#include <gtest/gtest.h>

#include "installer/Installation.h"
#include "installer/Payload.h"
#include "platform/IniFile.h"
#include "platform/RegistryStore.h"
#include "InstallerFixture.h"

// The first two single blanks end the name and the type, and all the rest is the path, blanks
// included: with two blanks in a row the type is empty and "name path" becomes the path. A line
// with fewer than three fields is refused.
TEST(SetupRules, ScriptLinesSplitAtSingleBlanks) {
    const struct {
        QString line, name, type, path;
        bool ok;
    } cases[] = {
        {"FileIni ininame Options.ini", "FileIni", "ininame", "Options.ini", true},
        {"SdbFileDB8a DBname8 SdbFile\\Image\\Move1.BMP", "SdbFileDB8a", "DBname8", "SdbFile\\Image\\Move1.BMP", true},
        {"Data1 name UserFile/my file.Dtx", "Data1", "name", "UserFile/my file.Dtx", true},
        {"Data1  name path", "Data1", "", "name path", true},
        {"Data1 name", {}, {}, {}, false},
    };
    for (const auto& c : cases) {
        const auto l = ParseScriptLine(c.line);
        // ASSERT ends the test at the first case whose acceptance differs, so no later case runs
        // on a wrong premise; a refused line has no fields to compare.
        ASSERT_EQ(bool(l), c.ok) << c.line.toStdString();
        if (!l) continue;
        EXPECT_EQ(l->name, c.name);
        EXPECT_EQ(l->type, c.type);
        EXPECT_EQ(l->path, c.path);
    }
    // GBK text, CR LF, blank lines passed over; written back the same.
    const QByteArray gbk = toGbk(QStringLiteral("FileTxt4 txtname 用户授权协议.txt\r\n\r\nFileIni ininame Options.ini\r\n"));
    // The bytes are GBK with CR LF endings; the empty line in the middle is skipped, which leaves
    // two lines.
    const QList<ScriptLine> read = ReadInstallScript(gbk);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].path, QStringLiteral("用户授权协议.txt"));
    // Writing puts CR LF after every line, the last one too, and encodes in GBK, so reading and
    // writing again give back the input minus its blank line.
    EXPECT_EQ(WriteInstallScript(read), toGbk(QStringLiteral("FileTxt4 txtname 用户授权协议.txt\r\nFileIni ininame Options.ini\r\n")));
}

// Backslashes become slashes and letter case is kept. Any path that is absolute, has a drive
// letter, starts with a backslash, has a "." or ".." part, ends in a slash, holds a newline or is
// empty maps to the empty string.
TEST(SetupRules, PathsAreConfinedAndUserFilesKnown) {
    const struct {
        const char* path;
        const char* confined;
        bool user;
    } cases[] = {
        {"Options.ini", "Options.ini", true},
        {"SdbFile\\Image\\Move1.BMP", "SdbFile/Image/Move1.BMP", false},
        {"SdbFile/RyNT18.dat", "SdbFile/RyNT18.dat", false},
        {"SdbFile/RyRNI.dat", "SdbFile/RyRNI.dat", true},
        {"sdbfile/qlr8.txt", "sdbfile/qlr8.txt", true},
        {"SdbFile/QLr9.txt", "SdbFile/QLr9.txt", false},
        {"CYLib/CyButton.lbs", "CYLib/CyButton.lbs", true},
        {"UserFile/a/b.Dtx", "UserFile/a/b.Dtx", true},
        {"Sotra", "Sotra", false},
        {"../x", "", false},
        {"a/./b", "", false},
        {"/etc/passwd", "", false},
        {"\\x", "", false},
        {"C:x", "", false},
        {"a/", "", false},
        {"a\nb", "", false},
        {"", "", false},
    };
    // The user-data rule depends on the file name itself, not only on its folder:
    // SdbFile/RyRNI.dat is the user's, but SdbFile/RyNT18.dat is not.
    for (const auto& c : cases) {
        EXPECT_EQ(ConfinedPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.confined)) << c.path;
        // A refused path has no user-data verdict, so only confined paths are checked.
        if (*c.confined) {
            EXPECT_EQ(IsUserDataPath(QString::fromUtf8(c.confined)), c.user) << c.path;
        }
    }
}

TEST(SetupRules, VersionAndStatusTexts) {
    EXPECT_EQ(DisplayVersionOf("02070716"), "2.7.7.16");
    EXPECT_EQ(DisplayVersionOf("10000000"), "10.0.0.0");
    EXPECT_EQ(DisplayVersionOf("27200"), "27200");
    const QString d = "/home/u/Melvo277/";  // 17 characters
    EXPECT_EQ(StatusTextOf(d, "Sotra"), "/home/u/Melvo277/Sotra");
    const QString rel28 = "SdbFile/Image/Move1.BMPxxxxx";  // 17 + 28 = 45: still whole
    ASSERT_EQ((d + rel28).size(), 45);
    EXPECT_EQ(StatusTextOf(d, rel28), d + rel28);
    // At 46 characters the text keeps the whole folder and the whole relative path, with ".../"
    // put between them.
    EXPECT_EQ(StatusTextOf(d, rel28 + "y"), "/home/u/Melvo277/.../" + rel28 + "y");
}

TEST(SetupRules, VolumesShowSizesAndTheSpaceLeft) {
    // GB is 2^30 bytes. The sizes are doubles cast to qint64, so each value falls a little below
    // the round figure.
    constexpr qint64 GB = 1024LL * 1024 * 1024;
    const QList<VolumeInfo> volumes = {
        {"/", qint64(50.5 * GB), qint64(9.87 * GB)},
        {"/home", qint64(500 * GB), qint64(120.04 * GB)},
        {"/boot", qint64(0.5 * GB), 0},
    };
    // Rows keep the input order. The selected row is the mount point that holds the folder, and
    // the longest match wins: /opt/... picks "/", and /home/u/... picks /home over "/".
    QList<VolumeRow> rows = VolumeRowsOf(volumes, "/opt/Melvo277/", "12");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].selected);
    // Sizes show three significant digits: 50.5, 9.87, 0.50 and 120.0.
    EXPECT_EQ(rows[0].size, "50.5 GB");
    EXPECT_EQ(rows[0].free, "9.87 GB");
    EXPECT_EQ(rows[0].need, " 12 MB");
    // The space left is the free space minus the need: 9.87 GB − 12 MB ≈ 9.858 GB, which shows as
    // 9.85, so the digits are cut off rather than rounded. The need and the space left both start
    // with a blank.
    EXPECT_EQ(rows[0].left, " 9.85 GB");
    // A volume with no free space shows an empty free column.
    EXPECT_EQ(rows[2].free, "");
    EXPECT_EQ(rows[2].size, "0.50 GB");

    rows = VolumeRowsOf(volumes, "/home/u/Melvo277/", "12");
    EXPECT_FALSE(rows[0].selected);
    EXPECT_TRUE(rows[1].selected);
    EXPECT_EQ(rows[1].free, "120.0 GB");
    EXPECT_EQ(rows[1].left, " 120.0 GB");
    // Only the selected row shows the need.
    EXPECT_TRUE(rows[0].need.isEmpty());
}

TEST(SetupRules, FolderChoiceStaysInTheHomeAndOffTheDesktop) {
    InstallerHome h;
    const struct {
        QString chosen, folder;
        bool warned;
    } cases[] = {
        {h.home + "/apps", h.home + "/apps/Melvo277/", false},
        {h.home, h.home + "/Melvo277/", false},
        {h.desktop(), h.home + "/Melvo277/", true},
        {h.desktop() + "/x", h.home + "/Melvo277/", true},
        {"/opt", h.home + "/Melvo277/", true},
        {h.home + "2", h.home + "/Melvo277/", true},
    };
    for (const auto& c : cases) {
        const FolderChoice f = ChooseInstallFolder(c.chosen, "Melvo277");
        EXPECT_EQ(f.folder, c.folder) << c.chosen.toStdString();
        EXPECT_EQ(!f.warning.isEmpty(), c.warned) << c.chosen.toStdString();
    }
    SetupSettings s;
    s.setupPath = "~/Melvo277";
    // A leading "~" expands to the HOME that InstallerHome set, and a trailing slash is added.
    EXPECT_EQ(DefaultInstallFolder(s), h.home + "/Melvo277/");
}

// The install folder is the program's own: a folder of the user's gets the
// program's folder name added, a link or a folder reached through one is
// refused as it is, typed or chosen.
TEST(SetupRules, AnInstallFolderIsNeverTheUsersFolderOrALink) {
    InstallerHome h;
    // The ASSERT inside the lambda leaves only the lambda, not the test.
    auto put = [](const QString& p) {
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    put(h.home + "/Documents/notes.txt");
    put(h.home + "/Full/Melvo277/mine.txt");
    put(h.home + "/Full/x.txt");
    // A folder that holds a manifest and the program counts as an installation, so ~/Installed is
    // taken as it is, with no warning.
    put(h.home + "/Installed/" + kManifestName);
    put(h.home + "/Installed/Sotra");
    QDir().mkpath(h.home + "/Empty");
    QDir().mkpath(h.home + "/real");
    // ~/Melvo277 is a link back to the home itself, so typing it, or browsing to the home (which
    // adds that name), reaches the link and is warned.
    ASSERT_TRUE(QFile::link(h.home, h.home + "/Melvo277"));
    ASSERT_TRUE(QFile::link(h.home + "/real", h.home + "/linked"));
    const struct {
        QString typed, folder;
        bool warned;
    } typed[] = {
        {"~/Documents", h.home + "/Documents/Melvo277/", true},
        {"Full", h.home + "/Full/", true},  // its Melvo277 is the user's too
        {"~/Empty", h.home + "/Empty/", false},
        {"~/New", h.home + "/New/", false},
        {"~/Installed", h.home + "/Installed/", false},
        {"~/Melvo277", h.home + "/Melvo277/", true},
        {"~/linked/Melvo277", h.home + "/linked/Melvo277/", true},
    };
    for (const auto& c : typed) {
        const FolderChoice f = TypedInstallFolder(c.typed, "Melvo277");
        EXPECT_EQ(f.folder, c.folder) << c.typed.toStdString();
        EXPECT_EQ(!f.warning.isEmpty(), c.warned) << c.typed.toStdString() << f.warning.toStdString();
    }
    // 浏览 adds the name; the result is held to the same rules.
    for (const QString& chosen : {h.home, h.home + "/linked"})
        EXPECT_FALSE(ChooseInstallFolder(chosen, "Melvo277").warning.isEmpty()) << chosen.toStdString();
    // Browsing to Documents gives Documents/Melvo277/ with no warning, while typing ~/Documents
    // gives the same folder with a warning.
    EXPECT_EQ(ChooseInstallFolder(h.home + "/Documents", "Melvo277").warning, QString());
}

// What the program and its settings dialog write of their own accord is no
// change of the user's; a unit the user picked is.
TEST(SetupRules, SettingsDigestSeesOnlyTheUsersChanges) {
    InstallerHome h;
    const QString ini = h.tf.root() + "/Options.ini";
    // Each call rebuilds the file from nothing, so every case differs from the installed file by a
    // single key.
    auto digestWith = [&](const QString& section, const QString& key, const QString& value) {
        QFile::remove(ini);
        IniFile f(ini);
        EXPECT_TRUE(f.writeString("Option", "SaveDefault", "0"));
        if (!section.isEmpty()) {
            EXPECT_TRUE(f.writeString(section, key, value));
        }
        return SettingsDigest(ini);
    };
    const QByteArray installed = digestWith({}, {}, {});
    const struct {
        const char *section, *key, *value;
        bool change;
    } cases[] = {{"SotraOption", "Page", "3", false},         {"SotraOption", "alter", "1", false},
                 {"SotraOption", "Works", "10", false},       {"参考摄入量", "EnergyUnit", "Kcal", false},
                 {"参考摄入量", "EnergyUnit", "kJ", true},     {"Option", "SaveDefault", "1", true}};
    // The digest depends on values, not just on keys: EnergyUnit=Kcal counts as unchanged, but kJ
    // counts as a change.
    for (const auto& c : cases)
        EXPECT_EQ(digestWith(QString::fromUtf8(c.section), c.key, c.value) != installed, c.change) << c.key << c.value;
}

TEST(SetupRules, EarlierInstallationsAreComparedByStamp) {
    InstallerHome h;
    SetupSettings s;
    s.serial = "02070716";
    s.fileName = "Sotra";
    EXPECT_EQ(FindEarlierInstallation(s), EarlierInstall::None);
    RegistryStore reg;
    ASSERT_TRUE(reg.writeString(kPathKey, "Path", h.folder()));
    ASSERT_TRUE(reg.writeString(kSerialKey, "Serial", "02070716"));
    // The registry alone is not enough: the program file must also exist in the recorded folder.
    EXPECT_EQ(FindEarlierInstallation(s), EarlierInstall::None);  // no program in the folder
    QDir().mkpath(h.folder());
    // An empty program file is enough to count.
    QFile(h.folder() + "Sotra").open(QIODevice::WriteOnly);
    const struct {
        const char* installed;
        EarlierInstall kind;
    } cases[] = {{"02070716", EarlierInstall::Same}, {"02080000", EarlierInstall::Newer}, {"02070715", EarlierInstall::Older}};
    for (const auto& c : cases) {
        ASSERT_TRUE(reg.writeString(kSerialKey, "Serial", c.installed));
        EXPECT_EQ(FindEarlierInstallation(s), c.kind) << c.installed;
    }
    EXPECT_TRUE(EarlierInstallQuestion(EarlierInstall::Same, "Sotra v2.7.7.16").startsWith("Sotra v2.7.7.16已经安装，要再次安装吗？"));
    EXPECT_TRUE(EarlierInstallQuestion(EarlierInstall::Newer, "x").startsWith("您正在安装的是一个旧版本"));
    // An older installation gets no question, so the text is empty.
    EXPECT_TRUE(EarlierInstallQuestion(EarlierInstall::Older, "x").isEmpty());
}

TEST(SetupRules, PayloadTravelsAppendedToTheExecutable) {
    TestFolder tf;
    const QString exe = tf.write("bare", QByteArray(1000, 'E'));
    const QString pak = tf.write("p.pak", "archive bytes");
    ASSERT_TRUE(AppendPayload(exe, pak, tf.path("setup")));
    EXPECT_TRUE(QFileInfo(tf.path("setup")).isExecutable());
    ASSERT_TRUE(ExtractPayload(tf.path("setup"), tf.path("out.pak")));
    EXPECT_EQ(tf.read("out.pak"), "archive bytes");
    // The executable's own bytes come first, unchanged, followed by the archive.
    EXPECT_EQ(tf.read("setup").left(1000), QByteArray(1000, 'E'));
    // A file without a payload, or with a damaged trailer, carries none.
    EXPECT_FALSE(ExtractPayload(exe, tf.path("none.pak")));
    // The damaged copy goes under another name, so the good setup file is left as it was.
    QByteArray bad = tf.read("setup");
    bad[bad.size() - 12] = char(0x7f);  // offset beyond the file
    tf.write("bad", bad);
    EXPECT_FALSE(ExtractPayload(tf.path("bad"), tf.path("none.pak")));
}
