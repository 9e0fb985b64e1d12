// A whole day entered as a user enters it, through the real window wired as
// the program wires it: three meals of four foods, each food by another way
// (the entry window's 录入 button, a double click and Enter in its list, a
// name typed into the food grid), breakfast and lunch in list mode with a
// switch to another day and back in between, supper in dish mode. Every row
// and the page-0 totals are then checked against sums computed here from
// the shipped food table.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>
#include <cmath>
#include <map>

#include "support/EntryRoadFixture.h"

namespace {

// The shipped food table: name -> column -> value.
std::map<QString, std::map<QString, QString>> readFoods() {
    std::map<QString, std::map<QString, QString>> out;
    QFile f(TestFolder::sourcePath("data/food/foods.tsv"));
    if (!f.open(QIODevice::ReadOnly)) return out;
    QTextStream in(&f);
    const QStringList head = in.readLine().split(QLatin1Char('\t'));
    while (!in.atEnd()) {
        const QStringList row = in.readLine().split(QLatin1Char('\t'));
        auto& food = out[row.value(1)];
        for (int c = 0; c < head.size(); ++c) food[head[c]] = row.value(c);
    }
    return out;
}

// Half away from zero at `decimals`, as stored row values are rounded.
double roundAway(double v, int decimals) {
    const double s = std::pow(10.0, decimals);
    return std::round(v * s) / s;
}

class DayRoadTest : public EntryRoadFixture {
protected:
    // The whole day against what was entered: every row in entry
    // order, and page 0 against sums of the food table.
    void checkDay(const QList<Entry>& all) {
        // The whole day in list mode: every row, in entry order.
        ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
        QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
        settle();
        ASSERT_EQ(w->Panel_CB->text(), "全日");
        QStringList got, want;
        QAbstractItemModel* m = w->DBGrid1->model();
        // No blank or duplicate rows either.
        for (int r = 0; r < m->rowCount(); ++r)
            got << gridText(r, 0) + "|" + gridText(r, 1) + "|" + gridText(r, 6);
        for (const Entry& e : all) want << e.food + "|" + QString::number(e.grams) + "|" + e.meal;
        EXPECT_EQ(got.join("\n").toStdString(), want.join("\n").toStdString());

        // Page 0 against the food table: each row rounded by its class, then summed.
        const auto foods = readFoods();
        struct Check {
            int panel;  // FPanel_Y<n>
            const char* column;
            int rowDecimals;  // stored row value
        };
        const Check checks[] = {{2, "Y30", 0}, {3, "Y31", 1}, {4, "Y32", 1}, {16, "Y44", 1}, {20, "Y48", 0}};
        for (const Check& c : checks) {
            double total = 0;
            for (const Entry& e : all) {
                const auto food = foods.find(e.food);
                ASSERT_NE(food, foods.end()) << e.food.toStdString();
                double per100 = food->second.at(c.column).toDouble();
                if (per100 < 1e-9) per100 = 0;
                const double v = per100 * e.grams / 100;
                total += c.rowDecimals == 0 ? (v < 0.5 ? 0 : std::round(v)) : roundAway(v, c.rowDecimals);
            }
            const QString want = QString::number(roundAway(total, c.rowDecimals), 'g', 15);
            auto* label = w->findChild<QLabel*>(QStringLiteral("FPanel_Y%1").arg(c.panel));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), want) << c.column;
        }
    }
};

TEST_F(DayRoadTest, ThreeMealsByEveryWayMatchTheFoodTable) {
    const QString bf = QStringLiteral("早餐"), lc = QStringLiteral("午餐"), sp_ = QStringLiteral("晚餐");
    const QList<Entry> breakfast = {
        {bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250},
        {bf, QStringLiteral("鸡蛋(白皮)"), EntryWay::DoubleClick, QStringLiteral("鸡蛋"), 50},
        {bf, QStringLiteral("燕麦片"), EntryWay::Typed, QStringLiteral("燕麦片"), 40},
        {bf, QStringLiteral("苹果"), EntryWay::ListEnter, QStringLiteral("苹果"), 120},
    };
    const QList<Entry> lunch1 = {
        {lc, QStringLiteral("米饭(蒸,籼米)"), EntryWay::ListEnter, QStringLiteral("米饭"), 150},
        {lc, QStringLiteral("猪肉(瘦)"), EntryWay::Button, QStringLiteral("猪肉"), 80},
    };
    const QList<Entry> lunch2 = {
        {lc, QStringLiteral("西兰花"), EntryWay::DoubleClick, QStringLiteral("西兰花"), 100},
        {lc, QStringLiteral("大白菜"), EntryWay::Typed, QStringLiteral("大白菜"), 200},
    };
    const QList<Entry> supper = {
        {sp_, QStringLiteral("豆腐"), EntryWay::Button, QStringLiteral("豆腐"), 90},
        {sp_, QStringLiteral("芹菜(茎)"), EntryWay::Typed, QStringLiteral("芹菜"), 110},
        {sp_, QStringLiteral("番茄"), EntryWay::DoubleClick, QStringLiteral("番茄"), 60},
        {sp_, QStringLiteral("黄瓜"), EntryWay::ListEnter, QStringLiteral("黄瓜"), 70},
    };

    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    for (const Entry& e : breakfast) ASSERT_NO_FATAL_FAILURE(enter(e));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(lc));
    for (const Entry& e : lunch1) ASSERT_NO_FATAL_FAILURE(enter(e));
    // Another day and back: the meal is chosen again and the window reopened.
    ASSERT_NO_FATAL_FAILURE(switchDayAndBack());
    ASSERT_NO_FATAL_FAILURE(chooseMeal(lc));
    for (const Entry& e : lunch2) ASSERT_NO_FATAL_FAILURE(enter(e));
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(sp_));
    for (const Entry& e : supper) ASSERT_NO_FATAL_FAILURE(enter(e));

    ASSERT_NO_FATAL_FAILURE(checkDay(breakfast + lunch1 + lunch2 + supper));
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// Dish mode as a cook plans: each meal's foods under its own dish, then a
// dish added by a double click on the dish grid takes the next foods.
TEST_F(DayRoadTest, DishModeDayWithAddedDishesFilesEachFoodUnderItsDish) {
    const QString bf = QStringLiteral("早餐"), lc = QStringLiteral("午餐"), sp_ = QStringLiteral("晚餐");
    struct Step {
        Entry entry;
        QString dish;  // the dish the food belongs to; a new one is added first
    };
    const QList<Step> steps = {
        {{bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250},
         QStringLiteral("早餐食谱")},
        {{bf, QStringLiteral("燕麦片"), EntryWay::Typed, QStringLiteral("燕麦片"), 40},
         QStringLiteral("早餐食谱")},
        {{bf, QStringLiteral("苹果"), EntryWay::ListEnter, QStringLiteral("苹果"), 120},
         QStringLiteral("水果拼盘")},
        {{bf, QStringLiteral("香蕉"), EntryWay::DoubleClick, QStringLiteral("香蕉"), 100},
         QStringLiteral("水果拼盘")},
        {{lc, QStringLiteral("米饭(蒸,籼米)"), EntryWay::Button, QStringLiteral("米饭"), 150},
         QStringLiteral("午餐食谱")},
        {{lc, QStringLiteral("猪肉(瘦)"), EntryWay::DoubleClick, QStringLiteral("猪肉"), 80},
         QStringLiteral("午餐食谱")},
        {{lc, QStringLiteral("西兰花"), EntryWay::ListEnter, QStringLiteral("西兰花"), 100},
         QStringLiteral("清炒西兰花")},
        {{lc, QStringLiteral("大白菜"), EntryWay::Typed, QStringLiteral("大白菜"), 200},
         QStringLiteral("清炒西兰花")},
        {{sp_, QStringLiteral("豆腐"), EntryWay::Button, QStringLiteral("豆腐"), 90},
         QStringLiteral("晚餐食谱")},
        {{sp_, QStringLiteral("芹菜(茎)"), EntryWay::Typed, QStringLiteral("芹菜"), 110},
         QStringLiteral("晚餐食谱")},
        {{sp_, QStringLiteral("番茄"), EntryWay::DoubleClick, QStringLiteral("番茄"), 60},
         QStringLiteral("番茄黄瓜汤")},
        {{sp_, QStringLiteral("黄瓜"), EntryWay::ListEnter, QStringLiteral("黄瓜"), 70},
         QStringLiteral("番茄黄瓜汤")},
    };

    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    QString meal, dish;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.entry.food.toStdString());
        if (step.entry.meal != meal) {
            if (meal == lc) {
                ASSERT_NO_FATAL_FAILURE(switchDayAndBack());
            }
            meal = step.entry.meal;
            ASSERT_NO_FATAL_FAILURE(chooseMeal(meal));
        } else if (step.dish != dish) {
            // 添加菜肴: a double click on the dish grid, the name, Enter.
            QAbstractItemModel* dishes = w->DBGrid_M->model();
            ASSERT_GT(dishes->rowCount(), 0);
            QTest::mouseDClick(w->DBGrid_M->viewport(), Qt::LeftButton, {},
                               w->DBGrid_M->visualRect(dishes->index(0, 0)).center());
            settle();
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            ASSERT_EQ(editor->parentWidget(), w->DBGrid_M->viewport());
            typeText(editor, step.dish);
            QTest::keyClick(editor, Qt::Key_Return);
            settle();
        }
        dish = step.dish;
        ASSERT_NO_FATAL_FAILURE(enter(step.entry));
    }

    // Each food went under its dish, and every dish is there once.
    TDataModule1& d = *DataModule1();
    QStringList links, wantLinks;
    d.DBTable_CY0.clearFilter();
    for (d.DBTable_CY0.First(); !d.DBTable_CY0.Eof(); d.DBTable_CY0.Next())
        if (const QString name = d.DBTable_CY0.FieldByName(QStringLiteral("Name")).asString();
            !name.isEmpty())
            links << name + "|" + d.DBTable_CY0.FieldByName(QStringLiteral("关联")).asString();
    QStringList dishes, wantDishes;
    d.DBTable_MCY0.clearFilter();
    for (d.DBTable_MCY0.First(); !d.DBTable_MCY0.Eof(); d.DBTable_MCY0.Next())
        dishes << d.DBTable_MCY0.FieldByName(QStringLiteral("关联")).asString();
    QList<Entry> all;
    for (const Step& step : steps) {
        all << step.entry;
        wantLinks << step.entry.food + "|" + step.entry.meal + step.dish;
        if (!wantDishes.contains(step.entry.meal + step.dish)) wantDishes << step.entry.meal + step.dish;
    }
    EXPECT_EQ(links.join("\n").toStdString(), wantLinks.join("\n").toStdString());
    EXPECT_EQ(dishes.join("\n").toStdString(), wantDishes.join("\n").toStdString());
    ASSERT_NO_FATAL_FAILURE(checkDay(all));
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

}  // namespace
