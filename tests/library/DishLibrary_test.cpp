// The dish library window's rules without a window: the rounding of the
// values per standard weight and of the price, the standard weight, the
// category buttons and status text, one ingredient row and the recompute of
// the whole library with its resume row.
#include "library/DishLibrary.h"

#include <gtest/gtest.h>

#include <QFile>
#include <bit>
#include <functional>

#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbSession.h"
#include "platform/IniFile.h"
#include "tests/core/DataModuleFixture.h"

namespace {

// Ruling 7: each row is one rule of the tables.
TEST(DishLibraryRounding, PerStandardWeightAndPrice) {
    struct Case {
        const char* what;
        int nutrient;
        double value, total;
        int standardWeight;
        const char* shown;
    } cases[] = {
        {"whole number: 255.25", 2, 510.5, 300, 150, "255"},
        {"whole number: a half goes to the even 254", 2, 509, 300, 150, "254"},
        {"whole number: a half goes to the even 256", 2, 511, 300, 150, "256"},
        {"whole-number column calcium", 20, 101, 200, 100, "50"},
        {"one decimal: 6.25 away from zero", 3, 12.5, 200, 100, "6.3"},
        {"one decimal: water", 1, 100, 300, 100, "33.3"},
        {"two decimals: vitamin E", 10, 1, 300, 100, "0.33"},
        {"two decimals: copper has no column but is computed", 30, 2, 300, 100, "0.67"},
        {"a total of 0 shows 0", 2, 510, 0, 100, "0"},
        {"a negative total shows 0", 3, 5, -4, 100, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PerStandardWeightText(c.nutrient, c.value, c.total, c.standardWeight),
                  QString::fromUtf8(c.shown))
            << c.what;

    struct Price {
        const char* what;
        double cost;  // 单价 (yuan/kg) × 用量 (g)
        int margin;
        const char* shown;
    } prices[] = {
        {"200 g at 10 yuan/kg, 45 %", 200 * 10, 45, "3.64"},
        {"no margin", 200 * 10, 0, "2"},
        {"two decimals, half away from zero", 1005, 0, "1.01"},
        {"a margin of 100 % has no price", 2000, 100, ""},
        {"above 100 % neither", 2000, 150, ""},
    };
    for (const Price& p : prices)
        EXPECT_EQ(WindowDishPriceText(p.cost, p.margin), QString::fromUtf8(p.shown)) << p.what;
}

// The library keeps kcal; its window shows energy in the unit of the title.
TEST(DishLibraryRounding, EnergyInTheUnitOfItsTitle) {
    struct Case {
        const char* unit;
        const char* stored;     // 360 kcal
        const char* perWeight;  // of a 250 g dish per 100 g: 144 kcal
    } cases[] = {
        {"Kcal", "360", "144"},
        {"kJ", "1506", "602"},
        {"Mj", "1.51", "0.6"},
        {"", "360", "144"},
    };
    for (const Case& c : cases) {
        const QString unit = QLatin1String(c.unit);
        EXPECT_EQ(StoredValueText(2, 360, unit), QLatin1String(c.stored)) << c.unit;
        EXPECT_EQ(PerStandardWeightText(2, 360, 250, 100, unit), QLatin1String(c.perWeight)) << c.unit;
        // Only energy has a unit to follow.
        EXPECT_EQ(StoredValueText(3, 12.345, unit), QStringLiteral("12.345")) << c.unit;
        EXPECT_EQ(PerStandardWeightText(3, 12.345, 100, 100, unit), QStringLiteral("12.3")) << c.unit;
    }
    EXPECT_EQ(PerStandardWeightText(2, 360, 0, 100, QStringLiteral("Mj")), QStringLiteral("0"));
}

TEST(DishLibraryRounding, StandardWeightIsAWholeNumberOfOneOrMore) {
    const std::pair<const char*, std::optional<int>> cases[] = {{"150", 150},           {" 1 ", 1},
                                                                {"0", std::nullopt},    {"-5", std::nullopt},
                                                                {"12.5", std::nullopt}, {"abc", std::nullopt},
                                                                {"", std::nullopt}};
    for (const auto& [text, want] : cases)
        EXPECT_EQ(ParseStandardWeight(QString::fromUtf8(text)), want) << text;
}

struct DishLibraryTest : DataModuleFixture {
    void SetUp() override {
        DataModuleFixture::SetUp();
        makeFoods();
        openEmptyDishLibrary();
    }

    void makeFoods() {
        DbTable& t = dm->DBTable_SWCF;
        applyLayout(t, FoodCompositionTable());
        t.setFolder("Temp_/");
        t.setTableName("SWCF.dat");
        t.CreateTable();
        t.Open();
        nameLists().FoodNameList.clear();
        int code = 1;
        for (const char* name : {"豆腐", "猪肉(瘦)", "大葱"}) {
            t.Append();
            t.FieldByName("编号").setValue(QString::number(code++));
            t.FieldByName("食物名称").setValue(QString::fromUtf8(name));
            t.FieldByName("SBS").setValue("100");
            t.FieldByName("Y30").setValue(100.0);  // kcal per 100 g
            t.FieldByName("Y31").setValue(10.0);
            t.Post();
            nameLists().FoodNameList << QString::fromUtf8(name);
        }
    }

    // A dish of category 1 with its ingredient rows (food, grams); the nutrients stay empty.
    void addDish(const QString& name, const QList<std::pair<QString, double>>& rows) {
        DbTable& m = dm->DBTable_CyBaseM;
        m.clearFilter();
        m.Append();
        m.FieldByName("Name").setValue(name);
        m.FieldByName("类别").setValue("1");
        m.FieldByName("关联").setValue("1" + name);
        m.FieldByName("毛利率").setValue(45);
        m.Post();
        DbTable& s = dm->DBTable_CyBaseS;
        s.clearFilter();
        for (const auto& [food, grams] : rows) {
            s.Append();
            s.FieldByName("BH").setValue("1");
            s.FieldByName("原料名称").setValue(food);
            s.FieldByName("用量").setValue(grams);
            s.FieldByName("关联").setValue("1" + name);
            s.Post();
        }
    }
    double energyOf(const QString& dish) {
        DbTable& m = dm->DBTable_CyBaseM;
        m.clearFilter();
        EXPECT_TRUE(m.Locate("Name", dish));
        return m.FieldByName("Y02").asFloat();
    }
};

// Ruling 6 and the resume row: a faulty third dish stops the walk there; the
// next run starts at it, completes, and the run after that covers every dish.
TEST_F(DishLibraryTest, RecomputeStopsAtAFaultyDishAndResumesThere) {
    addDish("甲", {{"豆腐", 100}});
    addDish("乙", {{"猪肉(瘦)", 200}});
    addDish("丙", {{"大葱", 50}, {"不存在的食物", 10}});
    addDish("丁", {{"豆腐", 300}});
    RecomputeRun run = RecomputeWholeLibrary(*dm);
    EXPECT_FALSE(run.completed);
    EXPECT_EQ(run.dishes, 4);
    EXPECT_EQ(run.position, 2);
    EXPECT_EQ(dm->libraryRecomputePos, 3);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.texts().first().contains("菜肴名称：丙")) << prompts.texts().first().toStdString();
    EXPECT_DOUBLE_EQ(energyOf("乙"), 200);
    EXPECT_DOUBLE_EQ(energyOf("丁"), 0);  // not reached

    // The user corrects the food; the next run starts at the third dish.
    DbTable& s = dm->DBTable_CyBaseS;
    s.clearFilter();
    ASSERT_TRUE(s.Locate("原料名称", "不存在的食物"));
    s.Edit();
    s.FieldByName("原料名称").setValue("豆腐");
    s.Post();
    prompts.shown.clear();
    run = RecomputeWholeLibrary(*dm);
    EXPECT_TRUE(run.completed);
    EXPECT_EQ(run.position, 4);
    EXPECT_DOUBLE_EQ(energyOf("丙"), 60);
    EXPECT_DOUBLE_EQ(energyOf("丁"), 300);
    // A completed run returns the start to the first dish.
    EXPECT_EQ(dm->libraryRecomputePos, 1);
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.texts().join("|").toStdString();
}

// The walk as it was before it read the ingredient table once: a filter per
// dish and the dish totals after every row (RecalcIngredientRow).
RecomputeRun recomputeRowByRow(TDataModule1& dm) {
    DbTable& m = dm.DBTable_CyBaseM;
    DbTable& s = dm.DBTable_CyBaseS;
    RecomputeRun run;
    run.dishes = m.RecordCount();
    int start = dm.libraryRecomputePos;
    if (start < 1 || start > run.dishes) start = 1;
    run.position = start - 1;
    for (int rec = start; rec <= run.dishes; ++rec) {
        m.setRecNo(rec);
        s.setFilter(DbFilter::Equal("关联", m.FieldByName("关联").asString()));
        for (s.First(); !s.Eof(); s.Next()) {
            if (!RecalcIngredientRow(dm)) {
                dm.libraryRecomputePos = rec;
                run.position = rec - 1;
                return run;
            }
        }
        run.position = rec;
    }
    dm.libraryRecomputePos = 1;
    run.completed = true;
    return run;
}

// Every stored value of a table, doubles by their bits.
QStringList storedRows(DbTable& t) {
    t.clearFilter();
    QStringList out;
    for (int r = 0; r < t.RecordCount(); ++r) {
        QStringList cells;
        for (const QVariant& v : t.rowValues(r))
            cells << (v.typeId() == QMetaType::Double
                          ? QString::number(std::bit_cast<quint64>(v.toDouble()), 16)
                          : v.toString() + u'/' + QString::number(v.typeId()));
        out << cells.join(u'|');
    }
    return out;
}

// The recompute from one read of the ingredient table stores what the walk
// with a filter per dish and totals after every row stored, to the bit: dishes
// whose rows are not stored together, awkward amounts and nutrients that round
// at halves, prices, a dish without rows, and a faulty dish whose rows before
// the fault are computed and totalled, then the run that resumes there.
TEST_F(DishLibraryTest, RecomputeStoresWhatTheRowByRowWalkStored) {
    DbTable& foods = dm->DBTable_SWCF;
    int k = 0;
    for (foods.First(); !foods.Eof(); foods.Next(), ++k) {
        foods.Edit();
        for (int n = 29; n <= 66; ++n)
            foods.FieldByName(QStringLiteral("Y%1").arg(n)).setValue(0.05 * n + 1.375 * k + 0.005 * (n % 7));
        foods.Post();
    }
    struct Outcome {
        RecomputeRun first, resumed;
        int posAfterFirst = 0, posAfterResumed = 0;
        QStringList prompts, dishes, rows, dishesResumed, rowsResumed;
    };
    auto scenario = [&](const std::function<RecomputeRun(TDataModule1&)>& recompute) {
        DbTable& m = dm->DBTable_CyBaseM;
        DbTable& s = dm->DBTable_CyBaseS;
        m.EmptyTable();
        s.EmptyTable();
        dm->libraryRecomputePos = 1;
        prompts.shown.clear();
        addDish("甲", {{"豆腐", 33.3}, {"大葱", 12.5}});
        addDish("乙", {{"猪肉(瘦)", 71.25}, {"豆腐", 0.7}, {"大葱", 250}});
        addDish("空", {});
        addDish("丙", {{"大葱", 37.5}, {"豆腐", 12.3}, {"不存在的食物", 10}, {"猪肉(瘦)", 45.6}});
        addDish("丁", {{"豆腐", 300}, {"猪肉(瘦)", 3.33}});
        // One more row of the first dish, stored after every other dish's rows.
        s.clearFilter();
        s.Append();
        s.FieldByName("BH").setValue("1");
        s.FieldByName("原料名称").setValue("猪肉(瘦)");
        s.FieldByName("用量").setValue(18.75);
        s.FieldByName("关联").setValue("1甲");
        s.Post();
        for (s.First(); !s.Eof(); s.Next()) {
            s.Edit();
            s.FieldByName("单价").setValue(3.7 + s.RecNo() * 1.15);
            s.Post();
        }
        Outcome o;
        o.first = recompute(*dm);
        o.posAfterFirst = dm->libraryRecomputePos;
        o.prompts = prompts.texts();
        o.dishes = storedRows(m);
        o.rows = storedRows(s);
        s.clearFilter();
        EXPECT_TRUE(s.Locate("原料名称", "不存在的食物"));
        s.Edit();
        s.FieldByName("原料名称").setValue("豆腐");
        s.Post();
        o.resumed = recompute(*dm);
        o.posAfterResumed = dm->libraryRecomputePos;
        o.dishesResumed = storedRows(m);
        o.rowsResumed = storedRows(s);
        return o;
    };
    const Outcome before = scenario(recomputeRowByRow);
    const Outcome now = scenario([](TDataModule1& d) { return RecomputeWholeLibrary(d); });
    // The sample stops at 丙 and has its first two rows done.
    EXPECT_FALSE(before.first.completed);
    EXPECT_EQ(before.posAfterFirst, 4);
    EXPECT_TRUE(before.resumed.completed);
    EXPECT_NE(before.dishes, before.dishesResumed);

    EXPECT_EQ(now.first.completed, before.first.completed);
    EXPECT_EQ(now.first.position, before.first.position);
    EXPECT_EQ(now.first.dishes, before.first.dishes);
    EXPECT_EQ(now.posAfterFirst, before.posAfterFirst);
    EXPECT_EQ(now.prompts.join(u'\n').toStdString(), before.prompts.join(u'\n').toStdString());
    EXPECT_EQ(now.dishes.join(u'\n').toStdString(), before.dishes.join(u'\n').toStdString());
    EXPECT_EQ(now.rows.join(u'\n').toStdString(), before.rows.join(u'\n').toStdString());
    EXPECT_EQ(now.resumed.completed, before.resumed.completed);
    EXPECT_EQ(now.resumed.position, before.resumed.position);
    EXPECT_EQ(now.posAfterResumed, before.posAfterResumed);
    EXPECT_EQ(now.dishesResumed.join(u'\n').toStdString(), before.dishesResumed.join(u'\n').toStdString());
    EXPECT_EQ(now.rowsResumed.join(u'\n').toStdString(), before.rowsResumed.join(u'\n').toStdString());
}

// Ruling 6: an engine error inside the row's recompute is a failure.
TEST_F(DishLibraryTest, AnErrorInsideTheRowRecomputeReturnsFailure) {
    addDish("甲", {{"豆腐", 100}});
    DbTable& s = dm->DBTable_CyBaseS;
    s.setFilter(DbFilter::Equal("关联", "1甲"));
    s.First();
    ASSERT_TRUE(RecalcIngredientRow(*dm));
    EXPECT_DOUBLE_EQ(energyOf("甲"), 100);
    dm->DBTable_SWCF.Close();  // the food table went away
    s.First();
    EXPECT_FALSE(RecalcIngredientRow(*dm));
    EXPECT_FALSE(prompts.shown.isEmpty());
    // A row without a food says so and fails.
    s.Append();
    prompts.shown.clear();
    EXPECT_FALSE(RecalcIngredientRow(*dm));
    EXPECT_EQ(prompts.texts(), QStringList{"未输入配料名称"});
}

TEST_F(DishLibraryTest, PerStandardWeightLeavesColumnsWithoutAValueEmpty) {
    addDish("甲", {{"豆腐", 150}});
    DbTable& m = dm->DBTable_CyBaseM;
    m.First();
    auto v = DishPerStandardWeight(m, 100);
    for (const auto& c : v) EXPECT_FALSE(c.has_value());  // no 总量 yet
    dm->DBTable_CyBaseS.setFilter(DbFilter::Equal("关联", "1甲"));
    dm->DBTable_CyBaseS.First();
    ASSERT_TRUE(RecalcIngredientRow(*dm));
    m.First();
    v = DishPerStandardWeight(m, 100);
    EXPECT_EQ(v[1], QStringLiteral("100"));  // Y02: 150 kcal in 150 g
    EXPECT_EQ(v[2], QStringLiteral("10"));   // Y03
    m.Edit();
    m.FieldByName("Y09").clear();
    m.Post();
    EXPECT_FALSE(DishPerStandardWeight(m, 100)[8].has_value());  // shown empty
    // Price of 150 g at 20 yuan/kg, margin 45 %.
    dm->DBTable_CyBaseS.Edit();
    dm->DBTable_CyBaseS.FieldByName("单价").setValue(20.0);
    dm->DBTable_CyBaseS.Post();
    ASSERT_TRUE(RecalcDishPrice(*dm));
    EXPECT_EQ(m.FieldByName("售价").asString(), "5.45");
    m.Edit();
    m.FieldByName("毛利率").clear();
    m.Post();
    ASSERT_TRUE(RecalcDishPrice(*dm));
    EXPECT_EQ(m.FieldByName("售价").asString(), "");  // no margin, no price
}

TEST_F(DishLibraryTest, CategoryButtonsArePackedAndKeepTheirNumbers) {
    ASSERT_TRUE(ResetCategoryCaptions("Working/"));
    IniFile ini(folder.path("Working/CyButton.lbs"));
    ASSERT_TRUE(ini.writeString("2", "Caption", ""));
    ASSERT_TRUE(ini.writeString("5", "Caption", ""));
    const CategoryButtons b = ReadCategoryButtons(folder.path("Working/CyButton.lbs"));
    EXPECT_FALSE(b.missing);
    EXPECT_EQ(b.captions.size(), 16);
    EXPECT_EQ(b.shown, (QList<int>{0, 2, 3, 5, 6, 7, 8, 9}));
    EXPECT_EQ(b.captions[2], "素菜类");
    EXPECT_TRUE(ReadCategoryButtons(folder.path("Working/none.lbs")).missing);

    const struct {
        int category, count;
        const char* text;
    } status[] = {{16, 3, " 全部 3 种菜肴"},
                  {2, 4, " 素菜类 4 种菜肴"},
                  {2, 0, ""},
                  {1, 2, " 分类2(未命名) 2 种菜肴"},
                  {11, 1, " 分类12(未命名) 1 种菜肴"}};
    for (const auto& s : status)
        EXPECT_EQ(CategoryStatusText(s.category, b.captions, s.count), QString::fromUtf8(s.text))
            << s.category;
}

}  // namespace
