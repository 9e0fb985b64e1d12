#include "platform/ui/BarChart.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

const QSize kSize(400, 260);
const QRectF kFull(QPointF(0, 0), QSizeF(kSize));

bool hasColour(const QImage& img, const QColor& c) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c) return true;
    return false;
}

TEST(BarChartSeries, BarsOfAGroupStandSideBySideInTheirColours) {
    BarChart chart;
    const QColor plant(0, 255, 0), animal(243, 90, 73);
    chart.setSeries({{"植物", plant, {{"能量", 60, plant}, {"蛋白质", 30, plant}}, false},
                     {"动物", animal, {{"能量", 40, animal}, {"蛋白质", 70, animal}}, false}});
    EXPECT_EQ(chart.groupCount(), 2);
    EXPECT_EQ(chart.groupLabel(1), "蛋白质");
    EXPECT_EQ(chart.barCount(), 2);  // the first series

    const QRectF p0 = chart.barRect(0, 0, kFull), a0 = chart.barRect(1, 0, kFull);
    const QRectF p1 = chart.barRect(0, 1, kFull);
    // Same group: adjacent, same width; next group further right.
    EXPECT_NEAR(a0.left(), p0.right(), 0.5);
    EXPECT_NEAR(a0.width(), p0.width(), 0.01);
    EXPECT_GT(p1.left(), a0.right());
    EXPECT_NEAR(p0.height() / a0.height(), 60.0 / 40.0, 0.05);
    EXPECT_TRUE(chart.barRect(2, 0, kFull).isNull());  // no such series

    const QImage img = chart.renderImage(kSize);
    EXPECT_EQ(img.pixelColor(p0.center().toPoint()), plant);
    EXPECT_EQ(img.pixelColor(a0.center().toPoint()), animal);
}

// An unlabelled second series leaves the group's label to the first; a
// label of three lines takes room from the plot.
TEST(BarChartSeries, MultiLineLabelsTakeTheirHeight) {
    BarChart chart;
    chart.setSeries({{{}, {}, {{"谷薯类/3", 40, Qt::green}}, true}, {{}, {}, {{"", 108, Qt::blue}}, false}});
    EXPECT_EQ(chart.groupLabel(0), "谷薯类/3");
    const double oneLine = chart.barRect(1, 0, kFull).bottom();
    chart.setSeries({{{}, {}, {{"谷薯类/3\r(250-400克)\r第三行", 40, Qt::green}}, true},
                     {{}, {}, {{"", 108, Qt::blue}}, false}});
    EXPECT_EQ(chart.groupLabel(0), "谷薯类/3\r(250-400克)\r第三行");
    EXPECT_LT(chart.barRect(1, 0, kFull).bottom(), oneLine - 10);
}

TEST(BarChartSeries, LegendShowsEachTitledSeries) {
    BarChart chart;
    const QColor legend(241, 175, 109);
    chart.setSeries({{"平衡膳食宝塔", legend, {{"a", 0, Qt::red}}, false},
                     {"建议每日摄入量", Qt::blue, {{"", 0, Qt::blue}}, false}});
    EXPECT_FALSE(hasColour(chart.renderImage(kSize), legend));
    chart.setLegendShown(true);
    EXPECT_TRUE(hasColour(chart.renderImage(kSize), legend));
    chart.clear();
    EXPECT_EQ(chart.groupCount(), 0);
    EXPECT_FALSE(chart.renderImage(kSize).isNull());
}

// A bar as high as the axis (250 of 250) keeps its value label, and the
// axis its top label, below the title and the legend.
TEST(BarChartSeries, TopLabelsStayBelowTheLegend) {
    for (const bool values : {true, false}) {
        SCOPED_TRACE(values);
        BarChart chart;
        chart.setTitle(QStringLiteral("平衡膳食宝塔"));
        chart.setLegendShown(true);
        chart.setSeries({{"人均摄入量", Qt::green, {{"谷薯类", 250, Qt::green}}, values},
                         {"建议每日摄入量", Qt::blue, {{"", 108, Qt::blue}}, false}});
        const double legendBottom = 6 + 20 + 20;  // margin, title row, legend row
        const double top = chart.barRect(0, 0, kFull).top();  // the top grid line
        EXPECT_GE(top - (values ? 20 : 10), legendBottom);
    }
}

}  // namespace
