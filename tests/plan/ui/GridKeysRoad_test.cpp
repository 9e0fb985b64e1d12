// Keys on the day's grids as a user presses them: an empty food grid takes
// Down, Insert or a typed character as the start of its first row; a switch
// of the entry mode leaves no cell being edited.
#include <gtest/gtest.h>

#include "support/EntryRoadFixture.h"

namespace {

class GridKeysRoadTest : public EntryRoadFixture {
protected:
    void showDayTab(int n) {
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(n).center());
        settle();
        ASSERT_EQ(shownDay().currentTab, n);
    }
    // Whether a cell editor of the grid is open.
    static bool editing(QTableView* g) {
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return true;
        return false;
    }
};

TEST_F(GridKeysRoadTest, AKeyStartsTheFirstRowOfAnEmptyListDay) {
    const struct {
        int key;
        QString text;
    } cases[] = {{Qt::Key_Down, {}}, {Qt::Key_Insert, {}}, {Qt::Key_unknown, QStringLiteral("牛")},
                 {Qt::Key_M, QStringLiteral("m")}};
    int day = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_NO_FATAL_FAILURE(showDayTab(day++));
        ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
        QTableView* g = w->DBGrid1;
        ASSERT_EQ(g->model()->rowCount(), 0);
        g->setFocus();
        settle();
        QTest::sendKeyEvent(QTest::Press, g, Qt::Key(c.key), c.text, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, g, Qt::Key(c.key), c.text, Qt::NoModifier);
        settle();
        EXPECT_EQ(g->model()->rowCount(), 1);
        QLineEdit* editor = focusedGridEditor();
        ASSERT_NE(editor, nullptr) << "no name editor on the new row";
        EXPECT_EQ(g->currentIndex().column(), 0);
        EXPECT_EQ(editor->text(), c.text);
    }
    // A key that is no entry starts nothing.
    ASSERT_NO_FATAL_FAILURE(showDayTab(day));
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    w->DBGrid1->setFocus();
    QTest::keyClick(w->DBGrid1, Qt::Key_Up);
    settle();
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
}

TEST_F(GridKeysRoadTest, ASwitchToDishModeLeavesTheDishNameAlone) {
    const Entry milk{QStringLiteral("早餐"), QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250};
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(milk.meal));
    ASSERT_NO_FATAL_FAILURE(enter(milk));
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_GT(w->DBGrid_M->model()->rowCount(), 0);
    const QString dish = w->DBGrid_M->model()->index(0, 0).data().toString();
    EXPECT_FALSE(editing(w->DBGrid_M));
    EXPECT_FALSE(editing(w->DBGrid1));
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    // And back: the food grid is not left editing either.
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    EXPECT_FALSE(editing(w->DBGrid1));
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    EXPECT_EQ(w->DBGrid_M->model()->index(0, 0).data().toString(), dish);
}

}  // namespace
