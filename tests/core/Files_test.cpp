/*
 * Tests for the program's file and folder helpers, desktop file-association writing, text-slicing
 * routines and layout arithmetic. Each folder test builds a TestFolder, and relative names such as
 * "Temp_\\" resolve inside its root. Messages are captured by ScriptedPrompter in its shown list,
 * opened targets by RecordingOpener, and setWriteFailureBelow makes writes under a folder fail.
 * Process-wide settings changed by a test (PATH, SetDesktopToolsRun, the wait scale, the
 * write-failure folder) are set back before the test ends so later tests see the defaults.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QXmlStreamReader>

#include "core/Unit_Pub_files.h"
#include "platform/Opener.h"
#include "platform/WriteFailure.h"
#include "support/RecordingOpener.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {
// The exact text every EnsureSubfolder failure must show; it is compared whole, so any change to
// the message must be made here too.
const QString kC0024 = QString::fromUtf8("程序运行异常，重新运行软件或可恢复正常。Error: C0024");

// An unopenable file reads as an empty string, so a missing file and an empty one look the same to
// callers.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(ClearAndRemoveFolder, MissingFolderDoesNothing) {
    TestFolder tf;
    // Names come with a trailing backslash, as stored in the program's settings; an absent folder
    // must not be created.
    ClearAndRemoveFolder("Temp_\\");
    EXPECT_FALSE(QFileInfo::exists(tf.path("Temp_")));
}

TEST(ClearAndRemoveFolder, DeletesFilesAndKeepsAFolderWithSubfolders) {
    TestFolder tf;
    tf.write("Working/Sotra0_M.Dat", "m");
    tf.write("Working/.hidden", "h");
    tf.write("Working/Sub/keep.dat", "k");
    // Plain files, the dot-file included, are deleted, but Working stays because Sub and its file
    // are kept.
    ClearAndRemoveFolder("Working\\");
    EXPECT_FALSE(QFileInfo::exists(tf.path("Working/Sotra0_M.Dat")));
    EXPECT_FALSE(QFileInfo::exists(tf.path("Working/.hidden")));
    EXPECT_TRUE(QFileInfo::exists(tf.path("Working/Sub/keep.dat")));

    tf.write("Temp_/a.dat", "a");
    tf.write("Temp_/b.dat", "b");
    ClearAndRemoveFolder("temp_\\");  // stored spelling may differ in case
    // A folder holding only files is removed entirely, even when the name is given in a different
    // case.
    EXPECT_FALSE(QFileInfo::exists(tf.path("Temp_")));
}

TEST(ClearAndRemoveFolder, NeverTouchesTheProgramFolderOrOutside) {
    TestFolder tf;
    tf.write("Options.ini", "x");
    // An empty name, a bare backslash and a path that climbs back to the root must all leave the
    // program folder's files alone.
    ClearAndRemoveFolder("");
    ClearAndRemoveFolder("\\");
    ClearAndRemoveFolder("Working\\..\\");
    EXPECT_TRUE(QFileInfo::exists(tf.path("Options.ini")));
}

TEST(EnsureSubfolder, CreatesOneLevelOrReportsC0024) {
    TestFolder tf;
    ScriptedPrompter sp;
    // The name is accepted with or without a trailing backslash and in any case.
    EXPECT_TRUE(EnsureSubfolder("Temp_"));
    EXPECT_TRUE(QFileInfo(tf.path("Temp_")).isDir());
    EXPECT_TRUE(EnsureSubfolder("temp_\\"));  // already there, any case
    EXPECT_TRUE(sp.shown.isEmpty());

    // Two failures follow: a missing parent, since only one level is created, and a plain file
    // already using the name. Each shows one warning, hence two prompts, each with only an OK
    // button.
    EXPECT_FALSE(EnsureSubfolder("Missing\\Sub"));  // one level only
    tf.write("Working", "a file in the way");
    EXPECT_FALSE(EnsureSubfolder("Working"));
    ASSERT_EQ(sp.shown.size(), 2);
    EXPECT_EQ(sp.shown[0].text, kC0024);
    EXPECT_EQ(sp.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(sp.shown[0].buttons, int(MbOk));
}

// A scratch folder that is a link to a folder of the user's is neither
// emptied nor used; other folders may be links.
TEST(EnsureSubfolder, ScratchFolderThatIsALinkIsNotUsed) {
    TestFolder tf;
    ScriptedPrompter sp;
    tf.write("Elsewhere/notes.txt", "the user's");
    // Working and Temp_ are scratch folders, while CYLib is not; all three point at the same
    // folder.
    for (const char* link : {"Working", "Temp_", "CYLib"})
        ASSERT_TRUE(QFile::link(tf.path("Elsewhere"), tf.path(link)));
    // Each spelling must be refused with the warning. The clear that follows must not empty the
    // linked folder, which is checked by reading notes.txt afterwards.
    for (const char* sub : {"Working", "Working/", "temp_\\"}) {
        sp.shown.clear();
        EXPECT_FALSE(EnsureSubfolder(sub)) << sub;
        EXPECT_TRUE(sp.showedText(kC0024)) << sub;
        ClearAndRemoveFolder(sub);
    }
    EXPECT_TRUE(EnsureSubfolder("CYLib"));
    EXPECT_EQ(tf.read("Elsewhere/notes.txt"), QByteArray("the user's"));
    // The refused link is left in place, not replaced by a real folder.
    EXPECT_TRUE(QFileInfo(tf.path("Working")).isSymLink());
}

TEST(EnsureSubfolder, FullProgramFolderReportsC0024AndKeepsExistingFolders) {
    TestFolder tf;
    ScriptedPrompter sp;
    tf.mkdir("Working");
    // Every write under the root now fails, as on a full disk; it is reset before any ASSERT so a
    // failed test cannot leave it set.
    setWriteFailureBelow(tf.root());
    const bool made = EnsureSubfolder("Temp_");
    const bool existing = EnsureSubfolder("Working");
    setWriteFailureBelow({});
    EXPECT_FALSE(made);
    EXPECT_FALSE(QFileInfo::exists(tf.path("Temp_")));
    EXPECT_TRUE(existing) << "a folder that is there needs no space";
    // Only the folder that had to be made produces a warning.
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].text, kC0024);
}

TEST(CopyFileTo, CopiesWholeContentAndReportsFailures) {
    TestFolder tf;
    const QByteArray data(200000, 'q');
    const QString src = tf.write("CYLib/CYBaseM.dat", data);
    // The target is longer than the source, so equal contents afterwards prove the copy truncates
    // rather than overwrites only the start.
    const QString dst = tf.write("Working/CYBaseM.dat", QByteArray(300000, 'z'));  // longer, overwritten
    QString error;
    EXPECT_TRUE(CopyFileTo(src, dst, &error)) << error.toStdString();
    EXPECT_EQ(tf.read("Working/CYBaseM.dat"), data);

    // A missing source fills the error text and leaves the earlier copy as it was.
    EXPECT_FALSE(CopyFileTo(tf.path("CYLib/missing.dat"), dst, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(tf.read("Working/CYBaseM.dat"), data);  // target untouched
    // A target in a missing folder fails without creating anything there.
    EXPECT_FALSE(CopyFileTo(src, tf.path("NoSuchFolder/x.dat"), &error));
    EXPECT_TRUE(tf.read("NoSuchFolder/x.dat").isEmpty());
}

TEST(HideFile, KeepsTheFileUnderItsName) {
    TestFolder tf;
    const QString p = tf.write("Temp_/Sotra.dat", "x");
    // Whatever hiding does, the content must stay reachable under the same path.
    HideFile(p);
    EXPECT_EQ(tf.read("Temp_/Sotra.dat"), QByteArray("x"));
}

TEST(ShellOpen, GoesThroughTheOpenerWithoutParameters) {
    // The recorder catches targets handed to the opener instead of launching them.
    RecordingOpener rec;
    EXPECT_TRUE(ShellOpen("https://example.org/"));
    // A call with parameters returns false and never reaches the opener, so only the URL is
    // recorded.
    EXPECT_FALSE(ShellOpen("/opt/x/UpMelvo.exe", "UpData"));
    EXPECT_EQ(rec.opened, QStringList{"https://example.org/"});
}

// The argument is wrapped in double quotes; quote, dollar, backtick and backslash get a quoting
// backslash, which is then doubled as string escaping. A percent becomes "%%" and a newline "\n".
// For a\b the file holds "a\\\\b".
TEST(DesktopExecArgument, QuotesAndEscapes) {
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"/opt/Sotra", "\"/opt/Sotra\""},
        {"/home/u/My Apps/Sotra", "\"/home/u/My Apps/Sotra\""},
        // The quoting backslash is itself escaped as a string value.
        {"a\"b", "\"a\\\\\"b\""},
        {"a$b`c", "\"a\\\\$b\\\\`c\""},
        {"a\\b", "\"a\\\\\\\\b\""},  // four backslashes in the file
        {"50%", "\"50%%\""},
        {"a\nb", "\"a\\nb\""},
    };
    // The input is printed on failure so the failing case can be told apart.
    for (const auto& c : cases) EXPECT_EQ(DesktopExecArgument(c.in), QString::fromUtf8(c.want)) << c.in;
}

TEST(RegisterFileAssociation, WritesMimePackageAndDesktopEntry) {
    TestFolder tf;
    const QString program = tf.path("My Apps/Sotra");
    // The label holds XML-special characters and the program path a space, so both the XML and the
    // Exec quoting are exercised.
    ASSERT_TRUE(RegisterFileAssociation(".Dtx", "Software\\MELVO", "Sotra <&>", 0, program));
    EXPECT_EQ(XdgDataHome(), tf.path(".xdg/data"));
    // For this key and extension the type name is lowercase and has no dot.
    EXPECT_EQ(MimeTypeOf("Software\\MELVO", ".Dtx"), QStringLiteral("application/x-melvo-dtx"));

    const QString desktop = readText(tf.path(".xdg/data/applications/melvo-dtx.desktop"));
    const QStringList lines = desktop.split(u'\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("[Desktop Entry]"));
    // The Exec line must be the quoted program followed by the %f field code, matched as a whole
    // line.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=\"") + program + QStringLiteral("\" %f")))
        << desktop.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("MimeType=application/x-melvo-dtx;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));

    QFile xmlFile(tf.path(".xdg/data/mime/packages/melvo-dtx.xml"));
    ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&xmlFile);
    QString type, glob, comment;
    // Only start elements are looked at; readElementText returns the comment unescaped, so "<&>"
    // must come back exactly.
    while (!xml.atEnd()) {
        if (!xml.readNext() || !xml.isStartElement()) continue;
        if (xml.name() == u"mime-type") type = xml.attributes().value("type").toString();
        if (xml.name() == u"glob") glob = xml.attributes().value("pattern").toString();
        if (xml.name() == u"comment") comment = xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(type, QStringLiteral("application/x-melvo-dtx"));
    // The glob uses the lowercased extension, although ".Dtx" was passed.
    EXPECT_EQ(glob, QStringLiteral("*.dtx"));
    EXPECT_EQ(comment, QStringLiteral("Sotra <&>"));

    // The label-mode extension gets files of its own beside the first.
    ASSERT_TRUE(RegisterFileAssociation(".Ybq", "Software\\MELVO", "Sotra", 0, program));
    EXPECT_TRUE(QFileInfo::exists(tf.path(".xdg/data/applications/melvo-ybq.desktop")));
    EXPECT_TRUE(QFileInfo::exists(tf.path(".xdg/data/applications/melvo-dtx.desktop")));
    // Registering again at the next start leaves unchanged files alone
    // (a rewrite would replace the file and its inode).
    struct stat before {
    }, after{};
    // Comparing inodes shows whether the file was replaced: identical content must keep the inode,
    // while a new program path must give a new file.
    const QByteArray desktopPath = tf.path(".xdg/data/applications/melvo-dtx.desktop").toLocal8Bit();
    ASSERT_EQ(stat(desktopPath.constData(), &before), 0);
    ASSERT_TRUE(RegisterFileAssociation(".Dtx", "Software\\MELVO", "Sotra <&>", 0, program));
    ASSERT_EQ(stat(desktopPath.constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    ASSERT_TRUE(RegisterFileAssociation(".Dtx", "Software\\MELVO", "Sotra <&>", 0, program + "2"));
    ASSERT_EQ(stat(desktopPath.constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    // An extension that would be a glob or a path is refused.
    EXPECT_FALSE(RegisterFileAssociation(".D*", "Software\\MELVO", "Sotra", 0, program));
    EXPECT_FALSE(RegisterFileAssociation("../x", "Software\\MELVO", "Sotra", 0, program));
}

// The Exec line as a desktop reads it: the string escapes first, then the
// quoting rules, "%%" a literal percent and "%f" the field code.
QStringList execArguments(const QString& exec) {
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        // A lone backslash at the end is kept as it is.
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const QChar n = exec[++i];
            value += n == u's' ? QChar(u' ') : n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n;
        } else {
            value += exec[i];
        }
    }
    QStringList args;
    QString cur;
    // any marks that an argument has begun, so "" still yields an empty argument while runs of
    // spaces yield none.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < value.size()) {
                cur += value[++i];
            } else if (c == u'%' && i + 1 < value.size() && value[i + 1] == u'%') {
                cur += u'%';
                ++i;
            } else {
                cur += c;
            }
        } else if (c == u'"') {
            quoted = any = true;
        } else if (c == u' ') {
            if (any) args << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) args << cur;
    return args;
}

// The real refresh: stand-in tools on PATH record the folder they were given.
TEST(RegisterFileAssociation, RefreshesTheDesktopCachesWhenTheAssociationChanged) {
    TestFolder tf;
    ASSERT_TRUE(QDir().mkpath(tf.path("bin")));
    for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
        QFile script(tf.path("bin/") + QLatin1String(tool));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each script writes its first argument to a .tmp file and renames it to .ran, so a .ran
        // file that exists is always complete.
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.ran\"\n");
        script.close();
        // Owner execute permission is needed for the PATH lookup to run the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // The scripts' folder is put first on PATH so they are found before any installed tools; the
    // old PATH is restored right after the call.
    qputenv("PATH", QFile::encodeName(tf.path("bin")) + ':' + path);
    // Running the tools is switched on only around this one call so that no other test starts
    // them.
    SetDesktopToolsRun(true);
    const bool registered = RegisterFileAssociation(".Dtx", "Software\\MELVO", "Sotra", 0, tf.path("Sotra"));
    SetDesktopToolsRun(false);
    qputenv("PATH", path);
    ASSERT_TRUE(registered);
    // The tools run detached: wait for each to have finished.
    auto ranWith = [&](const char* tool) {
        const QString ran = tf.path("bin/") + QLatin1String(tool) + QStringLiteral(".ran");
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(ran) && t.elapsed() < 60000) QThread::msleep(10);
        return readText(ran);
    };
    // The MIME tool must get the mime folder and the desktop tool the applications folder.
    EXPECT_EQ(ranWith("update-mime-database"), tf.path(".xdg/data/mime"));
    EXPECT_EQ(ranWith("update-desktop-database"), tf.path(".xdg/data/applications"));
}

TEST(RegisterFileAssociation, ProgramFolderWithReservedCharactersGivesAValidEntry) {
    const QString validator = QStringLiteral("/usr/bin/desktop-file-validate");
    // The validator must be installed; without it the test stops here instead of passing.
    ASSERT_TRUE(QFileInfo::exists(validator)) << "tools/deps.sh installs desktop-file-utils";
    // Folder names hold a percent, field-code lookalikes, a quote, shell characters, a backslash
    // and a semicolon.
    const char* folders[] = {"100% 饮食", "a%fb", "%%u", "q\"uote", "d$o`l", "back\\slash", "semi;colon"};
    for (const char* folder : folders) {
        // A fresh TestFolder for each name means each entry is written anew rather than left from
        // the previous name.
        TestFolder tf;
        const QString program = tf.path(QString::fromUtf8(folder) + "/Sotra");
        ASSERT_TRUE(RegisterFileAssociation(".Dtx", "Software\\MELVO", "Sotra", 0, program)) << folder;
        const QString path = tf.path(".xdg/data/applications/melvo-dtx.desktop");
        QProcess check;
        check.start(validator, {path});
        ASSERT_TRUE(check.waitForFinished(10000)) << folder;
        EXPECT_EQ(check.exitCode(), 0) << folder << ": " << check.readAllStandardOutput().toStdString();
        QString exec;
        for (const QString& line : readText(path).split(u'\n'))
            if (line.startsWith("Exec=")) exec = line.mid(5);
        // Reading the Exec line back as a desktop would must give the exact program path plus the
        // field code.
        EXPECT_EQ(execArguments(exec), (QStringList{program, "%f"})) << folder << ": " << exec.toStdString();
    }
}

TEST(TextRoutines, Table) {
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    // With no separator the whole text is returned; a trailing separator is cut off.
    EXPECT_EQ(TextBeforeChar(u("30～35 "), " "), u("30～35"));
    EXPECT_EQ(TextBeforeChar(u("25～30"), " "), u("25～30"));
    EXPECT_EQ(TextAfterChar(u("1& /home/u/周一.Dtx"), " "), u("/home/u/周一.Dtx"));
    // Nothing after the separator, or no separator at all, gives an empty string.
    EXPECT_EQ(TextAfterChar("abc ", " "), QString());
    EXPECT_EQ(TextAfterChar("abc", " "), QString());
    EXPECT_EQ(TextBetweenMarks("_", "Sotra_2070716_.txt"), u("2070716"));
    // Only the text between the two marks counts, wherever it sits in a longer listing line.
    EXPECT_EQ(TextBetweenMarks("_", "-rw-r--r-- 1 ftp ftp 12 Jan 1 Sotra_2070716_.txt"), u("2070716"));
    // With fewer than two marks the result is empty.
    EXPECT_EQ(TextBetweenMarks("_", "Sotra_2070716.txt"), QString());
    EXPECT_EQ(TextBetweenMarks("_", "Sotra.txt"), QString());
    EXPECT_EQ(TextBeforeMark(u("～"), u("18～")), u("18"));
    EXPECT_EQ(TextBeforeMark(u("～"), u("0.5～")), u("0.5"));
    // Without the mark the result is empty, not the whole text.
    EXPECT_EQ(TextBeforeMark(u("～"), u("18")), QString());
}

TEST(TextRoutines, UnitAbbreviationsCutOnGbkBytes) {
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    struct Case {
        const char* in;
        const char* energy;
        const char* weight;
    } cases[] = {
        {"Kcal", "Kcal", ""}, {"kJ", "kJ", ""}, {"Mj", "Mj", ""}, {"kcal", "", ""}, {"g", "", "g"},
        {"kg", "", "kg"},     {"两", "", "两"}, {"斤", "", "斤"}, {"", "", ""},
    };
    // Every input is checked against both functions; an input that is not its kind of unit,
    // lowercase "kcal" or an empty string gives an empty result.
    for (const auto& c : cases) {
        EXPECT_EQ(EnergyUnitAbbrev(u(c.in)), u(c.energy)) << c.in;
        EXPECT_EQ(WeightUnitAbbrev(u(c.in)), u(c.weight)) << c.in;
    }
    EXPECT_EQ(EnergyUnitAbbrev(u("Kcal/kJ")), u("Kc"));  // the later test wins
    EXPECT_EQ(WeightUnitAbbrev(u("斤g")), u("斤"));
}

TEST(WeekdayChar, FromTabOrNumber) {
    TestFolder tf;
    // WeekdayChar reads the shared shownDay state; tab 7 gives an empty result whatever number is
    // passed.
    shownDay().currentTab = 7;
    EXPECT_EQ(WeekdayChar(true, 3), QString());  // summary tab
    shownDay().currentTab = 3;
    // With true the current tab decides and the number is ignored; with false the number 0 to 6
    // picks the character, and any value outside gives an empty string.
    EXPECT_EQ(WeekdayChar(true, 0), QString::fromUtf8("三"));
    EXPECT_EQ(WeekdayChar(false, 0), QString::fromUtf8("日"));
    EXPECT_EQ(WeekdayChar(false, 6), QString::fromUtf8("六"));
    EXPECT_EQ(WeekdayChar(false, 7), QString());
    EXPECT_EQ(WeekdayChar(false, -1), QString());
}

TEST(CheckScreenSize, GeometryAndWarning) {
    // At 1024×768 the window is 20 narrower and 100 shorter than the screen.
    const ScreenLayout big = CheckScreenSize(QSize(1024, 768));
    EXPECT_EQ(big.width, 1004);
    EXPECT_EQ(big.height, 668);
    EXPECT_EQ(big.top, 10);
    EXPECT_EQ(big.topPanelHeight, 290);
    EXPECT_FALSE(big.warn);
    ScriptedPrompter sp;
    ShowScreenSizeWarning(big);
    EXPECT_TRUE(sp.shown.isEmpty());

    // A warning is due when either side is below 800×600; exactly 800×600 is accepted.
    for (QSize s : {QSize(640, 480), QSize(799, 600), QSize(800, 599)}) {
        const ScreenLayout small = CheckScreenSize(s);
        EXPECT_TRUE(small.warn) << s.width() << "x" << s.height();
    }
    EXPECT_FALSE(CheckScreenSize(QSize(800, 600)).warn);
    // The message names the actual resolution, so its text changes with the screen.
    ShowScreenSizeWarning(CheckScreenSize(QSize(640, 480)));
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].title, QString::fromUtf8("提示"));
    EXPECT_EQ(sp.shown[0].text,
              QString::fromUtf8("本软件不宜在640×480的分辨率下使用，最低分辨率为800×600。"));
    EXPECT_EQ(sp.shown[0].icon, MsgIcon::Warning);
}

TEST(VersionTexts, DottedAndEightDigit) {
    QString dotted, eight;
    GetFileVersionText(dotted, eight);
    EXPECT_EQ(dotted, QStringLiteral("2.7.7.16"));
    EXPECT_EQ(eight, QStringLiteral("02070716"));
    EXPECT_TRUE(VersionTexts("10.0.12.3", dotted, eight));
    EXPECT_EQ(eight, QStringLiteral("10001203"));
    // Exactly four non-negative numeric parts are required; on failure both outputs are left
    // empty.
    for (const char* bad : {"1.2.3", "1.2.x.4", "", "1..2.3", "-1.2.3.4"}) {
        EXPECT_FALSE(VersionTexts(bad, dotted, eight)) << bad;
        EXPECT_TRUE(dotted.isEmpty() && eight.isEmpty());
    }
}

TEST(ResultPageTitles, DayAndSummaryTexts) {
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    ResultPageTitles t = SetResultPageTitles(0, u("周一"), 900, 900);
    EXPECT_EQ(t.panels, QStringList{"Panel_T0"});
    EXPECT_EQ(t.title, u("周一每人每日营养素摄入量"));

    t = SetResultPageTitles(1, u("汇总"), 900, 900);
    EXPECT_EQ(t.panels, (QStringList{"Panel_DRITitle1", "Panel_T1", "Panel_DRITitle2"}));
    EXPECT_EQ(t.title, u("平均每人每日营养素摄入量占参考值百分比"));

    t = SetResultPageTitles(4, u("周日"), 900, 700);
    EXPECT_EQ(t.title, u("周日营养素食物来源"));
    ASSERT_EQ(t.lefts.size(), 4);
    // The left positions depend on the width arguments: 779 here, and 579 for page 5.
    EXPECT_EQ(t.lefts[0].name, u("Panel19"));
    EXPECT_EQ(t.lefts[0].left, 779);
    EXPECT_EQ(t.lefts[3].left, 796);

    t = SetResultPageTitles(5, u("汇总"), 900, 700);
    EXPECT_EQ(t.panels, (QStringList{"Panel_T5", "Panel_T55"}));
    EXPECT_EQ(t.title, u("各类食物平均每人每日摄入量与膳食宝塔的比较"));
    EXPECT_EQ(t.lefts[0].left, 579);

    t = SetResultPageTitles(6, u("周一"), 900, 700);
    // A page number without titles gives no panels, title or positions.
    EXPECT_TRUE(t.panels.isEmpty() && t.title.isEmpty() && t.lefts.isEmpty());
}

TEST(LayoutModeButtons, RoundedTopsWithMinimums) {
    ModeButtonLayout l = LayoutModeButtons(700, 600, 100, 40);
    EXPECT_EQ(l.modeButtonHeight, 507);
    EXPECT_EQ(l.circleTop, 70);    // 110 - 40
    EXPECT_EQ(l.summaryTop, 430);  // 410 + 20
    EXPECT_EQ(l.moveTop, 518);     // 510 + 8
    // In a small area the minimums take over from the computed positions.
    l = LayoutModeButtons(200, 300, 150, 60);
    EXPECT_EQ(l.circleTop, 0);                // round(31.4) - 40 clamped
    EXPECT_EQ(l.summaryTop, 160);             // at least 0 + 150 + 10
    EXPECT_EQ(l.moveTop, 0 + 150 + 60 + 20);  // at least circle + button + 20
}

TEST(CenterPanelInScrollBox, CentresNarrowerPanels) {
    EXPECT_EQ(CenterPanelInScrollBox(301, 800).left, 242);  // 400 - round(150.5) = 400 - 150 - 8
    EXPECT_EQ(CenterPanelInScrollBox(300, 801).left, 242);  // round(400.5) = 400
    EXPECT_EQ(CenterPanelInScrollBox(303, 800).left, 400 - 152 - 8);
    // A panel that fits keeps the scroll position.
    EXPECT_FALSE(CenterPanelInScrollBox(300, 800).resetScroll);
    // A panel as wide as the box is not centred: it sits at 10 and the scroll is reset.
    const CenteredPanel wide = CenterPanelInScrollBox(800, 800);
    EXPECT_EQ(wide.left, 10);
    EXPECT_TRUE(wide.resetScroll);
}

TEST(WaitMs, RunsPendingEventsAndScalesThePause) {
    // With the scale at 0 WaitMs does not pause, but it still processes pending events once, so
    // the queued lambda runs.
    EXPECT_EQ(WaitScale(), 0.0);  // set by the test main
    bool ran = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    WaitMs(60000);  // scaled to 0: one round, returns at once
    EXPECT_TRUE(ran);

    // At scale 1 the full pause is taken; the scale is set back to 0 so later tests do not wait.
    SetWaitScale(1);
    QElapsedTimer t;
    t.start();
    WaitMs(30);
    EXPECT_GE(t.elapsed(), 30);
    SetWaitScale(0);
}
