#include "plan/MoveFood.h"

#include <gtest/gtest.h>

#include "tests/core/DataModuleFixture.h"

namespace {

struct MoveFoodTest : DataModuleFixture {
    void SetUp() override {
        DataModuleFixture::SetUp();
        openDay(0);
    }
};

// Named dishes under their meal in table order; the old 加餐, nameless rows
// and the dish left out are not offered; a dish without a link gets meal +
// name, the link its foods would carry. The grid's component keeps its view.
TEST_F(MoveFoodTest, TreeOffersTheNamedDishesOfTheSixMeals) {
    DbTable& d = dm->DBTable_MCY0;
    addDish(d, "早餐", "早餐食谱");
    addDish(d, "加餐", "旧点心");
    addDish(d, "午餐", QString());
    addDish(d, "晚加餐", "水果", "");
    addDish(d, "午餐", "红烧肉", "午餐红烧肉X");
    addDish(d, "早餐", "白粥");
    d.setFilter(DbFilter::Equal("餐别", "午餐"));
    d.Last();
    const int rows = d.RecordCount();

    const QList<MoveTreeMeal> tree = BuildMoveTree(d, QStringLiteral("早餐早餐食谱"));
    QStringList got;
    for (const MoveTreeMeal& m : tree) {
        QStringList dishes;
        for (const MoveTreeDish& x : m.dishes) dishes << x.name + "=" + x.link;
        got << QString("%1/%2:%3").arg(m.meal).arg(m.image).arg(dishes.join(","));
    }
    EXPECT_EQ(got.join("\n").toStdString(),
              QStringList({"早餐/0:白粥=早餐白粥", "午餐/1:红烧肉=午餐红烧肉X",
                           "晚餐/2:", "早加餐/3:", "午加餐/3:", "晚加餐/3:水果=晚加餐水果"})
                  .join("\n")
                  .toStdString());
    EXPECT_EQ(d.RecordCount(), rows);
    EXPECT_EQ(d.RecNo(), rows);
    // Without a dish left out (list mode) the own meal's dish is there too.
    EXPECT_EQ(BuildMoveTree(d, std::nullopt)[0].dishes.size(), 2);
}

// The row is taken by its place in the grid's view before pending work is
// settled: a blank row waiting for the next food is given up, an edit posted.
TEST_F(MoveFoodTest, SourceIsTheStoredRowShownAtThatPlace) {
    DbTable& f = dm->DBTable_CY0;
    f.clearFilter();
    addFood(f, "牛奶", "早餐", "早餐早餐食谱", 250.0);
    addFood(f, "牛奶", "早餐", "早餐早餐食谱", 100.0);
    f.Append();  // the blank row after an amount

    const std::optional<MoveFoodSource> second = MoveFoodAt(f, 1);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(f.State(), DbState::Browse);
    EXPECT_EQ(f.RecordCount(), 2);
    f.setRecNo(2);
    EXPECT_EQ(second->id, f.viewIds()[1]);
    EXPECT_EQ(second->name, "牛奶");
    EXPECT_EQ(second->meal, "早餐");

    f.Append();
    EXPECT_FALSE(MoveFoodAt(f, 2).has_value());  // the blank row itself

    f.setRecNo(1);
    f.Edit();
    f.FieldByName("餐别").setAsString("午餐");
    const std::optional<MoveFoodSource> first = MoveFoodAt(f, -1);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->meal, "午餐");
    EXPECT_EQ(f.State(), DbState::Browse);
}

}  // namespace
