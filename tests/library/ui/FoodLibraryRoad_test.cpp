// A user's road through the food library editor, from the main window wired
// as the program wires it: copy 番茄, add 窝窝头 with its values, save, close,
// and after a restart enter 窝窝头 in the food entry window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/Unit_Pub_settings.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/ui/TSotra30.h"
#include "library/UserFoodFile.h"
#include "library/ui/TForm_SWBase.h"
#include "plan/ui/TForm_YYSWIn.h"
#include "support/EntryRoadFixture.h"
#include "support/ProgramRun.h"

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

class FoodLibraryRoadTest : public ProgramRunFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRunFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }

    TForm_SWBase* editor() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm_SWBase*>(t); f && f->isVisible()) return f;
        return nullptr;
    }
    TForm_SWBase* openEditor() {
        QAction* item = w->menuItem(QStringLiteral("N_SWBase"));
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        item->trigger();
        settle();
        return editor();
    }
    // Searches `fragment` in the editor and clicks the row of `food`.
    void pickRow(TForm_SWBase* f, const QString& fragment, const QString& food) {
        f->Edit_CZ->clear();
        typeText(f->Edit_CZ, fragment);
        QTest::keyClick(f->Edit_CZ, Qt::Key_Return);
        settle();
        QAbstractItemModel* m = f->DBGrid1->model();
        int row = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == food) row = r;
        ASSERT_GE(row, 0) << food.toStdString();
        const QModelIndex at = m->index(row, 0);
        f->DBGrid1->scrollTo(at);
        QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, f->DBGrid1->visualRect(at).center());
        settle();
        ASSERT_EQ(f->DBEdit_Name->text(), food);
    }
    void clickTreeItem(TForm_SWBase* f, const QString& text) {
        QTreeWidgetItem* item = f->fcTreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        ASSERT_NE(item, nullptr);
        f->fcTreeView1->scrollToItem(item);
        QTest::mouseClick(f->fcTreeView1->viewport(), Qt::LeftButton, {},
                          f->fcTreeView1->visualItemRect(item).center());
        settle();
    }
    void typeValue(TForm_SWBase* f, const char* box, const QString& text) {
        auto* e = f->findChild<QLineEdit*>(QLatin1String(box));
        ASSERT_NE(e, nullptr);
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        typeText(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        settle();
    }
};

TEST_F(FoodLibraryRoadTest, CopyAddSaveAndFindAfterARestart) {
    TForm_SWBase* f = openEditor();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "食物成分库管理窗口");
    EXPECT_EQ(f->StatusPanel0->text(), "  文件名称：" + tf.path("UserFile/用户食物成分库.Cfk"));
    // The shared food table is closed while the editor works on its own.
    EXPECT_FALSE(dm->DBTable_SWCF.Active());

    // 拷贝添加 on 番茄.
    pickRow(f, "番茄", "番茄");
    EXPECT_TRUE(f->DBEdit_Name->isReadOnly());  // a built-in food
    EXPECT_FALSE(f->Button_Edit->isEnabled());
    f->findChild<QAction*>("MenuItem2")->trigger();
    settle();
    EXPECT_EQ(f->DBEdit_Name->text(), "*番茄");
    EXPECT_FALSE(f->DBEdit_Name->isReadOnly());
    EXPECT_EQ(f->Button_Edit->text(), "保存");

    // A new food in 谷类及制品 with its values.
    clickTreeItem(f, "谷类及制品");
    QTest::mouseClick(f->findChild<QPushButton*>("SButton_Add"), Qt::LeftButton);
    settle();
    QTest::mouseClick(f->DBEdit_Name, Qt::LeftButton);
    typeText(f->DBEdit_Name, "窝窝头");
    typeValue(f, "DBEdit30", "223");
    typeValue(f, "DBEdit31", "7");
    EXPECT_EQ(f->DBComboBox1->currentText(), "谷类及制品");
    EXPECT_EQ(f->DBComboBox3->currentText(), "谷类");
    QTest::mouseClick(f->findChild<QPushButton*>("SButton_Post"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(QFile::exists(tf.path("UserFile/用户食物成分库.Cfk")));
    EXPECT_FALSE(f->editor().changed());
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();

    // A second copy of 番茄 is refused.
    pickRow(f, "番茄", "番茄");
    f->findChild<QAction*>("MenuItem2")->trigger();
    settle();
    EXPECT_TRUE(sp.showedText("  “番茄”已存在，不能重复录入"));

    QTest::mouseClick(f->findChild<QToolButton*>("ToolButton_Close"), Qt::LeftButton);
    settle();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_TRUE(dm->DBTable_SWCF.Active());
    EXPECT_TRUE(nameLists().FoodNameList.contains("窝窝头"));

    // After a restart the food entry window finds 窝窝头 and computes its amount.
    ASSERT_NO_FATAL_FAILURE(restartProgram());
    EXPECT_TRUE(nameLists().FoodNameList.contains("*番茄"));
    if (w->Btn_LRsw->text() != QLatin1String("录入食物")) QTest::mouseClick(w->ToolbarButton977, Qt::LeftButton);
    settle();
    QTest::mouseClick(w->findChild<QAbstractButton*>("FlatButton_BF"), Qt::LeftButton);
    settle();
    QTest::mouseClick(w->Btn_LRsw, Qt::LeftButton);
    settle();
    auto* entry = w->findChild<TForm_YYSWIn*>(QStringLiteral("Form_YYswIn"));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry->Edit1, Qt::LeftButton);
    typeText(entry->Edit1, "窝窝头");
    QTest::keyClick(entry->Edit1, Qt::Key_Return);
    settle();
    ASSERT_GE(entry->StringGrid1->rowCount(), 1);
    ASSERT_EQ(entry->StringGrid1->item(0, 0)->text(), "窝窝头");
    QTest::mouseClick(entry->StringGrid1->viewport(), Qt::LeftButton, {},
                      entry->StringGrid1->visualItemRect(entry->StringGrid1->item(0, 0)).center());
    QTest::mouseClick(entry->fcImageBtn1, Qt::LeftButton);
    settle();
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(cell, nullptr);
    QTest::keyClicks(cell, "200");
    QTest::keyClick(cell, Qt::Key_Return);
    settle();
    QAbstractItemModel* m = w->DBGrid1->model();
    int row = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == "窝窝头") row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(m->index(row, 2).data().toString(), "446");  // 223 kcal per 100 g × 2
}

// "追加打开" of a file with 3 new and 2 known foods, answering "不追加" twice.
TEST_F(FoodLibraryRoadTest, AppendOpenCountsTheNewFoods) {
    TForm_SWBase* f = openEditor();
    ASSERT_NE(f, nullptr);
    DbTable& t = f->editor().table();
    for (const char* name : {"窝窝头", "番茄", "带鱼", "苹果", "油菜"}) {
        t.Append();
        t.FieldByName("编号").setAsString(kUserFoodCode);
        t.FieldByName("食物名称").setAsString(name);
        t.Post();
    }
    ASSERT_TRUE(WriteUserFoodFile(t.filePath(), tf.path("UserFile/received.Cfk")));
    ASSERT_TRUE(f->editor().Load());  // back to the built-in foods
    ASSERT_FALSE(f->editor().changed());
    f->findChild<QAction*>("N1_Open")->trigger();  // cancelled: nothing happens
    sp.fileAnswers = {tf.path("UserFile/received.Cfk")};
    sp.buttonAnswers = {0, 0};
    f->findChild<QAction*>("N1_AddOpen")->trigger();
    settle();
    EXPECT_TRUE(sp.texts().contains("追加完毕\r（3个食物已追加）")) << sp.texts().join('|').toStdString();
    EXPECT_TRUE(f->editor().changed());
    EXPECT_EQ(f->editor().currentFile(), tf.path("UserFile/用户食物成分库.Cfk"));
}

// The entry window's "编辑" opens the editor.
TEST_F(FoodLibraryRoadTest, EntryWindowEditButtonOpensTheEditor) {
    if (w->Btn_LRsw->text() != QLatin1String("录入食物")) QTest::mouseClick(w->ToolbarButton977, Qt::LeftButton);
    settle();
    QTest::mouseClick(w->findChild<QAbstractButton*>("FlatButton_BF"), Qt::LeftButton);
    settle();
    QTest::mouseClick(w->Btn_LRsw, Qt::LeftButton);
    settle();
    auto* entry = w->findChild<TForm_YYSWIn*>(QStringLiteral("Form_YYswIn"));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry->Btn_SWBase, Qt::LeftButton);
    settle();
    TForm_SWBase* f = editor();
    ASSERT_NE(f, nullptr);
    f->reject();
    settle();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_TRUE(dm->DBTable_SWCF.Active());
}

// New foods whose rows leave the grid when posted: one chosen into another
// group than the tree shows, one added while a search result is shown. Each
// is stored once, under the group chosen or the node last shown, and a later
// search finds it; a typed new food that is cancelled is never stored.
TEST_F(FoodLibraryRoadTest, NewFoodsOutsideTheShownRowsAreStoredOnce) {
    TForm_SWBase* f = openEditor();
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* what;
        const char* node;    // clicked in the tree first
        const char* search;  // then searched, when set
        const char* name;
        const char* group;   // chosen in the group list, when set
        const char* button;  // SButton_Post or SButton_Cancel
        const char* storedGroup;  // nullptr: not stored
        const char* pagoda;
    } cases[] = {
        {"a sub-group, then a search", "稻米", "番茄", "测试米糕", nullptr, "SButton_Post", "谷类及制品", "谷类"},
        {"another group", "谷类及制品", nullptr, "测试果饼", "水果类及制品", "SButton_Post", "水果类及制品", "水果类"},
        {"after a search", "蔬菜类及其制品", "苹果", "测试菜团", nullptr, "SButton_Post", "蔬菜类及其制品", "蔬菜类"},
        {"cancelled after a search", "谷类及制品", "苹果", "测试撤销", nullptr, "SButton_Cancel", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clickTreeItem(f, c.node);
        if (c.search) {
            f->Edit_CZ->clear();
            typeText(f->Edit_CZ, c.search);
            QTest::keyClick(f->Edit_CZ, Qt::Key_Return);
            settle();
            ASSERT_GT(f->DBGrid1->model()->rowCount(), 0);
        }
        QTest::mouseClick(f->findChild<QPushButton*>("SButton_Add"), Qt::LeftButton);
        settle();
        QTest::mouseClick(f->DBEdit_Name, Qt::LeftButton);
        typeText(f->DBEdit_Name, c.name);
        typeValue(f, "DBEdit30", "100");
        if (c.group) {
            // Down through the list, as a user picks with the keyboard.
            f->DBComboBox1->setFocus();
            for (int k = 0; k < 30 && f->DBComboBox1->currentText() != c.group; ++k)
                QTest::keyClick(f->DBComboBox1, Qt::Key_Down);
            settle();
            ASSERT_EQ(f->DBComboBox1->currentText(), c.group);
        }
        QTest::mouseClick(f->findChild<QPushButton*>(c.button), Qt::LeftButton);
        settle();

        // The working table holds the food once (or not at all).
        DbTable probe;
        probe.setFolder(QFileInfo(f->editor().table().filePath()).absolutePath());
        probe.setTableName(QFileInfo(f->editor().table().filePath()).fileName());
        probe.Open();
        probe.setFilter(DbFilter::Equal("食物名称", QString::fromUtf8(c.name)));
        ASSERT_EQ(probe.RecordCount(), c.storedGroup ? 1 : 0);
        if (c.storedGroup) {
            EXPECT_EQ(probe.FieldByName("类别1").asString(), c.storedGroup);
            EXPECT_EQ(probe.FieldByName("类别3").asString(), c.pagoda);
            EXPECT_EQ(probe.FieldByName("Y30").asString(), "100");
        }
        probe.Close();

        // A search for it shows it alone, or says there is none.
        sp.shown.clear();
        f->Edit_CZ->clear();
        typeText(f->Edit_CZ, c.name);
        QTest::keyClick(f->Edit_CZ, Qt::Key_Return);
        settle();
        if (c.storedGroup) {
            EXPECT_EQ(f->DBGrid1->model()->rowCount(), 1);
            EXPECT_EQ(f->DBEdit_Name->text(), c.name);
            EXPECT_EQ(f->DBComboBox1->currentText(), c.storedGroup);
            EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
        } else {
            EXPECT_EQ(f->DBGrid1->model()->rowCount(), 0);
            EXPECT_TRUE(sp.showedText("没有此食物"));
            sp.shown.clear();
        }
    }

    // The saved file holds each stored food once.
    const QString file = tf.path("UserFile/用户食物成分库.Cfk");
    StagedUserFoods staged;
    ASSERT_EQ(StageUserFoodFile(file, staged), StageResult::Staged);
    DbTable saved;
    saved.setFolder(QFileInfo(staged.table).absolutePath());
    saved.setTableName(QFileInfo(staged.table).fileName());
    saved.Open();
    QStringList names;
    for (saved.First(); !saved.Eof(); saved.Next()) names << saved.FieldByName("食物名称").asString();
    saved.Close();
    for (const Case& c : cases)
        EXPECT_EQ(names.count(QString::fromUtf8(c.name)), c.storedGroup ? 1 : 0) << c.name;
}

// The editor's own controls: the legend's hints and its fold, the edit
// panel's title, Enter through the lists, the wheel over the grid and the
// fixed name column, which lasts into the next opening.
TEST_F(FoodLibraryRoadTest, LegendPanelTitleKeysWheelAndFixedNameColumn) {
    TForm_SWBase* f = openEditor();
    ASSERT_NE(f, nullptr);
    struct Hint {
        const char* label;
        const char* text;
        const char* hint;
    } hints[] = {
        {"Label_FH1", " Tr  微量", "微量：低于目前应用的检测方法的检出限或未检出。"},
        {"Label_FH2", "··· 未检出", "未检出 (此为2002版的标注方法)"},
        {"Label_FH3", "－ 未检测", "未检测：理论上食物中应该存在一定量的该种成分，但未实际检测。"},
        {"Label_FH4", "(0) 估计零值", "估计零值：理论上估计不存在该营养素，未实际检测。"},
        {"Label_FH5", "() 估计数值", "估计数值：参照相同或相似食物的给出值，未实际检测。"},
        {"Label_FH6", "un 不能计算", "不能计算"},
    };
    for (const Hint& h : hints) {
        auto* l = f->findChild<QLabel*>(h.label);
        ASSERT_NE(l, nullptr) << h.label;
        EXPECT_EQ(l->text(), h.text);
        EXPECT_EQ(l->toolTip(), h.hint);
        EXPECT_TRUE(l->isVisible());
    }
    auto* legend = f->findChild<QWidget*>("Panel1");
    ASSERT_NE(legend, nullptr);
    QTest::mouseClick(legend, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(f->findChild<QLabel*>("Label_FH1")->isVisible());
    QTest::mouseClick(legend, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(f->findChild<QLabel*>("Label_FH1")->isVisible());

    // The panel's title stays while the panel is folded; a double-click opens it.
    ASSERT_NE(f->Label_EditPanel, nullptr);
    EXPECT_EQ(f->Label_EditPanel->text(), " 食物数据编辑框(双击鼠标开/关)");
    EXPECT_FALSE(f->Panel_Edit->isVisible());
    EXPECT_TRUE(f->Label_EditPanel->isVisible());
    QTest::mouseDClick(f->Label_EditPanel, Qt::LeftButton);
    settle();
    EXPECT_TRUE(f->Panel_Edit->isVisible());

    // The wheel moves the current row down and back up.
    const QString first = f->DBEdit_Name->text();
    QAbstractItemModel* m = f->DBGrid1->model();
    ASSERT_GT(m->rowCount(), 2);
    const QString second = m->index(1, 0).data().toString();
    auto wheel = [&](int dy) {
        const QPoint at = f->DBGrid1->viewport()->rect().center();
        QWheelEvent e(at, f->DBGrid1->viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f->DBGrid1->viewport(), &e);
        settle();
    };
    wheel(-120);
    EXPECT_EQ(f->DBEdit_Name->text(), second);
    EXPECT_EQ(f->editor().table().RecNo(), 2);
    wheel(120);
    EXPECT_EQ(f->DBEdit_Name->text(), first);

    // Enter on a new food: name, group, sub-group, pagoda group, edible part.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::mouseClick(f->findChild<QPushButton*>("SButton_Add"), Qt::LeftButton);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), f->DBEdit_Name);
    const char* ring[] = {"DBComboBox1", "DBComboBox2", "DBComboBox3", "DBEdit28", "DBEdit29"};
    for (const char* next : ring) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), next);
    }
    QTest::mouseClick(f->findChild<QPushButton*>("SButton_Cancel"), Qt::LeftButton);
    settle();

    // The fixed name column: the names stand beside the grid when it scrolls sideways.
    QAction* fix = f->findChild<QAction*>("N_GridSwMC");
    ASSERT_NE(fix, nullptr);
    auto nameBesideGrid = [&] {
        f->DBGrid1->horizontalScrollBar()->setValue(f->DBGrid1->horizontalScrollBar()->maximum());
        settle();
        // What stands left of the cells of row 0.
        const QHeaderView* rows = f->DBGrid1->verticalHeader();
        return rows->isVisible() && rows->width() > 0 ? m->headerData(0, Qt::Vertical).toString() : QString();
    };
    EXPECT_NE(nameBesideGrid(), m->index(0, 0).data().toString());
    fix->trigger();
    EXPECT_EQ(ReadOptionString("SwCf", "GridFix"), "True");
    EXPECT_EQ(nameBesideGrid(), m->index(0, 0).data().toString());
    EXPECT_TRUE(f->DBGrid1->isColumnHidden(0));
    QTest::mouseClick(f->findChild<QToolButton*>("ToolButton_Close"), Qt::LeftButton);
    settle();
    f = openEditor();
    ASSERT_NE(f, nullptr);
    m = f->DBGrid1->model();
    EXPECT_TRUE(f->findChild<QAction*>("N_GridSwMC")->isChecked());
    EXPECT_EQ(nameBesideGrid(), m->index(0, 0).data().toString());
    EXPECT_FALSE(m->index(0, 0).data().toString().isEmpty());
}

}  // namespace
