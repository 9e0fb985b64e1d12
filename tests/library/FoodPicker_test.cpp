// The food pickers on fixture tables: ingredients of a library dish (the
// empty row filled, a replaced food computed at once), the dish-sheet row,
// and the recent foods kept at 101 rows.
#include <gtest/gtest.h>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "library/FoodPicker.h"
#include "library/UserFoodFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// The host's meal check always passes and its grid reset and focus calls do nothing, so a pick in
// these tests acts only on the tables.
struct NoHost : SharedMealEntryHost {
    bool CheckMealForEntry() override { return true; }
    void ResetDishGridOptions() override {}
    void FocusFoodAmount() override {}
};

// Each test starts from a copy of the built base data, and SetUp rebuilds the working food table
// into dm.DBTable_SWCF so that every pick finds its food by name there.
class FoodPickerTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    NoHost host;

    void SetUp() override {
        ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
        ASSERT_TRUE(RebuildWorkingFoodTable(dm.DBTable_SWCF));
    }

    // A library dish with one ingredient row (empty, or 番茄 with amount and price).
    void libraryDish(bool filledRow) {
        // Both library tables get their layout and a new empty file in Working/, and the folder is
        // made before CreateTable writes the file into it.
        for (auto [t, layout, file] : {std::tuple{&dm.DBTable_CyBaseM, &CYBaseMTable(), "CYBaseM.Dat"},
                                       std::tuple{&dm.DBTable_CyBaseS, &CYBaseSTable(), "CYBaseS.Dat"}}) {
            applyLayout(*t, *layout);
            t->setFolder("Working/");
            t->setTableName(file);
            tf.mkdir("Working");
            t->CreateTable();
            t->Open();
        }
        DbTable& m = dm.DBTable_CyBaseM;
        // The dish key 关联 is the category followed by the name ("3" + "番茄汤"), and the ingredient
        // row carries the same key so that it belongs to this dish.
        m.Append();
        m.FieldByName("Name").setAsString("番茄汤");
        m.FieldByName("类别").setAsString("3");
        m.FieldByName("关联").setAsString("3番茄汤");
        m.FieldByName("毛利率").setAsInteger(45);
        m.Post();
        DbTable& s = dm.DBTable_CyBaseS;
        s.Append();
        s.FieldByName("关联").setAsString("3番茄汤");
        // With filledRow false the row holds only its key: this is the empty row the ingredient
        // picker is expected to fill instead of appending a new one.
        if (filledRow) {
            s.FieldByName("原料名称").setAsString("番茄");
            s.FieldByName("用量").setAsFloat(200);
            s.FieldByName("单价").setAsFloat(4);
        }
        s.Post();
        // Filtering the ingredients to this dish makes RecordCount, First and Last in the tests
        // see only its rows.
        s.setFilter(DbFilter::Equal("关联", "3番茄汤"));
    }
};

// The first pick writes into the empty row, taking the food's code and 类别3 and keeping the dish's
// 类别 "3". The second pick appends a row, and its nutrients stay empty until an amount is entered.
TEST_F(FoodPickerTest, IngredientFillsTheEmptyRowThenAppends) {
    libraryDish(false);
    FoodPicker p(FoodPicker::Ingredient, dm, host);
    p.Show();
    EXPECT_TRUE(p.Pick("番茄")) << "said as an entered ingredient";
    DbTable& s = dm.DBTable_CyBaseS;
    ASSERT_EQ(s.RecordCount(), 1);
    s.First();
    EXPECT_EQ(s.FieldByName("原料名称").asString(), "番茄");
    EXPECT_EQ(s.FieldByName("BH").asString(), "0403001");
    EXPECT_EQ(s.FieldByName("类别3").asString(), "蔬菜类");
    EXPECT_EQ(s.FieldByName("类别").asString(), "3");
    p.Pick("鸡蛋(白皮)");
    EXPECT_EQ(s.RecordCount(), 2);
    s.Last();
    EXPECT_TRUE(s.FieldByName("Y02").isNull());  // waits for its amount
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
}

// With replace set, the pick changes the current row's food but keeps its 用量 of 200 g. It then
// computes the row's nutrients and the dish totals: 总量 is 200 and the dish's Y02 equals that of
// its only row.
TEST_F(FoodPickerTest, ReplacedIngredientIsComputedAtOnce) {
    libraryDish(true);
    FoodPicker p(FoodPicker::General, dm, host);
    p.Show();
    p.setTarget(PickTarget::LibraryDish);
    p.setReplaceRow(true);  // the dish library asked to replace the current row
    // Replacing acts on the current row, so the row is made current before the pick.
    dm.DBTable_CyBaseS.First();
    p.Pick("黄瓜");
    DbTable& s = dm.DBTable_CyBaseS;
    ASSERT_EQ(s.RecordCount(), 1);
    EXPECT_EQ(s.FieldByName("原料名称").asString(), "黄瓜");
    EXPECT_DOUBLE_EQ(s.FieldByName("用量").asFloat(), 200);
    EXPECT_FALSE(s.FieldByName("Y02").isNull());
    EXPECT_GT(s.FieldByName("Y02").asFloat(), 0);
    EXPECT_DOUBLE_EQ(dm.DBTable_CyBaseM.FieldByName("总量").asFloat(), 200);
    EXPECT_EQ(dm.DBTable_CyBaseM.FieldByName("Y02").asString(), s.FieldByName("Y02").asString());
}

// With no sheet table open the pick fails with a prompt. Once CYPE holds one posted row, a pick
// writes the food name into its Name.
TEST_F(FoodPickerTest, DishSheetTarget) {
    FoodPicker p(FoodPicker::General, dm, host);
    p.Show();
    p.setTarget(PickTarget::DishSheet);
    EXPECT_FALSE(p.Pick("番茄"));  // no sheet table open
    EXPECT_TRUE(sp.showedText("菜肴库编辑库没有初始化"));
    applyLayout(dm.DBTable_CYPE, CYPrintEditTable());
    dm.DBTable_CYPE.setFolder("Working/");
    dm.DBTable_CYPE.setTableName("CYPrintEdit.DAT");
    tf.mkdir("Working");
    dm.DBTable_CYPE.CreateTable();
    dm.DBTable_CYPE.Open();
    dm.DBTable_CYPE.Append();
    dm.DBTable_CYPE.Post();
    p.Pick("黄瓜");
    EXPECT_EQ(dm.DBTable_CYPE.FieldByName("Name").asString(), "黄瓜");
}

// 150 picks keep Foodrank.dat at 101 rows, the latest first.
TEST_F(FoodPickerTest, RecentFoodsStayAt101Rows) {
    // After 150 picks the rank keeps the picks from foods[149] down to foods[49], which is 149 −
    // 49 + 1 = 101 rows with the latest first, so the first 49 picks drop out.
    libraryDish(false);
    FoodPicker p(FoodPicker::Ingredient, dm, host);
    p.Show();
    QStringList foods;
    for (const QVariant& v : dm.DBTable_SWCF.columnValues("食物名称")) foods << v.toString();
    ASSERT_GE(foods.size(), 150);
    for (int i = 0; i < 150; ++i) p.Pick(foods[i]);
    // A separate table reads Foodrank.dat back from SdbFile/, so the check is on what the picker
    // stored in the file.
    DbTable rank;
    rank.setFolder("SdbFile/");
    rank.setTableName("Foodrank.dat");
    rank.Open();
    EXPECT_EQ(rank.RecordCount(), 101);
    rank.First();
    EXPECT_EQ(rank.FieldByName("SWName").asString(), foods[149]);
    rank.Last();
    EXPECT_EQ(rank.FieldByName("SWName").asString(), foods[49]);
}

// The search opens the food table only when it is closed.
TEST_F(FoodPickerTest, SearchLeavesAnOpenFoodTableWhereItIs) {
    // An empty name is refused with a prompt. The unchanged connection pointer shows that a search
    // on an open table keeps that table as it is, and after Close a search opens it again.
    FoodPicker p(FoodPicker::General, dm, host);
    p.Show();
    EXPECT_FALSE(p.Search(""));
    EXPECT_TRUE(sp.showedText("请输入要查找的食物名"));
    DbTable& foods = dm.DBTable_SWCF;
    const auto* connection = foods.connection();
    EXPECT_TRUE(p.Search("番茄"));
    EXPECT_EQ(foods.connection(), connection);
    EXPECT_TRUE(p.rows().contains("番茄"));
    foods.Close();
    EXPECT_TRUE(p.Search("苹果"));
    EXPECT_TRUE(foods.Active());
}

}  // namespace
