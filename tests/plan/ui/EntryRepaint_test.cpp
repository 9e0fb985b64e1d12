// An amount typed into the food grid repaints the rows it changed and the
// totals, not the whole grid: the new value is on screen, the other foods'
// rows are left as they were painted.
#include <QPaintEvent>

#include "support/EntryRoadFixture.h"

namespace {

// Event filter that adds up the region of each paint event reaching the watched object; returning
// false lets the paint go through as usual.
struct PaintLog : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

class EntryRepaintTest : public EntryRoadFixture {
protected:
    // The viewport area of one grid row at its current position, as wide as the viewport, so it
    // can be tested against the logged paint region.
    QRect rowRect(int row) {
        QTableView* g = w->DBGrid1;
        return QRect(0, g->rowViewportPosition(row), g->viewport()->width(), g->rowHeight(row));
    }
};

TEST_F(EntryRepaintTest, AnAmountRepaintsItsRowNotTheOtherFoods) {
    const QString bf = QStringLiteral("早餐");
    const QList<Entry> foods = {
        {bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250},
        {bf, QStringLiteral("鸡蛋(白皮)"), EntryWay::DoubleClick, QStringLiteral("鸡蛋"), 50},
        {bf, QStringLiteral("苹果"), EntryWay::ListEnter, QStringLiteral("苹果"), 120},
    };
    const Entry last{bf, QStringLiteral("燕麦片"), EntryWay::Button, QStringLiteral("燕麦片"), 40};
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    for (const Entry& e : foods) ASSERT_NO_FATAL_FAILURE(enter(e));
    ASSERT_NO_FATAL_FAILURE(enterByWindow(last));
    settle();

    PaintLog grid, energy;
    // The logs are installed only after the entries have settled, so they hold just the paints
    // that follow the typed amount.
    w->DBGrid1->viewport()->installEventFilter(&grid);
    auto* energyLabel = w->findChild<QLabel*>(QStringLiteral("FPanel_Y1"));
    ASSERT_NE(energyLabel, nullptr);
    energyLabel->installEventFilter(&energy);
    const QString energyBefore = energyLabel->text();
    ASSERT_NO_FATAL_FAILURE(typeAmount(last));

    const int row = lastGridRowOf(last.food);
    // Three foods entered first, then the last one, put it at row 3 (zero-based).
    ASSERT_EQ(row, 3);
    EXPECT_TRUE(grid.painted.contains(w->DBGrid1->visualRect(w->DBGrid1->model()->index(row, 1))))
        << "the amount typed is not painted";
    // Rows 0 to 2 belong to the other foods and must not have been repainted at all.
    for (int r = 0; r < row; ++r) EXPECT_FALSE(grid.painted.intersects(rowRect(r))) << "row " << r;
    EXPECT_NE(energyLabel->text(), energyBefore);
    EXPECT_FALSE(energy.painted.isEmpty()) << "the day's energy is not painted";
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

}  // namespace
