// The day reports as they come out on paper: the charts' texts legible at the
// size they are printed, the food-source chart telling its two colours apart,
// the tables' texts clear of their frames, a nutrient no food measures printed
// without a percent sign; and the preview on screen setting Latin letters and
// digits as the paper does.
#include <gtest/gtest.h>

#include <climits>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include "evaluation/FoodSources.h"
#include "evaluation/IntakePages.h"
#include "evaluation/Pagoda.h"
#include "reports/DayReports.h"
#include "reports/ui/TForm_Print.h"
#include "support/TestFolder.h"

namespace {

bool darkAt(const QImage& img, int x, int y) {
    return qGray(img.pixel(x, y)) < 128;
}

// The picture item of the report's chart band.
const ReportItem* chartPicture(const Report& r) {
    for (const ReportBand& b : r.details)
        for (const ReportItem& i : b.items)
            if (i.kind == ReportItem::Kind::Picture) return &i;
    return nullptr;
}

// The height on paper, in points, of the font of the value axis' numbers: the
// tallest run of inked rows just left of the axis line (a digit's height, 0.73
// of its font's size), at the scale the report prints the picture.
double axisFontPointsOnPaper(const ReportItem& picture) {
    const QImage img = picture.image.convertToFormat(QImage::Format_RGB32);
    int axis = -1;
    for (int x = 0; x < img.width() / 3 && axis < 0; ++x) {
        int run = 0, longest = 0;
        for (int y = 0; y < img.height(); ++y) {
            run = darkAt(img, x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest > img.height() / 3) axis = x;
    }
    if (axis < 12) return 0;
    int run = 0, longest = 0;
    for (int y = 0; y < img.height(); ++y) {
        bool inked = false;
        for (int x = axis - 12; x <= axis - 3; ++x) inked = inked || darkAt(img, x, y);
        run = inked ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const double mmPerPx = picture.rect.width() / img.width();
    return longest * mmPerPx / 0.73 / (25.4 / 72);
}

// The texts of a band's items, in order.
QStringList textsOf(const ReportBand& b) {
    QStringList out;
    for (const ReportItem& i : b.items)
        if (i.kind == ReportItem::Kind::Text) out << i.text;
    return out;
}

class DayReportPaper : public ::testing::Test {
protected:
    TestFolder tf;  // the signature footer reads the settings
};

TEST_F(DayReportPaper, ChartTextsAreAtLeastSevenPointsOnPaper) {
    PercentReportData percent;
    percent.percents.fill(80);
    percent.chart = RenderPercentChart(percent.percents);
    FoodSourceReportData sources;
    sources.plantValues.fill(60);
    sources.animalValues.fill(40);
    sources.chart = RenderFoodSourceChart(sources);
    FoodGroupReportData groups;
    groups.page.bars = {{QStringLiteral("谷类\r(250-400)"), 320, Qt::darkYellow, 325},
                        {QStringLiteral("蔬菜类\r(300-500)"), 280, Qt::darkGreen, 400}};
    groups.chart = RenderPagodaChart(groups.page);
    const struct {
        const char* what;
        Report report;
    } cases[] = {
        {"percent", BuildPercentReport(percent)},
        {"food sources", BuildFoodSourceReport(sources)},
        {"food groups", BuildFoodGroupReport(groups)},
    };
    for (const auto& c : cases) {
        const ReportItem* picture = chartPicture(c.report);
        ASSERT_NE(picture, nullptr) << c.what;
        EXPECT_GE(axisFontPointsOnPaper(*picture), 7.0) << c.what;
    }
}

TEST_F(DayReportPaper, FoodSourceChartNamesItsTwoColours) {
    // No bars at all: every pixel of the two colours is the legend's.
    FoodSourceReportData d;
    const QImage chart = RenderFoodSourceChart(d).convertToFormat(QImage::Format_RGB32);
    const QRgb plant = ColorFromBgr(kPlantSourceColour).rgb(), animal = ColorFromBgr(kAnimalSourceColour).rgb();
    int plantPixels = 0, animalPixels = 0;
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) {
            plantPixels += chart.pixel(x, y) == plant;
            animalPixels += chart.pixel(x, y) == animal;
        }
    EXPECT_GT(plantPixels, 50);
    EXPECT_GT(animalPixels, 50);
}

TEST_F(DayReportPaper, TableTextsStandClearOfTheirFrames) {
    FoodSourceReportData sources;
    sources.plant.fill(QStringLiteral("0"));
    sources.animal.fill(QStringLiteral("0"));
    FoodGroupReportData groups;
    PercentReportData percent;
    const struct {
        const char* what;
        Report report;
    } cases[] = {
        {"percent", BuildPercentReport(percent)},
        {"food sources", BuildFoodSourceReport(sources)},
        {"food groups", BuildFoodGroupReport(groups)},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.report.summary.empty()) << c.what;
        const ReportBand& table = c.report.summary.front();
        QRectF frame;
        for (const ReportItem& i : table.items)
            if (i.kind == ReportItem::Kind::Frame) frame = i.rect;
        ASSERT_FALSE(frame.isNull()) << c.what;
        for (const ReportItem& i : table.items) {
            if (i.kind != ReportItem::Kind::Text || !(i.align & Qt::AlignLeft)) continue;
            EXPECT_GE(i.rect.left(), frame.left() + 1) << c.what << ": " << i.text.toStdString();
        }
    }
}

TEST_F(DayReportPaper, ANutrientNotMeasuredPrintsItsMarkAlone) {
    PercentReportData d;
    d.values.fill(QStringLiteral("85.3"));
    d.values[5] = kNotMeasured;  // 维生素D
    const QStringList texts = textsOf(BuildPercentReport(d).summary.front());
    EXPECT_EQ(texts.count(QStringLiteral("85.3％")), kPercentReportItems - 1);
    EXPECT_EQ(texts.count(kNotMeasured), 1);
    EXPECT_FALSE(texts.contains(kNotMeasured + QStringLiteral("％")));
}

// Where the ink of a Chinese glyph followed by a Latin one lies in an image:
// the bottom of each and their heights, the two told apart at the widest gap.
struct TwoGlyphs {
    int hanTop = INT_MAX, hanBottom = -1, latinTop = INT_MAX, latinBottom = -1;
    // The Chinese glyph's bottom below the Latin one's, in Latin heights.
    double drop() const { return double(hanBottom - latinBottom) / (latinBottom - latinTop); }
    double sizeRatio() const { return double(hanBottom - hanTop) / (latinBottom - latinTop); }
};

TwoGlyphs inkOf(const QImage& image) {
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    std::vector<int> ink(size_t(img.width()), 0);
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y) ink[size_t(x)] += darkAt(img, x, y);
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        if (ink[size_t(x)]) {
            if (first < 0) first = x;
            last = x;
        }
    int gapStart = -1, gap = 0, run = 0;
    for (int x = std::max(first, 0); x <= last; ++x) {
        run = ink[size_t(x)] ? 0 : run + 1;
        if (run > gap) {
            gap = run;
            gapStart = x - run + 1;
        }
    }
    TwoGlyphs g;
    const int split = gapStart + gap / 2;
    for (int x = std::max(first, 0); x <= last; ++x)
        for (int y = 0; y < img.height(); ++y) {
            if (!darkAt(img, x, y)) continue;
            if (x < split) {
                g.hanTop = std::min(g.hanTop, y);
                g.hanBottom = std::max(g.hanBottom, y);
            } else {
                g.latinTop = std::min(g.latinTop, y);
                g.latinBottom = std::max(g.latinBottom, y);
            }
        }
    return g;
}

TEST_F(DayReportPaper, PreviewSetsLatinLettersOnTheChineseBaseline) {
    const QString text = QStringLiteral("口B");
    const QFont font = reportFont("宋体", 60);
    // The line as a painter sets it in one piece.
    QImage reference(900, 300, QImage::Format_RGB32);
    reference.fill(Qt::white);
    {
        QPainter p(&reference);
        p.setFont(font);
        p.drawText(QRectF(20, 20, 860, 260), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    const TwoGlyphs paper = inkOf(reference);
    ASSERT_GT(paper.latinBottom - paper.latinTop, 20);

    Report r;
    ReportBand b;
    b.heightMm = 40;
    b.items.push_back(ReportItem::textAt({10, 0, 150, 40}, text, font));
    r.details.push_back(b);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview, [&r](QPrinter* p) {
        p->setFullPage(true);
        renderReport(r, *p);
    });
    preview.resize(1400, 1800);
    preview.show();
    preview.updatePreview();
    preview.fitToWidth();
    QApplication::processEvents();
    const QImage shot = preview.grab().toImage();
    // The line near the page's top left corner, away from the page's shadow.
    const TwoGlyphs shown = inkOf(shot.copy(0, 0, shot.width() / 2, shot.height() / 3));
    ASSERT_GT(shown.latinBottom - shown.latinTop, 20);
    EXPECT_NEAR(shown.drop(), paper.drop(), 0.05);
    EXPECT_NEAR(shown.sizeRatio(), paper.sizeRatio(), 0.08);
}

}  // namespace
