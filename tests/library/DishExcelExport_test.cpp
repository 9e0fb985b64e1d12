// The dish library's Excel export: the blocks of the dishes shown, their
// merged names, fills and per-100 g values, read back from the written file
// by openpyxl, and one round trip through LibreOffice.
#include "library/DishExcelExport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "reports/XlsxWriter.h"
#include "support/SpreadsheetReaders.h"
#include "tests/library/DishDialogFixture.h"

using namespace spreadsheet_readers;

namespace {

// Reads the literal as UTF-8, since the dish, ingredient and row names checked here are Chinese.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Twenty-eight captions, T2 to T29, one for each nutrient column Y02..Y29; the export writes them
// into D1..AE1, so D holds Y02 and column n + 2 holds Y(n).
QStringList titles() {
    QStringList t;
    for (int n = 2; n <= 29; ++n) t << QStringLiteral("T%1").arg(n);
    return t;
}

// Adds category 5 dishes whose ingredient rows carry a Y02 energy value and whose dish rows carry
// 总量 and nutrient values, none of which the fixture's addDish sets.
class DishExcelExport : public DishDialogFixture {
protected:
    struct Food {
        const char* name;
        double grams;
        double energy;  // Y02
    };
    // A dish of category 5 with its ingredient rows, 总量 and values Y02 .. Y29.
    void dish(const char* name, const QList<Food>& foods, std::optional<double> total,
              const std::map<int, double>& values = {}) {
        // The dish row is made with no ingredients, so the rows added below, which also set Y02,
        // are the only ingredient rows under the key "5" + name.
        addDish(5, s(name), {});
        const QString key = QStringLiteral("5") + s(name);
        DbTable& ing = dm->DBTable_CyBaseS;
        ing.clearFilter();
        for (const Food& f : foods) {
            ing.Append();
            ing.FieldByName("原料名称").setValue(s(f.name));
            ing.FieldByName("用量").setValue(f.grams);
            ing.FieldByName("Y02").setValue(f.energy);
            ing.FieldByName("关联").setValue(key);
            ing.FieldByName("类别").setValue(QStringLiteral("5"));
            ing.Post();
        }
        DbTable& m = dm->DBTable_CyBaseM;
        m.clearFilter();
        // Moves back to the row addDish just posted so its totals can be written; the dish names
        // within one test are distinct, so Locate lands on that row.
        ASSERT_TRUE(m.Locate("Name", s(name)));
        m.Edit();
        // A missing total leaves 总量 unset; every dish in this file passes one, 0 included for 零重.
        if (total) m.FieldByName("总量").setValue(*total);
        // Keys are nutrient numbers, padded to two digits: 2 gives Y02 and 9 gives Y09.
        for (const auto& [n, v] : values)
            m.FieldByName(QStringLiteral("Y%1").arg(n, 2, 10, QLatin1Char('0'))).setValue(v);
        m.Post();
    }

    // Each dish covers one layout case: three or two ingredients, none at all (空菜), a 总量 of 0
    // (零重), and a per-100 g energy that rounds to 0 (少能). showCategory(5) makes them the shown
    // view the export reads.
    void fiveDishes() {
        dish("三样", {{"猪肉", 100, 143}, {"青椒", 50, 11}, {"酱油", 5, 3}}, 155,
             {{2, 157}, {3, 20.25}, {9, 1.005}});
        dish("两样", {{"鸡蛋", 100, 144}, {"番茄", 150, 30}}, 200, {{2, 5}, {7, 1}});
        dish("空菜", {}, 100, {{2, 50}});
        dish("零重", {{"水", 0, 0}}, 0, {{2, 80}, {3, 4}});
        dish("少能", {{"黄瓜", 250, 1}}, 250, {{2, 1}});
        showCategory(5);
    }
};

TEST_F(DishExcelExport, BlocksMergesFillsAndTypesReadBackByOpenpyxl) {
    fiveDishes();
    const Workbook book = BuildDishExcelWorkbook(*dm, titles(), 5, QStringLiteral("Kcal"));
    const QString path = folder.mkdir(QStringLiteral("UserFile")) + QStringLiteral("/dishes.xlsx");
    // writeXlsx answers with an error text, and an empty text means the file was written.
    ASSERT_EQ(writeXlsx(book, path).toStdString(), "");

    // The sheet is named after the category number, here 5.
    const QJsonObject sheet = ReadWithOpenpyxl(path).value("sheets").toArray().at(0).toObject();
    EXPECT_EQ(sheet.value("name").toString(), QStringLiteral("5"));
    const QJsonObject cells = sheet.value("cells").toObject();
    auto v = [&](const QString& a) { return cells.value(a).toObject().value("v"); };
    auto type = [&](const QString& a) { return cells.value(a).toObject().value("t").toString(); };
    auto fill = [&](const QString& a) { return cells.value(a).toObject().value("fill").toString(); };

    // Titles: bold, the panel's captions of Y02..Y29 in D..AE, widths 16 and 30.
    EXPECT_EQ(v("A1").toString(), s("菜肴名称"));
    EXPECT_EQ(v("B1").toString(), s("配料"));
    EXPECT_EQ(v("C1").toString(), s("用量(g)"));
    EXPECT_EQ(v("D1").toString(), QStringLiteral("T2"));
    EXPECT_EQ(v("AE1").toString(), QStringLiteral("T29"));
    EXPECT_FALSE(cells.contains("AF1"));
    EXPECT_TRUE(cells.value("A1").toObject().value("bold").toBool());
    EXPECT_TRUE(cells.value("AE1").toObject().value("bold").toBool());
    EXPECT_NEAR(sheet.value("widths").toObject().value("A").toDouble(), 16, 0.72);
    EXPECT_NEAR(sheet.value("widths").toObject().value("B").toDouble(), 30, 0.72);

    // Three and two ingredients: rows 2-4, 5, 6 and 7-8, 9, 10; a dish without
    // ingredients takes two rows; every name is merged over its block.
    EXPECT_EQ(sheet.value("merges").toArray(),
              (QJsonArray{"A11:A12", "A13:A15", "A16:A18", "A2:A6", "A7:A10"}));
    // The name appears only at a block's first row. 合计 and 100g含量 close each block with their own
    // fills, and ingredient rows have no fill.
    struct Row {
        int row;
        const char* name;  // column A, only at the block's first row
        const char* b;     // column B
        const char* fill;
    } rows[] = {
        {2, "三样", "猪肉", ""},
        {3, "", "青椒", ""},
        {4, "", "酱油", ""},
        {5, "", "合计", "FEF5D3"},
        {6, "", "100g含量", "FEEEA3"},
        {7, "两样", "鸡蛋", ""},
        {8, "", "番茄", ""},
        {9, "", "合计", "FEF5D3"},
        {10, "", "100g含量", "FEEEA3"},
        {11, "空菜", "合计", "FEF5D3"},
        {12, "", "100g含量", "FEEEA3"},
        {13, "零重", "水", ""},
        {14, "", "合计", "FEF5D3"},
        {15, "", "100g含量", "FEEEA3"},
        {16, "少能", "黄瓜", ""},
        {17, "", "合计", "FEF5D3"},
        {18, "", "100g含量", "FEEEA3"},
    };
    for (const Row& r : rows) {
        const QString n = QString::number(r.row);
        EXPECT_EQ(v("A" + n).toString(), s(r.name)) << r.row;
        EXPECT_EQ(v("B" + n).toString(), s(r.b)) << r.row;
        EXPECT_EQ(fill("B" + n), QLatin1String(r.fill)) << r.row;
        EXPECT_EQ(fill("C" + n), QLatin1String(r.fill)) << r.row;
    }
    // One title row plus 17 block rows: 5 + 4 + 2 + 3 + 3.
    EXPECT_EQ(sheet.value("maxRow").toInt(), 18);
    // The block of the dish without ingredients starts in its 合计 row and takes its colour.
    EXPECT_EQ(fill("A11"), QStringLiteral("FEF5D3"));
    EXPECT_DOUBLE_EQ(cells.value("A2").toObject().value("size").toDouble(), 11);

    // Types: ingredient values and the dish's values as their texts, 总量 a number, "100" a text.
    struct Cell {
        const char* addr;
        const char* t;
        QJsonValue value;
    } typed[] = {
        {"C2", "s", "100"}, {"D2", "s", "143"},   {"D3", "s", "11"},    {"C5", "n", 155},
        {"D5", "s", "157"}, {"E5", "s", "20.25"}, {"K5", "s", "1.005"}, {"C6", "s", "100"},
        {"D6", "s", "101"}, {"E6", "s", "13.1"},  {"K6", "s", "0.65"},  {"F6", "s", "0"},
        {"C9", "n", 200},   {"D10", "s", "3"},    {"I10", "s", "1"},    {"C11", "n", 100},
        {"D12", "s", "50"}, {"C14", "n", 0},      {"D14", "s", "80"},   {"D15", "s", "0"},
        {"E15", "s", "0"},  {"AE15", "s", "0"},   {"D18", "s", "0"},    {"C13", "s", "0"},
    };
    // A per-100 g value is the dish's value × 100 / 总量, rounded by column. D6 is 157 × 100 / 155 =
    // 101.3, shown as 101; E6 is 20.25 → 13.06, shown as 13.1; K6 is 1.005 → 0.648, shown as 0.65.
    // D10 is 5 × 100 / 200 = 2.5, shown as 3, and D18 is 0.4, shown as 0. With 总量 0 in row 15,
    // every value is 0. Unset F6 is 0.
    for (const Cell& c : typed) {
        EXPECT_EQ(type(c.addr), QLatin1String(c.t)) << c.addr;
        EXPECT_EQ(v(c.addr), c.value) << c.addr;
    }
}

TEST_F(DishExcelExport, TheWindowsViewIsExportedAndItsCursorsStay) {
    // Category 1 of the fixture: 红烧肉 (2 ingredients) and 鱼香肉丝 (1).
    DbTable& m = dm->DBTable_CyBaseM;
    // Makes the second dish current, so the cursor and the ingredient view differ from where the
    // export's first block starts.
    selectDish(s("鱼香肉丝"));
    const int recNo = m.RecNo();
    const int shownIngredients = dm->DBTable_CyBaseS.RecordCount();
    // The export walks every dish of category 1; afterwards the record number, the ingredient
    // count and the current ingredient must be as they were before.
    const Workbook book = BuildDishExcelWorkbook(*dm, titles(), 1, QStringLiteral("Kcal"));
    ASSERT_EQ(book.sheets.size(), 1u);
    const Sheet& sh = book.sheets[0];
    EXPECT_EQ(sh.name, QStringLiteral("1"));
    QStringList names;
    // Column 1 below the titles holds dish names only, at each block's first row. 红烧肉 has two
    // ingredients, so its block is rows 2-5 and 鱼香肉丝 starts at 6. std::get throws if a name cell
    // is not a string.
    for (const Cell& c : sh.cells)
        if (c.col == 1 && c.row > 1) names << std::get<QString>(c.value) + "@" + QString::number(c.row);
    EXPECT_EQ(names, (QStringList{s("红烧肉@2"), s("鱼香肉丝@6")}));
    ASSERT_EQ(sh.merges.size(), 2u);
    EXPECT_EQ(sh.merges[1].firstRow, 6);
    // One ingredient, then 合计, then 100g含量: rows 6 to 8.
    EXPECT_EQ(sh.merges[1].lastRow, 8);
    EXPECT_EQ(m.RecNo(), recNo);
    EXPECT_EQ(dm->DBTable_CyBaseS.RecordCount(), shownIngredients);
    // 猪肉 is 鱼香肉丝's only ingredient, so the ingredient view is still filtered to that dish.
    EXPECT_EQ(dm->DBTable_CyBaseS.FieldByName("原料名称").asString(), s("猪肉"));
}

// Each nutrient column's class in the "100g含量" row (here Y09 takes two
// decimals, unlike the window), and energy in the unit of its title in every
// row of the block.
TEST_F(DishExcelExport, EachColumnByItsClassAndEnergyInTheTitlesUnit) {
    // Every Y01..Y38 is 12.345, so each column shows only its rounding; Y02 is 360 for the unit
    // checks. 总量 is 100, so each per-100 g value equals the stored value.
    std::map<int, double> values;
    for (int n = 1; n <= 38; ++n) values[n] = 12.345;
    values[2] = 360;
    dish("十二", {{"稻米", 100, 350}}, 100, values);
    showCategory(5);
    auto textAt = [](const Sheet& sh, int row, int col) {
        for (const Cell& c : sh.cells)
            if (c.row == row && c.col == col)
                return std::holds_alternative<QString>(c.value) ? std::get<QString>(c.value)
                                                                : QStringLiteral("#");
        return QStringLiteral("<none>");
    };
    const Workbook kcal = BuildDishExcelWorkbook(*dm, titles(), 5, QStringLiteral("Kcal"));
    ASSERT_EQ(kcal.sheets.size(), 1u);
    // Row 2 the ingredient, 3 合计, 4 100g含量; column n + 2 is Y(n).
    const std::pair<int, const char*> per100g[] = {
        {3, "12.3"},   {4, "12.3"},   {5, "12.3"},   {6, "12.3"},   {7, "12"},     {8, "12"},
        {9, "12.35"},  {10, "12.35"}, {11, "12.35"}, {12, "12.35"}, {13, "12.35"}, {14, "12.35"},
        {15, "12.35"}, {16, "12.35"}, {17, "12.35"}, {18, "12.3"},  {19, "12.3"},  {20, "12"},
        {21, "12"},    {22, "12"},    {23, "12.3"},  {24, "12"},    {25, "12.35"}, {26, "12.3"},
        {27, "12.3"},  {28, "12.35"}, {29, "12.35"}};
    // The 100g含量 row rounds each column by its class to one, zero or two decimals, while the 合计
    // row keeps 12.345 in full.
    for (const auto& [n, want] : per100g) {
        EXPECT_EQ(textAt(kcal.sheets[0], 4, n + 2), QLatin1String(want)) << "Y" << n;
        EXPECT_EQ(textAt(kcal.sheets[0], 3, n + 2), QStringLiteral("12.345")) << "Y" << n;
    }
    struct Unit {
        const char* name;
        const char* ingredient;  // 350 kcal
        const char* total;       // 360 kcal
        const char* per100g;
    } units[] = {
        {"Kcal", "350", "360", "360"},
        {"kJ", "1464", "1506", "1506"},
        {"Mj", "1.46", "1.51", "1.51"},
    };
    // The expected energies follow 4.184 kJ per kcal: 350 → 1464.4, shown as 1464, and 360 →
    // 1506.24, shown as 1506. Mj is the kJ value / 1000 with two decimals, so 1.46 and 1.51.
    for (const Unit& u : units) {
        const Workbook book = BuildDishExcelWorkbook(*dm, titles(), 5, QLatin1String(u.name));
        EXPECT_EQ(textAt(book.sheets[0], 2, 4), QLatin1String(u.ingredient)) << u.name;
        EXPECT_EQ(textAt(book.sheets[0], 3, 4), QLatin1String(u.total)) << u.name;
        EXPECT_EQ(textAt(book.sheets[0], 4, 4), QLatin1String(u.per100g)) << u.name;
        EXPECT_EQ(textAt(book.sheets[0], 4, 5), QStringLiteral("12.3")) << u.name;  // protein stays
    }
}

TEST_F(DishExcelExport, LibreOfficeReadsTheSameWorkbook) {
    fiveDishes();
    const QString path = folder.mkdir(QStringLiteral("UserFile")) + QStringLiteral("/round.xlsx");
    ASSERT_EQ(writeXlsx(BuildDishExcelWorkbook(*dm, titles(), 5, QStringLiteral("Kcal")), path).toStdString(),
              "");
    // Each cell read back is a text plus a flag, true for a text cell and false for a number, so
    // the types written can be checked after LibreOffice.
    const auto sheets = RoundTripWithLibreOffice(path);
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets.begin()->first, QStringLiteral("5"));
    const CsvSheet& rows = sheets.begin()->second;
    // The same 18 rows openpyxl saw, each 31 columns wide, A..AE.
    ASSERT_EQ(rows.size(), 18);
    // Takes 1-based row and column numbers, matching the sheet's own numbering.
    auto at = [&](int row, int col) { return rows.value(row - 1).value(col - 1); };
    EXPECT_EQ(rows[0].size(), 31);
    EXPECT_EQ(at(1, 1), (CsvCell{s("菜肴名称"), true}));
    EXPECT_EQ(at(2, 1), (CsvCell{s("三样"), true}));
    EXPECT_EQ(at(3, 1), CsvCell{});  // inside the merged block
    EXPECT_EQ(at(5, 2), (CsvCell{s("合计"), true}));
    EXPECT_EQ(at(5, 3), (CsvCell{QStringLiteral("155"), false}));  // a number
    EXPECT_EQ(at(5, 4), (CsvCell{QStringLiteral("157"), true}));   // a text
    EXPECT_EQ(at(6, 2), (CsvCell{s("100g含量"), true}));
    EXPECT_EQ(at(6, 3), (CsvCell{QStringLiteral("100"), true}));
    EXPECT_EQ(at(6, 5), (CsvCell{QStringLiteral("13.1"), true}));
    EXPECT_EQ(at(11, 1), (CsvCell{s("空菜"), true}));
    // 零重's per-100 g energy with 总量 0, and 少能's 0.4 rounded down, both stay texts.
    EXPECT_EQ(at(15, 4), (CsvCell{QStringLiteral("0"), true}));
    EXPECT_EQ(at(18, 4), (CsvCell{QStringLiteral("0"), true}));
}

}  // namespace
