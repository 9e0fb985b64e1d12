#include "evaluation/MealShares.h"

#include <gtest/gtest.h>

#include "platform/DbFilter.h"
#include "platform/IniFile.h"
#include "tests/core/DataModuleFixture.h"

namespace {

const QString P = QStringLiteral(" ％");

// Sums order: 早餐, 午餐, 晚餐, 早加餐, 午加餐, 晚加餐.
using Energies = std::array<double, kSumMealCount>;

// Page 2 from the worked numbers of the meal energy share: shares against
// the day's total (halves to even), the summary's sums divided by the day
// count before rounding, and against the reference energy when a main
// meal is missing.
TEST(MealShares, MealEnergyPage) {
    struct Case {
        const char* what;
        Energies energy;
        int days = 1;
        const char* unit = "Kcal";
        bool allMain = true;
        bool summary = false;
        const char* reference = "";
        // Columns 早餐, 早加餐, 午餐, 午加餐, 晚餐, 晚加餐 (empty: left as cleared).
        std::array<const char*, 6> value, share;
        const char* caption;
        const char* total;
        int left;
    };
    // One row per case.
    // clang-format off
    const Case cases[] = {
        {"a day of 500, 800, 700 kcal", {500, 800, 700}, 1, "Kcal", true, false, "",
         {"500 (Kcal)", "", "800 (Kcal)", "", "700 (Kcal)", ""}, {"25 ％", "", "40 ％", "", "35 ％", ""},
         "全日总能量：", "2000(Kcal)", 101},
        {"a day in kJ (8368 = 2000 kcal)", {2092, 3347.2, 2928.8}, 1, "kJ", true, false, "",
         {"2092 (kJ)", "", "3347 (kJ)", "", "2929 (kJ)", ""}, {"25 ％", "", "40 ％", "", "35 ％", ""},
         "全日总能量：", "8368(kJ)", 101},
        // Megajoules keep two decimals, and the shares are of 5.25, not of 5.
        {"a day in Mj", {1.25, 2.1, 1.9}, 1, "Mj", true, false, "",
         {"1.25 (Mj)", "", "2.1 (Mj)", "", "1.9 (Mj)", ""}, {"24 ％", "", "40 ％", "", "36 ％", ""},
         "全日总能量：", "5.25(Mj)", 101},
        // 270 / 2000.49 is 13.497 %: against the shown 2000 it would be 13.5, 14.
        {"shares of the day's energy, not of its shown total", {270, 1000, 730.49}, 1, "Kcal", true, false, "",
         {"270 (Kcal)", "", "1000 (Kcal)", "", "730 (Kcal)", ""}, {"13 ％", "", "50 ％", "", "37 ％", ""},
         "全日总能量：", "2000(Kcal)", 101},
        // 3503.5 / 7 = 500.5 shows 500: rounding the sum first would give 501.
        {"the summary of 7 days divides before rounding", {3503.5, 5600, 4900}, 7, "Kcal", true, true, "",
         {"500 (Kcal)", "", "800 (Kcal)", "", "700 (Kcal)", ""}, {"25 ％", "", "40 ％", "", "35 ％", ""},
         "平均每日能量：", "2000(Kcal)", 109},
        {"snacks take their own columns", {500, 700, 600, 100, 60, 40}, 1, "Kcal", true, false, "",
         {"500 (Kcal)", "100 (Kcal)", "700 (Kcal)", "60 (Kcal)", "600 (Kcal)", "40 (Kcal)"},
         {"25 ％", "5 ％", "35 ％", "3 ％", "30 ％", "2 ％"}, "全日总能量：", "2000(Kcal)", 101},
        // 900 / 2400 = 37.5 %: halves to even.
        {"only breakfast and lunch: against the reference energy", {600, 900, 0}, 1, "Kcal", false, false, "2400",
         {"600 (Kcal)", "", "900 (Kcal)", "", "", ""}, {"25 ％", "", "38 ％", "", "", ""},
         "全日参考能量：", "2400(Kcal)", 109},
        {"a reference of － gives no share", {600, 900, 0}, 1, "Kcal", false, false, "－",
         {"600 (Kcal)", "", "900 (Kcal)", "", "", ""}, {"－", "", "－", "", "", ""},
         "全日参考能量：", "－(Kcal)", 109},
        {"a reference of 0 gives no share", {600, 900, 0}, 1, "Kcal", false, false, "0",
         {"600 (Kcal)", "", "900 (Kcal)", "", "", ""}, {"－", "", "－", "", "", ""},
         "全日参考能量：", "0(Kcal)", 109},
    };
    // clang-format on
    for (const Case& c : cases) {
        MealSharesInput in;
        in.mealEnergy = c.energy;
        in.days = c.days;
        in.unit = QString::fromUtf8(c.unit);
        in.allMain = c.allMain;
        in.summary = c.summary;
        in.referenceEnergy = QString::fromUtf8(c.reference);
        const MealSharesPages p = ComputeMealShares(in);
        ASSERT_EQ(p.outcome, MealSharesOutcome::Filled) << c.what;
        for (int col = 0; col < kMealColumns; ++col) {
            EXPECT_EQ(p.value[size_t(col)], QString::fromUtf8(c.value[size_t(col)]))
                << c.what << " column " << col;
            EXPECT_EQ(p.share[size_t(col)], QString::fromUtf8(c.share[size_t(col)]))
                << c.what << " column " << col;
        }
        EXPECT_EQ(p.totalCaption, QString::fromUtf8(c.caption)) << c.what;
        EXPECT_EQ(p.totalValue, QString::fromUtf8(c.total)) << c.what;
        EXPECT_EQ(p.totalValueLeft, c.left) << c.what;
        // Page 3's total is always the day's.
        EXPECT_EQ(p.totalCaption3, QStringLiteral("全日总能量：")) << c.what;
    }
}

// No energy in the three main meals warns, whatever the snacks hold; a
// total that rounds to 0 stops without a word.
TEST(MealShares, NothingToShare) {
    MealSharesInput in;
    in.mealEnergy = {0, 0, 0, 300, 200, 0};
    EXPECT_EQ(ComputeMealShares(in).outcome, MealSharesOutcome::NoMainMeals);
    in.mealEnergy = {0.3, 0, 0};
    EXPECT_EQ(ComputeMealShares(in).outcome, MealSharesOutcome::NoTotal);
    EXPECT_EQ(
        NoMainMealsWarning(),
        QStringLiteral(
            "食物数据有异常（数值为零或食物未按早、午、晚三餐录入），\r不能显示三餐能量比和营养素供能比。"));
}

// Page 3: shares of P × 4, F × 9 and C × 4 against the total in kcal, halves
// away from zero; the carbohydrate share is the remainder when that is
// smaller, with the "*", and never below 0.
TEST(MealShares, MacronutrientPage) {
    struct Case {
        const char* what;
        Energies energy;
        const char* unit;
        const char *protein, *fat, *carbohydrate;
        const char *p, *f, *c;
        bool star;
    };
    // clang-format off
    const Case cases[] = {
        {"60 g, 70 g, 300 g of 2000 kcal: 31.5 rounds up, 56 left", {500, 800, 700}, "Kcal", "60", "70", "300",
         "12 ％", "32 ％", "56 ％", true},
        {"the same day in kJ", {2092, 3347.2, 2928.8}, "kJ", "60", "70", "300", "12 ％", "32 ％", "56 ％", true},
        {"the same day in Mj: shares of the 8.368 MJ, not of 8", {2.092, 3.3472, 2.9288}, "Mj", "15", "17.5", "75",
         "3 ％", "8 ％", "15 ％", false},
        // 62.5 g × 4 and 70 g × 9 of 2000.49 kcal: 12.497 and 31.49, not 12.5 and 31.5.
        {"shares of the day's energy, not of its shown total", {270, 1000, 730.49}, "Kcal", "62.5", "70", "300",
         "12 ％", "31 ％", "57 ％", true},
        {"the carbohydrate share when the remainder allows it", {500, 800, 700}, "Kcal", "60", "50", "250",
         "12 ％", "23 ％", "50 ％", false},
        {"protein and fat above 100 % leave 0, not below", {500, 800, 700}, "Kcal", "200", "150", "100", "40 ％",
         "68 ％", "0 ％", true},
        {"an empty cell counts 0", {500, 800, 700}, "Kcal", "", "70", "", "0 ％", "32 ％", "0 ％", false},
        {"a share below 0.5 is 0", {500, 800, 700}, "Kcal", "2.4", "70", "300", "0 ％", "32 ％", "60 ％", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        MealSharesInput in;
        in.mealEnergy = c.energy;
        in.unit = QString::fromUtf8(c.unit);
        in.protein = QString::fromUtf8(c.protein);
        in.fat = QString::fromUtf8(c.fat);
        in.carbohydrate = QString::fromUtf8(c.carbohydrate);
        const MealSharesPages p = ComputeMealShares(in);
        ASSERT_EQ(p.outcome, MealSharesOutcome::Filled) << c.what;
        EXPECT_FALSE(p.unitMissing) << c.what;
        EXPECT_EQ(p.proteinShare, QString::fromUtf8(c.p)) << c.what;
        EXPECT_EQ(p.fatShare, QString::fromUtf8(c.f)) << c.what;
        EXPECT_EQ(p.carbohydrateShare, QString::fromUtf8(c.c)) << c.what;
        EXPECT_EQ(p.carbohydrateRemainder, c.star) << c.what;
        EXPECT_EQ(p.proteinGrams, QString::fromUtf8(c.protein) + QStringLiteral(" g")) << c.what;
        EXPECT_EQ(p.carbohydrateGrams, QString::fromUtf8(c.carbohydrate) + QStringLiteral(" g")) << c.what;
    }
}

// Without an energy unit page 3 is left alone and says so; page 2 is filled.
TEST(MealShares, MissingUnitLeavesPage3) {
    MealSharesInput in;
    in.mealEnergy = {500, 800, 700};
    in.protein = QStringLiteral("60");
    const MealSharesPages p = ComputeMealShares(in);
    EXPECT_TRUE(p.unitMissing);
    EXPECT_TRUE(p.proteinShare.isEmpty());
    EXPECT_EQ(p.share[0], QStringLiteral("25") + P);
    EXPECT_EQ(EnergyUnitMissingWarning(),
              QStringLiteral("“能量单位”没能正确读出！\r\r 请重新进行计算设置再试一次。"));
}

// The target captions come from the workspace file, cut at the first blank.
TEST(MealShares, TargetCaptions) {
    TestFolder folder;
    const QString ini = folder.path("Sotra0.ini");
    auto captions = MealTargetCaptions(ini);
    EXPECT_EQ(captions[0], QStringLiteral("25～30 ％"));
    EXPECT_EQ(captions[1], QStringLiteral("40 ％"));
    EXPECT_EQ(captions[2], QStringLiteral("30～35 ％"));
    IniFile file(ini);
    ASSERT_TRUE(
        file.writeString(QStringLiteral("三餐能量比"), QStringLiteral("EditBF"), QStringLiteral("30 左右")));
    ASSERT_TRUE(
        file.writeString(QStringLiteral("三餐能量比"), QStringLiteral("EditSP"), QStringLiteral("25")));
    captions = MealTargetCaptions(ini);
    EXPECT_EQ(captions[0], QStringLiteral("30 ％"));
    EXPECT_EQ(captions[1], QStringLiteral("40 ％"));
    EXPECT_EQ(captions[2], QStringLiteral("25 ％"));
}

// Rows of both sizes (the result area's table) and the places derived from them.
TEST(MealShares, PageGeometry) {
    const SharePageRows in2 = MealEnergyPageRows(true), out2 = MealEnergyPageRows(false);
    EXPECT_EQ((std::array{in2.firstTop, in2.rowHeight, in2.fontSize}), (std::array{72, 41, 11}));
    EXPECT_EQ((std::array{out2.firstTop, out2.rowHeight, out2.fontSize}), (std::array{68, 29, 10}));
    EXPECT_EQ(MealEnergyRowTop(in2, 3), 72 + 2 * 40);
    EXPECT_EQ(MealTitleTop(in2), 37);
    EXPECT_EQ(MealTitleHeight(out2), 36);
    const SharePageRows in3 = MacroSharePageRows(true), out3 = MacroSharePageRows(false);
    EXPECT_EQ((std::array{in3.firstTop, in3.rowHeight, in3.fontSize}), (std::array{61, 41, 11}));
    EXPECT_EQ((std::array{out3.firstTop, out3.rowHeight, out3.fontSize}), (std::array{57, 29, 10}));
    // The row after row 2 starts 40 lower.
    EXPECT_EQ((std::array{MacroShareRowTop(out3, 1), MacroShareRowTop(out3, 2), MacroShareRowTop(out3, 3)}),
              (std::array{57, 85, 125}));
    EXPECT_EQ(MacroTitleHeight(in3), 41);

    // With snacks the main meals narrow; values right-aligned with their
    // title; the snack's title 6 pixels right of the main one's; every
    // panel inside Panel8 and every cell inside its panel.
    for (const ExtraMealFlags shown :
         {ExtraMealFlags{}, ExtraMealFlags{true, false, true}, ExtraMealFlags{true, true, true}}) {
        const MealEnergyPageLayout l = SizeMealEnergyPage(shown);
        const auto g = MealGroupPlacesOf(l);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(g[i].titleWidth, l.narrowPanels ? 236 : 250);
            EXPECT_EQ(g[i].valueLeft + g[i].valueWidth, g[i].titleLeft + g[i].titleWidth);
            EXPECT_GE(g[i].valueLeft, g[i].titleLeft + g[i].captionWidth - 1);
            EXPECT_EQ(g[i].snackTitleLeft, g[i].titleLeft + g[i].titleWidth + 6);
            EXPECT_LE(g[i].titleLeft + g[i].titleWidth, g[i].panelWidth);
            if (shown[i]) {
                EXPECT_LE(g[i].snackTitleLeft + g[i].snackTitleWidth, g[i].panelWidth);
            }
            EXPECT_LE(g[i].panelLeft + g[i].panelWidth, l.panel8Width);
            if (i > 0) {
                EXPECT_GT(g[i].panelLeft, g[i - 1].panelLeft + g[i - 1].panelWidth - 1);
            }
        }
    }
}

struct MainMealsTest : DataModuleFixture {
    void SetUp() override {
        DataModuleFixture::SetUp();
        openDay(0);
    }
};

// Every dish row counts, whatever meal the grid shows; the grid keeps its view.
TEST_F(MainMealsTest, AllThreeMainMealsOverTheWholeTable) {
    DbTable& d = dm->DBTable_MCY0;
    d.clearFilter();
    addDish(d, "早餐", "白粥");
    addDish(d, "午餐", "米饭");
    addDish(d, "晚加餐", "水果");
    EXPECT_FALSE(HasAllMainMeals(d, &dm->DBISAMSession1));
    addDish(d, "晚餐", "面条");
    EXPECT_TRUE(HasAllMainMeals(d, &dm->DBISAMSession1));
    d.setFilter(DbFilter::Equal("餐别", "午餐"));
    EXPECT_TRUE(HasAllMainMeals(d, &dm->DBISAMSession1));
    EXPECT_EQ(d.RecordCount(), 1);
}

}  // namespace
