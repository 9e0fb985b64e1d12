// The day's workbook as plain data: the blocks of the recipe, nutrient and
// evaluation sheets in dish mode, the food list in list mode, and the
// rounding of the food list's total row.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/Unit_Pub_numbers.h"
#include "reports/DayExcel.h"
#include "reports/XlsxWriter.h"
#include "support/SpreadsheetReaders.h"

namespace {

// Rows and columns count from 1: A11 read back later is row 11, column 1 here. The search runs to
// the end, so when two cells share a place the later one is returned; null when there is none.
const Cell* cellAt(const Sheet& s, int row, int col) {
    const Cell* found = nullptr;
    for (const Cell& c : s.cells)
        if (c.row == row && c.col == col) found = &c;
    return found;
}

// Text cells come back as they are and number cells through FloatToText, so either can be compared
// as text; a missing cell or any other kind of value gives an empty string.
QString textAt(const Sheet& s, int row, int col) {
    const Cell* c = cellAt(s, row, col);
    if (!c) return {};
    if (const auto* t = std::get_if<QString>(&c->value)) return *t;
    if (const auto* d = std::get_if<double>(&c->value)) return FloatToText(*d);
    return {};
}

// Gives -1 for a missing cell or one that holds no double, so a text cell never equals an expected
// number.
double numberAt(const Sheet& s, int row, int col) {
    const Cell* c = cellAt(s, row, col);
    const auto* d = c ? std::get_if<double>(&c->value) : nullptr;
    return d ? *d : -1;
}

// Matches only a merge with exactly these corners; a wider or narrower range does not count.
bool merged(const Sheet& s, int r1, int c1, int r2, int c2) {
    for (const Merge& m : s.merges)
        if (m.firstRow == r1 && m.firstCol == c1 && m.lastRow == r2 && m.lastCol == c2) return true;
    return false;
}

// Any merge whose top-left corner is here, whatever its size.
bool mergeStartsAt(const Sheet& s, int r, int c) {
    for (const Merge& m : s.merges)
        if (m.firstRow == r && m.firstCol == c) return true;
    return false;
}

// values[0] is water, values[1] energy and values[2] a tenth of the amount: 大米 at 50 g gets 5
// there, and a food without an amount gets 0.
DayExportFood food(const QString& name, const QString& meal, const QString& link, std::optional<double> amount,
                   double energy, double water) {
    DayExportFood f;
    f.name = name;
    f.meal = meal;
    f.link = link;
    f.amount = amount;
    f.values[1] = energy;  // Y02
    f.values[0] = water;   // Y01
    f.values[2] = amount ? *amount / 10 : 0;  // Y03
    return f;
}

// 早餐: 粥 (大米 50 g, 小米 with no amount, 红枣 10 g) and 鸡蛋 (one row);
// 午餐 empty; 晚餐: 米饭 (two rows); a row of the hidden 午加餐.
DayExport sampleDay(bool dishMode) {
    DayExport d;
    d.dishMode = dishMode;
    d.tabCaption = QStringLiteral(" 周日");
    d.weightUnitName = QStringLiteral("g");
    d.energyUnitName = QStringLiteral("Kcal");
    d.foodColumnTitles = ExportFoodColumnTitles(dishMode ? QStringLiteral("菜肴配料") : QStringLiteral("食物名称"),
                                                QStringLiteral("用量(g)"), QStringLiteral("能量(Kcal)"));
    // Each dish's link is its meal plus its name, and a food belongs to the dish whose link it
    // carries, so the three foods marked 早餐粥 make up 粥.
    d.dishes = {{QStringLiteral("粥"), QStringLiteral("早餐"), QStringLiteral("早餐粥")},
                {QStringLiteral("鸡蛋"), QStringLiteral("早餐"), QStringLiteral("早餐鸡蛋")},
                {QStringLiteral("米饭"), QStringLiteral("晚餐"), QStringLiteral("晚餐米饭")},
                {QStringLiteral("点心"), QStringLiteral("午加餐"), QStringLiteral("午加餐点心")}};
    d.foods = {food(QStringLiteral("大米"), QStringLiteral("早餐"), QStringLiteral("早餐粥"), 50, 173, 6.5),
               food(QStringLiteral("小米"), QStringLiteral("早餐"), QStringLiteral("早餐粥"), std::nullopt, 0, 0),
               food(QStringLiteral("红枣"), QStringLiteral("早餐"), QStringLiteral("早餐粥"), 10, 27.6, 6.75),
               food(QStringLiteral("鸡蛋"), QStringLiteral("早餐"), QStringLiteral("早餐鸡蛋"), 60, 86.4, 44.1),
               food(QStringLiteral("饼干"), QStringLiteral("午加餐"), QStringLiteral("午加餐点心"), 30, 130, 1),
               food(QStringLiteral("粳米"), QStringLiteral("晚餐"), QStringLiteral("晚餐米饭"), 100, 346, 13.7),
               food(QStringLiteral("绿豆"), QStringLiteral("晚餐"), QStringLiteral("晚餐米饭"), 20, 63.2, 2.5)};
    // 小米 now has neither an amount nor an energy, so it adds to no total.
    d.foods[1].values[1].reset();  // 小米: nothing known
    d.evaluation.energyColumnTitle = QStringLiteral("能量(Kcal)");
    // In list mode the total row shows these day totals rather than a sum of the food rows;
    // dayTotals[k] lands in column k + 2.
    d.evaluation.results.sums.dayTotals[1] = 1234.5;  // Y02
    d.evaluation.results.sums.dayTotals[2] = 123.45;  // Y03
    d.evaluation.results.sums.dayTotals[9] = 1.005;   // Y10
    // Plant shares are all "0" and animal shares are 10 + i, so each number read back shows which
    // source index it came from; the energy row reads 0 and 10.
    for (int i = 0; i < kFoodSourceCount; ++i) {
        d.evaluation.plantShares[size_t(i)] = QStringLiteral("0");
        d.evaluation.animalShares[size_t(i)] = QString::number(10 + i);
    }
    d.evaluation.page1.cells[0].referenceText = QStringLiteral("2100");
    d.evaluation.page1.cells[0].intakeText = QStringLiteral("1800");
    d.evaluation.page1.cells[0].percentText = QStringLiteral("85.7");
    d.evaluation.page1.cells[7].percentText = QStringLiteral("－");  // k = 8 维生素D
    // Slots alternate a main meal and the extra meal after it: 0, 2 and 4 are 早餐, 午餐 and 晚餐, and
    // slot 1 is 早加餐, which one test fills.
    d.evaluation.shares.value = {QStringLiteral("600 (Kcal)"), {}, QStringLiteral("800 (Kcal)"), {},
                                 QStringLiteral("400 (Kcal)"), {}};
    d.evaluation.shares.share = {QStringLiteral("33 ％"), {}, QStringLiteral("44 ％"), {}, QStringLiteral("22 ％"), {}};
    d.evaluation.mealTargets = {QStringLiteral("25～30 ％"), QStringLiteral("40 ％"), QStringLiteral("30～35 ％")};
    d.evaluation.shares.proteinGrams = QStringLiteral("70.2 g");
    d.evaluation.shares.carbohydrateShare = QStringLiteral("60 ％");
    // Group k is captioned 组k+1 with advice 100 + k and intake k.5, so 组10 reads back 109 and 9.5.
    for (int k = 0; k < kPagodaRows; ++k) {
        d.evaluation.pagoda.caption[size_t(k)] = QStringLiteral("组%1").arg(k + 1);
        d.evaluation.pagoda.advice[size_t(k)] = QStringLiteral("%1").arg(100 + k);
        d.evaluation.pagoda.intake[size_t(k)] = QStringLiteral("%1.5").arg(k);
    }
    return d;
}

// A missing sheet records a test failure and returns a static empty sheet, so callers hold a
// reference that stays valid and simply find no cells.
const Sheet& sheet(const Workbook& b, const QString& name) {
    for (const Sheet& s : b.sheets)
        if (s.name == name) return s;
    static const Sheet none;
    ADD_FAILURE() << "no sheet " << name.toStdString();
    return none;
}

QStringList names(const Workbook& b) {
    QStringList n;
    for (const Sheet& s : b.sheets) n << s.name;
    return n;
}

}  // namespace

TEST(DayExcel, DishModeRecipeSheetHasOneBlockPerShownMeal) {
    const Workbook b = BuildDayWorkbook(sampleDay(true));
    ASSERT_EQ(names(b), QStringList({"三餐食谱", "三餐营养", "全日营养及评价"}));
    const Sheet& s = sheet(b, "三餐食谱");

    // 早餐: header 1, foods 2..5, total 6.
    EXPECT_EQ(textAt(s, 1, 1), " 周日 早餐");
    // The block title runs down column 1 over the header, the four food rows and the total, rows 1
    // to 6.
    EXPECT_TRUE(merged(s, 1, 1, 6, 1));
    EXPECT_EQ(textAt(s, 1, 2), "菜肴名称");
    EXPECT_EQ(textAt(s, 1, 3), "配 料");
    EXPECT_EQ(textAt(s, 1, 4), "用量(g)");
    EXPECT_EQ(textAt(s, 1, 5), "总量(g)");
    EXPECT_EQ(textAt(s, 1, 6), "能量(Kcal)");
    EXPECT_EQ(textAt(s, 1, 42), "大豆异黄酮(mg)");
    EXPECT_EQ(textAt(s, 1, 43), "水分(g)");
    EXPECT_TRUE(cellAt(s, 1, 2)->format.bold);
    EXPECT_FALSE(cellAt(s, 1, 1)->format.bold) << "the block title is not bold";

    // 粥 over rows 2..4: the row without an amount stays empty and counts nowhere.
    EXPECT_EQ(textAt(s, 2, 2), "粥");
    EXPECT_TRUE(merged(s, 2, 2, 4, 2));
    // A dish over several rows gets size 11 on its merged name; the one-row 鸡蛋 below keeps 0, the
    // sheet's own size.
    EXPECT_EQ(cellAt(s, 2, 2)->format.fontSize, 11);
    EXPECT_EQ(textAt(s, 2, 3), "大米");
    EXPECT_EQ(numberAt(s, 2, 4), 50);
    // The 小米 row keeps its place between 大米 and 红枣 but gets no cell.
    EXPECT_EQ(cellAt(s, 3, 3), nullptr);
    EXPECT_EQ(textAt(s, 4, 3), "红枣");
    // 50 + 10; 小米 adds nothing.
    EXPECT_EQ(numberAt(s, 2, 5), 60);     // dish amount
    // 173 + 27.6 = 200.6, shown whole.
    EXPECT_EQ(numberAt(s, 2, 6), 201);  // dish energy, whole as the page shows it
    EXPECT_TRUE(merged(s, 2, 5, 4, 5));
    EXPECT_TRUE(merged(s, 2, 42, 4, 42));
    EXPECT_EQ(numberAt(s, 2, 43), 6.5) << "column 43 holds each food's own water";
    EXPECT_EQ(numberAt(s, 4, 43), 6.75);
    // 鸡蛋, one row: no merge, the sheet's font size.
    EXPECT_EQ(textAt(s, 5, 2), "鸡蛋");
    EXPECT_FALSE(mergeStartsAt(s, 5, 2));
    EXPECT_EQ(cellAt(s, 5, 2)->format.fontSize, 0);
    // Total row.
    EXPECT_EQ(textAt(s, 6, 2), "合 计");
    EXPECT_TRUE(merged(s, 6, 2, 6, 4));
    EXPECT_EQ(cellAt(s, 6, 2)->format.fill, kExportTotalFill);
    EXPECT_TRUE(cellAt(s, 6, 2)->format.border);
    // 60 for 粥 plus 60 for 鸡蛋; energy 173 + 27.6 + 86.4 = 287; water 6.5 + 6.75 + 44.1 = 57.35,
    // shown as 57.4.
    EXPECT_EQ(numberAt(s, 6, 5), 120);
    EXPECT_EQ(numberAt(s, 6, 6), 287);
    EXPECT_EQ(numberAt(s, 6, 43), 57.4);  // water to one decimal, as on the page
    EXPECT_EQ(cellAt(s, 6, 42)->format.fill, kExportTotalFill);

    // 午餐 without dishes: header and a total row of zeros; the hidden 午加餐 is left out.
    EXPECT_EQ(textAt(s, 7, 1), " 周日 午餐 ");
    // With no dishes the block is only its header and its total, rows 7 and 8.
    EXPECT_TRUE(merged(s, 7, 1, 8, 1));
    EXPECT_EQ(textAt(s, 8, 2), "合 计");
    EXPECT_EQ(numberAt(s, 8, 6), 0);
    EXPECT_EQ(textAt(s, 9, 1), " 周日 晚餐");
    EXPECT_EQ(textAt(s, 10, 2), "米饭");
    EXPECT_EQ(textAt(s, 12, 2), "合 计");
    // 346 + 63.2 = 409.2, shown whole.
    EXPECT_EQ(numberAt(s, 12, 6), 409);
    // No cell in column 3 may read 饼干, the one food of the hidden 午加餐.
    for (const Cell& c : s.cells) EXPECT_NE(textAt(s, c.row, 3), "饼干");
    // Only columns given a width appear in the map; column 4 keeps the default.
    EXPECT_EQ(s.columnWidths.at(3), 30);
    EXPECT_EQ(s.columnWidths.at(42), 16);
    EXPECT_EQ(s.columnWidths.count(4), 0u);
}

TEST(DayExcel, ShownExtraMealGetsItsBlocksInMealOrder) {
    DayExport d = sampleDay(true);
    // The flags stand for 早加餐, 午加餐 and 晚加餐 in that order; only 午加餐 is shown here.
    d.extraMealsShown = {false, true, false};
    const Workbook b = BuildDayWorkbook(d);
    const Sheet& s = sheet(b, "三餐食谱");
    // 午加餐 comes after 午餐's rows 7 and 8: header 9, 饼干 10, total 11, so 晚餐 starts at 12.
    EXPECT_EQ(textAt(s, 9, 1), " 周日 午加餐");
    EXPECT_EQ(textAt(s, 10, 3), "饼干");
    EXPECT_EQ(textAt(s, 12, 1), " 周日 晚餐");
    const Sheet& n = sheet(b, "三餐营养");
    // Nutrient blocks take four rows each, so the shown 午加餐 takes row 9 and pushes the whole day
    // to 17, with its values in row 19.
    EXPECT_EQ(textAt(n, 9, 1), "午加餐营养素摄入量");
    EXPECT_EQ(textAt(n, 17, 1), "全日营养素汇总");
    EXPECT_EQ(numberAt(n, 19, 2), 826);  // 287 + 130 + 409.2
}

TEST(DayExcel, NutrientSheetHasFourBlocksAndAFilledWholeDay) {
    const Workbook b = BuildDayWorkbook(sampleDay(true));
    // Each meal block is a title row, a row of column titles and a row of values; the columns are
    // the recipe sheet's less four, so energy is column 2 and water column 39.
    const Sheet& s = sheet(b, "三餐营养");
    EXPECT_EQ(textAt(s, 1, 1), "早餐营养素摄入量");
    EXPECT_EQ(textAt(s, 5, 1), "午餐营养素摄入量");
    EXPECT_EQ(textAt(s, 9, 1), "晚餐营养素摄入量");
    EXPECT_EQ(textAt(s, 13, 1), "全日营养素汇总");
    EXPECT_TRUE(s.rows.at(13).bold);
    EXPECT_EQ(textAt(s, 2, 1), "用量(g)");
    EXPECT_EQ(textAt(s, 2, 2), "能量(Kcal)");
    EXPECT_EQ(textAt(s, 2, 39), "水分(g)");
    EXPECT_EQ(numberAt(s, 3, 1), 120);
    EXPECT_EQ(numberAt(s, 3, 2), 287);
    EXPECT_EQ(numberAt(s, 3, 39), 57.4);
    // The whole day sums the meals: amount 120 + 0 + 120 = 240, energy 287 + 0 + 409.2 = 696.2,
    // shown as 696.
    EXPECT_EQ(numberAt(s, 15, 1), 240);
    EXPECT_EQ(numberAt(s, 15, 2), 696);
    // The whole day's rows 14 and 15 are filled, while a meal's value row has no fill.
    EXPECT_FALSE(cellAt(s, 3, 2)->format.fill.has_value());
    for (int row : {14, 15}) {
        EXPECT_EQ(cellAt(s, row, 1)->format.fill, kExportTotalFill);
        EXPECT_TRUE(cellAt(s, row, 39)->format.border);
    }
    EXPECT_EQ(cellAt(s, 15, 20)->format.align, Qt::AlignHCenter);
    EXPECT_EQ(s.columnWidths.at(1), 18);
    EXPECT_EQ(s.columnWidths.at(25), 10);
    EXPECT_EQ(s.columnWidths.at(38), 16);
}

TEST(DayExcel, EvaluationSheetBlocksFromTheResultPages) {
    DayExport d = sampleDay(true);
    // Only 早加餐 is shown, so its energy stands beside the main meals and the other extra meals get
    // no cells.
    d.extraMealsShown = {true, false, false};
    d.evaluation.shares.value[1] = QStringLiteral("100 (Kcal)");
    const Workbook b = BuildDayWorkbook(d);
    const Sheet& s = sheet(b, "全日营养及评价");
    // Block 1 in row 1.
    EXPECT_EQ(textAt(s, 1, 1), "全日主要营养素占推荐摄入量％");
    EXPECT_TRUE(cellAt(s, 1, 1)->format.bold);
    EXPECT_EQ(textAt(s, 2, 21), "营养素名称");
    EXPECT_EQ(textAt(s, 2, 24), "占推荐摄入量％");
    // page1.cells[0] fills row 3: the reference, intake and percent texts become the numbers 2100,
    // 1800 and 85.7.
    EXPECT_EQ(textAt(s, 3, 1), "能量(Kcal)");
    EXPECT_EQ(numberAt(s, 3, 2), 2100);
    EXPECT_EQ(numberAt(s, 3, 3), 1800);
    EXPECT_EQ(numberAt(s, 3, 4), 85.7);
    EXPECT_EQ(textAt(s, 6, 21), "维生素D(μg)");
    EXPECT_EQ(textAt(s, 6, 24), "－");
    // Block 2: main meals, then the shown 早加餐 only.
    EXPECT_EQ(textAt(s, 8, 1), "三餐能量比");
    // Main meals take rows 9 to 11 in columns 1 to 6; slot 2's share 44 ％ lands in 午餐's row 10,
    // and mealTargets[2] in 晚餐's row 11.
    EXPECT_EQ(textAt(s, 9, 1), "早餐能量");
    EXPECT_EQ(textAt(s, 9, 2), "600 (Kcal)");
    EXPECT_EQ(textAt(s, 10, 4), "44 ％");
    EXPECT_EQ(textAt(s, 11, 5), "推荐比例");
    EXPECT_EQ(textAt(s, 11, 6), "30～35 ％");
    EXPECT_EQ(textAt(s, 9, 7), "早加餐能量");
    EXPECT_EQ(textAt(s, 9, 8), "100 (Kcal)");
    EXPECT_EQ(cellAt(s, 9, 9), nullptr);
    EXPECT_EQ(cellAt(s, 11, 7), nullptr);
    // Block 3: fixed targets.
    EXPECT_EQ(textAt(s, 13, 1), "三大营养素供能比");
    EXPECT_EQ(textAt(s, 14, 2), "70.2 g");
    EXPECT_EQ(textAt(s, 15, 6), "60 ％");
    // Row 16 holds fixed target texts that do not come from the DayExport.
    EXPECT_EQ(textAt(s, 16, 2), "10～15％");
    EXPECT_EQ(textAt(s, 16, 4), "20～30％");
    EXPECT_EQ(textAt(s, 16, 6), "55～70％");
    // Block 4 from [SWLY].
    EXPECT_EQ(textAt(s, 18, 1), "主要营养素的食物来源");
    EXPECT_EQ(textAt(s, 20, 1), "能量(Kcal)");
    EXPECT_EQ(numberAt(s, 20, 2), 0);
    EXPECT_EQ(numberAt(s, 20, 3), 10);
    EXPECT_EQ(textAt(s, 22, 9), "锌(mg)");
    EXPECT_EQ(numberAt(s, 22, 11), 18);
    // Block 5: ten groups, the fourth column group holds one.
    EXPECT_EQ(textAt(s, 25, 1), "各类食物摄入量与膳食指南建议量的比较");
    // Groups 1 to 9 fill three column groups of three rows, starting at columns 1, 5 and 9; 组10
    // alone starts a fourth group at column 13.
    EXPECT_EQ(textAt(s, 26, 13), "食物类别");
    EXPECT_EQ(textAt(s, 27, 1), "组1");
    EXPECT_EQ(numberAt(s, 27, 2), 100);
    EXPECT_EQ(numberAt(s, 27, 3), 0.5);
    EXPECT_EQ(textAt(s, 29, 9), "组9");
    EXPECT_EQ(textAt(s, 27, 13), "组10");
    EXPECT_EQ(cellAt(s, 28, 13), nullptr);
}

// A pagoda row that shows 大豆 and 坚果 side by side gives each its own row,
// one number to a cell; the groups after it move down by one.
TEST(DayExcel, PagodaRowOfTwoGroupsBecomesTwoRows) {
    DayExport d = sampleDay(true);
    // Caption, advice and intake are split on runs of spaces, pairing 大豆 with 25 and 12.5 and 坚果
    // with 10 and 0.
    d.evaluation.pagoda.caption[7] = QStringLiteral("大豆   坚果");
    d.evaluation.pagoda.advice[7] = QStringLiteral("25    10");
    d.evaluation.pagoda.intake[7] = QStringLiteral("12.5    0");
    const Workbook b = BuildDayWorkbook(d);
    const Sheet& s = sheet(b, "全日营养及评价");
    EXPECT_EQ(textAt(s, 27, 9), "组7");
    const struct {
        int row, col;
        const char* name;
        double advice, intake;
    } cases[] = {{28, 9, "大豆", 25, 12.5}, {29, 9, "坚果", 10, 0}, {27, 13, "组9", 108, 8.5}, {28, 13, "组10", 109, 9.5}};
    // 组9 is pushed from row 29 to the top of the fourth column group, with 组10 below it, each
    // keeping its advice 100 + k and intake k.5.
    for (const auto& c : cases) {
        EXPECT_EQ(textAt(s, c.row, c.col), c.name);
        EXPECT_EQ(numberAt(s, c.row, c.col + 1), c.advice) << c.name;
        EXPECT_EQ(numberAt(s, c.row, c.col + 2), c.intake) << c.name;
    }
    EXPECT_EQ(cellAt(s, 29, 13), nullptr);
    EXPECT_EQ(s.columnWidths.at(1), 15);
    EXPECT_EQ(s.columnWidths.at(6), 12);
}

TEST(DayExcel, WithoutMainMealEnergyTheMealBlockIsLeftOut) {
    DayExport d = sampleDay(true);
    d.evaluation.mealSharesShown = false;
    const Workbook b = BuildDayWorkbook(d);
    const Sheet& s = sheet(b, "全日营养及评价");
    // With the meal shares hidden, rows 8 to 11 stay empty across columns 1 to 12 and block 3
    // still starts at row 13, so nothing moves up.
    for (int row = 8; row <= 11; ++row)
        for (int col = 1; col <= 12; ++col) EXPECT_EQ(cellAt(s, row, col), nullptr) << row << "," << col;
    EXPECT_EQ(textAt(s, 13, 1), "三大营养素供能比");
}

TEST(DayExcel, ListModeSheetListsFoodsByMealThenTotalsAndEvaluation) {
    DayExport d = sampleDay(false);
    const Workbook b = BuildDayWorkbook(d);
    // List mode gives a single sheet.
    ASSERT_EQ(names(b), QStringList({"全日营养及评价"}));
    const Sheet& s = b.sheets[0];
    EXPECT_EQ(textAt(s, 1, 1), "食物名称");
    EXPECT_EQ(textAt(s, 1, 2), "用量(g)");
    EXPECT_EQ(textAt(s, 1, 40), "水分(g)");
    EXPECT_TRUE(cellAt(s, 1, 1)->format.bold);
    EXPECT_EQ(cellAt(s, 1, 2)->format.align, Qt::AlignHCenter);
    // Row 2 is left blank between the column titles and the first meal.
    EXPECT_EQ(cellAt(s, 2, 1), nullptr);
    EXPECT_EQ(textAt(s, 3, 1), "  早餐");
    // A meal heading row is filled through column 39 but has nothing in column 40, the water
    // column.
    EXPECT_EQ(cellAt(s, 3, 39)->format.fill, kExportTotalFill);
    EXPECT_EQ(cellAt(s, 3, 40), nullptr);
    EXPECT_EQ(textAt(s, 4, 1), "大米");
    EXPECT_EQ(numberAt(s, 4, 2), 50);
    EXPECT_EQ(numberAt(s, 4, 3), 173);
    EXPECT_EQ(numberAt(s, 4, 40), 6.5);
    EXPECT_EQ(textAt(s, 5, 1), "小米");
    // Index 0 is the empty alternative, the same value SheetValueOfText gives for an empty text.
    EXPECT_EQ(cellAt(s, 5, 2)->value.index(), 0u) << "an empty amount stays empty";
    // 鸡蛋 is at row 7 and 晚餐 follows at 8, so neither 午餐, which has no foods, nor the hidden 午加餐
    // gets a row.
    EXPECT_EQ(textAt(s, 8, 1), "  晚餐") << "the hidden 午加餐 row is skipped";
    EXPECT_EQ(textAt(s, 10, 1), "绿豆");
    // Total row 11, then the evaluation three rows lower.
    EXPECT_EQ(textAt(s, 11, 1), "  总摄入量：");
    // Goes through DayExcelTotalText: 1234.5 becomes 1234 in column 3, 123.45 becomes 123.5 in
    // column 4, and 1.005 becomes 1.01 in column 11.
    EXPECT_EQ(numberAt(s, 11, 3), 1234);
    EXPECT_EQ(numberAt(s, 11, 4), 123.5);
    EXPECT_EQ(numberAt(s, 11, 11), 1.01);
    EXPECT_EQ(cellAt(s, 11, 39)->format.fill, kFoodListTotalFill);
    EXPECT_TRUE(cellAt(s, 11, 39)->format.bold);
    EXPECT_EQ(cellAt(s, 11, 40), nullptr);
    // The evaluation starts three rows below the total, at row 14, and its food-group block is at
    // row 38.
    EXPECT_EQ(textAt(s, 14, 1), "全日主要营养素占推荐摄入量％");
    EXPECT_EQ(textAt(s, 38, 1), "各类食物摄入量与膳食指南建议量的比较");
    EXPECT_EQ(s.columnWidths.at(1), 22);
    EXPECT_EQ(s.columnWidths.at(6), 15);

    // With summary set, the total label changes from 总摄入量 to 平均摄入量.
    d.summary = true;
    EXPECT_EQ(textAt(BuildDayWorkbook(d).sheets[0], 11, 1), "  平均摄入量：");
}

TEST(DayExcel, TotalRowRoundingTable) {
    struct Case {
        const char* what;
        // n is the number of the column whose rounding rule applies, as each case's text names it;
        // unit defaults to Kcal.
        int n;
        double v;
        const char* text;
        const char* unit = "Kcal";
    };
    // Whole-number columns round halves to even: 1234.5 to 1234, 1235.5 to 1236, 2.5 to 2, 3.5 to
    // 4. Columns with one or two decimals round halves up as written in decimal, so 1.005 gives
    // 1.01 and 2.675 gives 2.68, though neither is held exactly in binary. Energy in Mj keeps two
    // decimals, while kJ stays whole.
    const Case cases[] = {
        {"energy whole, half to even", 2, 1234.5, "1234"},
        {"energy whole, half up to even", 2, 1235.5, "1236"},
        {"protein one decimal, half away", 3, 123.45, "123.5"},
        {"cholesterol whole", 7, 2.5, "2"},
        {"magnesium whole", 24, 3.5, "4"},
        {"vitamin E two decimals", 10, 1.005, "1.01"},
        {"niacin two decimals", 19, 0.125, "0.13"},
        {"copper two decimals", 30, 0.005, "0.01"},
        {"manganese two decimals", 33, 2.675, "2.68"},
        {"sodium one decimal", 23, 2.25, "2.3"},
        {"calcium whole", 20, 800.5, "800"},
        {"energy in Mj keeps two decimals", 2, 8.456, "8.46", "Mj"},
        {"kJ energy whole", 2, 8000.5, "8000", "kJ"},
        {"zero", 5, 0, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayExcelTotalText(c.n, c.v, QString::fromUtf8(c.unit)), QString::fromUtf8(c.text)) << c.what;
}

TEST(DayExcel, SheetValuesOfTexts) {
    // Number texts become doubles, other texts stay strings, including "Tr" and "33 ％", and an
    // empty text gives the empty cell value.
    EXPECT_EQ(SheetValueOfText("12.5"), CellValue(12.5));
    EXPECT_EQ(SheetValueOfText("Tr"), CellValue(QStringLiteral("Tr")));
    EXPECT_EQ(SheetValueOfText("33 ％"), CellValue(QStringLiteral("33 ％")));
    EXPECT_EQ(SheetValueOfText(""), CellValue());
}

TEST(DayExcel, ListModeTotalsFillsAndWidthsReadBackByOpenpyxl) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    // writeXlsx returns an empty string on success, so any message it returns shows in the failed
    // assertion.
    ASSERT_EQ(writeXlsx(BuildDayWorkbook(sampleDay(false)), path), QString());
    const QJsonObject s = spreadsheet_readers::SheetNamed(spreadsheet_readers::ReadWithOpenpyxl(path),
                                                          QStringLiteral("全日营养及评价"));
    const QJsonObject cells = s.value("cells").toObject();
    // Cells are keyed by A1 reference, so AM is column 39, K column 11 and D column 4.
    auto at = [&cells](const char* ref) { return cells.value(QString::fromLatin1(ref)).toObject(); };
    EXPECT_EQ(at("A11").value("v").toString(), "  总摄入量：");
    EXPECT_EQ(at("C11").value("v").toDouble(), 1234);
    EXPECT_EQ(at("D11").value("v").toDouble(), 123.5);
    EXPECT_EQ(at("D11").value("t").toString(), "n");
    EXPECT_EQ(at("K11").value("v").toDouble(), 1.01);
    // The fills of the list total row and of the meal heading read back from the file as hex RGB.
    EXPECT_EQ(at("AM11").value("fill").toString(), "FEEA87");
    EXPECT_TRUE(at("AM11").value("bold").toBool());
    EXPECT_EQ(at("A3").value("fill").toString(), "FAFDD5");
    EXPECT_EQ(at("A5").value("v").toString(), "小米");
    // The empty 小米 amount is written with no value at all.
    EXPECT_FALSE(at("B5").contains("v"));
    EXPECT_EQ(at("A14").value("v").toString(), "全日主要营养素占推荐摄入量％") << "three rows below the total";
    EXPECT_EQ(at("L15").value("v").toString(), "推荐摄入量");
    const QJsonObject widths = s.value("widths").toObject();
    // Each width read back by openpyxl must lie within 0.72 of the width set.
    EXPECT_NEAR(widths.value("A").toDouble(), 22, 0.72);
    EXPECT_NEAR(widths.value("F").toDouble(), 15, 0.72);
    EXPECT_NEAR(widths.value("P").toDouble(), 12, 0.72);
}
