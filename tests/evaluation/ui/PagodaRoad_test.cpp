// Page 5 "膳食宝塔" as a user reaches it: foods entered for two diners, the
// tab clicked, the cells and the chart read; 图示 and back, the two sizes,
// a second food while the page is shown, another day and back; then the
// weekly summary's page from its stored sums.
#include <gtest/gtest.h>

#include <QFile>
#include <QStackedWidget>

#include "core/Unit_Pub_settings.h"
#include "evaluation/Pagoda.h"
#include "evaluation/ui/PagodaView.h"
#include "evaluation/ui/PlanResults.h"
#include "support/EntryRoadFixture.h"
#include "platform/IniFile.h"
#include "platform/ui/BarChart.h"
#include "support/PaintCounter.h"

namespace {

class PagodaRoadTest : public EntryRoadFixture {
protected:
    const Entry rice{QStringLiteral("早餐"), QStringLiteral("大米(粳,标一)"), EntryWay::Button,
                     QStringLiteral("大米"), 150};
    const Entry potato{QStringLiteral("早餐"), QStringLiteral("马铃薯"), EntryWay::Button,
                       QStringLiteral("马铃薯"), 100};

    QString cell(const QString& name) {
        auto* l = w->findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<no %1>").arg(name);
    }
    QStringList row(const char* prefix) {
        QStringList out;
        for (int k = 1; k <= 10; ++k) out << cell(QString::fromLatin1(prefix) + QString::number(k));
        return out;
    }
    BarChart* chart() { return w->findChild<BarChart*>(QStringLiteral("Chart3")); }
    void showTab(int tab) {
        QTest::mouseClick(w->tTabSet_Show, Qt::LeftButton, {}, w->tTabSet_Show->tabRect(tab).center());
        settle();
        ASSERT_EQ(w->Notebook_SHow->currentIndex(), tab);
    }
    void showDay(int n) {
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(n).center());
        settle();
        ASSERT_EQ(shownDay().currentTab, n);
    }
    void click(const char* name) {
        QAbstractButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
};

TEST_F(PagodaRoadTest, AdultDayForTwoDinersThenChartSizesAndAnotherDay) {
    // The page is wired into the result hooks but not built before it is first shown.
    ASSERT_NE(planUi(), nullptr);
    EXPECT_TRUE(planResults()->showPagodaComparison);
    EXPECT_TRUE(planResults()->clearOtherPanels);
    EXPECT_TRUE(planResults()->clearOtherCharts);
    EXPECT_EQ(chart(), nullptr);
    EXPECT_EQ(w->findChild<QWidget*>("FlatSpeedButton1"), nullptr);
    ASSERT_TRUE(IniFile(DayIniPath(0)).writeInteger("就餐人数", "Int", 2));
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(rice.meal));
    ASSERT_NO_FATAL_FAILURE(enter(rice));

    ASSERT_NO_FATAL_FAILURE(showTab(5));
    ASSERT_NE(chart(), nullptr);
    EXPECT_EQ(row("FPanel_BT"), QString("谷薯类|蔬菜类|水果类|畜禽肉|水产类|蛋类|奶及奶制品|大豆及坚果|油|盐").split('|'));
    EXPECT_EQ(row("FPanel_BTJ"), QString("250-400|300-500|200-350|40-75|40-75|40-50|300|25-35|25-30|<6").split('|'));
    EXPECT_EQ(cell("FPanel_BTL1"), "75");
    EXPECT_EQ(cell("Label2"), "人均摄入量");
    EXPECT_EQ(cell("Label4"), "宝塔建议摄入量");

    // The second food while the page is shown: the page follows. The tab
    // showed the whole day, so the meal is chosen again first.
    ASSERT_NO_FATAL_FAILURE(chooseMeal(potato.meal));
    ASSERT_NO_FATAL_FAILURE(enter(potato));
    EXPECT_EQ(row("FPanel_BTL"), QString("125|0|0|0|0|0|0|0|0|0").split('|'));
    // BarSeries2 beside BarSeries3, ten groups with two-line labels.
    ASSERT_EQ(chart()->series().size(), 2);
    const BarChartSeries& intakeBars = chart()->series()[0];
    const BarChartSeries& adviceBars = chart()->series()[1];
    ASSERT_EQ(chart()->groupCount(), 10);
    EXPECT_EQ(intakeBars.bars[0].value, 42);  // 125 ÷ 3 = 41.7
    EXPECT_EQ(adviceBars.bars[0].value, 108);
    EXPECT_EQ(chart()->groupLabel(0), "谷薯类/3\r(250-400克)");
    EXPECT_EQ(intakeBars.bars[0].color, QColor(0, 255, 0));
    EXPECT_EQ(adviceBars.bars[0].color, QColor(0xF1, 0xAF, 0x6D));  // 7188465 = $6DAFF1
    EXPECT_EQ(intakeBars.title, "平衡膳食宝塔");
    EXPECT_EQ(adviceBars.title, "建议每日摄入量");
    EXPECT_TRUE(intakeBars.valuesShown);
    EXPECT_FALSE(adviceBars.valuesShown);

    // 图示 and back show what the last pass computed: a changed setting
    // is not picked up without a refresh.
    ASSERT_TRUE(IniFile(DayIniPath(0)).writeInteger("就餐人数", "Int", 1));
    ASSERT_NO_FATAL_FAILURE(click("FlatSpeedButton2"));
    EXPECT_EQ(w->Notebook_SCBT->currentIndex(), 1);
    EXPECT_TRUE(chart()->isVisible());
    ASSERT_NO_FATAL_FAILURE(click("FlatSpeedButton1"));
    EXPECT_EQ(w->Notebook_SCBT->currentIndex(), 0);
    EXPECT_EQ(cell("FPanel_BTL1"), "125");
    ASSERT_TRUE(IniFile(DayIniPath(0)).writeInteger("就餐人数", "Int", 2));

    // A refresh that changes nothing repaints no cell.
    PaintCounter counter;
    QList<QLabel*> cells;
    for (const char* prefix : {"FPanel_BT", "FPanel_BTL", "FPanel_BTJ"})
        for (int k = 1; k <= 10; ++k)
            cells << w->findChild<QLabel*>(QString::fromLatin1(prefix) + QString::number(k));
    ASSERT_FALSE(cells[10]->visibleRegion().isEmpty());
    for (QLabel* l : cells) l->installEventFilter(&counter);
    settle();
    counter.paints = 0;
    planResults()->RefreshResultPages(1, 0);
    settle();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(cell("FPanel_BTL1"), "125");
    for (QLabel* l : cells) l->removeEventFilter(&counter);

    // The two sizes of the area lay the cells out (the entry panel folded away first).
    QTest::mouseClick(w->Btn_LRsw, Qt::LeftButton);
    settle();
    ASSERT_FALSE(entryWindow() && entryWindow()->isVisible());
    auto* intake = w->findChild<QLabel*>("FPanel_BTL1");
    auto* advice = w->findChild<QLabel*>("FPanel_BTJ1");
    ASSERT_NO_FATAL_FAILURE(click("ToolbarButton"));
    EXPECT_EQ(w->ToolbarButton->property("Tag").toInt(), 1);
    EXPECT_EQ(intake->geometry().top(), 55);
    EXPECT_EQ(intake->height(), 55);
    EXPECT_EQ(advice->geometry().top(), 109);
    EXPECT_EQ(intake->font().pointSize(), 11);
    ASSERT_NO_FATAL_FAILURE(click("ToolbarButton"));
    EXPECT_EQ(w->ToolbarButton->property("Tag").toInt(), 0);
    EXPECT_EQ(intake->geometry().top(), 51);
    EXPECT_EQ(intake->height(), 42);
    EXPECT_EQ(advice->geometry().top(), 92);
    EXPECT_EQ(intake->font().pointSize(), 10);

    // An empty day clears the intakes and the chart, and back again.
    ASSERT_NO_FATAL_FAILURE(showDay(1));
    EXPECT_EQ(w->Notebook_SHow->currentIndex(), 5);
    settle();
    EXPECT_EQ(row("FPanel_BTL"), QStringList(10, QString()));
    EXPECT_EQ(chart()->groupCount(), 0);
    ASSERT_NO_FATAL_FAILURE(showDay(0));
    settle();
    EXPECT_EQ(cell("FPanel_BTL1"), "125");
    EXPECT_EQ(chart()->bars()[0].value, 42);
    EXPECT_EQ(chart()->series()[1].bars[0].value, 108);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// The legend under the chart's title: "平衡膳食宝塔" beside a box of each
// colour the intake bars have (the pagoda's layers: green, pink, orange,
// blue), "建议每日摄入量" beside the advice bars' colour; no bar's colour is
// left out, in the data and in the picture.
TEST(PagodaLegend, EveryBarColourIsInTheLegendUnderItsText) {
    const QColor advice(0xF1, 0xAF, 0x6D);  // $6DAFF1
    const QList<QColor> layers{QColor(0, 255, 0), QColor(255, 128, 192), QColor(255, 128, 0),
                               QColor(0x87, 0xBC, 0xF1)};
    FoodGroupSums sums{};
    for (size_t i = 0; i < sums.size(); ++i) sums[i] = 40.0 * double(i + 1);
    for (const int group : {0, 1, 3, 10}) {
        SCOPED_TRACE(group);
        BarChart chart;
        chart.setTitle(QStringLiteral("各类食物摄入量与平衡膳食宝塔的比较"));
        chart.setLegendShown(true);
        chart.setSeries(PagodaChartSeries(ComputePagodaPage(group, sums)));
        ASSERT_EQ(chart.series().size(), 2);
        EXPECT_EQ(chart.series()[0].title, QStringLiteral("平衡膳食宝塔"));
        EXPECT_EQ(chart.series()[1].title, QStringLiteral("建议每日摄入量"));
        EXPECT_EQ(chart.legendColours(0), layers);
        EXPECT_EQ(chart.legendColours(1), QList<QColor>{advice});
        for (int s = 0; s < 2; ++s)
            for (const BarChartBar& b : chart.series()[s].bars)
                EXPECT_TRUE(chart.legendColours(s).contains(b.color)) << s << " " << b.label.toStdString();

        // Above the bars only the legend has colour: each one is there.
        const QSize size(900, 400);
        const QImage img = chart.renderImage(size);
        double plotTop = size.height();
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < chart.series()[s].bars.size(); ++i)
                plotTop = std::min(plotTop, chart.barRect(s, i, QRectF(QPointF(0, 0), QSizeF(size))).top());
        QList<QColor> shown;
        for (int y = 0; y < int(plotTop) - 1; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!shown.contains(img.pixelColor(x, y))) shown << img.pixelColor(x, y);
        for (const QColor& c : layers + QList<QColor>{advice}) EXPECT_TRUE(shown.contains(c)) << c.name().toStdString();
    }
}

TEST_F(PagodaRoadTest, MilkPowderAndSoybeanFactorsAndAMissingFactorTable) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(rice.meal));
    ASSERT_NO_FATAL_FAILURE(showTab(5));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(rice.meal));  // the tab showed the whole day
    const Entry powder{rice.meal, QStringLiteral("全脂奶粉"), EntryWay::Button, QStringLiteral("全脂奶粉"), 20};
    const Entry tofu{rice.meal, QStringLiteral("豆腐干"), EntryWay::Button, QStringLiteral("豆腐干"), 40};
    ASSERT_NO_FATAL_FAILURE(enter(powder));
    ASSERT_NO_FATAL_FAILURE(enter(tofu));
    EXPECT_EQ(cell("FPanel_BTL7"), "71.4");  // 20 × 3.5714
    EXPECT_EQ(cell("FPanel_BTL8"), "18.2");  // 40 × 0.4545 (SWLBLast.Dat)
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();

    // Without the factor table the open routine says so and soybeans count × 1.
    ASSERT_TRUE(QFile::remove(tf.path("SdbFile/SWLBLast.Dat")));
    ASSERT_NO_FATAL_FAILURE(showTab(4));
    ASSERT_NO_FATAL_FAILURE(showTab(5));
    EXPECT_EQ(cell("FPanel_BTL8"), "40");
    EXPECT_EQ(cell("FPanel_BTL7"), "71.4");
    EXPECT_TRUE(sp.showedText("数据文件未找到")) << shown();
}

TEST_F(PagodaRoadTest, GrossWeightAndWeightUnitOfTheDay) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(rice.meal));
    ASSERT_NO_FATAL_FAILURE(enter(potato));  // edible part 94 %
    ASSERT_NO_FATAL_FAILURE(showTab(5));
    EXPECT_EQ(cell("FPanel_BTL1"), "100");
    auto refresh = [this] {
        ASSERT_NO_FATAL_FAILURE(showTab(4));
        ASSERT_NO_FATAL_FAILURE(showTab(5));
    };
    IniFile day(DayIniPath(0));
    ASSERT_TRUE(day.writeString("重量属性", "Name", "毛重"));
    ASSERT_NO_FATAL_FAILURE(refresh());
    EXPECT_EQ(cell("FPanel_BTL1"), "94");
    ASSERT_TRUE(day.writeString("重量单位", "Name", "两"));
    ASSERT_NO_FATAL_FAILURE(refresh());
    EXPECT_EQ(cell("FPanel_BTL1"), "4700");  // 100 两 = 5000 g, 94 % edible
    EXPECT_FALSE(sp.showedText("重量单位取值为空")) << shown();
    ASSERT_TRUE(day.writeString("重量单位", "Name", ""));
    ASSERT_NO_FATAL_FAILURE(refresh());
    EXPECT_EQ(cell("FPanel_BTL1"), "94");
    EXPECT_TRUE(sp.showedText("汇总计算出现异常\r原因：重量单位取值为空，请逐日检查计算设置。")) << shown();
}

TEST_F(PagodaRoadTest, SummaryShowsTheStoredAverageOfTheDays) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(rice.meal));
    ASSERT_NO_FATAL_FAILURE(enter(rice));  // 150 g
    ASSERT_NO_FATAL_FAILURE(showDay(1));
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(rice.meal));
    Entry less = rice;
    less.grams = 50;
    ASSERT_NO_FATAL_FAILURE(enter(less));
    ASSERT_NO_FATAL_FAILURE(showTab(5));
    EXPECT_EQ(cell("FPanel_BTL1"), "50");

    QTest::mouseClick(w->SpeedButton_HZ, Qt::LeftButton);
    settle();
    ASSERT_EQ(shownDay().currentTab, 7) << shown();
    ASSERT_NO_FATAL_FAILURE(showTab(5));
    EXPECT_EQ(cell("FPanel_BTL1"), "100");  // (150 + 50) ÷ 2 days
    EXPECT_EQ(chart()->bars()[0].value, 33);
}

// Under 毛重 the summary sums what the days' pages sum: the edible part.
TEST_F(PagodaRoadTest, SummaryUnderGrossWeightAveragesTheEdiblePartsTheDaysShow) {
    QStringList dayGrains;
    for (int n : {0, 1}) {
        ASSERT_NO_FATAL_FAILURE(showDay(n));
        ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(potato.meal));
        Entry e = potato;  // edible part 94 %
        e.grams = n == 0 ? 100 : 300;
        ASSERT_NO_FATAL_FAILURE(enter(e));
        ASSERT_TRUE(IniFile(DayIniPath(n)).writeString("重量属性", "Name", "毛重"));
        ASSERT_NO_FATAL_FAILURE(showTab(4));
        ASSERT_NO_FATAL_FAILURE(showTab(5));
        dayGrains << cell("FPanel_BTL1");
    }
    ASSERT_EQ(dayGrains, QStringList({"94", "282"}));

    QTest::mouseClick(w->SpeedButton_HZ, Qt::LeftButton);
    settle();
    ASSERT_EQ(shownDay().currentTab, 7) << shown();
    ASSERT_NO_FATAL_FAILURE(showTab(5));
    EXPECT_EQ(cell("FPanel_BTL1"), "188");  // (94 + 282) ÷ 2, not (100 + 300) ÷ 2
}

}  // namespace
