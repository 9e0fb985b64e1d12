// The quick lists from the running window: "速录食物" docks the eight lists
// and enters picked foods one after another; the food grid's name button
// opens the modal "快速录入窗口" whose "连续录入" keeps it open; names are
// deleted from their list files; a food found by a typed fragment joins its list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>

#include "core/BusyMarks.h"
#include "library/ui/TForm_SWIn.h"
#include "support/EntryRoadFixture.h"
#include "plan/ui/TForm_QSwlr.h"
#include "plan/ui/TForm_YYQSwlr.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_meals.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/TextCodec.h"

namespace {

// Adds lookups for the two quick-entry windows, a reader for the list files on disk and a cell
// picker that uses real mouse events, so the windows' own click handlers run instead of setters.
class QuickEntryRoadTest : public EntryRoadFixture {
protected:
    // The lookup is by object name under the main window, so it finds a closed form until its
    // deferred deletion runs; tests flush DeferredDelete before expecting null.
    TForm_YYQSwlr* docked() { return w->findChild<TForm_YYQSwlr*>(QStringLiteral("Form_YYQSwlr")); }
    TForm_QSwlr* modal() { return w->findChild<TForm_QSwlr*>(QStringLiteral("Form_QSwlr")); }
    // Reads SdbFile/QLr<k>.txt as GBK, turns CRLF into LF and splits on LF, dropping only the
    // empty piece after a final line end; "a\r\nb\r\n" gives [a, b], an empty file gives [] and
    // inner blank lines are kept.
    QStringList listFile(int k) {
        QString text = fromGbk(tf.read(QStringLiteral("SdbFile/QLr%1.txt").arg(k)));
        text.replace("\r\n", "\n");
        QStringList lines = text.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    // Clicks the 速录食物 button; a failed ASSERT only leaves this helper, which is why callers wrap
    // it in ASSERT_NO_FATAL_FAILURE.
    void openDocked() {
        QTest::mouseClick(w->Btn_SLsw, Qt::LeftButton);
        settle();
        ASSERT_NE(docked(), nullptr) << shown();
        ASSERT_TRUE(docked()->isVisible());
    }
    // Clicks the cell of `name` in list `column`.
    void pick(QTableWidget* grid, int column, const QString& name, bool doubleClick = false) {
        // Stays -1 if the name is absent; with duplicates the last matching row wins.
        int row = -1;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, column) && grid->item(r, column)->text() == name) row = r;
        ASSERT_GE(row, 0) << name.toStdString() << " not in column " << column;
        QTableWidgetItem* item = grid->item(row, column);
        // Scrolling first keeps the item's rectangle inside the viewport, so the click lands on
        // the item.
        grid->scrollToItem(item);
        const QPoint at = grid->visualItemRect(item).center();
        // The single click makes the cell current; the optional double click follows at the same
        // point.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        if (doubleClick) QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        // Confirms the click hit the intended cell, not a neighbour.
        ASSERT_EQ(grid->currentRow(), row);
        ASSERT_EQ(grid->currentColumn(), column);
    }
    // Joins columns 0, 1 and 6 (name, amount, meal), so an unfilled row reads "||".
    QStringList gridNames() {
        QStringList out;
        for (int r = 0; r < w->DBGrid1->model()->rowCount(); ++r)
            out << gridText(r, 0) + "|" + gridText(r, 1) + "|" + gridText(r, 6);
        return out;
    }
};

TEST_F(QuickEntryRoadTest, DockedListsEnterFoodsOneAfterAnother) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
    // The quick lists take the place of the docked food entry window.
    ASSERT_NO_FATAL_FAILURE(openEntryWindow());
    // Opening the lists closes the docked entry window; the flush below lets entryWindow() report
    // null.
    ASSERT_NO_FATAL_FAILURE(openDocked());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(entryWindow(), nullptr);
    TForm_YYQSwlr* f = docked();
    EXPECT_TRUE(w->Panel_SWLR->isVisible());
    // While the lists are docked, the quick-list add item is disabled and the entry-window item
    // stays enabled.
    EXPECT_FALSE(w->menuItem(QStringLiteral("N2_AddQSW"))->isEnabled());
    EXPECT_TRUE(w->menuItem(QStringLiteral("N2_AddSW"))->isEnabled());
    QTableWidget* g = f->StringGrid1;
    ASSERT_EQ(g->columnCount(), 8);
    EXPECT_EQ(g->horizontalHeaderItem(2)->text(), QStringLiteral("蔬菜类2 （茄果瓜菜）"));
    // The row count is the longest list but at least 20: lists of 12 and 35 lines give 35 rows,
    // and lists all under 20 give 20.
    int longest = 20;
    for (int k = 1; k <= 8; ++k) longest = std::max(longest, int(listFile(k).size()));
    EXPECT_EQ(g->rowCount(), longest);

    // The button, then a double click, then Enter in the grid.
    ASSERT_NO_FATAL_FAILURE(pick(g, 2, QStringLiteral("番茄")));
    // fcImageBtn1 enters the current cell's food, then the amount is typed as for a button entry.
    QTest::mouseClick(f->fcImageBtn1, Qt::LeftButton);
    settle();
    ASSERT_NO_FATAL_FAILURE(typeAmount({QStringLiteral("早餐"), QStringLiteral("番茄"), EntryWay::Button, {}, 60}));
    ASSERT_NO_FATAL_FAILURE(pick(g, 2, QStringLiteral("黄瓜"), true));
    settle();
    ASSERT_NO_FATAL_FAILURE(typeAmount({QStringLiteral("早餐"), QStringLiteral("黄瓜"), EntryWay::Button, {}, 70}));
    ASSERT_NO_FATAL_FAILURE(pick(g, 2, QStringLiteral("茄子")));
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Return);
    settle();
    ASSERT_NO_FATAL_FAILURE(typeAmount({QStringLiteral("早餐"), QStringLiteral("茄子"), EntryWay::Button, {}, 80}));
    QStringList rows = gridNames();
    rows.removeAll("||");  // the next entry's empty row
    // Rows follow the order of entry.
    EXPECT_EQ(rows, (QStringList{"番茄|60|早餐", "黄瓜|70|早餐", "茄子|80|早餐"}));

    // 关闭 folds the panel away; 速录食物 docks the lists again.
    QTest::mouseClick(f->fcImageBtn2, Qt::LeftButton);
    // fcImageBtn2 closes the docked lists.
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(docked(), nullptr);
    EXPECT_FALSE(w->Panel_SWLR->isVisible());
    // Closing restores the status bar, the ellipsis on the name column and clears the
    // DishRenameOff busy mark.
    EXPECT_TRUE(w->StatusBarPro1->isVisible());
    EXPECT_TRUE(w->DBGrid1->property("ellipsisColumn0").toBool());
    EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
    ASSERT_NO_FATAL_FAILURE(openDocked());
    // No message box was shown anywhere in the run.
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(QuickEntryRoadTest, DockedEnterWithWholeDayWarnsAndEntersNothing) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
    ASSERT_NO_FATAL_FAILURE(openDocked());
    // Switching to the whole day after docking must block entry from the lists.
    QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
    settle();
    const QStringList before = gridNames();
    ASSERT_NO_FATAL_FAILURE(pick(docked()->StringGrid1, 2, QStringLiteral("番茄")));
    QTest::mouseClick(docked()->fcImageBtn1, Qt::LeftButton);
    settle();
    EXPECT_TRUE(sp.showedText(QStringLiteral("不能在餐别为“全日”时"))) << shown();
    // The warning is the only effect; the food grid is unchanged.
    EXPECT_EQ(gridNames(), before);
}

TEST_F(QuickEntryRoadTest, DeletingNamesRewritesTheListFile) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    ASSERT_NO_FATAL_FAILURE(openDocked());
    QTableWidget* g = docked()->StringGrid1;
    const QStringList before = listFile(3);
    ASSERT_GE(before.size(), 5);
    g->setCurrentCell(3, 2);
    auto* del = docked()->findChild<QAction*>(QStringLiteral("N2"));
    auto* askDel = docked()->findChild<QAction*>(QStringLiteral("N6"));
    ASSERT_TRUE(del && askDel);

    // Asked and refused: nothing changes.
    sp.buttonAnswers = {MbNo};
    // N6 asks first and deletes nothing on 否; N2 deletes without asking.
    askDel->trigger();
    EXPECT_TRUE(sp.showedText(QStringLiteral("要删除“") + before[3] + QStringLiteral("”吗？"))) << shown();
    EXPECT_EQ(listFile(3), before);

    // The plain 删除 takes line 3 (from 0) and the column follows the file.
    del->trigger();
    QStringList want = before;
    want.removeAt(3);
    EXPECT_EQ(listFile(3), want);
    EXPECT_EQ(g->item(3, 2)->text(), before[4]);

    // An empty cell.
    g->setCurrentCell(g->rowCount() - 1, 2);
    del->trigger();
    EXPECT_TRUE(sp.showedText(QStringLiteral("没有选定所要删除的食物名称！")));
    EXPECT_EQ(listFile(3), want);
}

TEST_F(QuickEntryRoadTest, MissingListFileKeepsTheOtherColumns) {
    // List 5 fills column 4.
    ASSERT_TRUE(QFile::remove(tf.path("SdbFile/QLr5.txt")));
    const QStringList first = listFile(1);
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
    ASSERT_NO_FATAL_FAILURE(openDocked());
    QTableWidget* g = docked()->StringGrid1;
    EXPECT_TRUE(sp.showedText(QStringLiteral("文件QLr5.txt丢失!"))) << shown();
    // The rows still come from the remaining lists, at least 20.
    EXPECT_EQ(g->rowCount(), std::max<int>(20, int(first.size())));
    EXPECT_EQ(g->item(0, 0)->text(), first[0]);
    EXPECT_EQ(g->item(int(first.size()) - 1, 0)->text(), first.last());
    // The missing list's column has no items at all (null, not empty text), while column 5 is
    // still filled.
    EXPECT_EQ(g->item(0, 4), nullptr);
    EXPECT_FALSE(g->item(0, 5)->text().isEmpty());
}

TEST_F(QuickEntryRoadTest, ModalWindowWithContinuousEntryEntersThreeFoodsInARow) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    // A double click opens a new row; its name cell's button opens the window.
    QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    settle();
    QLineEdit* editor = focusedGridEditor();
    ASSERT_NE(editor, nullptr);
    // The name editor carries its button as an action named EditButton; triggering it opens the
    // modal window.
    auto* nameButton = editor->findChild<QAction*>(QStringLiteral("EditButton"));
    ASSERT_NE(nameButton, nullptr);
    nameButton->trigger();
    settle();
    TForm_QSwlr* f = modal();
    ASSERT_NE(f, nullptr) << shown();
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("快速录入窗口"));
    EXPECT_EQ(f->StringGrid1->horizontalHeader()->defaultSectionSize(), 107);

    // Clicks near the left edge, where the check box indicator sits.
    QTest::mouseClick(f->CheckBox1, Qt::LeftButton, {}, QPoint(5, f->CheckBox1->height() / 2));
    ASSERT_TRUE(f->CheckBox1->isChecked());
    // About a second in use; shorter here so the test does not wait.
    EXPECT_EQ(f->Timer1->interval(), 1000);
    f->Timer1->setInterval(30);
    const QString foods[] = {QStringLiteral("番茄"), QStringLiteral("黄瓜"), QStringLiteral("茄子")};
    for (const QString& food : foods) {
        ASSERT_NO_FATAL_FAILURE(pick(f->StringGrid1, 2, food));
        // Panel2 echoes the picked name before it is entered.
        EXPECT_EQ(f->Panel2->text(), food);
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        // Read before any event runs, so the short timer cannot have fired yet.
        EXPECT_TRUE(f->CirclePanel1->isVisible());
        EXPECT_TRUE(f->Timer1->isActive());
        EXPECT_EQ(f->CirclePanel1->text(), QStringLiteral("“") + food + QStringLiteral("”录入完成"));
        settle();
        // With 连续录入 on, the same window survives each entry.
        ASSERT_EQ(modal(), f) << "closed after " << food.toStdString();
        // Waits up to 2 s for the 30 ms timer to hide the notice before the next pick.
        QTRY_VERIFY_WITH_TIMEOUT(!f->CirclePanel1->isVisible(), 2000);
    }
    QStringList names;
    for (int r = 0; r < w->DBGrid1->model()->rowCount(); ++r) names << gridText(r, 0) + "|" + gridText(r, 6);
    EXPECT_EQ(names, (QStringList{"番茄|午餐", "黄瓜|午餐", "茄子|午餐"}));

    // Unchecked: the next entry closes the window.
    QTest::mouseClick(f->CheckBox1, Qt::LeftButton, {}, QPoint(5, f->CheckBox1->height() / 2));
    // A double click on the first name of list 1 enters it and, with the box unchecked, closes the
    // window: three rows become four.
    ASSERT_NO_FATAL_FAILURE(pick(f->StringGrid1, 0, listFile(1).first(), true));
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(modal(), nullptr);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 4);

    // Escape closes it without entering anything.
    planUi()->showQuickEntry();
    settle();
    ASSERT_NE(modal(), nullptr);
    QTest::keyClick(modal()->StringGrid1, Qt::Key_Escape);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(modal(), nullptr);
    // The row count is still 4: Escape entered nothing.
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 4);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(QuickEntryRoadTest, AddOpensTheFoodPickerAndRefillsTheGrid) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
    ASSERT_NO_FATAL_FAILURE(openDocked());
    // N_AddSW opens the food picker as the active modal widget, aimed at the quick lists.
    docked()->findChild<QAction*>(QStringLiteral("N_AddSW"))->trigger();
    settle();
    auto* picker = qobject_cast<TForm_SWIn*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->picker().target(), PickTarget::QuickList);
    // A name written meanwhile shows once the picker is closed.
    tf.write("SdbFile/QLr8.txt", toGbk(u"新名称\r\n"));
    picker->close();
    settle();
    // Column 7 shows list 8, read again from the file after the picker closed.
    EXPECT_EQ(docked()->StringGrid1->item(0, 7)->text(), QStringLiteral("新名称"));
}

TEST_F(QuickEntryRoadTest, FoodFoundByATypedFragmentJoinsItsList) {
    QStringList list2 = listFile(2);
    // The name is taken out of list 2 first, so the entry below must add it back; the ASSERT
    // confirms it was there.
    ASSERT_TRUE(list2.removeOne(QStringLiteral("芹菜(茎)")));
    QByteArray bytes;
    for (const QString& l : list2) bytes += toGbk(l) + "\r\n";
    tf.write("SdbFile/QLr2.txt", bytes);
    // Index 0 stays unused so that list k sits at others[k].
    QStringList others[9];
    for (int k = 1; k <= 8; ++k) others[k] = listFile(k);

    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("晚餐")));
    QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    settle();
    // Only the fragment "芹菜" is typed; the food found is 芹菜(茎).
    ASSERT_NO_FATAL_FAILURE(enter({QStringLiteral("晚餐"), QStringLiteral("芹菜(茎)"), EntryWay::Typed,
                                   QStringLiteral("芹菜"), 110}));
    // The name is appended at the end of its own list, and no other list file changes.
    EXPECT_EQ(listFile(2), list2 + QStringList{QStringLiteral("芹菜(茎)")});
    for (int k = 1; k <= 8; ++k) {
        if (k != 2) {
            EXPECT_EQ(listFile(k), others[k]) << k;
        }
    }

    // In a new run "速录" lists it with the rest of its list.
    sp.buttonAnswers = {kCloseWithoutSaving};
    ASSERT_NO_FATAL_FAILURE(restartProgram());
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
    ASSERT_NO_FATAL_FAILURE(openDocked());
    QTableWidget* lists = docked()->StringGrid1;
    const auto first = lists->findItems(list2.first(), Qt::MatchExactly);
    const auto joined = lists->findItems(QStringLiteral("芹菜(茎)"), Qt::MatchExactly);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(joined.size(), 1);
    // Exactly one cell holds the name, in the same column as the rest of list 2.
    EXPECT_EQ(joined[0]->column(), first[0]->column());
    ASSERT_NO_FATAL_FAILURE(pick(lists, joined[0]->column(), QStringLiteral("芹菜(茎)")));
}

// Hostile list files: 20 MB of empty lines, a link to /dev/zero, 30000 short
// lines and 5 MB of random bytes. "速录" refuses each with a message and
// shows the other lists; a food typed into the day leaves its refused list
// byte for byte as it was.
TEST_F(QuickEntryRoadTest, HostileListFilesAreRefusedWithAMessage) {
    // A 32-bit xorshift with a fixed seed fills 5 MiB, so the bytes are the same on every run.
    QByteArray random(5 * 1024 * 1024, '\0');
    quint32 x = 2463534242u;
    for (char& c : random) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x);
    }
    // 10 Mi copies of CRLF make 20 MiB of empty lines.
    tf.write("SdbFile/QLr1.txt", QByteArray("\r\n").repeated(10 * 1024 * 1024));
    QFile::remove(tf.path("SdbFile/QLr2.txt"));
    // A symbolic link to /dev/zero, an endless stream; this needs a system that has /dev/zero.
    ASSERT_TRUE(QFile::link("/dev/zero", tf.path("SdbFile/QLr2.txt")));
    tf.write("SdbFile/QLr3.txt", QByteArray("a\r\n").repeated(30000));
    tf.write("SdbFile/QLr4.txt", random);
    const QStringList kept = listFile(5);

    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("晚餐")));
    ASSERT_NO_FATAL_FAILURE(openDocked());
    QTableWidget* g = docked()->StringGrid1;
    for (int k = 1; k <= 4; ++k) {
        // Lists 1 to 4 fill columns 0 to 3, and each refused list leaves its column without items.
        EXPECT_TRUE(sp.showedText(QStringLiteral("文件QLr%1.txt过大或不是普通文件，未读入。").arg(k))) << k << shown();
        EXPECT_EQ(g->item(0, k - 1), nullptr) << k;
    }
    // Exactly four messages: the readable lists raise none.
    EXPECT_EQ(sp.shown.size(), 4) << shown();
    EXPECT_EQ(g->rowCount(), std::max<int>(20, int(kept.size())));
    EXPECT_EQ(g->item(0, 4)->text(), kept.first());

    // 胡萝卜(小) belongs to list 4 (根菜类): entered by a typed name, it is not
    // appended to the random bytes.
    QTest::mouseClick(docked()->fcImageBtn2, Qt::LeftButton);
    settle();
    QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    settle();
    ASSERT_NO_FATAL_FAILURE(enter({QStringLiteral("晚餐"), QStringLiteral("胡萝卜(小)"), EntryWay::Typed,
                                   QStringLiteral("胡萝卜(小)"), 50}));
    // Size and bytes both match, so nothing was appended to the refused file.
    EXPECT_EQ(QFileInfo(tf.path("SdbFile/QLr4.txt")).size(), random.size());
    EXPECT_EQ(tf.read("SdbFile/QLr4.txt"), random);
    // The link itself is still there, not replaced by a plain file.
    EXPECT_TRUE(QFileInfo(tf.path("SdbFile/QLr2.txt")).isSymLink());
}

// Opened from the dish library for an ingredient row (EntryRequestTag 1):
// the picked food replaces the row's food and the dish is totalled again.
TEST_F(QuickEntryRoadTest, ModalWindowForALibraryIngredientReplacesTheRowsFood) {
    // Creates empty library files with their field layouts; the checks are case-sensitive, so the
    // lowercase s of "Base" does not count as S.
    for (const char* f : {"CYBaseM.Dat", "CYBaseS.Dat", "CYBaseT.Dat"})
        DbSession::createFile(tf.path(QStringLiteral("CYLib/") + f),
                              QString(f).contains("M")   ? CYBaseMTable().fields
                              : QString(f).contains("S") ? CYBaseSTable().fields
                                                         : CYBaseTTable().fields);
    ASSERT_TRUE(OpenCyLibFiles("CYBaseM.Dat", "CYBaseS.Dat", "CYBaseT.Dat"));
    DbTable& m = dm->DBTable_CyBaseM;
    DbTable& s = dm->DBTable_CyBaseS;
    // One dish in category 3, whose 关联 ties ingredient rows to it.
    m.Append();
    m.FieldByName("Name").setValue("炒青菜");
    m.FieldByName("类别").setValue("3");
    m.FieldByName("关联").setValue("3炒青菜");
    m.FieldByName("毛利率").setValue(45);
    m.Post();
    // One ingredient of 150 g that the pick must replace.
    s.Append();
    s.FieldByName("原料名称").setValue("旧原料");
    s.FieldByName("用量").setValue(150.0);
    s.FieldByName("单价").setValue(0.01);
    s.Post();
    // The day's rows are counted so the test can show the pick wrote only to the library.
    const int dayRows = dm->DBTable_CY0.RecordCount();

    // Opened straight at the library row place, so the pick goes to the ingredient table.
    TForm_QSwlr* f = OpenQuickEntryDialog(w.get(), *planFoodEntryHost(), QuickEntryPlace::LibraryRow);
    settle();
    ASSERT_NO_FATAL_FAILURE(pick(f->StringGrid1, 2, QStringLiteral("番茄")));
    QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
    settle();

    // Still one row: the food was replaced, not appended.
    ASSERT_EQ(s.RecordCount(), 1);
    s.First();
    EXPECT_EQ(s.FieldByName("原料名称").asString(), QStringLiteral("番茄"));
    // The code of 番茄 comes from the base data.
    EXPECT_EQ(s.FieldByName("BH").asString(), QStringLiteral("0403001"));
    // Link, category and amount of the row are kept; only the food changes.
    EXPECT_EQ(s.FieldByName("关联").asString(), QStringLiteral("3炒青菜"));
    EXPECT_EQ(s.FieldByName("类别").asString(), QStringLiteral("3"));
    EXPECT_EQ(s.FieldByName("用量").optFloat(), 150.0);
    // Computed for 150 g of the new food (never per diner) and totalled into the dish.
    ASSERT_TRUE(s.FieldByName("Y01").optFloat().has_value());
    m.First();
    // With one ingredient the dish total is that row's 150 g, and its Y01 equals the row's.
    EXPECT_EQ(m.FieldByName("总量").optFloat(), 150.0);
    EXPECT_EQ(m.FieldByName("Y01").optFloat(), s.FieldByName("Y01").optFloat());
    // The day's food table is untouched.
    EXPECT_EQ(dm->DBTable_CY0.RecordCount(), dayRows);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

}  // namespace
