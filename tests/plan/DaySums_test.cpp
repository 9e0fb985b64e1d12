#include "plan/DaySums.h"

#include <gtest/gtest.h>

#include "core/TableLayouts.h"
#include "platform/DbTable.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

enum Meal { Breakfast, Lunch, Supper, MorningSnack, AfternoonSnack, EveningSnack };

class DaySumsFixture : public ::testing::Test {
protected:
    TestFolder folder;
    ScriptedPrompter prompts;
    DbTable rows{QStringLiteral("rows")};
    DbTable dishes{QStringLiteral("dishes")};
    DbTable foods{QStringLiteral("foods")};
    QStringList foodNames;

    void SetUp() override {
        folder.mkdir("Working");
        open(rows, WorkspaceFoodTable(), QStringLiteral("Sotra0_s.dat"));
        open(dishes, WorkspaceDishTable(), QStringLiteral("Sotra0_M.dat"));
        open(foods, FoodCompositionTable(), QStringLiteral("Foods.dat"));
        dishes.Append();
        dishes.FieldByName(QStringLiteral("饭菜名称")).setAsString(QStringLiteral("早餐食谱"));
        dishes.Post();

        // meal, name, amount, energy, category
        add(QStringLiteral("早餐"), QStringLiteral("米饭"), 100, 116);
        add(QStringLiteral("午餐"), QStringLiteral("苹果"), 200, 105, QStringLiteral("水果"), 0.4);
        add(QStringLiteral("午餐"), QStringLiteral("调料"), 10, 50, QStringLiteral("_调味"));
        add(QStringLiteral("午加餐"), QStringLiteral("牛奶"), 250, 135);
        add(QStringLiteral("加餐"), QStringLiteral("饼干"), 30, 130);  // an older file's snack
        add(QStringLiteral("全日"), QStringLiteral("馒头"), 100, 221);
        add(QStringLiteral("晚餐"), QString(), QVariant(), 9);  // no name: energy only
        add(QStringLiteral("早加餐"), QStringLiteral("鸡蛋"), 50, 72);

        for (const auto& [name, sbs] : {std::pair{"米饭", "100"}, {"苹果", "76"}, {"牛奶", ""}}) {
            foods.Append();
            foods.FieldByName(QStringLiteral("食物名称")).setAsString(QString::fromUtf8(name));
            foods.FieldByName(QStringLiteral("SBS")).setAsString(QString::fromUtf8(sbs));
            foods.Post();
            foodNames << QString::fromUtf8(name);
        }
    }

    void open(DbTable& t, const TableLayout& layout, const QString& file) {
        applyLayout(t, layout);
        t.setFolder(QStringLiteral("Working/"));
        t.setTableName(file);
        t.CreateTable();
        t.Open();
    }

    void add(const QString& meal, const QString& name, const QVariant& amount, double energy,
             const QString& category = QStringLiteral("谷类"), double protein = 0) {
        rows.Append();
        rows.FieldByName(QStringLiteral("餐别")).setAsString(meal);
        rows.FieldByName(QStringLiteral("Name")).setAsString(name);
        rows.FieldByName(QStringLiteral("用量")).setValue(amount);
        rows.FieldByName(QStringLiteral("Y02")).setAsFloat(energy);
        if (protein != 0) rows.FieldByName(QStringLiteral("Y03")).setAsFloat(protein);
        rows.FieldByName(QStringLiteral("类别")).setAsString(category);
        rows.Post();
    }

    SumOptions day(const QString& meal) {
        SumOptions o;
        o.shownMeal = meal;
        o.snackShown = {false, true, false};
        return o;
    }

    WorkspaceSums sum(const SumOptions& o) { return SumWorkspaceRows(rows, dishes, o, {&foods, &foodNames}); }
};

TEST_F(DaySumsFixture, ShownMealTotalsAndWholeDayEnergyAndWeight) {
    rows.setRecNo(3);
    const WorkspaceSums s = sum(day(QStringLiteral("午餐")));
    ASSERT_TRUE(s.hasData);
    EXPECT_DOUBLE_EQ(s.totals[1], 105);  // 午餐 without the "_" row
    EXPECT_DOUBLE_EQ(s.totals[2], 0.4);
    const std::array<double, 6> energy{116, 155, 9, 0, 265, 0};
    EXPECT_EQ(s.mealEnergy, energy);
    // Every weighed row, the hidden snack's too; never the "_" row.
    EXPECT_DOUBLE_EQ(s.edibleWeight, 730);
    // The same pass gives every meal and the day.
    EXPECT_DOUBLE_EQ(s.mealTotals[Breakfast][1], 116);
    EXPECT_DOUBLE_EQ(s.mealTotals[AfternoonSnack][1], 135);
    EXPECT_DOUBLE_EQ(s.mealTotals[MorningSnack][1], 0);
    EXPECT_DOUBLE_EQ(s.dayTotals[1], 116 + 105 + 135 + 130 + 221);
    EXPECT_EQ(s.works, 1);
    EXPECT_EQ(rows.RecNo(), 3);  // the cursor stays
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(DaySumsFixture, HiddenSnackLeavesTotalsAndEnergy) {
    SumOptions o = day(QStringLiteral("全日"));
    o.snackShown = {false, false, false};
    const WorkspaceSums s = sum(o);
    EXPECT_DOUBLE_EQ(s.totals[1], 116 + 105 + 130 + 221);
    EXPECT_DOUBLE_EQ(s.mealEnergy[AfternoonSnack], 130);  // only the old "加餐" row
    o.snackShown = {true, true, true};
    const WorkspaceSums all = sum(o);
    EXPECT_DOUBLE_EQ(all.totals[1], 116 + 105 + 135 + 130 + 221 + 72);
    EXPECT_DOUBLE_EQ(all.mealEnergy[MorningSnack], 72);
}

TEST_F(DaySumsFixture, SummaryDividesTotalsByWorks) {
    SumOptions o = day(QStringLiteral("全日"));
    o.summary = true;
    o.works = 3;
    o.snackShown = {};  // no snack rule on the summary
    const WorkspaceSums s = sum(o);
    EXPECT_EQ(s.works, 3);
    // Every named row, the "_" row included, divided row by row.
    EXPECT_DOUBLE_EQ(s.totals[1],
                     116.0 / 3 + 105.0 / 3 + 50.0 / 3 + 135.0 / 3 + 130.0 / 3 + 221.0 / 3 + 72.0 / 3);
    const std::array<double, 6> energy{116, 155, 9, 72, 265, 0};  // not divided
    EXPECT_EQ(s.mealEnergy, energy);
    EXPECT_DOUBLE_EQ(s.edibleWeight, 730);
    o.shownMeal = QStringLiteral("午餐");
    EXPECT_DOUBLE_EQ(sum(o).totals[1], 105.0 / 3 + 50.0 / 3);
    o.works = 0;  // at least 1
    EXPECT_DOUBLE_EQ(sum(o).totals[1], 155);
}

TEST_F(DaySumsFixture, EmptyDishTableHasNoData) {
    dishes.EmptyTable();
    dishes.Refresh();
    const WorkspaceSums s = sum(day(QStringLiteral("全日")));
    EXPECT_FALSE(s.hasData);
    EXPECT_DOUBLE_EQ(s.totals[1], 0);
    EXPECT_DOUBLE_EQ(s.edibleWeight, 0);
}

TEST_F(DaySumsFixture, GrossWeightTakesTheEdiblePart) {
    SumOptions o = day(QStringLiteral("全日"));
    o.weightKind = QStringLiteral("毛重");
    // 米饭 100 %, 苹果 76 %, 牛奶 without SBS whole; foods not in the table are not weighed.
    EXPECT_DOUBLE_EQ(sum(o).edibleWeight, 100 + 200 * 0.76 + 250);
}

TEST_F(DaySumsFixture, LabelModeAddsEveryRow) {
    SumOptions o = day(QStringLiteral("午餐"));
    o.labelMode = true;
    const WorkspaceSums s = sum(o);
    EXPECT_DOUBLE_EQ(s.totals[1], 116 + 105 + 50 + 135 + 130 + 221 + 72);
    const std::array<double, 6> energy{116, 155, 9, 0, 0, 0};
    EXPECT_EQ(s.mealEnergy, energy);
}

TEST_F(DaySumsFixture, Warnings) {
    add(QStringLiteral("全日"), QStringLiteral("米饭"), 100, 116);
    SumOptions o = day(QStringLiteral("全日"));
    o.swcbCheck = 1;
    sum(o);
    ASSERT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(
        prompts.shown[0].text,
        QStringLiteral(
            "发现 “馒头” 的餐别为[全日]，属于录入错误，\r为避免对三餐营养分析造成影响，建议在食材列表模式下，"
            "\r找到该食物将其移动到正确的餐别中，或删除再重新录入。"));
    prompts.shown.clear();
    o.shownMeal = QStringLiteral("午餐");
    sum(o);
    EXPECT_TRUE(prompts.shown.isEmpty());

    // Foods missing from the food table, among the summed rows only.
    o = day(QStringLiteral("全日"));
    o.checkFoods = true;
    sum(o);
    ASSERT_EQ(prompts.shown.size(), 2);  // 饼干, 馒头
    EXPECT_TRUE(prompts.shown[0].text.contains(QStringLiteral("“饼干 ”")));
    EXPECT_TRUE(prompts.shown[1].text.contains(QStringLiteral("“馒头 ”")));
}

}  // namespace
