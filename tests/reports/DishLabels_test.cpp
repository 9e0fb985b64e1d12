// The label maker's rules: the value rule of the four label values, the
// print marks in the working library (read and written without moving the
// dish library window's view), the cards of the marked dishes, the settings
// and the recipe printout's data.
#include "reports/DishLabels.h"
#include "reports/RecipePrintout.h"
#include "tests/library/DishDialogFixture.h"

namespace {

// One row of the value table: the four stored values, the dish's total, the total mode, the set
// total and the four texts expected back. An empty optional stands for a field or total with
// nothing stored.
struct ValueCase {
    const char* what;
    std::array<std::optional<double>, 4> values;
    std::optional<double> total;
    int totalMode;
    int setTotal;
    std::array<const char*, 4> want;
};

TEST(DishLabelValues, FillNutrientTextsByTheTotalModeAndEachFieldsRounding) {
    const std::optional<double> none;
    const ValueCase cases[] = {
        {"actual total: the stored values", {400, 20, 10, 50}, 250, 1, 100, {"400", "20", "10", "50"}},
        {"set total 100 of a 250 g dish", {400, 20, 10, 50}, 250, 2, 100, {"160", "8", "4", "20"}},
        {"set total 150 of a 100 g dish", {100, 12.34, 1, 1}, 100, 2, 150, {"150", "18.5", "1.5", "1.5"}},
        {"energy whole, a half to even", {212.5, 12.34, 3.05, 0.04}, 300, 1, 100, {"212", "12.3", "3.1", "0"}},
        {"the other half up to even", {213.5, 12.35, 0.05, 9.95}, 300, 1, 100, {"214", "12.4", "0.1", "10"}},
        {"total 0: every value 0", {400, 20, 10, 50}, 0, 1, 100, {"0", "0", "0", "0"}},
        {"total 0 in set-total mode", {400, 20, 10, 50}, 0, 2, 100, {"0", "0", "0", "0"}},
        {"no total at all", {400, 20, 10, 50}, none, 2, 100, {"0", "0", "0", "0"}},
        {"an empty field shows nothing", {400, none, 10, none}, 250, 1, 100, {"400", "", "10", ""}},
    };
    for (const ValueCase& c : cases) {
        const auto got = FillNutrientTexts(c.values, c.total, c.totalMode, c.setTotal);
        // The index in the message tells which of the four fields differs.
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(got[i], QString::fromUtf8(c.want[i])) << c.what << " #" << i;
    }
}

TEST(DishLabelValues, TheCategoryBoxScrollsFurtherForEachButtonFromTheTenth) {
    // Up to ten buttons the range stays at 272. Each button past the tenth adds 28, so 11 gives
    // 300 and 16 gives 272 + 6 × 28 = 440.
    const std::pair<int, int> cases[] = {{0, 272}, {9, 272}, {10, 272}, {11, 300}, {16, 440}};
    for (auto [count, range] : cases) EXPECT_EQ(CategoryScrollRange(count), range) << count;
}

// Adds to the dish dialog fixture a way to store a dish's values and a compact view of a dish
// list.
struct DishLabels : DishDialogFixture {
    // Energy, protein, fat, carbohydrate and the total of a dish, posted
    // through a component of its own so the window's view stays.
    void setValues(const QString& name, std::array<double, 4> v, std::optional<double> total) {
        // The filter and record number are saved first and restored after the post, so the table
        // keeps showing what it showed before.
        DbTable& m = dm->DBTable_CyBaseM;
        const DbFilter saved = m.filter();
        const int row = m.RecNo();
        // Without the filter, Locate finds the dish whatever category is on show.
        m.clearFilter();
        ASSERT_TRUE(m.Locate("Name", name));
        m.Edit();
        // The field names are built by padding i + 2 to two digits, so i = 0 writes Y02 and i = 3
        // writes Y05.
        for (int i = 0; i < 4; ++i) m.FieldByName(QStringLiteral("Y%1").arg(i + 2, 2, 10, QLatin1Char('0'))).setValue(v[size_t(i)]);
        // With no total given, the stored total is left as it was.
        if (total) m.FieldByName("总量").setValue(*total);
        m.Post();
        // The filter comes back before the row, so the row number counts within the restored
        // filter.
        m.setFilter(saved);
        m.setRecNo(row);
    }
    QStringList names(const QList<LabelDish>& dishes) {
        QStringList out;
        // A "*" after a marked dish's name lets one list compare both names and marks.
        for (const LabelDish& d : dishes) out << d.name + (d.marked ? "*" : "");
        return out;
    }
};

TEST_F(DishLabels, MarksLiveInTheLibraryAndLeaveTheWindowsViewAlone) {
    // Category 2 now also holds 红烧肉, so the library has the name twice.
    addDish(2, "红烧肉", {{"猪肉", 100}});  // one name in two categories
    showCategory(1);
    selectDish("鱼香肉丝");
    EXPECT_EQ(names(CategoryDishes(2)), (QStringList{"清炒菠菜", "红烧茄子", "红烧肉"}));

    // Marking by name marks every record with that name, which is why 红烧肉 appears twice among the
    // marked names.
    SetPrintMark("红烧肉", true);
    SetPrintMark("拍黄瓜", true);
    EXPECT_EQ(MarkedDishNames(), (QStringList{"红烧肉", "拍黄瓜", "红烧肉"}));
    EXPECT_EQ(names(CategoryDishes(1)), (QStringList{"红烧肉*", "鱼香肉丝"}));
    // The window still shows category 1 at the dish it showed.
    EXPECT_EQ(dm->DBTable_CyBaseM.RecordCount(), 2);
    EXPECT_EQ(dm->DBTable_CyBaseM.FieldByName("Name").asString(), "鱼香肉丝");

    // A search lists its hits unticked, marked or not.
    EXPECT_EQ(names(FindLabelDishes("红烧")), (QStringList{"红烧肉", "红烧茄子", "红烧肉"}));
    EXPECT_TRUE(FindLabelDishes("青椒").isEmpty());

    SetPrintMark("红烧肉", false);
    EXPECT_EQ(MarkedDishNames(), QStringList{"拍黄瓜"});
    // MarkDishesNamed adds its marks and keeps the existing mark on 拍黄瓜.
    MarkDishesNamed({"清炒菠菜", "红烧茄子"});
    EXPECT_EQ(MarkedDishNames(), (QStringList{"清炒菠菜", "红烧茄子", "拍黄瓜"}));
    EXPECT_EQ(DishCategory("红烧茄子"), 2);
    // A name found in no category gives no category.
    EXPECT_EQ(DishCategory("没有"), std::nullopt);
    EXPECT_EQ(dm->DBTable_CyBaseM.FieldByName("Name").asString(), "鱼香肉丝");
    // Reading the file directly shows the marks stored on three of the six records.
    EXPECT_EQ(fileColumn(dm->DBTable_CyBaseM, "PrintBJ"), (QStringList{"", "", "*", "*", "*", ""}));
    ClearPrintMarks();
    EXPECT_TRUE(MarkedDishNames().isEmpty());
    EXPECT_EQ(fileColumn(dm->DBTable_CyBaseM, "PrintBJ"), (QStringList{"", "", "", "", "", ""}));
}

TEST_F(DishLabels, CardsOfTheMarkedDishesWithTheirFirstIngredientTextsAndValues) {
    // Under the set total of 100 used below, 400 over a 250 g total gives 160.
    setValues("红烧肉", {400, 20, 10, 50}, 250);
    // A total of 0 turns every value of this dish into "0".
    setValues("拍黄瓜", {30, 1.23, 0.5, 4}, 0);
    addText("2清炒菠菜", "口味", "清淡");
    DbTable& t = dm->DBTable_CyBaseT;
    t.clearFilter();
    // The text records are keyed by the category number followed by the dish name.
    ASSERT_TRUE(t.Locate("关联", "1红烧肉"));
    t.Edit();
    t.FieldByName("口味").setValue("咸甜");
    t.FieldByName("Field_辅料").setValue("葱、姜");
    t.FieldByName("Field_特点").setValue("色泽红亮");
    t.Post();
    SetPrintMark("红烧肉", true);
    SetPrintMark("拍黄瓜", true);

    LabelSettings s;
    s.totalMode = 2;
    s.setTotal = 100;
    QList<std::pair<int, int>> steps;
    // The callback gets the cards done and the count. It is called once before the first card and
    // once after each card, and returning true lets the walk go on.
    const auto cards = MarkedLabelCards(s, [&](int done, int count) {
        steps << std::pair{done, count};
        return true;
    });
    // The result is an optional that is empty when the walk is cancelled.
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->size(), 2u);
    const LabelCard& a = (*cards)[0];
    EXPECT_EQ(a.name, "红烧肉");
    EXPECT_EQ(a.mainIngredient, "猪肉");
    EXPECT_EQ(a.taste, "咸甜");
    EXPECT_EQ(a.auxiliary, "葱、姜");
    EXPECT_EQ(a.features, "色泽红亮");
    EXPECT_EQ(a.values, (std::array<QString, 4>{"160", "8", "4", "20"}));
    const LabelCard& b = (*cards)[1];
    EXPECT_EQ(b.name, "拍黄瓜");
    EXPECT_EQ(b.mainIngredient, "黄瓜");
    // A marked dish with no text record gets empty texts.
    EXPECT_EQ(b.taste, "");
    EXPECT_EQ(b.values, (std::array<QString, 4>{"0", "0", "0", "0"}));
    // The cancel check that follows returns false once one card is done, so its walk stops and
    // yields nothing.
    EXPECT_EQ(steps, (QList<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));

    // A cancelled walk gives no cards.
    EXPECT_FALSE(MarkedLabelCards(s, [](int done, int) { return done < 1; }));
}

TEST_F(DishLabels, SettingsFallBackAndWriteTheFallbacksTheBoxesShow) {
    // With no keys stored, the fallbacks are used, and loading writes them back to the options, as
    // the reads below show.
    LabelSettings s = LoadLabelSettings();
    EXPECT_EQ(NameFontText(s), "36,楷体");
    EXPECT_EQ(s.otherFont, "宋体");
    EXPECT_EQ(s.bottomMode, 1);
    EXPECT_EQ(s.totalMode, 1);
    EXPECT_EQ(s.setTotal, 100);
    EXPECT_EQ(ReadOptionString("PrintCYBQ", "FontName1"), "楷体");
    EXPECT_EQ(ReadOptionString("PrintCYBQ", "Size1"), "36");
    EXPECT_EQ(ReadOptionString("PrintCYBQ", "FontName2"), "宋体");

    // A name font without its size is not used.
    ASSERT_TRUE(WriteOptionString("PrintCYBQ", "FontName1", "黑体"));
    // With the name font's size emptied, the stored name font is ignored, the 36,楷体 fallback is
    // used again and is rewritten to FontName1.
    ASSERT_TRUE(WriteOptionString("PrintCYBQ", "Size1", ""));
    // The other font needs no size, so 黑体 is taken as written.
    ASSERT_TRUE(WriteOptionString("PrintCYBQ", "FontName2", "黑体"));
    ASSERT_TRUE(WriteOptionInteger("CYBase", "XZZL", 2));
    ASSERT_TRUE(WriteOptionInteger("CYBase", "CYZL", 150));
    ASSERT_TRUE(WriteOptionInteger("WordDot", "bottomMode", 2));
    s = LoadLabelSettings();
    EXPECT_EQ(NameFontText(s), "36,楷体");
    EXPECT_EQ(ReadOptionString("PrintCYBQ", "FontName1"), "楷体");
    EXPECT_EQ(s.otherFont, "黑体");
    EXPECT_EQ(s.totalMode, 2);
    EXPECT_EQ(s.setTotal, 150);
    EXPECT_EQ(s.bottomMode, 2);
    ASSERT_TRUE(WriteOptionString("PrintCYBQ", "FontName1", "黑体"));
    ASSERT_TRUE(WriteOptionInteger("PrintCYBQ", "Size1", 28));
    // With both the name font and its size stored, the text puts the size first.
    EXPECT_EQ(NameFontText(LoadLabelSettings()), "28,黑体");
}

TEST_F(DishLabels, CategoriesComeFromTheWorkingLibrarysFile) {
    LabelCategories c = ReadLabelCategories();
    EXPECT_FALSE(c.missing);
    // The working library's category file gives sixteen captions.
    ASSERT_EQ(c.captions.size(), 16);
    EXPECT_FALSE(c.shown.isEmpty());
    // Once the file is gone, the categories are reported missing rather than failing.
    removeCategoryFile();
    c = ReadLabelCategories();
    EXPECT_TRUE(c.missing);
}

TEST_F(DishLabels, TheRecipeOfTheCurrentDishAndNothingForADishWithoutIngredients) {
    setValues("红烧肉", {400.5, 20, 10, 50}, std::nullopt);
    DbTable& m = dm->DBTable_CyBaseM;
    ASSERT_TRUE(m.Locate("Name", "红烧肉"));
    m.Edit();
    // The price is stored as text and comes back with the unit "(元)" appended.
    m.FieldByName("毛利率").setValue(45);
    m.FieldByName("售价").setValue("12.5");
    // Y18 is the field printed as the fourteenth nutrient, 叶酸.
    m.FieldByName("Y18").setValue(33.3);
    m.Post();
    DbTable& s = dm->DBTable_CyBaseS;
    s.clearFilter();
    ASSERT_TRUE(s.Locate("原料名称", "酱油"));
    s.Edit();
    // Only 酱油 gets a unit price, so the 猪肉 row prints an empty price.
    s.FieldByName("单价").setValue(8.5);
    s.Post();
    selectDish("红烧肉");
    // The ingredient rows shown for the dish are counted, so the test can check that building the
    // recipe leaves that view as it was.
    const int shownRows = s.RecordCount();

    const auto r = CurrentRecipe(*dm);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "红烧肉");
    ASSERT_EQ(r->rows.size(), 2);
    EXPECT_EQ(r->rows[0].food, "猪肉");
    EXPECT_EQ(r->rows[0].amount, "200");
    EXPECT_EQ(r->rows[0].price, "");
    EXPECT_EQ(r->rows[1].food, "酱油");
    EXPECT_EQ(r->rows[1].price, "8.5");
    EXPECT_EQ(r->margin, "45(％)");
    EXPECT_EQ(r->price, "12.5(元)");
    EXPECT_EQ(r->total, "0(克)");  // no total stored
    EXPECT_EQ(r->nutrients[0].caption, "能量(kcal)");
    EXPECT_EQ(r->nutrients[0].value, "400.5");
    EXPECT_EQ(r->nutrients[13].caption, "叶酸(μg)");
    EXPECT_EQ(r->nutrients[13].value, "33.3");
    EXPECT_EQ(r->nutrients[12].caption, "锌(mg)");
    // A nutrient with nothing stored prints as "0".
    EXPECT_EQ(r->nutrients[12].value, "0");
    EXPECT_EQ(s.RecordCount(), shownRows);

    // A dish whose ingredients were all removed prints nothing.
    s.clearFilter();
    while (s.Locate("关联", "2清炒菠菜")) s.Delete();
    // After all its ingredient rows are deleted, showing category 2 makes 清炒菠菜 the current dish,
    // and its recipe is then empty.
    showCategory(2);
    ASSERT_EQ(dm->DBTable_CyBaseM.FieldByName("Name").asString(), "清炒菠菜");
    EXPECT_FALSE(CurrentRecipe(*dm));
}

}  // namespace
