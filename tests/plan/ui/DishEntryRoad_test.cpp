// The docked dish entry window on the shipped sample library: listing by
// category, entering a dish at its own or a set total, the refusals, and a
// library dish against the same foods entered by hand.
#include <QCheckBox>
#include <QProgressBar>
#include <QTimer>

#include "support/EntryRoadFixture.h"
#include "support/ModalDriver.h"
#include "core/TableLayouts.h"
#include "plan/ui/TForm_YYCyName.h"
#include "platform/DbFilter.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"

namespace {

// One expected food grid row: the name and the amount are kept as the grid's own text, so an
// amount such as "2.5" or "150" is compared exactly as shown, not as a number.
struct Ingredient {
    QString food;
    QString amount;  // as the food grid shows it
};

// The helpers find the docked dish window as the main window's child named Form_YYCyName; panel()
// is null until openDishEntry has opened it, and the helpers below dereference it, so they run
// only after that.
class DishEntryRoad : public EntryRoadFixture {
protected:
    TForm_YYCyName* dishWindow() { return w->findChild<TForm_YYCyName*>(QStringLiteral("Form_YYCyName")); }
    DishEntryPanel* panel() { return dishWindow() ? dishWindow()->panel : nullptr; }

    // Dish mode, the meal, then 录入菜肴.
    void openDishEntry(const QString& meal) {
        // Order matters: dish mode, then the meal, then 录入菜肴; each step settles before the next
        // check.
        ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(meal));
        QTest::mouseClick(w->Btn_LRcy, Qt::LeftButton);
        settle();
        // shown() is streamed on failure, so any message box text that came up instead of the
        // window is reported.
        ASSERT_NE(dishWindow(), nullptr) << shown();
        ASSERT_TRUE(dishWindow()->isVisible());
    }
    // Column 0 of each row in display order, so the comparisons below also check the order of the
    // dishes.
    QStringList listed() {
        QStringList names;
        for (int r = 0; r < panel()->StringGrid1->rowCount(); ++r) names << panel()->StringGrid1->item(r, 0)->text();
        return names;
    }
    // Only visible buttons are matched, and the first match returns; with no match, FAIL records a
    // fatal failure that the caller's ASSERT_NO_FATAL_FAILURE stops on.
    void clickCategory(const QString& caption) {
        for (QPushButton* b : panel()->FSButton)
            if (b->isVisible() && b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                settle();
                return;
            }
        FAIL() << "no button " << caption.toStdString();
    }
    // Clicks the dish in the list (all dishes shown first).
    void pickDish(const QString& dish) {
        // Button 16 is pressed first so that every dish is listed and the target is found whatever
        // category was left chosen.
        QTest::mouseClick(panel()->FSButton[16], Qt::LeftButton);
        settle();
        // indexOf gives -1 when the dish is absent; the int cast keeps the comparison signed.
        const int row = int(listed().indexOf(dish));
        ASSERT_GE(row, 0) << dish.toStdString() << " not listed";
        QTableWidgetItem* item = panel()->StringGrid1->item(row, 0);
        // Scrolling first keeps visualItemRect inside the viewport; otherwise the click could land
        // off the item.
        panel()->StringGrid1->scrollToItem(item);
        QTest::mouseClick(panel()->StringGrid1->viewport(), Qt::LeftButton, {},
                          panel()->StringGrid1->visualItemRect(item).center());
        settle();
        // Checks the panel's own selection, not only the grid's current row.
        ASSERT_EQ(panel()->entry().selectedName(), dish);
    }
    // Clicked only when unticked, because a click toggles the box; once it is ticked, xpCheckBox1
    // must be clear, since the two exclude each other. The edit is cleared so the typed total does
    // not follow an old one.
    void chooseSetTotal(const QString& text) {
        if (!panel()->xpCheckBox2->isChecked()) QTest::mouseClick(panel()->xpCheckBox2, Qt::LeftButton);
        ASSERT_TRUE(panel()->xpCheckBox2->isChecked());
        ASSERT_FALSE(panel()->xpCheckBox1->isChecked());
        panel()->CalcEdit1->clear();
        typeText(panel()->CalcEdit1, text);
    }
    void pressEnter() {
        QTest::mouseClick(panel()->Btn_Enter, Qt::LeftButton);
        settle();
    }
    // The food grid's rows (the foods of the current dish).
    QList<Ingredient> foodRows() {
        QList<Ingredient> rows;
        QAbstractItemModel* m = w->DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (!gridText(r, 0).isEmpty()) rows.append({gridText(r, 0), gridText(r, 1)});
        return rows;
    }
    int dishRows() { return w->DBGrid_M->model()->rowCount(); }
    QStringList page0() {
        QStringList texts;
        for (int n = 1; n <= 38; ++n) {
            auto* l = w->findChild<QLabel*>(QStringLiteral("FPanel_Y%1").arg(n));
            texts << (l ? l->text() : QStringLiteral("<none>"));
        }
        return texts;
    }
    // Changes one row of the shipped dish-name list before the window opens.
    void setListedTotal(const QString& dish, std::optional<double> total) {
        // Writes through the table layer to the name list in the test folder before the window
        // reads it; a null total stores an empty value, which is not the same as 0.
        DbTable t;
        applyLayout(t, UserCYNameTable());
        t.setFolder(tf.path(QStringLiteral("SdbFile/")));
        t.setTableName(QStringLiteral("UserCYName.Dat"));
        t.Open();
        // Locate must succeed; otherwise the edit would change whatever row is current.
        ASSERT_TRUE(t.Locate(QStringLiteral("Name"), dish));
        t.Edit();
        if (total)
            t.FieldByName(QStringLiteral("总量")).setAsFloat(*total);
        else
            t.FieldByName(QStringLiteral("总量")).setValue(QVariant());
        t.Post();
        t.Close();
    }
};

TEST_F(DishEntryRoad, ListsTheShippedLibraryByCategory) {
    ASSERT_NO_FATAL_FAILURE(openDishEntry(QStringLiteral("午餐")));
    // The shipped captions, closed up on the first buttons.
    QStringList captions;
    // Only the first 16 buttons carry categories; button 16 is the one pickDish presses to show
    // every dish.
    for (int i = 0; i < 16; ++i)
        if (panel()->FSButton[i]->isVisible()) captions << panel()->FSButton[i]->text();
    EXPECT_EQ(captions, (QStringList{"面点主食类", "荤菜类", "素菜类", "荤素菜类", "冷菜类", "汤煲类", "特色菜",
                                     "粥羹类", "药膳类", "其它"}));
    EXPECT_GE(listed().size(), 30);

    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    EXPECT_EQ(listed(), (QStringList{"红烧肉", "清蒸鲈鱼", "葱爆羊肉", "糖醋排骨", "麻婆豆腐"}));
    EXPECT_EQ(panel()->Label_Count->text(), "荤菜类: 5 种");
    // 1 is the position of 荤菜类 among the shown captions, counting from 0.
    EXPECT_EQ(shownDay().currentDishCategory, 1);
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("粥羹类")));
    EXPECT_EQ(listed(), (QStringList{"小米粥", "绿豆粥", "南瓜粥"}));
    // The first dish stands selected with its own total.
    EXPECT_EQ(panel()->entry().selectedName(), "小米粥");
    EXPECT_EQ(panel()->Panel_SJZL->text(), "500");

    // Closed and opened again: the category stays chosen for the run.
    QTest::mouseClick(panel()->Btn_Close, Qt::LeftButton);
    settle();
    // The closed window is deleted later; sending the deferred deletes makes findChild return null
    // before the reopen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    ASSERT_EQ(dishWindow(), nullptr);
    QTest::mouseClick(w->Btn_LRcy, Qt::LeftButton);
    settle();
    ASSERT_NE(dishWindow(), nullptr) << shown();
    // Reopened, the list comes back on the category chosen before the close.
    EXPECT_EQ(listed(), (QStringList{"小米粥", "绿豆粥", "南瓜粥"}));
    EXPECT_EQ(panel()->Label_Count->text(), "粥羹类: 3 种");

    // Typed into the focused box, Enter searches; the count follows the hits.
    QTest::mouseClick(panel()->Edit1, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), panel()->Edit1);
    typeText(QApplication::focusWidget(), QStringLiteral("豆腐"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(listed(), (QStringList{"麻婆豆腐", "小葱拌豆腐"}));
    // The count label follows the number of search hits: 2 here, 0 for the search below.
    EXPECT_EQ(panel()->Label_Count->text(), "“豆腐”: 2 种");
    panel()->Edit1->clear();
    typeText(panel()->Edit1, QStringLiteral("比萨"));
    QTest::keyClick(panel()->Edit1, Qt::Key_Return);
    settle();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(sp.texts(), QStringList{" 没有此菜肴"});
    EXPECT_EQ(panel()->Label_Count->text(), "“比萨”: 0 种");
}

// The modal window: Enter in the search box searches once and shows the
// hits (no button of the window takes the Enter as well).
TEST_F(DishEntryRoad, ModalWindowSearchesOnEnter) {
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    QStringList hits;
    QString count, emptyCount;
    QStringList messages;
    // The lambda drives the modal TForm_CYName while it is open; it records its results into the
    // outer variables, and they are checked after DBGrid_MEditButtonClick returns.
    ModalDriver<TForm_CYName> drive(w.get(), [&](TForm_CYName& f) {
        DishEntryPanel* p = f.panel;
        // The window manager's part: the new window becomes the active one.
        QApplication::setActiveWindow(&f);
        EXPECT_EQ(QApplication::focusWidget(), p->Edit1);
        typeText(QApplication::focusWidget(), QStringLiteral("豆腐"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        for (int r = 0; r < p->StringGrid1->rowCount(); ++r) hits << p->StringGrid1->item(r, 0)->text();
        count = p->Label_Count->text();
        p->Edit1->setFocus();
        p->Edit1->clear();
        typeText(p->Edit1, QStringLiteral("比萨"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        messages = sp.texts();
        emptyCount = p->Label_Count->text();
        EXPECT_TRUE(f.isVisible());
        // Closing from inside ends the modal window so that DBGrid_MEditButtonClick can return.
        QTest::mouseClick(p->Btn_Close, Qt::LeftButton);
    });
    planUi()->DBGrid_MEditButtonClick();
    settle();
    ASSERT_TRUE(drive.seen());
    EXPECT_EQ(hits, (QStringList{"麻婆豆腐", "小葱拌豆腐"}));
    // The modal window words and spaces its count unlike the docked panel at 362, so each is
    // checked on its own.
    EXPECT_EQ(count, "  “豆腐”:  2 种菜肴");
    EXPECT_EQ(messages, QStringList{"没有这种菜肴"});
    EXPECT_EQ(emptyCount, "  “比萨”:  0 种菜肴");
}

TEST_F(DishEntryRoad, SetTotalScalesTheIngredientsAndASecondEntryIsRefused) {
    ASSERT_NO_FATAL_FAILURE(openDishEntry(QStringLiteral("午餐")));
    // Worked: the five foods total 1100 g (300 + 190 + 5 + 5 + 600); a set total of 550 gives the
    // factor 0.5, hence 150, 95, 2.5, 2.5 and 300.
    ASSERT_NO_FATAL_FAILURE(pickDish(QStringLiteral("冬瓜排骨汤")));
    EXPECT_EQ(panel()->Panel_SJZL->text(), "1100");
    EXPECT_EQ(panel()->CalcEdit1->text(), "100");  // CYZL
    ASSERT_NO_FATAL_FAILURE(chooseSetTotal(QStringLiteral("550")));
    pressEnter();
    ASSERT_TRUE(sp.shown.isEmpty()) << shown();
    ASSERT_EQ(dishRows(), 1);
    EXPECT_EQ(w->DBGrid_M->model()->index(0, 0).data().toString(), "冬瓜排骨汤");
    const QList<Ingredient> rows = foodRows();
    const QList<std::pair<QString, QString>> want = {{"冬瓜", "150"}, {"猪排骨", "95"}, {"姜", "2.5"},
                                                       {"食盐", "2.5"}, {"矿泉水", "300"}};
    ASSERT_EQ(rows.size(), want.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].food, want[i].first);
        EXPECT_EQ(rows[i].amount, want[i].second) << rows[i].food.toStdString();
    }
    // The set total stays for the same dish, and the choice is kept.
    EXPECT_EQ(panel()->CalcEdit1->text(), "550");
    // The stored option reads 2 while the set total is chosen and 1 after unticking, so the choice
    // outlives the window.
    EXPECT_EQ(ReadOptionInteger("CYBase", "XZZL", 0), 2);
    // Unticking 设定总量 ticks 实际总量, and that is what is kept.
    QTest::mouseClick(panel()->xpCheckBox2, Qt::LeftButton);
    EXPECT_TRUE(panel()->xpCheckBox1->isChecked());
    EXPECT_EQ(ReadOptionInteger("CYBase", "XZZL", 0), 1);

    pressEnter();
    // The same dish in the same meal is refused, and the dish grid keeps its one row.
    EXPECT_EQ(sp.texts().value(0), "在午餐中已有相同的菜肴名称，不能重复录入。");
    EXPECT_EQ(dishRows(), 1);

    // Another meal takes it; another dish resets the set total.
    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("晚餐")));
    ASSERT_NO_FATAL_FAILURE(pickDish(QStringLiteral("米饭")));
    // Another dish brings the edit back to 100, the value shown at the first pick.
    EXPECT_EQ(panel()->CalcEdit1->text(), "100");
    ASSERT_TRUE(panel()->xpCheckBox1->isChecked());
    pressEnter();
    ASSERT_TRUE(sp.shown.isEmpty()) << shown();
    ASSERT_EQ(foodRows().size(), 1);
    // Under 实际总量 the library amount is entered unscaled.
    EXPECT_EQ(foodRows()[0].amount, "150");  // the library amount as stored
}

TEST_F(DishEntryRoad, FactorsRoundEachAmountToOneDecimal) {
    // 番茄蛋花汤: 150 + 50 + 3 + 2 + 300 = 505 g.
    struct Case {
        const char* what;
        const char* meal;
        const char* setTotal;
        QStringList amounts;
    } cases[] = {
        {"factor 0.4", "早餐", "202", {"60", "20", "1.2", "0.8", "120"}},
        {"factor 0.5", "午餐", "252.5", {"75", "25", "1.5", "1", "150"}},
    };
    ASSERT_NO_FATAL_FAILURE(openDishEntry(QStringLiteral("早餐")));
    // Each case takes another meal, because the same dish twice in one meal is refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(chooseMeal(QString::fromUtf8(c.meal)));
        ASSERT_NO_FATAL_FAILURE(pickDish(QStringLiteral("番茄蛋花汤")));
        ASSERT_NO_FATAL_FAILURE(chooseSetTotal(QString::fromUtf8(c.setTotal)));
        pressEnter();
        ASSERT_TRUE(sp.shown.isEmpty()) << shown();
        QStringList amounts;
        for (const Ingredient& i : foodRows()) amounts << i.amount;
        EXPECT_EQ(amounts, c.amounts);
    }
}

TEST_F(DishEntryRoad, RefusesABadSetTotalAndAZeroDishTotal) {
    // 米饭 gets a total of 0 and 馒头 none at all, both before the window reads the list.
    ASSERT_NO_FATAL_FAILURE(setListedTotal(QStringLiteral("米饭"), 0.0));
    ASSERT_NO_FATAL_FAILURE(setListedTotal(QStringLiteral("馒头"), std::nullopt));
    ASSERT_NO_FATAL_FAILURE(openDishEntry(QStringLiteral("午餐")));
    const QString badTotal = QStringLiteral("设定总量必须大于零，请重新输入。");
    // Zero, empty, negative and non-numeric input all give the same message and add no dish; the
    // dish is picked again on each pass.
    for (const char* text : {"0", "", "-50", "abc"}) {
        SCOPED_TRACE(text);
        sp.shown.clear();
        ASSERT_NO_FATAL_FAILURE(pickDish(QStringLiteral("小米粥")));
        ASSERT_NO_FATAL_FAILURE(chooseSetTotal(QString::fromUtf8(text)));
        pressEnter();
        EXPECT_EQ(sp.texts().value(0), badTotal);
        EXPECT_EQ(dishRows(), 0);
    }

    // The zero test reads the chosen dish's own row, wherever a search left
    // the list table (here on its last row, a dish with a total).
    QTest::mouseClick(panel()->xpCheckBox1, Qt::LeftButton);
    for (const char* dish : {"米饭", "馒头"}) {
        SCOPED_TRACE(dish);
        sp.shown.clear();
        panel()->Edit1->clear();
        // Only the first character is searched, so several dishes are listed and the table is left
        // on another row; setCurrentCell then selects the dish by its index.
        typeText(panel()->Edit1, QString::fromUtf8(dish).left(1));
        QTest::keyClick(panel()->Edit1, Qt::Key_Return);
        settle();
        const int row = int(listed().indexOf(QString::fromUtf8(dish)));
        ASSERT_GE(row, 0);
        panel()->StringGrid1->setCurrentCell(row, 0);
        pressEnter();
        // Only the start of the message is compared.
        EXPECT_TRUE(sp.texts().value(0).startsWith("此菜肴总量为零，数据异常不能录入。")) << shown();
        EXPECT_EQ(dishRows(), 0);
    }
}

TEST_F(DishEntryRoad, AMissingLibraryGivesAMessage) {
    // The library file goes before the window opens; the list still fills from the name list, as
    // pickDish shows, but entering must fail.
    ASSERT_TRUE(QFile::remove(tf.path(QStringLiteral("CYLib/CYBaseM.dat"))));
    ASSERT_NO_FATAL_FAILURE(openDishEntry(QStringLiteral("午餐")));
    ASSERT_NO_FATAL_FAILURE(pickDish(QStringLiteral("米饭")));
    pressEnter();
    EXPECT_EQ(sp.texts().value(0), "菜肴库打开失败，不能录入菜肴。");
    EXPECT_EQ(dishRows(), 0);
    // The window still works: the next dish is refused the same way, not with a table error.
    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(pickDish(QStringLiteral("馒头")));
    pressEnter();
    // shown() equals this one message exactly, so no other error was shown alongside it.
    EXPECT_EQ(shown(), "菜肴库打开失败，不能录入菜肴。");
}

TEST_F(DishEntryRoad, AFailedWriteLeavesTheDayAndTheWindowWorking) {
    ASSERT_NO_FATAL_FAILURE(openDishEntry(QStringLiteral("午餐")));
    ASSERT_NO_FATAL_FAILURE(pickDish(QStringLiteral("番茄炒蛋")));
    // The failure is on only around the press, so the retry at 534 can write.
    dbSetWriteFailure(true);
    pressEnter();
    dbSetWriteFailure(false);
    EXPECT_EQ(shown(), "磁盘错误！");
    EXPECT_EQ(dishRows(), 0);
    EXPECT_TRUE(foodRows().isEmpty());
    // After the failure the progress bar is hidden again.
    EXPECT_FALSE(panel()->ProgressBar1->isVisible());

    sp.shown.clear();
    pressEnter();
    ASSERT_TRUE(sp.shown.isEmpty()) << shown();
    EXPECT_EQ(dishRows(), 1);
    // Pressed again with nothing else changed, the same dish enters with its five foods.
    EXPECT_EQ(foodRows().size(), 5);
}

TEST_F(DishEntryRoad, ADamagedDishListGivesAMessage) {
    // 4096 bytes of 'x' replace the name list, so it cannot be read as a table.
    QFile f(tf.path(QStringLiteral("SdbFile/UserCYName.Dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
    f.close();
    ASSERT_NO_FATAL_FAILURE(openDishEntry(QStringLiteral("午餐")));
    EXPECT_EQ(shown(), "菜肴库打开失败，不能录入菜肴。");
    EXPECT_TRUE(listed().isEmpty());
    sp.shown.clear();
    // A category pressed on the empty list, then Enter with no dish chosen: no message and no row.
    QTest::mouseClick(panel()->FSButton[1], Qt::LeftButton);
    pressEnter();
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();  // no dish: nothing to say
    EXPECT_EQ(dishRows(), 0);
}

TEST_F(DishEntryRoad, ALibraryDishTotalsAsItsFoodsEnteredByHand) {
    ASSERT_NO_FATAL_FAILURE(openDishEntry(QStringLiteral("午餐")));
    ASSERT_NO_FATAL_FAILURE(pickDish(QStringLiteral("番茄炒蛋")));
    pressEnter();
    ASSERT_TRUE(sp.shown.isEmpty()) << shown();
    ASSERT_EQ(foodRows().size(), 5);
    // A snapshot of labels FPanel_Y1 to FPanel_Y38; index 1 is FPanel_Y2.
    const QStringList fromLibrary = page0();
    EXPECT_NE(fromLibrary.value(1), "");  // energy

    // The next day, the same foods one by one.
    QTest::mouseClick(panel()->Btn_Close, Qt::LeftButton);
    settle();
    // Tab 1 is another day, so page 0 there counts only the foods entered by hand below.
    QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(1).center());
    settle();
    ASSERT_EQ(shownDay().currentTab, 1);
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    // The same five foods as the library dish: 200 + 100 + 10 + 5 + 2 = 317 g; equal snapshots
    // show that the library dish totals as these foods.
    const Entry foods[] = {
        {"午餐", "番茄", EntryWay::Button, "番茄", 200},
        {"午餐", "鸡蛋(红皮)", EntryWay::Button, "鸡蛋", 100},
        {"午餐", "大豆油", EntryWay::Button, "大豆油", 10},
        {"午餐", "白砂糖", EntryWay::Button, "白砂糖", 5},
        {"午餐", "食盐", EntryWay::Button, "食盐", 2},
    };
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    for (const Entry& e : foods) ASSERT_NO_FATAL_FAILURE(enter(e));
    EXPECT_EQ(page0(), fromLibrary);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(DishEntryRoad, ModalWindowFromTheDishGridEntersAndClosesUnlessContinuous) {
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    // Picks a dish in the open modal window and presses 选定; closes it when asked.
    auto pick = [this](const QString& dish, bool continuous, bool closeAfter, QString* values) {
        // The zero-delay timer is set before DBGrid_MEditButtonClick, so it fires inside the modal
        // window's loop and finds it as the active modal widget.
        QTimer::singleShot(0, [=, this] {
            auto* f = qobject_cast<TForm_CYName*>(QApplication::activeModalWidget());
            if (!f) {
                ADD_FAILURE() << "no modal dish window";
                return;
            }
            DishEntryPanel* p = f->panel;
            if (continuous) p->CheckBox_LX->setChecked(true);
            QTest::mouseClick(p->FSButton[16], Qt::LeftButton);
            for (int r = 0; r < p->StringGrid1->rowCount(); ++r)
                if (p->StringGrid1->item(r, 0)->text() == dish) {
                    QTableWidgetItem* item = p->StringGrid1->item(r, 0);
                    p->StringGrid1->scrollToItem(item);
                    QTest::mouseClick(p->StringGrid1->viewport(), Qt::LeftButton, {},
                                      p->StringGrid1->visualItemRect(item).center());
                }
            // Both values are read before 选定 and joined by '/' for the check below.
            if (values) *values = p->DBText_Y[0]->text() + u'/' + p->Lab[0]->text();
            QTest::mouseClick(p->Btn_Enter, Qt::LeftButton);
            if (continuous) {
                // With continuous entry the window stays open after Enter and shows Label_Done.
                EXPECT_TRUE(f->isVisible() && f->Label_Done->isVisible());
            }
            if (closeAfter && f->isVisible()) QTest::mouseClick(p->Btn_Close, Qt::LeftButton);
            // reject ends the modal loop if neither Enter nor the close button did.
            if (f->isVisible()) f->reject();  // never leave the test waiting
        });
        planUi()->DBGrid_MEditButtonClick();
        settle();
    };
    QString values;
    pick(QStringLiteral("小米粥"), false, false, &values);
    ASSERT_TRUE(sp.shown.isEmpty()) << shown();
    ASSERT_EQ(dishRows(), 1);
    ASSERT_EQ(foodRows().size(), 1);
    EXPECT_EQ(foodRows()[0].amount, "500");
    // 500 g of the dish stored; the second value is for CYZL 100 g: a fifth of it.
    const QStringList parts = values.split(u'/');
    ASSERT_EQ(parts.size(), 2);
    EXPECT_NEAR(parts[1].toDouble(), parts[0].toDouble() / 5, 0.5) << values.toStdString();
    EXPECT_GT(parts[0].toDouble(), 0);

    pick(QStringLiteral("南瓜粥"), true, true, nullptr);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    // The continuous pick still adds exactly one dish, the second row.
    EXPECT_EQ(dishRows(), 2);
}

}  // namespace
