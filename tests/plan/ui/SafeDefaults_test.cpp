// Questions before deleting rows of a day: Enter (the default button) keeps
// them; only an explicit 是 deletes.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "plan/ui/PlanWindowFixture.h"
#include "platform/DbTable.h"

namespace {

class SafeDefaultsTest : public PlanWindowFixture {
protected:
    // A breakfast dish with two foods, as the plan grid posts them.
    void seedBreakfast() {
        DbTable& m = dm->DBTable_MCY0;
        DbTable& s = dm->DBTable_CY0;
        ASSERT_TRUE(m.Active() && s.Active());
        // Setting the shown meal first makes the filters select breakfast rows.
        shownDay().currentMeal = QStringLiteral("早餐");
        RestoreMealFilters(0, 0);
        m.Append();
        m.FieldByName(QStringLiteral("饭菜名称")).setAsString(QStringLiteral("米粥"));
        // Post is reached in edit state whether or not setting the name left the table in Browse.
        if (m.State() == DbState::Browse) m.Edit();
        m.Post();
        // The link is read after posting, and each food row copies it so it belongs to this dish.
        const QString link = m.FieldByName(QStringLiteral("关联")).asString();
        for (const char* food : {"稻米", "小米"}) {
            s.Append();
            s.FieldByName(QStringLiteral("Name")).setAsString(QString::fromUtf8(food));
            s.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("早餐"));
            s.FieldByName(QStringLiteral("关联")).setAsString(link);
            s.Post();
        }
        // Both cursors end on the first row, where the delete items act.
        m.First();
        s.First();
    }

    // Clearing the filter counts every meal's rows; callers restore the meal filters before the
    // next action.
    int rows(DbTable& t) {
        t.clearFilter();
        return t.RecordCount();
    }
};

TEST_F(SafeDefaultsTest, EnterKeepsTheRowsAndOnlyYesDeletes) {
    struct Case {
        const char* item;
        QMenu* menu;  // the pop-up that holds it (it sets the items' state)
        const char* question;
    };
    const Case cases[] = {
        {"N1_Del", w->grid_M, "确定删除“米粥”吗？"},
        {"N1_DelAll", w->grid_M, "工作区全部食物吗？"},
        {"N2_AllDelete", w->grid_S, "工作区全部食物吗？"},
        {"N2_DelAll", w->grid_S, "工作区全部食物吗？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Each case seeds afresh, because the previous case's 是 emptied both tables.
        seedBreakfast();
        const int dishes = rows(dm->DBTable_MCY0), foods = rows(dm->DBTable_CY0);
        ASSERT_GT(foods, 0);
        QAction* a = w->menuItem(QString::fromLatin1(c.item));
        ASSERT_NE(a, nullptr);

        // No answer scripted: the box answers with its default button, as
        // Enter does.
        sp.shown.clear();
        RestoreMealFilters(0, 0);
        dm->DBTable_MCY0.First();
        // The menu enables its items only in its aboutToShow handler, so the signal is sent by
        // hand before triggering.
        emit c.menu->aboutToShow();
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        QCoreApplication::processEvents();
        // Exactly one question, with 是 and 否 and 否 as the default, so Enter keeps the rows.
        ASSERT_EQ(sp.shown.size(), 1) << sp.texts().join('|').toStdString();
        EXPECT_TRUE(sp.shown[0].text.contains(QString::fromUtf8(c.question)))
            << sp.shown[0].text.toStdString();
        EXPECT_EQ(sp.shown[0].buttons, MbYes | MbNo);
        EXPECT_EQ(sp.shown[0].defaultButton, MbNo);
        EXPECT_EQ(rows(dm->DBTable_MCY0), dishes);
        EXPECT_EQ(rows(dm->DBTable_CY0), foods);

        // This time 是 is scripted, and the same item must delete.
        sp.buttonAnswers = {MbYes};
        RestoreMealFilters(0, 0);
        dm->DBTable_MCY0.First();
        emit c.menu->aboutToShow();
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        QCoreApplication::processEvents();
        // Both tables end empty, even for N1_Del, because the seed holds only one dish.
        EXPECT_EQ(rows(dm->DBTable_MCY0), 0);
        EXPECT_EQ(rows(dm->DBTable_CY0), 0);
    }
}

}  // namespace
