#include "plan/CategoryView.h"

#include <gtest/gtest.h>

#include "tests/core/DataModuleFixture.h"

namespace {

struct CategoryViewTest : DataModuleFixture {
    void addFoodIn(const QString& name, const QVariant& category, const QString& link) {
        Quiet q;
        DbTable& t = dm->DBTable_CY0;
        t.Append();
        t.FieldByName("Name").setValue(name);
        t.FieldByName("用量").setValue(10.0);
        t.FieldByName("类别").setValue(category);
        t.FieldByName("餐别").setValue("午餐");
        t.FieldByName("关联").setValue(link);
        t.Post();
    }
};

TEST_F(CategoryViewTest, CollectsTwentyCategoriesInOrderOfFirstAppearance) {
    openDay(0);
    QStringList want;
    for (int i = 1; i <= 21; ++i) {
        const QString c = QStringLiteral("类%1").arg(i);
        addFoodIn("f", c, "l");
        addFoodIn("g", "类1", "l");       // repeats count once
        if (i == 3) addFoodIn("h", QVariant(), "l");  // no category
        if (i == 5) addFoodIn("k", "早加餐", "l");     // snack categories get no button
        if (i <= 20) want << c;
    }
    dm->DBTable_CY0.setFilter(DbFilter::Equal("Name", "g"));
    CollectFoodCategories();
    EXPECT_FALSE(dm->DBTable_CY0.Filtered());
    EXPECT_EQ(shownDay().categoryNames, want);
    EXPECT_EQ(shownDay().categoryNames.size(), 20);
}

// Dish mode: the dishes holding a food of the category are marked and shown.
TEST_F(CategoryViewTest, DishModeLeavesTheDishesHoldingTheCategory) {
    openDay(0);
    shownDay().entryMode = DishMode;
    const QString odd = QStringLiteral("豆'类_%");
    for (const char* d : {"甲", "乙", "丙"}) addDish(dm->DBTable_MCY0, "午餐", d);
    addFoodIn("豆腐", odd, "午餐甲");
    addFoodIn("白菜", "蔬菜", "午餐甲");
    addFoodIn("菠菜", "蔬菜", "午餐乙");
    addFoodIn("黄豆", odd, "午餐丙");
    addFoodIn("豆芽", "豆'类x%", "午餐乙");  // like the category as a pattern, not equal

    FilterByCategory(odd);
    EXPECT_EQ(column(dm->DBTable_CY0, "Name"), QStringList({"豆腐", "黄豆"}));
    EXPECT_EQ(column(dm->DBTable_MCY0, "饭菜名称"), QStringList({"甲", "丙"}));
    EXPECT_EQ(fileColumn(dm->DBTable_MCY0, "用量"), QStringList({"1", "0", "1"}));

    // The next category resets the marks.
    FilterByCategory("蔬菜");
    EXPECT_EQ(column(dm->DBTable_MCY0, "饭菜名称"), QStringList({"甲", "乙"}));
    EXPECT_EQ(fileColumn(dm->DBTable_MCY0, "用量"), QStringList({"1", "1", "0"}));

    // List mode filters the foods only.
    shownDay().entryMode = ListMode;
    dm->DBTable_MCY0.clearFilter();
    FilterByCategory(odd);
    EXPECT_EQ(column(dm->DBTable_CY0, "Name"), QStringList({"豆腐", "黄豆"}));
    EXPECT_EQ(dm->DBTable_MCY0.RecordCount(), 3);
}

}  // namespace
