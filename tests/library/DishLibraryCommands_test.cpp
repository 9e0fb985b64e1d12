// The dish library window's table work as commands, without the window:
// naming a new or renamed dish, deleting dishes and ingredient rows, the
// margin and the price, the ingredient rows' amount and price entry and the
// dish texts.
#include "library/DishLibraryCommands.h"

#include <gtest/gtest.h>

#include "library/DishLibrary.h"
#include "platform/DbSession.h"
#include "tests/core/DataModuleFixture.h"

namespace dish_commands_test {

struct DishCommandsTest : DataModuleFixture {
    void SetUp() override {
        DataModuleFixture::SetUp();
        DbTable& foods = dm->DBTable_SWCF;
        applyLayout(foods, FoodCompositionTable());
        foods.setFolder("Temp_/");
        foods.setTableName("SWCF.dat");
        foods.CreateTable();
        foods.Open();
        nameLists().FoodNameList.clear();
        int code = 1;
        for (const char* name : {"豆腐", "大葱"}) {
            foods.Append();
            foods.FieldByName("编号").setValue(QString::number(code++));
            foods.FieldByName("食物名称").setValue(QString::fromUtf8(name));
            foods.FieldByName("SBS").setValue("100");
            foods.FieldByName("Y30").setValue(100.0);  // kcal per 100 g
            foods.Post();
            nameLists().FoodNameList << QString::fromUtf8(name);
        }
        openEmptyDishLibrary();
        shownDay().currentDishCategory = 1;
        SetDishLibraryChangeState(DishLibUnchanged);
    }
    // A stored dish (of category 1 unless said) with its ingredient rows (food, grams) and a text row.
    void addDish(const QString& name, const QList<std::pair<QString, double>>& rows, int category = 1) {
        const QString link = QString::number(category) + name;
        DbTable& m = dm->DBTable_CyBaseM;
        m.clearFilter();
        m.Append();
        m.FieldByName("Name").setValue(name);
        m.FieldByName("类别").setValue(QString::number(category));
        m.FieldByName("关联").setValue(link);
        m.FieldByName("毛利率").setValue(45);
        m.Post();
        DbTable& s = dm->DBTable_CyBaseS;
        s.clearFilter();
        for (const auto& [food, grams] : rows) {
            s.Append();
            s.FieldByName("BH").setValue("1");
            s.FieldByName("原料名称").setValue(food);
            s.FieldByName("用量").setValue(grams);
            s.FieldByName("单价").setValue(10.0);
            s.FieldByName("关联").setValue(link);
            s.Post();
        }
        DbTable& t = dm->DBTable_CyBaseT;
        t.clearFilter();
        t.Append();
        t.FieldByName("关联").setValue(link);
        t.FieldByName("口味").setValue("咸");
        t.Post();
    }
    // The window's view of one dish: the dish row current, its rows filtered.
    void show(const QString& name) {
        DbTable& m = dm->DBTable_CyBaseM;
        m.clearFilter();
        ASSERT_TRUE(m.Locate("Name", name));
        FilterDishDetails(*dm);
    }
    // 关联 of every row of the file, joined for a readable failure.
    std::string fileLinks(DbTable& t) { return fileColumn(t, "关联").join(u'|').toStdString(); }
};

// "确定" after typing a dish name: each row is one rule of the name.
TEST_F(DishCommandsTest, ConfirmingANameNamesRefusesOrDropsTheRow) {
    struct Case {
        const char* what;
        bool newDish;
        const char* typed;
        DishNameOutcome outcome;
        const char* message;  // what the window says
        const char* dishes;   // 关联 of every dish row afterwards
        const char* rows;     // 关联 of every ingredient row afterwards
        const char* texts;    // 关联 of every text row afterwards
        bool changed;         // the library counts as changed
    } cases[] = {
        {"a new name: the dish and its text row", true, "红烧肉", DishNameOutcome::Named, "",
         "1甲|1红烧肉", "1甲", "1甲|1红烧肉", true},
        {"a line break is refused", true, "红烧\n肉", DishNameOutcome::Unfit,
         "菜肴名称不能含有换行、制表等控制字符，未采用。", "1甲", "1甲", "1甲", false},
        {"no name drops the new row", true, "", DishNameOutcome::Empty, "菜肴名称不能为空！", "1甲",
         "1甲", "1甲", false},
        {"a name the category holds is refused", true, "甲", DishNameOutcome::Duplicate, "", "1甲",
         "1甲", "1甲", false},
        {"a rename takes the rows along", false, "乙", DishNameOutcome::Named, "", "1乙", "1乙",
         "1乙", true},
        {"the same name again keeps the rows", false, "甲", DishNameOutcome::Named, "", "1甲", "1甲",
         "1甲", true},
        {"an emptied name keeps the dish", false, "", DishNameOutcome::Named, "", "1甲", "1甲",
         "1甲", true},
    };
    for (const Case& c : cases) {
        for (DbTable* t : {&dm->DBTable_CyBaseM, &dm->DBTable_CyBaseS, &dm->DBTable_CyBaseT}) {
            t->clearFilter();
            t->EmptyTable();
        }
        addDish("甲", {{"豆腐", 100}});
        show("甲");
        if (c.newDish) {
            ASSERT_TRUE(StartNewDish(*dm, 1)) << c.what;
            AppendDishRow(*dm);
        }
        SetDishLibraryChangeState(DishLibUnchanged);
        prompts.shown.clear();
        const DishNameResult r = ConfirmDishName(*dm, QString::fromUtf8(c.typed), c.newDish);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(dm->DBTable_CyBaseM.State(), DbState::Browse) << c.what;
        EXPECT_EQ(fileLinks(dm->DBTable_CyBaseM), c.dishes) << c.what;
        EXPECT_EQ(fileLinks(dm->DBTable_CyBaseS), c.rows) << c.what;
        EXPECT_EQ(fileLinks(dm->DBTable_CyBaseT), c.texts) << c.what;
        EXPECT_EQ(DishLibraryChangeState() == DishLibChanged, c.changed) << c.what;
        // Only the data module's own refusal says something here.
        EXPECT_EQ(prompts.showedText("已有相同菜肴名"), c.outcome == DishNameOutcome::Duplicate) << c.what;
    }
}

// A name a dish of another category holds: the data module refuses it and the
// window takes its answer, new dish or rename; nothing is linked or marked changed.
TEST_F(DishCommandsTest, ANameAnotherCategoryHoldsIsRefusedAsTheDataModuleAnswers) {
    for (const bool newDish : {true, false}) {
        SCOPED_TRACE(newDish ? "new dish" : "rename");
        for (DbTable* t : {&dm->DBTable_CyBaseM, &dm->DBTable_CyBaseS, &dm->DBTable_CyBaseT}) {
            t->clearFilter();
            t->EmptyTable();
        }
        addDish("甲", {{"豆腐", 100}});
        addDish("丙", {{"菠菜", 100}}, 2);
        show("甲");
        if (newDish) {
            ASSERT_TRUE(StartNewDish(*dm, 1));
            AppendDishRow(*dm);
        }
        SetDishLibraryChangeState(DishLibUnchanged);
        prompts.shown.clear();
        const DishNameResult r = ConfirmDishName(*dm, QStringLiteral("丙"), newDish);
        EXPECT_EQ(r.outcome, DishNameOutcome::Duplicate);
        EXPECT_EQ(dm->DBTable_CyBaseM.State(), DbState::Browse);
        EXPECT_EQ(fileLinks(dm->DBTable_CyBaseM), "1甲|2丙");
        EXPECT_EQ(fileLinks(dm->DBTable_CyBaseS), "1甲|2丙");
        EXPECT_EQ(fileLinks(dm->DBTable_CyBaseT), "1甲|2丙");
        EXPECT_EQ(DishLibraryChangeState(), DishLibUnchanged);
        EXPECT_EQ(prompts.texts().size(), 1);
        EXPECT_TRUE(prompts.showedText("已有相同菜肴名"));
    }
}

TEST_F(DishCommandsTest, NoDishIsAddedToTheWholeLibraryView) {
    addDish("甲", {{"豆腐", 100}});
    show("甲");
    EXPECT_EQ(NewDishRefusal(16), "请选择菜肴类别");
    EXPECT_FALSE(StartNewDish(*dm, 16));
    EXPECT_EQ(dm->DBTable_CyBaseS.RecordCount(), 1);  // the views stay on the dish
    EXPECT_EQ(DishLibraryChangeState(), DishLibUnchanged);
    EXPECT_TRUE(NewDishRefusal(0).isEmpty());
    ASSERT_TRUE(StartNewDish(*dm, 0));
    EXPECT_EQ(dm->DBTable_CyBaseM.RecordCount(), 0);  // category 0 holds no dish
    EXPECT_EQ(dm->DBTable_CyBaseS.RecordCount(), 0);
    EXPECT_EQ(dm->DBTable_CyBaseT.RecordCount(), 0);
}

TEST_F(DishCommandsTest, DeletingADishTakesItsRowsAndANewRowIsDropped) {
    addDish("甲", {{"豆腐", 100}, {"大葱", 20}});
    addDish("乙", {{"豆腐", 50}});
    show("甲");
    DeleteCurrentDish(*dm);
    EXPECT_EQ(fileLinks(dm->DBTable_CyBaseM), "1乙");
    EXPECT_EQ(fileLinks(dm->DBTable_CyBaseS), "1乙");
    EXPECT_EQ(fileLinks(dm->DBTable_CyBaseT), "1乙");
    EXPECT_EQ(DishLibraryChangeState(), DishLibChanged);

    // A row still waiting for its name goes without touching a stored dish.
    ASSERT_TRUE(StartNewDish(*dm, 1));
    AppendDishRow(*dm);
    EXPECT_TRUE(CurrentDishName(*dm).isEmpty());
    DeleteCurrentDish(*dm);
    EXPECT_EQ(dm->DBTable_CyBaseM.State(), DbState::Browse);
    EXPECT_EQ(fileLinks(dm->DBTable_CyBaseM), "1乙");
    EXPECT_EQ(fileLinks(dm->DBTable_CyBaseS), "1乙");
}

// The price of 150 g at 10 yuan/kg for each typed margin.
TEST_F(DishCommandsTest, ATypedMarginSetsThePrice) {
    const struct {
        const char* typed;
        const char* price;
        const char* margin;
    } cases[] = {{"45", "2.73", "45"}, {" 0 ", "1.5", "0"}, {"", "", ""}, {"abc", "", ""}, {"100", "", "100"}};
    addDish("甲", {{"豆腐", 100}, {"大葱", 50}});
    show("甲");
    for (const auto& c : cases) {
        SetDishLibraryChangeState(DishLibUnchanged);
        const std::optional<QString> price = SetDishMargin(*dm, QString::fromUtf8(c.typed));
        ASSERT_TRUE(price.has_value()) << c.typed;
        EXPECT_EQ(*price, QString::fromUtf8(c.price)) << c.typed;
        EXPECT_EQ(dm->DBTable_CyBaseM.FieldByName("售价").asString(), *price) << c.typed;
        EXPECT_EQ(dm->DBTable_CyBaseM.FieldByName("毛利率").asString(), QString::fromUtf8(c.margin)) << c.typed;
        EXPECT_EQ(DishLibraryChangeState(), DishLibChanged) << c.typed;
    }
    // No dish, no price: the new row waiting for its name keeps none.
    ASSERT_TRUE(StartNewDish(*dm, 1));
    AppendDishRow(*dm);
    EXPECT_FALSE(SetDishMargin(*dm, "30").has_value());
}

TEST_F(DishCommandsTest, IngredientAmountPriceAndDelete) {
    addDish("甲", {{"豆腐", 100}, {"大葱", 50}});
    show("甲");
    DbTable& s = dm->DBTable_CyBaseS;
    DbTable& m = dm->DBTable_CyBaseM;

    // The calculator's amount, to one decimal, computes the row and the dish.
    ASSERT_TRUE(SetIngredientAmount(*dm, 1, 80.04));
    EXPECT_EQ(s.RecNo(), 2);
    EXPECT_DOUBLE_EQ(s.FieldByName("用量").asFloat(), 80);
    EXPECT_DOUBLE_EQ(m.FieldByName("Y02").asFloat(), 80);  // only the computed row counts so far
    EXPECT_FALSE(SetIngredientAmount(*dm, 2, 10));
    EXPECT_FALSE(SetIngredientAmount(*dm, -1, 10));

    // A price in a row before the last goes on to the next row's amount;
    // after the last a new row waits for its food.
    s.setRecNo(1);
    EXPECT_FALSE(IngredientPriceEntered(*dm, 0));
    EXPECT_EQ(m.FieldByName("售价").asString(), "3.27");  // 180 g at 10 yuan/kg, 45 %
    s.setRecNo(2);
    EXPECT_TRUE(IngredientPriceEntered(*dm, 1));
    EXPECT_EQ(s.State(), DbState::Insert);
    AppendIngredientRow(*dm);  // one row waits, not two
    EXPECT_EQ(s.State(), DbState::Insert);
    EXPECT_TRUE(CurrentIngredientFood(*dm).isEmpty());

    // A row without a food is dropped; a row with one deleted and the dish totalled again.
    DeleteCurrentIngredient(*dm);
    EXPECT_EQ(s.State(), DbState::Browse);
    EXPECT_EQ(s.RecordCount(), 2);
    s.setRecNo(1);
    EXPECT_EQ(CurrentIngredientFood(*dm), "豆腐");
    DeleteCurrentIngredient(*dm);
    EXPECT_EQ(fileColumn(s, "原料名称"), QStringList{"大葱"});
    EXPECT_DOUBLE_EQ(m.FieldByName("总量").asFloat(), 80);
    EXPECT_DOUBLE_EQ(m.FieldByName("Y02").asFloat(), 80);
}

TEST_F(DishCommandsTest, TextsAreStoredOnlyWhenABoxDiffers) {
    addDish("甲", {{"豆腐", 100}});
    addDish("乙", {});
    DbTable& t = dm->DBTable_CyBaseT;
    t.clearFilter();
    ASSERT_TRUE(t.Locate("关联", "1乙"));
    t.Delete();  // 乙 has no text row yet
    show("甲");
    SetDishLibraryChangeState(DishLibUnchanged);
    EXPECT_FALSE(StoreDishTexts(*dm, {{"口味", "咸"}, {"做法", ""}, {"没有的字段", "x"}}));
    EXPECT_EQ(DishLibraryChangeState(), DishLibUnchanged);

    EXPECT_TRUE(StoreDishTexts(*dm, {{"口味", ""}, {"做法", "先煮后炒"}}));
    EXPECT_TRUE(t.FieldByName("口味").isNull());  // an emptied box stores no value
    EXPECT_EQ(t.FieldByName("做法").asString(), "先煮后炒");
    EXPECT_EQ(DishLibraryChangeState(), DishLibChanged);

    // A dish without a text row gets one under its link.
    show("乙");
    ASSERT_EQ(t.RecordCount(), 0);
    EXPECT_TRUE(StoreDishTexts(*dm, {{"口味", "甜"}}));
    EXPECT_EQ(fileLinks(t), "1甲|1乙");
    EXPECT_EQ(t.FieldByName("口味").asString(), "甜");

    // A new dish row without a name holds no texts yet.
    ASSERT_TRUE(StartNewDish(*dm, 1));
    AppendDishRow(*dm);
    EXPECT_FALSE(StoreDishTexts(*dm, {{"口味", "辣"}}));
    EXPECT_EQ(fileLinks(t), "1甲|1乙");
}

}  // namespace dish_commands_test
