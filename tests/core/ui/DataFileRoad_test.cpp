// The whole road of a diet data file through the real main window: enter
// rows, save through the File menu, close, start again on the same program
// folder, open through the menu and find everything back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <functional>
#include <memory>

#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "core/ui/TSotra30.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/DbTableModel.h"
#include "platform/IniFile.h"
#include "support/RawArchive.h"
#include "support/ProgramRun.h"
#include "support/WriteProtectedFolder.h"

namespace {

// Every table write fails while it lives, as on a full disk.
struct FullDisk {
    // The switch is global; the destructor turns it off again even when an assertion leaves the
    // scope early, so later steps can write.
    FullDisk() { dbSetWriteFailure(true); }
    ~FullDisk() { dbSetWriteFailure(false); }
};

// Records the restart instead of starting a program.
class RecordingWindow : public TSotra30 {
public:
    // The override only counts restarts, so no second program starts and tests can check the
    // count.
    int restarts = 0;
    void RestartProgram() override { ++restarts; }
};

struct Rows {
    QStringList dishes, foods;
    // The defaulted comparison checks both lists element by element in order.
    bool operator==(const Rows&) const = default;
};

class DataFileRoadTest : public ProgramRunFixture {
protected:
    // The fixture builds each run's window here, which makes the static_cast in recording() valid.
    std::unique_ptr<TSotra30> newWindow() override { return std::make_unique<RecordingWindow>(); }
    RecordingWindow& recording() { return static_cast<RecordingWindow&>(*w); }

    // Written before start(), this file is read by the new run, as LabelModeSavesAndOpensYbq does.
    IniFile options() const { return IniFile(tf.path(QStringLiteral("Options.ini"))); }

    // A new run of the program on the folder.
    void start() { ASSERT_NO_FATAL_FAILURE(startProgram()); }
    // Returns false when the window stays open, for example after a save at close fails.
    bool closeWindow() { return closeProgram(); }

    void selectDay(int day) {
        w->TabControl1->setCurrentIndex(day);
        // Events are processed so the tab change handlers update shownDay before the check.
        QApplication::processEvents();
        ASSERT_EQ(shownDay().currentTab, day);
    }

    // One breakfast dish with `foods` food rows, typed into the shown day.
    void enterRows(const QString& tag, int foods) {
        DbTable& m = dm->DBTable_MCY0;
        DbTable& s = dm->DBTable_CY0;
        ASSERT_TRUE(m.Active() && s.Active());
        // Breakfast chosen on the meal buttons.
        w->PressButton(QStringLiteral("FlatButton_BF"));
        w->Panel_CB->setText(QStringLiteral("早餐"));
        shownDay().currentMeal = QStringLiteral("早餐");
        // These steps set the meal state the way the breakfast button would, so the dish below is
        // posted under 早餐.
        RestoreMealFilters(0, 0);
        // Typing the name posts the dish under the shown meal.
        m.Append();
        m.FieldByName(QStringLiteral("饭菜名称")).setAsString(tag + QStringLiteral("粥"));
        // If the row is already posted and back in Browse, Edit reopens it so the amount can be
        // set.
        if (m.State() == DbState::Browse) m.Edit();
        m.FieldByName(QStringLiteral("用量")).setAsFloat(250);
        m.Post();
        // The link joins dishes and foods. It is the meal followed by the dish name, so tag "日"
        // gives "早餐日粥".
        const QString link = m.FieldByName(QStringLiteral("关联")).asString();
        ASSERT_EQ(link, QStringLiteral("早餐") + tag + QStringLiteral("粥"));
        // Foods of the shipped table: the program looks each one up when it recomputes the day.
        static const std::pair<const char*, const char*> kFoods[] = {
            {"0101001", "小麦(冬)"}, {"0101002", "小麦(春)"}, {"0101003", "小麦(白)"}, {"0101004", "硬粒小麦"}};
        // i % 4 cycles through the four codes, so a fifth food repeats the first. Y02 grows as
        // 3.5, 7.0, 10.5 and so on.
        for (int i = 0; i < foods; ++i) {
            const auto& [code, name] = kFoods[i % 4];
            s.Append();
            s.FieldByName(QStringLiteral("BH")).setAsString(QString::fromLatin1(code));
            s.FieldByName(QStringLiteral("Name")).setAsString(QString::fromUtf8(name));
            s.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("早餐"));
            s.FieldByName(QStringLiteral("关联")).setAsString(link);
            s.FieldByName(QStringLiteral("Y02")).setAsFloat(3.5 * (i + 1));
            s.Post();
        }
        // This marks the day as changed, which is why ReadSaveAlter later reports 1 for it.
        MarkDayChanged();  // what the plan grid does after an entry
    }

    // The rows of workspace n as stored in Working/.
    Rows stored(int n) const {
        Rows r;
        // The table names are prefix plus day number plus suffix, for example Sotra0_M.dat, or
        // Yybq0_M.dat in label mode.
        const QString name = programConfig().workspacePrefix() + QString::number(n);
        for (auto [suffix, field, out] :
             {std::tuple{"_M.dat", "饭菜名称", &r.dishes}, std::tuple{"_s.dat", "Name", &r.foods}}) {
            DbTable t;
            t.setFolder(tf.path(QStringLiteral("Working/")));
            t.setTableName(name + QLatin1String(suffix));
            // A missing table leaves its list empty, so an emptied workspace reads as no rows
            // rather than as an error.
            if (!t.Exists()) continue;
            t.Open();
            // Rows are read from the files in Working/, not from the window, so the tests check
            // what is on disk.
            for (t.First(); !t.Eof(); t.Next()) *out << t.FieldByName(QString::fromUtf8(field)).asString();
        }
        return r;
    }

    QString workspaceKey(int n, const char* section, const char* key) const {
        return IniFile(DayIniPath(n)).readString(QString::fromUtf8(section), QString::fromUtf8(key));
    }

    // The running program quits: close with the prompts answered, then the
    // clean-up left no working data behind.
    void endRun() {
        // The close must succeed before Working/ is cleared, so the next start() finds no working
        // data from this run.
        ASSERT_TRUE(closeWindow());
        ClearAndRemoveFolder(QStringLiteral("Working/"));
        ASSERT_FALSE(QFileInfo::exists(tf.path(QStringLiteral("Working/Sotra0_M.dat"))));
    }
};

// Files in a private folder that others may read or write: none should be.
QStringList filesOpenToOthers(const QString& folder) {
    QStringList open;
    // QDir::Hidden brings in dot files as well. Any group or other read or write bit lists the
    // file.
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (f.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther))
            open << f.fileName();
    return open;
}

TEST_F(DataFileRoadTest, WeekSavedThroughTheMenuComesBackInANewRun) {
    start();
    enterRows(QStringLiteral("日"), 3);
    IniFile(DayIniPath(0)).writeString(QStringLiteral("性别"), QStringLiteral("Name"), QStringLiteral("甲"));
    selectDay(1);
    enterRows(QStringLiteral("一"), 2);
    IniFile(DayIniPath(1)).writeString(QStringLiteral("性别"), QStringLiteral("Name"), QStringLiteral("乙"));
    // Day 0 has 3 foods and the name 甲, day 1 has 2 foods and the name 乙. Day 1 is flagged as
    // changed.
    const Rows day0 = stored(0), day1 = stored(1);
    ASSERT_EQ(day0.foods.size(), 3);
    ASSERT_EQ(day1.foods.size(), 2);
    EXPECT_EQ(ReadSaveAlter(1), 1);

    // The other kind of save in day mode is the week.
    emit w->PopupMenu_File->aboutToShow();
    EXPECT_EQ(w->menuItem(QStringLiteral("N_LSave1"))->text(), QStringLiteral("保存一周数据"));
    const QString file = tf.path(QStringLiteral("UserFile/周计划.Dtx"));
    // The queued answer is taken by the next file dialog, here the week save dialog.
    sp.fileAnswers.push_back(file);
    fileMenu("N_LSave1");
    ASSERT_TRUE(QFileInfo::exists(file)) << sp.texts().join('|').toStdString();
    // One week save clears the change flag of every day, including day 10.
    for (int n : {0, 1, 10}) EXPECT_EQ(ReadSaveAlter(n), 0) << n;
    EXPECT_EQ(shownDay().currentDataFile, file);
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("周计划"))) << w->windowTitle().toStdString();

    const int shownBefore = sp.shown.size();
    endRun();
    // No prompt appears at close, because the save left nothing changed.
    EXPECT_EQ(sp.shown.size(), shownBefore) << "nothing was left to ask about";

    start();
    // The new run starts with an empty day 0, because endRun removed Working/.
    EXPECT_TRUE(stored(0).foods.isEmpty());
    sp.fileAnswers.push_back(file);
    // The grids keep their rows through the open: a reset at the end at most.
    int resets = 0;
    // Resets of both grid models are counted. A limit of 2 allows at most one reset per grid
    // during the open.
    for (QTableView* g : {w->DBGrid1, w->DBGrid_M})
        QObject::connect(g->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    fileMenu("N_Open2");
    EXPECT_LE(resets, 2);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 3);
    QStringList firstRow;
    for (int c = 0; c < w->DBGrid1->model()->columnCount(); ++c)
        firstRow << w->DBGrid1->model()->index(0, c).data().toString();
    EXPECT_TRUE(firstRow.contains(day0.foods.value(0))) << firstRow.join('|').toStdString();
    EXPECT_EQ(stored(0), day0);
    EXPECT_EQ(stored(1), day1);
    EXPECT_EQ(workspaceKey(0, "性别", "Name"), QStringLiteral("甲"));
    EXPECT_EQ(workspaceKey(1, "性别", "Name"), QStringLiteral("乙"));
    // A several-day file: week save mode, its name for both days, flags clear.
    EXPECT_EQ(programConfig().saveMode, 1);
    EXPECT_EQ(shownDay().currentDataFile, file);
    // dataFileNames keeps the path without its extension, so 周计划.Dtx is stored as UserFile/周计划 for
    // both days.
    EXPECT_EQ(shownDay().dataFileNames[0], tf.path(QStringLiteral("UserFile/周计划")));
    EXPECT_EQ(shownDay().dataFileNames[1], tf.path(QStringLiteral("UserFile/周计划")));
    // Day save mode stays the setting: the shown day keeps the file's name.
    EXPECT_EQ(ReadSaveAlter(shownDay().currentTab), 0);
    EXPECT_EQ(ReadDialogFlag(shownDay().currentTab), 0);
    EXPECT_TRUE(w->statusPanelText(4).contains(tf.path(QStringLiteral("UserFile/周计划"))))
        << w->statusPanelText(4).toStdString();
    EXPECT_EQ(ReadRecentFiles().value(0), file);

    // The recent files menu lists it; reopening it from there loads it again.
    emit w->PopupMenu_File->aboutToShow();
    const QList<QAction*> recent = w->N_ReOpenMenu->actions();
    ASSERT_EQ(recent.size(), 1);
    // The "&0 " prefix makes the entry's number its keyboard accelerator.
    EXPECT_EQ(recent[0]->text(), QStringLiteral("&0 ") + file);
    // Day 0's name is changed to 改 before the reopen. Finding 甲 afterwards proves that the open
    // overwrote the workspace after MbOk.
    IniFile(DayIniPath(0)).writeString(QStringLiteral("性别"), QStringLiteral("Name"), QStringLiteral("改"));
    sp.buttonAnswers = {MbOk};  // overwrite the filled days
    recent[0]->trigger();
    EXPECT_TRUE(sp.showedText(QStringLiteral("将打开一周计算数据")));
    EXPECT_EQ(workspaceKey(0, "性别", "Name"), QStringLiteral("甲"));
    EXPECT_EQ(stored(1), day1);

    // The window shows what was opened.
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 3);
    selectDay(1);
    EXPECT_EQ(dm->DBTable_CY0.RecordCount(), 2);
    // Working/ must hold no file that group or other users can read or write.
    EXPECT_EQ(filesOpenToOthers(tf.path(QStringLiteral("Working"))), QStringList{});
}

TEST_F(DataFileRoadTest, OneDaySavedThroughTheMenuComesBackInANewRun) {
    start();
    selectDay(2);
    enterRows(QStringLiteral("二"), 4);
    IniFile(DayIniPath(2))
        .writeString(QStringLiteral("就餐人数"), QStringLiteral("Int"), QStringLiteral("3"));
    const Rows day2 = stored(2);
    // Day 2 holds 4 foods and a diner count of 3, and it is flagged as changed.
    ASSERT_EQ(ReadSaveAlter(2), 1);

    emit w->PopupMenu_File->aboutToShow();
    EXPECT_EQ(w->menuItem(QStringLiteral("N_Save1"))->text(), QStringLiteral("保存(当日)"));
    const QString file = tf.path(QStringLiteral("UserFile/周二"));
    sp.fileAnswers.push_back(file);
    fileMenu("N_Save1");
    // The save adds .Dtx to the chosen name, while dataFileNames keeps the name without it.
    const QString written = file + QStringLiteral(".Dtx");
    ASSERT_TRUE(QFileInfo::exists(written)) << sp.texts().join('|').toStdString();
    EXPECT_EQ(ReadSaveAlter(2), 0);
    EXPECT_EQ(ReadDialogFlag(2), 0);
    EXPECT_EQ(shownDay().dataFileNames[2], file);

    // A second save uses the remembered name without asking.
    const int dialogs = sp.shown.size();
    enterRows(QStringLiteral("补"), 1);
    fileMenu("N_Save1");
    EXPECT_EQ(sp.shown.size(), dialogs);
    const Rows day2b = stored(2);
    EXPECT_EQ(day2b.foods.size(), 5);
    endRun();

    start();
    selectDay(2);
    sp.fileAnswers.push_back(written);
    fileMenu("N_Open2");
    EXPECT_EQ(shownDay().currentTab, 2);
    EXPECT_EQ(stored(2).foods, day2b.foods);
    EXPECT_EQ(stored(2).dishes.size(), day2b.dishes.size());
    EXPECT_EQ(workspaceKey(2, "就餐人数", "Int"), QStringLiteral("3"));
    // The Page key records which day tab the one-day file came from, here 2.
    EXPECT_EQ(workspaceKey(2, "SotraOption", "Page"), QStringLiteral("2"));
    EXPECT_TRUE(stored(0).foods.isEmpty()) << "a one-day file fills only the shown day";
    EXPECT_EQ(programConfig().saveMode, 0);
    EXPECT_EQ(shownDay().dataFileNames[2], file);
    EXPECT_EQ(ReadSaveAlter(2), 0);
    EXPECT_EQ(ReadDialogFlag(2), 0);
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("周二")));
    EXPECT_TRUE(w->statusPanelText(4).contains(written, Qt::CaseInsensitive))
        << w->statusPanelText(4).toStdString();
    EXPECT_EQ(filesOpenToOthers(tf.path(QStringLiteral("Working"))), QStringList{});
}

TEST_F(DataFileRoadTest, LabelModeSavesAndOpensYbq) {
    // Option value 4 selects label mode: one tab, Yybq tables and .Ybq files.
    options().writeString(QStringLiteral("参考摄入量方式"), QStringLiteral("Int"), QStringLiteral("4"));
    start();
    ASSERT_TRUE(programConfig().labelMode());
    ASSERT_EQ(w->TabControl1->count(), 1);
    EXPECT_EQ(w->TabControl1->tabText(0), QStringLiteral("产品名称"));
    enterRows(QStringLiteral("饼干"), 3);
    ASSERT_TRUE(QFileInfo::exists(tf.path(QStringLiteral("Working/Yybq0_M.dat"))));
    const Rows day0 = stored(0);

    const QString file = tf.path(QStringLiteral("UserFile/饼干"));
    sp.fileAnswers.push_back(file);
    fileMenu("N_Save1");
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral(".Ybq"))) << sp.texts().join('|').toStdString();
    // The week save item is hidden in label mode.
    EXPECT_FALSE(w->menuItem(QStringLiteral("N_LSave2"))->isVisible());
    endRun();

    start();
    sp.fileAnswers.push_back(file + QStringLiteral(".Ybq"));
    fileMenu("N_Open2");
    EXPECT_EQ(stored(0).foods, day0.foods);
    EXPECT_EQ(shownDay().dataFileNames[0], file);
    EXPECT_EQ(ReadSaveAlter(0), 0);
    EXPECT_EQ(w->statusPanelText(4), QStringLiteral(" 文件路径: ") + file + QStringLiteral(".Ybq"));
}

TEST_F(DataFileRoadTest, FailedSaveAtCloseKeepsTheChangesAndTheWindow) {
    start();
    enterRows(QStringLiteral("日"), 2);
    const Rows before = stored(0);
    // A folder that cannot exist, even for root: its parent is a regular file.
    tf.write(QStringLiteral("plain"), "x");
    // Answer 0 picks the first button, 保存.
    sp.buttonAnswers = {0};  // 保存
    sp.fileAnswers.push_back(tf.path(QStringLiteral("plain/day.Dtx")));
    // A failed save at close keeps the window open and returns false.
    EXPECT_FALSE(closeWindow());
    EXPECT_TRUE(sp.showedText(QStringLiteral("数据已更改，要保存吗？")));
    EXPECT_TRUE(sp.showedText(QStringLiteral("没有写成：文件夹不存在"))) << sp.texts().join(u'|').toStdString();
    EXPECT_EQ(ReadSaveAlter(0), 1);
    EXPECT_EQ(stored(0).foods, before.foods);
    EXPECT_FALSE(QFileInfo::exists(tf.path(QStringLiteral("plain/day.Dtx"))));

    // Then a save that works lets the window close.
    sp.buttonAnswers = {0};
    sp.fileAnswers.push_back(tf.path(QStringLiteral("UserFile/day.Dtx")));
    // The queued answers are set again, because the first close used them up.
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(QFileInfo::exists(tf.path(QStringLiteral("UserFile/day.Dtx"))));
}

TEST_F(DataFileRoadTest, OpenAndNewAskToSaveAChangedDay) {
    start();
    selectDay(1);
    enterRows(QStringLiteral("丙"), 1);
    const QString other = tf.path(QStringLiteral("UserFile/other.Dtx"));
    sp.fileAnswers.push_back(other);
    fileMenu("N_Save1");
    ASSERT_TRUE(QFileInfo::exists(other));
    selectDay(0);
    enterRows(QStringLiteral("甲"), 2);
    const Rows changed = stored(0);
    ASSERT_EQ(ReadSaveAlter(0), 1);

    // Open: "yes, save", then the save dialog is cancelled: nothing is opened.
    sp.shown.clear();
    // The open dialog takes other first. Yes answers the save question, and the empty answer
    // cancels the save dialog, so nothing opens and day 0 stays flagged.
    sp.fileAnswers = {other, QString()};
    sp.buttonAnswers = {MbYes};
    fileMenu("N_Open2");
    EXPECT_TRUE(sp.showedText(QStringLiteral("数据已更改，是否保存？")));
    EXPECT_EQ(stored(0), changed);
    EXPECT_EQ(ReadSaveAlter(0), 1);

    // New: the same answers keep the day as it is.
    sp.shown.clear();
    sp.buttonAnswers = {MbYes};
    // New shows no file dialog of its own, so the empty answer goes to the save dialog and cancels
    // it.
    sp.fileAnswers = {QString()};
    fileMenu("N_New");
    EXPECT_TRUE(sp.showedText(QStringLiteral("数据已更改，是否保存？")));
    EXPECT_EQ(stored(0), changed);

    // New: "yes, save" with a name saves the day, then empties the week.
    const QString second = tf.path(QStringLiteral("UserFile/b.Dtx"));
    sp.buttonAnswers = {MbYes};
    // Saving to b.Dtx lets New go ahead and empty both days. Reopening b.Dtx brings day 0 back
    // exactly.
    sp.fileAnswers = {second};
    fileMenu("N_New");
    ASSERT_TRUE(QFileInfo::exists(second));
    EXPECT_TRUE(stored(0).foods.isEmpty());
    EXPECT_TRUE(stored(1).foods.isEmpty());
    EXPECT_EQ(ReadSaveAlter(0), 0);
    sp.fileAnswers = {second};
    fileMenu("N_Open2");
    EXPECT_EQ(stored(0), changed);
}

TEST_F(DataFileRoadTest, CancelledOpenChangesNothing) {
    start();
    enterRows(QStringLiteral("甲"), 2);
    const Rows before = stored(0);
    const QString caption = w->windowTitle();
    // An empty answer is a cancelled open dialog.
    sp.fileAnswers = {QString()};
    fileMenu("N_Open2");
    EXPECT_EQ(stored(0), before);
    EXPECT_EQ(ReadSaveAlter(0), 1);
    EXPECT_EQ(w->windowTitle(), caption);
    // Only the open dialog appeared. The save question comes after a file is chosen, so cancelling
    // first skips it.
    EXPECT_TRUE(sp.shown.size() == 1 && sp.shown[0].kind == QLatin1String("open"));
}

TEST_F(DataFileRoadTest, BadFilesLeaveTheShownDayAlone) {
    start();
    enterRows(QStringLiteral("甲"), 2);
    const QString good = tf.path(QStringLiteral("UserFile/good.Dtx"));
    sp.fileAnswers.push_back(good);
    fileMenu("N_Save1");
    enterRows(QStringLiteral("乙"), 1);
    const Rows before = stored(0);
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes of a valid saved file supply the truncated case below.
    const QByteArray bytes = f.readAll();
    f.close();

    // The listing names the archive's members with Windows style paths.
    const QByteArray list = "c:\\x\\sotra.ini\t0=1\r\nc:\\x\\sotra_m.dat\t0=1\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"truncated.Dtx", bytes.left(bytes.size() / 2), "无效的数据文件！ Error: 0102"},
        {"dotdot.Dtx", rawArchive({{"FILE:LIST", list}, {"../x", "abc"}}), "无效的数据文件！ Error: 0102"},
        {"text.Dtx", "这只是一个文本文件\r\n", "无效的数据文件！ Error: 0102"},
        {"sheet.Dtx", QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(300, 'x'), "无效的数据文件！ Error: 0102"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tf.write(QStringLiteral("UserFile/") + QLatin1String(c.name), c.bytes);
        sp.shown.clear();
        // MbNo answers the question about saving the changed day, so only the open is tested.
        sp.buttonAnswers = {MbNo};  // do not save the changed day first
        sp.fileAnswers = {path};
        fileMenu("N_Open2");
        EXPECT_TRUE(sp.showedText(QString::fromUtf8(c.message))) << sp.texts().join('|').toStdString();
        // The archive's own English box stays shut.
        EXPECT_FALSE(sp.texts().join('|').contains(QStringLiteral("archive"), Qt::CaseInsensitive));
        EXPECT_EQ(stored(0), before);
        EXPECT_EQ(ReadSaveAlter(0), 1);
        // Neither the folder root nor Temp_ may receive the ../x member.
        EXPECT_FALSE(QFileInfo::exists(tf.path(QStringLiteral("x"))));
        EXPECT_FALSE(QFileInfo::exists(tf.path(QStringLiteral("Temp_/x"))));
        EXPECT_EQ(dm->DBTable_CY0.Active(), true) << "the shown day stays open";
    }
}

TEST_F(DataFileRoadTest, CommandLineFileIsOpenedAtStartUnlessItIsTheRestartMarker) {
    start();
    enterRows(QStringLiteral("甲"), 2);
    const QString file = tf.path(QStringLiteral("UserFile/cmd.Dtx"));
    sp.fileAnswers.push_back(file);
    fileMenu("N_Save1");
    const Rows saved = stored(0);
    endRun();

    // The restart marker is tried first, then the saved file's path, each in its own run.
    for (const QString& arg : {kRestartMarker, file}) {
        SCOPED_TRACE(arg.toStdString());
        ASSERT_NO_FATAL_FAILURE(startProgram({arg}));
        if (arg == kRestartMarker) {
            EXPECT_TRUE(stored(0).foods.isEmpty());
            EXPECT_TRUE(shownDay().currentDataFile.isEmpty());
        } else {
            EXPECT_EQ(stored(0).foods, saved.foods);
            // Opening a file from the command line stores its folder, with a trailing slash, as
            // the file path.
            EXPECT_EQ(ReadFielpath(), tf.path(QStringLiteral("UserFile/")));
        }
        endRun();
    }
}

TEST_F(DataFileRoadTest, FullDiskSaysSoAndLeavesTheDayAsItWas) {
    start();
    enterRows(QStringLiteral("甲"), 3);
    const QString file = tf.path(QStringLiteral("UserFile/day.Dtx"));
    sp.fileAnswers = {file};
    fileMenu("N_Save1");
    ASSERT_TRUE(QFileInfo::exists(file));
    enterRows(QStringLiteral("乙"), 1);
    const Rows before = stored(0);
    const QByteArray saved = tf.read(QStringLiteral("UserFile/day.Dtx"));
    ASSERT_EQ(ReadSaveAlter(0), 1);
    // The amount column is looked up through the DbTableModel, because grid columns need not match
    // the table's field order.
    auto* grid = qobject_cast<DbTableModel*>(w->DBGrid1->model());
    ASSERT_NE(grid, nullptr);
    int amount = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->fieldOfColumn(c) >= 0 &&
            dm->DBTable_CY0.Fields(grid->fieldOfColumn(c)).name() == QStringLiteral("用量"))
            amount = c;
    ASSERT_GE(amount, 0);
    ASSERT_GT(grid->rowCount(), 0);
    const QVariant oldAmount = grid->index(0, amount).data();

    {
        FullDisk full;
        // Each action runs under a full disk. Each must report a disk error and leave the rows,
        // the flag, the saved file and the window as they were.
        struct {
            const char* what;
            std::function<void()> act;
        } steps[] = {
            {"save", [&] { fileMenu("N_Save1"); }},
            {"amount", [&] { EXPECT_FALSE(grid->setData(grid->index(0, amount), QStringLiteral("77"))); }},
            {"open",
             [&] {
                 sp.buttonAnswers = {MbNo};  // do not save the changed day first
                 sp.fileAnswers = {file};
                 fileMenu("N_Open2");
             }},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            sp.shown.clear();
            step.act();
            const QStringList said = sp.texts();
            EXPECT_TRUE(said.contains(QStringLiteral("磁盘错误！")) ||
                        said.contains(QStringLiteral("保存失败 Error: 0022")))
                << said.join(u'|').toStdString();
            EXPECT_EQ(stored(0), before);
            EXPECT_EQ(ReadSaveAlter(0), 1);
            EXPECT_EQ(tf.read(QStringLiteral("UserFile/day.Dtx")), saved);
            EXPECT_TRUE(w->isVisible());
        }
        EXPECT_EQ(grid->index(0, amount).data(), oldAmount);
    }

    // Space again: the same window saves the day, and it comes back whole.
    sp.shown.clear();
    // Once FullDisk is gone, the remembered name lets the save run with no dialog or message.
    fileMenu("N_Save1");
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join(u'|').toStdString();
    EXPECT_EQ(ReadSaveAlter(0), 0);
    EXPECT_EQ(stored(0).foods.size(), before.foods.size());
    endRun();
    start();
    sp.fileAnswers = {file};
    fileMenu("N_Open2");
    EXPECT_EQ(stored(0).foods.size(), before.foods.size());
}

// The message is headed by the cause, its second line names the file and
// says why.
TEST_F(DataFileRoadTest, SaveThatCannotWriteSaysWhyAndKeepsTheDay) {
    start();
    enterRows(QStringLiteral("甲"), 2);
    tf.mkdir(QStringLiteral("UserFile/只读"));
    const struct {
        const char* what;
        QString file;
        const char* heading;
        const char* why;
    } cases[] = {
        {"name too long", tf.path(QStringLiteral("UserFile/") + QString(249, u'a') + QStringLiteral(".Dtx")),
         "文件名太长！", "文件名太长。"},
        {"folder gone", tf.path(QStringLiteral("UserFile/不在/day.Dtx")), "文件夹不存在！", "文件夹不存在。"},
        {"write-protected folder", tf.path(QStringLiteral("UserFile/只读/day.Dtx")), "没有写入权限！",
         "没有写入的权限。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sp.shown.clear();
        sp.fileAnswers = {c.file};
        {
            // The folder is write-protected only while this scope lasts, so later steps can use it
            // again.
            const WriteProtectedFolder readOnly(tf.path(QStringLiteral("UserFile/只读")));
            fileMenu("N_Save1");
        }
        QStringList said;
        for (const PromptRecord& r : sp.shown)
            if (r.kind == QStringLiteral("message")) said << r.text;
        // The expected text is the heading, then \r, then the file in native separators and the
        // reason.
        EXPECT_EQ(said, QStringList{QStringLiteral("%1\r文件“%2”没有写成：%3")
                                         .arg(QString::fromUtf8(c.heading), QDir::toNativeSeparators(c.file),
                                              QString::fromUtf8(c.why))})
            << said.join(u'|').toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.file));
        EXPECT_EQ(ReadSaveAlter(0), 1);
    }
    // A name that fits saves the same day.
    sp.shown.clear();
    sp.fileAnswers = {tf.path(QStringLiteral("UserFile/") + QString(200, u'a') + QStringLiteral(".Dtx"))};
    fileMenu("N_Save1");
    // Any prompt other than the save dialog fails the test here.
    for (const PromptRecord& r : sp.shown) EXPECT_EQ(r.kind, QStringLiteral("save")) << r.text.toStdString();
    EXPECT_EQ(ReadSaveAlter(0), 0);
}

TEST_F(DataFileRoadTest, PathResetRemembersUserFileAndRestarts) {
    start();
    WriteFielpath(tf.path(QStringLiteral("elsewhere/")));
    // Cancelling the first question leaves the stored path and the window unchanged.
    sp.buttonAnswers = {MbCancel};
    fileMenu("N_Reset");
    EXPECT_EQ(ReadFielpath(), tf.path(QStringLiteral("elsewhere/")));
    EXPECT_TRUE(w->isVisible());

    // A changed day is offered for saving before the restart empties Working/:
    // a save that is not done keeps the program running with the day.
    enterRows(QStringLiteral("甲"), 1);
    const Rows changed = stored(0);
    sp.shown.clear();
    // MbOk confirms the reset, MbYes asks to save, and the empty answer cancels the save, so the
    // restart is dropped and the day kept.
    sp.buttonAnswers = {MbOk, MbYes};
    sp.fileAnswers = {QString()};
    fileMenu("N_Reset");
    EXPECT_TRUE(sp.showedText(QStringLiteral("数据已更改，是否保存？")));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(recording().restarts, 0);
    EXPECT_EQ(stored(0), changed);
    EXPECT_EQ(ReadFielpath(), tf.path(QStringLiteral("elsewhere/")));

    // Saved, the restart goes ahead and the day is in its file.
    const QString file = tf.path(QStringLiteral("UserFile/before-reset.Dtx"));
    sp.buttonAnswers = {MbOk, MbYes};
    sp.fileAnswers = {file};
    fileMenu("N_Reset");
    EXPECT_TRUE(QFileInfo::exists(file));
    // A reset that goes ahead stores UserFile/ as the path, records one restart and removes
    // Working/.
    EXPECT_EQ(ReadFielpath(), tf.path(QStringLiteral("UserFile/")));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(recording().restarts, 1);
    EXPECT_FALSE(QFileInfo::exists(tf.path(QStringLiteral("Working"))));
}

}  // namespace
