// A weekly summary left in Working/ by a run that did not end normally: the
// next start shows its 汇总 tab (the pages as before the kill), and a week
// save holds exactly what the tabs show; a summary the run did not finish
// is dropped. A normal exit still leaves nothing in Working/.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <map>

#include "core/Unit_Pub_settings.h"
#include "platform/DbTable.h"
#include "support/EntryRoadFixture.h"
#include "support/KillChild.h"

namespace {

const char* const kSummaryKillChildVar = "SOTRA_SUMMARY_KILL_CHILD";

class SummaryKillRoad : public EntryRoadFixture {
protected:
    void SetUp() override {
        // A child works on its parent's folder and needs no base data of its own.
        if (!qEnvironmentVariableIsSet(kSummaryKillChildVar)) EntryRoadFixture::SetUp();
    }
    void food(const QString& meal, const QString& name, int grams) {
        ASSERT_NO_FATAL_FAILURE(chooseMeal(meal));
        ASSERT_NO_FATAL_FAILURE(enter({meal, name, EntryWay::Button, name, grams}));
    }
    // Two days with foods, in week save mode.
    void twoDays() {
        ASSERT_TRUE(WriteOptionInteger("Option", "SaveDefault", 1));
        ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
        const QString breakfast = QStringLiteral("早餐");
        ASSERT_NO_FATAL_FAILURE(food(breakfast, QStringLiteral("牛奶"), 300));
        ASSERT_NO_FATAL_FAILURE(food(QStringLiteral("午餐"), QStringLiteral("香蕉"), 150));
        ASSERT_NO_FATAL_FAILURE(showDay(1));
        ASSERT_NO_FATAL_FAILURE(food(breakfast, QStringLiteral("牛奶"), 200));
        w->CloseEntryWindows();
    }
    bool summaryRowsInWorking() {
        const QString rows = tf.path(QStringLiteral("Working/Sotra7_s.dat"));
        return QFileInfo::exists(rows) && dbFileHasRows(rows);
    }
    QByteArray daysDigest() {
        QByteArray out;
        for (const char* table : {"Sotra0_s.dat", "Sotra0_M.dat", "Sotra1_s.dat", "Sotra1_M.dat"})
            out += dbFileRowsDigest(tf.path(QStringLiteral("Working/") + QLatin1String(table)));
        return out;
    }
    // The week saved with 保存 to `file`.
    void saveWeek(const QString& file) {
        sp.shown.clear();
        sp.fileAnswers = {file};
        ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
        ASSERT_TRUE(QFileInfo::exists(file)) << shown();
    }
};

}  // namespace

// Killed after 汇总 (on the summary or back on a day), killed while the
// summary was written (its settings file not yet there), or killed with no
// summary built: the next start shows the tab exactly when a whole summary
// is there, and what the week save packs, opened in a new run, shows the same.
TEST_F(SummaryKillRoad, NextStartShowsTheSummaryLeftAndTheWeekSaveKeepsWhatIsShown) {
    enum Kill { OnSummary, OnADay, WhileWritingSummary, NoSummary };
    struct Case {
        const char* what;
        Kill kill;
    };
    const Case cases[] = {
        {"killed on the summary", OnSummary},
        {"killed on a day after 汇总", OnADay},
        {"killed before the summary's settings were written", WhileWritingSummary},
        {"killed with no summary built", NoSummary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        killProgram();
        ASSERT_TRUE(QDir(tf.path(QStringLiteral("Working"))).removeRecursively());
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(twoDays());
        QStringList built;
        if (c.kill != NoSummary) {
            ASSERT_NO_FATAL_FAILURE(pressSummary(2));
            built = intakeAndPagodaCells();
            ASSERT_FALSE(built.mid(0, 38).join("").remove('0').isEmpty()) << "page 0 of the summary is empty";
            if (c.kill == OnADay) {
                ASSERT_NO_FATAL_FAILURE(showDay(0));
            }
        }
        const QByteArray days = daysDigest();
        killProgram();
        if (c.kill == WhileWritingSummary) {
            ASSERT_TRUE(QFile::remove(tf.path(QStringLiteral("Working/Sotra7.ini"))));
        }

        ASSERT_NO_FATAL_FAILURE(startProgram());
        const bool summary = c.kill == OnSummary || c.kill == OnADay;
        EXPECT_EQ(w->TabControl1->count(), summary ? 8 : 7);
        EXPECT_EQ(shownDay().currentTab, 0);
        EXPECT_EQ(daysDigest(), days) << "the start changed a day";
        EXPECT_EQ(summaryRowsInWorking(), summary) << "a summary not shown stays in Working/";
        if (summary) {
            ASSERT_NO_FATAL_FAILURE(showDay(7));
            EXPECT_EQ(w->DBGrid1->model()->rowCount(), 2);
            EXPECT_EQ(intakeAndPagodaCells(), built);
            ASSERT_NO_FATAL_FAILURE(showDay(0));
        }

        const QString file = tf.path(QStringLiteral("UserFile/week%1.Dtx").arg(int(c.kill)));
        ASSERT_NO_FATAL_FAILURE(saveWeek(file));
        ASSERT_TRUE(closeProgram()) << shown();
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(openDayFile(file));
        ASSERT_EQ(w->TabControl1->count(), summary ? 8 : 7) << shown();
        if (summary) {
            ASSERT_NO_FATAL_FAILURE(showDay(7));
            EXPECT_EQ(intakeAndPagodaCells(), built);
        }
    }
}

// A normal exit after 汇总 (the days not saved) empties Working/: the next
// start shows neither the days nor a summary.
TEST_F(SummaryKillRoad, NormalExitAfterSummaryLeavesNothing) {
    ASSERT_NO_FATAL_FAILURE(twoDays());
    ASSERT_NO_FATAL_FAILURE(pressSummary(2));
    sp.buttonAnswers = {1, 1};  // 不保存 for the week
    ASSERT_TRUE(closeProgram()) << shown();
    EXPECT_FALSE(QFileInfo::exists(tf.path(QStringLiteral("Working"))));
    sp.buttonAnswers.clear();
    ASSERT_NO_FATAL_FAILURE(startProgram());
    EXPECT_EQ(w->TabControl1->count(), 7);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
}

// 汇总 pressed again over a summary a run left: killed at every step of the
// rebuild, the next start shows the summary whole (its foods, dishes and
// pages) or shows none and has emptied its tables.
TEST_F(SummaryKillRoad, KillAtEveryStepOfARebuildLeavesTheWholeSummaryOrNone) {
    const QString self = QStringLiteral("SummaryKillRoad.KillAtEveryStepOfARebuildLeavesTheWholeSummaryOrNone");
    if (qEnvironmentVariableIsSet(kSummaryKillChildVar)) {
        childRoot_ = qEnvironmentVariable(kSummaryKillChildVar);
        startProgram();
        if (HasFatalFailure()) std::_Exit(1);
        // Its own folder holds nothing; a kill would leave it behind.
        QDir(tf.root()).removeRecursively();
        armKillPoints();
        announceKillChildReady();
        QTest::mouseClick(w->SpeedButton_HZ, Qt::LeftButton);
        settle();
        std::printf("%s\n", shown().c_str());
        std::fflush(stdout);
        std::_Exit(sp.showedText("2日汇总完毕") ? 0 : 1);
    }
    ASSERT_NO_FATAL_FAILURE(twoDays());
    ASSERT_NO_FATAL_FAILURE(pressSummary(2));
    const QStringList built = intakeAndPagodaCells();
    const int dishes = w->DBGrid_M->model()->rowCount();
    ASSERT_GT(dishes, 0);
    ASSERT_NO_FATAL_FAILURE(showDay(0));
    const QByteArray days = daysDigest();
    killProgram();
    QDir working(tf.path(QStringLiteral("Working")));
    std::map<QString, QByteArray> left;
    for (const QString& name : working.entryList(QDir::Files | QDir::Hidden))
        left[name] = tf.read(QStringLiteral("Working/") + name);
    bool settingsWritten = false;
    sweepKillPoints(
        kSummaryKillChildVar, tf.root(), self,
        [&] {
            for (const QString& name : working.entryList(QDir::Files | QDir::Hidden)) working.remove(name);
            for (const auto& [name, bytes] : left) tf.write(QStringLiteral("Working/") + name, bytes);
        },
        [&](const QString& step) {
            if (step == QLatin1String("summary: settings written")) settingsWritten = true;
            ASSERT_NO_FATAL_FAILURE(startProgram());
            EXPECT_EQ(daysDigest(), days) << "a day changed";
            const bool shownAgain = w->TabControl1->count() == 8;
            EXPECT_EQ(summaryRowsInWorking(), shownAgain) << "a summary not shown stays in Working/";
            if (settingsWritten) EXPECT_TRUE(shownAgain) << "the built summary is not shown";
            if (shownAgain) {
                ASSERT_NO_FATAL_FAILURE(showDay(7));
                EXPECT_EQ(w->DBGrid_M->model()->rowCount(), dishes);
                EXPECT_EQ(intakeAndPagodaCells(), built);
            }
            EXPECT_FALSE(sp.texts().join('|').contains("错误")) << shown();
            killProgram();
        });
    EXPECT_TRUE(settingsWritten);
}

// Summary tables left with rows while no tab shows them (as 关闭汇总 leaves a
// summary without dishes) do not go with the week save.
TEST_F(SummaryKillRoad, WeekSaveLeavesOutASummaryNoTabShows) {
    ASSERT_NO_FATAL_FAILURE(twoDays());
    ASSERT_NO_FATAL_FAILURE(pressSummary(2));
    std::map<QString, QByteArray> summary;
    for (const char* name : {"Working/Sotra7_s.dat", "Working/Sotra7_M.dat", "Working/Sotra7.ini"})
        summary[QString::fromLatin1(name)] = tf.read(QString::fromLatin1(name));
    auto* close = w->findChild<QAbstractButton*>(QStringLiteral("fcImageBtn1"));
    ASSERT_NE(close, nullptr);
    close->click();
    settle();
    ASSERT_EQ(w->TabControl1->count(), 7);
    for (const auto& [name, bytes] : summary) tf.write(name, bytes);
    ASSERT_TRUE(summaryRowsInWorking());

    const QString file = tf.path(QStringLiteral("UserFile/week.Dtx"));
    ASSERT_NO_FATAL_FAILURE(saveWeek(file));
    ASSERT_TRUE(closeProgram()) << shown();
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(openDayFile(file));
    EXPECT_EQ(w->TabControl1->count(), 7) << shown();
}
