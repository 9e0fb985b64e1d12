// Keys on the day's grids as a user presses them: an empty food grid takes
// Down, Insert or a typed character as the start of its first row; a switch
// of the entry mode leaves no cell being edited; a name typed after an amount
// the calculator put in is looked up.
#include <gtest/gtest.h>

#include <QDialog>

#include "support/EntryRoadFixture.h"
#include "support/ModalDriver.h"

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

// Every amount that goes into a food row makes the food grid take its next
// Enter as the one that committed the amount. Typed into the cell, that is
// the Enter just pressed; put in by the cell's calculator, no Enter came, and
// the name the user types next into the new row is still looked up.
TEST_F(GridKeysRoadTest, ANameTypedAfterACalculatedAmountIsLookedUp) {
    const QString lunch = QStringLiteral("午餐");
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(lunch));
    QTableView* g = w->DBGrid1;
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Down);
    settle();
    ASSERT_NO_FATAL_FAILURE(enter({lunch, QStringLiteral("燕麦片"), EntryWay::Typed, QStringLiteral("燕麦片"), 40}));
    // The typed amount's Enter is used up by the amount: the next name is looked up.
    ASSERT_NO_FATAL_FAILURE(enter({lunch, QStringLiteral("红小豆"), EntryWay::Typed, QStringLiteral("hxd"), 50}));
    ASSERT_EQ(g->model()->rowCount(), 3);

    // The beans' amount through the calculator of its cell.
    const int beans = 1;
    const auto calculate = [&](const char* digit) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(beans, 1)).center());
        settle();
        ASSERT_EQ(g->currentIndex(), g->model()->index(beans, 1));
        QTest::keyClick(g, Qt::Key_F2);
        settle();
        QLineEdit* amountEditor = focusedGridEditor();
        ASSERT_NE(amountEditor, nullptr) << "no amount editor";
        auto* calculatorButton = amountEditor->findChild<QAction*>(QStringLiteral("EditButton"));
        ASSERT_NE(calculatorButton, nullptr);
        ModalDriver<QDialog> calculator(w.get(), [digit](QDialog& d) {
            ASSERT_EQ(d.objectName(), "RxCalculator1");
            for (const char* key : {"Key_C", digit, "Key_0"}) d.findChild<QPushButton*>(key)->click();
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == "确定") b->click();
        });
        calculatorButton->trigger();
        settle();
        ASSERT_TRUE(calculator.seen());
        settle();
    };
    ASSERT_NO_FATAL_FAILURE(calculate("Key_6"));
    EXPECT_EQ(gridText(beans, 1), "60");
    // The name editor waits on a new row below the beans; the user clicks into it.
    QLineEdit* nameEditor = nullptr;
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) nameEditor = e;
    ASSERT_NE(nameEditor, nullptr) << "no name editor after the calculator";
    ASSERT_EQ(g->currentIndex(), g->model()->index(2, 0));
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QTest::mouseClick(nameEditor, Qt::LeftButton);
    settle();
    ASSERT_EQ(focusedGridEditor(), nameEditor);
    typeText(nameEditor, QStringLiteral("燕麦片"));
    QTest::keyClick(nameEditor, Qt::Key_Return);
    settle();
    // The calculator's amount used up no Enter; the name typed after it is the user's.
    EXPECT_EQ(lastGridRowOf(QStringLiteral("燕麦片")), 2) << "the name typed after the calculator was dropped";
    EXPECT_EQ(g->currentIndex(), g->model()->index(2, 1)) << "the amount cell waits for the entered food";
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();

    // With no key typed after the calculator, an Enter on a food's row is the
    // one the amount used up; the next is the user's and moves to the amount.
    ASSERT_NO_FATAL_FAILURE(calculate("Key_7"));
    EXPECT_EQ(gridText(beans, 1), "70");
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 0)).center());
    settle();
    ASSERT_EQ(g->currentIndex(), g->model()->index(0, 0));
    QTest::keyClick(g, Qt::Key_Return);
    settle();
    EXPECT_EQ(g->currentIndex(), g->model()->index(0, 0)) << "the Enter the calculator's amount used up was taken";
    QTest::keyClick(g, Qt::Key_Return);
    settle();
    EXPECT_EQ(g->currentIndex(), g->model()->index(0, 1));
    EXPECT_EQ(gridText(0, 0), "燕麦片");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

}  // namespace
