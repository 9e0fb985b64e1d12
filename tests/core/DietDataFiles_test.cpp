/*
 * Tests how diet data files are saved and opened: one-day files and week files go out through
 * SaveDayByTab, SaveWeek and SaveDay and come back through OpenDataFileFromMenu. A
 * ScriptedPrompter supplies the file-dialog and button answers, and FakeView stands in for the
 * main window. Most tests fill workspace days with fillDay, save them, empty Working/ with
 * clearWorking, reopen the file and compare food names, nutrient values, day settings and the
 * change flags. Other tests pack or hand-build damaged archives and check three things: exactly
 * the expected message appears, the Working/ bytes stay identical and Temp_/ is left without
 * subfolders.
 */
#include "core/DietDataFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "core/DataModule.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_settings.h"
#include "core/SilentViews.h"
#include "core/Workspaces.h"
#include "core/backup.h"
#include "platform/DbSession.h"
#include "platform/IniFile.h"
#include "support/RawArchive.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// Records caption and close requests in `calls` so tests can inspect them. SelectTab writes the
// tab into shownDay().currentTab, so code under test reads back the tab it selected.
class FakeView final : public SilentWorkspaceView {
public:
    QStringList calls;
    // TabCount reports 7 until AddSummaryTab raises it by one for each call.
    int tabs = 7;
    void SetCaption(const QString& text) override { calls << QStringLiteral("caption ") + text; }
    int TabCount() override { return tabs; }
    void AddSummaryTab() override { ++tabs; }
    void SelectTab(int tab) override { shownDay().currentTab = tab; }
    void CloseMainWindow() override { calls << QStringLiteral("close"); }
};

// Members are constructed in declaration order and destroyed in reverse, so tf exists before dm
// and view and outlives both.
class DietDataFilesTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter prompts;
    TDataModule1 dm;
    FakeView view;

    void SetUp() override {
        // Every test reads and writes settings through this copy of Options.ini, never through the
        // source data file.
        QFile::copy(TestFolder::sourcePath(QStringLiteral("data/Options.ini")), tf.path(QStringLiteral("Options.ini")));
        // QFile::copy carries the source's permissions over, so the copy is made owner-writable
        // before tests write settings into it.
        QFile(tf.path(QStringLiteral("Options.ini"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        tf.mkdir(QStringLiteral("Working"));
        tf.mkdir(QStringLiteral("Temp_"));
        tf.mkdir(QStringLiteral("UserFile"));
        // From here on, the caption, tab and close calls of the code under test land in FakeView.
        setWorkspaceView(&view);
    }
    void TearDown() override {
        // Tables are closed while the view is still registered. Only then is the view
        // unregistered, so no later call reaches a destroyed FakeView.
        CloseWorkTables();
        setWorkspaceView(nullptr);
    }

    // Day n of the current prefix: `foods` food rows under one breakfast dish.
    void fillDay(int n, int foods, const QString& tag) {
        // The day name is the configured prefix plus the day number. With the prefix these
        // settings give, day 2 becomes "Sotra2", whose tables are Sotra2_M.dat and Sotra2_s.dat.
        const QString name = programConfig().workspacePrefix() + QString::number(n);
        // OpenDayTables creates the day's tables in Working/. They are closed right away so the
        // plain DbTable objects below can open the same files.
        ASSERT_TRUE(OpenDayTables(QStringLiteral("Working/"), name));
        CloseWorkTables();
        // Plain components: the module's tables carry the entry handlers.
        DbTable m, s;
        applyLayout(m, WorkspaceDishTable());
        applyLayout(s, WorkspaceFoodTable());
        m.setFolder(tf.path(QStringLiteral("Working/")));
        s.setFolder(tf.path(QStringLiteral("Working/")));
        m.setTableName(name + QStringLiteral("_M.dat"));
        s.setTableName(name + QStringLiteral("_s.dat"));
        m.Open();
        s.Open();
        m.Append();
        m.FieldByName(QStringLiteral("饭菜名称")).setAsString(tag + QStringLiteral("粥"));
        m.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("早餐"));
        m.FieldByName(QStringLiteral("用量")).setAsFloat(250);
        // The dish and each food row share the link value tag + "-1". That shared value is what
        // ties the foods to the dish.
        m.FieldByName(QStringLiteral("关联")).setAsString(tag + QStringLiteral("-1"));
        m.Post();
        for (int i = 0; i < foods; ++i) {
            s.Append();
            s.FieldByName(QStringLiteral("Name")).setAsString(tag + QStringLiteral("米%1").arg(i));
            // Row i gets amount 10 + i and Y02 = 3.5 * i; for example, row 2 holds 12 and 7.0, so
            // rows differ from one another.
            s.FieldByName(QStringLiteral("用量")).setAsFloat(10 + i);
            s.FieldByName(QStringLiteral("Y02")).setAsFloat(3.5 * i);
            s.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("早餐"));
            s.FieldByName(QStringLiteral("关联")).setAsString(tag + QStringLiteral("-1"));
            s.Post();
        }
        // The tag is stored as the day's Name under 性别. Tests check it with ReadSex to prove the
        // day's ini came back with its tables.
        IniFile(DayIniPath(n)).writeString(QStringLiteral("性别"), QStringLiteral("Name"), tag);
        // Closed again so the caller starts with no work table open on this day.
        CloseWorkTables();
    }

    // Names of the food rows of Working/<prefix><n>_s.dat.
    QStringList foodNames(int n) {
        DbTable t;
        t.setFolder(tf.path(QStringLiteral("Working/")));
        t.setTableName(programConfig().workspacePrefix() + QString::number(n) + QStringLiteral("_s.dat"));
        QStringList out;
        // A missing table reads as an empty list, so a day that was emptied and a day never
        // created look the same to the tests.
        if (!t.Exists()) return out;
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) out << t.FieldByName(QStringLiteral("Name")).asString();
        return out;
    }

    // Snapshots the bytes of each top-level file in Working/, keyed by file name. Comparing two
    // snapshots proves that a refused or cancelled open changed no file at all.
    QMap<QString, QByteArray> workingBytes() {
        QMap<QString, QByteArray> out;
        QDirIterator it(tf.path(QStringLiteral("Working")), QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            f.open(QIODevice::ReadOnly);
            out[it.fileName()] = f.readAll();
        }
        return out;
    }

    // Tables are closed before the folder is removed so no open table still points into it. The
    // empty folder is recreated for the next open.
    void clearWorking() {
        CloseWorkTables();
        ClearAndRemoveFolder(QStringLiteral("Working/"));
        tf.mkdir(QStringLiteral("Working"));
    }

    // The week saved in week save mode to UserFile/<name>; its path.
    QString saveWeekAs(const QString& name) {
        // Save mode 1 makes SaveWeek write the whole week. The queued path answers the save
        // dialog.
        programConfig().saveMode = 1;
        const QString file = tf.path(QStringLiteral("UserFile/") + name);
        prompts.fileAnswers.push_back(file);
        bool done = false;
        SaveWeek(done);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a helper that
        // returns a value. Callers check HasFailure() afterwards.
        EXPECT_TRUE(done);
        return file;
    }

    QString saveOneDay(const QString& file) {
        // Save mode 0 saves a single day. The path is passed without an extension; the writer adds
        // .Dtx, or .Ybq in label mode, which is why callers append it themselves.
        programConfig().saveMode = 0;
        prompts.fileAnswers.push_back(file);
        bool done = false;
        SaveDayByTab(0, done, true);
        EXPECT_TRUE(done);
        return file;
    }
};

TEST_F(DietDataFilesTest, WeekRoundTripRestoresRowsSettingsAndFlags) {
    fillDay(0, 3, QStringLiteral("日"));
    fillDay(2, 2, QStringLiteral("二"));
    programConfig().saveMode = 1;
    // Index 10 holds the week's change flag, while day flags use the day number. A successful week
    // save must reset it to 0, as the checks below confirm.
    WriteSaveAlter(QStringLiteral("1"), 10);
    const QString file = tf.path(QStringLiteral("UserFile/week.Dtx"));
    prompts.fileAnswers.push_back(file);
    bool done = false;
    SaveWeek(done);
    ASSERT_TRUE(done);
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(ReadDialogFlag(10), 0);
    EXPECT_EQ(ReadSaveAlter(10), 0);
    EXPECT_EQ(shownDay().currentDataFile, file);
    // The remembered data file name drops the extension: UserFile/week.Dtx is stored as
    // UserFile/week.
    EXPECT_EQ(shownDay().dataFileNames[0], tf.path(QStringLiteral("UserFile/week")));
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(tf.path(QStringLiteral("UserFile"))).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The second half fills days differently from the saved week: day 2 with other rows and day 4,
    // which the week does not hold, so the open has to replace one day and empty the other.
    clearWorking();
    fillDay(2, 1, QStringLiteral("旧"));
    fillDay(4, 1, QStringLiteral("四"));
    // Day save mode before the open: opening a week file must itself switch the mode to 1, as
    // checked after the open.
    programConfig().saveMode = 0;
    shownDay().currentDataFile.clear();
    prompts.buttonAnswers = {MbOk};  // overwrite the filled days
    // With true as the last argument the file also enters the recent-file list, checked at the end
    // of this test.
    ASSERT_TRUE(OpenDataFileFromMenu(file, QStringLiteral("N_Open2"), true));
    EXPECT_EQ(foodNames(0), (QStringList{"日米0", "日米1", "日米2"}));
    EXPECT_EQ(foodNames(2), (QStringList{"二米0", "二米1"})) << "the file's rows replace the day's";
    EXPECT_TRUE(foodNames(1).isEmpty());
    EXPECT_TRUE(foodNames(4).isEmpty()) << "a day the week does not hold is emptied";
    EXPECT_EQ(ReadSex(DayIniPath(2)), QStringLiteral("二"));
    EXPECT_EQ(programConfig().saveMode, 1);
    EXPECT_EQ(shownDay().currentDataFile, file);
    EXPECT_EQ(shownDay().dataFileNames[2], tf.path(QStringLiteral("UserFile/week")));
    EXPECT_EQ(ReadRecentFiles().value(0), file);
    // Nothing of the unpacking stays in Temp_/.
    EXPECT_TRUE(QDir(tf.path(QStringLiteral("Temp_"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(DietDataFilesTest, OneDayFileHoldsTheListAndTheDayFiles) {
    fillDay(0, 4, QStringLiteral("甲"));
    const QString file = saveOneDay(tf.path(QStringLiteral("UserFile/day1")));
    const QString written = file + QStringLiteral(".Dtx");
    ASSERT_TRUE(QFileInfo(written).isFile());
    QStringList list;
    QString title;
    // Each list line is "path<TAB>value". Only the part before the tab is compared here.
    ASSERT_TRUE(dm.BackupFile1.ReadArchiveInfo(written, list, title));
    QStringList names;
    for (const QString& line : list) names << QFileInfo(line.section(u'\t', 0, 0)).fileName();
    // Our table engine keeps no .idx / .blb companions: the day's two tables and its settings.
    EXPECT_EQ(names, (QStringList{"sotra_m.dat", "sotra_s.dat", "sotra.ini"}));
    // The entries are packed from a lower-case temp_ folder, so the day's own Working/ paths are
    // not what the list holds.
    for (const QString& line : list) EXPECT_TRUE(line.section(u'\t', 0, 0).contains(QLatin1String("/temp_/")));
    EXPECT_EQ(ReadSaveAlter(0), 0);
    EXPECT_EQ(ReadDialogFlag(0), 0);
    // Before the round trip, the day's ini holds no Page key under SotraOption. After the open it
    // reads "0".
    EXPECT_EQ(IniFile(DayIniPath(0)).readString(QStringLiteral("SotraOption"), QStringLiteral("Page")), QString());

    clearWorking();
    // The day is marked changed before the open. The open must clear both the change flag and the
    // dialog flag.
    WriteSaveAlter(QStringLiteral("1"), 0);
    ASSERT_TRUE(OpenDataFileFromMenu(written, QStringLiteral("N_Open2"), true)) << prompts.texts().join(u'|').toStdString();
    EXPECT_EQ(foodNames(0), (QStringList{"甲米0", "甲米1", "甲米2", "甲米3"}));
    EXPECT_EQ(ReadSex(DayIniPath(0)), QStringLiteral("甲"));
    EXPECT_EQ(IniFile(DayIniPath(0)).readString(QStringLiteral("SotraOption"), QStringLiteral("Page")), "0");
    EXPECT_EQ(ReadSaveAlter(0), 0);
    EXPECT_EQ(ReadDialogFlag(0), 0);
    EXPECT_EQ(programConfig().saveMode, 0);
    EXPECT_EQ(shownDay().dataFileNames[0], file);
}

TEST_F(DietDataFilesTest, LabelModeUsesYbqFiles) {
    // Reference mode 4 is the label mode here: the day is written as .Ybq, and the archive list
    // ends with the yybq.ini entry.
    programConfig().referenceMode = 4;
    fillDay(0, 2, QStringLiteral("标"));
    const QString file = saveOneDay(tf.path(QStringLiteral("UserFile/label")));
    const QString written = file + QStringLiteral(".Ybq");
    ASSERT_TRUE(QFileInfo(written).isFile());
    QStringList list;
    QString title;
    ASSERT_TRUE(dm.BackupFile1.ReadArchiveInfo(written, list, title));
    EXPECT_TRUE(list.last().section(u'\t', 0, 0).endsWith(QLatin1String("yybq.ini")));

    clearWorking();
    // Opened with false as the last argument, and the recent-file list stays empty, unlike the
    // opens that pass true.
    ASSERT_TRUE(OpenDataFileFromMenu(written, QStringLiteral("N_Open2"), false));
    EXPECT_EQ(foodNames(0), (QStringList{"标米0", "标米1"}));
    // The label settings come back as Working/Yybq0.ini, beside the day's tables.
    EXPECT_TRUE(QFileInfo::exists(tf.path(QStringLiteral("Working/Yybq0.ini"))));
    EXPECT_TRUE(ReadRecentFiles().isEmpty());

    // A week file cannot be opened in label mode.
    programConfig().referenceMode = 2;
    fillDay(1, 1, QStringLiteral("周"));
    prompts.fileAnswers.push_back(tf.path(QStringLiteral("UserFile/w.Dtx")));
    bool done = false;
    SaveWeek(done);
    ASSERT_TRUE(done);
    programConfig().referenceMode = 4;
    const auto before = workingBytes();
    // Opening the week file in label mode is refused with its own message, and the Working/
    // snapshot must match byte for byte.
    EXPECT_FALSE(OpenDataFileFromMenu(tf.path(QStringLiteral("UserFile/w.Dtx")), QStringLiteral("N_Open2"), false));
    EXPECT_TRUE(prompts.showedText(QStringLiteral("不能在营养标签功能下打开")));
    EXPECT_EQ(workingBytes(), before);
}

TEST_F(DietDataFilesTest, FailedSaveKeepsTheFlagsAndSaysSo) {
    fillDay(0, 2, QStringLiteral("乙"));
    WriteSaveAlter(QStringLiteral("1"), 0);
    WriteDialogFlag(QStringLiteral("1"), 0);
    // A plain file named notafolder makes notafolder/day.Dtx a path whose parent is a file, so the
    // save cannot be written.
    tf.write(QStringLiteral("notafolder"), "x");
    prompts.fileAnswers.push_back(tf.path(QStringLiteral("notafolder/day.Dtx")));
    // done starts as true, so the test can tell that the failed save explicitly sets it to false.
    bool done = true;
    SaveDayByTab(0, done, true);
    EXPECT_FALSE(done);
    // The message says why: the "folder" is a file.
    EXPECT_TRUE(prompts.showedText(QStringLiteral("没有写成：文件夹不存在"))) << prompts.texts().join(u'|').toStdString();
    // Both flags keep the value 1 set above. A failed save must not report the day as saved.
    EXPECT_EQ(ReadSaveAlter(0), 1);
    EXPECT_EQ(ReadDialogFlag(0), 1);

    programConfig().saveMode = 1;
    WriteSaveAlter(QStringLiteral("1"), 10);
    prompts.fileAnswers.push_back(tf.path(QStringLiteral("notafolder/week.Dtx")));
    SaveWeek(done);
    EXPECT_FALSE(done);
    EXPECT_EQ(ReadSaveAlter(10), 1);
    // The failed week save leaves no current data file behind.
    EXPECT_TRUE(shownDay().currentDataFile.isEmpty());
}

TEST_F(DietDataFilesTest, NewAndOpenAskToSaveAChangedDay) {
    fillDay(0, 2, QStringLiteral("丁"));
    programConfig().saveMode = 0;
    WriteSaveAlter(QStringLiteral("1"), 0);
    const QString other = tf.path(QStringLiteral("UserFile/other.Dtx"));
    {
        // A file to open.
        prompts.fileAnswers.push_back(other);
        bool done = false;
        SaveDayByTab(0, done, true);
        ASSERT_TRUE(done);
    }
    // The save above reset both flags, so they are set again to make the day count as changed.
    WriteSaveAlter(QStringLiteral("1"), 0);
    WriteDialogFlag(QStringLiteral("1"), 0);
    const auto before = workingBytes();

    // Open: Yes to saving, then the save dialog is cancelled: nothing is opened.
    prompts.shown.clear();
    // Two file answers are queued, a path and an empty string; the empty answer acts as a
    // cancelled dialog. Together with Yes, the open must stop before anything is written.
    prompts.fileAnswers = {other, QString()};
    prompts.buttonAnswers = {MbYes};
    N_OpenClick(QStringLiteral("N_Open2"));
    EXPECT_TRUE(prompts.showedText(QStringLiteral("数据已更改，是否保存？")));
    EXPECT_EQ(workingBytes(), before);
    EXPECT_EQ(ReadSaveAlter(0), 1);

    // New: No to saving empties the workspaces.
    prompts.shown.clear();
    // No discards the changes. N_NewClick then empties day 0, clears its change flag and forgets
    // its file name, while the dialog flag stays 1.
    prompts.buttonAnswers = {MbNo};
    EXPECT_TRUE(N_NewClick());
    EXPECT_TRUE(prompts.showedText(QStringLiteral("数据已更改，是否保存？")));
    EXPECT_TRUE(foodNames(0).isEmpty());
    EXPECT_EQ(ReadSaveAlter(0), 0);
    EXPECT_EQ(ReadDialogFlag(0), 1);
    EXPECT_TRUE(shownDay().dataFileNames[0].isEmpty());
}

TEST_F(DietDataFilesTest, CancelledOpenChangesNothing) {
    fillDay(0, 2, QStringLiteral("戊"));
    fillDay(3, 1, QStringLiteral("三"));
    const QString week = saveWeekAs(QStringLiteral("cw.Dtx"));
    ASSERT_FALSE(HasFailure());
    fillDay(4, 1, QStringLiteral("四"));
    const auto before = workingBytes();

    prompts.shown.clear();
    // The file answers were all used up by saveWeekAs, so the open dialog returns no path and the
    // open stops there.
    N_OpenClick(QStringLiteral("N_Open2"));  // the dialog is cancelled
    // Exactly one prompt, the open dialog; no save or overwrite question follows a cancelled
    // dialog.
    EXPECT_TRUE(prompts.shown.size() == 1 && prompts.shown[0].kind == QStringLiteral("open"));
    EXPECT_EQ(workingBytes(), before);

    // The week would overwrite filled days: Cancel keeps them.
    prompts.buttonAnswers = {MbCancel};
    EXPECT_FALSE(OpenDataFileFromMenu(week, QStringLiteral("N_Open2"), true));
    EXPECT_TRUE(prompts.showedText(QStringLiteral("将打开一周计算数据")));
    EXPECT_EQ(workingBytes(), before);
    EXPECT_TRUE(ReadRecentFiles().isEmpty());
}

// The overwrite question of a week open: asked when any day holds a dish,
// however late in the week, and not when none does; Cancel leaves the
// shown day's tables open as they were.
TEST_F(DietDataFilesTest, WeekOpenAsksBeforeOverwritingOnlyWhenADayIsFilled) {
    fillDay(1, 2, QStringLiteral("一"));
    const QString week = saveWeekAs(QStringLiteral("ask.Dtx"));
    ASSERT_FALSE(HasFailure());

    struct Case {
        const char* what;
        int day, foods;
        bool asked;
    };
    // day -1 fills nothing. Day 6 with 0 foods still posts one dish row, because fillDay always
    // writes the breakfast dish.
    for (const Case& c : {Case{"no day filled", -1, 0, false}, Case{"only the last day holds foods", 6, 2, true},
                          Case{"only the last day holds a dish", 6, 0, true}}) {
        SCOPED_TRACE(c.what);
        clearWorking();
        if (c.day >= 0) fillDay(c.day, c.foods, QStringLiteral("六"));
        // Day 0's tables are opened on purpose so the test can check that a cancelled open leaves
        // dm's tables active on the same files.
        ASSERT_TRUE(OpenDayTables(QStringLiteral("Working/"), QStringLiteral("Sotra0")));
        const auto before = workingBytes();
        prompts.shown.clear();
        prompts.buttonAnswers = {MbCancel};
        const bool opened = OpenDataFileFromMenu(week, QStringLiteral("N_Open2"), true);
        // Any unused Cancel answer is dropped so it cannot leak into the next case.
        prompts.buttonAnswers.clear();
        EXPECT_EQ(prompts.showedText(QStringLiteral("将打开一周计算数据")), c.asked);
        // The open succeeds exactly when no question was asked. When the question was asked, the
        // only answer given was Cancel.
        EXPECT_EQ(opened, !c.asked);
        if (c.asked) {
            EXPECT_EQ(workingBytes(), before);
            EXPECT_TRUE(dm.DBTable_CY0.Active() && dm.DBTable_MCY0.Active());
            EXPECT_EQ(dm.DBTable_CY0.tableName(), QStringLiteral("Sotra0_s.dat"));
        } else {
            EXPECT_EQ(foodNames(1), (QStringList{"一米0", "一米1"}));
        }
    }
}

// Each table of a week that needs what the row copy does gets it, whichever
// day it is: a dish in the older snack meal, a food without a name, a food
// table of another layout; a table saved today comes in as it is.
// Megabytes of tables are imported side by side (helper threads where the
// machine has more than one processor): every day comes back whole, each
// row with its own values.
TEST_F(DietDataFilesTest, AWeekOfMegabytesComesBackWhole) {
    // 900 rows a day, with 38 nutrient values written into each row below, is meant to make the
    // seven days' tables together pass the size asserted below.
    constexpr int kFoods = 900;
    for (int n = 0; n < 7; ++n) {
        // Each day's tag is the character after the previous day's, counting up from 甲, so day
        // names differ.
        const QString tag = QString(QChar(u'甲' + n));
        ASSERT_NO_FATAL_FAILURE(fillDay(n, kFoods, tag));
        DbTable s;
        applyLayout(s, WorkspaceFoodTable());
        s.setFolder(tf.path(QStringLiteral("Working/")));
        s.setTableName(programConfig().workspacePrefix() + QString::number(n) + QStringLiteral("_s.dat"));
        s.Open();
        for (s.First(); !s.Eof(); s.Next()) {
            s.Edit();
            // Each value is unique to its day, field and row: for example day 2, field Y05, row
            // number 14 gives 2000 + 5 + 14/7 = 2007.
            for (int y = 1; y <= 38; ++y) s.FieldByName(nutrientFieldName(y)).setAsFloat(n * 1000.0 + y + s.RecNo() / 7.0);
            s.Post();
        }
    }
    qint64 tableBytes = 0;
    for (const QFileInfo& f : QDir(tf.path(QStringLiteral("Working"))).entryInfoList({QStringLiteral("*.dat")}))
        tableBytes += f.size();
    // Guards the test's premise. If the tables were too small, the side-by-side import path would
    // not be exercised.
    ASSERT_GT(tableBytes, 2 * 1024 * 1024) << "too small to be imported side by side";
    std::map<int, std::vector<double>> values;
    auto valuesOf = [&](int n) {
        DbTable s;
        applyLayout(s, WorkspaceFoodTable());
        s.setFolder(tf.path(QStringLiteral("Working/")));
        s.setTableName(programConfig().workspacePrefix() + QString::number(n) + QStringLiteral("_s.dat"));
        s.Open();
        std::vector<double> out;
        for (s.First(); !s.Eof(); s.Next())
            for (int y = 1; y <= 38; ++y) out.push_back(s.FieldByName(nutrientFieldName(y)).asFloat());
        return out;
    };
    for (int n = 0; n < 7; ++n) values[n] = valuesOf(n);
    const QString file = saveWeekAs(QStringLiteral("big.Dtx"));

    clearWorking();
    prompts.buttonAnswers = {MbOk};
    ASSERT_TRUE(OpenDataFileFromMenu(file, QStringLiteral("N_Open2"), true));
    for (int n = 0; n < 7; ++n) {
        SCOPED_TRACE(n);
        const QStringList names = foodNames(n);
        ASSERT_EQ(names.size(), kFoods);
        EXPECT_EQ(names.first(), QString(QChar(u'甲' + n)) + QStringLiteral("米0"));
        // Exact double equality: the import must carry each value through unchanged, not recompute
        // or round it.
        EXPECT_EQ(valuesOf(n), values[n]);
    }
    EXPECT_EQ(ReadSex(DayIniPath(6)), QString(QChar(u'甲' + 6)));
}

TEST_F(DietDataFilesTest, WeekOpenFixesUpEachTableThatNeedsIt) {
    fillDay(0, 2, QStringLiteral("日"));
    fillDay(2, 1, QStringLiteral("二"));
    fillDay(3, 2, QStringLiteral("三"));
    fillDay(4, 0, QStringLiteral("四"));
    auto working = [&](DbTable& t, const QString& name) {
        t.setFolder(tf.path(QStringLiteral("Working/")));
        t.setTableName(name);
        t.Open();
    };
    {
        DbTable m, s;
        working(m, QStringLiteral("Sotra2_M.dat"));
        m.First();
        m.Edit();
        // Day 2's dish is moved to the snack meal 加餐. After the open it must read 午加餐.
        m.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("加餐"));
        m.Post();
        working(s, QStringLiteral("Sotra3_s.dat"));
        // Day 3 gets a food row without a name. After the open, only the two named foods remain.
        s.Append();
        s.FieldByName(QStringLiteral("用量")).setAsFloat(5);
        s.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("早餐"));
        s.Post();
    }
    // Day 4's food table is rebuilt with its second field widened to 60. The open must bring back
    // the standard field definition and keep the row.
    DbFieldList wider = WorkspaceFoodTable().fields;
    wider[1].size = 60;
    ASSERT_TRUE(QFile::remove(tf.path(QStringLiteral("Working/Sotra4_s.dat"))));
    {
        DbTable s;
        s.setFieldDefs(wider);
        s.setFolder(tf.path(QStringLiteral("Working/")));
        s.setTableName(QStringLiteral("Sotra4_s.dat"));
        s.CreateTable();
        s.Open();
        s.Append();
        s.FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("四米"));
        s.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("早餐"));
        s.Post();
    }
    const QString week = saveWeekAs(QStringLiteral("fix.Dtx"));
    ASSERT_FALSE(HasFailure());

    clearWorking();
    ASSERT_TRUE(OpenDataFileFromMenu(week, QStringLiteral("N_Open2"), true));
    // The work tables are closed before the saved files are reopened directly as plain tables.
    CloseWorkTables();
    DbTable t;
    working(t, QStringLiteral("Sotra2_M.dat"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("餐别")).asString(), QStringLiteral("午加餐"));
    t.Close();
    EXPECT_EQ(foodNames(3), (QStringList{"三米0", "三米1"}));
    EXPECT_EQ(foodNames(4), QStringList{"四米"});
    working(t, QStringLiteral("Sotra4_s.dat"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Name")).def(), WorkspaceFoodTable().fields[1]);
    t.Close();
    EXPECT_EQ(foodNames(0), (QStringList{"日米0", "日米1"}));
}

TEST_F(DietDataFilesTest, BadFilesAreRefusedAndLeaveTheWorkspaceAlone) {
    fillDay(0, 3, QStringLiteral("己"));
    const QString good = saveOneDay(tf.path(QStringLiteral("UserFile/good"))) + QStringLiteral(".Dtx");
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray bytes = g.readAll();
    fillDay(0, 1, QStringLiteral("今"));  // the workspace differs from the file
    // A minimal FILE:LIST that names only a day ini under temp_, reused by several of the
    // hand-built archives below.
    const QByteArray list = "c:\\x\\temp_\\sotra.ini\t0=3\r\n";

    struct Case {
        const char* name;
        QByteArray content;
        const char* message;
    };
    const QList<Case> cases = {
        {"truncated.Dtx", bytes.left(bytes.size() / 2), "无效的数据文件！ Error: 0102"},
        {"dotdot.Dtx", rawArchive({{"FILE:LIST", list}, {"../evil", "abc"}}), "无效的数据文件！ Error: 0102"},
        {"absolute.Dtx", rawArchive({{"FILE:LIST", list}, {"/etc/x", "abc"}}),
         "无效的数据文件！ Error: 0102"},
        {"traversal.Dtx", rawArchive({{"FILE:LIST", list}, {"../../sotra.ini", "a=1"}}),
         "无效的数据文件！ Error: 0102"},
        {"plain.Dtx", "this is not an archive at all", "无效的数据文件！ Error: 0102"},
        {"nokind.Dtx", rawArchive({{"FILE:LIST", "c:\\x\\other.txt\t0=1\r\n"}}),
         "此文件已损坏,不能打开.（Error: 0101）"},
        {"badtable.Dtx", rawArchive({{"FILE:LIST", list}, {"c:\\x\\sotra_s.dat", "not a table"}}),
         "此文件已损坏,不能打开.（Error: 0101）"},
        // Two entries would land in one checked file (and be imported side by side).
        {"twice.Dtx",
         rawArchive({{"FILE:LIST", list}, {"c:\\x\\sotra_s.dat", "not a table"}, {"c:\\x\\SOTRA_S.DAT", "nor this"}}),
         "无效的数据文件！ Error: 0102"},
        // A sound container without the day's tables would empty the day.
        {"notables.Dtx",
         rawArchive({{"FILE:LIST", list}, {"c:\\x\\temp_\\sotra.ini", "[SotraOption]\r\nPage=0\r\n"}}),
         "此文件已损坏,不能打开.（Error: 0101）"},
        {"weeknotables.Dtx",
         rawArchive(
             {{"FILE:LIST", "c:\\x\\working\\sotra2.ini\t0=3\r\n"}, {"c:\\x\\working\\sotra2.ini", "a=1"}}),
         "此文件已损坏,不能打开.（Error: 0101）"},
    };
    WriteSaveAlter(QStringLiteral("1"), 0);
    const auto before = workingBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.shown.clear();
        // Each case's bytes are written under its own name; tf.write returns the full path.
        const QString path = tf.write(QStringLiteral("UserFile/") + QLatin1String(c.name), c.content);
        EXPECT_FALSE(OpenDataFileFromMenu(path, QStringLiteral("N_Open2"), true));
        // One message, in Chinese: the archive's own English box stays shut.
        EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(workingBytes(), before);
        // A refused open keeps the day's change flag set and leaves its file name empty.
        EXPECT_EQ(ReadSaveAlter(0), 1);
        EXPECT_TRUE(shownDay().dataFileNames[0].isEmpty());
        // No entry may be written outside the unpacking folder, and Temp_/ must be left without
        // any subfolder.
        EXPECT_FALSE(QFileInfo::exists(tf.path(QStringLiteral("Temp_/evil"))));
        EXPECT_FALSE(QFileInfo::exists(tf.path(QStringLiteral("evil"))));
        EXPECT_TRUE(QDir(tf.path(QStringLiteral("Temp_"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }
    EXPECT_TRUE(ReadRecentFiles().isEmpty());

    prompts.shown.clear();
    // A path that does not exist gets its own message rather than the damaged-file one.
    EXPECT_FALSE(OpenDataFileFromMenu(tf.path(QStringLiteral("UserFile/missing.Dtx")), QStringLiteral("N_Open2"), true));
    EXPECT_TRUE(prompts.showedText(QStringLiteral("此文件不存在")));
}

// A settings file that cannot be written into the day is said, not passed over.
TEST_F(DietDataFilesTest, FailedCopyOfTheDaySettingsIsReported) {
    fillDay(0, 2, QStringLiteral("癸"));
    const QString file = saveOneDay(tf.path(QStringLiteral("UserFile/set"))) + QStringLiteral(".Dtx");
    QFile::remove(DayIniPath(0));
    // A folder now sits where the day's ini file goes, and no file copy can replace a folder.
    ASSERT_TRUE(QDir().mkdir(DayIniPath(0)));  // nothing can replace a folder
    prompts.shown.clear();
    // The day's files move in together: the one that cannot replace its place fails the open.
    EXPECT_FALSE(OpenDataFileFromMenu(file, QStringLiteral("N_Open2"), true));
    EXPECT_TRUE(prompts.showedText(QStringLiteral("磁盘错误！"))) << prompts.texts().join(u'|').toStdString();
}

// Files a real day never comes near: one that inflates far past any table,
// one whose table holds more rows than any day. Refused as damaged, without
// writing more than the bound.
TEST_F(DietDataFilesTest, OversizedFilesAreRefusedAsDamaged) {
    fillDay(0, 2, QStringLiteral("辛"));
    const auto before = workingBytes();
    QTemporaryDir scratch;
    const QString dir = scratch.path() + u'/';
    // Creates an empty table with the given layout in the scratch folder and returns its full
    // path.
    auto table = [&](const QString& name, const TableLayout& layout) {
        DbTable t;
        applyLayout(t, layout);
        t.setFolder(dir);
        t.setTableName(name);
        t.CreateTable();
        return dir + name;
    };
    // An empty day ini, packed beside the tables in both archives below.
    const QString ini = dir + QStringLiteral("sotra.ini");
    QFile(ini).open(QIODevice::WriteOnly);
    const QString dishes = table(QStringLiteral("sotra_m.dat"), WorkspaceDishTable());
    const QString foods = table(QStringLiteral("sotra_s.dat"), WorkspaceFoodTable());
    auto pack = [&](const QString& name) {
        TBackupFile a;
        // Archives are packed through TBackupFile with setSaveFileID(true) set before BackupFiles,
        // as in the other hand-packed archives in this document.
        a.setSaveFileID(true);
        const QString file = tf.path(QStringLiteral("UserFile/") + name);
        EXPECT_TRUE(a.BackupFiles({ini, dishes, foods}, file));
        return file;
    };

    // 40 MB of zeros packs into a few hundred KB.
    QFile::remove(foods);
    {
        QFile f(foods);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, '\0');
        // 40 blocks of 1 MiB, so the food entry unpacks to 40 MiB while its packed size stays
        // small.
        for (int i = 0; i < 40; ++i) f.write(block);
    }
    const QString bomb = pack(QStringLiteral("bomb.Dtx"));
    EXPECT_LT(QFileInfo(bomb).size(), 1024 * 1024);

    QFile::remove(foods);
    table(QStringLiteral("sotra_s.dat"), WorkspaceFoodTable());
    // A recursive count from 1 to 100001 inserts that many dish rows straight through the session,
    // one row more than a round 100000.
    dbSession().acquire(dishes)->exec(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100001) "
        "INSERT INTO sotra_rows(c0, c1, c2, c3) SELECT 'd' || x, '早餐', 1, 'k' FROM n");
    const QString rows = pack(QStringLiteral("rows.Dtx"));

    for (const QString& file : {bomb, rows}) {
        SCOPED_TRACE(file.toStdString());
        prompts.shown.clear();
        EXPECT_FALSE(OpenDataFileFromMenu(file, QStringLiteral("N_Open2"), true));
        EXPECT_EQ(prompts.texts().filter(QStringLiteral("此文件已损坏,不能打开.（Error: 0101）")).size(), 1)
            << prompts.texts().join(u'|').toStdString();
        // The 32 MB bound of one entry and the small other entries.
        EXPECT_LT(dm.BackupFile1.WrittenSize(), 33 * 1024 * 1024);
        EXPECT_EQ(workingBytes(), before);
        EXPECT_TRUE(
            QDir(tf.path(QStringLiteral("Temp_"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }
}

// A day's tables are taken by their fields, in any letter case and with the
// older 28 nutrients; one that lacks a field the loading reads, or holds it as
// the other kind, is damaged.
TEST_F(DietDataFilesTest, TablesAreTakenByTheFieldsTheLoadingReads) {
    QTemporaryDir scratch;
    const QString dir = scratch.path() + u'/';
    using Edit = std::function<void(DbFieldList&)>;
    // Edits take the layout's field list and change it in place, either removing a named field or
    // changing its type and size.
    auto drop = [](const QString& name) -> Edit {
        return [name](DbFieldList& f) { f.removeAt(dbFieldIndex(f, name)); };
    };
    auto retype = [](const QString& name, DbFieldType type, int size) -> Edit {
        return [=](DbFieldList& f) {
            DbFieldDef& d = f[dbFieldIndex(f, name)];
            d.type = type;
            d.size = size;
        };
    };
    const Edit none = [](DbFieldList&) {};
    const struct {
        const char* name;
        Edit dishes, foods;
        bool fits;
        bool capitals = false;  // the entries named SOTRA_M.DAT ...
    } cases[] = {
        {"as made", none, none, true},
        {"entries named in capitals", none, none, true, true},
        {"fields in reverse order", [](DbFieldList& f) { std::reverse(f.begin(), f.end()); },
         [](DbFieldList& f) { std::reverse(f.begin(), f.end()); }, true},
        {"lower case", none,
         [](DbFieldList& f) {
             for (DbFieldDef& d : f) d.name = d.name.toLower();
         },
         true},
        {"28 nutrients", none, [](DbFieldList& f) { f.remove(dbFieldIndex(f, QStringLiteral("Y29")), 10); },
         true},
        {"foods without Y05", none, drop(QStringLiteral("Y05")), false},
        {"foods with Y05 as text", none, retype(QStringLiteral("Y05"), DbFieldType::String, 8), false},
        {"foods with the name as a number", none, retype(QStringLiteral("Name"), DbFieldType::Float, 0),
         false},
        {"dishes without the link", drop(QStringLiteral("关联")), none, false},
        {"dishes with the amount as text", retype(QStringLiteral("用量"), DbFieldType::String, 8), none,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both name spellings are removed, because the previous case may have packed either one.
        for (const char* name : {"sotra.ini", "sotra_m.dat", "sotra_s.dat", "SOTRA.INI", "SOTRA_M.DAT", "SOTRA_S.DAT"})
            QFile::remove(dir + QLatin1String(name));
        const QString ini = dir + QLatin1String(c.capitals ? "SOTRA.INI" : "sotra.ini");
        QFile(ini).open(QIODevice::WriteOnly);
        QStringList files{ini};
        for (const auto& [name, layout, edit] :
             {std::tuple{c.capitals ? "SOTRA_M.DAT" : "sotra_m.dat", WorkspaceDishTable(), c.dishes},
              std::tuple{c.capitals ? "SOTRA_S.DAT" : "sotra_s.dat", WorkspaceFoodTable(), c.foods}}) {
            // Only the fields are copied; the layout's second member is left empty.
            TableLayout l{layout.fields, {}};
            edit(l.fields);
            DbTable t;
            applyLayout(t, l);
            t.setFolder(dir);
            t.setTableName(QLatin1String(name));
            t.CreateTable();
            files << dir + QLatin1String(name);
        }
        TBackupFile a;
        a.setSaveFileID(true);
        const QString file =
            tf.path(QStringLiteral("UserFile/") + QLatin1String(c.name) + QStringLiteral(".Dtx"));
        // Packing must succeed. Only the open is allowed to fail, and only for the cases whose
        // fits is false.
        ASSERT_TRUE(a.BackupFiles(files, file));
        prompts.shown.clear();
        EXPECT_EQ(OpenDataFileFromMenu(file, QStringLiteral("N_Open2"), true), c.fits)
            << prompts.texts().join(u'|').toStdString();
        // A table that does not fit must show the damaged-file message, and one that fits must
        // not.
        EXPECT_EQ(prompts.showedText(QStringLiteral("此文件已损坏")), !c.fits)
            << prompts.texts().join(u'|').toStdString();
    }
}

// The saved file takes the place of the one it replaces: its permissions, a
// link to it, a read-only mark; and a kill's leftovers beside it go.
TEST_F(DietDataFilesTest, SavedFileKeepsWhatTheReplacedFileWas) {
    fillDay(0, 2, QStringLiteral("壬"));
    // With umask 027, a new file created as 0666 ends up 0640. The old mask is saved and put back
    // at the end.
    const mode_t oldMask = ::umask(027);
    auto mode = [](const QString& path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    };
    auto save = [&](const QString& path) {
        prompts.shown.clear();
        return SaveDay(path, kDayKind, true, 0);
    };
    const QString fresh = tf.path(QStringLiteral("UserFile/fresh.Dtx"));
    EXPECT_TRUE(save(fresh));
    // A new target gets the default mode, 0666 less the umask.
    EXPECT_EQ(mode(fresh), 0640u) << "0666 less the umask";

    const QString shared = tf.path(QStringLiteral("UserFile/shared.Dtx"));
    tf.write(QStringLiteral("UserFile/shared.Dtx"), "old");
    ::chmod(QFile::encodeName(shared).constData(), 0664);
    EXPECT_TRUE(save(shared));
    EXPECT_EQ(mode(shared), 0664u);
    EXPECT_NE(tf.read(QStringLiteral("UserFile/shared.Dtx")), QByteArray("old"));

    const QString link = tf.path(QStringLiteral("UserFile/link.Dtx"));
    // A symlink to shared is saved through. The link must remain a link while the file it points
    // to gets the new content.
    ASSERT_TRUE(QFile::link(shared, link));
    tf.write(QStringLiteral("UserFile/shared.Dtx"), "old");
    EXPECT_TRUE(save(link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_NE(tf.read(QStringLiteral("UserFile/shared.Dtx")), QByteArray("old"));
    EXPECT_EQ(mode(shared), 0664u);

    const QString locked = tf.write(QStringLiteral("UserFile/locked.Dtx"), "keep");
    ::chmod(QFile::encodeName(locked).constData(), 0444);
    WriteSaveAlter(QStringLiteral("1"), 0);
    EXPECT_FALSE(save(locked));
    EXPECT_TRUE(prompts.showedText(QStringLiteral("只读"))) << prompts.texts().join(u'|').toStdString();
    EXPECT_EQ(tf.read(QStringLiteral("UserFile/locked.Dtx")), QByteArray("keep"));
    EXPECT_EQ(ReadSaveAlter(0), 1);

    // The saver's and the archive writer's temporaries and volumes go; the
    // user's files of a like name and another file's temporaries stay.
    for (const char* name : {".fresh.Dtx.~sotra-Ab12Cd", ".fresh.Dtx.~sotra-Ab12Cd.Xy34Zw",
                             ".fresh.Dtx.~sotra-Ab12Cd.002", ".fresh.Dtx.Ab12Cd", ".fresh.Dtx.backup",
                             ".other.Dtx.~sotra-Ab12Cd", "fresh.Dtx.~sotra-Ab12Cd"})
        tf.write(QStringLiteral("UserFile/") + QString::fromUtf8(name), "");
    // Only names of the form .fresh.Dtx.~sotra-<suffix>, with or without a further suffix, are
    // removed. Hidden names without ~sotra-, another file's temporaries and the unhidden
    // look-alike stay.
    EXPECT_TRUE(save(fresh));
    const QStringList left =
        QDir(tf.path(QStringLiteral("UserFile")))
            .entryList({QStringLiteral("*Ab12Cd*"), QStringLiteral("*backup")}, QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left, (QStringList{".fresh.Dtx.Ab12Cd", ".fresh.Dtx.backup", ".other.Dtx.~sotra-Ab12Cd",
                                 "fresh.Dtx.~sotra-Ab12Cd"}));
    ::umask(oldMask);
}

TEST(DietDataFileNames, KindAndEntryNames) {
    TestFolder tf;
    // A list naming sotra.ini is kind 1, a day file. A list naming a numbered ini such as
    // sotra3.ini is kind 2, a week file.
    EXPECT_EQ(DataFileKind({"c:\\a\\temp_\\sotra_m.dat\t1=2", "c:\\a\\temp_\\sotra.ini\t1=2"}), 1);
    EXPECT_EQ(DataFileKind({"/h/working/sotra3_m.dat\t1=2", "/h/working/sotra3.ini\t1=2"}), 2);
    // The first matching line decides.
    EXPECT_EQ(DataFileKind({"x/sotra.ini\t1=1", "x/sotra3.ini\t1=1"}), 1);
    // sotra7.ini yields kind 0, and yybq.ini yields 0 outside reference mode 4 but 1 inside it.
    EXPECT_EQ(DataFileKind({"x/sotra7.ini\t1=1"}), 0);
    EXPECT_EQ(DataFileKind({"x/yybq.ini\t1=1"}), 0);
    programConfig().referenceMode = 4;
    EXPECT_EQ(DataFileKind({"x/yybq.ini\t1=1"}), 1);
    // Entry names are checked without regard to letter case. sotra8.ini, an extra .exe suffix, an
    // empty name and ".." are refused.
    for (const char* ok : {"sotra_m.dat", "Sotra3_s.Dat", "yybq.ini", "sotra7_M.BLB", "sotra.dat"})
        EXPECT_TRUE(IsDataFileEntryName(QString::fromLatin1(ok))) << ok;
    for (const char* bad : {"evil", "x", "sotra8.ini", "sotra_m.dat.exe", "", ".."})
        EXPECT_FALSE(IsDataFileEntryName(QString::fromLatin1(bad))) << bad;
}

}  // namespace
