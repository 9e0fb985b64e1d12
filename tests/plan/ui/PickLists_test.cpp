// The pick list of typed names and the move of a food to another meal's
// dish, through the real window wired as the program wires it: a fragment
// that matches several foods, a library dish picked into the meal, and
// "食物移到..." with its refusals.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QWheelEvent>

#include "core/BusyMarks.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_tables.h"
#include "support/EntryRoadFixture.h"
#include "support/ModalDriver.h"
#include "plan/ui/TForm_SwList.h"
#include "plan/ui/TForm_SwMove.h"
#include "platform/DbSession.h"

namespace {

const QString bf = QStringLiteral("早餐");
const QString lc = QStringLiteral("午餐");

// The window `w`, data module `dm`, prompter `sp` and the entry helpers come from
// EntryRoadFixture. The helpers here read the food grid, the day's table on disk and the move
// dialog's tree, so each case can check both what the user saw and what was stored.
class PickListsTest : public EntryRoadFixture {
protected:
    // Finds a menu action by its object name through the window. That lets cases check and trigger
    // items without opening the menu on screen.
    QAction* item(const char* name) { return w->menuItem(QString::fromLatin1(name)); }
    // Each case on an empty day: the day cleared as from its menu.
    void clearDay() {
        // Returns at once when the day's table is closed or holds no named food. Because dayFoods
        // skips rows with an empty Name, a day holding only unnamed rows counts as empty and is
        // left as it is.
        if (!dm->DBTable_CY0.Active() || dayFoods().isEmpty()) return;
        // The clear asks for confirmation, so the yes answer is queued before the click. Without
        // it the clear would wait on a question no one answers.
        sp.buttonAnswers = {MbYes};
        planUi()->ClearWorkspaceClick();
        settle();
        // An ASSERT in a void helper only returns from the helper. Callers wrap clearDay in
        // ASSERT_NO_FATAL_FAILURE so that the case stops too.
        ASSERT_TRUE(dayFoods().isEmpty());
    }
    static std::string lines(const QStringList& l) { return l.join("\n").toStdString(); }

    // Reads column 0 of every row of the pick list's grid in model order. Cases compare the result
    // exactly, so both the order and the repeats of names count.
    QStringList listNames(TForm_SwList& f) {
        QStringList out;
        QAbstractItemModel* m = f.DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
        return out;
    }

    // Every named food row of the day: name|amount|meal|link, in file order.
    QStringList dayFoods() {
        // Opens a second table on the same session, folder and file as DBTable_CY0. It therefore
        // sees what was written to disk, whatever filter or current row the window's own table
        // has.
        DbTable t(nullptr, &dm->DBISAMSession1);
        t.setFolder(dm->DBTable_CY0.folder());
        t.setTableName(dm->DBTable_CY0.tableName());
        t.Open();
        QStringList out;
        // Walks every record from the first to the end of the file. It keeps only rows whose Name
        // is not empty, and builds each entry as name|amount|meal|link.
        for (t.First(); !t.Eof(); t.Next())
            if (const QString name = t.FieldByName("Name").asString(); !name.isEmpty())
                out << name + "|" + t.FieldByName("用量").asString() + "|" +
                           t.FieldByName("餐别").asString() + "|" + t.FieldByName("关联").asString();
        return out;
    }

    // Clicks food row `row` of the grid and opens "食物移到..." from its menu.
    void openMoveFor(int row) {
        // Clicks the middle of cell (row, 0) so that row becomes the grid's current food before
        // the menu is used.
        const QRect cell = w->DBGrid1->visualRect(w->DBGrid1->model()->index(row, 0));
        QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
        // popup emits aboutToShow, so the menu's show-time handling updates N2_ToSc before it is
        // checked. The menu is hidden again so it does not stay open over the dialog.
        w->grid_S->popup(QPoint(0, 0));
        settle();
        w->grid_S->hide();
        // If the item is disabled, the helper stops here before triggering it. A driver waiting
        // for the move dialog then reports that it never saw it.
        ASSERT_TRUE(item("N2_ToSc")->isEnabled());
        item("N2_ToSc")->trigger();
        settle();
    }

    // Matches top-level items by text. With no dish given it returns the meal item itself.
    // Otherwise it returns the first child of a matching meal whose text equals the dish. It
    // returns nullptr when no meal matches, or when no matching meal has that dish.
    static QTreeWidgetItem* node(TForm_SwMove& f, const QString& meal, const QString& dish = {}) {
        for (int i = 0; i < f.TreeView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* m = f.TreeView1->topLevelItem(i);
            if (m->text(0) != meal) continue;
            if (dish.isEmpty()) return m;
            for (int j = 0; j < m->childCount(); ++j)
                if (m->child(j)->text(0) == dish) return m->child(j);
        }
        return nullptr;
    }
    // Returns the texts of a meal's children in tree order. The list is empty when the meal is not
    // in the tree.
    static QStringList dishesOf(TForm_SwMove& f, const QString& meal) {
        QStringList out;
        if (QTreeWidgetItem* m = node(f, meal))
            for (int j = 0; j < m->childCount(); ++j) out << m->child(j)->text(0);
        return out;
    }
    // Clicks the middle of the item's rect in the tree viewport, as a user would. A null item ends
    // only this helper, which is why callers check that the dialog did not go on.
    static void clickNode(TForm_SwMove& f, QTreeWidgetItem* n) {
        ASSERT_NE(n, nullptr);
        QTest::mouseClick(f.TreeView1->viewport(), Qt::LeftButton, {},
                          f.TreeView1->visualItemRect(n).center());
    }
};

TEST_F(PickListsTest, TheProgramInstallsBothWindows) {
    ASSERT_NE(planUi(), nullptr);
    // Both hooks are callables; bool() is true only once the program has installed them.
    EXPECT_TRUE(bool(planUi()->showPickList));
    EXPECT_TRUE(bool(planUi()->showMoveFood));
}

// "香蕉" matches three foods; the second is chosen (arrow key or wheel) and
// entered as the day's second food; its amount goes to its own row and the
// next food follows.
TEST_F(PickListsTest, FragmentOfThreeFoodsOpensThePickListAndEntersTheChosenRow) {
    // Each case pairs an entry mode with a way of moving the pick list's selection. This covers
    // the wheel in one mode and the Down key in the other.
    const struct {
        const char* what;
        int mode;
        bool wheel;
    } cases[] = {{"list mode, wheel", ListMode, true}, {"dish mode, arrow key", DishMode, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The day is cleared before each case, so the three expected rows are only those this case
        // entered.
        ASSERT_NO_FATAL_FAILURE(clearDay());
        ASSERT_NO_FATAL_FAILURE(setMode(c.mode));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
        // Emptied here so that the check at the end covers only the prompts raised by this case.
        sp.shown.clear();
        const Entry milk{bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250};
        ASSERT_NO_FATAL_FAILURE(enter(milk));

        QString caption, header;
        QStringList listed;
        // The callback records the caption, the header and the listed names. It checks that row 0
        // starts as the current row, moves one row down and presses Return to choose that row.
        ModalDriver<TForm_SwList> pick(w.get(), [&](TForm_SwList& f) {
            caption = f.windowTitle();
            header = f.DBGrid1->model()->headerData(0, Qt::Horizontal).toString();
            listed = listNames(f);
            EXPECT_EQ(f.DBGrid1->currentIndex().row(), 0);
            if (c.wheel) {
                // One notch of wheel (angle delta y = -120) is sent to the viewport. The next
                // check expects it to move the current row from 0 to 1, just as the Down key does.
                QWheelEvent wheel(QPointF(5, 5), f.DBGrid1->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(f.DBGrid1->viewport(), &wheel);
            } else {
                QTest::keyClick(f.DBGrid1, Qt::Key_Down);
            }
            EXPECT_EQ(f.DBGrid1->currentIndex().row(), 1);
            QTest::keyClick(f.DBGrid1, Qt::Key_Return);
        });
        const Entry banana{bf, QStringLiteral("香蕉"), EntryWay::Typed, QStringLiteral("香蕉"), 120};
        // Typing "香蕉" matches three foods, so the pick list opens instead of the name being
        // entered directly.
        ASSERT_NO_FATAL_FAILURE(enterByTyping(banana));
        ASSERT_TRUE(pick.seen()) << shown();
        EXPECT_EQ(caption, "选择食物");
        EXPECT_EQ(header, "食物名称");
        // "香蕉" is row 1 of this order. That is why choosing row 1 enters "香蕉" itself and not the
        // first match.
        EXPECT_EQ(listed, (QStringList{"辣椒(香蕉形)", "香蕉", "婴儿米粉(香蕉)"}));
        // The amount is typed after the pick list has closed. It lands in the row of the chosen
        // food, not in a new row.
        ASSERT_NO_FATAL_FAILURE(typeAmount(banana));
        const Entry oats{bf, QStringLiteral("燕麦片"), EntryWay::Typed, QStringLiteral("燕麦片"), 40};
        ASSERT_NO_FATAL_FAILURE(enter(oats));

        // The link is the meal followed by the dish name. In list mode the dish name carries "**",
        // so a breakfast row links to "早餐早餐食谱**". In dish mode it links to "早餐早餐食谱".
        const QString link = c.mode == ListMode ? "早餐早餐食谱**" : "早餐早餐食谱";
        EXPECT_EQ(lines(dayFoods()),
                  lines({"牛奶|250|早餐|" + link, "香蕉|120|早餐|" + link, "燕麦片|40|早餐|" + link}));
        // The busy mark must be released once the entry is over.
        EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
        EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    }
}

// Typed initials match names that contain one another (猪肉馅 and
// 猪肉馅(肥)); the pick list holds each food once.
TEST_F(PickListsTest, InitialsListEachMatchingFoodOnce) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(enter({bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250}));
    // mustHold in the order the food table has them: a food made from table
    // foods (馒头) stands among its category's foods, not after the table.
    const struct {
        const char* typed;
        QStringList mustHold;
    } cases[] = {
        {"zrx", {"猪肉馅", "猪肉馅(肥)", "猪肉馅(瘦)"}},
        {"pg", {"苹果", "苹果(去皮)", "苹果干"}},
        {"mt", {"面条(煮)", "面条(油炸)", "馒头", "明太鱼"}},
    };
    // For each case the typed text is Latin initials, and mustHold gives the foods that must be
    // listed, in this order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QStringList listed;
        // The callback records the names and closes the list with fcImageBtn_Del. The next case
        // then clears the same editor and types again.
        ModalDriver<TForm_SwList> pick(w.get(), [&](TForm_SwList& f) {
            listed = listNames(f);
            QTest::mouseClick(f.fcImageBtn_Del, Qt::LeftButton);
        });
        QLineEdit* editor = focusedGridEditor();
        ASSERT_NE(editor, nullptr);
        editor->clear();
        typeText(editor, QString::fromLatin1(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        ASSERT_TRUE(pick.seen()) << shown();
        for (const QString& food : c.mustHold) EXPECT_TRUE(listed.contains(food)) << food.toStdString();
        // Removing every name outside mustHold keeps the listed order of the rest. Equality
        // therefore checks their order while other matches may stand between them.
        QStringList inListOrder = listed;
        inListOrder.removeIf([&](const QString& n) { return !c.mustHold.contains(n); });
        EXPECT_EQ(inListOrder, c.mustHold);
        // removeDuplicates keeps the first of each name. The two lists are equal only when no name
        // is listed twice.
        QStringList once = listed;
        once.removeDuplicates();
        EXPECT_EQ(listed, once);
    }
}

// A dish of the library picked from "选择菜肴" replaces the current dish of
// the meal with its ingredients; names with quotes, '%' and '_' are plain
// text (the dish whose name only a pattern would match stays out).
TEST_F(PickListsTest, PickedLibraryDishEntersItsOwnIngredientsScaledAsSet) {
    // '_' and '%' are wildcards of SQL LIKE. dishB differs from dishA only in those places ('A'
    // for '_', 'X' for '%'), so a pattern built from dishA would also match dishB.
    const QString dishA = QStringLiteral("王's \"肉_片\"%");
    const QString dishB = QStringLiteral("王's \"肉A片\"X");
    // The data module's library tables are closed so the files below can be deleted and created
    // again.
    dm->DBTable_CyBaseM.Close();
    dm->DBTable_CyBaseS.Close();
    {
        // `m` holds one row per dish and `s` one row per ingredient. They are created with the
        // program's own layouts under CYLib/.
        DbTable m(nullptr, &dm->DBISAMSession1), s(nullptr, &dm->DBISAMSession1);
        applyLayout(m, CYBaseMTable());
        applyLayout(s, CYBaseSTable());
        for (DbTable* t : {&m, &s}) {
            t->setFolder(QStringLiteral("CYLib/"));
            t->setTableName(t == &m ? QStringLiteral("CYBaseM.Dat") : QStringLiteral("CYBaseS.Dat"));
            // Any existing file is deleted first, so each run starts from an empty library.
            if (t->Exists()) t->DeleteTable();
            t->CreateTable();
            t->Open();
        }
        // A dish row links to its ingredients through the key "1" + name and records the dish's
        // total amount.
        auto dish = [&m](const QString& name, double total) {
            m.Append();
            m.FieldByName("Name").setAsString(name);
            m.FieldByName("类别").setAsString("1");
            m.FieldByName("关联").setAsString("1" + name);
            m.FieldByName("总量").setAsFloat(total);
            m.Post();
        };
        // An ingredient row carries the same "1" + dish key as its dish, so ingredients are found
        // by that key.
        auto ingredient = [&s](const QString& dish, const QString& food, double grams) {
            s.Append();
            s.FieldByName("BH").setAsString("0000000");
            s.FieldByName("原料名称").setAsString(food);
            s.FieldByName("用量").setAsFloat(grams);
            s.FieldByName("关联").setAsString("1" + dish);
            s.Post();
        };
        // Without library files the pick says so and enters nothing.
        for (DbTable* t : {&m, &s}) t->Close();
        for (DbTable* t : {&m, &s}) t->DeleteTable();
        // DBTable_CX holds the rows the pick list shows. Here it holds only dishA.
        ResetListCx(dm->DBTable_CX);
        dm->DBTable_CX.Append();
        dm->DBTable_CX.FieldByName("Name").setAsString(dishA);
        dm->DBTable_CX.Post();
        ModalDriver<TForm_SwList> missing(
            w.get(), [](TForm_SwList& f) { QTest::keyClick(f.DBGrid1, Qt::Key_Return); });
        planUi()->ShowPickList({PickDishes, PickLibraryDishIntoMeal});
        settle();
        ASSERT_TRUE(missing.seen());
        // Exactly one message is shown, and no food is written to the day.
        EXPECT_EQ(sp.texts(), QStringList{"数据文件打开失败，或丢失"});
        EXPECT_TRUE(dayFoods().isEmpty());
        sp.shown.clear();
        // The files are created and opened again, then filled. dishB is appended before dishA.
        for (DbTable* t : {&m, &s}) {
            t->CreateTable();
            t->Open();
        }
        dish(dishB, 80);
        ingredient(dishB, QStringLiteral("西兰花"), 80);
        dish(dishA, 250);
        ingredient(dishA, QStringLiteral("猪肉(瘦)"), 150);
        ingredient(dishA, QStringLiteral("大白菜"), 100);
    }
    // With XZZL 2, the cases expect each ingredient scaled to 100 g of the 250 g dish. Pork goes
    // 150 × 100/250 = 60 and cabbage 100 × 100/250 = 40. With XZZL 1, the library grams enter
    // unchanged.
    ASSERT_TRUE(WriteOptionInteger("CYBase", "CYZL", 100));

    const struct {
        int xzzl;
        const char* pork;
        const char* cabbage;
    } cases[] = {{1, "150", "100"}, {2, "60", "40"}};  // 2: scaled to 100 g of a 250 g dish
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xzzl);
        ASSERT_NO_FATAL_FAILURE(clearDay());
        ASSERT_TRUE(WriteOptionInteger("CYBase", "XZZL", c.xzzl));
        ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
        const Entry milk{bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250};
        ASSERT_NO_FATAL_FAILURE(enter(milk));
        sp.shown.clear();

        // What the dish search leaves for the pick list.
        ResetListCx(dm->DBTable_CX);
        // dishB is row 0 and dishA row 1, so the Down key in the callback picks dishA. The
        // broccoli of dishB must not appear in the day.
        for (const QString& name : {dishB, dishA}) {
            dm->DBTable_CX.Append();
            dm->DBTable_CX.FieldByName("Name").setAsString(name);
            dm->DBTable_CX.Post();
        }
        QString caption;
        ModalDriver<TForm_SwList> pick(w.get(), [&](TForm_SwList& f) {
            caption = f.windowTitle();
            QTest::keyClick(f.DBGrid1, Qt::Key_Down);
            QTest::mouseClick(f.fcImageBtn1, Qt::LeftButton);
        });
        planUi()->ShowPickList({PickDishes, PickLibraryDishIntoMeal});
        settle();
        ASSERT_TRUE(pick.seen());
        EXPECT_EQ(caption, "选择菜肴");

        // The milk entered earlier also ends up linked to dishA, because the picked dish replaces
        // the meal's current dish.
        const QString link = "早餐" + dishA;
        EXPECT_EQ(lines(dayFoods()),
                  lines({"牛奶|250|早餐|" + link, QString("猪肉(瘦)|") + c.pork + "|早餐|" + link,
                         QString("大白菜|") + c.cabbage + "|早餐|" + link}));
        // The filter is cleared so every dish row of the day is counted. Exactly one remains, and
        // it is the picked dish.
        dm->DBTable_MCY0.clearFilter();
        ASSERT_EQ(dm->DBTable_MCY0.RecordCount(), 1);
        dm->DBTable_MCY0.First();
        EXPECT_EQ(dm->DBTable_MCY0.FieldByName("饭菜名称").asString(), dishA);
        EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    }
}

// Dish mode: the second of two rows of one food moves into a dish of
// another meal; exactly that row moves and the day's totals stay.
TEST_F(PickListsTest, MoveTakesExactlyTheChosenRowIntoTheOtherMealsDish) {
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    // Two milk rows of different amounts are entered, so that the move can be checked to take only
    // the second one, which sits at grid row 2.
    for (const Entry& e :
         {Entry{bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250},
          Entry{bf, QStringLiteral("鸡蛋(白皮)"), EntryWay::Button, QStringLiteral("鸡蛋"), 50},
          Entry{bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 100}})
        ASSERT_NO_FATAL_FAILURE(enter(e));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(lc));
    ASSERT_NO_FATAL_FAILURE(
        enter({lc, QStringLiteral("米饭(蒸,籼米)"), EntryWay::Button, QStringLiteral("米饭"), 150}));
    // Clicks FlatButton_0 and reads FPanel_Y2. Its text is the figure that must be the same after
    // the move.
    QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
    settle();
    auto* energy = w->findChild<QLabel*>(QStringLiteral("FPanel_Y2"));
    ASSERT_NE(energy, nullptr);
    const QString dayEnergy = energy->text();
    ASSERT_FALSE(dayEnergy.isEmpty());

    // Back on breakfast, grid row 2 must be the 100 g milk before the move dialog is opened for
    // it.
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_EQ(gridText(2, 0), "牛奶");
    ASSERT_EQ(gridText(2, 1), "100");
    QStringList lunchDishes, breakfastDishes;
    QString before, onMeal, onEmptyMeal, onDish;
    // The flags start at the opposite of what is expected, so a callback that never ran cannot
    // pass by default.
    bool enabledOnMeal = true, enabledOnEmptyMeal = true, stillOpenAfterMealDblClick = false;
    ModalDriver<TForm_SwMove> move(w.get(), [&](TForm_SwMove& f) {
        EXPECT_EQ(f.windowTitle(), "食物移动");
        EXPECT_EQ(f.Label_Name->text(), "牛奶");
        before = f.Label_LB->text();
        // Confirming stays off until a dish node is chosen.
        EXPECT_FALSE(f.fcImageBtn1->isEnabled());
        QStringList meals;
        for (int i = 0; i < f.TreeView1->topLevelItemCount(); ++i)
            meals << f.TreeView1->topLevelItem(i)->text(0);
        EXPECT_EQ(meals, (QStringList{"早餐", "午餐", "晚餐", "早加餐", "午加餐", "晚加餐"}));
        breakfastDishes = dishesOf(f, bf);
        lunchDishes = dishesOf(f, lc);
        // A meal node offers nothing to move into, by click or double click,
        // and the label says why.
        clickNode(f, node(f, QStringLiteral("晚餐")));
        enabledOnEmptyMeal = f.fcImageBtn1->isEnabled();
        onEmptyMeal = f.Label_LB->text();
        clickNode(f, node(f, lc));
        enabledOnMeal = f.fcImageBtn1->isEnabled();
        onMeal = f.Label_LB->text();
        // A double click on a meal node must not close the dialog. Only a dish is a valid target.
        QTest::mouseDClick(f.TreeView1->viewport(), Qt::LeftButton, {},
                           f.TreeView1->visualItemRect(node(f, lc)).center());
        stillOpenAfterMealDblClick = f.isVisible();
        clickNode(f, node(f, lc, QStringLiteral("午餐食谱")));
        onDish = f.Label_LB->text();
        // Confirming with a lunch dish chosen moves the food and closes the dialog.
        QTest::mouseClick(f.fcImageBtn1, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });
    ASSERT_NO_FATAL_FAILURE(openMoveFor(2));
    ASSERT_TRUE(move.seen());
    EXPECT_EQ(before, "将当前食物移到其它菜肴中");
    // The dish the food is in is not offered.
    EXPECT_TRUE(breakfastDishes.isEmpty()) << breakfastDishes.join(",").toStdString();
    EXPECT_EQ(lunchDishes, QStringList{"午餐食谱"});
    EXPECT_FALSE(enabledOnMeal);
    EXPECT_EQ(onMeal, "请选择午餐中的一个菜肴");
    EXPECT_FALSE(enabledOnEmptyMeal);
    EXPECT_EQ(onEmptyMeal, "晚餐中没有可移入的菜肴");
    EXPECT_TRUE(stillOpenAfterMealDblClick);
    EXPECT_EQ(onDish, "午餐食谱");

    // The day is rewritten grouped by meal: the moved row now with lunch.
    EXPECT_EQ(lines(dayFoods()),
              lines({"牛奶|250|早餐|早餐早餐食谱", "鸡蛋(白皮)|50|早餐|早餐早餐食谱",
                     "牛奶|100|午餐|午餐午餐食谱", "米饭(蒸,籼米)|150|午餐|午餐午餐食谱"}));
    EXPECT_EQ(w->Panel_CB->text(), "全日");
    // Moving a food between meals does not change the whole day's total.
    EXPECT_EQ(energy->text(), dayEnergy);
    EXPECT_EQ(ReadOptionString("SotraOption", "SaveAlter0"), "1");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// List mode offers every named dish; its own meal's is refused, a table that
// cannot write leaves the food where it was, and the next try moves it.
TEST_F(PickListsTest, MoveRefusesTheOwnMealAndSurvivesAFailedWrite) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(
        enter({bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250}));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(lc));
    ASSERT_NO_FATAL_FAILURE(
        enter({lc, QStringLiteral("米饭(蒸,籼米)"), EntryWay::Button, QStringLiteral("米饭"), 150}));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    // A snapshot of the day, used to prove that the refusal and the failed write leave every row
    // unchanged.
    const QStringList day = dayFoods();
    sp.shown.clear();

    QStringList ownMeal, afterRefusal, afterFailure;
    bool openAfterRefusal = false, openAfterFailure = false;
    ModalDriver<TForm_SwMove> first(w.get(), [&](TForm_SwMove& f) {
        ownMeal = dishesOf(f, bf);
        // List mode offers the breakfast dish. Confirming into it is refused with a message, and
        // the dialog stays open.
        clickNode(f, node(f, bf, QStringLiteral("早餐食谱**")));
        QTest::mouseClick(f.fcImageBtn1, Qt::LeftButton);
        afterRefusal = sp.texts();
        openAfterRefusal = f.isVisible();
        sp.shown.clear();
        // The write failure is on only for this one confirm, so the later steps write normally.
        dbSetWriteFailure(true);
        clickNode(f, node(f, lc, QStringLiteral("午餐食谱**")));
        QTest::mouseClick(f.fcImageBtn1, Qt::LeftButton);
        dbSetWriteFailure(false);
        afterFailure = sp.texts();
        openAfterFailure = f.isVisible();
        // Closes the dialog without moving anything.
        QTest::mouseClick(f.fcImageBtn_Del, Qt::LeftButton);
    });
    ASSERT_NO_FATAL_FAILURE(openMoveFor(0));
    ASSERT_TRUE(first.seen());
    EXPECT_EQ(ownMeal, QStringList{"早餐食谱**"});
    EXPECT_EQ(afterRefusal, QStringList{"不能将食物转移到当前餐别中。"});
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_TRUE(afterFailure.join("|").contains("磁盘错误")) << afterFailure.join("|").toStdString();
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(lines(dayFoods()), lines(day));

    sp.shown.clear();
    // On the second try a double click on the lunch dish moves the food without the confirm
    // button.
    ModalDriver<TForm_SwMove> second(w.get(), [&](TForm_SwMove& f) {
        QTreeWidgetItem* target = node(f, lc, QStringLiteral("午餐食谱**"));
        ASSERT_NE(target, nullptr);
        QTest::mouseDClick(f.TreeView1->viewport(), Qt::LeftButton, {},
                           f.TreeView1->visualItemRect(target).center());
    });
    // Breakfast is chosen again so that grid row 0 is the milk.
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(openMoveFor(0));
    ASSERT_TRUE(second.seen());
    // Both foods now belong to lunch, linked to "午餐午餐食谱**".
    EXPECT_EQ(lines(dayFoods()),
              lines({"牛奶|250|午餐|午餐午餐食谱**", "米饭(蒸,籼米)|150|午餐|午餐午餐食谱**"}));
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

}  // namespace
