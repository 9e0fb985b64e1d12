// The plan's menus in the real main window on the build's base data: the
// "操作" menu, moving a dish through the dish menu, the dish entry way, the
// category items, and the amount calculator of the food grid.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "evaluation/ui/IntakePagesView.h"
#include "evaluation/ui/PlanResults.h"
#include "plan/ui/PlanMenus.h"
#include "plan/ui/PlanUi.h"
#include "plan/ui/PlanWindowFixture.h"
#include "plan/ui/RxCalculator.h"
#include "platform/IniFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// Presses keys on a calculator: digits and + - * / = C B.
void pressKeys(RxCalculator& c, const QString& keys) {
    // Each character goes to press in order, so a string is a sequence of key presses.
    for (const QChar k : keys) c.press(k);
}

TEST(RxCalculatorTest, FourOperationsFromLeftToRight) {
    // `start` is the value the calculator opens with; `result` is the value expected after the
    // keys.
    struct Case {
        const char* keys;
        double start;
        double result;
    };
    // Some traces: "7+3*2=" gives (7+3)×2 = 20. In "5*-2=" the '-' replaces '*', giving 5-2 = 3.
    // "1.2.5=" ignores the second point and gives 1.25. "123BB=" removes two digits and gives 1.
    // "+50=" from 100 gives 150. "C42" clears 99 and shows 42 without '='.
    const Case cases[] = {
        {"12*12.5=", 0, 150}, {"100/3=", 0, 100.0 / 3},
        {"7+3*2=", 0, 20},  // no precedence, as a desk calculator
        {"9-12=", 0, -3},     {"+50=", 100, 150},
        {"5*-2=", 0, 3},  // second operator replaces the first
        {"1.2.5=", 0, 1.25},  {"123BB=", 0, 1},
        {"C42", 99, 42},
    };
    for (const Case& c : cases) {
        RxCalculator calc(c.start);
        pressKeys(calc, QString::fromLatin1(c.keys));
        EXPECT_NEAR(calc.value(), c.result, 1e-12) << c.keys;
    }
}

TEST(RxCalculatorTest, DivisionByZeroShowsAnErrorUntilCleared) {
    RxCalculator calc(0);
    pressKeys(calc, "8/0=");
    EXPECT_EQ(calc.display()->text(), "错误");
    EXPECT_DOUBLE_EQ(calc.value(), 0);
    // Further keys leave the error in place. Only C ends it, after which "5+1=" gives 6.
    pressKeys(calc, "5+");
    EXPECT_EQ(calc.display()->text(), "错误");
    pressKeys(calc, "C5+1=");
    EXPECT_DOUBLE_EQ(calc.value(), 6);
}

class PlanMenusTest : public PlanWindowFixture {
protected:
    QAction* item(const char* name) { return w->menuItem(QString::fromLatin1(name)); }
    QAbstractButton* button(const char* name) {
        return w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // Pending deferred deletions are run first, so an editor closed earlier is gone and cannot be
    // returned. The first visible line edit in the grid viewport is returned, or nullptr if none
    // is visible.
    QLineEdit* foodEditor() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QLineEdit* e : w->DBGrid1->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    // Three rounds of event processing let queued work that posts more events finish.
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    void openMenu(const char* name) {
        auto* m = w->findChild<QMenu*>(QString::fromLatin1(name));
        ASSERT_NE(m, nullptr) << name;
        // Emitting aboutToShow without showing the menu runs the window's show-time update of item
        // texts, enabled states and visibility.
        emit m->aboutToShow();
    }

    // Breakfast, a typed food name with Enter (its meal's dish comes first).
    void enterBreakfastFood(const QString& name) {
        button("FlatButton_BF")->click();
        // Opens the name editor on a new row of the chosen meal.
        ui->FoodGridDoubleClick();
        settle();
        QLineEdit* editor = foodEditor();
        ASSERT_NE(editor, nullptr);
        editor->insert(name);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        // Locate both checks that the row exists and makes it the current row, as openAmountEditor
        // needs.
        ASSERT_TRUE(dm->DBTable_CY0.Locate("Name", name));
    }

    // Opens the amount cell's editor of the current food row.
    QLineEdit* openAmountEditor() {
        QTableView* g = w->DBGrid1;
        g->setFocus();
        // Column 1 of the current food row is the amount cell.
        g->setCurrentIndex(g->model()->index(dm->DBTable_CY0.currentRow(), 1));
        g->edit(g->currentIndex());
        return foodEditor();
    }
};

TEST_F(PlanMenusTest, OperationMenuFollowsModeDishAndDiners) {
    auto* js = w->findChild<QToolButton*>("ToolButton_js");
    ASSERT_NE(js, nullptr);
    EXPECT_EQ(js->text(), "操作");
    ASSERT_EQ(js->menu(), w->findChild<QMenu*>("PopupMenu_js"));
    ASSERT_EQ(shownDay().entryMode, DishMode);

    // No dish yet: the dish items are off, the summary too.
    openMenu("PopupMenu_js");
    EXPECT_FALSE(item("N_ToSc")->isEnabled());
    EXPECT_FALSE(item("N2_SaveCy")->isEnabled());
    EXPECT_FALSE(item("N2_AllDelete")->isEnabled());
    EXPECT_FALSE(item("N2_HZ")->isEnabled());

    // Entering one food creates the meal's dish, which turns the dish items on.
    enterBreakfastFood("粗麦粉");
    openMenu("PopupMenu_js");
    EXPECT_FALSE(isBusy(BusyMark::ResultRefresh));
    EXPECT_EQ(item("N2_SwLoad")->text(), "录入配料（从食物成分库录入）");
    EXPECT_EQ(item("N2_QSwLoad")->text(), "速录配料（从快速录入窗口录入）");
    EXPECT_EQ(item("N_ToSc")->text(), "“早餐食谱” 移到其它餐别中...");
    EXPECT_EQ(item("N2_SaveCy")->text(), "“早餐食谱” 复制到菜肴库");
    EXPECT_EQ(item("N2_AllDelete")->text(), "删除 “周日” 全部食物");
    for (const char* n : {"N_ToSc", "N2_SaveCy", "N2_AllDelete", "N2_HZ"})
        EXPECT_TRUE(item(n)->isEnabled()) << n;
    for (const char* n : {"N2_CYLoad", "N2_CYAdd", "N_ToSc", "N2_HZ"}) EXPECT_TRUE(item(n)->isVisible()) << n;
    // The category items of the shipped CyButton.lbs: ten captions.
    EXPECT_TRUE(item("N_CY1")->isVisible());
    EXPECT_EQ(item("N_CY1")->text(), "面点主食类");
    EXPECT_EQ(item("N_CY10")->text(), "其它");
    EXPECT_FALSE(item("N_CY11")->isVisible());
    // The move offers the same meal items as the dish grid's menu.
    EXPECT_TRUE(item("N_ToSc")->menu()->actions().contains(item("MenuCb_LC")));
    // Not in the food grid's menu any more.
    EXPECT_FALSE(w->grid_S->actions().contains(item("N2_AllDelete")));

    // Two diners: no copying or moving of a dish.
    IniFile(tf.path("Working/Sotra0.ini")).writeInteger("就餐人数", "Int", 2);
    openMenu("PopupMenu_js");
    EXPECT_FALSE(item("N_ToSc")->isEnabled());
    EXPECT_FALSE(item("N2_SaveCy")->isEnabled());
    EXPECT_TRUE(item("N2_AllDelete")->isEnabled());

    // The list mode hides the dish items.
    w->ToolbarButton977->click();
    settle();
    ASSERT_EQ(shownDay().entryMode, ListMode);
    openMenu("PopupMenu_js");
    for (const char* n : {"N2_CYLoad", "N2_CYAdd", "N2_SaveCy", "N_ToSc"})
        EXPECT_FALSE(item(n)->isVisible()) << n;
    EXPECT_EQ(item("N2_SwLoad")->text(), "录入食物（从食物成分库录入）");
    EXPECT_TRUE(item("N2_AllDelete")->isEnabled());
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join("|").toStdString();
}

TEST_F(PlanMenusTest, DishMenuMovesTheDishToAnotherMeal) {
    enterBreakfastFood("粗麦粉");
    dm->DBTable_MCY0.First();
    openMenu("grid_M");
    EXPECT_EQ(item("N1_ToSc")->text(), "“早餐食谱” 移到...");
    EXPECT_EQ(item("N1_ToCY")->text(), "“早餐食谱” 存入菜肴库");
    EXPECT_EQ(item("N1_CY2")->text(), "荤菜类");
    // The shown meal cannot be a target, so its item is off.
    EXPECT_FALSE(item("MenuCb_BF")->isEnabled());  // the shown meal
    ASSERT_TRUE(item("MenuCb_JC2")->isEnabled());

    item("MenuCb_JC2")->trigger();
    // Filters are cleared so that Locate searches every row. Both the dish and its food move, and
    // the food's link becomes the new meal + dish name, "午加餐早餐食谱".
    dm->DBTable_MCY0.clearFilter();
    ASSERT_TRUE(dm->DBTable_MCY0.Locate("饭菜名称", QStringLiteral("早餐食谱")));
    EXPECT_EQ(dm->DBTable_MCY0.FieldByName("餐别").asString(), "午加餐");
    dm->DBTable_CY0.clearFilter();
    ASSERT_TRUE(dm->DBTable_CY0.Locate("Name", QStringLiteral("粗麦粉")));
    EXPECT_EQ(dm->DBTable_CY0.FieldByName("餐别").asString(), "午加餐");
    EXPECT_EQ(dm->DBTable_CY0.FieldByName("关联").asString(), "午加餐早餐食谱");
}

TEST_F(PlanMenusTest, DishEntryWayItemsStayPairedAndStored) {
    // The items of the two menus act as pairs: choosing the second way checks both "_2" items and
    // unchecks both "_1" items. It also stores the choice in ReadButtonMov and programConfig().
    item("N_Mov2_2")->trigger();
    for (const char* n : {"N_Mov1_2", "N_Mov2_2"}) EXPECT_TRUE(item(n)->isChecked()) << n;
    for (const char* n : {"N_Mov1_1", "N_Mov2_1"}) EXPECT_FALSE(item(n)->isChecked()) << n;
    EXPECT_FALSE(ReadButtonMov());
    EXPECT_FALSE(programConfig().dishEntryNormal);

    item("N_Mov1_1")->trigger();
    for (const char* n : {"N_Mov1_1", "N_Mov2_1"}) EXPECT_TRUE(item(n)->isChecked()) << n;
    EXPECT_FALSE(item("N_Mov2_2")->isChecked());
    EXPECT_TRUE(ReadButtonMov());
    EXPECT_EQ(IniFile(tf.path("Options.ini")).readString("ButtonMov", "Default1"), "1");
}

TEST_F(PlanMenusTest, CategoryItemsPreferWorkingAndReportAMissingFile) {
    // Working/ wins over CYLib/.
    IniFile own(tf.path("Working/CyButton.lbs"));
    // Caption 1 is empty and caption 2 is "自选类", yet N_CY1 shows "自选类" and N_CY2 is hidden. Empty
    // captions are skipped and later ones move up.
    own.writeString("1", "Caption", "");
    own.writeString("2", "Caption", "自选类");
    planMenus()->FillCategoryMenu("N_CY");
    EXPECT_EQ(item("N_CY1")->text(), "自选类");
    EXPECT_TRUE(item("N_CY1")->isVisible());
    EXPECT_FALSE(item("N_CY2")->isVisible());

    // With neither file present, the error is shown and the items are hidden.
    QFile::remove(tf.path("Working/CyButton.lbs"));
    QFile::remove(tf.path("CYLib/CyButton.lbs"));
    planMenus()->FillCategoryMenu("N_CY");
    EXPECT_TRUE(sp.showedText(" CyButton.lbs 文件丢失 （Error 006） "));
    EXPECT_FALSE(item("N_CY1")->isVisible());
}

TEST_F(PlanMenusTest, CalculatorOfTheAmountCellStoresItsRoundedResult) {
    enterBreakfastFood("粗麦粉");
    QLineEdit* editor = openAmountEditor();
    ASSERT_NE(editor, nullptr);
    QAction* editButton = editor->findChild<QAction*>("EditButton");
    ASSERT_NE(editButton, nullptr);

    // The dialog is modal: it is driven once it is up, as a user would.
    bool seen = false;
    // A zero timer fires once the modal dialog's own event loop runs, when activeModalWidget is
    // the calculator. The keys stop at "100/3" without '=', and the stored 33.3 shows that
    // confirming still applies the pending division.
    QTimer::singleShot(0, [&seen] {
        auto* calc = qobject_cast<RxCalculator*>(QApplication::activeModalWidget());
        if (!calc) return;
        seen = true;
        pressKeys(*calc, "100/3");
        for (QPushButton* b : calc->findChildren<QPushButton*>())
            if (b->text() == "确定") b->click();
    });
    editButton->trigger();
    settle();
    ASSERT_TRUE(seen);
    dm->DBTable_CY0.clearFilter();
    ASSERT_TRUE(dm->DBTable_CY0.Locate("Name", QStringLiteral("粗麦粉")));
    // 100/3 = 33.33… is stored to one decimal place.
    EXPECT_DOUBLE_EQ(dm->DBTable_CY0.FieldByName("用量").asFloat(), 33.3);
    EXPECT_DOUBLE_EQ(dm->DBTable_CY0.FieldByName("Y02").asFloat(), 120);  // 360 × 0.333 = 119.88
    // The stored value reaches the intake page as "120".
    EXPECT_EQ(planResults()->page0()->intakeCell(2)->text(), "120");
}

TEST_F(PlanMenusTest, EditButtonRefusesWithoutMealOrName) {
    // A row without a name: the amount's button asks for the name first.
    button("FlatButton_BF")->click();
    ui->FoodGridDoubleClick();
    settle();
    // A calculator that comes up anyway is counted and closed.
    int opened = 0;
    // Each click returns the optional amount, which is empty when refused. Any calculator that
    // comes up anyway is counted and rejected, so the test cannot hang on it.
    const auto click = [&] {
        QTimer::singleShot(0, [&opened] {
            if (auto* calc = qobject_cast<RxCalculator*>(QApplication::activeModalWidget())) {
                ++opened;
                calc->reject();
            }
        });
        const std::optional<double> amount = ui->DBGrid1EditButtonClick(1);
        settle();
        return amount;
    };
    EXPECT_FALSE(click());
    EXPECT_TRUE(sp.showedText(" 要先录入食物名称！"));
    EXPECT_EQ(opened, 0);

    // "全日" is not a single meal, so entry asks for a meal to be chosen first.
    shownDay().currentMeal = QStringLiteral("全日");
    EXPECT_FALSE(click());
    EXPECT_TRUE(sp.showedText("先点击左边餐别按钮，选择餐别。"));
    shownDay().currentTab = 7;
    EXPECT_FALSE(click());
    EXPECT_TRUE(sp.showedText("在“汇总”工作区中不能录入数据"));
    // The tab is put back so later use of the shown day starts from tab 0.
    shownDay().currentTab = 0;
    EXPECT_EQ(opened, 0);
}

}  // namespace
