#include "core/BusyMarks.h"
#include "plan/ui/TForm_YYSWIn.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <cmath>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Workspaces.h"
#include "core/backup.h"
#include "core/ui/TSotra30.h"
#include "evaluation/ui/PlanResults.h"
#include "plan/FoodNutrients.h"
#include "plan/Recalc.h"
#include "plan/ui/PlanUi.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/PathResolver.h"
#include "platform/TextCodec.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

const QString kBase = QStringLiteral(SOTRA_BINARY_DIR "/basedata/");

// Names with characters that a pattern search would treat specially.
const QStringList kOddNames = {QStringLiteral("豆腐'干"), QStringLiteral("100%果汁"),
                               QStringLiteral("A_B豆浆")};

// The main window's part: the real shared meal routines, the rest recorded.
struct TestHost : SharedMealEntryHost {
    bool mealOk = true;
    QStringList calls;
    bool CheckMealForEntry() override {
        calls << "check";
        return mealOk;
    }
    void ResetDishGridOptions() override { calls << "dishGrid"; }
    void FocusFoodAmount() override { calls << "focus"; }
};

class FoodWindowTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    TestHost host;
    std::unique_ptr<QWidget> panel;  // the docked panel
    QPointer<TForm_YYSWIn> form;
    QString foodFile;

    void SetUp() override {
        ASSERT_TRUE(QFileInfo::exists(kBase + "stamp")) << "base data not built";
        ASSERT_TRUE(tf.copyBaseData());
        tf.mkdir("Working");
        tf.mkdir("Temp_");
        TBackupFile archive;
        ASSERT_TRUE(archive.RestoreArchive(tf.path("SdbFile/FoodData.pak"), tf.path("Temp_/")));
        // The archive keeps its names in lower case.
        foodFile = FindPathNoCase(tf.root(), "Temp_/Foods.dat");
        ASSERT_FALSE(foodFile.isEmpty());
        addOddFoods();
        InstallRecalcHooks(dm);
        LoadFoodNames(foodFile);
        ASSERT_GT(nameLists().FoodNameList.size(), 900);

        IniFile day(tf.path("Working/Sotra0.ini"));
        day.writeString("重量单位", "Name", "g");
        day.writeString("重量属性", "Name", "净重");
        day.writeString("能量单位", "Name", "Kcal");
        day.writeInteger("就餐人数", "Int", 1);
        RunState& rs = runState();
        rs.shown.currentTab = 0;
        rs.shown.currentMeal = QStringLiteral("早餐");
        rs.shown.entryMode = DishMode;
        ASSERT_TRUE(OpenDayTables("Working/", "Sotra0"));

        // The food grid shows the name and then the amount.
        dm.DataSource_CY0.setColumns({"Name", "用量"});
        panel = std::make_unique<QWidget>();
        form = qobject_cast<TForm_YYSWIn*>(CreateFoodEntryWindow(panel.get(), host));
        ASSERT_TRUE(form);
        EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));  // nothing happens before it shows
        panel->show();
        form->show();
        QApplication::processEvents();
    }

    void TearDown() override {
        if (form) form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        panel.reset();
    }

    void addOddFoods() {
        DbTable foods;
        foods.setFolder(QFileInfo(foodFile).absolutePath() + '/');
        foods.setTableName(QFileInfo(foodFile).fileName());
        foods.Open();
        int code = 9900001;
        for (const QString& name : kOddNames) {
            foods.Append();
            foods.FieldByName("编号").setValue(QString::number(code++));
            foods.FieldByName("食物名称").setValue(name);
            foods.FieldByName("Y30").setValue(40.0);
            foods.FieldByName("类别1").setValue("饮料类");
            foods.FieldByName("类别2").setValue("其它软饮料");
            foods.FieldByName("类别3").setValue("饮料");
            foods.Post();
        }
    }

    QStringList gridNames() const {
        QStringList out;
        for (int r = 0; r < form->StringGrid1->rowCount(); ++r) out << form->StringGrid1->item(r, 0)->text();
        return out;
    }

    // Names of the food table in table order whose field equals / contains the text.
    QStringList foodsWhere(const QString& field, const QString& text, bool contains) {
        DbTable& f = dm.DBTable_SWCF;
        const DbFilter saved = f.filter();
        f.clearFilter();
        QStringList out;
        for (f.First(); !f.Eof(); f.Next()) {
            const QString v = f.FieldByName(field).asString();
            if (contains ? v.contains(text) : v == text) out << f.FieldByName("食物名称").asString();
        }
        f.setFilter(saved);
        return out;
    }

    QStringList storedRecent() {
        DbTable rank;
        rank.setFolder(tf.path("SdbFile/"));
        rank.setTableName("Foodrank.dat");
        rank.Open();
        QStringList out;
        for (rank.First(); !rank.Eof(); rank.Next()) out << rank.FieldByName("SWName").asString();
        return out;
    }

    // `names` reordered the way the list shows them: stored recent foods first.
    QStringList recentFirst(const QStringList& names) { return RecentFoodsFirst(names, storedRecent()); }

    void search(const QString& text) {
        form->Edit1->clear();
        // Typed one character at a time (also characters without a key of their own).
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(form->Edit1, &press);
        }
        EXPECT_EQ(form->Edit1->text(), text);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    }

    void pick(const QString& name) {
        const QList<QTableWidgetItem*> hits = form->StringGrid1->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(hits.isEmpty()) << name.toStdString();
        form->StringGrid1->setCurrentCell(hits.first()->row(), 0);
    }

    void pressEnterInList() { QTest::keyClick(form->StringGrid1, Qt::Key_Return); }

    // Types an amount into the food grid's amount column on the current row,
    // as the user does after an entry.
    bool typeAmount(const QVariant& amount) {
        const int row = dm.DBTable_CY0.currentRow();
        if (row < 0) return false;
        return dm.DataSource_CY0.setData(dm.DataSource_CY0.index(row, 1), amount, Qt::EditRole);
    }

    // Rows of the day's food file, whatever the view's filter.
    int dayFoodRows() {
        DbTable& t = dm.DBTable_CY0;
        const DbFilter saved = t.filter();
        t.clearFilter();
        const int n = t.RecordCount();
        t.setFilter(saved);
        return n;
    }
};

TEST_F(FoodWindowTest, NamedControlsCaptionsAndTree) {
    EXPECT_EQ(form->objectName(), "Form_YYswIn");
    EXPECT_EQ(form->windowTitle(), "食物选定录入");
    EXPECT_EQ(form->parentWidget(), panel.get());
    struct Caption {
        const char* name;
        const char* text;
    } captions[] = {
        {"SpeedButton_CZ", "查找"}, {"fcImageBtn1", "录入"},      {"Btn_SWBase", "编辑"},
        {"fcImageBtn2", "关闭"},    {"RadioButton1", "类别展开"}, {"RadioButton2", "类别折叠"},
    };
    for (const Caption& c : captions) {
        auto* b = form->findChild<QAbstractButton*>(c.name);
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(c.text)) << c.name;
    }
    for (const char* n : {"fcTreeView1", "Edit1", "StringGrid1"})
        EXPECT_TRUE(form->findChild<QWidget*>(n)) << n;

    QTreeWidget* tree = form->fcTreeView1;
    ASSERT_EQ(tree->topLevelItemCount(), FoodCategoryTree().size());
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        EXPECT_EQ(tree->topLevelItem(g)->text(0), FoodCategoryTree()[g].name);
        EXPECT_EQ(tree->topLevelItem(g)->childCount(), FoodCategoryTree()[g].subGroups.size());
    }
    EXPECT_TRUE(form->RadioButton2->isChecked());
    form->RadioButton1->click();
    EXPECT_TRUE(tree->topLevelItem(20)->isExpanded());
    form->RadioButton2->click();
    EXPECT_FALSE(tree->topLevelItem(3)->isExpanded());

    // Shown: the entry hold is on and the first group's foods are listed, recent ones first.
    EXPECT_TRUE(isBusy(BusyMark::DishRenameOff));
    const QStringList cereals = foodsWhere("类别1", "谷类及制品", false);
    ASSERT_FALSE(cereals.isEmpty());
    EXPECT_EQ(gridNames(), recentFirst(cereals));
    EXPECT_EQ(gridNames().first(), "大米(籼,标一)");  // head of the shipped recent list
}

TEST_F(FoodWindowTest, TreeNodesListTheirCategory) {
    QTreeWidget* tree = form->fcTreeView1;
    struct Node {
        int group, sub;
        const char* field;
    } nodes[] = {
        {2, -1, "类别1"},  // 干豆类及制品
        {2, 0, "类别2"},   // 大豆
        {9, 0, "类别2"},   // 液态乳
    };
    for (const Node& n : nodes) {
        QTreeWidgetItem* item = tree->topLevelItem(n.group);
        if (n.sub >= 0) item = item->child(n.sub);
        tree->setCurrentItem(item);
        emit tree->itemClicked(item, 0);
        const QStringList expected = foodsWhere(n.field, item->text(0), false);
        ASSERT_FALSE(expected.isEmpty()) << item->text(0).toStdString();
        EXPECT_EQ(gridNames(), recentFirst(expected)) << item->text(0).toStdString();
    }
    // A sub-group without foods empties the list.
    QTreeWidgetItem* empty = tree->topLevelItem(12)->child(1);  // 婴幼儿补充谷物
    if (foodsWhere("类别2", empty->text(0), false).isEmpty()) {
        emit tree->itemClicked(empty, 0);
        EXPECT_EQ(form->StringGrid1->rowCount(), 0);
    }
}

TEST_F(FoodWindowTest, NameSearchIsPlainSubstringWithRecentFirst) {
    search("豆");
    const QStringList beans = foodsWhere("食物名称", "豆", true);
    ASSERT_GT(beans.size(), 20);
    EXPECT_EQ(gridNames(), recentFirst(beans));
    EXPECT_TRUE(sp.shown.isEmpty());

    // Quotes, percent signs and underscores are plain characters, not patterns.
    struct Case {
        const char* text;
        QStringList mustHave;
    } cases[] = {
        {"%", {"100%果汁", "牛奶(脂肪1%)"}},
        {"'", {"豆腐'干"}},
        {"_", {"A_B豆浆"}},
        {"A_B", {"A_B豆浆"}},
    };
    for (const Case& c : cases) {
        search(QString::fromUtf8(c.text));
        const QStringList hits = gridNames();
        EXPECT_EQ(hits, recentFirst(foodsWhere("食物名称", QString::fromUtf8(c.text), true))) << c.text;
        EXPECT_EQ(hits.size(), c.mustHave.size()) << c.text;
        for (const QString& n : c.mustHave) EXPECT_TRUE(hits.contains(n)) << c.text;
    }
    // The search box's button does the same.
    form->Edit1->setText("100%");
    form->SpeedButton_CZ->click();
    EXPECT_EQ(gridNames(), QStringList{"100%果汁"});
}

TEST_F(FoodWindowTest, SearchMessages) {
    search("豆腐'干");
    ASSERT_EQ(form->StringGrid1->rowCount(), 1);

    // An empty box warns and leaves the list alone.
    form->Edit1->clear();
    form->SpeedButton_CZ->click();
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].text, "请输入食物名称或其关键字");
    EXPECT_EQ(sp.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(form->StringGrid1->rowCount(), 1);

    // No hit: the message and an empty list (letter case matters).
    search("a_b");
    ASSERT_EQ(sp.shown.size(), 2);
    EXPECT_EQ(sp.shown[1].text, "没有此食物");
    EXPECT_EQ(sp.shown[1].icon, MsgIcon::Information);
    EXPECT_EQ(form->StringGrid1->rowCount(), 0);
    // Entering from the empty list does nothing.
    pressEnterInList();
    EXPECT_EQ(dayFoodRows(), 0);
}

TEST_F(FoodWindowTest, EnterIntoEmptyDayThenAmountComputesRow) {
    search("小麦(冬)");
    pick("小麦(冬)");
    pressEnterInList();

    // The meal's own dish first, then the food under it with no amount yet.
    DbTable& dishes = dm.DBTable_MCY0;
    ASSERT_EQ(dishes.RecordCount(), 1);
    dishes.First();
    EXPECT_EQ(dishes.FieldByName("饭菜名称").asString(), "早餐食谱");
    EXPECT_EQ(dishes.FieldByName("餐别").asString(), "早餐");
    DbTable& rows = dm.DBTable_CY0;
    ASSERT_EQ(dayFoodRows(), 1);
    rows.Last();
    EXPECT_EQ(rows.FieldByName("Name").asString(), "小麦(冬)");
    EXPECT_EQ(rows.FieldByName("BH").asString(), "0101001");
    EXPECT_EQ(rows.FieldByName("类别").asString(), "谷类");
    EXPECT_EQ(rows.FieldByName("餐别").asString(), "早餐");
    EXPECT_EQ(rows.FieldByName("关联").asString(), dishes.FieldByName("关联").asString());
    EXPECT_TRUE(rows.FieldByName("用量").isNull());
    EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
    // The main window was asked for the meal check, the dish grid and the amount focus.
    EXPECT_EQ(host.calls, QStringList({"check", "dishGrid", "focus"}));

    // The user types 150 into the grid: the data module computes the row.
    ASSERT_TRUE(typeAmount(150.0));
    rows.clearFilter();
    ASSERT_TRUE(rows.Locate("Name", "小麦(冬)"));
    EXPECT_DOUBLE_EQ(rows.FieldByName("用量").asFloat(), 150);
    EXPECT_DOUBLE_EQ(rows.FieldByName("Y02").asFloat(), 491);    // 327 kcal x 1.5 = 490.5
    EXPECT_NEAR(rows.FieldByName("Y03").asFloat(), 18.9, 1e-9);  // 12.61 g protein x 1.5
    EXPECT_NEAR(rows.FieldByName("Y04").asFloat(), 2.3, 1e-9);   // 1.54 g fat x 1.5
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();

    // The food heads the recent list, once, also after a second entry.
    QStringList recent = storedRecent();
    EXPECT_EQ(recent.first(), "小麦(冬)");
    EXPECT_EQ(recent.count("小麦(冬)"), 1);
    EXPECT_EQ(recent.size(), kRecentFoodsStored);
    search("大米(籼");
    pick("大米(籼,标一)");
    form->fcImageBtn1->click();
    recent = storedRecent();
    EXPECT_EQ(recent.mid(0, 2), QStringList({"大米(籼,标一)", "小麦(冬)"}));
    EXPECT_EQ(recent.count("大米(籼,标一)"), 1);
    // The list shows the new order at the next search.
    search("(");
    EXPECT_EQ(gridNames().mid(0, 2), QStringList({"大米(籼,标一)", "小麦(冬)"}));
}

TEST_F(FoodWindowTest, EmptyOrTextAmountWritesNothing) {
    search("A_B豆浆");
    pick("A_B豆浆");
    pressEnterInList();
    ASSERT_EQ(dayFoodRows(), 1);
    DbTable& rows = dm.DBTable_CY0;

    for (const QVariant& amount : {QVariant(QString()), QVariant(QStringLiteral("abc"))}) {
        typeAmount(amount);
        rows.clearFilter();
        ASSERT_TRUE(rows.Locate("Name", "A_B豆浆"));
        EXPECT_NE(rows.State(), DbState::Edit) << amount.toString().toStdString();
        EXPECT_TRUE(rows.FieldByName("用量").isNull()) << amount.toString().toStdString();
        EXPECT_TRUE(rows.FieldByName("Y02").isNull()) << amount.toString().toStdString();
    }
}

TEST_F(FoodWindowTest, FoodGoneFromTableWritesNoRow) {
    search("豆腐'干");
    pick("豆腐'干");
    // The food disappears from the table while its name is in the list.
    DbTable& foods = dm.DBTable_SWCF;
    foods.clearFilter();
    ASSERT_TRUE(foods.Locate("食物名称", "豆腐'干"));
    foods.Delete();
    pressEnterInList();
    EXPECT_EQ(dayFoodRows(), 0);
    EXPECT_TRUE(sp.shown.isEmpty());
    // The amount focus and the change mark still happen, as do the recent foods.
    EXPECT_EQ(storedRecent().first(), "豆腐'干");
}

TEST_F(FoodWindowTest, RefusedMealCheckWritesNothing) {
    host.mealOk = false;
    search("小麦(冬)");
    pick("小麦(冬)");
    const QStringList recentBefore = storedRecent();
    form->fcImageBtn1->click();
    emit form->StringGrid1->cellDoubleClicked(form->StringGrid1->currentRow(), 0);
    pressEnterInList();
    EXPECT_EQ(host.calls, QStringList({"check", "check", "check"}));
    EXPECT_EQ(dayFoodRows(), 0);
    EXPECT_EQ(dm.DBTable_MCY0.RecordCount(), 0);
    EXPECT_EQ(storedRecent(), recentBefore);
}

// 编辑 (the editor opens, the panel folds, the window stays) is driven in the
// real window by EntryCommands_test and FoodLibraryRoad_test.
TEST_F(FoodWindowTest, CloseButtonRequestsFoldAndFreesWindow) {
    QSignalSpy fold(form.data(), &TForm_YYSWIn::foldRequested);
    form->fcImageBtn2->click();
    EXPECT_EQ(fold.count(), 1);
    EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
}

TEST_F(FoodWindowTest, PlanPartDocksItsFoodEntryButton) {
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TSotra30 w;
    PlanUi& ui = InstallPlanUi(w, *new PlanResults(w));
    InstallFoodEntryWindow(ui);
    w.show();
    ui.EntryButtonClick(FoodEntryKind);
    auto* docked = w.Panel_SWLR->findChild<TForm_YYSWIn*>("Form_YYswIn");
    ASSERT_TRUE(docked);
    EXPECT_EQ(ui.dockedWindow(), docked);
    EXPECT_TRUE(docked->isVisible());
    EXPECT_TRUE(isBusy(BusyMark::DishRenameOff));
    EXPECT_GT(docked->StringGrid1->rowCount(), 0);

    QPointer<TForm_YYSWIn> guard(docked);
    docked->fcImageBtn2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
}

}  // namespace
