#include "evaluation/ui/IntakePagesView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>

#include "platform/ui/BarChart.h"
#include "support/PaintCounter.h"

namespace {

IntakePage1 samplePage1() {
    IntakeTotals totals{};
    totals[1] = 2475;  // energy
    totals[2] = 80;    // protein
    ReferenceSet ref;
    ref.values[0] = 2250;
    ref.values[1] = 65;
    const IntakePage0 p0 = ComputeIntakePage0(totals);
    return ComputeIntakePage1(totals, p0, ref, "kJ");
}

TEST(IntakePagesViewTest, PageZeroCellsAreNamedAndShowTheTexts) {
    IntakePage0View v;
    ASSERT_NE(v.findChild<QLabel*>("FPanel_Y2"), nullptr);
    ASSERT_NE(v.findChild<QLabel*>("FPanel_YC38"), nullptr);
    EXPECT_EQ(v.findChild<QLabel*>("FPanel_YU3"), nullptr);  // rows 2..6 have no upper level
    EXPECT_EQ(v.findChild<QLabel*>("FPanel_YU7")->text(), "－");
    ASSERT_NE(v.findChild<QWidget*>("Panel_YY40"), nullptr);
    ASSERT_NE(v.findChild<QLabel*>("Panel_T0"), nullptr);

    v.intakeCell(1)->setText("old");
    IntakeTotals totals{};
    totals[1] = 2500.5;
    totals[9] = 1.005;
    v.showPage(ComputeIntakePage0(totals));
    EXPECT_EQ(v.findChild<QLabel*>("FPanel_Y2")->text(), "2500");
    EXPECT_EQ(v.findChild<QLabel*>("FPanel_Y10")->text(), "1.01");
    EXPECT_EQ(v.intakeCell(1)->text(), "old");  // a total of 0 leaves the cell as it was
    // A clear no refresh follows empties the cells once control returns.
    v.clearCells();
    QApplication::processEvents();
    EXPECT_TRUE(v.intakeCell(2)->text().isEmpty());
}

TEST(IntakePagesViewTest, PageOneShowsPercentsMarksAndChart) {
    IntakePage1View v;
    v.resize(900, 500);
    v.showPage(samplePage1());
    EXPECT_EQ(v.findChild<QLabel*>("Label_YB1")->text(), "110");
    QLabel* mark = v.findChild<QLabel*>("FPanel_J2");
    EXPECT_EQ(mark->text(), "↑");  // 123.1 %
    EXPECT_EQ(mark->palette().color(QPalette::WindowText), IntakeMarkColor(IntakeMark::Above));
    EXPECT_EQ(v.findChild<QLabel*>("Label_2YB1")->text(), "2475");
    EXPECT_EQ(v.findChild<QLabel*>("Label_RNI2")->text(), "65");
    EXPECT_EQ(v.findChild<QLabel*>("FLabel_BFB2")->text(), "123.1");
    EXPECT_EQ(v.findChild<QLabel*>("FPane2_J1")->text(), "√");
    EXPECT_EQ(v.findChild<QLabel*>("Panel_2YB1")->text(), "能量(kJ)");
    EXPECT_TRUE(v.findChild<QLabel*>("Label_YB3")->text().isEmpty());  // no reference

    // Clearing empties only the shown sub-page.
    v.setSubPage(IntakePage1View::Details);
    v.clearCells();
    QApplication::processEvents();
    EXPECT_TRUE(v.findChild<QLabel*>("FLabel_BFB2")->text().isEmpty());
    EXPECT_EQ(v.findChild<QLabel*>("Label_YB1")->text(), "110");

    BarChart* chart = v.findChild<BarChart*>("Chart1");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->barCount(), 23);
    EXPECT_EQ(chart->bars()[0].label, "能量");
}

TEST(BarChartTest, RendersBarsInTheirColours) {
    BarChart chart;
    chart.setBars({{"a", 50, QColor(255, 0, 0)}, {"b", 100, QColor(0, 0, 255)}, {"c", 0, QColor(0, 255, 0)}});
    const QSize size(300, 200);
    const QImage img = chart.renderImage(size);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), size);
    const QRectF full(QPointF(0, 0), QSizeF(size));
    const QRectF a = chart.barRect(0, full), b = chart.barRect(1, full);
    EXPECT_NEAR(b.height(), 2 * a.height(), 1.0);
    EXPECT_EQ(chart.barRect(2, full).height(), 0.0);
    EXPECT_EQ(img.pixelColor(a.center().toPoint()), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(b.center().toPoint()), QColor(0, 0, 255));
    // Nothing of the empty bar is painted green.
    bool green = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) green = green || img.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_FALSE(green);
    // Values beyond the axis minimum stretch the axis instead of overflowing.
    chart.setMinimumAxisMax(100);
    chart.setBars({{"x", 250, Qt::red}});
    EXPECT_GE(chart.barRect(0, full).top(), 0.0);
}

}  // namespace

// The status routines address the energy caption by name to show the unit.
TEST(IntakePage0View, EnergyCaptionIsTheNamedOne) {
    IntakePage0View v;
    auto* energy = v.findChild<QLabel*>("Label_Y1");
    ASSERT_NE(energy, nullptr);
    EXPECT_TRUE(energy->text().startsWith(QString::fromUtf8("能量")));
}

TEST(IntakePagesViewTest, HeldClearsRepaintNothingThatKeepsItsTextAndEmptyTheRest) {
    IntakePage0View v;
    IntakeTotals totals{};
    totals[1] = 2500;
    totals[2] = 80;
    const IntakePage0 page = ComputeIntakePage0(totals);
    v.showPage(page);
    v.setReferenceText(1, "2250");
    v.setReferenceText(2, "65");
    v.show();
    QApplication::processEvents();
    PaintCounter counter;
    for (int n = 1; n <= kIntakeNutrients; ++n) {
        v.intakeCell(n)->installEventFilter(&counter);
        v.referenceCell(n)->installEventFilter(&counter);
    }

    // The refresh as the window runs it: clear, intake cells, reference cells.
    {
        const IntakePagesClearHold hold{&v, nullptr};
        v.clearCells();
        EXPECT_EQ(v.referenceText(2), "");  // what the reference step reads while held
        EXPECT_EQ(v.intakeCell(2)->text(), "2500");
        v.showPage(page);
        v.setReferenceText(1, "2250");  // reference 2 is not set this time
    }
    QApplication::processEvents();
    EXPECT_EQ(v.intakeCell(2)->text(), "2500");
    EXPECT_EQ(v.intakeCell(3)->text(), "80");
    EXPECT_EQ(v.referenceCell(1)->text(), "2250");
    EXPECT_EQ(v.referenceCell(2)->text(), "");
    EXPECT_EQ(counter.paints, 1);  // only the emptied reference cell

    // The day shown again: its clear comes before the held refresh, which
    // sets the same numbers; only what nothing set is emptied, once control
    // returns.
    v.setReferenceText(2, "65");
    QApplication::processEvents();
    counter.paints = 0;
    v.clearCells();
    {
        const IntakePagesClearHold hold{&v, nullptr};
        v.showPage(page);
        v.setReferenceText(1, "2250");
    }
    QApplication::processEvents();
    EXPECT_EQ(v.intakeCell(2)->text(), "2500");
    EXPECT_EQ(v.referenceCell(1)->text(), "2250");
    EXPECT_EQ(v.referenceCell(2)->text(), "");
    EXPECT_EQ(counter.paints, 1);

    // A refresh that finds no data leaves every cell empty.
    {
        const IntakePagesClearHold hold{&v, nullptr};
        v.clearCells();
    }
    EXPECT_EQ(v.intakeCell(2)->text(), "");
    EXPECT_EQ(v.referenceCell(1)->text(), "");
}

TEST(IntakePagesViewTest, PageOneHeldClearEmptiesTheShownSubPageOnlyWhenNotShown) {
    IntakePage1View v;
    v.setSubPage(IntakePage1View::Details);
    v.showPage(samplePage1());
    const QString percent = v.detailPercentCell(1)->text();
    ASSERT_FALSE(percent.isEmpty());
    {
        const IntakePagesClearHold hold{nullptr, &v};
        v.clearCells();
        EXPECT_EQ(v.detailPercentCell(1)->text(), percent);  // nothing blanks meanwhile
        v.showPage(samplePage1());
    }
    EXPECT_EQ(v.detailPercentCell(1)->text(), percent);
    {
        const IntakePagesClearHold hold{nullptr, &v};
        v.clearCells();
    }
    EXPECT_EQ(v.detailPercentCell(1)->text(), "");
    EXPECT_EQ(v.detailMarkCell(1)->text(), "");
}

// Counts layout runs asked of widgets that have a layout.
struct LayoutRequestCounter : QObject {
    int requests = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest && o->isWidgetType() && static_cast<QWidget*>(o)->layout())
            ++requests;
        return false;
    }
};

// A new number in page 0 lays out nothing (an entry would otherwise lay out
// the whole page), the cells keep their places, and six characters fit.
TEST(IntakePagesViewTest, NewNumbersLayOutNothingAndFitTheirCells) {
    IntakePage0View v;
    v.resize(980, 160);
    v.show();
    QApplication::processEvents();
    std::vector<QRect> before;
    for (int n = 1; n <= kIntakeNutrients; ++n) before.push_back(v.referenceCell(n)->geometry());

    LayoutRequestCounter counter;
    QApplication::instance()->installEventFilter(&counter);
    for (const char* text : {"1234.5", "7", ""})
        for (int n = 1; n <= kIntakeNutrients; ++n) {
            v.intakeCell(n)->setText(QString::fromLatin1(text));
            v.referenceCell(n)->setText(QString::fromLatin1(text).repeated(n % 2));
            QApplication::processEvents();
        }
    QApplication::instance()->removeEventFilter(&counter);
    EXPECT_EQ(counter.requests, 0);

    for (int n = 1; n <= kIntakeNutrients; ++n) {
        EXPECT_EQ(v.referenceCell(n)->geometry(), before[size_t(n - 1)]) << n;
        for (QLabel* cell : {v.intakeCell(n), v.referenceCell(n), v.upperCell(n)}) {
            if (!cell) continue;
            EXPECT_GE(cell->contentsRect().width(), cell->fontMetrics().horizontalAdvance("1234.5"))
                << cell->objectName().toStdString();
        }
    }
}

// The groups place their captions and cells themselves: a caption given a
// longer text (the energy unit) gets its room, shown or while the page is hidden.
TEST(IntakePagesViewTest, LongerCaptionGetsItsRoomShownOrHidden) {
    IntakePage0View v;
    v.resize(980, 160);
    v.show();
    QApplication::processEvents();
    QLabel* caption = v.captionCell(2);
    const QString base = caption->text();
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        if (hidden) v.hide();
        caption->setText(caption->text() + QStringLiteral("（每千克体重）"));
        if (hidden) v.show();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();  // the group, then the page
        QWidget* group = caption->parentWidget();
        EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()));
        EXPECT_TRUE(group->rect().contains(caption->geometry()));
        // The cells stay below the caption.
        EXPECT_GE(v.intakeCell(2)->y(), caption->geometry().bottom());
    }
    EXPECT_NE(caption->text(), base);
}
