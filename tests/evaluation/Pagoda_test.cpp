/*
 * Checks the food pagoda page. The tests cover which pagoda group a person's age, pregnancy stage
 * and lactation select, and how gram amounts become one-decimal texts and rounded bar values. They
 * also cover how each advice bar is read from the amount written in its label, and how food rows
 * of a day's workspace table are summed per food group under a weight basis and a diner count.
 * FoodGroupSums are built either by hand or through SumFoodGroupRows and passed to
 * ComputePagodaPage. Its captions, advice, intake texts and bars are compared row by row with the
 * reference table in data/ref. The workspace tests depend on shownDay().currentTab selecting the
 * Sotra file that is read.
 */
#include "evaluation/Pagoda.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <QHash>

#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "evaluation/IntakePages.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

TEST(PagodaGroup, AgesPregnancyAndLactation) {
    struct Case {
        const char* what;
        const char* age;
        int group;
        // The defaults describe a person neither pregnant nor lactating, so most cases give only
        // an age.
        const char* pregnant = "False";
        const char* stage = "无";
        const char* lactating = "False";
    };
    // Ages 0 to 0.5 give group 1, 1 to 1.5 group 2, 2 to 3 group 3, and 4 to 5 group 4. Any other
    // age, such as 3.5, 5.5, 12, a negative or no number, gives the adult group 0. From 18 on, the
    // pregnancy flag with stage 早期, 中期 or 晚期 gives 11, 12 or 13. Stage 无 gives 0, as does
    // pregnancy at 17. Lactation gives 10 only together with the pregnancy flag, whatever the
    // stage.
    const Case cases[] = {
        {"adult", "18", 0},
        {"between groups 3 and 4", "3.5", 0},
        {"school age", "12", 0},
        {"under 18, pregnant", "17", 0, "True", "中期"},
        {"newborn", "0", 1},
        {"half a year", "0.5", 1},
        {"one", "1", 2},
        {"one and a half", "1.5", 2},
        {"two", "2", 3},
        {"three", "3", 3},
        {"four", "4", 4},
        {"five", "5", 4},
        {"five and a half", "5.5", 0},
        {"negative", "-1", 0},
        {"no number", "", 0},
        {"pregnant, stage 无", "25", 0, "True", "无"},
        {"pregnant early", "25", 11, "True", "早期"},
        {"pregnant middle", "25", 12, "True", "中期"},
        {"pregnant late", "18", 13, "True", "晚期"},
        {"pregnant and lactating", "30", 10, "True", "中期", "True"},
        {"lactating without the flag", "30", 0, "False", "无", "True"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PagodaGroupOf({utf8(c.age), utf8(c.pregnant), utf8(c.stage), utf8(c.lactating)}), c.group) << c.what;
}

TEST(PagodaGroup, WorkspaceFileOfTheShownTab) {
    TestFolder tf;
    tf.mkdir("Working");
    // Tab 2 makes Working/Sotra2.ini the file that is read.
    shownDay().currentTab = 2;
    IniFile ini(tf.path("Working/Sotra2.ini"));
    // Age group 30 with the box and 晚期 gives 13. Adding 乳母 switches to 10, so lactation wins over
    // the stage.
    ASSERT_TRUE(ini.writeString(utf8("年龄段"), "Int", "30"));
    ASSERT_TRUE(ini.writeString(utf8("孕妇Box"), "Name", "True"));
    ASSERT_TRUE(ini.writeString(utf8("孕妇"), "YQ", utf8("晚期")));
    EXPECT_EQ(PagodaGroupOfWorkspace(), 13);
    ASSERT_TRUE(ini.writeString(utf8("乳母"), "Name", "True"));
    EXPECT_EQ(PagodaGroupOfWorkspace(), 10);
    shownDay().currentTab = 0;  // Sotra0.ini does not exist: the adult's
    EXPECT_EQ(PagodaGroupOfWorkspace(), 0);
}

// --- Numbers -----------------------------------------------------------------------------------

TEST(PagodaNumbers, AmountTextsAndBarValues) {
    struct Text {
        double grams;
        const char* text;
    };
    // Amounts show one decimal with no trailing zero: 71.428 gives "71.4", 0.05 gives "0.1" and
    // 25.55 gives "25.6". An amount that rounds to nothing, or a negative one, shows "0".
    for (const Text& c : {Text{125, "125"}, Text{71.428, "71.4"}, Text{0.05, "0.1"}, Text{0.04, "0"},
                          Text{0, "0"}, Text{-3, "0"}, Text{25.55, "25.6"}})
        EXPECT_EQ(PagodaAmountText(c.grams), utf8(c.text)) << c.grams;

    struct Bar {
        const char* label;
        double grams;
        double value;
    };
    // The grams are divided by the number after the slash in the name part, before the line break.
    // The result is rounded halves to even: 125/3 = 41.67 gives 42, 73/2 = 36.5 gives 36 and 10/4
    // = 2.5 gives 2. Without a divisor the grams are rounded the same way, so 6.5 gives 6 and 30.5
    // gives 30.
    const Bar bars[] = {
        {"谷薯类/3\r(250-400克)", 125, 42},     // 41.67
        {"水果类/2\r(200-350克)", 75, 38},      // 37.5: halves to even
        {"奶类/2\r(300克)", 73, 36},            // 36.5
        {"母乳/4\r(700-500毫升)", 10, 2},       // 2.5
        {"谷薯和杂豆类/3\r(300-350克)", 0, 0},  //
        {"油\r(25-30克)", 2.5, 2},              // no divisor
        {"盐类\r(＜6克)", 6.5, 6},              //
        {"蛋类\r(40/50克)", 50, 50},            // a slash after the name part divides nothing
        {"大豆及坚果", 30.5, 30},               // no line break
    };
    for (const Bar& b : bars) EXPECT_EQ(PagodaBarValue(utf8(b.label), b.grams), b.value) << b.label;

    // The advice bar takes the label's amount the way the intake bar takes the grams.
    struct Advice {
        const char* label;
        double bar;
    };
    // The bar is the bracketed range's midpoint divided by the name's divisor, and here halves
    // round up. (700-500毫升)/4 gives 600/4 = 150, and (0-1.5) gives 0.75, so 1. "＜" and "<" take
    // their limit, and a label without brackets gives 0.
    const Advice advice[] = {
        {"奶及奶制品/2\r(300克)", 150},        // a single amount, divided
        {"谷薯类/3\r(300-350克)", 108},        // the middle of the range: 325 ÷ 3
        {"肉禽鱼\r(25-75克)", 50},             //
        {"蔬菜类\r(25-100克)", 63},            // 62.5: halves up
        {"谷薯类/2\r(250-300克)", 138},        // 137.5
        {"母乳/4\r(700-500毫升)", 150},        // a range written high to low, in ml
        {"盐类\r(＜6克)", 6},                  // the limit of "less than"
        {"盐类\r(<2)", 2},                     //
        {"盐\r(0-1.5)", 1},                    // 0.75
        {"盐\r(0)", 0},                        //
        {"大豆及坚果", 0},                      // no amount
    };
    for (const Advice& a : advice) EXPECT_EQ(PagodaAdviceBar(utf8(a.label)), a.bar) << a.label;
}

// Every row of every group against the pagoda table of data/ref: captions,
// advice, intake texts, bars in order; every advice bar of the table (and
// so of the page) is the amount its own label names, divided as the label
// divides the intake.
TEST(PagodaPage, EveryGroupFollowsThePagodaTable) {
    QFile f(TestFolder::sourcePath("data/ref/PagodaAdvice.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList head = lines.takeFirst().split(u'\t');
    // Columns are looked up by header name, so the checks do not depend on the column order of the
    // file.
    auto col = [&](const char* name) { return int(head.indexOf(utf8(name))); };

    // Sums that round differently in every path: G/3 = 41.67, F/2 = 37.5, A = 12.5 …
    FoodGroupSums sums{};
    sums[kGrains] = 125;
    sums[kVegetables] = 250.25;
    sums[kFruit] = 75;
    sums[kMeat] = 40.04;
    sums[kFish] = 12.5;
    sums[kEggs] = 50;
    sums[kMilk] = 71.428;
    sums[kSoybeans] = 20.5;
    sums[kNuts] = 7.5;
    sums[kOils] = 25.55;
    sums[kSalt] = 6.5;
    // Each letter in the table's expressions stands for one food-group sum, so expected values
    // come from the same sums the page receives.
    const QHash<QChar, double> letter{{u'G', sums[kGrains]}, {u'V', sums[kVegetables]}, {u'F', sums[kFruit]},
                                      {u'M', sums[kMeat]},   {u'A', sums[kFish]},       {u'E', sums[kEggs]},
                                      {u'K', sums[kMilk]},   {u'S', sums[kSoybeans]},   {u'N', sums[kNuts]},
                                      {u'O', sums[kOils]},   {u'L', sums[kSalt]}};
    // Adds the letters before the slash and divides by the number after it. For example, "M+A"
    // gives 40.04 + 12.5 = 52.54, and "G/3" gives 125/3 ≈ 41.67.
    auto amount = [&](const QString& expr) {  // "M+A", "S+N", "G/3"
        const QString sum = expr.section(u'/', 0, 0);
        double v = 0;
        for (const QString& l : sum.split(u'+')) v += letter.value(l.at(0));
        const int n = expr.contains(u'/') ? expr.section(u'/', 1).toInt() : 1;
        return v / n;
    };
    // "-" is kept as written. An expression containing four spaces expects the soybean and nut
    // texts side by side. Any other expression expects one amount text.
    auto intakeText = [&](const QString& expr) -> QString {
        if (expr == QStringLiteral("-")) return expr;
        if (expr.contains(QStringLiteral("    ")))  // soybeans and nuts side by side
            return PagodaAmountText(letter.value(u'S')) + QStringLiteral("    ") +
                   PagodaAmountText(letter.value(u'N'));
        return PagodaAmountText(amount(expr));
    };

    // "name/N\r(a-b克)": (a + b) ÷ 2 ÷ N, halves up; "(<x)" and "(x克)": x ÷ N.
    auto labelAdvice = [](const QString& label) {
        const QString name = label.section(u'\r', 0, 0);
        QString range = label.section(u'\r', 1).remove(u'(').remove(u')');
        range.remove(utf8("克")).remove(utf8("毫升")).remove(u'<').remove(utf8("＜"));
        const QStringList ends = range.split(u'-');
        // A single amount gives both ends the same value, so "(300克)" yields 300. floor(x + 0.5)
        // rounds halves up.
        const double grams = (ends.first().toDouble() + ends.last().toDouble()) / 2;
        const int n = name.contains(u'/') ? name.section(u'/', -1).toInt() : 1;
        return std::floor(grams / n + 0.5);
    };

    // A page is computed once, the first time its group appears. barAt counts the rows with a bar
    // per group, so the i-th such row is checked against the i-th bar of the page.
    QHash<int, PagodaPage> pages;
    QHash<int, int> barAt;
    for (const QString& line : lines) {
        const QStringList c = line.split(u'\t');
        const int group = c[col("group")].toInt();
        const int k = c[col("row")].toInt();
        const QString where = QStringLiteral("group %1 row %2").arg(group).arg(k);
        SCOPED_TRACE(where.toStdString());
        if (!pages.contains(group)) pages.insert(group, ComputePagodaPage(group, sums));
        const PagodaPage& p = pages[group];
        EXPECT_EQ(p.group, group);
        EXPECT_EQ(p.caption[k - 1], c[col("caption")]);
        EXPECT_EQ(p.advice[k - 1], c[col("advice")]);
        EXPECT_EQ(p.intake[k - 1], intakeText(c[col("intake")]));
        // Rows whose bar column is "0" have no bar and do not advance the bar index.
        if (c[col("bar")] == QStringLiteral("0")) continue;
        const int i = barAt[group]++;
        ASSERT_LT(i, p.bars.size());
        const PagodaBarPair& b = p.bars[i];
        // The table writes the line break as the two characters "\r". They are turned into a real
        // carriage return before comparing.
        EXPECT_EQ(b.label, QString(c[col("bar_label")]).replace(QStringLiteral("\\r"), QStringLiteral("\r")));
        // nearbyint under the default rounding mode rounds halves to even, the same way the intake
        // bar does.
        EXPECT_EQ(b.intake, std::nearbyint(amount(c[col("bar_value")])));
        EXPECT_EQ(b.advice, c[col("advice_bar")].toDouble());
        // Checks the table against itself: every advice bar must equal the value recomputed from
        // its own label.
        EXPECT_EQ(c[col("advice_bar")].toDouble(), labelAdvice(b.label)) << b.label.toStdString();
    }
    // Exactly these nine groups appear in the table. Each page must have exactly as many bars as
    // table rows with a bar.
    const QHash<int, int> wantBars{{0, 10}, {1, 8}, {2, 8}, {3, 9}, {4, 9}, {10, 11}, {11, 11}, {12, 11}, {13, 11}};
    ASSERT_EQ(pages.size(), wantBars.size());
    for (auto it = wantBars.begin(); it != wantBars.end(); ++it) {
        EXPECT_EQ(pages[it.key()].bars.size(), it.value()) << "group " << it.key();
        EXPECT_EQ(barAt[it.key()], it.value()) << "group " << it.key();
    }
}

TEST(PagodaPage, AdultRiceAndPotatoAndBarColours) {
    FoodGroupSums sums{};
    sums[kGrains] = 125;  // (150 g rice + 100 g potato) ÷ 2 diners
    const PagodaPage p = ComputePagodaPage(0, sums);
    // 125 shows as "125", and its bar is 125/3 = 41.67, so 42. The advice bar 108 depends only on
    // the group's label, not on the sums.
    EXPECT_EQ(p.intake[0], "125");
    EXPECT_EQ(p.bars[0].intake, 42);
    EXPECT_EQ(p.bars[0].advice, 108);
    // Only the grain sum is set, so every other row shows "0".
    for (int k = 2; k <= 10; ++k) EXPECT_EQ(p.intake[k - 1], "0") << k;

    // Intake bar colours by kind; an unknown group shows the adult's page.
    const unsigned want[] = {65280, 65280, 65280, 12615935, 33023, 33023, 33023, 15842439, 15842439, 15842439};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p.bars[i].color, ColorFromBgr(want[i])) << i;
    // Group 7 has no page of its own, so the adult page comes back, reporting group 0.
    const PagodaPage unknown = ComputePagodaPage(7, sums);
    EXPECT_EQ(unknown.group, 0);
    EXPECT_EQ(unknown.caption, p.caption);
    // The nut bar of the pregnancy groups is a soybean-kind bar.
    EXPECT_EQ(ComputePagodaPage(12, sums).bars[8].color, ColorFromBgr(15842439));
}

// --- Sums --------------------------------------------------------------------------------------

class PagodaSums : public ::testing::Test {
protected:
    // Each test starts from an empty workspace food table, Working/Sotra0_s.dat. A soybean factor
    // of 2.5 is set for 豆腐干, and edible parts are looked up by food name in the map below.
    TestFolder tf;
    ScriptedPrompter sp;
    DbTable rows{QStringLiteral("rows")};
    SoybeanFactors soy;
    // 大米 is 100 and 马铃薯 80 edible. 芹菜's entry is no number.
    QHash<QString, QString> edible{{utf8("大米"), utf8("100")},
                                   {utf8("马铃薯"), utf8("80")},
                                   {utf8("芹菜"), utf8("abc")}};  // an edible part that is no number

    void SetUp() override {
        applyLayout(rows, WorkspaceFoodTable());
        rows.setFolder(tf.mkdir("Working") + u'/');
        rows.setTableName(QStringLiteral("Sotra0_s.dat"));
        rows.CreateTable();
        rows.Open();
        soy.set(utf8("豆腐干"), QStringLiteral("2.5"));
    }
    // Appends one row with meal, name, amount and category, and posts it at once.
    void add(const char* meal, const char* name, const QVariant& amount, const char* kind) {
        rows.Append();
        rows.FieldByName(utf8("餐别")).setAsString(utf8(meal));
        rows.FieldByName(QStringLiteral("Name")).setAsString(utf8(name));
        rows.FieldByName(utf8("用量")).setValue(amount);
        rows.FieldByName(utf8("类别")).setAsString(utf8(kind));
        rows.Post();
    }
    // A name missing from the map gives nullopt, which the sum treats as a food without an edible
    // part (× 1).
    EdiblePartLookup lookup() {
        return [this](const QString& name) -> std::optional<QString> {
            if (!edible.contains(name)) return std::nullopt;
            return edible.value(name);
        };
    }
    // complete receives SumFoodGroupRows's result, which is false when some row could not be fully
    // used.
    FoodGroupSums sum(bool net, double unitFactor, bool* complete = nullptr) {
        FoodGroupSums s{};
        FoodGroupBasis b;
        b.net = net;
        b.unitFactor = unitFactor;
        const bool ok = SumFoodGroupRows(rows, b, soy, lookup(), s);
        if (complete) *complete = ok;
        return s;
    }
};

TEST_F(PagodaSums, MilkPowderSoybeanFactorAndOtherCategories) {
    add("早餐", "全脂奶粉", 20, "奶粉");
    add("早餐", "牛奶", 100, "奶类");
    add("午餐", "豆腐干", 40, "大豆类");
    add("午餐", "黄豆", 10, "大豆类");  // no factor: × 1
    add("午餐", "酱油", 10, "调味品");  // feeds no group
    const FoodGroupSums s = sum(true, 1);
    // Milk powder is converted with 3.5714 per gram: 20 × 3.5714 = 71.428, plus 100 of milk gives
    // 171.428, shown as "171.4".
    EXPECT_EQ(PagodaAmountText(s[kMilk]), "171.4");  // 20 × 3.5714 = 71.428, + 100
    EXPECT_DOUBLE_EQ(s[kSoybeans], 110);              // 40 × 2.5 + 10
    double all = 0;
    for (double v : s) all += v;
    // The total over all groups is milk plus soybeans alone, so the seasoning row fed no group.
    EXPECT_DOUBLE_EQ(all, s[kMilk] + s[kSoybeans]);
}

TEST_F(PagodaSums, GrossWeightsUnitsAndIncompleteRows) {
    add("早餐", "马铃薯", 100, "薯类");    // 80 % edible
    add("早餐", "红薯", 100, "薯类");      // not in the food table: × 1
    add("午餐", "芹菜", 50, "蔬菜类");     // edible part no number: × 1
    add("午餐", "大米", QVariant(), "谷类");  // no amount: skipped
    add("午餐", "米饭", 30, "");           // no category: skipped
    bool complete = true;
    // By gross weight, 马铃薯 gives 100 × 80 % = 80 and 红薯 gives 100 × 1, so grains total 180. 芹菜
    // counts its 50 whole. The rows without an amount or category are skipped, and the sum reports
    // itself incomplete.
    FoodGroupSums s = sum(false, 1, &complete);
    EXPECT_FALSE(complete);
    EXPECT_DOUBLE_EQ(s[kGrains], 180);
    EXPECT_DOUBLE_EQ(s[kVegetables], 50);

    s = sum(true, 1, &complete);  // 净重: the edible part is not asked for
    EXPECT_DOUBLE_EQ(s[kGrains], 200);

    // The unit factor multiplies every amount: (100 + 100) × 50 = 10000 grains and 50 × 50 = 2500
    // vegetables.
    s = sum(true, 50);  // 两
    EXPECT_DOUBLE_EQ(s[kGrains], 10000);
    EXPECT_DOUBLE_EQ(s[kVegetables], 2500);
}

TEST_F(PagodaSums, EveryMealCountsAndTheGridKeepsItsView) {
    add("早餐", "大米", 100, "谷类");
    add("午餐", "大米", 50, "谷类");
    add("晚餐", "大米", 25, "谷类");
    // The lunch filter shows one row, yet the sum covers all three meals: 100 + 50 + 25 = 175. The
    // filter and the cursor on the lunch row are left as they were.
    rows.setFilter(DbFilter::Equal(utf8("餐别"), utf8("午餐")));
    rows.First();
    ASSERT_EQ(rows.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(sum(true, 1)[kGrains], 175);
    EXPECT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(rows.FieldByName(utf8("用量")).asFloat(), 50);
}

TEST(PagodaBasis, SettingsOfTheDayAndDiners) {
    TestFolder tf;
    tf.mkdir("Working");
    const QString path = tf.path("Working/Sotra0.ini");
    IniFile ini(path);
    FoodGroupBasis b = ReadFoodGroupBasis(path);
    EXPECT_TRUE(b.net);  // no settings: 净重, grams (missing), 1 diner
    EXPECT_TRUE(b.unitMissing);
    EXPECT_EQ(b.unitFactor, 1);
    EXPECT_EQ(b.diners, 1);

    struct Unit {
        const char* name;
        double factor;
    };
    // Each weight unit gives its factor to grams. 磅 gives 1 but still counts as set.
    for (const Unit& c : {Unit{"g", 1}, Unit{"kg", 1000}, Unit{"两", 50}, Unit{"斤", 500}, Unit{"磅", 1}}) {
        ASSERT_TRUE(ini.writeString(utf8("重量单位"), "Name", utf8(c.name)));
        b = ReadFoodGroupBasis(path);
        EXPECT_EQ(b.unitFactor, c.factor) << c.name;
        EXPECT_FALSE(b.unitMissing) << c.name;
    }
    ASSERT_TRUE(ini.writeString(utf8("重量属性"), "Name", utf8("毛重")));
    ASSERT_TRUE(ini.writeString(utf8("就餐人数"), "Int", "2"));
    b = ReadFoodGroupBasis(path);
    EXPECT_FALSE(b.net);
    EXPECT_EQ(b.diners, 2);

    FoodGroupSums s{};
    s[kGrains] = 250;
    // Every sum is divided by the diners: 250 / 2 = 125.
    DivideByDiners(s, 2);
    EXPECT_DOUBLE_EQ(s[kGrains], 125);
    DivideByDiners(s, 0);  // no diners: as it is
    EXPECT_DOUBLE_EQ(s[kGrains], 125);
}

}  // namespace
