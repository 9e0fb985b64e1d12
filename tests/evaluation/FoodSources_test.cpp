/*
 * Tests the food-source split of nine nutrients into plant and animal sides. AddFoodSourceRow adds
 * a row's values to FoodSourceSums by its category. ComputeFoodSourceShares turns the sums into
 * whole percents of the totals, and FoodSourceTotals picks those totals from the nutrient totals.
 * ShowFoodSources runs the whole chain over a table and writes the shares as Z (plant) and D
 * (animal) keys under the SWLY section of Options.ini.
 */
#include "evaluation/FoodSources.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/TableLayouts.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// Turns the UTF-8 literals of the cases into QString.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Every one of the nine values of a row set to v.
std::array<QVariant, kFoodSourceCount> all(double v) {
    std::array<QVariant, kFoodSourceCount> a;
    a.fill(v);
    return a;
}

// Each case adds a single row whose nine values are all 3, so the expected side must hold 3 in
// every slot and the other side 0.
TEST(FoodSources, RowAdderFilesEachRowUnderItsClass) {
    enum Class { None, Plant, Animal };
    struct Case {
        const char* what;
        bool summary;
        QVariant amount;
        const char* category;
        Class expected;
    };
    // The class comes from the whole category name, so "奶类制品" stays plant even though it contains
    // "奶类". An empty category is skipped on a day but counts as plant on the summary. A missing
    // amount skips the row in both modes, while an amount of 0 still counts.
    const Case cases[] = {
        {"grain on a day", false, 100.0, "谷类", Plant},
        {"meat", false, 100.0, "畜禽肉类", Animal},
        {"fish", false, 100.0, "鱼虾类", Animal},
        {"eggs", false, 100.0, "蛋类", Animal},
        {"milk", false, 100.0, "奶类", Animal},
        {"milk powder is milk", false, 20.0, "奶粉", Animal},
        {"soybeans are plant", false, 100.0, "大豆类", Plant},
        {"a hidden category is plant", false, 5.0, "_调味", Plant},
        {"a category that only contains an animal name", false, 100.0, "奶类制品", Plant},
        {"empty category on a day: left out", false, 100.0, "", None},
        {"empty category on the summary: plant", true, 100.0, "", Plant},
        {"no amount on a day", false, QVariant(), "奶类", None},
        {"no amount on the summary", true, QVariant(), "谷类", None},
        {"amount 0 is filled", false, 0.0, "蛋类", Animal},
        {"animal on the summary", true, 50.0, "鱼虾类", Animal},
    };
    for (const Case& c : cases) {
        FoodSourceSums s;
        AddFoodSourceRow(s, c.summary, c.amount, u(c.category), all(3));
        const double plant = c.expected == Plant ? 3 : 0, animal = c.expected == Animal ? 3 : 0;
        for (int i = 0; i < kFoodSourceCount; ++i) {
            EXPECT_EQ(s.plant[size_t(i)], plant) << c.what << " nutrient " << i;
            EXPECT_EQ(s.animal[size_t(i)], animal) << c.what << " nutrient " << i;
        }
    }

    // Empty values add nothing; the sums run on.
    FoodSourceSums s;
    // A null value at index 3 must add nothing without stopping the other slots. Slot 0 ends at 2
    // + 1.5 = 3.5, and slot 3 gets only the second row's 1.5.
    auto v = all(2);
    v[3] = QVariant();
    AddFoodSourceRow(s, false, 10.0, u("谷类"), v);
    AddFoodSourceRow(s, false, 10.0, u("谷类"), all(1.5));
    EXPECT_EQ(s.plant[0], 3.5);
    EXPECT_EQ(s.plant[3], 1.5);
}

// The animal side of the food-source page is the food categories the
// shipped group table marks as animal: meat, fish, eggs, milk and milk powder.
TEST(FoodSources, AnimalSideIsTheGroupTablesAnimalCategories) {
    QFile f(TestFolder::sourcePath(QStringLiteral("data/ref/PagodaGroups.tsv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList head = lines.takeFirst().split(u'\t');
    // The columns are found by header name, so the column order of the file does not matter. A
    // missing header stops the test.
    const int category = int(head.indexOf(u("类别"))), animal = int(head.indexOf(QStringLiteral("animal")));
    ASSERT_GE(category, 0);
    ASSERT_GE(animal, 0);
    int animals = 0;
    for (const QString& line : lines) {
        const QStringList c = line.split(u'\t');
        // The rule in code must agree with the file's animal flag for every category listed, and
        // exactly five categories carry it.
        EXPECT_EQ(IsAnimalSourceCategory(c.value(category)), c.value(animal) == u("1")) << c.value(category).toStdString();
        animals += c.value(animal) == u("1");
    }
    EXPECT_EQ(animals, 5);
}

TEST(FoodSources, SharesRoundHalvesToEvenAndSkipTotalsNotAboveZero) {
    struct Case {
        const char* what;
        double plant, animal, total;
        double z, d;
        bool written;
    };
    // A share is 100 × side / total, rounded half to even: 12.5 gives 12 and 13.5 gives 14. When
    // the total is 0 or below, nothing is written and the raw sums come back rounded the same way,
    // so 7.5 gives 8.
    const Case cases[] = {
        {"plain split", 300, 700, 1000, 30, 70, true},
        {"animal only", 0, 80, 80, 0, 100, true},
        {"half rounds down to even", 125, 875, 1000, 12, 88, true},    // 12.5, 87.5
        {"half rounds up to even", 135, 865, 1000, 14, 86, true},      // 13.5, 86.5
        {"shares need not add up to 100", 60, 60, 100, 60, 60, true},  // rows the totals left out
        {"no rows, positive total", 0, 0, 500, 0, 0, true},
        {"zero total: sums unscaled", 0.4, 2.6, 0, 0, 3, false},
        {"negative total: sums unscaled", 7.5, 0, -1, 8, 0, false},
    };
    for (const Case& c : cases) {
        FoodSourceSums sums;
        sums.plant.fill(c.plant);
        sums.animal.fill(c.animal);
        FoodSourceValues totals;
        totals.fill(c.total);
        const FoodSourceShares s = ComputeFoodSourceShares(sums, totals);
        EXPECT_EQ(s.plant[4], c.z) << c.what;
        EXPECT_EQ(s.animal[4], c.d) << c.what;
        EXPECT_EQ(s.written[4], c.written) << c.what;
    }
}

TEST(FoodSources, TotalsAreTheNineNutrientsAndTheSummaryMultipliesBack) {
    NutrientTotals t{};
    // Index k holds k + 1, so each expected value below is the number of the nutrient it was taken
    // from.
    for (int k = 0; k < 38; ++k) t[size_t(k)] = k + 1;  // total of nutrient n is n
    const FoodSourceValues day = FoodSourceTotals(t, 3, false);
    const FoodSourceValues sum = FoodSourceTotals(t, 3, true);
    const FoodSourceValues noDays = FoodSourceTotals(t, 0, true);
    // A summary multiplies by the day count (8 × 3 = 24). With 0 days it falls back to the day
    // value.
    const int expected[] = {2, 3, 4, 8, 12, 13, 20, 26, 28};
    for (int i = 0; i < kFoodSourceCount; ++i) {
        EXPECT_EQ(day[size_t(i)], expected[i]) << i;
        EXPECT_EQ(sum[size_t(i)], expected[i] * 3) << i;
        EXPECT_EQ(noDays[size_t(i)], expected[i]) << i;
    }
}

class FoodSourcesTable : public ::testing::Test {
protected:
    TestFolder folder;
    ScriptedPrompter prompts;
    DbTable rows{QStringLiteral("rows")};

    void SetUp() override {
        // Seeded keys show what a zero total leaves in place.
        folder.write("Options.ini", "[SWLY]\r\nZ3=55\r\nD3=45\r\n");
        folder.mkdir("Working");
        applyLayout(rows, WorkspaceFoodTable());
        rows.setFolder(QStringLiteral("Working/"));
        rows.setTableName(QStringLiteral("Sotra0_s.dat"));
        rows.CreateTable();
        rows.Open();
    }

    // Energy, protein, fat and the rest of the nine columns; vitamin A (i 3) stays empty.
    void add(const char* meal, const char* category, const QVariant& amount, double energy, double protein) {
        rows.Append();
        rows.FieldByName(QStringLiteral("餐别")).setAsString(u(meal));
        rows.FieldByName(QStringLiteral("Name")).setAsString(u("食物"));
        rows.FieldByName(QStringLiteral("类别")).setAsString(u(category));
        rows.FieldByName(QStringLiteral("用量")).setValue(amount);
        rows.FieldByName(QStringLiteral("Y02")).setAsFloat(energy);
        rows.FieldByName(QStringLiteral("Y03")).setAsFloat(protein);
        rows.Post();
    }

    // Returns -1 when the key is absent, which tells a skipped write apart from a written 0.
    int key(const char* name) { return ReadOptionInteger(QStringLiteral("SWLY"), u(name), -1); }
};

TEST_F(FoodSourcesTable, MilkOnlyDayWritesAnimal100AndKeepsKeysOfZeroTotals) {
    add("早餐", "奶类", 250.0, 135, 7.5);
    add("午餐", "奶粉", 20.0, 95, 4);
    FoodSourceValues totals{};
    totals[0] = 230;
    totals[1] = 11.5;  // vitamin A and the rest: 0
    // Both rows are animal categories, so energy and protein are 100 animal and 0 plant. Every
    // other total is 0.
    const FoodSourceResult r = ShowFoodSources(rows, false, totals);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(key("D0"), 100);
    EXPECT_EQ(key("Z0"), 0);
    EXPECT_EQ(key("D1"), 100);
    EXPECT_EQ(key("Z1"), 0);
    EXPECT_EQ(key("Z3"), 55);  // zero total: the earlier value stays
    EXPECT_EQ(key("D3"), 45);
    // Nutrient 8 had a zero total and no earlier key, so nothing was ever written.
    EXPECT_EQ(key("D8"), -1);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(FoodSourcesTable, EveryRowCountsWhateverTheViewShowsAndTheViewComesBack) {
    add("早餐", "谷类", 100.0, 346, 8);
    add("午餐", "畜禽肉类", 100.0, 143, 20);
    add("午餐", "", 50.0, 100, 1);             // no category: left out on a day
    add("晚餐", "蔬菜类", QVariant(), 50, 1);  // no amount: left out
    add("晚餐", "蛋类", 60.0, 89, 8);
    // The lunch filter and record position must not limit the sum. Every row is counted, and the
    // filter and position are restored afterwards.
    rows.setFilter(DbFilter::Equal(QStringLiteral("餐别"), u("午餐")));
    rows.setRecNo(2);

    FoodSourceValues totals{};
    // Energy splits as plant 346 / 578 = 59.86 → 60 and animal (143 + 89) / 578 = 40.14 → 40.
    // Protein splits as plant 8 / 40 = 20 and animal (20 + 8) / 40 = 70.
    totals[0] = 578;  // 346 + 143 + 89
    totals[1] = 40;
    const FoodSourceResult r = ShowFoodSources(rows, false, totals);
    EXPECT_EQ(r.shares.plant[0], 60);   // 59.86
    EXPECT_EQ(r.shares.animal[0], 40);  // 40.14
    EXPECT_EQ(r.shares.plant[1], 20);
    EXPECT_EQ(r.shares.animal[1], 70);
    EXPECT_EQ(key("Z1"), 20);
    EXPECT_EQ(key("D1"), 70);

    EXPECT_TRUE(rows.Filtered());
    EXPECT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows.RecNo(), 2);

    // The same rows as a summary: the nameless category counts as plant.
    const FoodSourceResult s = ShowFoodSources(rows, true, totals);
    // On the summary the unnamed lunch row joins the plant side, giving 9 / 40 = 22.5, which
    // rounds half to even to 22.
    EXPECT_EQ(s.shares.plant[1], 22);  // (8 + 1) / 40
    EXPECT_EQ(s.shares.animal[1], 70);
}

TEST_F(FoodSourcesTable, AFailedWriteIsReportedToTheCaller) {
    add("早餐", "谷类", 100.0, 346, 8);
    const QByteArray before = folder.read("Options.ini");
    FoodSourceValues totals{};
    totals[0] = 346;
    // Forces the next write to the options path to fail. It is reset right after the call so that
    // later tests can write again.
    IniFile::setWriteFailure(OptionsIniPath());
    const FoodSourceResult r = ShowFoodSources(rows, false, totals);
    IniFile::setWriteFailure({});
    EXPECT_FALSE(r.written);
    // A failed write leaves the file byte for byte as before, yet the computed shares are still
    // returned.
    EXPECT_EQ(folder.read("Options.ini"), before);
    EXPECT_EQ(r.shares.plant[0], 100);
}

}  // namespace
