// The category page and 存入菜肴库 through the program's own window.
#include <QMenu>
#include <QStackedWidget>

#include "core/BusyMarks.h"
#include "core/Unit_Pub_meals.h"
#include "platform/DbTable.h"
#include "support/EntryRoadFixture.h"

namespace {

// Drives the category page and the store-to-library menu through EntryRoadFixture's window.
class CategoryRoadTest : public EntryRoadFixture {
protected:
    // The dish grid's pop-up menu as it opens, then its 存入菜肴库 item.
    QAction* storeItem(const QString& caption) {
        auto* sub = w->findChild<QMenu*>(QStringLiteral("N1_ToCYMenu"));
        auto* dishMenu = sub ? qobject_cast<QMenu*>(sub->parent()) : nullptr;
        if (!dishMenu) return nullptr;
        emit dishMenu->aboutToShow();
        for (QAction* a : sub->actions())
            if (a->isVisible() && a->text() == caption) return a;
        return nullptr;
    }
    QString label(const char* name) {
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Names from column 0 of the food grid. Blank rows are skipped.
    QStringList gridNames() {
        QStringList out;
        QAbstractItemModel* m = w->DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (!gridText(r, 0).isEmpty()) out << gridText(r, 0);
        return out;
    }
};

// Three foods of 80 + 200 + 60 = 340 g are entered as the lunch dish.
TEST_F(CategoryRoadTest, PlanDishOfThreeFoodsIsStoredOnceInTheLibrary) {
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    const QString lc = QStringLiteral("午餐");
    for (const Entry& e : {Entry{lc, QStringLiteral("猪肉(瘦)"), EntryWay::Button, QStringLiteral("猪肉"), 80},
                           Entry{lc, QStringLiteral("大白菜"), EntryWay::DoubleClick, QStringLiteral("大白菜"), 200},
                           Entry{lc, QStringLiteral("番茄"), EntryWay::ListEnter, QStringLiteral("番茄"), 60}})
        ASSERT_NO_FATAL_FAILURE(enter(e));
    ASSERT_TRUE(sp.shown.isEmpty()) << shown();

    DbTable m("m"), s("s");
    auto openLibrary = [&] {
        for (auto [t, file] : {std::pair{&m, "CYBaseM.dat"}, std::pair{&s, "CYBaseS.dat"}}) {
            t->setFolder(QStringLiteral("CYLib/"));
            t->setTableName(QString::fromLatin1(file));
            t->Open();
        }
    };
    openLibrary();
    const int shippedDishes = m.RecordCount();  // the sample library
    m.Close();
    s.Close();

    QAction* item = storeItem(QStringLiteral("荤菜类"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    settle();
    EXPECT_EQ(sp.texts(), QStringList({"操作完成。"}));

    // The library on disk: one more dish, of 340 g with three ingredients.
    openLibrary();
    ASSERT_EQ(m.RecordCount(), shippedDishes + 1);
    m.Last();
    const QString dish = m.FieldByName("Name").asString();
    EXPECT_EQ(dish, "午餐食谱");
    // Storing under 荤菜类 writes 类别 "1".
    EXPECT_EQ(m.FieldByName("类别").asString(), "1");
    EXPECT_EQ(m.FieldByName("总量").asFloat(), 340);
    const QVariantList ingredients = s.columnValues("原料名称");
    ASSERT_GE(ingredients.size(), 3);
    // The last three ingredient rows are the dish's three foods, in entry order.
    EXPECT_EQ(ingredients.mid(ingredients.size() - 3),
              QVariantList({QStringLiteral("猪肉(瘦)"), QStringLiteral("大白菜"), QStringLiteral("番茄")}));
    m.Close();
    s.Close();
    EXPECT_TRUE(nameLists().DishNameList.contains(dish));

    // Again, under another category: refused, the first category named.
    sp.shown.clear();
    item = storeItem(QStringLiteral("素菜类"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    settle();
    EXPECT_EQ(sp.texts(), QStringList({"在“荤菜类”中，已有同名菜肴，不能重复存入。"}));

    // The stored dish is the library's in a new run too: refused again.
    sp.buttonAnswers = {kCloseWithoutSaving};
    ASSERT_NO_FATAL_FAILURE(restartProgram());
    EXPECT_TRUE(nameLists().DishNameList.contains(dish));
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    for (const Entry& e : {Entry{lc, QStringLiteral("猪肉(瘦)"), EntryWay::Button, QStringLiteral("猪肉"), 80}})
        ASSERT_NO_FATAL_FAILURE(enter(e));
    sp.shown.clear();
    item = storeItem(QStringLiteral("素菜类"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    settle();
    EXPECT_EQ(sp.texts(), QStringList({"在“荤菜类”中，已有同名菜肴，不能重复存入。"}));

    // 搜索录入 at supper: a dish typed as "午餐" is found in the library at
    // once (no restart) and entered with its foods.
    const QString sp_ = QStringLiteral("晚餐");
    // This menu item switches dish entry away from normal, to search entry.
    w->menuItem(QStringLiteral("N_Mov1_2"))->trigger();
    ASSERT_FALSE(programConfig().dishEntryNormal);
    ASSERT_NO_FATAL_FAILURE(chooseMeal(sp_));
    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(enter({sp_, QStringLiteral("黄瓜"), EntryWay::Button, QStringLiteral("黄瓜"), 70}));
    ASSERT_TRUE(sp.shown.isEmpty()) << shown();
    QAbstractItemModel* dishes = w->DBGrid_M->model();
    ASSERT_GT(dishes->rowCount(), 0);
    // Double-clicking the first dish row must open an inline editor on the dish grid.
    QTest::mouseDClick(w->DBGrid_M->viewport(), Qt::LeftButton, {},
                       w->DBGrid_M->visualRect(dishes->index(0, 0)).center());
    settle();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->parentWidget(), w->DBGrid_M->viewport());
    // Answers the found-in-library prompt with its first button, 录入.
    sp.buttonAnswers = {0};  // 录入
    typeText(editor, QStringLiteral("午餐"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(sp.texts(), QStringList({"\r从菜肴库找到“ 午餐食谱 ”，是否录入？"}));
    DbTable& foods = DataModule1()->DBTable_CY0;
    foods.clearFilter();
    QStringList supper;
    for (foods.First(); !foods.Eof(); foods.Next())
        if (foods.FieldByName("餐别").asString() == sp_)
            supper << foods.FieldByName("Name").asString() + "|" + foods.FieldByName("用量").asString() + "|" +
                          foods.FieldByName("关联").asString();
    // Each food's 关联 is the meal plus the dish name. The library's foods come in under supper as
    // 晚餐午餐食谱.
    EXPECT_EQ(supper, QStringList({"黄瓜|70|晚餐晚餐食谱", "猪肉(瘦)|80|晚餐午餐食谱", "大白菜|200|晚餐午餐食谱",
                                   "番茄|60|晚餐午餐食谱"}));
}

// Builds 22 foods in 21 categories, all under one breakfast dish. Food i has Y02 = i, so sums
// identify which foods are counted.
TEST_F(CategoryRoadTest, CategoryPageShowsSixteenButtonsAndFiltersTheDay) {
    // A day whose foods fall in 21 categories (two foods in the third), in one dish.
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    TDataModule1& d = *DataModule1();
    DbTable& foods = d.DBTable_CY0;
    ASSERT_TRUE(foods.Active());
    {
        // The rows are written with AmountRecalcOff and DishRenameOff held for the scope.
        const BusyScope amountOff(BusyMark::AmountRecalcOff);
        const BusyScope renameOff(BusyMark::DishRenameOff);
        DbTable& dishes = d.DBTable_MCY0;
        dishes.Append();
        dishes.FieldByName("饭菜名称").setValue(QStringLiteral("早餐食谱"));
        dishes.FieldByName("餐别").setValue(QStringLiteral("早餐"));
        dishes.FieldByName("关联").setValue(QStringLiteral("早餐早餐食谱"));
        dishes.Post();
        for (int i = 1; i <= 21; ++i) {
            for (int k = 0; k < (i == 3 ? 2 : 1); ++k) {
                foods.Append();
                foods.FieldByName("Name").setValue(QStringLiteral("食物%1-%2").arg(i).arg(k));
                foods.FieldByName("用量").setValue(10.0);
                foods.FieldByName("Y02").setValue(double(i));
                foods.FieldByName("类别").setValue(QStringLiteral("类别%1").arg(i));
                foods.FieldByName("餐别").setValue(QStringLiteral("早餐"));
                foods.FieldByName("关联").setValue(QStringLiteral("早餐早餐食谱"));
                foods.Post();
            }
        }
    }
    // The second result page is showing when the category is chosen.
    w->tTabSet_Show->setCurrentIndex(1);

    QTest::mouseClick(w->PageControl1->tabBar(), Qt::LeftButton, {}, w->PageControl1->tabBar()->tabRect(1).center());
    settle();
    ASSERT_EQ(w->PageControl1->currentIndex(), 1);
    // The day's categories give 20 names here, while buttons 1 to 16 are checked below.
    EXPECT_EQ(shownDay().categoryNames.size(), 20);
    EXPECT_TRUE(button("FlatButton0")->isChecked());
    for (int i = 1; i <= 16; ++i) {
        QAbstractButton* b = button(QStringLiteral("FlatButton%1").arg(i).toLatin1().constData());
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible()) << i;
        EXPECT_EQ(b->text(), QStringLiteral("类别%1").arg(i));
    }
    // There is no seventeenth button.
    EXPECT_EQ(button("FlatButton17"), nullptr);
    EXPECT_EQ(gridNames().size(), 22);

    QTest::mouseClick(button("FlatButton3"), Qt::LeftButton);
    settle();
    EXPECT_EQ(gridNames(), QStringList({"食物3-0", "食物3-1"}));
    // Choosing a category switches back to result page 0 and tab 0, with the whole day shown.
    EXPECT_EQ(w->Notebook_SHow->currentIndex(), 0);
    EXPECT_EQ(w->tTabSet_Show->currentIndex(), 0);
    EXPECT_EQ(w->Panel_CB->text(), "全日");
    // Category 3's two foods: 3 + 3 = 6.
    EXPECT_EQ(label("FPanel_Y2"), "6");  // the category's two foods
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label_FZL"))->text(), "类别3");

    // Another category, then all foods again.
    QTest::mouseClick(button("FlatButton16"), Qt::LeftButton);
    settle();
    EXPECT_EQ(gridNames(), QStringList({"食物16-0"}));
    EXPECT_EQ(label("FPanel_Y2"), "16");
    QTest::mouseClick(button("FlatButton0"), Qt::LeftButton);
    settle();
    EXPECT_EQ(gridNames().size(), 22);
    // 1 + 2 + … + 21 = 231, plus the second food of category 3 = 234.
    EXPECT_EQ(label("FPanel_Y2"), "234");  // 1 + … + 21 + 3

    // A day left with one category shows its button alone when the page is
    // shown again.
    {
        const BusyScope amountOff(BusyMark::AmountRecalcOff);
        const BusyScope renameOff(BusyMark::DishRenameOff);
        // Next is called only for kept rows. After Delete the loop reads the current row again.
        foods.First();
        while (!foods.Eof())
            if (foods.FieldByName("类别").asString() != QStringLiteral("类别1"))
                foods.Delete();
            else
                foods.Next();
    }
    // Showing page 0 and then page 1 again rebuilds the category buttons from the day as it now
    // is.
    for (int page : {0, 1}) {
        QTest::mouseClick(w->PageControl1->tabBar(), Qt::LeftButton, {},
                          w->PageControl1->tabBar()->tabRect(page).center());
        settle();
    }
    ASSERT_EQ(w->PageControl1->currentIndex(), 1);
    EXPECT_TRUE(button("FlatButton1")->isVisible());
    for (int i = 2; i <= 16; ++i)
        EXPECT_FALSE(button(QStringLiteral("FlatButton%1").arg(i).toLatin1().constData())->isVisible()) << i;
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

}  // namespace
