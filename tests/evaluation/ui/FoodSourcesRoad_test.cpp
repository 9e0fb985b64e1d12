// Result page 4 through the real window: foods entered by a user, the tab
// "营养素食物来源" clicked, the chart's bars and Options.ini [SWLY] read, a
// single meal chosen (the bars stay), another day and back.
#include <gtest/gtest.h>

#include <QStackedWidget>

#include "evaluation/FoodSources.h"
#include "evaluation/ui/FoodSourcesView.h"
#include "platform/IniFile.h"
#include "tests/support/EntryRoadFixture.h"

namespace {

class FoodSourcesRoad : public EntryRoadFixture {
protected:
    const QString bf = QStringLiteral("早餐"), lc = QStringLiteral("午餐");

    void clickAllDay() {
        QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
        settle();
        ASSERT_EQ(w->Panel_CB->text(), QStringLiteral("全日"));
    }
    // Bar values of nutrient i: {plant, animal}.
    std::pair<double, double> bars(int i) {
        FoodSourcesView* v = foodSourcesView(*w);
        if (!v) return {-1, -1};
        const QList<BarChartSeries>& s = v->Chart2->series();
        if (s.size() != 2 || s[0].bars.size() != kFoodSourceCount || s[1].bars.size() != kFoodSourceCount)
            return {-2, -2};
        return {s[0].bars[i].value, s[1].bars[i].value};
    }
    // What the file holds, not this run's memory of it.
    int fileKey(const QString& key) { return IniFile(OptionsIniPath()).readInteger("SWLY", key, -1); }
};

// In dish mode the whole day's food grid shows the current dish's foods
// only; the page counts every food of the day all the same.
class FoodSourcesModes : public FoodSourcesRoad, public ::testing::WithParamInterface<int> {};

TEST_P(FoodSourcesModes, MilkDayThenRiceForLunchThenAnotherDayAndBack) {
    ASSERT_NO_FATAL_FAILURE(setMode(GetParam()));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(
        enter({bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250}));
    ASSERT_NO_FATAL_FAILURE(clickAllDay());
    ASSERT_NO_FATAL_FAILURE(clickResultTab(4));

    FoodSourcesView* v = foodSourcesView(*w);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(w->findChild<BarChart*>("Chart2"), v->Chart2);
    EXPECT_EQ(v->Label7->text(), QStringLiteral("植物性食物(%)"));
    EXPECT_EQ(v->Label12->text(), QStringLiteral("动物性食物(%)"));
    EXPECT_TRUE(v->Panel_T4->text().endsWith(QStringLiteral("营养素食物来源")));
    EXPECT_EQ(v->Panel19->x(), v->Panel_FPai0->width() - 121);
    EXPECT_EQ(v->Label12->x(), v->Panel_FPai0->width() - 104);
    ASSERT_EQ(v->Chart2->series().size(), 2);
    EXPECT_EQ(v->Chart2->groupLabel(8), QStringLiteral("锌"));
    EXPECT_EQ(v->Chart2->series()[0].bars[0].color, QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(v->Chart2->series()[1].bars[0].color, QColor(0xF3, 0x5A, 0x49));
    // A day of milk only: every key written is all animal.
    int written = 0;
    for (int i = 0; i < kFoodSourceCount; ++i) {
        SCOPED_TRACE(i);
        const int d = fileKey(QStringLiteral("D%1").arg(i)), z = fileKey(QStringLiteral("Z%1").arg(i));
        if (d < 0) continue;
        ++written;
        EXPECT_EQ(d, 100);
        EXPECT_EQ(z, 0);
        EXPECT_EQ(bars(i), std::make_pair(0.0, 100.0));
    }
    EXPECT_GE(written, 3);  // energy, protein and fat at least
    EXPECT_EQ(bars(0), std::make_pair(0.0, 100.0));

    // Lunch chosen: the page keeps its bars while rice goes in.
    ASSERT_NO_FATAL_FAILURE(chooseMeal(lc));
    ASSERT_NO_FATAL_FAILURE(
        enter({lc, QStringLiteral("米饭(蒸,籼米)"), EntryWay::Button, QStringLiteral("米饭"), 150}));
    EXPECT_EQ(bars(0), std::make_pair(0.0, 100.0));
    EXPECT_EQ(fileKey("D0"), 100);

    // The whole day again: 153 kcal of milk against 195 of rice.
    ASSERT_NO_FATAL_FAILURE(clickAllDay());
    EXPECT_EQ(bars(0), std::make_pair(56.0, 44.0));
    EXPECT_EQ(fileKey("Z0"), 56);
    EXPECT_EQ(fileKey("D0"), 44);
    // The grid shows what it showed before the page counted.
    const int rows = w->DBGrid1->model()->rowCount();
    ASSERT_NO_FATAL_FAILURE(clickResultTab(0));
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), rows);
    EXPECT_EQ(dm->DBTable_CY0.Filtered(), GetParam() == DishMode);
    ASSERT_NO_FATAL_FAILURE(clickResultTab(4));

    // An empty day clears the chart; back on the first day it shows the day again.
    QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(1).center());
    settle();
    ASSERT_EQ(shownDay().currentTab, 1);
    EXPECT_EQ(v->Chart2->barCount(), 0);
    QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(0).center());
    settle();
    ASSERT_EQ(shownDay().currentTab, 0);
    if (w->Panel_CB->text() != QStringLiteral("全日")) {
        ASSERT_NO_FATAL_FAILURE(clickAllDay());
    }
    EXPECT_EQ(bars(0), std::make_pair(56.0, 44.0));
    EXPECT_EQ(fileKey("Z0"), 56);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

INSTANTIATE_TEST_SUITE_P(EntryModes, FoodSourcesModes, ::testing::Values(int(ListMode), int(DishMode)),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == ListMode ? "ListMode" : "DishMode";
                         });

TEST_F(FoodSourcesRoad, AnOptionsFileThatCannotBeWrittenIsSaidOnceNotAtEveryRefresh) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(clickAllDay());
    ASSERT_NO_FATAL_FAILURE(clickResultTab(4));
    IniFile::setWriteFailure(OptionsIniPath());
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(
        enter({bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250}));
    ASSERT_NO_FATAL_FAILURE(clickAllDay());
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(
        enter({bf, QStringLiteral("燕麦片"), EntryWay::Button, QStringLiteral("燕麦片"), 40}));
    ASSERT_NO_FATAL_FAILURE(clickAllDay());
    IniFile::setWriteFailure({});

    // The chart still shows the day: 153 kcal of milk, 152 of oats.
    EXPECT_EQ(bars(0), std::make_pair(50.0, 50.0));
    EXPECT_EQ(sp.texts().filter(QStringLiteral("设置保存失败：")).size(), 1) << shown();
}

// The summary's totals are averages per day; the shares compare them with
// the summed rows, so they must be multiplied back by the days.
TEST_F(FoodSourcesRoad, SummaryOfTwoDaysComparesSumsWithSums) {
    const Entry milk{bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250};
    const Entry rice{lc, QStringLiteral("米饭(蒸,籼米)"), EntryWay::Button, QStringLiteral("米饭"), 150};
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(enter(milk));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(lc));
    ASSERT_NO_FATAL_FAILURE(enter(rice));
    QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(1).center());
    settle();
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(enter(milk));

    ASSERT_NO_FATAL_FAILURE(pressSummary(2));
    ASSERT_NO_FATAL_FAILURE(clickResultTab(4));
    // 2 × 153 kcal of milk against 195 of rice.
    EXPECT_EQ(bars(0), std::make_pair(39.0, 61.0));
    EXPECT_EQ(fileKey("Z0"), 39);
    EXPECT_EQ(fileKey("D0"), 61);
}

}  // namespace
