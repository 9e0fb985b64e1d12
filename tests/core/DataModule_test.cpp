/*
 * Tests of TDataModule1 through the shared fixture, in four groups. The library dish group covers
 * total sums, rounding and selling price, adding picked foods as ingredients, and renaming a dish
 * along with its links. The day menu group covers renaming, empty names, food filtering as the
 * dish cursor moves, and summary tables. Amount entry and food picks in list mode come next. The
 * last tests cover finding a person by name, the module's global instance and the user dialogs'
 * captions.
 */
#include "core/BusyMarks.h"
#include "core/DataModule.h"

#include <gtest/gtest.h>

#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbSession.h"
#include "platform/IniFile.h"
#include "tests/core/DataModuleFixture.h"

namespace {

// Unlike openEmptyDishLibrary, makeLibrary applies no layout; the tables are created with the
// layouts they already hold.
struct DataModuleTest : DataModuleFixture {
    // An open dish library in Working/ with one dish of category 1.
    void makeLibrary() {
        for (DbTable* t : {&dm->DBTable_CyBaseM, &dm->DBTable_CyBaseS, &dm->DBTable_CyBaseT}) {
            t->setFolder("Working/");
        }
        dm->DBTable_CyBaseM.setTableName("CYBaseM.dat");
        dm->DBTable_CyBaseS.setTableName("CYBaseS.dat");
        dm->DBTable_CyBaseT.setTableName("CYBaseT.dat");
        for (DbTable* t : {&dm->DBTable_CyBaseM, &dm->DBTable_CyBaseS, &dm->DBTable_CyBaseT}) {
            t->CreateTable();
            t->Open();
        }
        addLibraryDish("红烧肉", 1);
        shownDay().currentDishCategory = 1;
        // The category captions are reset after the dish is added and category 1 is made current.
        ASSERT_TRUE(ResetCategoryCaptions("Working/"));
    }
    void addLibraryDish(const QString& name, int category) {
        DbTable& m = dm->DBTable_CyBaseM;
        m.Append();
        m.FieldByName("Name").setValue(name);
        m.FieldByName("类别").setValue(QString::number(category));
        // The key is the category number plus the name, e.g. "1" + "红烧肉" = "1红烧肉"; ingredient rows
        // carry the same key.
        m.FieldByName("关联").setValue(QString::number(category) + name);
        // A 45 % margin makes the price divisor 1 − 0.45 = 0.55.
        m.FieldByName("毛利率").setValue(45);
        m.Post();
    }
    void addIngredient(const QString& link, const QString& name, QVariant amount, QVariant price,
                       QList<std::pair<int, double>> nutrients = {}, const QString& bh = "1001") {
        DbTable& s = dm->DBTable_CyBaseS;
        s.Append();
        s.FieldByName("BH").setValue(bh);
        s.FieldByName("原料名称").setValue(name);
        s.FieldByName("用量").setValue(amount);
        s.FieldByName("单价").setValue(price);
        s.FieldByName("关联").setValue(link);
        s.FieldByName("类别").setValue("1");
        // Each pair sets nutrient n through nutrientFieldName, which the totals then sum into the
        // dish's matching field.
        for (const auto& [n, v] : nutrients) s.FieldByName(nutrientFieldName(n)).setValue(v);
        s.Post();
    }
    QString dishField(const QString& f) { return dm->DBTable_CyBaseM.FieldByName(f).asString(); }

    void openListCx() {
        DbTable& cx = dm->DBTable_CX;
        cx.setFolder("SdbFile/");
        cx.setTableName("ListCx.dat");
        cx.CreateTable();
        cx.Open();
    }
    void pick(const QString& bh, const QString& name, const QString& cat3) {
        DbTable& cx = dm->DBTable_CX;
        cx.Append();
        cx.FieldByName("BH").setValue(bh);
        cx.FieldByName("Name").setValue(name);
        cx.FieldByName("类别3").setValue(cat3);
        cx.Post();
    }
};

// --- Library dish totals -------------------------------------------------------

TEST_F(DataModuleTest, OneIngredientGivesItsValuesRoundedByClass) {
    makeLibrary();
    // Limits the ingredient view to this dish's key, so RecalcDishTotals sums only its rows.
    dm->DBTable_CyBaseS.setFilter(DbFilter::Equal("关联", "1红烧肉"));
    // Y02 whole number with halves to even, Y10 two decimals, Y01 one decimal.
    addIngredient("1红烧肉", "猪肉", 150.0, 20.0, {{1, 1.25}, {2, 2.5}, {10, 0.125}, {38, 7.04}});
    dm->RecalcDishTotals();
    EXPECT_EQ(dishField("总量"), "150");
    EXPECT_EQ(dishField("Y01"), "1.3");
    EXPECT_EQ(dishField("Y02"), "2");
    EXPECT_EQ(dishField("Y10"), "0.13");
    // Y38 comes out as a whole number: 7.04 gives "7".
    EXPECT_EQ(dishField("Y38"), "7");
    // 150 g at 20 per kg: 3.0 / 0.55 = 5.4545...
    EXPECT_EQ(dishField("售价"), "5.45");
    // An emptied margin box: no price beside it.
    DbTable& m = dm->DBTable_CyBaseM;
    m.Edit();
    m.FieldByName("毛利率").clear();
    m.Post();
    // With the margin box cleared, the price is recomputed to an empty text.
    dm->RecalcDishTotals();
    EXPECT_EQ(dishField("售价"), "");
}

TEST_F(DataModuleTest, TotalsSumEveryIngredientAndSkipRowsWithoutCodeOrName) {
    makeLibrary();
    dm->DBTable_CyBaseS.setFilter(DbFilter::Equal("关联", "1红烧肉"));
    addIngredient("1红烧肉", "猪肉", 100.0, {}, {{2, 3.5}});
    addIngredient("1红烧肉", "酱油", 10.0, {}, {{2, 1.0}});
    // This row has a name but an empty code, so its 99 g and price are skipped: the total is 100 +
    // 10 = 110 and Y02 is 3.5 + 1.0 = 4.5.
    addIngredient("1红烧肉", "无编号", 99.0, 5.0, {{2, 100.0}}, "");
    // The cursor is placed on row 2 to check that the recalculation puts it back there.
    dm->DBTable_CyBaseS.setRecNo(2);
    dm->RecalcDishTotals();
    EXPECT_EQ(dishField("总量"), "110");
    EXPECT_EQ(dishField("Y02"), "4");           // 4.5 rounds to even
    EXPECT_EQ(dishField("售价"), "0");          // no price on any counted row
    EXPECT_EQ(dm->DBTable_CyBaseS.RecNo(), 2);  // the ingredient grid stays where it was
}

TEST_F(DataModuleTest, PriceFormula) {
    struct Case {
        double cost;
        int margin;
        const char* price;
    } cases[] = {
        {200 * 10.0, 45, "3.64"},  // 2 / 0.55 = 3.6363...
        {0, 45, "0"},
        {1000, 0, "1"},
        {2500, 50, "5"},
        {1000, 99, "100"},
        {1000, 100, ""},  // no price exists at 100 % or more
        {1000, 150, ""},
    };
    // Cost is read per kilogram over the grams: 2500 gives 2.5, and at 50 % that is 2.5 / 0.5 = 5;
    // at 99 % 1000 gives 1 / 0.01 = 100.
    for (const Case& c : cases)
        EXPECT_EQ(TDataModule1::DishPriceText(c.cost, c.margin), QString::fromUtf8(c.price))
            << c.cost << " " << c.margin;
}

TEST_F(DataModuleTest, PickedFoodBecomesIngredientOfTheCurrentDishAndTotalsFollow) {
    makeLibrary();
    openListCx();
    pick("2001", "鸡蛋", "蛋类");
    dm->DBTable_CyBaseS.setFilter(DbFilter::Equal("关联", "1红烧肉"));
    shownDay().currentDishCategory = 1;
    // The picked row is copied from ListCx into the ingredients, taking category 1 and the current
    // dish's key "1红烧肉".
    dm->Page_AddCY(1);
    DbTable& s = dm->DBTable_CyBaseS;
    ASSERT_EQ(s.RecordCount(), 1);
    EXPECT_EQ(s.FieldByName("原料名称").asString(), "鸡蛋");
    EXPECT_EQ(s.FieldByName("类别3").asString(), "蛋类");
    EXPECT_EQ(s.FieldByName("类别").asString(), "1");
    EXPECT_EQ(s.FieldByName("关联").asString(), "1红烧肉");
    EXPECT_EQ(dishField("售价"), "0");  // totals were recomputed (no amount yet)
}

// --- Library dish rename --------------------------------------------------------

TEST_F(DataModuleTest, LibraryRenameToANameUsedInAnotherCategoryIsRefused) {
    makeLibrary();
    // This row puts the name "鱼香肉丝" under category 3's key, so renaming the category-1 dish to it
    // must be refused.
    addIngredient("3鱼香肉丝", "猪肉", 100.0, {});
    addIngredient("1红烧肉", "五花肉", 100.0, {});
    DbTable& m = dm->DBTable_CyBaseM;
    windowMessages().dishNameState = 0;  // the library was edited before
    m.First();
    m.Edit();
    m.FieldByName("Name").setValue("鱼香肉丝");
    EXPECT_EQ(dm->DBTable_CyBaseMNameChange(), TDataModule1::DishRename::Refused);
    // A refused rename cancels the edit: the table returns to Browse and the old name comes back.
    EXPECT_EQ(m.State(), DbState::Browse);
    EXPECT_EQ(m.FieldByName("Name").asString(), "红烧肉");
    EXPECT_TRUE(prompts.showedText("在“荤素菜类”中，已有相同菜肴名，不能重复录入。"));
    EXPECT_EQ(windowMessages().dishNameState, 0);  // still changed: closing asks to save
}

TEST_F(DataModuleTest, LibraryRenameRelinksIngredientsAndTexts) {
    makeLibrary();
    addIngredient("1红烧肉", "五花肉", 100.0, {});
    addIngredient("1红烧肉", "冰糖", 10.0, {});
    addIngredient("2清炒菜心", "菜心", 200.0, {});
    DbTable& t = dm->DBTable_CyBaseT;
    t.Append();
    t.FieldByName("关联").setValue("1红烧肉");
    t.Post();
    DbTable& m = dm->DBTable_CyBaseM;
    m.First();
    m.Edit();
    // The margin set in the same edit must survive the rename.
    m.FieldByName("毛利率").setValue(60);  // the margin its price was made with
    m.FieldByName("Name").setValue("东坡肉");
    EXPECT_EQ(dm->DBTable_CyBaseMNameChange(), TDataModule1::DishRename::Done);
    m.Post();
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_EQ(m.FieldByName("关联").asString(), "1东坡肉");
    EXPECT_EQ(m.FieldByName("毛利率").asInteger(), 60);
    DbTable& s = dm->DBTable_CyBaseS;
    EXPECT_EQ(column(s, "原料名称"), QStringList({"五花肉", "冰糖"}));  // filtered to the new key
    // Both rows keyed "1红烧肉" are rewritten to "1东坡肉", while the other dish's "2清炒菜心" row is left
    // alone.
    EXPECT_EQ(fileColumn(s, "关联"), QStringList({"1东坡肉", "1东坡肉", "2清炒菜心"}));
    // The text table's row follows the new key too.
    EXPECT_EQ(fileColumn(t, "关联"), QStringList({"1东坡肉"}));
}

TEST_F(DataModuleTest, DishNameExistsGivesTheCaptionOfTheCategoryFound) {
    makeLibrary();
    addIngredient("12特色汤", "骨头", 100.0, {});
    // The dish is found under key "12特色汤", and the caption reported is read from section "13" of
    // CyButton.lbs.
    ASSERT_TRUE(IniFile(folder.path("Working/CyButton.lbs")).writeString("13", "Caption", "自定义"));
    QString name = "特色汤";
    EXPECT_TRUE(dm->DishNameExists(name, 1));
    EXPECT_EQ(name, "自定义");
    name = "没有的菜";
    EXPECT_FALSE(dm->DishNameExists(name, 1));
    // A name not found is still replaced, here by "荤菜类"; an empty name stays empty and is not
    // found.
    EXPECT_EQ(name, "荤菜类");
    name = "";
    EXPECT_FALSE(dm->DishNameExists(name, 1));
    EXPECT_EQ(name, "");
}

// --- Day menu ---------------------------------------------------------------------

TEST_F(DataModuleTest, RenamingADayDishMovesItsFoodRows) {
    openDay(0);
    shownDay().entryMode = DishMode;
    shownDay().currentMeal = "早餐";
    DbTable& dish = dm->DBTable_MCY0;
    DbTable& food = dm->DBTable_CY0;
    addDish(dish, "早餐", "白粥");
    addDish(dish, "早餐", "馒头");
    addFood(food, "大米", "早餐", "早餐白粥");
    addFood(food, "面粉", "早餐", "早餐馒头");
    addFood(food, "小米", "早餐", "早餐白粥");
    dish.First();
    dish.Edit();
    // The handler runs as soon as the field is set, without a Post: the edit ends, the key becomes
    // meal + new name, and the food rows with the old key move over.
    dish.FieldByName("饭菜名称").setValue("杂粮粥");
    EXPECT_EQ(dish.State(), DbState::Browse);
    EXPECT_EQ(dish.FieldByName("关联").asString(), "早餐杂粮粥");
    EXPECT_EQ(dm->currentDishName, "杂粮粥");
    food.clearFilter();
    EXPECT_EQ(column(food, "关联"), QStringList({"早餐杂粮粥", "早餐馒头", "早餐杂粮粥"}));
    // The day is marked changed, and every disabling of the workspace controls is matched by an
    // enable.
    EXPECT_EQ(ReadSaveAlter(0), 1);
    EXPECT_TRUE(view.called("Disable"));
    EXPECT_EQ(view.calls.count("Disable"), view.calls.count("Enable"));
}

TEST_F(DataModuleTest, RenamingADishWhoseKeyDoesNotChangeEnds) {
    openDay(0);
    shownDay().entryMode = DishMode;
    shownDay().currentMeal = "午餐";
    DbTable& dish = dm->DBTable_MCY0;
    // The dish starts with no meal and no key; setting the same name fills both from the current
    // meal, giving "午餐" + "米饭".
    addDish(dish, "", "米饭", "");  // no meal and no key yet
    addFood(dm->DBTable_CY0, "大米", "", "午餐米饭");
    dish.First();
    dish.Edit();
    dish.FieldByName("饭菜名称").setValue("米饭");
    EXPECT_EQ(dish.FieldByName("关联").asString(), "午餐米饭");
    EXPECT_EQ(dish.FieldByName("餐别").asString(), "午餐");
}

TEST_F(DataModuleTest, ADishPostedWithAnEmptyNameDisappears) {
    openDay(0);
    DbTable& dish = dm->DBTable_MCY0;
    addDish(dish, "早餐", "白粥");
    // With an entry session open, posting a dish row without a name drops that row.
    const EntrySession entry;
    dish.Append();
    dish.FieldByName("餐别").setValue("早餐");
    dish.Post();
    EXPECT_EQ(column(dish, "饭菜名称"), QStringList({"白粥"}));
}

TEST_F(DataModuleTest, DishScrollFiltersFoodsInDishModeOnly) {
    openDay(0);
    DbTable& dish = dm->DBTable_MCY0;
    DbTable& food = dm->DBTable_CY0;
    addDish(dish, "早餐", "白粥");
    addDish(dish, "午餐", "米饭");
    addFood(food, "大米", "早餐", "早餐白粥");
    addFood(food, "粳米", "午餐", "午餐米饭");
    shownDay().entryMode = DishMode;
    // In dish mode, moving to record 2 filters the foods to its key "午餐米饭" and remembers the
    // record number.
    dish.setRecNo(2);
    EXPECT_EQ(column(food, "Name"), QStringList({"粳米"}));
    EXPECT_EQ(shownDay().currentDishRecNo, 2);
    EXPECT_TRUE(view.called("DishGridOptions"));

    // The category view (page 1) marks the refresh busy and leaves the foods alone.
    shownDay().leftPage = 1;
    dish.setRecNo(1);
    // On the category page the dish move marks the result refresh busy instead of refiltering the
    // foods.
    EXPECT_TRUE(isBusy(BusyMark::ResultRefresh));
    EXPECT_EQ(column(food, "Name"), QStringList({"粳米"}));

    shownDay().leftPage = 0;
    shownDay().entryMode = ListMode;
    // In list mode the dish cursor leaves the food filter as it was.
    dish.setRecNo(1);
    EXPECT_EQ(column(food, "Name"), QStringList({"粳米"}));
}

TEST_F(DataModuleTest, SummaryDishWithoutKeyShowsRowsWithASingleBlank) {
    // Summary tables use day number 7 (MCY7 and CY7).
    ASSERT_TRUE(OpenSummaryTables("Working/", "Sotra7"));
    DbTable& dish = dm->DBTable_MCY7;
    DbTable& food = dm->DBTable_CY7;
    addFood(food, "大米", "早餐", " ");
    addFood(food, "面粉", "早餐", "早餐馒头");
    addFood(food, "无链", "早餐", "");
    shownDay().entryMode = DishMode;
    addDish(dish, "早餐", "散装", "");
    addDish(dish, "早餐", "馒头");
    dish.First();
    // A dish with an empty key shows only foods whose key is exactly one blank, so the "" row
    // stays hidden.
    EXPECT_EQ(column(food, "Name"), QStringList({"大米"}));
    dish.Next();
    EXPECT_EQ(column(food, "Name"), QStringList({"面粉"}));

    // While the summary is being built nothing is filtered.
    food.clearFilter();
    // While the SummaryBuilding mark is held, dish moves apply no filter, so all 3 rows are seen.
    const BusyScope building(BusyMark::SummaryBuilding);
    dish.First();
    EXPECT_EQ(food.RecordCount(), 3);
}

TEST_F(DataModuleTest, AmountWithoutFoodNameIsRefused) {
    openDay(0);
    int recalcs = 0;
    // The food recalculation is replaced by a counter so the test can see it was never reached.
    dm->RecalcCurrentFood = [&](const QString&) {
        ++recalcs;
        return true;
    };
    view.columnTitle = "菜肴配料";
    DbTable& food = dm->DBTable_CY0;
    food.Append();
    food.FieldByName("用量").setValue(50.0);
    // The warning quotes the grid's column title: "菜肴配料" + "不能空缺！".
    EXPECT_TRUE(prompts.showedText("菜肴配料不能空缺！"));
    EXPECT_EQ(recalcs, 0);
}

TEST_F(DataModuleTest, AmountChangeRecomputesAndMovesOn) {
    shownDay().entryMode = ListMode;
    openDay(0);
    // An empty ListCx file is made for the routines that read it.
    DbSession::createFile(folder.path("SdbFile/ListCx.dat"), ListCxTable().fields);
    shownDay().currentMeal = "全日";
    // The weight unit from the day's settings is what RecalcCurrentFood receives: "g".
    IniFile(DayIniPath(0)).writeString("重量单位", "Name", "g");
    QStringList units;
    dm->RecalcCurrentFood = [&](const QString& u) {
        units << u;
        return true;
    };
    DbTable& food = dm->DBTable_CY0;
    addFood(food, "大米", "早餐", "早餐早餐食谱**");
    addFood(food, "小米", "早餐", "早餐早餐食谱**");

    food.First();
    food.Edit();
    food.FieldByName("用量").setValue(80.0);
    EXPECT_EQ(units, QStringList({"g"}));
    // After the amount is accepted, the cursor goes to the next row, its amount column is selected
    // and further recalculation is held off.
    EXPECT_EQ(food.RecNo(), 2);  // on to the next row's amount
    EXPECT_TRUE(view.called("SelectColumn 1"));
    EXPECT_TRUE(isBusy(BusyMark::AmountRecalcOff));
    EXPECT_EQ(ReadSaveAlter(0), 1);

    // UserMovedOn is called before row 2's edit, which this time recalculates, so units grows to
    // 2.
    dm->UserMovedOn();
    food.Edit();
    food.FieldByName("用量").setValue(60.0);
    EXPECT_EQ(units.size(), 2);
    // An amount entered on the last row opens a new empty row in Insert state.
    EXPECT_EQ(food.State(), DbState::Insert);  // a new empty row after the last
    EXPECT_TRUE(view.called("NewFoodRow"));
    // Cancelling drops the empty row, leaving the two amounts 80 and 60.
    food.Cancel();
    EXPECT_EQ(column(food, "用量"), QStringList({"80", "60"}));
}

TEST_F(DataModuleTest, PickedFoodInListModeGetsTheMealHeaderOnce) {
    openDay(0);
    openListCx();
    shownDay().entryMode = ListMode;
    shownDay().currentMeal = "午餐";
    int quick = 0;
    dm->AddFoodToQuickList = [&] { ++quick; };
    pick("1001", "大米", "谷类");
    // The first pick in list mode creates the meal's header dish "午餐食谱**" with key "午餐" +
    // "午餐食谱**".
    dm->Page_AddCY(0);
    pick("1002", "鸡蛋", "蛋类");
    dm->DBTable_CY0.Append();
    // The second pick goes into a freshly appended row and must not add a second header.
    dm->Page_AddCY(0);
    DbTable& dish = dm->DBTable_MCY0;
    dish.clearFilter();
    EXPECT_EQ(column(dish, "饭菜名称"), QStringList({"午餐食谱**"}));
    EXPECT_EQ(column(dish, "关联"), QStringList({"午餐午餐食谱**"}));
    DbTable& food = dm->DBTable_CY0;
    food.clearFilter();
    EXPECT_EQ(column(food, "Name"), QStringList({"大米", "鸡蛋"}));
    EXPECT_EQ(column(food, "类别"), QStringList({"谷类", "蛋类"}));
    EXPECT_EQ(column(food, "关联"), QStringList({"午餐午餐食谱**", "午餐午餐食谱**"}));
    // Each pick is added to the quick list once, giving 2.
    EXPECT_EQ(quick, 2);
    EXPECT_TRUE(view.called("Press 全部 categories"));
    EXPECT_FALSE(isBusy(BusyMark::ResultRefresh));
}

TEST_F(DataModuleTest, FindPersonByName) {
    DbTable& ry = dm->DBTable_Ry;
    ry.setFolder("SdbFile/");
    ry.setTableName("RyRNI.dat");
    ry.setLayout({dbString("Name", 20), dbFloat("Y29")});
    ry.CreateTable();
    ry.Open();
    for (const char* n : {"张三", "李四", "张三"}) {
        ry.Append();
        ry.FieldByName("Name").setValue(QString::fromUtf8(n));
        ry.Post();
    }
    ry.Last();
    // Searching from the last row still finds the first "张三", record 1.
    EXPECT_TRUE(dm->FindPersonByName("张三"));
    EXPECT_EQ(ry.RecNo(), 1);
    EXPECT_TRUE(dm->FindPersonByName("李四"));
    EXPECT_EQ(ry.RecNo(), 2);
    EXPECT_FALSE(dm->FindPersonByName("王五"));
    // A name that is not there returns false and leaves the cursor at Eof.
    EXPECT_TRUE(ry.Eof());
}

TEST_F(DataModuleTest, TheInstanceIsReachableWhileItLives) {
    EXPECT_EQ(DataModule1(), dm);
    // Once the module is destroyed, the global accessor returns null.
    dmOwner.reset();
    EXPECT_EQ(DataModule1(), nullptr);
}

TEST_F(DataModuleTest, UserDialogsUseTheDesignedTitlesAndButtons) {
    // Answer 1 picks the second caption, "不保存", which UserDlg1 returns as 1.
    prompts.buttonAnswers = {1};
    EXPECT_EQ(UserDlg1(), 1);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, "退出提示");
    EXPECT_EQ(prompts.shown[0].text, "数据已更改，要保存吗？");
    EXPECT_EQ(prompts.shown[0].captions, QStringList({"保存", "不保存", "取消"}));
    UserDlg2();
    // UserDlg2's choice offers "继续" and "放弃".
    EXPECT_EQ(prompts.shown[1].captions, QStringList({"继续", "放弃"}));
}

}  // namespace
