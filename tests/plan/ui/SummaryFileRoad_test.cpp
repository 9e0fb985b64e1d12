// A weekly summary saved with "保存(汇总)" and opened again, after the
// program started anew: it comes back as the summary, its pages as they were
// (the average day on page 0, the pagoda's group sums on page 5), and stays
// so after a look at a day and back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>

#include "core/Unit_Pub_settings.h"
#include "support/EntryRoadFixture.h"

namespace {

class SummaryFileRoad : public EntryRoadFixture {};

}  // namespace

TEST_F(SummaryFileRoad, SavedSummaryOpensAsTheSummaryWithItsPages) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    const QString breakfast = QStringLiteral("早餐"), lunch = QStringLiteral("午餐");
    ASSERT_NO_FATAL_FAILURE(addFood(breakfast, QStringLiteral("牛奶"), 300));
    ASSERT_NO_FATAL_FAILURE(addFood(lunch, QStringLiteral("香蕉"), 150));
    ASSERT_NO_FATAL_FAILURE(showDay(1));
    ASSERT_NO_FATAL_FAILURE(addFood(breakfast, QStringLiteral("牛奶"), 200));
    w->CloseEntryWindows();
    ASSERT_NO_FATAL_FAILURE(pressSummary(2));
    const QStringList built = intakeAndPagodaCells();
    ASSERT_FALSE(built.mid(0, 38).join("").remove('0').isEmpty()) << "page 0 of the summary is empty";
    ASSERT_EQ(built.value(built.size() - 20 + 12), "250");  // page 5's milk: (300 + 200) / 2 days

    tf.mkdir(QStringLiteral("UserFile"));
    const QString file = tf.path(QStringLiteral("UserFile/week.Dtx"));
    sp.fileAnswers = {file};
    emit w->PopupMenu_File->aboutToShow();
    ASSERT_EQ(w->menuItem("N_Save1")->text(), "保存(汇总)");
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
    ASSERT_TRUE(QFileInfo::exists(file)) << shown();

    // The program ends, the two days not saved, and starts again.
    sp.buttonAnswers = {2, 2};  // 不保存
    ASSERT_NO_FATAL_FAILURE(restartProgram());
    sp.buttonAnswers.clear();
    ASSERT_EQ(w->TabControl1->count(), 7);
    sp.shown.clear();
    sp.fileAnswers = {file};
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Open2"));
    for (const PromptRecord& r : sp.shown) EXPECT_NE(r.kind, u"message") << shown();
    ASSERT_EQ(w->TabControl1->count(), 8);
    ASSERT_EQ(shownDay().currentTab, 7);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(intakeAndPagodaCells(), built);
    // Day 0 stays empty; the summary shows the same after a look at it.
    ASSERT_NO_FATAL_FAILURE(showDay(0));
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
    ASSERT_NO_FATAL_FAILURE(showDay(7));
    EXPECT_EQ(intakeAndPagodaCells(), built);
}
