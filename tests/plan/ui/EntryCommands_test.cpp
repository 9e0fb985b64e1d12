// The entry commands of the plan grids through the real window: adding a
// dish, the docked entry window's life through mode switches, folding and
// replacement, the meal box against the pressed meal, typed names with
// several matches and their pick list, refused amounts, the grid commands and their buttons,
// and a table layer that cannot write.
#include <gtest/gtest.h>

#include <QAction>
#include <QLayout>
#include <QMenu>

#include "core/BusyMarks.h"
#include "support/EntryRoadFixture.h"
#include "support/ModalDriver.h"
#include "plan/ui/TForm_SwList.h"
#include "plan/ui/TForm_SwMove.h"
#include "plan/ui/TForm_YYCyName.h"
#include "platform/DbSession.h"
#include "platform/IniFile.h"
#include "plan/PlanGrids.h"

namespace {

class EntryCommandsTest : public EntryRoadFixture {
protected:
    const QString bf = QStringLiteral("早餐");
    const Entry milk{QStringLiteral("早餐"), QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"),
                     250};

    QAction* item(const char* name) { return w->menuItem(QString::fromLatin1(name)); }
    QString pressedMeal() {
        for (const char* n : {"FlatButton_0", "FlatButton_BF", "FlatButton_LC", "FlatButton_SP"})
            if (button(n)->isChecked()) return button(n)->text();
        return {};
    }
    // The meal box, the pressed button and the meal the commands use agree.
    void expectOneMeal(const QString& meal) {
        EXPECT_EQ(pressedMeal(), meal);
        EXPECT_EQ(w->Panel_CB->text(), meal);
        EXPECT_EQ(shownDay().currentMeal, meal);
    }
    QStringList dishNames() {
        QStringList out;
        QAbstractItemModel* m = w->DBGrid_M->model();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
        return out;
    }
    // Opens the amount cell of `food`, types `text` and Enter.
    void retypeAmount(const QString& food, const QString& text) {
        const int row = lastGridRowOf(food);
        ASSERT_GE(row, 0);
        w->DBGrid1->setFocus();
        w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(row, 1));
        w->DBGrid1->edit(w->DBGrid1->currentIndex());
        QLineEdit* editor = focusedGridEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    // Double click in the food grid, the name typed and Enter.
    void typeNameInNewRow(const QString& text) {
        QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        QLineEdit* editor = focusedGridEditor();
        ASSERT_NE(editor, nullptr);
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    int namedFoodRows() {
        int n = 0;
        for (int r = 0; r < w->DBGrid1->model()->rowCount(); ++r) n += !gridText(r, 0).isEmpty();
        return n;
    }
};

TEST_F(EntryCommandsTest, DoubleClickOnTheDishGridAddsADishBesideTheCurrentOne) {
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(enter(milk));
    ASSERT_EQ(dishNames(), QStringList{"早餐食谱"});

    // On the existing row: a new row, never the editor of the row clicked.
    QTest::mouseDClick(w->DBGrid_M->viewport(), Qt::LeftButton, {},
                       w->DBGrid_M->visualRect(w->DBGrid_M->model()->index(0, 0)).center());
    settle();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->parentWidget(), w->DBGrid_M->viewport());
    EXPECT_EQ(editor->text(), "");
    EXPECT_EQ(w->DBGrid_M->currentIndex().row(), 1);
    typeText(editor, QStringLiteral("炒青菜"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();

    EXPECT_EQ(dishNames(), (QStringList{"早餐食谱", "炒青菜"}));
    EXPECT_EQ(w->DBGrid_M->model()->index(1, 1).data().toString(), "早餐");
    // The first dish keeps its food; the new one is ready for its own.
    TDataModule1& d = *DataModule1();
    d.DBTable_CY0.clearFilter();
    ASSERT_TRUE(d.DBTable_CY0.Locate(QStringLiteral("Name"), QStringLiteral("牛奶")));
    EXPECT_EQ(d.DBTable_CY0.FieldByName(QStringLiteral("关联")).asString(), "早餐早餐食谱");
    EXPECT_TRUE(w->DBGrid1->hasFocus() || focusedGridEditor());
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(EntryCommandsTest, DockedFoodWindowSurvivesModeSwitchFoldAndOtherEntryButtons) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(openEntryWindow());
    EXPECT_TRUE(w->Panel_SWLR->isVisible());
    EXPECT_FALSE(w->tTabSet_Show->isVisible());

    // Another entry mode closes the docked window and brings the layout back.
    QTest::mouseClick(w->ToolbarButton977, Qt::LeftButton);
    settle();
    EXPECT_EQ(entryWindow(), nullptr);
    EXPECT_FALSE(w->Panel_SWLR->isVisible());
    EXPECT_TRUE(w->tTabSet_Show->isVisible());
    EXPECT_EQ(w->Btn_LRsw->property("Tag").toInt(), 0);
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(openEntryWindow());

    // 编辑 folds the panel and opens the food library editor, the window
    // stays; 录入食物 shows it again.
    QTest::mouseClick(entryWindow()->Btn_SWBase, Qt::LeftButton);
    settle();
    EXPECT_FALSE(w->Panel_SWLR->isVisible());
    QWidget* editor = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("Form_SWBase") && t->isVisible()) editor = t;
    ASSERT_NE(editor, nullptr);
    editor->close();
    settle();
    QTest::mouseClick(w->Btn_LRsw, Qt::LeftButton);
    settle();
    ASSERT_NE(entryWindow(), nullptr);
    EXPECT_TRUE(entryWindow()->isVisible());
    EXPECT_TRUE(w->Panel_SWLR->isVisible());
    EXPECT_EQ(w->Btn_LRsw->property("Tag").toInt(), 1);

    // 速录食物 takes the panel, and 录入食物 takes it back.
    QTest::mouseClick(w->Btn_SLsw, Qt::LeftButton);
    settle();
    EXPECT_EQ(entryWindow(), nullptr);
    auto* quick = w->findChild<QWidget*>(QStringLiteral("Form_YYQSwlr"));
    ASSERT_NE(quick, nullptr);
    EXPECT_TRUE(quick->isVisible());
    EXPECT_TRUE(w->Panel_SWLR->isVisible());
    EXPECT_FALSE(item("N2_AddQSW")->isEnabled());
    EXPECT_TRUE(item("N2_AddSW")->isEnabled());
    QTest::mouseClick(w->Btn_LRsw, Qt::LeftButton);
    settle();
    ASSERT_NE(entryWindow(), nullptr);
    EXPECT_TRUE(entryWindow()->isVisible());
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("Form_YYQSwlr")), nullptr);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(EntryCommandsTest, MealBoxFollowsThePressedMealThroughDayAndModeSwitches) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(enter(milk));
    expectOneMeal(bf);
    // An empty day keeps the meal; a day with foods comes back as the whole day.
    QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(1).center());
    settle();
    expectOneMeal(bf);
    QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(0).center());
    settle();
    expectOneMeal(QStringLiteral("全日"));
    QTest::mouseClick(w->Btn_LRsw, Qt::LeftButton);
    settle();
    EXPECT_EQ(entryWindow(), nullptr);
    EXPECT_TRUE(sp.showedText(QStringLiteral("请点击左边餐别按钮，选择餐别。"))) << shown();
    sp.shown.clear();
    // The mode switch keeps it; the meal button makes entry possible again.
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    expectOneMeal(QStringLiteral("全日"));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    expectOneMeal(bf);
    ASSERT_NO_FATAL_FAILURE(openEntryWindow());
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(EntryCommandsTest, TypedNameWithSeveralMatchesOpensThePickListAndGivingUpKeepsTheRow) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    for (const QString& typed : {QStringLiteral("米"), QStringLiteral("bc")}) {
        SCOPED_TRACE(typed.toStdString());
        sp.shown.clear();
        int listed = 0;
        QString caption;
        ModalDriver<TForm_SwList> pick(w.get(), [&](TForm_SwList& f) {
            caption = f.windowTitle();
            listed = f.DBGrid1->model()->rowCount();
            QTest::keyClick(f.DBGrid1, Qt::Key_Escape);  // 放弃
        });
        ASSERT_NO_FATAL_FAILURE(typeNameInNewRow(typed));
        ASSERT_TRUE(pick.seen());
        EXPECT_EQ(caption, "选择食物");
        EXPECT_GT(listed, 1);
        EXPECT_TRUE(sp.shown.isEmpty()) << shown();
        EXPECT_EQ(namedFoodRows(), 0);
        EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
        // The typed text waits in its row for a longer name.
        QLineEdit* editor = focusedGridEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), typed);
        QTest::keyClick(editor, Qt::Key_Escape);
        settle();
    }
}

TEST_F(EntryCommandsTest, AmountsOutOfRangeAreRefusedWithTheReason) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(enter(milk));
    const int row = lastGridRowOf(milk.food);
    const QString energy = gridText(row, 2);
    ASSERT_FALSE(energy.isEmpty());
    const struct {
        const char* typed;
        const char* reason;
    } cases[] = {{"-50", "负数"}, {"99999999", "超过 100000"}, {"1000000", "超过 100000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        sp.shown.clear();
        ASSERT_NO_FATAL_FAILURE(retypeAmount(milk.food, QString::fromLatin1(c.typed)));
        ASSERT_EQ(sp.shown.size(), 1) << shown();
        EXPECT_TRUE(sp.shown[0].text.contains(QString::fromUtf8(c.reason))) << shown();
        EXPECT_EQ(gridText(lastGridRowOf(milk.food), 1), "250");
        EXPECT_EQ(gridText(lastGridRowOf(milk.food), 2), energy);
    }
    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(retypeAmount(milk.food, QStringLiteral("500")));
    EXPECT_EQ(gridText(lastGridRowOf(milk.food), 1), "500");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(EntryCommandsTest, GridCommandsAndDeleteButtons) {
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(enter(milk));
    auto* delFood = w->findChild<QPushButton*>(QStringLiteral("fcImageBtn7"));
    auto* delDish = w->findChild<QPushButton*>(QStringLiteral("fcImageBtn_Del"));
    ASSERT_NE(delFood, nullptr);
    ASSERT_NE(delDish, nullptr);
    EXPECT_EQ(delFood->toolTip(), "删除当前光标处的食物");
    EXPECT_EQ(delDish->toolTip(), "删除当前光标处的菜肴");

    // 修改菜名 opens the editor of the current dish: a rename, not a new dish.
    item("N63")->trigger();
    settle();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->parentWidget(), w->DBGrid_M->viewport());
    EXPECT_EQ(editor->text(), "早餐食谱");
    editor->selectAll();
    typeText(editor, QStringLiteral("牛奶早餐"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(dishNames(), QStringList{"牛奶早餐"});

    // 修改 opens the food grid's editor on the current row.
    item("N52")->trigger();
    settle();
    ASSERT_NE(focusedGridEditor(), nullptr);
    QTest::keyClick(focusedGridEditor(), Qt::Key_Escape);
    settle();

    // 食物移到... opens its window on the food.
    QString moving;
    ModalDriver<TForm_SwMove> move(w.get(), [&moving](TForm_SwMove& f) {
        moving = f.Label_Name->text();
        QTest::mouseClick(f.fcImageBtn_Del, Qt::LeftButton);
    });
    w->grid_S->popup(QPoint(0, 0));
    settle();
    w->grid_S->hide();
    EXPECT_EQ(item("N2_ToSc")->text(), "“牛奶” 移到其它菜肴中");
    ASSERT_TRUE(item("N2_ToSc")->isEnabled());
    item("N2_ToSc")->trigger();
    settle();
    EXPECT_TRUE(move.seen());
    EXPECT_EQ(moving, "牛奶");

    // The food button asks for a named row; No keeps it, Yes deletes it.
    TDataModule1& d = *DataModule1();
    d.DBTable_CY0.clearFilter();
    ASSERT_TRUE(d.DBTable_CY0.Locate(QStringLiteral("Name"), milk.food));
    sp.shown.clear();
    sp.buttonAnswers = {MbNo};
    QTest::mouseClick(delFood, Qt::LeftButton);
    settle();
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].text, "确定删除“牛奶”吗？");
    EXPECT_GE(lastGridRowOf(milk.food), 0);

    // The dish button asks, then takes the dish with its foods.
    sp.shown.clear();
    sp.buttonAnswers = {MbYes};
    QTest::mouseClick(delDish, Qt::LeftButton);
    settle();
    ASSERT_EQ(sp.shown.size(), 1) << shown();
    EXPECT_EQ(sp.shown[0].text, "确定删除“牛奶早餐”吗？");
    EXPECT_TRUE(dishNames().isEmpty());
    d.DBTable_CY0.clearFilter();
    EXPECT_FALSE(d.DBTable_CY0.Locate(QStringLiteral("Name"), milk.food));

    // The dish grid's edit button under 全日 only warns.
    QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
    settle();
    sp.shown.clear();
    ModalDriver<TForm_CYName> dishWindow(w.get(), [](TForm_CYName&) {});
    planUi()->DBGrid_MEditButtonClick();
    settle();
    EXPECT_FALSE(dishWindow.seen());
    EXPECT_TRUE(sp.showedText(QStringLiteral("请点击左边餐别按钮，选择餐别。"))) << shown();
}

// The row the user presses is the row a command acts on.
TEST_F(EntryCommandsTest, DeleteTakesThePressedRow) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(enter(milk));
    ASSERT_NO_FATAL_FAILURE(enter({bf, QStringLiteral("香蕉"), EntryWay::Button, QStringLiteral("香蕉"), 120}));
    const int banana = lastGridRowOf(QStringLiteral("香蕉"));
    const int milkRow = lastGridRowOf(QStringLiteral("牛奶"));
    ASSERT_GE(banana, 0);
    ASSERT_GE(milkRow, 0);
    // Away from the grid first, so that no editor is open.
    w->setFocus();
    settle();
    QTest::mousePress(w->DBGrid1->viewport(), Qt::RightButton, {},
                      w->DBGrid1->visualRect(w->DBGrid1->model()->index(milkRow, 0)).center());
    QTest::mouseRelease(w->DBGrid1->viewport(), Qt::RightButton, {},
                        w->DBGrid1->visualRect(w->DBGrid1->model()->index(milkRow, 0)).center());
    settle();
    w->grid_S->hide();
    item("N2_Del")->trigger();
    settle();
    EXPECT_EQ(lastGridRowOf(QStringLiteral("牛奶")), -1) << shown();
    EXPECT_GE(lastGridRowOf(QStringLiteral("香蕉")), 0);
}

TEST_F(EntryCommandsTest, TableThatCannotWriteLeavesTheDayAsItWas) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(enter(milk));
    const QString energy = gridText(lastGridRowOf(milk.food), 2);
    sp.shown.clear();
    dbSetWriteFailure(true);
    ASSERT_NO_FATAL_FAILURE(retypeAmount(milk.food, QStringLiteral("300")));
    EXPECT_FALSE(sp.shown.isEmpty());
    EXPECT_EQ(gridText(lastGridRowOf(milk.food), 1), "250");
    EXPECT_EQ(gridText(lastGridRowOf(milk.food), 2), energy);
    // A menu command that deletes: a message, the row stays.
    sp.shown.clear();
    TDataModule1& d = *DataModule1();
    ASSERT_TRUE(d.DBTable_CY0.Locate(QStringLiteral("Name"), milk.food));
    item("N2_Del")->trigger();
    settle();
    EXPECT_FALSE(sp.shown.isEmpty());
    EXPECT_GE(lastGridRowOf(milk.food), 0);
    // 录入 in the entry window: a message, no row.
    sp.shown.clear();
    const Entry egg{bf, QStringLiteral("鸡蛋(白皮)"), EntryWay::Button, QStringLiteral("鸡蛋"), 50};
    ASSERT_NO_FATAL_FAILURE(enterByWindow(egg));
    EXPECT_TRUE(sp.showedText(QStringLiteral("磁盘错误"))) << shown();
    EXPECT_EQ(lastGridRowOf(egg.food), -1);
    dbSetWriteFailure(false);
    EXPECT_GE(lastGridRowOf(milk.food), 0);
    // The window takes the next amount.
    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(retypeAmount(milk.food, QStringLiteral("300")));
    EXPECT_EQ(gridText(lastGridRowOf(milk.food), 1), "300");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(EntryCommandsTest, SnackBoxFramesTheShownSnackButtons) {
    auto* box = w->findChild<QWidget*>(QStringLiteral("RectShape_JCBox"));
    ASSERT_NE(box, nullptr);
    auto* jc1 = w->findChild<QToolButton*>(QStringLiteral("JcButton1"));
    auto* jc3 = w->findChild<QToolButton*>(QStringLiteral("JcButton3"));
    const bool shown1 = button("FlatButton_JC1")->isVisible();
    const bool shown3 = button("FlatButton_JC3")->isVisible();
    // Both snacks shown, then none: 8 plus 30 for each, hidden when only 8.
    if (!shown1) QTest::mouseClick(jc1, Qt::LeftButton);
    if (!shown3) QTest::mouseClick(jc3, Qt::LeftButton);
    settle();
    const int others = button("FlatButton_JC2")->isVisible() ? 1 : 0;
    // 全日 below the last snack, 8 pixels apart.
    EXPECT_EQ(button("FlatButton_0")->y() - button("FlatButton_JC3")->geometry().bottom() - 1,
              8 + w->CirclePanel1->layout()->spacing());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->height(), 8 + 30 * (2 + others));
    QTest::mouseClick(jc1, Qt::LeftButton);
    QTest::mouseClick(jc3, Qt::LeftButton);
    settle();
    EXPECT_EQ(box->isVisible(), others == 1);
}

TEST_F(EntryCommandsTest, SnackButtonStaysWhenItsSettingCannotBeStored) {
    const QString file = WorkspaceExtraMealsFile();
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    auto* jc1 = w->findChild<QToolButton*>(QStringLiteral("JcButton1"));
    ASSERT_NE(jc1, nullptr);
    const bool wasShown = !button("FlatButton_JC1")->isHidden();
    const int stored = IniFile(file).readInteger(QStringLiteral("SotraOption"), QStringLiteral("JC1"), -1);
    IniFile::setWriteFailure(file);
    QTest::mouseClick(jc1, Qt::LeftButton);
    settle();
    IniFile::setWriteFailure({});
    ASSERT_EQ(sp.shown.size(), 1) << shown();
    EXPECT_EQ(sp.shown[0].text, QStringLiteral("设置保存失败：") + file);
    EXPECT_EQ(!button("FlatButton_JC1")->isHidden(), wasShown);
    EXPECT_EQ(shownDay().snackButtonsShown[0], wasShown);
    EXPECT_EQ(IniFile(file).readInteger(QStringLiteral("SotraOption"), QStringLiteral("JC1"), -1), stored);
    // Stored, the button follows.
    sp.shown.clear();
    QTest::mouseClick(jc1, Qt::LeftButton);
    settle();
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    EXPECT_EQ(!button("FlatButton_JC1")->isHidden(), !wasShown);
}

TEST_F(EntryCommandsTest, AmountTypedWithoutEnterIsKeptWhenTheNextFoodIsPicked) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(enterByWindow(milk));
    QLineEdit* editor = focusedGridEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("250"));
    // Straight to the entry window: the cell loses the focus and keeps its amount.
    const Entry egg{bf, QStringLiteral("鸡蛋(白皮)"), EntryWay::Button, QStringLiteral("鸡蛋"), 50};
    ASSERT_NO_FATAL_FAILURE(enterByWindow(egg));
    EXPECT_EQ(gridText(lastGridRowOf(milk.food), 1), "250");
    EXPECT_FALSE(gridText(lastGridRowOf(milk.food), 2).isEmpty());
    ASSERT_NO_FATAL_FAILURE(typeAmount(egg));
    EXPECT_EQ(gridText(lastGridRowOf(milk.food), 1), "250");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(EntryCommandsTest, DoubleClickOnAFoodRowStartsANewRow) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(enter(milk));
    const int row = lastGridRowOf(milk.food);
    QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {},
                       w->DBGrid1->visualRect(w->DBGrid1->model()->index(row, 0)).center());
    settle();
    QLineEdit* editor = focusedGridEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "");
    EXPECT_GT(w->DBGrid1->currentIndex().row(), row);
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(gridText(row, 0), milk.food);
    EXPECT_EQ(gridText(row, 1), "250");
}

}  // namespace

namespace {

// A command that fails while it holds the amount mark leaves it cleared: the
// next amount typed into the same cell is computed again.
TEST_F(EntryCommandsTest, FailedCommandLeavesNoMarkAndTheNextAmountIsComputed) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(enter(milk));
    QTest::mouseClick(w->Btn_LRsw, Qt::LeftButton);  // the window folds away
    settle();
    const int row = lastGridRowOf(milk.food);
    ASSERT_GE(row, 0);
    w->DBGrid1->setFocus();
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(row, 1));
    settle();
    const QString energy = gridText(row, 2);
    // The row is left in edit, so choosing the meal again posts it, and the
    // post fails on the full disk.
    TDataModule1& d = *DataModule1();
    d.DBTable_CY0.Edit();
    d.DBTable_CY0.FieldByName(QStringLiteral("BH")).setAsString(QStringLiteral("x"));
    sp.shown.clear();
    dbSetWriteFailure(true);
    QTest::mouseClick(w->Btn_LRsw, Qt::LeftButton);
    settle();
    dbSetWriteFailure(false);
    EXPECT_TRUE(sp.showedText(QStringLiteral("磁盘错误"))) << shown();
    for (BusyMark m : {BusyMark::ResultRefresh, BusyMark::AmountRecalcOff, BusyMark::BulkRecalc})
        EXPECT_FALSE(isBusy(m)) << int(m);
    if (d.DBTable_CY0.State() != DbState::Browse) d.DBTable_CY0.Cancel();
    // The same cell takes the next amount, and the row is computed again.
    ASSERT_EQ(w->DBGrid1->currentIndex(), w->DBGrid1->model()->index(row, 1));
    sp.shown.clear();
    w->DBGrid1->edit(w->DBGrid1->currentIndex());
    QLineEdit* editor = focusedGridEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("500"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    const int again = lastGridRowOf(milk.food);
    EXPECT_EQ(gridText(again, 1), "500");
    EXPECT_NE(gridText(again, 2), energy) << shown();
}

}  // namespace
