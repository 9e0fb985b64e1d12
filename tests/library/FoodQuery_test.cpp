// The query computations on the build's food and DRIs tables: food lists,
// ranking (ties, markers, the second list), reference panels and similar
// foods.
#include <gtest/gtest.h>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "library/FoodQuery.h"
#include "library/UserFoodFile.h"
#include "plan/FoodTableLoad.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// Each test starts from a copy of the built base data, with the working food table rebuilt into
// dm.DBTable_SWCF, and addFood appends the extra rows a test needs.
class FoodQueryTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    DbTable& foods() { return dm.DBTable_SWCF; }

    void SetUp() override {
        ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
        ASSERT_TRUE(RebuildWorkingFoodTable(foods()));
    }
    // The value goes into the column by its index, and only when it is not null, so passing
    // QVariant() leaves that column empty, as with 戊 and 空值.
    void addFood(const QString& name, const QString& group, int field, const QVariant& v) {
        foods().Append();
        foods().FieldByName("食物名称").setAsString(name);
        foods().FieldByName("类别1").setAsString(group);
        if (!v.isNull()) foods().Fields(field).setValue(v);
        foods().Post();
    }
};

// A name returns true and lists only foods containing the text. A group name such as 谷类及制品 returns
// false but still fills the list with the group's foods. A name with a quote finds nothing and
// leaves the list empty. In every case the table ends up unfiltered.
TEST_F(FoodQueryTest, FoodListsAndValues) {
    QStringList names;
    EXPECT_TRUE(ListFoods(foods(), "苹果", names));
    EXPECT_TRUE(names.contains("苹果"));
    for (const QString& n : names) EXPECT_TRUE(n.contains("苹果"));
    EXPECT_FALSE(ListFoods(foods(), "谷类及制品", names));
    EXPECT_TRUE(names.contains("小麦(冬)"));
    EXPECT_FALSE(ListFoods(foods(), "没有的'食物", names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(foods().Filtered());

    // The values are texts: the edible part carries its unit, and a stored 3E-10 is shown as an em
    // dash.
    const FoodValueTexts v = FoodValues(foods(), "小麦(冬)");
    ASSERT_TRUE(v.found);
    EXPECT_EQ(*v.ediblePart, "100 ％");
    EXPECT_EQ(*v.values[1], "327");
    EXPECT_EQ(*v.values[24], "\u2014");  // 3E-10 氯
}

// 甲 and 乙 tie at 900 and stay in table order. The marker 3E-10, the zero and the empty value
// appear in neither list.
TEST_F(FoodQueryTest, RankingSkipsMarkersAndKeepsTableOrderOnTies) {
    const QString g = "药食两用食物及其它";
    addFood("甲", g, 28, 900.0);
    addFood("乙", g, 28, 900.0);
    addFood("丙", g, 28, 3E-10);
    addFood("丁", g, 28, 0.0);
    addFood("戊", g, 28, QVariant());
    const Ranking r = RankFoodsByNutrient(foods(), 28, g, 2, 20);
    ASSERT_EQ(r.top.size(), 2);
    EXPECT_EQ(r.top[0].name, "甲");
    EXPECT_EQ(r.top[1].name, "乙");
    EXPECT_EQ(r.top[0].value, "900");
    for (const RankRow& row : r.bottom) EXPECT_FALSE(QStringList({"丙", "丁", "戊"}).contains(row.name));

    // Fewer foods than asked: the top list takes every food of the group with
    // a positive value, and the bottom list stays empty.
    QStringList positive;
    // Only values above 1E-9 count here, which leaves out the 3E-10 marker and 0.
    foods().setFilter(DbFilter::Equal("类别1", g));
    for (foods().First(); !foods().Eof(); foods().Next())
        if (foods().Fields(28).asFloat() > 1E-9) positive << foods().FieldByName("食物名称").asString();
    foods().clearFilter();
    ASSERT_GE(positive.size(), 3);
    // When more foods are asked for than exist (count + 10), the top list holds exactly the
    // positive foods and the bottom list is left empty.
    const Ranking all = RankFoodsByNutrient(foods(), 28, g, positive.size() + 10, 20);
    QStringList listed;
    for (const RankRow& row : all.top) listed << row.name;
    EXPECT_EQ(listed.size(), positive.size());
    positive.sort();
    listed.sort();
    EXPECT_EQ(listed, positive);
    EXPECT_TRUE(all.bottom.isEmpty());

    // The header's unit depends on the field index: 4 gives Kcal, 5 gives g, 10 and 29 give μg,
    // and 22 and 28 give mg.
    struct Case {
        int field;
        const char* header;
    } headers[] = {{28, "含量(mg)"}, {4, "含量(Kcal)"}, {5, "含量(g)"}, {10, "含量(μg)"}, {29, "含量(μg)"}, {22, "含量(mg)"}};
    for (const Case& c : headers) EXPECT_EQ(RankHeader(c.field), QString::fromUtf8(c.header)) << c.field;
}

// The lists over the whole table, checked against the table row by row: each
// listed value is the food's own, the lists are ordered, and no food left out
// has a value beyond the list's end (markers and zeros never count).
TEST_F(FoodQueryTest, RankingListsTheExtremesOfTheWholeTable) {
    // For each field, every named food above 6E-10 is collected, which excludes the markers and
    // zeros. At least 60 of them must exist so that lists of 20 and 30 can be full.
    for (const int field : {28, 4, 22}) {
        SCOPED_TRACE(field);
        QHash<QString, double> values;  // every food with a positive value
        for (foods().First(); !foods().Eof(); foods().Next()) {
            const DbField& f = foods().Fields(field);
            const QString name = foods().FieldByName("食物名称").asString();
            if (!f.isNull() && f.asFloat() > 6E-10 && !name.isEmpty()) values.insert(name, f.asFloat());
        }
        ASSERT_GT(values.size(), 60);
        const Ranking r = RankFoodsByNutrient(foods(), field, "全部", 20, 30);
        ASSERT_EQ(r.top.size(), 20);
        ASSERT_EQ(r.bottom.size(), 30);
        // For each list, every row is a collected food with its own value and no food appears
        // twice. The top list is ordered downward and the bottom list upward. Every food left out
        // lies on the far side of the last listed value, and ties at that edge are allowed.
        auto check = [&](const QList<RankRow>& list, bool highest) {
            QSet<QString> in;
            for (int i = 0; i < list.size(); ++i) {
                const RankRow& row = list[i];
                ASSERT_TRUE(values.contains(row.name)) << row.name.toStdString();
                // The value text, read back as a number, must equal the stored double exactly, so
                // the listed text may not round it.
                EXPECT_EQ(row.value.toDouble(), values[row.name]) << row.name.toStdString();
                if (i > 0) {
                    const double prev = list[i - 1].value.toDouble(), cur = row.value.toDouble();
                    EXPECT_TRUE(highest ? prev >= cur : prev <= cur) << i;
                }
                in.insert(row.name);
            }
            EXPECT_EQ(in.size(), list.size());  // no food twice
            const double edge = list.last().value.toDouble();
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                if (!in.contains(it.key())) {
                    EXPECT_TRUE(highest ? it.value() <= edge : it.value() >= edge) << it.key().toStdString();
                }
            }
        };
        check(r.top, true);
        check(r.bottom, false);
    }
}

TEST_F(FoodQueryTest, ReferencePanels) {
    // UnpackBaseData writes dris.dat into Temp_/, and the test opens it there directly.
    ASSERT_TRUE(UnpackBaseData());
    DbTable dris;
    dris.setFolder("Temp_/");
    dris.setTableName("dris.dat");
    dris.Open();
    struct Case {
        const char* what;
        ReferenceGroup g;
        int panel;
        const char* text;
    } cases[] = {
        {"man 18 light energy", {18, true, "轻体力"}, 1, " 2250"},
        {"man 18 light carbohydrate", {18, true, "轻体力"}, 4, " 326.2"},
        {"woman 18 moderate energy", {18, false, "中体力"}, 1, " 2100"},
        {"woman 18 moderate carbohydrate", {18, false, "中体力"}, 4, " 304.5"},
        {"infant carbohydrate", {0, true, "中体力"}, 4, " 13"},
        {"infant fibre", {0, true, "中体力"}, 5, " \uFF0D"},
        {"infant EPA+DHA", {0, true, "中体力"}, 50, " \uFF0D"},
        {"cholesterol", {18, true, "轻体力"}, 6, " <300"},
        {"65 heavy", {65, true, "重体力"}, 1, " \uFF0D"},
        {"woman iron", {18, false, "轻体力"}, 25, " 20"},
    };
    // Panels are numbered from 1, so panel n is element n − 1. Each text starts with a space, and
    // a fullwidth hyphen stands where there is no reference value.
    for (const Case& c : cases)
        EXPECT_EQ(ReferencePanels(dris, c.g)[size_t(c.panel - 1)], QString::fromUtf8(c.text)) << c.what;
    // With both trailing flags set the record is 27 at age 50, as it would be at any age.
    EXPECT_EQ(ReferenceRecord({50, true, "轻体力", true, true}), 27);  // 乳母 whatever the age
    EXPECT_EQ(ReferenceRecord({18, true, "轻体力", true, false, 1}), 25);
    dris.Close();
    // Once the table is closed, every panel text falls back to the fullwidth hyphen.
    EXPECT_EQ(ReferencePanels(dris, {})[0], " \uFF0D");  // the table not open
}

// Around the query value of 100, the foods at 81 and 119 are kept while those at 80 and 120 are
// not, so both ends of the band are excluded. The queried food itself and a food without a value
// are never listed.
TEST_F(FoodQueryTest, SimilarFoodsLieStrictlyInsideTheBand) {
    const QString g = "药食两用食物及其它";
    for (auto [name, kcal] : {std::pair{"基准", 100.0}, {"八十", 80.0}, {"八一", 81.0}, {"一一九", 119.0},
                              {"一二零", 120.0}})
        addFood(name, g, 4, kcal);
    addFood("空值", g, 4, QVariant());
    // One value is returned for each field asked, in order, so {4} gives the single energy value
    // of 基准.
    const QList<double> v = QueryFoodValues(foods(), "基准", {4});
    ASSERT_EQ(v, QList<double>{100.0});
    const QStringList similar = SimilarFoods(foods(), "基准", g, {4}, v, 80);
    EXPECT_TRUE(similar.contains("八一"));
    EXPECT_TRUE(similar.contains("一一九"));
    for (const char* out : {"基准", "八十", "一二零", "空值"}) EXPECT_FALSE(similar.contains(out)) << out;
    EXPECT_TRUE(SimilarFoods(foods(), "基准", g, {4}, {0.0}, 80).isEmpty());  // a zero query value admits nothing
}

}  // namespace
