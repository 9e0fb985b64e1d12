/*
 * Tests the food-nutrient code at two levels: the pure calculation of one food amount's nutrient
 * values, and the module-level routines that locate foods, search and match names by pinyin
 * initials, and recompute table rows. The pure tests build a FoodContent and NutrientSettings from
 * table rows and check every nutrient after rounding. The fixture tests create real tables and ini
 * files in a scratch folder, register one recording view for both the nutrient and recalc
 * callbacks, and answer prompts from a script. Expected numbers are traced in the comments beside
 * them.
 */
#include "core/BusyMarks.h"
#include "plan/FoodNutrients.h"

#include <gtest/gtest.h>

#include <map>

#include "core/DataModule.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_tables.h"
#include "plan/Recalc.h"
#include "platform/IniFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// --- The computation of one amount ----------------------------------------------

struct Case {
    const char* what;
    std::map<int, double> food;  // row nutrient number 1..38 -> content per 100 g
    double amount;
    // Grams per unit of amount: 0.1 at 1000, 2 at 50 and 0.2 at 500 each give 100 g, which is why
    // those cases expect the 100 g values unchanged.
    int factor;
    std::map<int, double> expected;  // every other nutrient must be 0
    // Values in menu rows are divided by this count, as in the "3 diners" case where 52.3 / 3 =
    // 17.43 is stored as 17.
    int diners = 1;
    const char* unit = "Kcal";
    int mode = MenuFoodRow;
    const char* kind = "净重";
    // Edible part as a percentage string; it is read only under gross weight, where "80" scales
    // every value by 0.8.
    const char* sbs = "100";
    // When on, carbohydrate is rebuilt as (energy - 4 × protein - 9 × fat) / 4, e.g. (350 - 40 -
    // 18) / 4 = 73 in the carbohydrate case below; dietary fibre is not subtracted.
    bool correction = true;
};

// Nutrient numbers: 1 水分, 2 能量, 3 蛋白质, 4 脂肪, 5 碳水化合物, 6 膳食纤维,
// 7 胆固醇, 8 维生素A, 9 维生素D, 12 维生素B1, 13 维生素B2, 20 钙, 28 锌.
const Case kCases[] = {
    {"100 g, Kcal", {{2, 52.3}}, 100, 1, {{2, 52}}},
    {"3 diners", {{2, 52.3}}, 100, 1, {{2, 17}}, 3},
    {"kJ", {{2, 52.3}}, 100, 1, {{2, 219}}, 1, "kJ"},
    {"Mj keeps two decimals", {{2, 52.3}}, 100, 1, {{2, 0.22}}, 1, "Mj"},
    {"Mj, 3 diners: 0.0729 is 0.07", {{2, 52.3}}, 100, 1, {{2, 0.07}}, 3, "Mj"},
    {"unit names are exact: kcal keeps kcal", {{2, 52.3}}, 100, 1, {{2, 52}}, 1, "kcal"},
    {"kg", {{2, 52.3}, {3, 10}}, 0.1, 1000, {{2, 52}, {3, 10}}},
    {"两", {{2, 52.3}, {3, 10}}, 2, 50, {{2, 52}, {3, 10}}},
    {"斤", {{2, 52.3}, {3, 10}}, 0.2, 500, {{2, 52}, {3, 10}}},
    {"other nutrients per diner", {{3, 10}, {1, 50}}, 100, 1, {{3, 2.5}, {1, 12.5}}, 4},
    {"0.4 kcal is 0 and the correction starts from 0", {{2, 0.4}, {5, 30}}, 100, 1, {{2, 0}, {5, 0}}},
    {"gross weight takes the edible part",
     {{2, 350}, {3, 10}, {1, 12.5}},
     100,
     1,
     {{2, 280}, {3, 8}, {1, 10}},
     1,
     "Kcal",
     MenuFoodRow,
     "毛重",
     "80",
     false},
    {"markers and negative values count as 0", {{3, 1e-10}, {4, -2}, {1, 6e-10}}, 100, 1, {}},
    {"carbohydrate from energy, protein and fat",
     {{2, 350}, {3, 10}, {4, 2}, {5, 70}, {6, 5}},
     100,
     1,
     {{2, 350}, {3, 10}, {4, 2}, {5, 73}, {6, 5}}},
    {"protein and fat above the energy: 0, fibre ignored",
     {{2, 100}, {3, 20}, {4, 10}, {5, 5}, {6, 5}},
     100,
     1,
     {{2, 100}, {3, 20}, {4, 10}, {5, 0}, {6, 5}}},
    {"fibre above the corrected value wins",
     {{2, 20}, {3, 3.8}, {5, 10}, {6, 3.5}},
     100,
     1,
     {{2, 20}, {3, 3.8}, {5, 3.5}, {6, 3.5}}},
    {"correction off: the plain value",
     {{2, 350}, {3, 10}, {4, 2}, {5, 70}, {6, 5}},
     100,
     1,
     {{2, 350}, {3, 10}, {4, 2}, {5, 70}, {6, 5}},
     1,
     "Kcal",
     MenuFoodRow,
     "净重",
     "100",
     false},
    {"whole numbers: below 0.5 is 0, halves away from zero",
     {{8, 0.4}, {7, 2.5}, {20, 0.6}},
     100,
     1,
     {{8, 0}, {7, 3}, {20, 1}}},
    {"a negative amount: whole-number classes store 0",
     {{7, 3}, {2, 52.3}, {3, 10}},
     -100,
     1,
     {{7, 0}, {2, 0}, {3, -10}}},
    {"two decimals", {{12, 0.004}, {13, 0.005}, {28, 1.234}}, 100, 1, {{12, 0}, {13, 0.01}, {28, 1.23}}},
    {"one decimal", {{1, 12.35}, {9, 0.04}}, 100, 1, {{1, 12.4}, {9, 0}}},
    {"library rows are not per diner and keep kcal",
     {{2, 52.3}, {3, 10}},
     100,
     1,
     {{2, 52}, {3, 10}},
     4,
     "kJ",
     LibraryIngredient},
    {"gross weight with a bad edible part but no values",
     {},
     100,
     1,
     {},
     1,
     "Kcal",
     MenuFoodRow,
     "毛重",
     "8a"},
};

// Each case fills only the listed content slots and then checks all kNutrientCount results, so a
// stray nonzero value in any unlisted nutrient fails the case.
TEST(ComputeNutrientValues, WorkedCases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        FoodContent food;
        food.sbs = QString::fromUtf8(c.sbs);
        // Table numbers start at 1 while the content array starts at 0, hence the n - 1.
        for (const auto& [n, v] : c.food) food.content[size_t(n - 1)] = v;
        NutrientSettings s;
        s.diners = c.diners;
        s.energyUnit = QString::fromUtf8(c.unit);
        s.weightKind = QString::fromUtf8(c.kind);
        s.carbCorrection = c.correction;
        const NutrientResult r = ComputeNutrientValues(food, c.amount, c.factor, c.mode, s);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        for (int n = 1; n <= kNutrientCount; ++n) {
            const auto it = c.expected.find(n);
            EXPECT_DOUBLE_EQ(r.values[size_t(n - 1)], it == c.expected.end() ? 0.0 : it->second)
                << "nutrient " << n;
        }
    }
}

// The edible part must parse as a whole number: empty, "8a" and "80.5" all fail, and the error
// text quotes the raw string. Content slot 2 is protein, so there is a value to scale; the
// gross-weight case in kCases with no values and "8a" succeeds.
TEST(ComputeNutrientValues, BadEdiblePartUnderGrossWeightFails) {
    for (const char* sbs : {"", "8a", "80.5"}) {
        FoodContent food;
        food.sbs = QString::fromUtf8(sbs);
        food.content[2] = 10;
        NutrientSettings s;
        s.weightKind = QStringLiteral("毛重");
        const NutrientResult r = ComputeNutrientValues(food, 100, 1, MenuFoodRow, s);
        EXPECT_FALSE(r.ok) << sbs;
        EXPECT_EQ(r.error, QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(sbs)));
        // Under net weight the edible part is not read.
        s.weightKind = QStringLiteral("净重");
        // The same bad string passes once the weight kind is net weight.
        EXPECT_TRUE(ComputeNutrientValues(food, 100, 1, MenuFoodRow, s).ok);
    }
}

// --- Pinyin initials --------------------------------------------------------------

TEST(PinyinInitial, RangeEdges) {
    struct Edge {
        unsigned code;
        char letter;
    };
    // Each letter is checked at its first and last code, and the codes just before the first
    // range, after the last one and far outside give 0. No entry in the table yields I, U or V.
    const Edge edges[] = {
        {0xB0A0, 0},   {0xB0A1, 'A'}, {0xB0C4, 'A'}, {0xB0C5, 'B'}, {0xB2C0, 'B'}, {0xB2C1, 'C'},
        {0xB4ED, 'C'}, {0xB4EE, 'D'}, {0xB6E9, 'D'}, {0xB6EA, 'E'}, {0xB7A1, 'E'}, {0xB7A2, 'F'},
        {0xB8C0, 'F'}, {0xB8C1, 'G'}, {0xB9FD, 'G'}, {0xB9FE, 'H'}, {0xBBF6, 'H'}, {0xBBF7, 'J'},
        {0xBFA5, 'J'}, {0xBFA6, 'K'}, {0xC0AB, 'K'}, {0xC0AC, 'L'}, {0xC2E7, 'L'}, {0xC2E8, 'M'},
        {0xC4C2, 'M'}, {0xC4C3, 'N'}, {0xC5B5, 'N'}, {0xC5B6, 'O'}, {0xC5BD, 'O'}, {0xC5BE, 'P'},
        {0xC6D9, 'P'}, {0xC6DA, 'Q'}, {0xC8BA, 'Q'}, {0xC8BB, 'R'}, {0xC8F5, 'R'}, {0xC8F6, 'S'},
        {0xCBF9, 'S'}, {0xCBFA, 'T'}, {0xCDD9, 'T'}, {0xCDDA, 'W'}, {0xCEF3, 'W'}, {0xCEF4, 'X'},
        {0xD1B8, 'X'}, {0xD1B9, 'Y'}, {0xD4D0, 'Y'}, {0xD4D1, 'Z'}, {0xD7F9, 'Z'}, {0xD7FA, 0},
        {0xD8A1, 0},   {0x8140, 0},   {0x4142, 0},
    };
    for (const Edge& e : edges) EXPECT_EQ(PinyinInitial(e.code), e.letter) << std::hex << e.code;
}

// Matching ignores letter case, treats '?' as any one character and reads the pattern as a prefix
// of the name's initials, keeping the input order. "h?" keeps the one-character 花, so a '?' past
// the end of a name still matches, while "hsyy" shows that a letter past the end does not. "?" and
// "" keep every name, 亍 included, and Chinese or digit patterns match nothing.
TEST(MatchNamesByInitials, Patterns) {
    // 花生油 HSY, 黄豆芽 HDY, 海水鱼 HSY, 鸡蛋 JD, 啊澳 (B0A1, B0C4) AA, 芭怖擦 (B0C5, B2C0, B2C1) BBC,
    // 亍 outside GB2312 level 1.
    const QStringList names{QStringLiteral("花生油"), QStringLiteral("黄豆芽"), QStringLiteral("鸡蛋"),
                            QStringLiteral("海水鱼"), QStringLiteral("花"),     QStringLiteral("啊澳"),
                            QStringLiteral("芭怖擦"), QStringLiteral("亍")};
    struct P {
        const char* pattern;
        QStringList expected;
    };
    const P cases[] = {
        {"hsy", {QStringLiteral("花生油"), QStringLiteral("海水鱼")}},
        {"HSY", {QStringLiteral("花生油"), QStringLiteral("海水鱼")}},
        {"h?y", {QStringLiteral("花生油"), QStringLiteral("黄豆芽"), QStringLiteral("海水鱼")}},
        {"hs", {QStringLiteral("花生油"), QStringLiteral("海水鱼")}},
        {"h?",
         {QStringLiteral("花生油"), QStringLiteral("黄豆芽"), QStringLiteral("海水鱼"),
          QStringLiteral("花")}},
        {"hsyy", {}},
        {"jd", {QStringLiteral("鸡蛋")}},
        {"aa", {QStringLiteral("啊澳")}},
        {"bbc", {QStringLiteral("芭怖擦")}},
        {"ab", {}},
        {"?", names},
        {"", names},
        {"花生", {}},
        {"1", {}},
    };
    for (const P& c : cases) {
        EXPECT_EQ(MatchNamesByInitials(names, QString::fromUtf8(c.pattern)), c.expected) << c.pattern;
    }
    // Another character outside the ranges gives no letter, whatever is typed.
    for (char ch = 'a'; ch <= 'z'; ++ch)
        EXPECT_TRUE(MatchNamesByInitials({QStringLiteral("亍")}, QString(QChar(ch))).isEmpty()) << ch;
}

// --- On the data module's tables ----------------------------------------------------

struct NutrientRecordingView : FoodNutrientsView, RecalcView {
    // Counters let the tests tell how often each callback fired; pickList and added keep the
    // arguments of the calls.
    int refreshes = 0, pickLists = 0, options = 0, defaults = 0;
    QList<int> added;
    // Starts with a request different from the one expected later, so the pick-list test proves
    // that the field was overwritten.
    PickListRequest pickList{PickDishes, PickLibraryDishIntoMeal};  // the last one asked
    void RefreshResultPages() override { ++refreshes; }
    void ShowPickList(const PickListRequest& r) override {
        ++pickLists;
        pickList = r;
    }
    void AddListedFood(int target) override { added << target; }
    void OpenOptionsDialog() override { ++options; }
    void ApplyDefaultSettings() override { ++defaults; }
};

// One row of the scratch foods table: name, edible-part string and contents keyed by the row
// nutrient numbers used in kCases.
struct NutrientFood {
    QString name;
    QString sbs;
    std::map<int, double> content;  // row nutrient number -> per 100 g
};

// Builds a scratch workspace: the Working, Temp_ and SdbFile folders, the day settings in
// Working/Sotra0.ini, an options file with the carbohydrate correction on, eight foods, an empty
// search list and an open day table.
class ModuleFixture : public ::testing::Test {
protected:
    TestFolder folder;
    ScriptedPrompter prompts;
    TDataModule1 module;
    NutrientRecordingView view;
    // Held for the whole test so that the amount-change handler does not react to the rows the
    // fixture appends.
    std::optional<BusyScope> amountOff_;

    void SetUp() override {
        folder.mkdir("Working");
        folder.mkdir("Temp_");
        folder.mkdir("SdbFile");
        // Both views point at the same recorder and are cleared again in TearDown.
        setFoodNutrientsView(&view);
        setRecalcView(&view);
        setDay(QStringLiteral("g"), QStringLiteral("净重"), 1, QStringLiteral("Kcal"));
        IniFile(folder.path("Options.ini"))
            .writeInteger(QStringLiteral("修正碳水化合物"), QStringLiteral("Int"), 1);

        // 怪果 has an edible part that is not a number, and the names with %, _ and ' exercise the
        // literal search. The foods are numbered from 1 in this order, so 苹果 is record 2.
        makeFoods({
            {QStringLiteral("米饭"),
             QStringLiteral("100"),
             {{2, 116}, {3, 2.6}, {4, 0.3}, {5, 25.9}, {6, 0.3}}},
            {QStringLiteral("苹果"), QStringLiteral("76"), {{2, 52.3}, {3, 0.2}, {1, 85.9}}},
            {QStringLiteral("怪果"), QStringLiteral("8a"), {{2, 30}}},
            {QStringLiteral("100%果汁"), QStringLiteral("100"), {{2, 40}}},
            {QStringLiteral("x_y饼"), QStringLiteral("100"), {{2, 300}}},
            {QStringLiteral("O'Neil鱼"), QStringLiteral("100"), {{2, 90}}},
            {QStringLiteral("花生油"), QStringLiteral("100"), {{2, 899}}},
            {QStringLiteral("海水鱼"), QStringLiteral("100"), {{2, 100}}},
        });

        module.DBTable_CX.setFolder(QStringLiteral("SdbFile/"));
        module.DBTable_CX.setTableName(QStringLiteral("ListCx.dat"));
        module.DBTable_CX.CreateTable();

        DbTable& cy = module.DBTable_CY0;
        cy.setFolder(QStringLiteral("Working/"));
        cy.setTableName(QStringLiteral("Sotra0_s.dat"));
        cy.CreateTable();
        cy.Open();
        amountOff_.emplace(BusyMark::AmountRecalcOff);  // the amount-change handler stays out of the fixture
    }

    void TearDown() override {
        // Clearing the registrations keeps later tests from calling into a destroyed fixture
        // member.
        setFoodNutrientsView(nullptr);
        setRecalcView(nullptr);
    }

    // Writes the day's weight unit, weight kind, diner count and energy unit; tests call it again
    // to change the settings the next computation reads.
    void setDay(const QString& unit, const QString& kind, int diners, const QString& energy) {
        IniFile ini(folder.path("Working/Sotra0.ini"));
        ini.writeString(QStringLiteral("重量单位"), QStringLiteral("Name"), unit);
        ini.writeString(QStringLiteral("重量属性"), QStringLiteral("Name"), kind);
        ini.writeInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), diners);
        ini.writeString(QStringLiteral("能量单位"), QStringLiteral("Name"), energy);
    }

    void makeFoods(const QList<NutrientFood>& foods) {
        DbTable& t = module.DBTable_SWCF;
        t.setFolder(QStringLiteral("Temp_/"));
        t.setTableName(QStringLiteral("Foods.dat"));
        t.CreateTable();
        t.Open();
        int code = 1;
        for (const NutrientFood& f : foods) {
            t.Append();
            t.FieldByName(QStringLiteral("编号")).setAsString(QString::number(code++));
            t.FieldByName(QStringLiteral("食物名称")).setAsString(f.name);
            t.FieldByName(QStringLiteral("SBS")).setAsString(f.sbs);
            t.FieldByName(QStringLiteral("类别1")).setAsString(QStringLiteral("谷类"));
            // Columns in the foods table sit 28 places after the row nutrient numbers, so row
            // nutrient 2 is written to field number 30.
            for (const auto& [n, v] : f.content) t.FieldByName(nutrientFieldName(n + 28)).setAsFloat(v);
            t.Post();
        }
        // Refills the name list in record order from the file just written.
        LoadFoodNames(folder.path("Temp_/Foods.dat"));
    }

    // The old energy of 7 marks an untouched row: a failed computation must leave Y02 at 7, which
    // is the field y(2) reads. An empty QVariant gives a row with no amount.
    void addRow(const QString& name, const QVariant& amount, double oldEnergy = 7) {
        DbTable& cy = module.DBTable_CY0;
        cy.Append();
        cy.FieldByName(QStringLiteral("Name")).setAsString(name);
        cy.FieldByName(QStringLiteral("用量")).setValue(amount);
        cy.FieldByName(QStringLiteral("Y02")).setAsFloat(oldEnergy);
        cy.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("早餐"));
        cy.Post();
    }

    double y(int n) { return module.DBTable_CY0.FieldByName(nutrientFieldName(n)).asFloat(); }
};

// The name list keeps record order, and locating a name moves the foods table to that record.
// Matching is case sensitive, and loading a file that does not exist keeps the earlier list.
TEST_F(ModuleFixture, LoadFoodNamesKeepsRecordOrder) {
    ASSERT_EQ(nameLists().FoodNameList.size(), 8);
    EXPECT_EQ(nameLists().FoodNameList.at(1), QStringLiteral("苹果"));
    ASSERT_TRUE(LocateFood(QStringLiteral("苹果")));
    EXPECT_EQ(module.DBTable_SWCF.RecNo(), 2);
    // A name that differs only in letter case is not that food.
    EXPECT_FALSE(LocateFood(QStringLiteral("o'neil鱼")));
    EXPECT_FALSE(LocateFood(QStringLiteral("没有的")));
    // A missing file leaves the list alone.
    LoadFoodNames(folder.path("Temp_/none.dat"));
    EXPECT_EQ(nameLists().FoodNameList.size(), 8);
}

// Prepending a name shifts every list index by one, so only a search of the table itself can still
// land on 苹果.
TEST_F(ModuleFixture, StaleNameListStillFindsTheFood) {
    // The list no longer matches the record numbers: the lookup falls back to the table.
    nameLists().FoodNameList.prepend(QStringLiteral("已删除"));
    ASSERT_TRUE(LocateFood(QStringLiteral("苹果")));
    EXPECT_EQ(module.DBTable_SWCF.FieldByName(QStringLiteral("食物名称")).asString(), QStringLiteral("苹果"));
}

// 0.2 kg is 200 g; split over 2 diners that is 100 g each, so energy, protein, fat and fibre equal
// the per-100 g contents.
TEST_F(ModuleFixture, RecalcCurrentFoodWritesAndPostsTheRow) {
    setDay(QStringLiteral("kg"), QStringLiteral("净重"), 2, QStringLiteral("Kcal"));
    addRow(QStringLiteral("米饭"), 0.2);
    EXPECT_TRUE(RecalcCurrentFood(QStringLiteral("kg")));
    EXPECT_EQ(module.DBTable_CY0.State(), DbState::Browse);
    // 200 g for 2 diners = 100 g each; carbohydrate (116 - (10.4 + 2.7)) / 4 = 25.725.
    EXPECT_DOUBLE_EQ(y(2), 116);
    EXPECT_DOUBLE_EQ(y(3), 2.6);
    EXPECT_DOUBLE_EQ(y(4), 0.3);
    // Carbohydrate 25.725 is rounded to one decimal.
    EXPECT_DOUBLE_EQ(y(5), 25.7);
    EXPECT_DOUBLE_EQ(y(6), 0.3);
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_TRUE(prompts.shown.isEmpty());
    // The values are in the file, not only in the buffer.
    module.DBTable_CY0.Refresh();
    module.DBTable_CY0.First();
    EXPECT_DOUBLE_EQ(y(2), 116);
}

TEST_F(ModuleFixture, GrossWeightUsesTheEdiblePart) {
    setDay(QStringLiteral("g"), QStringLiteral("毛重"), 1, QStringLiteral("kJ"));
    addRow(QStringLiteral("苹果"), 100);
    RecalcCurrentFood(QStringLiteral("g"));
    // 苹果's edible part is 76, so each value is scaled by 0.76 before the kJ conversion and
    // rounding.
    EXPECT_DOUBLE_EQ(y(2), 166);   // 52.3 * 0.76 = 39.748 kcal = 166.3 kJ
    EXPECT_DOUBLE_EQ(y(1), 65.3);  // 85.9 * 0.76 = 65.284
}

// Each failure still returns true, puts the table back in Browse and leaves the old energy and
// refresh count as they were. Only the missing food, the empty unit and the bad edible part show a
// message; an empty amount or an unknown unit fails silently.
TEST_F(ModuleFixture, FailuresLeaveTheRowAsItWas) {
    struct F {
        const char* what;
        QString food;
        QVariant amount;
        QString unit;
        QString kind;
        QString message;  // empty: nothing shown
    };
    const F cases[] = {
        {"food missing from the table", QStringLiteral("不存在"), 100, QStringLiteral("g"),
         QStringLiteral("净重"),
         QStringLiteral("没有“不存在 ”的食物成分数据！无法进行营养计算。\r\r原因是: "
                        "该食物在食物成分库中已经改名或被删除。\r")},
        {"empty amount", QStringLiteral("米饭"), QVariant(), QStringLiteral("g"), QStringLiteral("净重"),
         QString()},
        {"empty weight unit", QStringLiteral("米饭"), 100, QString(), QStringLiteral("净重"),
         QStringLiteral("本次计算出现异常\r原因：重量单位取值为空")},
        {"unknown weight unit", QStringLiteral("米饭"), 100, QStringLiteral("oz"), QStringLiteral("净重"),
         QString()},
        {"bad edible part under gross weight", QStringLiteral("怪果"), 100, QStringLiteral("g"),
         QStringLiteral("毛重"), QStringLiteral("'8a' is not a valid integer value")},
    };
    for (const F& c : cases) {
        SCOPED_TRACE(c.what);
        setDay(QStringLiteral("g"), c.kind, 1, QStringLiteral("Kcal"));
        prompts.shown.clear();
        view.refreshes = 0;
        addRow(c.food, c.amount, 7);
        EXPECT_TRUE(RecalcCurrentFood(c.unit));
        EXPECT_EQ(module.DBTable_CY0.State(), DbState::Browse);
        EXPECT_DOUBLE_EQ(y(2), 7);
        EXPECT_EQ(view.refreshes, 0);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompts.shown.isEmpty());
        } else {
            ASSERT_EQ(prompts.shown.size(), 1);
            EXPECT_EQ(prompts.shown[0].text, c.message);
        }
    }
}

// Unlike the row recalculation, a direct call that fails returns false and leaves the caller's
// appended record in Insert with its Y02 of 5 untouched, after showing one prompt.
TEST_F(ModuleFixture, BadEdiblePartKeepsTheCallersEdit) {
    setDay(QStringLiteral("g"), QStringLiteral("毛重"), 1, QStringLiteral("Kcal"));
    ASSERT_TRUE(LocateFood(QStringLiteral("怪果")));
    DbTable& s = module.DBTable_CyBaseS;
    s.setFolder(QStringLiteral("Working/"));
    s.setTableName(QStringLiteral("CYBaseS.dat"));
    s.CreateTable();
    s.Open();
    s.Append();
    s.FieldByName(QStringLiteral("原料名称")).setAsString(QStringLiteral("怪果"));
    s.FieldByName(QStringLiteral("Y02")).setAsFloat(5);
    EXPECT_FALSE(ComputeFoodNutrients(1, LibraryIngredient, 100, s));
    EXPECT_EQ(s.State(), DbState::Insert);
    EXPECT_DOUBLE_EQ(s.FieldByName(QStringLiteral("Y02")).asFloat(), 5);
    EXPECT_EQ(prompts.shown.size(), 1);
}

// The dish-sheet table is posted back to Browse with 116 / 2 diners = 58, and it has no Y28 field,
// so the computation must not write one.
TEST_F(ModuleFixture, DishSheetRowGetsTwentySevenValues) {
    DbTable& pe = module.DBTable_CYPE;
    pe.setFolder(QStringLiteral("Working/"));
    pe.setTableName(QStringLiteral("CYPrintEdit.DAT"));
    pe.CreateTable();
    pe.Open();
    setDay(QStringLiteral("g"), QStringLiteral("净重"), 2, QStringLiteral("Kcal"));
    ASSERT_TRUE(LocateFood(QStringLiteral("米饭")));
    pe.Append();
    pe.FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("米饭"));
    EXPECT_TRUE(ComputeFoodNutrients(1, DishSheetRow, 100, pe));
    EXPECT_EQ(pe.State(), DbState::Browse);
    EXPECT_DOUBLE_EQ(pe.FieldByName(QStringLiteral("Y02")).asFloat(), 58);
    EXPECT_EQ(pe.FindField(QStringLiteral("Y28")), nullptr);
}

// %, _ and ' are matched as plain characters: each finds exactly its one food, which is then added
// with target 1. A "*" finds nothing, returns false and shows one prompt with its title.
TEST_F(ModuleFixture, SearchFindsSpecialCharactersLiterally) {
    ResetListCx(module.DBTable_CX);
    struct S {
        const char* text;
        const char* found;
    };
    for (const S& c : {S{"%", "100%果汁"}, S{"_", "x_y饼"}, S{"'", "O'Neil鱼"}}) {
        SCOPED_TRACE(c.text);
        view.added.clear();
        module.DBTable_CX.EmptyTable();
        EXPECT_TRUE(SearchFoodsByName(QString::fromUtf8(c.text), 1));
        ASSERT_EQ(module.DBTable_CX.RecordCount(), 1);
        EXPECT_EQ(module.DBTable_CX.FieldByName(QStringLiteral("Name")).asString(),
                  QString::fromUtf8(c.found));
        EXPECT_EQ(view.added, QList<int>{1});
    }
    EXPECT_FALSE(SearchFoodsByName(QStringLiteral("*"), 0));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("运行提示"));
    EXPECT_EQ(prompts.shown[0].text,
              QStringLiteral(" 没有这个食物，或食物名称已变更。\r 建议：输入食物名称中的关键字再试试。"));
}

// Empty text returns false. "hsy" matches two foods by initials, so they fill the search list and
// a food pick list for the day is shown.
TEST_F(ModuleFixture, TypedInitialsListSeveralFoods) {
    EXPECT_FALSE(SearchFoodByText(QString()));
    EXPECT_TRUE(SearchFoodByText(QStringLiteral("hsy")));
    EXPECT_EQ(view.pickLists, 1);
    EXPECT_EQ(view.pickList.kind, PickFoods);
    EXPECT_EQ(view.pickList.target, PickIntoDay);
    ASSERT_EQ(module.DBTable_CX.RecordCount(), 2);
    // One initials match enters the food at once; a Chinese fragment searches names.
    EXPECT_TRUE(SearchFoodByText(QStringLiteral("mf")));
    EXPECT_EQ(view.added, QList<int>{0});
    EXPECT_TRUE(SearchFoodByText(QStringLiteral("果")));
    EXPECT_EQ(view.pickLists, 2);
    // "果" is not initials, so a name search fills the list with the three names containing it.
    EXPECT_EQ(module.DBTable_CX.RecordCount(), 3);  // 苹果, 怪果, 100%果汁
}

// With the filter showing only the two 米饭 rows, all three rows are still recomputed: 100 g gives
// 116, 200 g of 苹果 gives 104.6 stored as 105, and 50 g gives 58. The view refreshes once, the bulk
// mark is cleared and the filter is restored.
TEST_F(ModuleFixture, RecalcDayFoodsRecomputesEveryRowOnce) {
    addRow(QStringLiteral("米饭"), 100);
    addRow(QStringLiteral("苹果"), 200);
    addRow(QStringLiteral("米饭"), 50);
    module.DBTable_CY0.setFilter(DbFilter::Equal(QStringLiteral("Name"), QStringLiteral("米饭")));
    ASSERT_EQ(module.DBTable_CY0.RecordCount(), 2);
    RecalcDayFoods(nullptr);
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_FALSE(isBusy(BusyMark::BulkRecalc));
    EXPECT_EQ(module.DBTable_CY0.RecordCount(), 2);  // the filter is back
    module.DBTable_CY0.clearFilter();
    module.DBTable_CY0.First();
    EXPECT_DOUBLE_EQ(y(2), 116);
    module.DBTable_CY0.Next();
    EXPECT_DOUBLE_EQ(y(2), 105);  // 104.6
    module.DBTable_CY0.Next();
    EXPECT_DOUBLE_EQ(y(2), 58);
}

// The unit is switched to kJ before recomputing: 116 kcal gives 485 and 52.3 kcal gives 219, and
// the day's filter is cleared rather than restored.
TEST_F(ModuleFixture, RecalcWorkspaceFoodsAfterASettingsChange) {
    addRow(QStringLiteral("米饭"), 100);
    addRow(QStringLiteral("苹果"), 100);
    module.DBTable_CY0.setFilter(DbFilter::Equal(QStringLiteral("Name"), QStringLiteral("米饭")));
    setDay(QStringLiteral("g"), QStringLiteral("净重"), 1, QStringLiteral("kJ"));
    RecalcWorkspaceFoods(nullptr);
    EXPECT_FALSE(module.DBTable_CY0.Filtered());  // the day's filters are cleared
    module.DBTable_CY0.First();
    EXPECT_DOUBLE_EQ(y(2), 485);  // 116 kcal
    module.DBTable_CY0.Next();
    EXPECT_DOUBLE_EQ(y(2), 219);
    EXPECT_EQ(view.refreshes, 1);

    // The summary recomputes its own rows, with the summary's settings.
    DbTable& sum = module.DBTable_CY7;
    sum.setFolder(QStringLiteral("Working/"));
    sum.setTableName(QStringLiteral("Sotra7_s.dat"));
    sum.CreateTable();
    sum.Open();
    sum.Append();
    sum.FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("米饭"));
    sum.FieldByName(QStringLiteral("用量")).setAsFloat(100);
    sum.Post();
    IniFile ini(folder.path("Working/Sotra7.ini"));
    ini.writeString(QStringLiteral("重量单位"), QStringLiteral("Name"), QStringLiteral("g"));
    ini.writeInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 4);
    // With tab 7 shown, only the summary table is recomputed with Sotra7.ini: 100 g for 4 diners
    // gives 116 / 4 = 29, and the day's row keeps its 485.
    shownDay().currentTab = 7;
    RecalcWorkspaceFoods(nullptr);
    sum.First();
    EXPECT_DOUBLE_EQ(sum.FieldByName(QStringLiteral("Y02")).asFloat(), 29);
    module.DBTable_CY0.First();
    EXPECT_DOUBLE_EQ(y(2), 485);  // the day is left alone
}

// A weight-unit change keeps each row's mass: 500 g become 1 斤 and the
// energy stays that of 500 g; a row with no amount keeps none (not 0).
TEST_F(ModuleFixture, AWeightUnitChangeKeepsTheMassAndLeavesNoAmountEmpty) {
    // The old unit g is passed in and the day is set to 斤, so 500 g becomes an amount of 1 and the
    // energy is 5 × 116 = 580.
    addRow(QStringLiteral("米饭"), 500);
    addRow(QStringLiteral("米饭"), QVariant());
    setDay(QStringLiteral("斤"), QStringLiteral("净重"), 1, QStringLiteral("Kcal"));
    RecalcWorkspaceFoods(nullptr, QStringLiteral("g"));
    DbTable& cy = module.DBTable_CY0;
    cy.First();
    EXPECT_DOUBLE_EQ(cy.FieldByName(QStringLiteral("用量")).asFloat(), 1);
    EXPECT_DOUBLE_EQ(y(2), 580);  // 500 g × 116 kcal / 100 g
    cy.Next();
    EXPECT_TRUE(cy.FieldByName(QStringLiteral("用量")).isNull());
}

// With no weight unit set, the first prompt is answered yes and opens the options dialog, and the
// second is answered no and applies the defaults. Both calls return an empty unit.
TEST_F(ModuleFixture, RequireWeightUnitAsksWhenMissing) {
    setDay(QString(), QStringLiteral("净重"), 1, QStringLiteral("Kcal"));
    prompts.buttonAnswers = {MbYes, MbNo};
    EXPECT_TRUE(RequireWeightUnit().isEmpty());
    EXPECT_EQ(view.options, 1);
    EXPECT_TRUE(RequireWeightUnit().isEmpty());
    EXPECT_EQ(view.defaults, 1);
    ASSERT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("需进行计算设置，请按下面提示进行：\r\r\r"));
    // Once a unit is set it is returned without another prompt.
    setDay(QStringLiteral("两"), QStringLiteral("净重"), 1, QStringLiteral("Kcal"));
    EXPECT_EQ(RequireWeightUnit(), QStringLiteral("两"));
    EXPECT_EQ(prompts.shown.size(), 2);
}

}  // namespace
