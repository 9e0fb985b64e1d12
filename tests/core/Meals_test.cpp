/*
 * Tests the meal-entry code against day, library and category files created by the fixture. It
 * covers meal and dish filters on the day tables, header dish rows added before foods, library
 * dishes copied into a meal with scaling and unit conversion, and the library and category files
 * themselves. Tests that filter or insert set the shown day's meal, entry mode or tab before the
 * call, because that state picks the tables and filters. The rows built here link each food to its
 * dish by the meal name followed by the dish name, which is the key the filters match on.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/BusyMarks.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbSession.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "tests/core/DataModuleFixture.h"

namespace {

// Adds dish-library setup to the shared fixture; makeLibrary creates the three library files
// before OpenCyWorkTables opens them, so the rows it appends go into Working/.
struct MealsTest : DataModuleFixture {
    // Day 0 with two breakfast dishes, one lunch dish and their foods.
    void fillDay() {
        openDay(0);
        DbTable& d = dm->DBTable_MCY0;
        DbTable& f = dm->DBTable_CY0;
        addDish(d, "早餐", "白粥");
        addDish(d, "早餐", "馒头");
        addDish(d, "午餐", "米饭");
        // Each link is the meal followed by the dish name. 苹果 hangs under a 午餐食谱 dish that has no
        // row, so it shows only where foods are not narrowed to one dish.
        addFood(f, "大米", "早餐", "早餐白粥");
        addFood(f, "面粉", "早餐", "早餐馒头");
        addFood(f, "粳米", "午餐", "午餐米饭");
        addFood(f, "苹果", "午餐", "午餐午餐食谱");
    }

    // Creates an empty file with the given layout, e.g. Working/CYBaseM.dat, without opening it.
    void createLibraryFile(const QString& folderName, const char* file, const TableLayout& layout) {
        DbSession::createFile(folder.path(folderName + "/" + file), layout.fields);
    }
    // A library dish with its ingredients in Working/, opened as the working copy.
    void makeLibrary(double total) {
        createLibraryFile("Working", "CYBaseM.dat", CYBaseMTable());
        createLibraryFile("Working", "CYBaseS.dat", CYBaseSTable());
        createLibraryFile("Working", "CYBaseT.dat", CYBaseTTable());
        OpenCyWorkTables();
        DbTable& m = dm->DBTable_CyBaseM;
        m.Append();
        m.FieldByName("Name").setValue("番茄炒蛋");
        m.FieldByName("类别").setValue("2");
        // The link is 类别 followed by Name; ingredients join the dish through this same text.
        m.FieldByName("关联").setValue("2番茄炒蛋");
        // 总量 is the reference total: 250 makes the next tests scale by the default CYZL of 100
        // over 250, while 0 leaves the stored amounts alone.
        m.FieldByName("总量").setValue(total);
        m.Post();
        addIngredient("番茄", 200.0, 1.2, 1.0, "蔬菜");
        addIngredient("鸡蛋", 50.0, 2.0, 0.125, "蛋类");
        // This third ingredient carries another dish's link, so entering 番茄炒蛋 must not pick it up.
        addIngredient("别的菜", 10.0, 9.0, 9.0, "其它", "2别的菜");
    }
    void addIngredient(const QString& name, double amount, double energy, double y10, const QString& cat3,
                       const QString& link = "2番茄炒蛋") {
        DbTable& s = dm->DBTable_CyBaseS;
        // The filter is lifted so each new ingredient row is posted into the whole table.
        s.clearFilter();
        s.Append();
        // Every ingredient gets the same BH; entering the dish replaces it with "*", as
        // LibraryDishScaledToTheSetTotal checks.
        s.FieldByName("BH").setValue("1001");
        s.FieldByName("原料名称").setValue(name);
        s.FieldByName("用量").setValue(amount);
        s.FieldByName("Y02").setValue(energy);
        s.FieldByName("Y10").setValue(y10);
        s.FieldByName("关联").setValue(link);
        s.FieldByName("类别3").setValue(cat3);
        s.Post();
    }
};

// --- Meal filters ------------------------------------------------------------------

TEST_F(MealsTest, RestoreMealFiltersByMealTabAndMode) {
    // Each case sets the meal and the mode, then lists the dish names and food names that must
    // remain visible after RestoreMealFilters(0, 0).
    struct Case {
        const char* meal;
        int mode;
        QStringList dishes, foods;
    } cases[] = {
        {"早餐", ListMode, {"白粥", "馒头"}, {"大米", "面粉"}},
        {"早餐", DishMode, {"白粥", "馒头"}, {"大米"}},
        {"午餐", DishMode, {"米饭"}, {"粳米"}},
        {"全日", ListMode, {}, {"大米", "面粉", "粳米", "苹果"}},
    };
    fillDay();
    // In list mode the foods follow the meal only. In dish mode they narrow to the current dish,
    // the first row 白粥, so 面粉 under 馒头 drops out. 全日 in list mode hides every dish and shows all
    // four foods.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meal);
        shownDay().currentMeal = QString::fromUtf8(c.meal);
        shownDay().entryMode = c.mode;
        RestoreMealFilters(0, 0);
        EXPECT_EQ(column(dm->DBTable_MCY0, "饭菜名称"), c.dishes);
        EXPECT_EQ(column(dm->DBTable_CY0, "Name"), c.foods);
    }
    // 全日 in dish mode keeps the dish view and shows the foods of the dish at dishRecNo.
    shownDay().entryMode = DishMode;
    shownDay().currentMeal = "早餐";
    // The breakfast filter comes first, so the dish view that 全日 keeps holds the two breakfast
    // dishes.
    RestoreMealFilters(0, 0);
    shownDay().currentMeal = "全日";
    // The first argument picks the dish by 1-based record number: 2 is 馒头, whose only food is 面粉.
    RestoreMealFilters(2, 1);
    EXPECT_EQ(dm->DBTable_MCY0.RecNo(), 2);
    EXPECT_EQ(column(dm->DBTable_CY0, "Name"), QStringList({"面粉"}));
}

TEST_F(MealsTest, RestoreMealFiltersOnTheSummary) {
    // Tab 7 makes the filters act on DBTable_MCY7 and DBTable_CY7 instead of a day's tables.
    shownDay().currentTab = 7;
    shownDay().entryMode = ListMode;  // the summary is shown in list mode
    ASSERT_TRUE(OpenSummaryTables("Working/", "Sotra7"));
    addDish(dm->DBTable_MCY7, "早餐", "白粥");
    addDish(dm->DBTable_MCY7, "午餐", "米饭");
    addFood(dm->DBTable_CY7, "大米", "早餐", "早餐白粥");
    addFood(dm->DBTable_CY7, "粳米", "午餐", "午餐米饭");
    shownDay().currentMeal = "午餐";
    // On the summary a meal filter narrows only the dishes; both foods stay visible.
    RestoreMealFilters(0, 0);
    EXPECT_EQ(column(dm->DBTable_MCY7, "饭菜名称"), QStringList({"米饭"}));
    EXPECT_EQ(dm->DBTable_CY7.RecordCount(), 2);  // foods unchanged
    // With the lunch dish filter still in place, 全日 shows only the foods under 米饭.
    shownDay().currentMeal = "全日";
    RestoreMealFilters(0, 0);
    EXPECT_EQ(column(dm->DBTable_CY7, "Name"), QStringList({"粳米"}));
    // ClearDayFilters lifts both filters and must leave none of the three busy marks set.
    ClearDayFilters();
    EXPECT_FALSE(dm->DBTable_MCY7.Filtered());
    EXPECT_FALSE(dm->DBTable_CY7.Filtered());
    EXPECT_FALSE(isBusy(BusyMark::ResultRefresh) || isBusy(BusyMark::DishRenameOff) || isBusy(BusyMark::AmountRecalcOff));
}

TEST_F(MealsTest, NamesWithQuotesPercentAndUnderscoreMatchLiterally) {
    openDay(0);
    shownDay().entryMode = DishMode;
    shownDay().currentMeal = "早餐";
    DbTable& d = dm->DBTable_MCY0;
    DbTable& f = dm->DBTable_CY0;
    // The name holds a quote, a percent sign and an underscore. Each decoy differs only where a
    // wildcard or a doubled quote would let a pattern match it as well.
    const QString odd = "O'Brien's 50%_粥";
    addDish(d, "早餐", odd);
    addDish(d, "早餐", "O'Brien's 50%X粥");
    addFood(f, "燕麦", "早餐", "早餐" + odd);
    addFood(f, "陷阱", "早餐", "早餐O'Brien's 50%X粥");
    addFood(f, "陷阱2", "早餐", "早餐O'Brien''s 50%_粥");
    // Dish 1 is the odd name; only 燕麦 carries its exact link, so neither decoy food may show.
    RestoreMealFilters(1, 0);
    EXPECT_EQ(column(f, "Name"), QStringList({"燕麦"}));
    int count = 0;
    EXPECT_TRUE(CountDishName(odd, count));
    EXPECT_EQ(count, 1);
    count = 0;
    // A prefix of the name is not a match: the call returns false.
    EXPECT_FALSE(CountDishName("O'Brien's 50%", count));
    // A quote in the meal name must not break the food filter; no food has that meal, so none
    // remain.
    FilterFoodsByMeal("早'餐");
    EXPECT_EQ(f.RecordCount(), 0);
}

TEST_F(MealsTest, ListModeHeaderIsCreatedOncePerMeal) {
    openDay(0);
    shownDay().entryMode = ListMode;
    shownDay().currentMeal = "午餐";
    DbTable& f = dm->DBTable_CY0;
    // Each header call is made while a food row is being appended, and the row is then cancelled,
    // so only the dish table keeps what AppendMealDishHeader wrote.
    f.Append();
    AppendMealDishHeader();
    f.Cancel();
    f.Append();
    // The second call for the same meal finds the header already present and adds none.
    AppendMealDishHeader();
    f.Cancel();
    // List mode names the header as the meal plus 食谱** and links it as the meal plus that name.
    EXPECT_EQ(column(dm->DBTable_MCY0, "饭菜名称"), QStringList({"午餐食谱**"}));
    EXPECT_EQ(column(dm->DBTable_MCY0, "关联"), QStringList({"午餐午餐食谱**"}));
    EXPECT_EQ(column(dm->DBTable_MCY0, "餐别"), QStringList({"午餐"}));
    // The header rows wait for their food: the caller's entry ends the hold.
    EXPECT_TRUE(isBusy(BusyMark::DishRenameOff));
    FoodEntered();
    EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
}

TEST_F(MealsTest, DishModeHeaderIsAddedForEveryFreeFood) {
    openDay(0);
    shownDay().entryMode = DishMode;
    shownDay().currentMeal = "晚餐";
    DbTable& f = dm->DBTable_CY0;
    // Each of the two free food rows in dish mode gets its own header, unlike in list mode.
    for (int i = 0; i < 2; ++i) {
        f.Append();
        AppendMealDishHeader();
        f.Cancel();
    }
    // A food row that already has its meal needs no header.
    addFood(f, "米饭", "晚餐", "晚餐晚餐食谱");
    f.clearFilter();
    f.Last();
    // The last row is 米饭, whose meal is already set, so this call adds nothing and two headers
    // remain.
    AppendMealDishHeader();
    dm->DBTable_MCY0.clearFilter();
    // Dish-mode headers carry no ** mark.
    EXPECT_EQ(fileColumn(dm->DBTable_MCY0, "饭菜名称"), QStringList({"晚餐食谱", "晚餐食谱"}));
    FoodEntered();  // as the caller does once the food is in
}

// --- Library dishes into a meal -------------------------------------------------------

TEST_F(MealsTest, LibraryDishScaledToTheSetTotal) {
    openDay(0);
    // With a total of 250 and CYZL at 100, the factor is 100 / 250 = 0.4: 200 becomes 80, 50
    // becomes 20, Y10 1.0 becomes 0.4 and 0.125 becomes 0.05.
    makeLibrary(250);
    shownDay().entryMode = DishMode;
    shownDay().currentMeal = "午餐";
    int recalcs = 0;
    // RecalcDayFoods is swapped for a counter, so the test can see that entering a dish asks for
    // exactly one recalculation.
    dm->RecalcDayFoods = [&](ProgressSink*) { ++recalcs; };
    EnterLibraryDish("番茄炒蛋", "2", nullptr, 0);  // [CYBase] CYZL defaults to 100: factor 0.4

    DbTable& d = dm->DBTable_MCY0;
    EXPECT_EQ(fileColumn(d, "饭菜名称"), QStringList({"番茄炒蛋"}));
    EXPECT_EQ(fileColumn(d, "关联"), QStringList({"午餐番茄炒蛋"}));
    DbTable& f = dm->DBTable_CY0;
    f.clearFilter();
    EXPECT_EQ(column(f, "Name"), QStringList({"番茄", "鸡蛋"}));
    EXPECT_EQ(column(f, "用量"), QStringList({"80", "20"}));
    EXPECT_EQ(column(f, "Y02"), QStringList({"0", "1"}));  // 0.48 below a half, 0.8 up
    EXPECT_EQ(column(f, "Y10"), QStringList({"0.4", "0.05"}));
    // The copied foods drop the library BH for "*", and 类别 is taken from the ingredient's 类别3.
    EXPECT_EQ(column(f, "BH"), QStringList({"*", "*"}));
    EXPECT_EQ(column(f, "类别"), QStringList({"蔬菜", "蛋类"}));
    // Meal and link come from the shown meal, so the dish link becomes 午餐番茄炒蛋 whatever the library
    // link was.
    EXPECT_EQ(column(f, "餐别"), QStringList({"午餐", "午餐"}));
    EXPECT_EQ(column(f, "关联"), QStringList({"午餐番茄炒蛋", "午餐番茄炒蛋"}));
    EXPECT_EQ(recalcs, 1);
    // ReadSaveAlter(0) returning 1 shows that day 0 is marked as changed.
    EXPECT_EQ(ReadSaveAlter(0), 1);
    EXPECT_FALSE(isBusy(BusyMark::ResultRefresh) || isBusy(BusyMark::DishRenameOff) || isBusy(BusyMark::AmountRecalcOff));
    // Every Disable call on the view must be paired with an Enable.
    EXPECT_EQ(view.calls.count("Disable"), view.calls.count("Enable"));
}

TEST_F(MealsTest, LibraryDishWithoutTotalKeepsItsAmounts) {
    openDay(0);
    // A total of 0 means no scaling at all, even with CYZL set to 300: the stored 200 and 50 come
    // through.
    makeLibrary(0);
    shownDay().currentMeal = "早餐";
    ASSERT_TRUE(WriteOptionString("CYBase", "CYZL", "300"));
    EnterLibraryDish("番茄炒蛋", "2", nullptr, 0);
    DbTable& f = dm->DBTable_CY0;
    f.clearFilter();
    EXPECT_EQ(column(f, "用量"), QStringList({"200", "50"}));
}

// The library keeps grams; a day counted in another unit gets its own amounts.
TEST_F(MealsTest, LibraryAmountsTurnIntoTheDaysWeightUnit) {
    // Amounts are divided by the grams in one unit: 200 g is 0.2 kg, 200 / 50 = 4 两 and 200 / 500
    // = 0.4 斤.
    const struct {
        const char* unit;
        QStringList amounts;  // of 200 g and 50 g
    } cases[] = {{"g", {"200", "50"}}, {"kg", {"0.2", "0.05"}}, {"两", {"4", "1"}}, {"斤", {"0.4", "0.1"}}};
    openDay(0);
    makeLibrary(250);
    for (const auto& c : cases) {
        // Both tables are emptied so each unit starts from a blank day.
        dm->DBTable_CY0.EmptyTable();
        dm->DBTable_MCY0.EmptyTable();
        // The unit is read from the current day's ini file, section 重量单位, key Name.
        IniFile(CurrentDayIniPath()).writeString("重量单位", "Name", QString::fromUtf8(c.unit));
        shownDay().currentMeal = "早餐";
        // With the last argument 1 the amounts come out unscaled although the total is 250, so
        // only the unit conversion shows in them.
        EnterLibraryDish("番茄炒蛋", "2", nullptr, 1);
        DbTable& f = dm->DBTable_CY0;
        f.clearFilter();
        EXPECT_EQ(column(f, "用量"), c.amounts) << c.unit;
    }
}

TEST_F(MealsTest, UnknownLibraryDishWritesNothingButStillMarksTheChange) {
    openDay(0);
    makeLibrary(250);
    // An ingredient that belongs to no dish: an empty link must not pick it up.
    addIngredient("无主原料", 10.0, 5.0, 1.0, "其它", "");
    int recalcs = 0;
    dm->RecalcDayFoods = [&](ProgressSink*) { ++recalcs; };
    shownDay().entryMode = DishMode;
    shownDay().currentMeal = "午餐";
    // Mode "2" with a name that is not in the library adds no dish and no food, yet the
    // recalculation and the change mark still happen once.
    EnterLibraryDish("不存在", "2", nullptr, 1);
    dm->DBTable_MCY0.clearFilter();
    EXPECT_EQ(dm->DBTable_MCY0.RecordCount(), 0);
    dm->DBTable_CY0.clearFilter();
    EXPECT_EQ(dm->DBTable_CY0.RecordCount(), 0);
    EXPECT_EQ(recalcs, 1);
    EXPECT_EQ(ReadSaveAlter(0), 1);

    // Replacing the current dish by an unknown one leaves it and its foods alone.
    addDish(dm->DBTable_MCY0, "午餐", "米饭");
    addFood(dm->DBTable_CY0, "粳米", "午餐", "午餐米饭");
    RestoreMealFilters(1, 0);
    // Mode "1" with an unknown name would replace dish 1, 米饭; the dish, its link and its food must
    // all stay as they were.
    EnterLibraryDish("不存在", "1", nullptr, 1);
    dm->DBTable_MCY0.clearFilter();
    EXPECT_EQ(fileColumn(dm->DBTable_MCY0, "关联"), QStringList({"午餐米饭"}));
    dm->DBTable_CY0.clearFilter();
    EXPECT_EQ(column(dm->DBTable_CY0, "Name"), QStringList({"粳米"}));
}

// Mode "1" gives the current dish row a library dish: the foods already under
// that dish stay and follow it to the new link, next to the library's ingredients.
TEST_F(MealsTest, ReplacedDishKeepsItsFoodsUnderTheNewLink) {
    openDay(0);
    makeLibrary(250);
    shownDay().entryMode = DishMode;
    shownDay().currentMeal = "午餐";
    DbTable& d = dm->DBTable_MCY0;
    DbTable& f = dm->DBTable_CY0;
    addDish(d, "午餐", "午餐食谱");
    addDish(d, "午餐", "米饭");
    addFood(f, "苹果", "午餐", "午餐午餐食谱");
    addFood(f, "粳米", "午餐", "午餐米饭");
    // Dish 1, 午餐食谱, becomes current, and only its food 苹果 shows.
    RestoreMealFilters(1, 0);
    ASSERT_EQ(column(f, "Name"), QStringList({"苹果"}));

    // The current dish row is renamed in place, keeping its position before 米饭, and its link
    // becomes 午餐番茄炒蛋.
    EnterLibraryDish("番茄炒蛋", "1", nullptr, 1);

    EXPECT_EQ(fileColumn(d, "饭菜名称"), QStringList({"番茄炒蛋", "米饭"}));
    EXPECT_EQ(fileColumn(d, "关联"), QStringList({"午餐番茄炒蛋", "午餐米饭"}));
    // The food grid shows the dish with everything under it.
    EXPECT_EQ(column(f, "Name"), QStringList({"苹果", "番茄", "鸡蛋"}));
    // Every food row hangs under a dish that exists; the other dish keeps its food.
    // (Reading the dish file scrolls the dish table, which filters the foods again.)
    const QStringList links = fileColumn(d, "关联");
    f.clearFilter();
    for (const QString& link : column(f, "关联")) EXPECT_TRUE(links.contains(link)) << link.toStdString();
    // In unfiltered order, 苹果 is relinked in place, 粳米 stays under 米饭, and the two library
    // ingredients are appended at the end.
    EXPECT_EQ(column(f, "关联"), QStringList({"午餐番茄炒蛋", "午餐米饭", "午餐番茄炒蛋", "午餐番茄炒蛋"}));
}

// --- Dish library tables ---------------------------------------------------------------

TEST_F(MealsTest, FilterDishCategory) {
    createLibraryFile("Working", "CYBaseM.dat", CYBaseMTable());
    OpenCyWorkTables();
    DbTable& m = dm->DBTable_CyBaseM;
    m.clearFilter();
    // The 13 shows that the filter compares the whole category text and does not match a
    // substring.
    for (const char* c : {"3", "13", "3", "1"}) {
        m.Append();
        m.FieldByName("Name").setValue(QString("菜") + c);
        m.FieldByName("类别").setValue(c);
        m.Post();
    }
    FilterDishCategory(3);
    EXPECT_EQ(column(m, "类别"), QStringList({"3", "3"}));
    // 16 lifts the category filter, and all four rows come back.
    FilterDishCategory(16);
    EXPECT_EQ(m.RecordCount(), 4);
}

TEST_F(MealsTest, OpenCyLibFilesNeedsAllThree) {
    createLibraryFile("CYLib", "CYBaseM.Dat", CYBaseMTable());
    createLibraryFile("CYLib", "CYBaseS.Dat", CYBaseSTable());
    // With CYBaseT missing the call fails, but the two files that do exist are still opened.
    EXPECT_FALSE(OpenCyLibFiles("CYBaseM.Dat", "CYBaseS.Dat", "CYBaseT.Dat"));
    EXPECT_TRUE(dm->DBTable_CyBaseM.Active());
    EXPECT_TRUE(dm->DBTable_CyBaseS.Active());
    EXPECT_FALSE(dm->DBTable_CyBaseT.Active());
    OpenCyBaseT("CYLib/");  // created when missing
    EXPECT_TRUE(dm->DBTable_CyBaseT.Active());
    EXPECT_TRUE(OpenCyLibFiles("CYBaseM.Dat", "CYBaseS.Dat", "CYBaseT.dat"));
}

TEST_F(MealsTest, WorkingCopyIsTakenFromCYLib) {
    createLibraryFile("CYLib", "CYBaseM.dat", CYBaseMTable());
    createLibraryFile("CYLib", "CYBaseS.dat", CYBaseSTable());
    createLibraryFile("CYLib", "CYBaseT.dat", CYBaseTTable());
    // The category file is written into CYLib/ as well, so the refresh has one to copy.
    ASSERT_TRUE(ResetCategoryCaptions("CYLib/"));
    {
        DbTable m;
        m.setFolder("CYLib/");
        m.setTableName("CYBaseM.dat");
        m.Open();
        m.Append();
        m.FieldByName("Name").setValue("红烧肉");
        m.FieldByName("类别").setValue("1");
        m.Post();
    }
    // RefreshCyWorkCopy copies the CYLib files and CyButton.lbs into Working/ and reopens the
    // library table from there, which is why its path and its rows are checked.
    RefreshCyWorkCopy();
    EXPECT_TRUE(QFile::exists(folder.path("Working/CYBaseM.dat")));
    EXPECT_TRUE(QFile::exists(folder.path("Working/CyButton.lbs")));
    EXPECT_EQ(dm->DBTable_CyBaseM.filePath(), folder.path("Working/CYBaseM.dat"));
    EXPECT_EQ(column(dm->DBTable_CyBaseM, "Name"), QStringList({"红烧肉"}));
    EXPECT_TRUE(dm->DBTable_CyBaseS.Active());
}

TEST_F(MealsTest, UserDishNameTableIsCreatedWhenMissing) {
    OpenUserCYName();
    ASSERT_TRUE(dm->DBTable_CYName.Active());
    // The created table has exactly these fields, in this order.
    EXPECT_EQ(dm->DBTable_CYName.FieldNames(), QStringList({"Name", "类别", "总量", "Bj"}));
}

TEST_F(MealsTest, BackupDishLibraryPacksTheLibraryAndReportsFailure) {
    createLibraryFile("CYLib", "CYBaseM.dat", CYBaseMTable());
    createLibraryFile("CYLib", "CYBaseS.dat", CYBaseSTable());
    ASSERT_TRUE(ResetCategoryCaptions("CYLib/"));
    // On success the archive can be read by ReadArchiveInfo and no prompt is shown.
    EXPECT_TRUE(BackupDishLibrary(folder.path("lib.Cys")));
    QStringList files;
    QString title;
    ASSERT_TRUE(dm->BackupFile1.ReadArchiveInfo(folder.path("lib.Cys"), files, title));
    EXPECT_TRUE(prompts.shown.isEmpty());

    // A path inside a missing folder makes the save fail: false is returned and the error prompt
    // is shown.
    EXPECT_FALSE(BackupDishLibrary(folder.path("no/such/folder/lib.Cys")));
    EXPECT_TRUE(prompts.showedText("保存失败 Erroe: 1013"));
}

// --- Category file ------------------------------------------------------------------------

TEST_F(MealsTest, CategoryFileLayoutAndLookups) {
    ASSERT_TRUE(ResetCategoryCaptions("CYLib/"));
    // The file is GBK text with CRLF line ends: a [CYButton] header, a blank line, then two lines
    // per category, [n] and Caption=, for 1 to 16. That puts [16] at index 2 + 15 × 2 = 32.
    const QStringList lines = fromGbk(folder.read("CYLib/CyButton.lbs")).split("\r\n");
    ASSERT_GE(lines.size(), 34);
    EXPECT_EQ(lines[0], "[CYButton]");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "[1]");
    EXPECT_EQ(lines[3], "Caption=面点主食类");
    EXPECT_EQ(lines[32], "[16]");
    EXPECT_EQ(lines[33], "Caption=");

    // Indexes are the [n] section numbers, and an empty caption matches the first empty section,
    // 10.
    EXPECT_EQ(CategoryIndexOf("荤菜类"), 1);
    EXPECT_EQ(CategoryIndexOf("其它"), 9);
    EXPECT_EQ(CategoryIndexOf(""), 10);  // the first empty caption
    EXPECT_EQ(CategoryIndexOf("没有"), -1);
    EXPECT_EQ(CategoryCaptionOf("2"), "素菜类");
    EXPECT_EQ(CategoryCaptionOf("15"), "");

    // The working copy wins over the master.
    ASSERT_TRUE(CreateCategoryFile("Working/"));
    EXPECT_EQ(CategoryIndexOf("荤菜类"), -1);
    EXPECT_EQ(CategoryIndexOf(""), 0);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(MealsTest, MissingCategoryFileIsReported) {
    // With no category file anywhere, the lookup returns -1 and shows the missing-file prompt.
    EXPECT_EQ(CategoryIndexOf("荤菜类"), -1);
    EXPECT_TRUE(prompts.showedText("CyButton.lbs 文件丢失.[Error 001]"));
    EXPECT_EQ(CategoryCaptionOf("1"), "");
}

TEST_F(MealsTest, MenuItemsOfTheGrids) {
    // Each menu item is logged as its name followed by 0 or 1 for its enabled state; the two calls
    // make eleven log entries in all.
    EnableDishMenuItems(false);
    EnableFoodMenuItems(true);
    EXPECT_TRUE(view.called("Menu N1_ToCY 0"));
    EXPECT_TRUE(view.called("Menu N2_ToSc 1"));
    EXPECT_EQ(view.calls.size(), 11);
}

}  // namespace
