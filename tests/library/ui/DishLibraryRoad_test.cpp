// Road tests of the dish library window through the running program: opened
// from the main window's menu and from a dish entry window's "编辑", new
// dishes with both docked pickers, the sample library as shipped.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>

#include "core/DataModule.h"
#include "library/DishLibrary.h"
#include "library/DishLibraryFiles.h"
#include "library/ui/TForm_CYBase.h"
#include "library/ui/TForm_CYQSwlr.h"
#include "library/ui/TForm_OptionCYZL.h"
#include "library/ui/TForm_RenCYLB.h"
#include "library/ui/TForm_SWIn.h"
#include "plan/ui/PlanUi.h"
#include "plan/ui/RxCalculator.h"
#include "plan/ui/TForm_QSwlr.h"
#include "plan/ui/TForm_YYCyName.h"
#include "platform/Prompter.h"
#include "platform/ui/GridView.h"
#include "support/DishLibraryRoadFixture.h"
#include "support/PythonTool.h"

namespace {

// Gives the fixture a suite name for the TEST_F cases below and adds no members, so every helper
// used here, such as openLibrary, settle, column and perWeight, comes from DishLibraryRoadFixture.
class DishLibraryRoad : public DishLibraryRoadFixture {};

// Opens the window on the sample library, then checks the ten visible category captions in order,
// the 34-dish total, two categories' dish lists, one dish's detail panel, the disabled report
// items and a close that asks nothing.
TEST_F(DishLibraryRoad, OpensWithTheTenCategoriesAndTheSampleLibrary) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    EXPECT_EQ(f->windowTitle(), "成品菜肴库管理窗口");
    QStringList captions;
    // Only visible buttons are collected, so the expected list holds exactly the captions on
    // screen in button order; hidden buttons in FlatSpeedButton_L do not count.
    for (QPushButton* b : f->FlatSpeedButton_L)
        if (b->isVisible()) captions << b->text();
    EXPECT_EQ(captions, (QStringList{"面点主食类", "荤菜类", "素菜类", "荤素菜类", "冷菜类", "汤煲类",
                                     "特色菜", "粥羹类", "药膳类", "其它"}));
    QTest::mouseClick(f->FlatSpeedButton_All, Qt::LeftButton);
    settle();
    // The all-dishes button lists the whole library, 34 dishes in the sample, and the status
    // panel's count must agree with the grid's row count.
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 34);
    EXPECT_EQ(f->StatusPanel1->text(), " 全部 34 种菜肴");
    EXPECT_TRUE(f->StatusPanel0->text().startsWith(" 菜肴库名: "));

    // The sample library as a cook files it.
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    // The names come from the dish grid's first column in display order, so the check pins both
    // the content of 荤菜类 and its order.
    EXPECT_EQ(column(f->DBGrid1), (QStringList{"红烧肉", "清蒸鲈鱼", "葱爆羊肉", "糖醋排骨", "麻婆豆腐"}));
    EXPECT_EQ(f->StatusPanel1->text(), " 荤菜类 5 种菜肴");
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("冷菜类")));
    EXPECT_EQ(column(f->DBGrid1),
              (QStringList{"白切鸡", "拍黄瓜", "凉拌海带丝", "小葱拌豆腐", "芝麻酱拌菠菜"}));
    // Back to 荤菜类 so that row 4 is 麻婆豆腐, the fifth name in the list checked above; the grid gets
    // focus first so the row change goes through the same path as a user's selection.
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    f->DBGrid1->setFocus();
    f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(4, 0));
    settle();
    EXPECT_EQ(f->DBEdit_Name->text(), "麻婆豆腐");
    // The ingredient grid follows the selected dish; on failure the whole column is printed,
    // joined by commas, so the actual rows can be read.
    EXPECT_TRUE(column(f->DBGrid2).contains("牛肉(肥瘦)")) << column(f->DBGrid2).join(',').toStdString();
    EXPECT_EQ(f->Label1_LB->text(), "荤菜类");
    // The totals are per dish; the panel shows them per standard weight (100 g).
    const double total = f->DBText_ZL->text().toDouble();
    ASSERT_GT(total, 0);
    const double energy = f->findChild<QLabel*>("DBText_Y02")->text().toDouble();
    // A worked case of the per-weight rule: a dish totalling 500 g with energy 800 shows
    // qRound(800 × 100 / 500) = 160 at the 100 g standard weight.
    EXPECT_EQ(perWeight("Y02"), QString::number(qRound(energy * 100 / total)));
    // DBEdit_mlv is checked against the value the sample library holds for this dish.
    EXPECT_EQ(f->DBEdit_mlv->text(), "45");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    // Printing, labels and the Excel export wait for the reports: named, and disabled.
    emit f->PopupMenu_Print->aboutToShow();
    // Each awaited item may exist as an action or as a widget; whichever one is found must be
    // disabled, and a name matching neither stops the test.
    for (const QString& name : TForm_CYBase::ItemsAwaitingUnbuiltParts()) {
        auto* a = f->findChild<QAction*>(name);
        auto* b = f->findChild<QWidget*>(name);
        ASSERT_TRUE(a || b) << name.toStdString();
        EXPECT_FALSE(a ? a->isEnabled() : b->isEnabled()) << name.toStdString();
    }

    // Closing without a change asks nothing.
    QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
    settle();
    // A null library() after the close button shows the window is destroyed, not just hidden.
    EXPECT_EQ(library(), nullptr);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// Adds two dishes to 荤菜类, one built with both the ingredient picker and the quick entry, and
// checks that each keeps its own rows and total and that closing with changes asks to save.
TEST_F(DishLibraryRoad, NewDishesWithBothPickers) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    // Not while every dish is shown.
    QTest::mouseClick(f->FlatSpeedButton_All, Qt::LeftButton);
    settle();
    QTest::mouseClick(f->FlatButton1_Add, Qt::LeftButton);
    settle();
    // With every dish shown no single category is current, so the add button only asks for a
    // category; the recorded prompt is cleared so later checks start from none.
    EXPECT_EQ(sp.texts(), QStringList{"请选择菜肴类别"});
    sp.shown.clear();

    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    ASSERT_NO_FATAL_FAILURE(newDish(QStringLiteral("青椒炒猪肝")));
    ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("猪肉(瘦)"), 150));
    EXPECT_EQ(column(f->DBGrid2), QStringList{"猪肉(瘦)"});
    EXPECT_EQ(column(f->DBGrid2, 1), QStringList{"150"});
    // DBText_ZL is the dish's total weight: 150 after the first row, then 150 + 50 = 200 once the
    // quick-entry row is added.
    EXPECT_EQ(f->DBText_ZL->text(), "150");
    // The helper returns the name of the food it picked, and empty on failure, so later checks
    // compare against whatever food that was.
    const QString quick = pickWithQuickEntry(50);
    ASSERT_FALSE(quick.isEmpty());
    EXPECT_EQ(column(f->DBGrid2), (QStringList{"猪肉(瘦)", quick}));
    EXPECT_EQ(f->DBText_ZL->text(), "200");
    EXPECT_FALSE(perWeight("Y02").isEmpty());
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();

    // The second dish after the first: its own rows, the first keeps its own.
    ASSERT_NO_FATAL_FAILURE(newDish(QStringLiteral("葱香肉片")));
    // A fresh dish may show no rows or a single empty row; both count as having no ingredients.
    EXPECT_TRUE(column(f->DBGrid2).isEmpty() || column(f->DBGrid2) == QStringList{""});
    ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("大葱"), 30));
    EXPECT_EQ(column(f->DBGrid2), QStringList{"大葱"});
    EXPECT_EQ(f->DBText_ZL->text(), "30");
    // New dishes are appended after the five sample dishes of the category, in the order they were
    // made.
    EXPECT_EQ(column(f->DBGrid1), (QStringList{"红烧肉", "清蒸鲈鱼", "葱爆羊肉", "糖醋排骨", "麻婆豆腐",
                                               "青椒炒猪肝", "葱香肉片"}));
    f->DBGrid1->setFocus();
    // Row 5 is 青椒炒猪肝, the first new dish; its two rows and its 200 g total must come back
    // untouched by the second dish's edits.
    f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(5, 0));
    settle();
    EXPECT_EQ(column(f->DBGrid2), (QStringList{"猪肉(瘦)", quick}));
    EXPECT_EQ(f->DBText_ZL->text(), "200");
    EXPECT_EQ(f->StatusPanel1->text(), " 荤菜类 7 种菜肴");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();

    // Closing asks to save; "不保存" closes.
    sp.buttonAnswers = {1};
    QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
    settle();
    EXPECT_EQ(sp.texts(), QStringList{"  记录有更改，要保存后退出吗？"});
    EXPECT_EQ(library(), nullptr);
}

// The food cell's edit button: the modal quick-entry window replaces the
// row's food, the amount stays and the row is computed at once.
TEST_F(DishLibraryRoad, TheFoodCellsButtonReplacesTheFoodFromTheQuickLists) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    // 红烧肉 is the first dish of 荤菜类 and is selected on entry, so its rows are shown; row 0's food
    // is the one replaced below.
    const QStringList before = column(f->DBGrid2);  // 红烧肉
    const QModelIndex cell = f->DBGrid2->model()->index(0, 0);
    f->DBGrid2->setFocus();
    f->DBGrid2->setCurrentIndex(cell);
    // edit() opens the cell's line editor, and its EditButton action is the one the food cell's
    // button triggers.
    f->DBGrid2->edit(cell);
    settle();
    QLineEdit* e = gridEditor(f->DBGrid2);
    ASSERT_NE(e, nullptr);
    QAction* button = e->findChild<QAction*>(QStringLiteral("EditButton"));
    ASSERT_NE(button, nullptr);
    button->trigger();
    settle();
    TForm_QSwlr* quick = nullptr;
    // The quick-entry window opens as a separate top-level window, so it is found by scanning the
    // visible top-level widgets.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* q = qobject_cast<TForm_QSwlr*>(t); q && q->isVisible()) quick = q;
    ASSERT_NE(quick, nullptr) << shown();
    // Row 1 of the quick list is picked; any non-empty food name serves, since only the
    // replacement is checked.
    QTableWidgetItem* item = quick->StringGrid1->item(1, 0);
    ASSERT_TRUE(item && !item->text().isEmpty());
    const QString food = item->text();
    quick->StringGrid1->setCurrentItem(item);
    QTest::mouseClick(quick->SpeedButton1, Qt::LeftButton);
    settle();
    EXPECT_FALSE(quick->isVisible());
    QStringList after = before;
    after[0] = food;
    // Only row 0's food changes; every other row of the dish stays as it was.
    EXPECT_EQ(column(f->DBGrid2), after);
    // The amount stays 250 with the new food, focus moves on to the amount column (1), and the
    // total is recomputed at once to the dish's expected 290 g.
    EXPECT_EQ(column(f->DBGrid2, 1).first(), "250");
    EXPECT_EQ(f->DBGrid2->currentIndex().column(), 1);
    EXPECT_EQ(f->DBText_ZL->text(), "290");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// The amount cell's edit button: the calculator's result, to one decimal,
// becomes the amount and the row is computed; a row without a food says so.
TEST_F(DishLibraryRoad, TheAmountCellsButtonTakesTheCalculatorsResult) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    ASSERT_EQ(f->DBEdit_Name->text(), "红烧肉");
    const double total = f->DBText_ZL->text().toDouble();
    const QModelIndex cell = f->DBGrid2->model()->index(0, 1);  // 猪五花肉 250
    f->DBGrid2->setFocus();
    f->DBGrid2->setCurrentIndex(cell);
    f->DBGrid2->edit(cell);
    settle();
    QLineEdit* e = gridEditor(f->DBGrid2);
    ASSERT_NE(e, nullptr);
    e->findChild<QAction*>(QStringLiteral("EditButton"))->trigger();
    settle();
    // The calculator is created as a child of the library window, not as a top-level window, so
    // findChild on the window reaches it.
    RxCalculator* calc = f->findChild<RxCalculator*>();
    ASSERT_TRUE(calc && calc->isVisible()) << shown();
    // The keys go in one by one: C clears, then 100/3= yields 33.33…, which the cell takes rounded
    // to one decimal as 33.3.
    for (QChar k : QStringLiteral("C100/3="))
        calc->press(k);
    calc->accept();
    settle();
    EXPECT_EQ(column(f->DBGrid2, 1).first(), "33.3");
    // After the amount is set, focus moves one column to the right of the amount, to column 2.
    EXPECT_EQ(f->DBGrid2->currentIndex().column(), 2);
    // The total is recomputed with the new amount: for a 290 g dish, the 250 g row becomes 33.3 g
    // and the total reads 290 − 250 + 33.3 = 73.3.
    EXPECT_DOUBLE_EQ(f->DBText_ZL->text().toDouble(), total - 250 + 33.3);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// "从食物库添加食物" of the quick ingredient entry: the general picker adds
// the picked food to its quick list, and the grid shows it once it closes.
TEST_F(DishLibraryRoad, AFoodFromTheLibraryJoinsTheQuickIngredientEntry) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("汤煲类")));
    // FlatButton2_Add2 docks the quick ingredient entry in the window; the cast fails the test if
    // dockedPicker() holds any other picker.
    QTest::mouseClick(f->FlatButton2_Add2, Qt::LeftButton);
    settle();
    auto* quick = qobject_cast<TForm_CYQSwlr*>(f->dockedPicker());
    ASSERT_NE(quick, nullptr);
    const QString food = QStringLiteral("紫菜(干)");
    // Precondition: the food must not be in the quick list yet, or the final check would pass
    // without anything being added.
    ASSERT_TRUE(quick->StringGrid1->findItems(food, Qt::MatchExactly).isEmpty());
    // N5Click is the handler of the quick entry's menu item named in the heading, called directly
    // instead of opening the menu.
    quick->N5Click();
    settle();
    TForm_SWIn* picker = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TForm_SWIn*>(t); p && p->isVisible()) picker = p;
    ASSERT_NE(picker, nullptr) << shown();
    picker->Edit1->setText(food);
    // SpeedButton_CZ searches for Edit1's text; the result grid must then hold an exact match to
    // pick.
    QTest::mouseClick(picker->SpeedButton_CZ, Qt::LeftButton);
    settle();
    const auto found = picker->StringGrid1->findItems(food, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    picker->StringGrid1->setCurrentItem(found.first());
    QTest::mouseClick(picker->Btn_Pick, Qt::LeftButton);
    settle();
    // After the general picker closes, the quick list shows the picked food.
    EXPECT_FALSE(quick->StringGrid1->findItems(food, Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// The edit menu's dialogs act on the window: a moved dish leaves the shown
// category, a new standard weight repaints the values per standard weight.
TEST_F(DishLibraryRoad, TheEditMenusDialogsActOnTheWindow) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    ASSERT_EQ(f->DBEdit_Name->text(), "红烧肉");
    // whenShown queues act for the next event-loop pass, which runs inside the modal dialog opened
    // by the following trigger; it acts on the first visible top-level widget of the named class.
    // The null pointer only names the type, and if nothing matches a failure is recorded instead.
    auto whenShown = [](auto* type, std::function<void(QDialog*)> act) {
        QTimer::singleShot(0, [type, act] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible() && t->inherits(type->staticMetaObject.className()))
                    return act(static_cast<QDialog*>(t));
            ADD_FAILURE() << "no " << type->staticMetaObject.className();
        });
    };
    // The move dialog's answer: check the 冷菜类 radio button, then press its confirm button,
    // fcImageBtn1.
    whenShown(static_cast<TForm_RenCYLB*>(nullptr), [](QDialog* d) {
        for (QRadioButton* r : d->findChildren<QRadioButton*>())
            if (r->text() == "冷菜类") r->setChecked(true);
        QTest::mouseClick(static_cast<TForm_RenCYLB*>(d)->fcImageBtn1, Qt::LeftButton);
    });
    // Opening the edit menu updates its items, so the move item carries the selected dish's name
    // in its text before it is read.
    emit f->PopupMenu_Edit->aboutToShow();
    QAction* move = f->findChild<QAction*>(QStringLiteral("N2_YDD"));
    ASSERT_TRUE(move && move->isEnabled());
    EXPECT_EQ(move->text(), "“红烧肉”移动到...");
    move->trigger();
    settle();
    EXPECT_FALSE(column(f->DBGrid1).contains("红烧肉"));
    // 荤菜类 drops from five dishes to four, and the library counts as changed, so a later close
    // would ask to save.
    EXPECT_EQ(f->StatusPanel1->text(), " 荤菜类 4 种菜肴");
    EXPECT_EQ(DishLibraryChangeState(), DishLibChanged);
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("冷菜类")));
    EXPECT_TRUE(column(f->DBGrid1).contains("红烧肉"));

    // 150 g instead of 100 g: every value per standard weight × 1.5.
    f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(column(f->DBGrid1).indexOf("红烧肉"), 0));
    settle();
    const double at100 = perWeight("Y03").toDouble();
    ASSERT_GT(at100, 0);
    // The standard-weight dialog is answered the same way: 150 typed into CalcEdit1, then
    // confirmed.
    whenShown(static_cast<TForm_OptionCYZL*>(nullptr), [](QDialog* d) {
        auto* o = static_cast<TForm_OptionCYZL*>(d);
        o->CalcEdit1->setText("150");
        QTest::mouseClick(o->fcImageBtn1, Qt::LeftButton);
    });
    f->findChild<QAction*>(QStringLiteral("N2_CYZL"))->trigger();
    settle();
    EXPECT_EQ(f->Label_CYZL->text(), "150");
    // Values per standard weight scale by 150 / 100 = 1.5, so 20 at 100 g must read 30; the 0.11
    // margin allows for the shown figures being rounded.
    EXPECT_NEAR(perWeight("Y03").toDouble(), at100 * 1.5, 0.11);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// A new dish saved into a .Cys is there when the window opens again, and
// entered into a day it gives the values of its foods typed by hand.
TEST_F(DishLibraryRoad, ASavedDishComesBackAndEntersADayAsItsFoods) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    ASSERT_NO_FATAL_FAILURE(newDish(QStringLiteral("青椒肉片")));
    ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("猪肉(瘦)"), 150));
    ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("辣椒(青,尖)"), 100));
    // Page 0 of PageControl_Text holds the 做法 text; typing there and then moving focus back to the
    // dish grid is what posts it.
    f->PageControl_Text->setCurrentIndex(0);
    f->DBRichEdit1->setFocus();
    typeText(f->DBRichEdit1, QStringLiteral("肉片滑炒"));
    f->DBGrid1->setFocus();
    settle();
    const QString file = tf.path(QStringLiteral("UserFile/家常菜.Cys"));
    sp.fileAnswers = {file};
    QAction* saveAs = f->findChild<QAction*>(QStringLiteral("N_LSave"));
    ASSERT_TRUE(saveAs && saveAs->isEnabled());
    // The save-as item must be enabled with a changed library; the file dialog's answer is the
    // path queued just above.
    saveAs->trigger();
    settle();
    ASSERT_TRUE(QFileInfo::exists(file)) << shown();
    // After save-as the library is unchanged and the status panel names the new file, so the close
    // below asks nothing more.
    EXPECT_EQ(DishLibraryChangeState(), DishLibUnchanged);
    EXPECT_EQ(f->StatusPanel0->text(), " 菜肴库名: 家常菜.Cys");
    QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
    settle();
    ASSERT_EQ(library(), nullptr);
    // One recorded prompt, the save dialog itself; the close added none.
    EXPECT_TRUE(sp.shown.size() == 1) << shown();  // the save dialog only

    // Opened again: the same dish with its rows and its text.
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    f = library();
    // Reopening loads the file saved last, not the sample library.
    EXPECT_EQ(f->StatusPanel0->text(), " 菜肴库名: 家常菜.Cys");
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    const int row = int(column(f->DBGrid1).indexOf("青椒肉片"));
    ASSERT_GE(row, 0);
    f->DBGrid1->setFocus();
    f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(row, 0));
    settle();
    // Both rows, both amounts and the 做法 text survived the round trip through the file.
    EXPECT_EQ(column(f->DBGrid2), (QStringList{"猪肉(瘦)", "辣椒(青,尖)"}));
    EXPECT_EQ(column(f->DBGrid2, 1), (QStringList{"150", "100"}));
    EXPECT_EQ(f->DBRichEdit1->toPlainText(), "肉片滑炒");
    QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
    settle();
    ASSERT_EQ(library(), nullptr);

    // Into Monday's lunch from the dish entry window.
    QApplication::setActiveWindow(w.get());
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    QTest::mouseClick(w->Btn_LRcy, Qt::LeftButton);
    settle();
    auto* dish = w->findChild<TForm_YYCyName*>(QStringLiteral("Form_YYCyName"));
    ASSERT_NE(dish, nullptr) << shown();
    // FSButton[16] is the dish panel's category button under which the saved 青椒肉片 is found.
    QTest::mouseClick(dish->panel->FSButton[16], Qt::LeftButton);
    settle();
    QTableWidget* list = dish->panel->StringGrid1;
    const auto hits = list->findItems(QStringLiteral("青椒肉片"), Qt::MatchExactly);
    ASSERT_FALSE(hits.isEmpty());
    list->scrollToItem(hits.first());
    // The item is scrolled into view first, then clicked at the centre of its rectangle, so the
    // click lands on that row as a user's would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(hits.first()).center());
    settle();
    QTest::mouseClick(dish->panel->Btn_Enter, Qt::LeftButton);
    settle();
    // Still the one prompt from the save dialog: entering the dish into the day raised none.
    ASSERT_TRUE(sp.shown.size() == 1) << shown();
    auto page0 = [this] {
        QStringList texts;
        for (int n = 1; n <= 38; ++n) {
            auto* l = w->findChild<QLabel*>(QStringLiteral("FPanel_Y%1").arg(n));
            texts << (l ? l->text() : QStringLiteral("<none>"));
        }
        return texts;
    };
    const QStringList fromLibrary = page0();
    // value(1) is FPanel_Y2, which must be non-empty once the dish is entered into the day.
    EXPECT_NE(fromLibrary.value(1), "");
    QTest::mouseClick(dish->panel->Btn_Close, Qt::LeftButton);
    settle();

    // Tuesday: the same foods typed one by one.
    QApplication::setActiveWindow(w.get());
    // Tab 1 is the next day; shownDay() confirms the switch before any food is entered.
    QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(1).center());
    settle();
    ASSERT_EQ(shownDay().currentTab, 1);
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    ASSERT_NO_FATAL_FAILURE(enter({"午餐", "猪肉(瘦)", EntryWay::Button, "猪肉(瘦)", 150}));
    // The search text for 辣椒(青,尖) is the part before the comma; the food is then chosen by its
    // full name.
    ASSERT_NO_FATAL_FAILURE(enter({"午餐", "辣椒(青,尖)", EntryWay::Button, "辣椒(青", 100}));
    // Same foods with the same amounts, so all 38 values must equal those the dish gave through
    // the library.
    EXPECT_EQ(page0(), fromLibrary);
    EXPECT_TRUE(sp.shown.size() == 1) << shown();
}

// "新建" empties the working copy; closing without an edit offers the save
// dialog, and cancelling it closes without touching the library in CYLib/.
TEST_F(DishLibraryRoad, ANewLibraryClosedWithoutEditsOffersASaveAndKeepsTheOldOne) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    f->findChild<QAction*>(QStringLiteral("N_New"))->trigger();
    settle();
    // The confirmation text ends with "\r" as shown; once answered, the library becomes a new one
    // without a file.
    EXPECT_EQ(sp.texts(), QStringList{"  在新建菜肴库前，先要删除现有的全部食物，继续吗？\r"});
    EXPECT_EQ(DishLibraryChangeState(), DishLibNewWithoutFile);
    EXPECT_EQ(f->StatusPanel0->text(), " 菜肴库名: 新建菜肴库.Cys");
    // FlatButton1_Add reads "确定" while the first dish row waits for its name.
    EXPECT_EQ(f->FlatButton1_Add->text(), "确定");  // a first dish row waits for its name
    sp.shown.clear();
    QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
    settle();
    ASSERT_EQ(sp.shown.size(), 1) << shown();
    // The one prompt is the save dialog; no file answer is queued in this test, so the dialog is
    // cancelled and nothing is written.
    EXPECT_EQ(sp.shown.first().kind, "save");
    EXPECT_EQ(library(), nullptr);
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    QTest::mouseClick(library()->FlatSpeedButton_All, Qt::LeftButton);
    settle();
    // The library in CYLib/ was not touched: opened again it still lists all 34 sample dishes.
    EXPECT_EQ(library()->DBGrid1->model()->rowCount(), 34);
}

// "追加打开": the append page lists the file's categories; a category merged
// into the working one brings the dishes it lacks, a clash asked about once.
TEST_F(DishLibraryRoad, AnAppendedCategoryBringsTheDishesTheLibraryLacks) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    ASSERT_NO_FATAL_FAILURE(newDish(QStringLiteral("回锅肉")));
    ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("猪肉(肥瘦)"), 200));
    const QString file = tf.path(QStringLiteral("UserFile/荤菜.Cys"));
    sp.fileAnswers = {file};
    // N_MLSave writes the working library, including the new 回锅肉, into the file the append step
    // reads.
    f->findChild<QAction*>(QStringLiteral("N_MLSave"))->trigger();
    settle();
    ASSERT_TRUE(QFileInfo::exists(file)) << shown();
    // The dish goes from the working library, then comes back from the file.
    const int row = int(column(f->DBGrid1).indexOf("回锅肉"));
    ASSERT_GE(row, 0);
    f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(row, 0));
    settle();
    // MbYes answers the delete confirmation, so the dish leaves the working library before the
    // append.
    sp.buttonAnswers = {MbYes};
    QTest::mouseClick(f->FlatButton1_Del, Qt::LeftButton);
    settle();
    ASSERT_FALSE(column(f->DBGrid1).contains("回锅肉"));
    sp.shown.clear();
    sp.fileAnswers = {file};
    f->findChild<QAction*>(QStringLiteral("N_Open2"))->trigger();
    settle();
    // N_Open2 switches to the append page, index 1, where ImageBtn_Del is shown and adding dishes
    // is disabled.
    ASSERT_EQ(f->PageControl1->currentIndex(), 1) << shown();
    EXPECT_TRUE(f->ImageBtn_Del->isVisible());
    EXPECT_FALSE(f->FlatButton1_Add->isEnabled());
    QPushButton* source = nullptr;
    // SpeedButton_ZJ holds a button per category of the appended file; clicking 荤菜类 lists that
    // file's dishes, which include 回锅肉.
    for (QPushButton* b : f->SpeedButton_ZJ)
        if (b->isVisible() && b->text() == "荤菜类") source = b;
    ASSERT_NE(source, nullptr);
    QTest::mouseClick(source, Qt::LeftButton);
    settle();
    EXPECT_TRUE(column(f->DBGrid1).contains("回锅肉"));
    QAction* target = nullptr;
    // PopupMenu_DQLB lists the working library's categories as merge targets; it is hidden before
    // the trigger so no popup stays open.
    for (QAction* a : f->PopupMenu_DQLB->actions())
        if (a->text() == "荤菜类") target = a;
    ASSERT_NE(target, nullptr);
    f->PopupMenu_DQLB->hide();
    sp.buttonAnswers = {1};  // 自动追加
    target->trigger();
    settle();
    // The file's 荤菜类 holds the five sample dishes plus 回锅肉; the five already exist, so only one
    // dish is appended.
    EXPECT_EQ(sp.texts().last(), "追加完毕\r(1个菜肴已追加)") << shown();
    EXPECT_EQ(DishLibraryChangeState(), DishLibChanged);
    QTest::mouseClick(f->ImageBtn_Del, Qt::LeftButton);
    settle();
    // Closing the append page returns to page 0 and enables adding again.
    EXPECT_EQ(f->PageControl1->currentIndex(), 0);
    EXPECT_TRUE(f->FlatButton1_Add->isEnabled());
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    EXPECT_TRUE(column(f->DBGrid1).contains("回锅肉"));
}

// A dish name the library holds in another category is refused; the new
// row goes and the library stays as it was.
TEST_F(DishLibraryRoad, ADuplicateNameIsRefused) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("素菜类")));
    const QStringList before = column(f->DBGrid1);
    // typeDishName enters a new dish name through the given button; 红烧肉 already exists in 荤菜类, so
    // the refusal names that category.
    ASSERT_NO_FATAL_FAILURE(typeDishName(f->FlatButton1_Add, QStringLiteral("红烧肉")));
    EXPECT_EQ(sp.texts(), QStringList{"在“荤菜类”中，已有相同菜肴名，不能重复录入。"});
    // The refused row is removed, leaving 素菜类's dish list as it was before.
    EXPECT_EQ(column(f->DBGrid1), before);
}

// A name a dish of the category has is refused before that dish has an
// ingredient too, new or by renaming: the two would share their rows, and
// the save would keep the rows twice or lose the dish.
TEST_F(DishLibraryRoad, ANameTheCategoryHoldsIsRefusedBeforeItsFirstIngredient) {
    const QString refused = QStringLiteral("在“冷菜类”中，已有相同菜肴名，不能重复录入。");
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("冷菜类")));
    ASSERT_NO_FATAL_FAILURE(newDish(QStringLiteral("凉拌三丝")));
    // Refused even though the first 凉拌三丝 has no ingredient yet.
    ASSERT_NO_FATAL_FAILURE(typeDishName(f->FlatButton1_Add, QStringLiteral("凉拌三丝")));
    EXPECT_EQ(sp.texts(), QStringList{refused});
    ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("拍黄瓜")));
    const QStringList cucumber = column(f->DBGrid2);
    ASSERT_FALSE(cucumber.isEmpty());
    // Renaming 拍黄瓜 through FlatButton1_XG to the same name is refused too; both names then appear
    // once each.
    ASSERT_NO_FATAL_FAILURE(typeDishName(f->FlatButton1_XG, QStringLiteral("凉拌三丝")));
    EXPECT_EQ(sp.texts(), (QStringList{refused, refused}));
    EXPECT_EQ(column(f->DBGrid1).count("凉拌三丝"), 1);
    EXPECT_EQ(column(f->DBGrid1).count("拍黄瓜"), 1);

    ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("凉拌三丝")));
    // The kept 凉拌三丝 still has no rows, so both ingredients below go to it alone.
    EXPECT_TRUE(column(f->DBGrid2).isEmpty());
    ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("胡萝卜(红)"), 60));
    ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("黄瓜"), 40));
    f->findChild<QAction*>(QStringLiteral("N_Save"))->trigger();
    settle();
    // N_Save writes the open library file and leaves it unchanged, without adding any prompt to
    // the two refusals.
    EXPECT_EQ(DishLibraryChangeState(), DishLibUnchanged) << shown();
    QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
    settle();
    ASSERT_EQ(library(), nullptr);
    EXPECT_EQ(sp.texts(), (QStringList{refused, refused})) << shown();

    ASSERT_NO_FATAL_FAILURE(openLibrary());
    f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("冷菜类")));
    EXPECT_EQ(column(f->DBGrid1).count("凉拌三丝"), 1);
    ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("凉拌三丝")));
    EXPECT_EQ(column(f->DBGrid2), (QStringList{"胡萝卜(红)", "黄瓜"}));
    EXPECT_EQ(column(f->DBGrid2, 1), (QStringList{"60", "40"}));
    // Total weight 60 + 40 = 100 after the round trip through the file.
    EXPECT_EQ(f->DBText_ZL->text(), "100");
    ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("拍黄瓜")));
    // 拍黄瓜's rows came back as before, not mixed with those of 凉拌三丝.
    EXPECT_EQ(column(f->DBGrid2), cucumber);
}

// A dish without ingredients is not kept by a save: the save says so first
// and the cook may go back to it (also from the closing question); saved
// anyway, the dish is gone with its texts, and no text row stays behind.
TEST_F(DishLibraryRoad, ASaveSaysWhichDishesItWillNotKeep) {
    const QString question = QStringLiteral(
        "以下菜肴还没有主料，保存时不会保留：\r空盘（冷菜类）\r\r点击“继续”保存其余菜肴，点击“取消”返回录入主料。");
    // InitialDishLibraryFile names the library file that N_Save writes; its bytes are compared
    // before and after a cancelled save.
    const QString file = InitialDishLibraryFile();
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("冷菜类")));
    ASSERT_NO_FATAL_FAILURE(newDish(QStringLiteral("空盘")));
    f->PageControl_Text->setCurrentIndex(0);
    f->DBRichEdit1->setFocus();
    typeText(f->DBRichEdit1, QStringLiteral("只有做法"));
    f->DBGrid1->setFocus();
    settle();
    auto bytes = [&] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QByteArray before = bytes();

    // Answer 1, 取消, stops the save before it writes: the library stays changed and the file keeps
    // its bytes.
    sp.buttonAnswers = {1};  // 取消
    f->findChild<QAction*>(QStringLiteral("N_Save"))->trigger();
    settle();
    EXPECT_EQ(sp.texts(), QStringList{question});
    EXPECT_EQ(sp.shown.value(0).captions, (QStringList{"继续", "取消"}));
    EXPECT_EQ(DishLibraryChangeState(), DishLibChanged);
    EXPECT_EQ(bytes(), before);
    sp.shown.clear();
    // The closing question gets 0, 保存, and the question about the dish without ingredients gets 1,
    // 取消, which returns to the window: it stays open with 空盘.
    sp.buttonAnswers = {0, 1};  // 保存, then 取消
    QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
    settle();
    ASSERT_EQ(library(), f) << shown();
    EXPECT_EQ(sp.texts(), (QStringList{"  记录有更改，要保存后退出吗？", question}));
    EXPECT_TRUE(column(f->DBGrid1).contains("空盘"));

    sp.shown.clear();
    sp.buttonAnswers = {0};  // 继续
    f->findChild<QAction*>(QStringLiteral("N_Save"))->trigger();
    settle();
    EXPECT_EQ(sp.texts(), QStringList{question});
    EXPECT_EQ(DishLibraryChangeState(), DishLibUnchanged);
    // The Python tool reads the saved .Cys tables as JSON; rows of cybasem.dat carry each dish's
    // 关联 key, rows of cybaset.dat the key of the dish a text belongs to.
    const QJsonObject tables =
        QJsonDocument::fromJson(runPythonTool(QStringLiteral("tests/library/cys_tool.py"), {"read-tables", file}))
            .object()["tables"]
            .toObject();
    QSet<QString> links;
    for (const QJsonValue& d : tables["cybasem.dat"].toArray()) links.insert(d.toObject()["关联"].toString());
    ASSERT_FALSE(links.isEmpty());
    // "4空盘" is the key 空盘 would have: the category's number followed by the name, as "2" plus the
    // name is used for 素菜类 below. It must be absent, and every text row's key must belong to a
    // kept dish.
    EXPECT_FALSE(links.contains("4空盘"));
    for (const QJsonValue& t : tables["cybaset.dat"].toArray())
        EXPECT_TRUE(links.contains(t.toObject()["关联"].toString())) << t.toObject()["关联"].toString().toStdString();
    QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
    settle();
    ASSERT_EQ(library(), nullptr);

    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("冷菜类")));
    EXPECT_FALSE(column(library()->DBGrid1).contains("空盘"));
    // Five dishes: the sample 冷菜类 dishes, with 空盘 gone.
    EXPECT_EQ(column(library()->DBGrid1).size(), 5);
}

// Whatever ends the entry of an ingredient row (another dish, the picker
// closed, the window closed) posts the row when it holds a food and drops it
// when it holds none.
TEST_F(DishLibraryRoad, PendingIngredientRowsArePostedOrDroppedOnEveryExit) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    // select gives the dish grid focus before changing rows so the change goes through the user's
    // path, then lets the queued events run.
    auto select = [&](int row) {
        f->DBGrid1->setFocus();
        f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(row, 0));
        settle();
    };
    select(0);
    ASSERT_EQ(f->DBEdit_Name->text(), "红烧肉");
    const QStringList rows = column(f->DBGrid2);
    // A double click below the rows opens a new row; another dish drops it.
    const int below = f->DBGrid2->viewport()->height() - 3;
    QTest::mouseDClick(f->DBGrid2->viewport(), Qt::LeftButton, {}, QPoint(20, below));
    settle();
    ASSERT_EQ(column(f->DBGrid2).size(), rows.size() + 1);
    ASSERT_NE(gridEditor(f->DBGrid2), nullptr);
    // Escape leaves the editor; the new empty row is then dropped once another dish is selected.
    QTest::keyClick(gridEditor(f->DBGrid2), Qt::Key_Escape);
    select(1);
    select(0);
    EXPECT_EQ(column(f->DBGrid2), rows);

    // A picked food waiting for its amount stays when the picker closes.
    QTest::mouseClick(f->FlatButton2_Add1, Qt::LeftButton);
    settle();
    auto* picker = qobject_cast<TForm_CYswIn*>(f->dockedPicker());
    ASSERT_NE(picker, nullptr);
    picker->Edit1->setText(QStringLiteral("大蒜"));
    QTest::mouseClick(picker->SpeedButton_CZ, Qt::LeftButton);
    settle();
    const auto found = picker->StringGrid1->findItems(QStringLiteral("大蒜"), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    picker->StringGrid1->setCurrentItem(found.first());
    QTest::mouseClick(picker->Btn_Pick, Qt::LeftButton);
    settle();
    // The picked food's amount editor may be open; Escape leaves it without an amount.
    if (QLineEdit* e = gridEditor(f->DBGrid2)) QTest::keyClick(e, Qt::Key_Escape);
    QTest::mouseClick(picker->Btn_Close, Qt::LeftButton);
    settle();
    EXPECT_FALSE(f->Panel_SWIN->isVisible());
    EXPECT_EQ(f->dockedPicker(), nullptr);
    // The row with a food but no amount is posted when the picker closes, and it is still there
    // after moving away and back.
    EXPECT_EQ(column(f->DBGrid2), rows + QStringList{"大蒜"});
    select(1);
    select(0);
    EXPECT_EQ(column(f->DBGrid2), rows + QStringList{"大蒜"});
    EXPECT_EQ(DishLibraryChangeState(), DishLibChanged);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();

    // The wheel over the focused dish grid moves one row per turn.
    f->DBGrid1->setFocus();
    // A delta of −120 is one wheel notch downward, which moves the dish grid from row 0 to row 1,
    // 清蒸鲈鱼.
    QWheelEvent wheel(QPointF(10, 10), f->DBGrid1->viewport()->mapToGlobal(QPointF(10, 10)), {},
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f->DBGrid1->viewport(), &wheel);
    settle();
    EXPECT_EQ(f->DBEdit_Name->text(), "清蒸鲈鱼");
}

// A text typed into 做法 is posted once the user goes back to the grids,
// marks the library changed, and comes back with its dish.
TEST_F(DishLibraryRoad, ATypedTextIsPostedWithItsDish) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("素菜类")));
    // Precondition: nothing changed yet, so the changed state below comes from the typed text
    // alone.
    ASSERT_EQ(DishLibraryChangeState(), DishLibUnchanged);
    const QString dish = f->DBEdit_Name->text();
    f->PageControl_Text->setCurrentIndex(0);
    f->DBRichEdit1->setFocus();
    settle();
    typeText(f->DBRichEdit1, QStringLiteral("旺火快炒"));
    f->DBGrid1->setFocus();
    settle();
    EXPECT_EQ(DishLibraryChangeState(), DishLibChanged);
    f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(1, 0));
    settle();
    // Row 1 has no text, so the editor empties; the typed text stayed with dish 0.
    EXPECT_TRUE(f->DBRichEdit1->toPlainText().isEmpty());
    f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(0, 0));
    settle();
    EXPECT_EQ(f->DBEdit_Name->text(), dish);
    EXPECT_EQ(f->DBRichEdit1->toPlainText(), "旺火快炒");
    DbTable& t = dm->DBTable_CyBaseT;
    // Read straight from the text table: clearFilter drops the window's filter, and the row is
    // found by 关联, which is "2" plus the dish name for 素菜类.
    t.clearFilter();
    EXPECT_TRUE(t.Locate("关联", "2" + dish));
    EXPECT_EQ(t.FieldByName("做法").asString(), "旺火快炒");
}

TEST_F(DishLibraryRoad, EditInTheModalDishEntryWindowOpensTheLibrary) {
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    bool seen = false;
    // The dish entry window runs modally, so the click is queued to run inside its event loop;
    // seen proves the window did appear.
    QTimer::singleShot(0, [&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TForm_CYName*>(t); d && d->isVisible()) {
                seen = true;
                QTest::mouseClick(d->panel->Btn_CYBase, Qt::LeftButton);
            }
    });
    // showDishNameEntry returns once the modal window has closed, after the queued click has run.
    planUi()->showDishNameEntry();
    settle();
    ASSERT_TRUE(seen);
    // The question about closing the entry window is answered, so the library opens with its
    // dishes.
    EXPECT_EQ(sp.texts(), QStringList{"在打开成品菜肴库前，将要关闭本窗口\r\r继续吗？"});
    ASSERT_NE(library(), nullptr);
    EXPECT_GT(library()->DBGrid1->model()->rowCount(), 0);
    library()->close();
    settle();
    EXPECT_EQ(library(), nullptr);
}

TEST_F(DishLibraryRoad, EditInTheDockedDishEntryWindowOpensTheLibrary) {
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    QTest::mouseClick(w->Btn_LRcy, Qt::LeftButton);
    settle();
    auto* dish = w->findChild<TForm_YYCyName*>(QStringLiteral("Form_YYCyName"));
    ASSERT_NE(dish, nullptr) << shown();
    QTest::mouseClick(dish->panel->Btn_CYBase, Qt::LeftButton);
    settle();
    // Deferred deletes are flushed so the closed docked entry window is really destroyed before
    // findChild looks for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(sp.texts(), QStringList{"在编辑成品菜肴库前，需关闭菜肴录入窗口\r\r继续吗？"});
    EXPECT_EQ(w->findChild<TForm_YYCyName*>(QStringLiteral("Form_YYCyName")), nullptr);
    ASSERT_NE(library(), nullptr);
    // On failure the message prints the day's dish category, the status text, the prompts shown,
    // and whether the dish table is open and in which folder.
    EXPECT_GT(library()->DBGrid1->model()->rowCount(), 0)
        << shownDay().currentDishCategory << " " << library()->StatusPanel1->text().toStdString() << " "
        << shown() << " " << dm->DBTable_CyBaseM.Active() << dm->DBTable_CyBaseM.folder().toStdString();
    library()->close();
    settle();
    EXPECT_EQ(library(), nullptr);
}

}  // namespace
