/*
 * Exercises the plan-grid operations against a fixture data module that holds a day's dish table
 * (DBTable_MCY0) and food table (DBTable_CY0). Each food points at its dish through the 关联 link,
 * which is meal plus dish name. A recording view stands in for the window, so tests can read back
 * the meal caption and which controls were switched on. The fixture installs the view in SetUp and
 * removes it in TearDown. The tests cover filtering, deleting, moving and clearing rows, the
 * extra-meal flags read from ini files, the fixed layout numbers, and loading the food table from
 * the base-data archives.
 */
#include "core/BusyMarks.h"
#include "plan/PlanGrids.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "plan/FoodTableLoad.h"
#include "platform/IniFile.h"
#include "tests/core/DataModuleFixture.h"

namespace {

// Fake view that keeps only what the plan logic pushes to the window: the last meal caption and
// the names of the controls that were enabled. Disabled controls are dropped, so a test can only
// check whether a name is present.
class RecordingPlanView : public PlanGridsView {
public:
    QString caption;
    QStringList enabled;
    void ShowMealCaption(const QString& meal) override { caption = meal; }
    void EnableControl(const QString& name, bool on) override {
        if (on) enabled << name;
    }
};

struct PlanGridsTest : DataModuleFixture {
    RecordingPlanView plan;

    void SetUp() override {
        DataModuleFixture::SetUp();
        // Registered before any test step, so caption and enable calls land in this recorder.
        // TearDown clears it, so nothing keeps a pointer to this member after the fixture is gone.
        setPlanGridsView(&plan);
        folder.write("Options.ini", "[Option]\r\nSaveDefault=0\r\n");
        programConfig().saveMode = 0;
        shownDay().entryMode = DishMode;
        shownDay().currentMeal = "早餐";
        shownDay().leftPage = 0;
    }
    void TearDown() override {
        setPlanGridsView(nullptr);
        DataModuleFixture::TearDown();
    }

    // Day 0: two breakfast dishes and a lunch dish with their foods.
    void fillDay() {
        openDay(0);
        DbTable& d = dm->DBTable_MCY0;
        DbTable& f = dm->DBTable_CY0;
        addDish(d, "早餐", "白粥");
        addDish(d, "早餐", "馒头");
        addDish(d, "午餐", "米饭");
        // The links are meal plus dish name: 大米 and 小米 belong to 白粥, 面粉 to 馒头, and 粳米 to the lunch
        // dish 米饭. The counts and orders checked below rely on this four-food, three-dish layout.
        addFood(f, "大米", "早餐", "早餐白粥");
        addFood(f, "小米", "早餐", "早餐白粥");
        addFood(f, "面粉", "早餐", "早餐馒头");
        addFood(f, "粳米", "午餐", "午餐米饭");
    }
    IniFile options() const { return IniFile(folder.path("Options.ini")); }
};

// In list mode, choosing lunch narrows both tables to lunch rows, refreshes the grid and left page
// 0, and enables the switch button but not the dish-entry button. The result-refresh busy mark
// must be cleared again afterwards.
TEST_F(PlanGridsTest, SelectMealFiltersEnablesAndRefreshes) {
    fillDay();
    shownDay().entryMode = ListMode;
    ChooseMeal("午餐");
    EXPECT_EQ(shownDay().currentMeal, "午餐");
    EXPECT_EQ(plan.caption, "午餐");
    EXPECT_EQ(column(dm->DBTable_CY0, "Name"), QStringList({"粳米"}));
    EXPECT_EQ(column(dm->DBTable_MCY0, "饭菜名称"), QStringList({"米饭"}));
    EXPECT_TRUE(view.called("Refresh 1 0"));
    EXPECT_TRUE(view.called("LeftPage 0"));
    EXPECT_TRUE(plan.enabled.contains("Btn_LRsw"));
    EXPECT_FALSE(plan.enabled.contains("Btn_LRcy"));  // list mode: no dish entry
    EXPECT_FALSE(isBusy(BusyMark::ResultRefresh));

    // Dish mode enables the dish entries and every move item but the shown meal's.
    const auto controls = MealSelectionControls("午餐", DishMode);
    QStringList on;
    for (const auto& c : controls) on << c.first;
    // For lunch in dish mode the returned controls include the dish entries and the breakfast move
    // item, leave out MenuCb_LC, and still list MenuCb_JC2.
    EXPECT_TRUE(on.contains("Btn_LRcy") && on.contains("N43") && on.contains("MenuCb_BF"));
    EXPECT_FALSE(on.contains("MenuCb_LC"));
    EXPECT_TRUE(on.contains("MenuCb_JC2"));

    // The summary divides by its day count.
    IniFile(folder.path("Working/Sotra7.ini")).writeInteger("SotraOption", "Works", 3);
    // Tab 7 is the summary page. Its day count comes from the Works key of the working Sotra7.ini,
    // here 3.
    shownDay().currentTab = 7;
    EXPECT_EQ(ResultDays(), 3);
}

// With all-day shown, entry is allowed on a row that already carries a meal. It is refused on an
// appended row without one. The refusal prompts, presses the breakfast button, and switches both
// the shown meal and the caption to breakfast.
TEST_F(PlanGridsTest, MealCheckRefusesAllDayAndGoesToBreakfast) {
    fillDay();
    shownDay().currentMeal = kAllDay;
    dm->DBTable_CY0.clearFilter();
    dm->DBTable_CY0.First();
    EXPECT_TRUE(CheckMealForEntry());  // the row has a meal

    dm->DBTable_CY0.Append();  // a typed row without a meal
    EXPECT_FALSE(CheckMealForEntry());
    EXPECT_TRUE(prompts.showedText("不能在餐别为“全日”时，录入食物或菜肴。"));
    EXPECT_TRUE(view.called("Press 早餐"));
    EXPECT_EQ(shownDay().currentMeal, "早餐");
    EXPECT_EQ(plan.caption, "早餐");
}

// A name typed into a new row while all-day is shown is refused. The appended row is dropped, so
// the stored food count is unchanged and the table is back in browse, and the shown meal falls to
// breakfast.
TEST_F(PlanGridsTest, TypedNameRefusedOnAllDayRemovesTheRow) {
    fillDay();
    shownDay().entryMode = ListMode;
    shownDay().currentMeal = kAllDay;
    RestoreMealFilters(0, 0);
    const int before = dm->DBTable_CY0.RecordCount();
    dm->DBTable_CY0.Append();
    EXPECT_FALSE(FoodGridEnter(0, "大米"));
    EXPECT_EQ(dm->DBTable_CY0.State(), DbState::Browse);
    EXPECT_EQ(fileColumn(dm->DBTable_CY0, "Name").size(), before);
    EXPECT_EQ(shownDay().currentMeal, "早餐");

    // The Enter that committed an amount does nothing.
    prompts.shown.clear();
    // An amount typed into a row holds its recomputation; that Enter keeps it.
    dm->DBTable_CY0.First();
    dm->DBTable_CY0.Edit();
    dm->DBTable_CY0.FieldByName("用量").setValue(80.0);
    ASSERT_TRUE(isBusy(BusyMark::AmountRecalcOff));
    // The third argument marks this Enter as the one that committed an amount. It returns false
    // without a prompt and leaves AmountRecalcOff set, so the hold placed by the amount edit
    // survives.
    EXPECT_FALSE(FoodGridEnter(0, "大米", true));
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_TRUE(isBusy(BusyMark::AmountRecalcOff));

    // The category view refuses and goes back to breakfast.
    shownDay().leftPage = 1;
    // With the left page on the category view, entering a food is refused with its own prompt, and
    // the left page is reset to 0.
    FoodGridEnter(0, "大米");
    EXPECT_TRUE(prompts.showedText("不能在“分类”状态中修改或录入食物！"));
    EXPECT_EQ(shownDay().leftPage, 0);
}

// Deleting a dish asks first. No keeps all three dishes. Yes removes 白粥 and exactly its two foods,
// 大米 and 小米, while the other dishes keep theirs. The food grid then shows the foods of 馒头, which
// is now current, the day's save-alter flag becomes 1, and the grid is refreshed.
TEST_F(PlanGridsTest, DeletingADishTakesExactlyItsFoods) {
    fillDay();
    DbTable& d = dm->DBTable_MCY0;
    d.clearFilter();
    d.First();  // 白粥

    prompts.buttonAnswers = {MbNo};
    EXPECT_FALSE(DeleteCurrentDish());
    EXPECT_EQ(fileColumn(d, "饭菜名称").size(), 3);

    prompts.buttonAnswers = {MbYes};
    EXPECT_TRUE(DeleteCurrentDish());
    EXPECT_TRUE(prompts.showedText("确定删除“白粥”吗？"));
    EXPECT_EQ(fileColumn(d, "饭菜名称"), QStringList({"馒头", "米饭"}));
    EXPECT_EQ(fileColumn(dm->DBTable_CY0, "Name"), QStringList({"面粉", "粳米"}));
    // The foods follow the dish that is now current.
    EXPECT_EQ(column(dm->DBTable_CY0, "Name"), QStringList({"面粉"}));
    EXPECT_EQ(ReadSaveAlter(0), 1);
    EXPECT_TRUE(view.called("Refresh 1 0"));

    // The summary only posts.
    shownDay().currentTab = 7;
    EXPECT_FALSE(DeleteCurrentDish());
}

// The confirmation uses the name passed in, and No keeps all four stored foods. With false the
// prompt is skipped: the second breakfast row 小米 leaves both the file and the breakfast view, the
// day is marked changed, and the entry session's DishRenameOff hold is released.
TEST_F(PlanGridsTest, DeletingAFoodAsksWithItsName) {
    fillDay();
    shownDay().entryMode = ListMode;
    RestoreMealFilters(0, 0);  // 早餐: 大米, 小米, 面粉
    dm->DBTable_CY0.setRecNo(2);
    prompts.buttonAnswers = {MbNo};
    EXPECT_FALSE(DeleteCurrentFood(true, "小米"));
    EXPECT_TRUE(prompts.showedText("确定删除“小米”吗？"));
    EXPECT_EQ(fileColumn(dm->DBTable_CY0, "Name").size(), 4);

    dm->DBTable_CY0.setRecNo(2);
    const EntrySession entryWindow;  // its hold ends with the row deleted
    EXPECT_TRUE(DeleteCurrentFood(false, {}));
    EXPECT_EQ(fileColumn(dm->DBTable_CY0, "Name"), QStringList({"大米", "面粉", "粳米"}));
    EXPECT_EQ(column(dm->DBTable_CY0, "Name"), QStringList({"大米", "面粉"}));
    EXPECT_EQ(ReadSaveAlter(0), 1);
    EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
}

// Moving 白粥 to 午加餐 rewrites the dish's meal, and its link to the new meal plus name. The same meal
// and link go onto both of its foods, while 馒头, 米饭 and their foods are untouched.
TEST_F(PlanGridsTest, MovingADishRewritesMealAndLinkOfItsFoods) {
    fillDay();
    DbTable& d = dm->DBTable_MCY0;
    d.clearFilter();
    d.First();  // 白粥
    EXPECT_TRUE(MoveCurrentDishToMeal("午加餐"));
    d.clearFilter();
    EXPECT_EQ(fileColumn(d, "餐别"), QStringList({"午加餐", "早餐", "午餐"}));
    EXPECT_EQ(fileColumn(d, "关联").first(), "午加餐白粥");
    EXPECT_EQ(fileColumn(dm->DBTable_CY0, "餐别"), QStringList({"午加餐", "午加餐", "早餐", "午餐"}));
    EXPECT_EQ(fileColumn(dm->DBTable_CY0, "关联"),
              QStringList({"午加餐白粥", "午加餐白粥", "早餐馒头", "午餐米饭"}));
    EXPECT_EQ(ReadSaveAlter(0), 1);
}

// Runs once for each save mode. The day name in the prompt is taken from the data file name, so
// /tmp/周日 gives 周日. Clearing empties both tables, keeps the food table open and forgets the file
// name. In mode 0 the day's own flag drops to 0; in mode 1 flag 10 goes from 0 to 1 instead.
TEST_F(PlanGridsTest, ClearingADayMarksItUnchangedAndTheWeekChanged) {
    for (int saveMode : {0, 1}) {
        SCOPED_TRACE(saveMode);
        fillDay();
        programConfig().saveMode = saveMode;
        shownDay().dataFileNames[0] = "/tmp/周日";
        WriteSaveAlter("1", 0);
        WriteSaveAlter("0", 10);
        prompts.buttonAnswers = {MbYes};
        EXPECT_TRUE(ClearWorkspace());
        EXPECT_TRUE(prompts.showedText("要清除周日工作区全部食物吗？\r（不删除对应的磁盘文件）"));
        EXPECT_EQ(fileColumn(dm->DBTable_CY0, "Name").size(), 0);
        EXPECT_EQ(fileColumn(dm->DBTable_MCY0, "饭菜名称").size(), 0);
        EXPECT_TRUE(dm->DBTable_CY0.Active());
        EXPECT_TRUE(shownDay().dataFileNames[0].isEmpty());
        if (saveMode == 0)
            EXPECT_EQ(ReadSaveAlter(0), 0);
        else
            EXPECT_EQ(ReadSaveAlter(10), 1);
    }
}

TEST_F(PlanGridsTest, ExtraMealsFromOptionsAndFromTheWorkspace) {
    openDay(0);
    // Start-up: Options.ini, JC defaults 0.
    options().writeInteger("SotraOption", "JC3", 1);
    // Flags are ordered JC1, JC2, JC3. Only JC3 was written, so the other two take the start-up
    // default 0.
    EXPECT_EQ(ReadStartupExtraMeals(), (ExtraMealFlags{false, false, true}));

    // An empty day reads Options.ini with the workspace defaults (JC2 1).
    EXPECT_EQ(ReadWorkspaceExtraMeals(), (ExtraMealFlags{false, true, true}));

    // A filled day reads its own Sotra0.ini; a missing one shows none.
    addFood(dm->DBTable_CY0, "大米", "早餐", "早餐白粥");
    // Once the day holds a food, Options.ini is no longer read. With no Sotra0.ini, all three
    // flags are false.
    EXPECT_EQ(ReadWorkspaceExtraMeals(), (ExtraMealFlags{false, false, false}));
    folder.write("Working/Sotra0.ini", "[SotraOption]\r\nJC1=1\r\n");
    // The day's file sets only JC1. JC2 comes out true from its default for a missing key, and JC3
    // false.
    EXPECT_EQ(ReadWorkspaceExtraMeals(), (ExtraMealFlags{true, true, false}));

    // Saving writes the three flags to the day's Sotra0.ini, checked back as JC1 0 and JC3 1.
    EXPECT_TRUE(SaveWorkspaceExtraMeals({false, true, true}));
    const IniFile day(folder.path("Working/Sotra0.ini"));
    EXPECT_EQ(day.readInteger("SotraOption", "JC1", -1), 0);
    EXPECT_EQ(day.readInteger("SotraOption", "JC3", -1), 1);
}

TEST_F(PlanGridsTest, ExtraMealTextsAndLayout) {
    // Index 1 shown gives a minus caption and a cancel hint; index 2 hidden gives a plus caption
    // and an add hint. The panel width depends on the index, the shown state and the third flag:
    // 470, 480 or 260.
    const ExtraMealButtonTexts shown = ExtraMealButton(1, true);
    EXPECT_EQ(shown.caption, "－");
    EXPECT_EQ(shown.hint, "点击取消午加餐按钮");
    EXPECT_EQ(shown.panelWidth, 470);
    EXPECT_EQ(ExtraMealButton(1, true, true).panelWidth, 480);
    EXPECT_EQ(ExtraMealButton(0, false).panelWidth, 260);
    EXPECT_EQ(ExtraMealButton(2, false).hint, "点击增添晚加餐按钮");
    EXPECT_EQ(ExtraMealButton(2, false).caption, "＋");

    // With JC1 and JC3 on, the energy page widens to 1292 with narrow panels. No extra meal gives
    // 780.
    const MealEnergyPageLayout two = SizeMealEnergyPage({true, false, true});
    EXPECT_EQ(two.scrollRange, 1236);
    EXPECT_EQ(two.panel8Width, 1292);
    EXPECT_TRUE(two.narrowPanels);
    EXPECT_EQ(SizeMealEnergyPage({}).panel8Width, 780);

    const MealButtonsLayout none = ArrangeMealButtons({});
    EXPECT_FALSE(none.boxVisible);
    EXPECT_EQ(none.allDayTop, 132);
    // Without extra meals the box is hidden and all-day sits at 132. With JC2 and JC3 their
    // buttons sit 30 apart (124, 154), and all-day moves down by two buttons × 30 = 60, to 192.
    const MealButtonsLayout l = ArrangeMealButtons({false, true, true});
    EXPECT_EQ(l.jcTop[1], 124);
    EXPECT_EQ(l.jcTop[2], 154);
    EXPECT_EQ(l.boxHeight, 68);
    EXPECT_EQ(l.circleHeight, 230);
    EXPECT_EQ(l.allDayTop, 192);
}

// An edit left open on the dish table inside an entry session is posted by PostWorkspaceEdits. The
// table returns to browse and keeps the new amount of 5.
TEST_F(PlanGridsTest, PostWorkspaceEditsPostsPendingRows) {
    fillDay();
    dm->DBTable_MCY0.clearFilter();
    dm->DBTable_MCY0.First();
    const EntrySession entry;
    dm->DBTable_MCY0.Edit();
    dm->DBTable_MCY0.FieldByName("用量").setValue(5.0);
    PostWorkspaceEdits();
    EXPECT_EQ(dm->DBTable_MCY0.State(), DbState::Browse);
    EXPECT_DOUBLE_EQ(dm->DBTable_MCY0.FieldByName("用量").asFloat(), 5.0);
}

// The food table at start: the built-in data of the build's base data.
TEST_F(PlanGridsTest, FoodTableFromTheBaseDataArchives) {
    const QString base = QStringLiteral(SOTRA_BINARY_DIR "/basedata/SdbFile/");
    // Before the archives are copied in, opening fails. Its prompts are cleared so the final check
    // sees only prompts from the unpack and the open.
    EXPECT_FALSE(OpenUserFoodFile());  // no archive yet
    prompts.shown.clear();
    for (const char* f : {"FoodData.pak", "BaseData.pak"})
        ASSERT_TRUE(QFile::copy(base + f, folder.path("SdbFile/") + f));
    // A stale Foods.dat already exists in Temp_ when the unpack runs over that folder.
    folder.write("Temp_/Foods.dat", "stale");

    EXPECT_TRUE(UnpackBaseData());
    EXPECT_TRUE(QFile::exists(folder.path("Temp_/dris.dat")));
    // A remembered user food file is not merged yet.
    options().writeString("SWCFPath", "path", folder.path("UserFile/none.Cfk"));
    ASSERT_TRUE(OpenUserFoodFile());
    DbTable& foods = dm->DBTable_SWCF;
    EXPECT_TRUE(foods.Active());
    // Over 900 rows with 编号 as the first field show the built-in table was loaded. The name list
    // gets one entry per row.
    EXPECT_GT(foods.RecordCount(), 900);
    EXPECT_EQ(foods.FieldNames().first(), "编号");
    LoadWorkingFoodNames();
    EXPECT_EQ(nameLists().FoodNameList.size(), foods.RecordCount());
    EXPECT_TRUE(nameLists().FoodNameList.contains("粗麦粉"));
    EXPECT_TRUE(prompts.shown.isEmpty());
}

}  // namespace
