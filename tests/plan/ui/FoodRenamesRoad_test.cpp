// Foods renamed in the shipped table (稻米 → 大米, 牛乳 → 牛奶 …): a day
// saved under the former name opens and still computes, and the former name
// still finds the food where a name is searched.
#include <QFileInfo>
#include <QMenu>

#include "library/FoodQuery.h"
#include "support/EntryRoadFixture.h"
#include "platform/DbTable.h"

namespace {

class FoodRenamesRoad : public EntryRoadFixture {
protected:
    void retypeAmount(int row, const QString& text) {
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
};

}  // namespace

// The rice of an older day file is called 稻米(籼,标一): opened, a new
// amount computes it with the values of 大米(籼,标一) (365 kcal per 100 g).
TEST_F(FoodRenamesRoad, ADaySavedUnderTheFormerNameStillComputes) {
    const QString former = QStringLiteral("稻米(籼,标一)");
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
    ASSERT_NO_FATAL_FAILURE(
        enter({QStringLiteral("早餐"), QStringLiteral("大米(籼,标一)"), EntryWay::Button, QStringLiteral("大米"), 100}));
    EXPECT_EQ(gridText(lastGridRowOf(QStringLiteral("大米(籼,标一)")), 2), "365");

    // Give the row its former name, as a file saved before the rename holds it, and save.
    DbTable& rows = dm->DBTable_CY0;
    ASSERT_TRUE(rows.Locate(QStringLiteral("Name"), QStringLiteral("大米(籼,标一)")));
    rows.Edit();
    rows.FieldByName(QStringLiteral("Name")).setAsString(former);
    rows.Post();
    const QString file = tf.mkdir(QStringLiteral("UserFile")) + QStringLiteral("/旧食谱");
    sp.fileAnswers.push_back(file);
    fileMenu("N_Save1");
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral(".Dtx"))) << shown();

    // A new week, then the old day opened again.
    fileMenu("N_New");
    ASSERT_EQ(lastGridRowOf(former), -1);
    sp.fileAnswers.push_back(file + QStringLiteral(".Dtx"));
    fileMenu("N_Open2");
    const int row = lastGridRowOf(former);
    ASSERT_GE(row, 0) << shown();
    sp.shown.clear();

    ASSERT_NO_FATAL_FAILURE(retypeAmount(row, QStringLiteral("200")));
    EXPECT_EQ(gridText(row, 0), former);  // the day keeps its own name
    EXPECT_EQ(gridText(row, 1), "200");
    EXPECT_EQ(gridText(row, 2), "730");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// The entry window's search and the grid's pinyin initials find the renamed
// staples by the name people type and by the former name.
TEST_F(FoodRenamesRoad, FormerAndTypedNamesFindTheFood) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
    // The former name in the entry window lists the food under its name now.
    ASSERT_NO_FATAL_FAILURE(
        enter({QStringLiteral("早餐"), QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛乳"), 200}));
    EXPECT_EQ(gridText(lastGridRowOf(QStringLiteral("牛奶")), 2), "122");  // 61 kcal per 100 g
    // Pinyin initials typed into the grid's new row.
    ASSERT_NO_FATAL_FAILURE(
        enter({QStringLiteral("早餐"), QStringLiteral("红小豆"), EntryWay::Typed, QStringLiteral("hxd"), 50}));
    // The former name typed into the grid's new row.
    ASSERT_NO_FATAL_FAILURE(
        enter({QStringLiteral("早餐"), QStringLiteral("食盐"), EntryWay::Typed, QStringLiteral("精盐"), 5}));
    // The query window's name search lists the food for its former name too.
    QStringList listed;
    EXPECT_TRUE(ListFoods(dm->DBTable_SWCF, QStringLiteral("精盐"), listed));
    EXPECT_EQ(listed, QStringList{QStringLiteral("食盐")});
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}
