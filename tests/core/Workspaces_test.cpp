/*
 * Exercises the workspace layer over a data module fixture: opening, emptying and staging a day's
 * dish and food tables, showing a day or the summary through a recording view, counting filled
 * days, the summary command and the meal sort. Each test arranges files under the fixture folder,
 * drives the module's free functions, then checks table state, recorded view calls, shown prompts
 * and busy marks. Day n's tables are the files Working/Sotra{n}_M.dat and Working/Sotra{n}_s.dat.
 * A test may set the weekly summary builder through the workspace hooks, which TearDown resets.
 */
#include "core/BusyMarks.h"
#include "core/Workspaces.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "tests/core/DataModuleFixture.h"

namespace {

struct WorkspacesTest : DataModuleFixture {
    void TearDown() override {
        // Reset before the base TearDown so a BuildWeeklySummary lambda capturing a test's locals
        // by reference cannot outlive that test.
        workspaceHooks() = WorkspaceHooks{};
        DataModuleFixture::TearDown();
    }

    // Day n with one breakfast dish and its food.
    void fillDay(int n) {
        openDay(n);
        addDish(dm->DBTable_MCY0, "早餐", QStringLiteral("粥%1").arg(n));
        // The food's last argument is the meal name followed by the dish name, e.g. 早餐 and 粥1 give
        // 早餐粥1; the sort tests drop foods whose value names no dish.
        addFood(dm->DBTable_CY0, "大米", "早餐", QStringLiteral("早餐粥%1").arg(n));
    }
    // Plain text in place of table data makes the next open of that table fail.
    void corrupt(const QString& relative) { folder.write(relative, "this is not a table file"); }
};

// --- Opening and closing ----------------------------------------------------------------

TEST_F(WorkspacesTest, OpenDayTablesCreatesMissingFiles) {
    // OpenDayTables creates both files of a missing day and opens them with their fixed layouts,
    // without any prompt.
    EXPECT_TRUE(OpenDayTables("Working/", "Sotra3"));
    EXPECT_TRUE(QFile::exists(folder.path("Working/Sotra3_s.dat")));
    EXPECT_TRUE(QFile::exists(folder.path("Working/Sotra3_M.dat")));
    EXPECT_TRUE(dm->DBTable_CY0.Active());
    EXPECT_EQ(dm->DBTable_CY0.FieldCount(), 44);
    EXPECT_EQ(dm->DBTable_MCY0.FieldNames(), QStringList({"饭菜名称", "餐别", "用量", "关联"}));
    EXPECT_TRUE(prompts.shown.isEmpty());

    // For a day without files OpenExistingDayTables returns true, creates nothing and leaves the
    // tables closed.
    EXPECT_TRUE(OpenExistingDayTables("Working/", "Sotra4"));
    EXPECT_FALSE(QFile::exists(folder.path("Working/Sotra4_s.dat")));
    EXPECT_FALSE(dm->DBTable_CY0.Active());  // no stale rows of another day
}

TEST_F(WorkspacesTest, OpenErrorsAreReportedByTable) {
    // Only the food file is damaged, so the dish table has opened and stays active after the
    // failure.
    corrupt("Working/Sotra0_s.dat");
    EXPECT_FALSE(OpenDayTables("Working/", "Sotra0"));
    EXPECT_TRUE(prompts.showedText("打开文件错误 Error: 00301"));
    EXPECT_TRUE(dm->DBTable_MCY0.Active());

    corrupt("Working/Sotra1_M.dat");
    EXPECT_FALSE(OpenExistingDayTables("Working/", "Sotra1"));
    ASSERT_FALSE(prompts.shown.isEmpty());
    EXPECT_EQ(prompts.shown.last().text, "打开文件错误 Error: 0302");
    EXPECT_EQ(prompts.shown.last().icon, MsgIcon::Critical);

    // The summary opener fails without a message, and CY7 is still opened.
    corrupt("Working/Sotra7_M.dat");
    const int shown = prompts.shown.size();
    EXPECT_FALSE(OpenSummaryTables("Working/", "Sotra7"));
    EXPECT_EQ(prompts.shown.size(), shown);  // no message here
    EXPECT_TRUE(dm->DBTable_CY7.Active());
}

TEST_F(WorkspacesTest, EmptyDayTablesEmptiesOrEndsTheRunOnDamage) {
    fillDay(2);
    CloseWorkTables();
    ASSERT_TRUE(EmptyDayTables(folder.root(), 2));
    ASSERT_TRUE(OpenExistingDayTables("Working/", "Sotra2"));
    EXPECT_TRUE(dm->DBTable_MCY0.IsEmpty());
    EXPECT_TRUE(dm->DBTable_CY0.IsEmpty());
    EXPECT_TRUE(EmptyDayTables(folder.root(), 5));  // no files: nothing to do

    CloseWorkTables();
    // A damaged file ends the run: cleanup and window close happen in that order, and exactly one
    // message is shown.
    corrupt("Working/Sotra2_s.dat");
    EXPECT_FALSE(EmptyDayTables(folder.root(), 2));
    EXPECT_EQ(view.calls.filter("Close"), QStringList({"CloseAllAndCleanUp", "CloseMainWindow"}));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, "运行提示");
    EXPECT_EQ(prompts.shown[0].text, "数据错误，结束运行。（Error: 00204）");
}

TEST_F(WorkspacesTest, SaveCopiesAreCreatedWithTheStagingLayouts) {
    // Staging copies under Temp_; PointSaveTablesAtTemp(false) keeps the added row, while true
    // leaves the table with no rows.
    ASSERT_TRUE(PrepareSaveCopies("Temp_/", "Sotra"));
    EXPECT_TRUE(dm->DBSave_MCY.Active());
    EXPECT_EQ(dm->DBSave_MCY.fileLayout()[1].size, 7);  // 餐别 of the staging copy
    EXPECT_EQ(dm->DBSave_CY.FieldCount(), 44);
    addFood(dm->DBSave_CY, "大米", "早餐", "x");
    ASSERT_TRUE(PointSaveTablesAtTemp(false));
    EXPECT_EQ(dm->DBSave_CY.RecordCount(), 1);
    ASSERT_TRUE(PointSaveTablesAtTemp(true));
    EXPECT_EQ(dm->DBSave_CY.RecordCount(), 0);
}

// --- Showing a workspace -------------------------------------------------------------------

TEST_F(WorkspacesTest, EmptyDayClearsChartsAndAsksForANameInOneDayMode) {
    // Day 2 has no rows, so OpenCurrentDay returns 0 and clears the charts; with save mode 0 it
    // sets day 2's dialog flag to 1.
    shownDay().currentTab = 2;
    programConfig().saveMode = 0;
    EXPECT_EQ(OpenCurrentDay("Working/", 0), 0);
    EXPECT_TRUE(view.called("ClearResultCharts"));
    EXPECT_TRUE(view.called("LeftPage 0"));
    EXPECT_TRUE(view.called("BindGrids 0"));
    EXPECT_EQ(ReadDialogFlag(2), 1);

    shownDay().currentTab = 3;
    programConfig().saveMode = 1;
    EXPECT_EQ(OpenCurrentDay("Working/", 0), 0);
    EXPECT_EQ(ReadDialogFlag(3), 111);  // week mode: not written
}

TEST_F(WorkspacesTest, FilledDayShowsTheWholeDay) {
    fillDay(1);
    shownDay().currentMeal = "早餐";
    // A meal and a filter are set first to show that OpenCurrentDay drops both and shows the whole
    // day (全日).
    dm->DBTable_CY0.setFilter(DbFilter::Equal("餐别", "午餐"));
    view.calls.clear();
    // Returns 1 for a day with rows; the second argument 5 reaches the view in the Refresh call.
    EXPECT_EQ(OpenCurrentDay("Working/", 5), 1);
    EXPECT_EQ(shownDay().currentMeal, "全日");
    EXPECT_FALSE(dm->DBTable_CY0.Filtered());
    EXPECT_FALSE(dm->DBTable_MCY0.Filtered());
    EXPECT_TRUE(view.called("Refresh 1 5"));
    EXPECT_TRUE(view.called("CollectFoodCategories"));
    EXPECT_TRUE(view.called("GridButton 1"));
    EXPECT_FALSE(view.called("ClearResultCharts"));
}

TEST_F(WorkspacesTest, FilePathStatusShowsTheRememberedFile) {
    shownDay().currentTab = 1;
    // The stored name has no extension: the status panel adds .dtx, or .ybq in reference mode 4,
    // and the caption takes the base name 周一.
    shownDay().dataFileNames[1] = "/home/u/菜谱/周一";
    ShowFilePathStatus();
    EXPECT_EQ(view.calls,
              QStringList({"Caption Sotra", "Caption 周一", "Panel4  文件路径: /home/u/菜谱/周一.dtx"}));
    programConfig().referenceMode = 4;
    view.calls.clear();
    ShowFilePathStatus();
    EXPECT_TRUE(view.called("Panel4  文件路径: /home/u/菜谱/周一.ybq"));
}

TEST_F(WorkspacesTest, EmptySummaryShowsTheTitleAndClearsCharts) {
    shownDay().currentTab = 7;
    // An empty summary tab is shown read-only in list mode; Disable and Enable calls pair up, so
    // no control is left disabled.
    ShowCurrentWorkspace(0);
    EXPECT_EQ(shownDay().entryMode, ListMode);
    EXPECT_TRUE(view.called("BindGrids 1"));
    EXPECT_TRUE(view.called("ReadOnly 1"));
    EXPECT_TRUE(view.called("ModeButtons 0"));
    EXPECT_TRUE(view.called("Refresh 11 0"));  // Works defaults to 11
    EXPECT_TRUE(view.called("ClearResultCharts"));
    EXPECT_EQ(view.calls.filter("Caption").last(), "Caption Sotra");
    EXPECT_TRUE(view.called("ResetStatusTexts"));
    EXPECT_EQ(view.calls.count("Disable"), view.calls.count("Enable"));
}

TEST_F(WorkspacesTest, CategoryPageReopensTheDayWithoutFilters) {
    fillDay(0);
    shownDay().entryMode = DishMode;
    shownDay().currentMeal = "早餐";
    // RestoreMealFilters(1, 1) filters the dish table; switching the left page to 1 must reopen
    // the day unfiltered with all categories pressed.
    RestoreMealFilters(1, 1);
    ASSERT_TRUE(dm->DBTable_MCY0.Filtered());
    PageControl1Change(1);
    EXPECT_EQ(shownDay().leftPage, 1);
    EXPECT_FALSE(dm->DBTable_MCY0.Filtered());
    EXPECT_FALSE(dm->DBTable_CY0.Filtered());
    EXPECT_TRUE(dm->DBTable_CY0.Active());
    EXPECT_EQ(shownDay().currentMeal, "全日");
    EXPECT_TRUE(view.called("Press 全部 categories"));
    EXPECT_TRUE(view.called("ShowCategoryButtons"));
    EXPECT_TRUE(view.called("Refresh 1 0"));
}

// --- Counting ------------------------------------------------------------------------------

TEST_F(WorkspacesTest, CountingFilledDays) {
    fillDay(0);
    fillDay(3);
    // Day 5 has files but no rows and is not counted: days 0, 3 and 6 give 3.
    openDay(5);  // files, no rows
    fillDay(6);
    shownDay().currentTab = 3;
    shownDay().entryMode = ListMode;
    EXPECT_EQ(CountFilledDays(), 3);
    EXPECT_TRUE(dm->DBTable_MCY0.filePath().endsWith("Sotra3_M.dat"));  // the shown day again

    // DayHasData is false for a day without files and for day 5 with empty files; day 6 is true
    // once it is the shown tab.
    EXPECT_TRUE(DayHasEntries(0));
    EXPECT_FALSE(DayHasEntries(5));
    EXPECT_FALSE(DayHasData(4));  // no files
    shownDay().currentTab = 6;
    EXPECT_TRUE(DayHasData(6));
    EXPECT_FALSE(DayHasData(5));
}

// The count asks the files, and the shown day's components end on its own
// files, unfiltered, however they stood before.
TEST_F(WorkspacesTest, AnyFilledDayLeavesTheShownDayOpen) {
    // Each case fixes where the components stand before the count; every case must end with them
    // on day 3 with its one dish.
    struct Case {
        const char* name;
        int tablesOn;  // the day the components are open on, -1 closed
        bool corruptDay0;
    } cases[] = {{"shown day open", 3, false},
                 {"another day open", 0, false},
                 {"closed", -1, false},
                 {"a damaged day opened to count it", 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts closed with days 0 and 3 filled, and removes those files at the end so
        // no case sees another's rows.
        CloseWorkTables();
        fillDay(0);
        fillDay(3);
        CloseWorkTables();
        // Damaging day 0 still leaves day 3 filled, so AnyFilledDay stays true.
        if (c.corruptDay0) corrupt("Working/Sotra0_M.dat");
        shownDay().currentTab = 3;
        shownDay().entryMode = ListMode;
        if (c.tablesOn >= 0) OpenExistingDayTables("Working/", QStringLiteral("Sotra%1").arg(c.tablesOn));
        if (c.tablesOn == 3) dm->DBTable_MCY0.setFilter(DbFilter::Equal("餐别", "午餐"));
        EXPECT_TRUE(AnyFilledDay());
        EXPECT_TRUE(dm->DBTable_MCY0.Active());
        EXPECT_TRUE(dm->DBTable_MCY0.filePath().endsWith("Sotra3_M.dat"));
        EXPECT_TRUE(dm->DBTable_CY0.filePath().endsWith("Sotra3_s.dat"));
        EXPECT_FALSE(dm->DBTable_MCY0.Filtered());
        EXPECT_EQ(dm->DBTable_MCY0.RecordCount(), 1);
        CloseWorkTables();
        for (int n : {0, 3})
            for (const char* end : {"_M.dat", "_s.dat"})
                QFile::remove(folder.path(QStringLiteral("Working/Sotra%1%2").arg(n).arg(QLatin1String(end))));
        prompts.shown.clear();
    }
}

TEST_F(WorkspacesTest, ChangedWorkspacesFollowTheSaveMode) {
    // Marks are read against the current SaveDefault: under 1 the mark for 4 no longer counts,
    // while one for 10 does.
    EXPECT_FALSE(AnyWorkspaceChanged());
    ASSERT_TRUE(WriteSaveAlter("1", 4));
    EXPECT_TRUE(AnyWorkspaceChanged());
    ASSERT_TRUE(WriteOptionInteger("Option", "SaveDefault", 1));
    EXPECT_FALSE(AnyWorkspaceChanged());
    ASSERT_TRUE(WriteSaveAlter("1", 10));
    EXPECT_TRUE(AnyWorkspaceChanged());
}

// --- Summary command --------------------------------------------------------------------------

TEST_F(WorkspacesTest, SummaryNeedsTwoFilledDays) {
    fillDay(0);
    openDay(1);
    int builds = 0;
    // With only one filled day the hook must never be reached.
    workspaceHooks().BuildWeeklySummary = [&](int) {
        ++builds;
        return true;
    };
    shownDay().currentTab = 0;
    RunSummaryCommand();
    EXPECT_TRUE(prompts.showedText("要有两天以上的数据才能汇总"));
    EXPECT_EQ(builds, 0);
    EXPECT_FALSE(view.called("AddSummaryTab"));
    EXPECT_TRUE(view.called("CheckWorkspaceSettings"));  // the current tab is shown again
    EXPECT_EQ(shownDay().currentTab, 0);
    EXPECT_FALSE(isBusy(BusyMark::SummaryBuilding));
    EXPECT_TRUE(view.called("CloseEntryWindows"));  // the entry panel folds first
}

TEST_F(WorkspacesTest, SummaryIsRefusedInStudentMealMode) {
    // Reference mode 3 is refused before anything reaches the view: one prompt and no recorded
    // view call.
    programConfig().referenceMode = 3;
    RunSummaryCommand();
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].text.startsWith("在当前“中小学生营养午餐”模式下，暂不提供汇总功能。\r"));
    EXPECT_TRUE(view.calls.isEmpty());
}

TEST_F(WorkspacesTest, SummaryOfTwoDaysOpensTheSummaryTab) {
    fillDay(0);
    fillDay(2);
    ASSERT_TRUE(WriteOptionInteger("Option", "SaveDefault", 1));
    int days = 0;
    // The hook receives the number of filled days and writes the summary tables itself; the
    // breakfast food with a blank link is still kept.
    workspaceHooks().BuildWeeklySummary = [&](int n) {
        days = n;
        DbTable& d = dm->DBTable_MCY7;
        addDish(d, "午餐", "汇总菜");
        addFood(dm->DBTable_CY7, "粳米", "午餐", "午餐汇总菜");
        addFood(dm->DBTable_CY7, "大米", "早餐", " ");
        return true;
    };
    shownDay().currentTab = 0;
    RunSummaryCommand();
    EXPECT_EQ(days, 2);
    EXPECT_TRUE(view.called("AddSummaryTab"));
    EXPECT_TRUE(view.called("SelectTab 7"));
    EXPECT_EQ(shownDay().currentTab, 7);
    EXPECT_TRUE(prompts.showedText("2日汇总完毕"));
    EXPECT_EQ(prompts.shown.last().buttons, int(MbYes));
    EXPECT_EQ(shownDay().summaryCaption, "2日汇总结果");
    EXPECT_TRUE(view.called("Caption 2日汇总结果"));
    EXPECT_EQ(ReadSaveAlter(10), 1);
    EXPECT_FALSE(isBusy(BusyMark::SummaryBuilding));
    // The summary was sorted by meal: breakfast first.
    EXPECT_EQ(fileColumn(dm->DBTable_CY7, "Name"), QStringList({"大米", "粳米"}));
}

TEST_F(WorkspacesTest, AFailedSummaryBuildLeavesNoBusyMarks) {
    fillDay(0);
    fillDay(2);
    // A throwing hook shows the busy marks are released on the exception path too, while the
    // DbError itself reaches the caller.
    workspaceHooks().BuildWeeklySummary = [](int) -> bool { throw DbError("disk full"); };
    shownDay().currentTab = 0;
    const EntrySession entryWindow;  // its hold ends with the day's rows rewritten
    EXPECT_THROW(RunSummaryCommand(), DbError);
    EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
    EXPECT_FALSE(isBusy(BusyMark::SummaryBuilding));
    EXPECT_FALSE(view.called("AddSummaryTab"));
}

// --- Sorting -------------------------------------------------------------------------------------

TEST_F(WorkspacesTest, SortingGroupsRowsByMealAndDropsOrphanFoods) {
    openDay(0);
    shownDay().entryMode = DishMode;
    DbTable& d = dm->DBTable_MCY0;
    DbTable& f = dm->DBTable_CY0;
    const char* meals[] = {"晚加餐", "午餐", "早加餐", "早餐", "晚餐", "午加餐"};
    for (const char* m : meals) {
        const QString meal = QString::fromUtf8(m);
        addDish(d, meal, "菜");
        addFood(f, meal + "料", meal, meal + "菜");
    }
    // One food points at a dish that does not exist; another is a second food of the breakfast
    // dish.
    addFood(f, "孤儿", "午餐", "午餐不存在的菜");
    addFood(f, "早餐第二料", "早餐", "早餐菜");
    ReloadCurrentDay();

    // Meals come out as 早餐, 午餐, 晚餐, then the three 加餐 meals in that order; foods follow their
    // meals, keep insertion order within a meal, and 孤儿 is gone.
    EXPECT_EQ(fileColumn(d, "餐别"), QStringList({"早餐", "午餐", "晚餐", "早加餐", "午加餐", "晚加餐"}));
    EXPECT_EQ(fileColumn(f, "Name"),
              QStringList({"早餐料", "早餐第二料", "午餐料", "晚餐料", "早加餐料", "午加餐料", "晚加餐料"}));
    EXPECT_EQ(shownDay().entryMode, DishMode);
    // After the sort the staging copy is closed and day 0 is marked changed.
    EXPECT_FALSE(dm->DBSave_CY.Active());
    EXPECT_EQ(ReadSaveAlter(0), 1);
    EXPECT_FALSE(isBusy(BusyMark::ResultRefresh) || isBusy(BusyMark::DishRenameOff) || isBusy(BusyMark::AmountRecalcOff) || isBusy(BusyMark::SummaryBuilding));
}

TEST_F(WorkspacesTest, SortingInListModeReturnsToListMode) {
    openDay(0);
    shownDay().entryMode = ListMode;
    addDish(dm->DBTable_MCY0, "午餐", "午餐食谱**");
    addDish(dm->DBTable_MCY0, "早餐", "早餐食谱**");
    addFood(dm->DBTable_CY0, "苹果", "午餐", "午餐午餐食谱**");
    addFood(dm->DBTable_CY0, "牛奶", "早餐", "早餐早餐食谱**");
    ReloadCurrentDay();
    EXPECT_EQ(shownDay().entryMode, ListMode);
    EXPECT_TRUE(view.called("SwitchToListMode"));
    EXPECT_EQ(fileColumn(dm->DBTable_CY0, "Name"), QStringList({"牛奶", "苹果"}));
}

// The sort command's table work. Table writes failing from the start leave the
// day's rows where they are. Writes failing once the staging copies are made
// (in list mode the window is switched back to the list right then), with the
// day's food file left damaged on the way, put the day's files back byte for
// byte and leave the tables closed for the window to show the day again. The
// next sort works.
class FailWritesAfterCopies : public RecordingView {
public:
    void SwitchToListMode() override {
        RecordingView::SwitchToListMode();
        // Records the call, then makes every later table write fail and overwrites the day's food
        // file with 4096 bytes of x.
        dbSetWriteFailure(true);
        QFile f(programConfig().path("Working/Sotra0_s.dat"));
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(4096, 'x'));
    }
};

TEST_F(WorkspacesTest, SortCommandKeepsOrRollsBackTheDayOnFailedWrites) {
    openDay(0);
    shownDay().entryMode = ListMode;
    for (const char* m : {"晚餐", "早餐"}) {
        const QString meal = QString::fromUtf8(m);
        addDish(dm->DBTable_MCY0, meal, meal + "食谱**");
        addFood(dm->DBTable_CY0, meal + "料", meal, meal + meal + "食谱**");
    }
    addFood(dm->DBTable_CY0, "孤儿", "午餐", "午餐不存在的菜");
    const QStringList files{programConfig().path("Working/Sotra0_M.dat"), programConfig().path("Working/Sotra0_s.dat")};
    // Reads both day files whole so a rollback can be compared byte for byte.
    auto bytes = [&] {
        QList<QByteArray> out;
        for (const QString& f : files) {
            QFile file(f);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
            out << file.readAll();
        }
        return out;
    };
    auto noBusyMarks = [] {
        return !(isBusy(BusyMark::ResultRefresh) || isBusy(BusyMark::DishRenameOff) || isBusy(BusyMark::AmountRecalcOff) || isBusy(BusyMark::SummaryBuilding));
    };
    const QList<QByteArray> before = bytes();

    // Writes fail from the start: no working copies are made and the open tables keep the unsorted
    // rows.
    dbSetWriteFailure(true);
    const WorkspaceSortResult kept = SortCurrentWorkspace();
    dbSetWriteFailure(false);
    EXPECT_EQ(kept.outcome, WorkspaceSortResult::NoWorkingCopies);
    EXPECT_FALSE(kept.error.isEmpty());
    ASSERT_TRUE(dm->DBTable_MCY0.Active() && dm->DBTable_CY0.Active());
    EXPECT_EQ(fileColumn(dm->DBTable_MCY0, "餐别"), QStringList({"晚餐", "早餐"}));
    EXPECT_TRUE(noBusyMarks());

    FailWritesAfterCopies failing;
    setWorkspaceView(&failing);
    const WorkspaceSortResult failed = SortCurrentWorkspace();
    dbSetWriteFailure(false);
    setWorkspaceView(&view);
    ASSERT_TRUE(failing.called("SwitchToListMode"));
    EXPECT_EQ(failed.outcome, WorkspaceSortResult::RolledBack);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_FALSE(dm->DBTable_MCY0.Active() || dm->DBTable_CY0.Active() || dm->DBSave_MCY.Active() ||
                 dm->DBSave_CY.Active());
    // Both files match the bytes read before the sort, although the food file was overwritten in
    // between.
    EXPECT_EQ(bytes(), before);
    EXPECT_TRUE(noBusyMarks());

    // The closed tables are reopened as the window would; the same sort then succeeds, putting 早餐
    // before 晚餐 and dropping the orphan food.
    openDay(0);
    EXPECT_EQ(fileColumn(dm->DBTable_MCY0, "餐别"), QStringList({"晚餐", "早餐"}));
    const WorkspaceSortResult sorted = SortCurrentWorkspace();
    EXPECT_EQ(sorted.outcome, WorkspaceSortResult::Sorted);
    EXPECT_TRUE(sorted.error.isEmpty()) << sorted.error.toStdString();
    ASSERT_TRUE(dm->DBTable_MCY0.Active() && dm->DBTable_CY0.Active());
    EXPECT_EQ(fileColumn(dm->DBTable_MCY0, "餐别"), QStringList({"早餐", "晚餐"}));
    EXPECT_EQ(fileColumn(dm->DBTable_CY0, "Name"), QStringList({"早餐料", "晚餐料"}));
}

}  // namespace
