/*
 * Tests merging several day workspaces into the summary workspace 7 and counting food groups.
 * Before each test the fixture writes a one-row soybean factor table, puts the shown day on tab 0
 * in list mode and opens the summary tables. settings() writes each day's Working/SotraN.ini, and
 * day() opens that day and fills its dish and food tables. BuildSummary(count) then merges the
 * days into DBTable_CY7 and DBTable_MCY7 and writes Sotra7.ini, which summaryValue() reads back.
 * The last test calls AddToFoodGroups directly with its own SoybeanFactors.
 */
#include "plan/WeeklySummary.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/TableLayouts.h"
#include "plan/DaySums.h"
#include "platform/IniFile.h"
#include "tests/core/DataModuleFixture.h"

namespace {

struct WeekFood {
    const char* name;
    const char* meal;
    // A QVariant, so a test can pass an empty QVariant() for a row with no amount, as the 豆浆 row
    // of the first test does.
    QVariant amount;
    const char* kind = "谷类";
    double energy = 0;
};

struct WeeklySummaryTest : DataModuleFixture {
    void SetUp() override {
        DataModuleFixture::SetUp();
        // The soybean factors: one product counts 2.5 times.
        DbTable xs;
        applyLayout(xs, SwlbLastTable());
        xs.setFolder(folder.path("SdbFile/"));
        xs.setTableName("SWLBLast.Dat");
        // The factor table is created fresh in the fixture's SdbFile/ folder before its single row
        // is appended and posted.
        xs.CreateTable();
        xs.Open();
        xs.Append();
        xs.FieldByName("类别1").setValue("豆腐干");
        xs.FieldByName("类别2").setValue("2.5");
        xs.Post();
        xs.Close();
        shownDay().currentTab = 0;
        shownDay().entryMode = ListMode;  // as the summary command leaves it
        // The shown day must be on tab 0 and in list mode before the summary tables open. A failed
        // open aborts SetUp, so no test runs on unopened tables.
        ASSERT_TRUE(OpenSummaryTables("Working/", "Sotra7"));
    }

    // Path of day n's settings file. n = 7 is the summary page, which the first test checks
    // through Page = 7.
    QString ini(int n) { return folder.path(QStringLiteral("Working/Sotra%1.ini").arg(n)); }

    // Writes day n's calculation settings. Sex, labour intensity and weight kind are fixed here,
    // so days can differ only in diners, weight unit, energy unit and age.
    void settings(int n, int diners = 1, const QString& weightUnit = "g", const QString& energyUnit = "Kcal",
                  const QString& age = "30") {
        IniFile f(ini(n));
        f.writeString("能量单位", "Name", energyUnit);
        f.writeString("重量单位", "Name", weightUnit);
        f.writeString("重量属性", "Name", "净重");
        f.writeString("年龄段", "Int", age);
        f.writeString("性别", "Name", "女");
        f.writeString("劳动强度", "Name", "中体力");
        f.writeString("就餐人数", "Int", QString::number(diners));
    }

    // Opens day n and adds one dish per meal in dishMeals, named meal + "菜". It then appends each
    // food to DBTable_CY0 with a Quiet in scope. The foods carry no 关联, so they are not tied to
    // those dishes.
    void day(int n, std::initializer_list<WeekFood> foods,
             std::initializer_list<const char*> dishMeals = {"早餐"}) {
        openDay(n);
        for (const char* meal : dishMeals) addDish(dm->DBTable_MCY0, meal, QStringLiteral("%1菜").arg(meal));
        Quiet q;
        DbTable& t = dm->DBTable_CY0;
        for (const WeekFood& f : foods) {
            t.Append();
            t.FieldByName("Name").setValue(f.name);
            t.FieldByName("用量").setValue(f.amount);
            t.FieldByName("类别").setValue(f.kind);
            t.FieldByName("餐别").setValue(f.meal);
            if (f.energy) t.FieldByName("Y02").setValue(f.energy);
            t.Post();
        }
    }

    QString summaryValue(const char* section, const char* key) {
        return IniFile(ini(7)).readString(section, key, "<none>");
    }
};

TEST_F(WeeklySummaryTest, ThreeDaysMergeByFoodAndMealAndThePageShowsTheAverage) {
    // Diners are n + 1: 1, 3 and 5 for days 0, 2 and 4.
    for (int n : {0, 2, 4}) settings(n, n + 1);
    day(0, {{"米饭", "早餐", 100.0, "谷类", 116}, {"米饭", "午餐", 150.0, "谷类", 174}});
    day(2, {{"米饭", "早餐", 200.0, "谷类", 232}, {"豆浆", "早餐", QVariant(), "豆类", 30}});
    day(4, {{"米饭", "早餐", 300.0, "谷类", 348}, {"盐", "午餐", 5.0, "_调料", 0}});

    const WeeklySummaryResult r = BuildSummary(3);
    ASSERT_TRUE(r.built);
    EXPECT_EQ(r.mergedDays, 3);
    DbTable& cy7 = dm->DBTable_CY7;
    // One row per food and meal; the seasoning filed under "_" stays out.
    EXPECT_EQ(column(cy7, "Name"), QStringList({"米饭", "米饭", "豆浆"}));
    EXPECT_EQ(column(cy7, "餐别"), QStringList({"早餐", "午餐", "早餐"}));
    // Amounts add per food and meal: 100 + 200 + 300 = 600 for breakfast rice. The row without an
    // amount stays empty.
    EXPECT_EQ(column(cy7, "用量"), QStringList({"600", "150", ""}));
    // Energy adds the same way: 116 + 232 + 348 = 696. The 豆浆 row keeps its 30 although it has no
    // amount.
    EXPECT_EQ(column(cy7, "Y02"), QStringList({"696", "174", "30"}));
    // One dish per name and meal.
    EXPECT_EQ(column(dm->DBTable_MCY7, "饭菜名称"), QStringList({"早餐菜"}));
    // The row without an amount is merged but not counted for the groups.
    EXPECT_TRUE(prompts.showedText("数据异常：\r某个食物的用量或类别为空，该食物未被汇总。"));

    EXPECT_EQ(summaryValue("SotraOption", "Page"), "7");
    EXPECT_EQ(summaryValue("SotraOption", "Works"), "3");
    // The diners of the merged days added: 1 + 3 + 5 = 9.
    EXPECT_EQ(summaryValue("总人数", "HZRS"), "9");
    EXPECT_EQ(summaryValue("年龄段", "Int"), "30");
    EXPECT_EQ(summaryValue("年龄段", "Name"), "30～");
    EXPECT_EQ(summaryValue("性别", "Name"), "女");
    EXPECT_EQ(summaryValue("劳动强度", "Name"), "中体力");
    EXPECT_EQ(summaryValue("乳母", "Name"), "False");
    EXPECT_EQ(summaryValue("孕妇", "YQ"), "无");
    EXPECT_EQ(summaryValue("重量单位", "Int"), "0");
    EXPECT_EQ(summaryValue("能量单位", "Name"), "Kcal");
    EXPECT_EQ(summaryValue("重量属性", "Name"), "净重");

    // The summary page divides by Works: the average day.
    shownDay().currentTab = 7;
    shownDay().currentMeal = "全日";
    const WorkspaceSums sums = SumWorkspaceNutrients(false, ReadDayWorks(7));
    // With tab 7 and 全日 shown, the sums are divided by Works = 3: (696 + 174 + 30) / 3 = 300.
    EXPECT_DOUBLE_EQ(sums.totals[1], (696.0 + 174 + 30) / 3);
    // 1 diner, 3 and 5: grains per person and day.
    EXPECT_NEAR(r.groups[kGrains], (250.0 / 1 + 200.0 / 3 + 300.0 / 5) / 3, 1e-9);
}

// Each case gives day 0 the default settings and day 1 a differing one. It expects one message box
// per mismatched setting, in the order listed.
TEST_F(WeeklySummaryTest, MixedSettingsAreRefusedWithOneBoxEach) {
    struct Case {
        const char* what;
        QString unit2, energy2, age2;
        QStringList boxes;
    } cases[] = {
        {"energy", "g", "kJ", "30", {"能量单位"}},
        {"weight and age", "kg", "Kcal", "40", {"重量单位", "年龄"}},
    };
    for (const Case& c : cases) {
        prompts.shown.clear();
        view.calls.clear();
        // Eight tabs stand in for a summary tab being present, so the test can see
        // RemoveSummaryTab.
        view.tabs = 8;
        settings(0);
        settings(1, 1, c.unit2, c.energy2, c.age2);
        day(0, {{"米饭", "早餐", 100.0}});
        day(1, {{"米饭", "早餐", 100.0}});
        QFile::remove(ini(7));
        EXPECT_FALSE(BuildSummary(2).built) << c.what;
        ASSERT_EQ(prompts.shown.size(), c.boxes.size()) << c.what;
        for (int i = 0; i < c.boxes.size(); ++i) {
            const QString& w = c.boxes[i];
            EXPECT_EQ(prompts.shown[i].text,
                      w + "不统一，不能汇总。\r要在每个工作区中打开计算设置窗口，对" + w + "统一设置。")
                << c.what;
        }
        EXPECT_TRUE(view.called("RemoveSummaryTab")) << c.what;
        EXPECT_EQ(view.calls.filter("SelectTab").last(), "SelectTab 0") << c.what;
        EXPECT_TRUE(dm->DBTable_CY7.IsEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(ini(7))) << c.what;
        Quiet q;
        // The day tables are emptied so the next case's day() calls start with no foods.
        dm->DBTable_CY0.EmptyTable();
        dm->DBTable_MCY0.EmptyTable();
    }
}

// With the flags differing and the third argument true, both 乳母 and 孕期 are reported, in that
// order. Equal flags with different stages report nothing. Differing flags with false report
// nothing.
TEST_F(WeeklySummaryTest, PregnancyIsComparedOnlyUnderDrisWhenTheFlagsDiffer) {
    auto person = [](const char* flag, const char* stage, const char* lactating) {
        DaySettingsValues v;
        v.pregnantFlag = flag;
        v.pregnancyStage = stage;
        v.lactating = lactating;
        return v;
    };
    EXPECT_EQ(CheckUniformSettings(person("True", "中期", "False"), person("False", "无", "True"), true),
              QStringList({"乳母", "孕期"}));
    EXPECT_TRUE(CheckUniformSettings(person("True", "中期", ""), person("True", "晚期", ""), true).isEmpty());
    EXPECT_TRUE(CheckUniformSettings(person("True", "", ""), person("False", "", ""), false).isEmpty());
}

// The divisor is the days merged, and the weight factor the first merged
// day's unit, whatever the shown tab or the caller's count says.
TEST_F(WeeklySummaryTest, DivisorAndWeightFactorComeFromTheMergedDays) {
    // Day 0 is shown and has a dish but no foods, in grams. Days 1 and 2 use 两. The result must
    // follow days 1 and 2, not day 0 or the count of 3.
    settings(0, 1, "g");  // shown, no foods
    openDay(0);
    addDish(dm->DBTable_MCY0, "早餐", "空菜");
    settings(1, 1, "两");
    settings(2, 1, "两");
    day(1, {{"米饭", "早餐", 3.0}});
    day(2, {{"米饭", "早餐", 3.0}});
    shownDay().currentTab = 0;

    const WeeklySummaryResult r = BuildSummary(3);
    ASSERT_TRUE(r.built);
    EXPECT_EQ(r.mergedDays, 2);
    EXPECT_EQ(r.weightFactor, 50);
    // 3 两 × factor 50 = 150 g on each of the 2 merged days: (150 + 150) / 2 = 150.
    EXPECT_DOUBLE_EQ(r.groups[kGrains], 150);  // 3 两 a day
    EXPECT_EQ(summaryValue("SotraOption", "Works"), "2");
    EXPECT_EQ(summaryValue("重量单位", "Int"), "2");
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(WeeklySummaryTest, SnackDishesComeOnlyFromDaysThatShowTheSnack) {
    settings(0);
    settings(1);
    // JC2 = 1 in day 1 only, so only day 1's 午加餐 dish is kept.
    IniFile(ini(1)).writeString("SotraOption", "JC2", "1");
    day(0, {{"米饭", "早餐", 100.0}}, {"早餐", "午加餐"});
    day(1, {{"饼干", "晚加餐", 30.0}}, {"午加餐", "晚加餐"});
    ASSERT_TRUE(BuildSummary(2).built);
    // Day 0's 午加餐 is off (no JC2); day 1 shows 午加餐 but not 晚加餐.
    EXPECT_EQ(column(dm->DBTable_MCY7, "饭菜名称"), QStringList({"早餐菜", "午加餐菜"}));
    EXPECT_EQ(column(dm->DBTable_MCY7, "餐别"), QStringList({"早餐", "午加餐"}));
    EXPECT_EQ(column(dm->DBTable_CY7, "Name"), QStringList({"米饭", "饼干"}));  // foods always count
}

TEST_F(WeeklySummaryTest, FailedWriteLeavesTheSummaryEmptyAndWritesNoSettings) {
    settings(0);
    settings(1);
    day(0, {{"米饭", "早餐", 100.0}});
    day(1, {{"米饭", "早餐", 100.0}});
    QFile::remove(ini(7));
    // With writes failing, BuildSummary must throw DbError. The failure is switched off again
    // before the checks read the tables.
    dbSetWriteFailure(true);
    EXPECT_THROW(BuildSummary(2), DbError);
    dbSetWriteFailure(false);
    EXPECT_TRUE(dm->DBTable_CY7.IsEmpty());
    EXPECT_TRUE(dm->DBTable_MCY7.IsEmpty());
    EXPECT_FALSE(QFile::exists(ini(7)));
    // Each Disable call must be matched by an Enable, so a throw must not leave the window
    // disabled.
    EXPECT_FALSE(view.calls.filter("Disable").size() != view.calls.filter("Enable").size());
}

TEST_F(WeeklySummaryTest, AnEmptyWeightUnitIsToldOnceAndCountsInGrams) {
    settings(0, 1, "");
    settings(1, 1, "");
    day(0, {{"米饭", "早餐", 100.0}});
    day(1, {{"米饭", "早餐", 300.0}});
    const WeeklySummaryResult r = BuildSummary(2);
    ASSERT_TRUE(r.built);
    EXPECT_EQ(prompts.texts(),
              QStringList({"汇总计算出现异常\r原因：重量单位取值为空，请逐日检查计算设置。"}));
    // Both days count in grams: (100 + 300) / 2 = 200. The empty unit is reported once, not once
    // per day.
    EXPECT_DOUBLE_EQ(r.groups[kGrains], 200);
}

TEST_F(WeeklySummaryTest, ClosingTheSummaryEmptiesItAndLeavesItsTab) {
    settings(0);
    settings(1);
    day(0, {{"米饭", "早餐", 100.0}});
    day(1, {{"米饭", "早餐", 100.0}});
    ASSERT_TRUE(BuildSummary(2).built);
    ASSERT_FALSE(dm->DBTable_MCY7.IsEmpty());
    // Eight tabs before closing, so the test can see the count drop to 7.
    view.tabs = 8;
    view.calls.clear();
    CloseSummaryTab(3, QString());
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_TRUE(dm->DBTable_MCY7.IsEmpty());
    EXPECT_TRUE(dm->DBTable_CY7.IsEmpty());
    EXPECT_EQ(view.tabs, 7);
    EXPECT_EQ(view.calls.filter("SelectTab"), QStringList({"SelectTab 3"}));
}

// A day with a dish but no foods is counted by the command but not merged:
// the message and the caption name the merged days.
TEST_F(WeeklySummaryTest, TheCommandNamesTheDaysMerged) {
    workspaceHooks().BuildWeeklySummary = [](int n) { return BuildWeeklySummary(n); };
    workspaceHooks().CloseSummaryTab = [](int tab, const QString& what) { CloseSummaryTab(tab, what); };
    for (int n : {0, 1, 3}) settings(n);
    day(0, {{"米饭", "早餐", 100.0}});
    day(1, {{"米饭", "早餐", 100.0}});
    day(3, {});
    shownDay().currentTab = 0;
    RunSummaryCommand();
    workspaceHooks() = WorkspaceHooks{};
    EXPECT_TRUE(prompts.showedText("2日汇总完毕"));
    EXPECT_EQ(shownDay().summaryCaption, "2日汇总结果");
    // Only days 0 and 1 are merged: 100 + 100 = 200.
    EXPECT_EQ(column(dm->DBTable_CY7, "用量"), QStringList({"200"}));
}

// --- Food groups -------------------------------------------------------------------------------

TEST(FoodGroups, AmountsGoToTheirGroupWithTheirFactors) {
    SoybeanFactors soy;
    soy.set("豆腐干", "2.5");
    // Factors that do not count: an unparsable or negative factor multiplies by 1, like a name
    // with no factor.
    soy.set("豆腐", "abc");  // not a number: × 1
    soy.set("腐竹", "-2");   // negative: × 1
    struct Case {
        const char* what;
        const char* kind;
        const char* name;
        double amount;
        int group;
        double counted;
    } cases[] = {
        {"rice", "谷类", "米饭", 150, kGrains, 150},
        {"potato", "薯类", "土豆", 100, kGrains, 100},
        {"beans", "杂豆类", "红豆", 10, kGrains, 10},
        {"milk powder", "奶粉", "全脂奶粉", 20, kMilk, 71.428},
        {"milk", "奶类", "牛奶", 250, kMilk, 250},
        {"soy factor", "大豆类", "豆腐干", 40, kSoybeans, 100},
        {"soy unparsable", "大豆类", "豆腐", 40, kSoybeans, 40},
        {"soy negative", "大豆类", "腐竹", 40, kSoybeans, 40},
        {"soy absent", "大豆类", "黄豆", 40, kSoybeans, 40},
        {"salt", "盐类", "食盐", 6, kSalt, 6},
        {"nuts", "坚果类", "核桃", 10, kNuts, 10},
    };
    for (const Case& c : cases) {
        FoodGroupSums sums{};
        EXPECT_TRUE(AddToFoodGroups(sums, c.kind, c.name, c.amount, soy)) << c.what;
        EXPECT_NEAR(sums[c.group], c.counted, 1e-9) << c.what;
        // Summing every group proves the amount landed in its own group and nowhere else.
        double all = 0;
        for (double v : sums) all += v;
        EXPECT_NEAR(all, c.counted, 1e-9) << c.what;
    }
    FoodGroupSums sums{};
    // A kind outside every group returns false and leaves all sums at zero.
    EXPECT_FALSE(AddToFoodGroups(sums, "调味品", "酱油", 10, soy));
    EXPECT_EQ(sums, FoodGroupSums{});
}

}  // namespace
