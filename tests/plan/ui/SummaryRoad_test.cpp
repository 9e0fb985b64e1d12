// The weekly summary as a user builds it: the same breakfast food entered
// with a different amount on three days, 汇总 pressed, the summary tab read
// and typed into; then one day switched to another energy unit and 汇总
// pressed again.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <cmath>

#include "support/EntryRoadFixture.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"

namespace {

class SummaryRoadTest : public EntryRoadFixture {
protected:
    const Entry milk{QStringLiteral("早餐"), QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 0};

    void showDay(int n) {
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(n).center());
        settle();
        ASSERT_EQ(shownDay().currentTab, n);
    }
    void enterDay(int n, int grams) {
        ASSERT_NO_FATAL_FAILURE(showDay(n));
        ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(milk.meal));
        Entry e = milk;
        e.grams = grams;
        ASSERT_NO_FATAL_FAILURE(enter(e));
    }
    // A click on a cell of the food grid, the keys of `text`, Enter.
    void typeIntoCell(int row, int column, const QString& text) {
        QTableView* g = w->DBGrid1;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, column)).center());
        settle();
        ASSERT_EQ(g->currentIndex().row(), row);
        ASSERT_EQ(g->currentIndex().column(), column);
        for (const QChar ch : text) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
    }
    QStringList pageZero() {
        QStringList out;
        for (int k = 1; k <= 20; ++k)
            if (auto* l = w->findChild<QLabel*>(QStringLiteral("FPanel_Y%1").arg(k))) out << l->text();
        return out;
    }
    // Page 0 against an expected page: the same cells filled, each number
    // within one unit of its last shown digit (each row is rounded before
    // the days are summed, so a whole-number cell may be one off).
    static void expectNearlyThePage(const QStringList& shownPage, const QStringList& want) {
        ASSERT_EQ(shownPage.size(), want.size());
        for (int i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("FPanel_Y%1: %2 for %3").arg(i + 1).arg(shownPage[i], want[i]).toStdString());
            ASSERT_EQ(shownPage[i].isEmpty(), want[i].isEmpty());
            if (want[i].isEmpty()) continue;
            const int decimals = want[i].contains('.') ? int(want[i].section('.', 1).size()) : 0;
            EXPECT_LE(std::abs(shownPage[i].toDouble() - want[i].toDouble()), std::pow(10.0, -decimals) + 1e-9);
        }
    }
    void pressSummary() {
        QTest::mouseClick(w->SpeedButton_HZ, Qt::LeftButton);
        settle();
    }
};

TEST_F(SummaryRoadTest, ThreeDaysGiveTheAverageDayAndMixedUnitsAreRefused) {
    // Page 0 of a day of 300 g: the average the three days below must give.
    ASSERT_NO_FATAL_FAILURE(enterDay(0, 300));
    QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
    settle();
    const QStringList average = pageZero();
    ASSERT_FALSE(average.join("").remove('0').isEmpty()) << "page 0 shows nothing for a day";
    // The same day with 200 g, then 200 g and 500 g on two more days.
    ASSERT_NO_FATAL_FAILURE(typeIntoCell(0, 1, QStringLiteral("200")));
    ASSERT_EQ(gridText(0, 1), "200");
    const QStringList firstDay = pageZero();
    ASSERT_NE(firstDay, average);
    ASSERT_NO_FATAL_FAILURE(enterDay(1, 200));
    ASSERT_NO_FATAL_FAILURE(enterDay(2, 500));

    pressSummary();
    EXPECT_TRUE(sp.showedText("3日汇总完毕")) << shown();
    ASSERT_EQ(w->TabControl1->count(), 8);
    EXPECT_EQ(w->TabControl1->currentIndex(), 7);
    EXPECT_EQ(shownDay().currentTab, 7);
    // One row per food and meal, holding the three days.
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(gridText(0, 0), milk.food);
    EXPECT_EQ(gridText(0, 1), "900");
    // Page 0 shows the average day.
    expectNearlyThePage(pageZero(), average);

    // The summary's grid takes no typed amount, from the first moment on.
    const QString energy = gridText(0, 3);
    ASSERT_NO_FATAL_FAILURE(typeIntoCell(0, 1, QStringLiteral("1000")));
    EXPECT_EQ(gridText(0, 1), "900");
    EXPECT_EQ(gridText(0, 3), energy);
    expectNearlyThePage(pageZero(), average);
    DbTable stored(QStringLiteral("stored"));
    stored.setFolder(QStringLiteral("Working"));
    stored.setTableName(QStringLiteral("Sotra7_s.dat"));
    stored.Open();
    ASSERT_EQ(stored.RecordCount(), 1);
    EXPECT_EQ(stored.FieldByName("用量").asFloat(), 900);
    stored.Close();
    EXPECT_TRUE(sp.shown.size() == 1) << shown();

    IniFile ini(tf.path("Working/Sotra7.ini"));
    EXPECT_EQ(ini.readString("SotraOption", "Works"), "3");
    EXPECT_EQ(ini.readString("SotraOption", "Page"), "7");
    EXPECT_EQ(ini.readString("总人数", "HZRS"), "3");
    EXPECT_TRUE(w->StatusBarPro1->panelText(1).contains("汇总人数"))
        << w->StatusBarPro1->panelText(1).toStdString();
    // The progress bars are gone once the summary stands.
    for (const char* name : {"FlatProgressBar2", "GradProgress1"}) {
        auto* bar = w->findChild<QProgressBar*>(name);
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_FALSE(bar->isVisible()) << name;
    }

    // Day 1 now counts in kJ: the summary is refused and tab 0 shown.
    ASSERT_TRUE(IniFile(tf.path("Working/Sotra1.ini")).writeString("能量单位", "Name", "kJ"));
    sp.shown.clear();
    pressSummary();
    ASSERT_FALSE(sp.shown.isEmpty());
    EXPECT_TRUE(sp.shown[0].text.startsWith(
        "能量单位不统一，不能汇总。\r要在每个工作区中打开计算设置窗口，对能量单位统一设置。"))
        << shown();
    EXPECT_FALSE(sp.showedText("日汇总完毕"));
    EXPECT_EQ(w->TabControl1->count(), 7);
    EXPECT_EQ(w->TabControl1->currentIndex(), 0);
    EXPECT_EQ(shownDay().currentTab, 0);
    EXPECT_EQ(gridText(0, 0), milk.food);  // day 0 shown again, unchanged
    EXPECT_EQ(gridText(0, 1), "200");
    EXPECT_EQ(pageZero().join(" ").toStdString(), firstDay.join(" ").toStdString());
}

// The summary is shown in list mode, whatever mode the days were entered in:
// a visit to the category page and back keeps every meal's rows in its grid.
TEST_F(SummaryRoadTest, CategoryPageAndBackKeepEveryMealOfTheSummary) {
    ASSERT_NO_FATAL_FAILURE(enterDay(0, 200));
    Entry lunch = milk;
    lunch.meal = QStringLiteral("午餐");
    lunch.grams = 300;
    ASSERT_NO_FATAL_FAILURE(chooseMeal(lunch.meal));
    ASSERT_NO_FATAL_FAILURE(enter(lunch));
    ASSERT_NO_FATAL_FAILURE(enterDay(1, 200));
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));

    pressSummary();
    ASSERT_EQ(shownDay().currentTab, 7) << shown();
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 2);
    // 删除食物 and 删除菜肴 delete nothing on the summary: they are off there.
    for (const char* b : {"fcImageBtn7", "fcImageBtn_Del"}) EXPECT_FALSE(button(b)->isEnabled()) << b;
    QTest::mouseClick(button("fcImageBtn7"), Qt::LeftButton);
    settle();
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 2);
    for (int page : {1, 0}) {
        w->PageControl1->setCurrentIndex(page);
        settle();
    }
    EXPECT_EQ(shownDay().entryMode, ListMode);
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(QSet<QString>({gridText(0, 1), gridText(1, 1)}), QSet<QString>({"400", "300"}));
    // No dish grid to move a dish filter over the rows: a click on its
    // first row (breakfast's dish) leaves lunch in the grid.
    if (w->DBGrid_M->isVisible() && w->DBGrid_M->model()->rowCount() > 0) {
        QTest::mouseClick(w->DBGrid_M->viewport(), Qt::LeftButton, {},
                          w->DBGrid_M->visualRect(w->DBGrid_M->model()->index(0, 0)).center());
        settle();
    }
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 2);
    // Back on a day they work again.
    ASSERT_NO_FATAL_FAILURE(showDay(1));
    for (const char* b : {"fcImageBtn7", "fcImageBtn_Del"}) EXPECT_TRUE(button(b)->isEnabled()) << b;
}

}  // namespace
