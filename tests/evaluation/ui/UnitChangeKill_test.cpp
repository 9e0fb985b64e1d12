// A week kept in 两, in week save mode, changed to 斤 and to no carbohydrate
// correction in the settings dialog: whenever the run stops, each day's unit
// and its amounts agree, and its stored values are those of the settings in
// force. A child (this binary again) makes the change and is stopped at each
// of its kill points in turn; the next start on the folder must show the
// week either wholly as it was or wholly changed, the amounts the same
// grams. Choosing 斤 and going through the dialog's pages reaches no day
// before 确定. 汇总 sums the days only once their recompute is finished.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "evaluation/SettingsChange.h"
#include "evaluation/SettingsRecalc.h"
#include "evaluation/ui/TForm_Option.h"
#include "plan/Recalc.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/KillPoints.h"
#include "platform/DbSession.h"
#include "support/KillChild.h"
#include "support/ModalDriver.h"
#include "support/ProgramRun.h"
#include "support/QStringPrinter.h"

namespace {

const char* const kUnitKillChildVar = "SOTRA_UNIT_CHANGE_KILL_CHILD";
const QString kUnitKillTest = QStringLiteral("UnitChangeWeek.KillAtEveryStepLeavesEachDayInOneUnit");
constexpr int kFoodsPerDay = 2;
const char* const kWeekFoods[kFoodsPerDay] = {"粗麦粉", "香蕉"};
const char* const kWeekKinds[kFoodsPerDay] = {"谷类", "水果类"};  // 类别3 of each

class UnitChangeWeek : public ProgramRunFixture {
protected:
    void SetUp() override {
        // A child works on its parent's folder and needs no base data of its own.
        if (!qEnvironmentVariableIsSet(kUnitKillChildVar)) ProgramRunFixture::SetUp();
    }

    // Food k of day n weighs (1 + n + 2k) 两, 50 g each.
    static double grams(int n, int k) { return 50.0 * (1 + n + 2 * k); }

    // Seven days of foods in 两 and week save mode, their values computed
    // with the carbohydrate correction; no run left.
    void makeWeek() {
        ASSERT_TRUE(WriteOptionInteger("Option", "SaveDefault", 1));
        tf.mkdir(QStringLiteral("Working"));
        for (int n = 0; n < 7; ++n) {
            CopyDefaultsToDay(n);
            IniFile ini(DayIniPath(n));
            ASSERT_TRUE(ini.writeString("重量单位", "Name", "两"));
            ASSERT_TRUE(ini.writeInteger("重量单位", "Int", 2));
            DbTable dishes, foods;
            applyLayout(dishes, WorkspaceDishTable());
            applyLayout(foods, WorkspaceFoodTable());
            for (DbTable* t : {&dishes, &foods}) t->setFolder(tf.path(QStringLiteral("Working/")));
            dishes.setTableName(QStringLiteral("Sotra%1_M.dat").arg(n));
            foods.setTableName(QStringLiteral("Sotra%1_s.dat").arg(n));
            dishes.CreateTable();
            foods.CreateTable();
            dishes.Open();
            foods.Open();
            const QString link = QStringLiteral("早餐水果%1").arg(n);
            dishes.Append();
            dishes.FieldByName("饭菜名称").setAsString(QStringLiteral("水果%1").arg(n));
            dishes.FieldByName("餐别").setAsString("早餐");
            dishes.FieldByName("关联").setAsString(link);
            dishes.Post();
            for (int k = 0; k < kFoodsPerDay; ++k) {
                foods.Append();
                foods.FieldByName("Name").setAsString(QString::fromUtf8(kWeekFoods[k]));
                foods.FieldByName("类别").setAsString(QString::fromUtf8(kWeekKinds[k]));
                foods.FieldByName("用量").setAsFloat(grams(n, k) / 50);
                foods.FieldByName("餐别").setAsString("早餐");
                foods.FieldByName("关联").setAsString(link);
                foods.Post();
            }
        }
        // Their values, computed by a run that is then dropped.
        ASSERT_NO_FATAL_FAILURE(startProgram());
        RecalcDays(DaysOfSaveMode(true), nullptr);
        killProgram();
    }

    // Options.ini and every file of Working/, as a kill would leave them.
    std::map<QString, QByteArray> weekFiles() {
        std::map<QString, QByteArray> files{{QStringLiteral("Options.ini"), tf.read(QStringLiteral("Options.ini"))}};
        for (const QString& name : QDir(tf.path(QStringLiteral("Working"))).entryList(QDir::Files | QDir::Hidden))
            files[QStringLiteral("Working/") + name] = tf.read(QStringLiteral("Working/") + name);
        return files;
    }
    // The names of the files that differ from `before`.
    std::string changedSince(const std::map<QString, QByteArray>& before) {
        QStringList names;
        const std::map<QString, QByteArray> now = weekFiles();
        for (const auto& [name, bytes] : now)
            if (!before.count(name) || before.at(name) != bytes) names << name;
        for (const auto& f : before)
            if (!now.count(f.first)) names << f.first;
        return names.join(u' ').toStdString();
    }
    void putBack(const std::map<QString, QByteArray>& files) {
        QDir working(tf.path(QStringLiteral("Working")));
        for (const QString& name : working.entryList(QDir::Files | QDir::Hidden)) working.remove(name);
        for (const auto& [name, bytes] : files) tf.write(name, bytes);
    }

    // Whether day n's stored food rows are what recomputing them now, under
    // the settings in force, gives (the recompute runs on a copy).
    ::testing::AssertionResult dayValuesAreCurrent(int n) {
        const QString name = QStringLiteral("Sotra%1_s.dat").arg(n);
        const QString stored = tf.path(QStringLiteral("Working/") + name);
        const QString copy = tf.path(QStringLiteral("Temp_/") + name);
        QFile::remove(copy);
        if (!QFile::copy(stored, copy)) return ::testing::AssertionFailure() << "no copy of " << name.toStdString();
        int& tab = shownDay().currentTab;
        const int shownTab = std::exchange(tab, n);  // the settings of day n
        {
            DbTable rows;
            rows.setFolder(tf.path(QStringLiteral("Temp_/")));
            rows.setTableName(name);
            rows.Open();
            RecalcAllRows(rows, DataModule1()->DBTable_SWCF, runState().names.FoodNameList,
                          ReadWeightUnitName(DayIniPath(n)), nullptr);
        }
        tab = shownTab;
        if (dbFileRowsDigest(copy) == dbFileRowsDigest(stored)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "stored values are not those of the settings in force";
    }

    // A run started on the folder: the week in 斤 without the carbohydrate
    // correction (`changed`; only the first `daysInJin` days in 斤) or in 两
    // with it, each food the grams it was entered with and the values of
    // those settings; then the run is dropped.
    void expectWeekAfterStart(bool changed, int daysInJin = 7) {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        expectWeek(changed, daysInJin);
        killProgram();
    }
    void expectWeek(bool changed, int daysInJin = 7) {
        EXPECT_FALSE(QFileInfo::exists(SettingsChange::recordPath()));
        EXPECT_EQ(ReadOptionInteger("修正碳水化合物", "Int", 1), changed ? 2 : 1);
        for (int n = 0; n < 7; ++n) {
            SCOPED_TRACE(testing::Message() << "day " << n);
            EXPECT_TRUE(dayValuesAreCurrent(n));
            const IniFile ini(tf.path(QStringLiteral("Working/Sotra%1.ini").arg(n)));
            const QString unit = ini.readString("重量单位", "Name");
            const bool jin = changed && n < daysInJin;
            EXPECT_EQ(unit, jin ? "斤" : "两");
            EXPECT_EQ(ini.readInteger("重量单位", "Int", -1), jin ? 3 : 2);
            DbTable foods;
            foods.setFolder(tf.path(QStringLiteral("Working/")));
            foods.setTableName(QStringLiteral("Sotra%1_s.dat").arg(n));
            foods.Open();
            ASSERT_EQ(foods.RecordCount(), kFoodsPerDay);
            int k = 0;
            for (foods.First(); !foods.Eof(); foods.Next(), ++k)
                EXPECT_NEAR(foods.FieldByName("用量").asFloat() * WeightUnitFactor(unit), grams(n, k), 1e-9) << k;
        }
        // What the window shows of day 0.
        EXPECT_EQ(w->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(),
                  changed ? "用量(斤)" : "用量(两)");
        EXPECT_FALSE(sp.texts().join('|').contains("错误")) << shown();
    }

    // In the running program: no correction (and 斤 when `toJin`) chosen and
    // confirmed, every table write failing once `daysBeforeFailure` days are
    // recomputed.
    void changeFailingAfter(int daysBeforeFailure, bool toJin = true) {
        static int left;
        left = daysBeforeFailure;
        SetKillPointHook([](const char* step) {
            if (std::strcmp(step, "settings change: a day recomputed") == 0 && --left == 0) dbSetWriteFailure(true);
        });
        ModalDriver<TForm_Option> dialog(w.get(), [toJin](TForm_Option& d) {
            if (toJin) d.findChild<QAbstractButton*>(QStringLiteral("RadioGroup2_1_3"))->click();
            d.findChild<QAbstractButton*>(QStringLiteral("RButton_XZ2"))->click();
            d.fcImageBtn1->click();
            dbSetWriteFailure(false);
            if (d.isVisible()) d.fcImageBtn_Del->click();
        });
        w->menuItem(QStringLiteral("N_RYSZ1"))->trigger();
        settle();
        SetKillPointHook(nullptr);
        dbSetWriteFailure(false);
        ASSERT_TRUE(dialog.seen());
    }

    // 用量 and Y01..Y38 of the food rows of workspace n in Working/, summed by
    // food and meal (rows whose 类别 begins with "_" are not summed).
    using FoodSums = std::map<QString, std::vector<double>>;
    void addFoodRows(int n, FoodSums& sums) {
        DbTable foods;
        foods.setFolder(tf.path(QStringLiteral("Working/")));
        foods.setTableName(QStringLiteral("Sotra%1_s.dat").arg(n));
        foods.Open();
        for (foods.First(); !foods.Eof(); foods.Next()) {
            if (foods.FieldByName("类别").asString().startsWith('_')) continue;
            std::vector<double>& v = sums[foods.FieldByName("Name").asString() + '|' +
                                          foods.FieldByName("餐别").asString()];
            v.resize(39);
            v[0] += foods.FieldByName("用量").asFloat();
            for (int k = 1; k <= 38; ++k)
                v[size_t(k)] += foods.FieldByName(QStringLiteral("Y%1").arg(k, 2, 10, QLatin1Char('0'))).asFloat();
        }
    }
    FoodSums weekSums() {
        FoodSums sums;
        for (int n = 0; n < 7; ++n) addFoodRows(n, sums);
        return sums;
    }
    ::testing::AssertionResult summaryHolds(const FoodSums& want) {
        FoodSums summary;
        addFoodRows(7, summary);
        if (summary.size() != want.size())
            return ::testing::AssertionFailure() << summary.size() << " summary rows for " << want.size();
        for (const auto& [key, values] : want) {
            if (!summary.count(key)) return ::testing::AssertionFailure() << "no summary row " << key.toStdString();
            for (size_t k = 0; k < values.size(); ++k)
                if (std::abs(summary[key][k] - values[k]) > 1e-6 * std::max(1.0, std::abs(values[k])))
                    return ::testing::AssertionFailure() << key.toStdString() << " column " << k << ": "
                                                         << summary[key][k] << " for " << values[k];
        }
        return ::testing::AssertionSuccess();
    }
    void showTab(int n) {
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(n).center());
        settle();
        ASSERT_EQ(shownDay().currentTab, n);
    }
    QStringList pageZero() {
        QStringList out;
        for (int k = 1; k <= 38; ++k)
            if (auto* l = w->findChild<QLabel*>(QStringLiteral("FPanel_Y%1").arg(k))) out << l->text();
        return out;
    }

    // The child: 斤 and no correction chosen and confirmed, stopped at its kill point.
    [[noreturn]] void changeToJinUntilKilled(const QString& root) {
        childRoot_ = root;
        startProgram();
        if (HasFatalFailure()) {
            std::printf("failed %s\n", shown().c_str());
            std::fflush(stdout);
            std::_Exit(1);
        }
        // Its own folder holds nothing; a kill would leave it behind.
        QDir(tf.root()).removeRecursively();
        armKillPoints();
        announceKillChildReady();
        ModalDriver<TForm_Option> dialog(w.get(), [](TForm_Option& d) {
            d.findChild<QAbstractButton*>(QStringLiteral("RadioGroup2_1_3"))->click();
            d.findChild<QAbstractButton*>(QStringLiteral("RButton_XZ2"))->click();
            d.fcImageBtn1->click();
        });
        w->menuItem(QStringLiteral("N_RYSZ1"))->trigger();
        settle();
        std::printf("done %s\n", shown().c_str());
        std::fflush(stdout);
        QDir(tf.root()).removeRecursively();
        std::_Exit(0);
    }
};

// Killed at every step of the change, from its record through the files
// and each day's rows: before every settings file is written the next start
// puts the week back; from then on it finishes the change, recomputing the
// days the run had not reached. Each day keeps its grams, and no day keeps
// values of the correction no longer in force.
TEST_F(UnitChangeWeek, KillAtEveryStepLeavesEachDayInOneUnit) {
    if (qEnvironmentVariableIsSet(kUnitKillChildVar))
        changeToJinUntilKilled(qEnvironmentVariable(kUnitKillChildVar));
    ASSERT_NO_FATAL_FAILURE(makeWeek());
    const std::map<QString, QByteArray> week = weekFiles();
    bool settingsWritten = false;
    int recomputed = 0;
    sweepKillPoints(
        kUnitKillChildVar, tf.root(), kUnitKillTest, [&] { putBack(week); },
        [&](const QString& step) {
            if (step == QLatin1String("settings change: every settings file written")) settingsWritten = true;
            if (step == QLatin1String("settings change: a day recomputed")) ++recomputed;
            expectWeekAfterStart(settingsWritten);
        });
    EXPECT_TRUE(settingsWritten);
    EXPECT_EQ(recomputed, 7);
    // Run to its end, every day is changed.
    putBack(week);
    const KillPointRun whole = runChildToKillPoint(kUnitKillChildVar, tf.root(), kUnitKillTest, 0);
    ASSERT_TRUE(whole.ready && !whole.killed) << whole.out.constData();
    expectWeekAfterStart(true);
}

// A start that cannot open the food table cannot finish a change killed
// after its settings files were written: the days not yet recomputed (here
// all) get their settings back, as after a failed write.
TEST_F(UnitChangeWeek, StartWithoutFoodTableUndoesTheDaysNotRecomputed) {
    const QString self = QStringLiteral("UnitChangeWeek.StartWithoutFoodTableUndoesTheDaysNotRecomputed");
    if (qEnvironmentVariableIsSet(kUnitKillChildVar))
        changeToJinUntilKilled(qEnvironmentVariable(kUnitKillChildVar));
    ASSERT_NO_FATAL_FAILURE(makeWeek());
    const std::map<QString, QByteArray> week = weekFiles();
    const KillPointRun whole = runChildToKillPoint(kUnitKillChildVar, tf.root(), self, 0);
    const qsizetype at = whole.out.indexOf(" settings change: every settings file written\n");
    ASSERT_GE(at, 0) << whole.out.constData();
    const int markStep = whole.out.left(at).split(' ').last().toInt();
    putBack(week);
    const KillPointRun run = runChildToKillPoint(kUnitKillChildVar, tf.root(), self, markStep);
    ASSERT_TRUE(run.killed) << run.out.constData();
    ASSERT_EQ(run.lastStep, "settings change: every settings file written");
    ASSERT_TRUE(QFile::remove(tf.path(QStringLiteral("SdbFile/FoodData.pak"))));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    EXPECT_FALSE(QFileInfo::exists(SettingsChange::recordPath()));
    EXPECT_EQ(ReadOptionInteger("修正碳水化合物", "Int", 1), 1);
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(ReadWeightUnitName(DayIniPath(n)), "两") << n;
    EXPECT_EQ(changedSince(week), "");
}

// A write that fails after three days were recomputed (not a kill): the
// user is told the change is not complete, the days not reached keep 两,
// and the new correction, shared by all days, reaches their values at the
// next change (before its own) or, after a kill, at the next start; no day
// keeps values of a correction no longer in force.
TEST_F(UnitChangeWeek, FailedWriteMidWeekLeavesNoDayOnAnotherCorrection) {
    ASSERT_NO_FATAL_FAILURE(makeWeek());
    const std::map<QString, QByteArray> week = weekFiles();
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "next start" : "next change");
        putBack(week);
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(changeFailingAfter(3));
        EXPECT_TRUE(sp.showedText(QStringLiteral("设置保存失败：") + DayRowsPath(3))) << shown();
        EXPECT_EQ(ReadOptionInteger("修正碳水化合物", "Int", 1), 2);
        EXPECT_TRUE(QFileInfo::exists(SettingsChange::recordPath()));
        if (restart) {
            killProgram();
            ASSERT_NO_FATAL_FAILURE(expectWeekAfterStart(true, 3));
            continue;
        }
        sp.shown.clear();
        ModalDriver<TForm_Option> again(w.get(), [](TForm_Option& d) { d.fcImageBtn1->click(); });
        w->menuItem(QStringLiteral("N_RYSZ1"))->trigger();
        settle();
        ASSERT_TRUE(again.seen());
        expectWeek(true);  // the dialog shows day 0 in 斤 and writes it to every day
        killProgram();
    }
}

// After a write failed mid-week, no save keeps the values of the old
// correction: the days left are recomputed before the week or a day is
// saved (from the menu or at the close), so the saved file, opened again,
// holds the values of the settings in force.
TEST_F(UnitChangeWeek, SaveAfterFailedChangeHoldsValuesOfSettingsInForce) {
    ASSERT_NO_FATAL_FAILURE(makeWeek());
    const std::map<QString, QByteArray> week = weekFiles();
    enum Save { WeekFromMenu, WeekAtClose, DayFromMenu };
    for (const Save save : {WeekFromMenu, WeekAtClose, DayFromMenu}) {
        SCOPED_TRACE(save == WeekFromMenu ? "week from the menu"
                                          : save == WeekAtClose ? "week at the close" : "day from the menu");
        putBack(week);
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(changeFailingAfter(3));
        ASSERT_TRUE(QFileInfo::exists(SettingsChange::recordPath()));
        sp.shown.clear();
        const QString file = tf.path(QStringLiteral("UserFile/saved%1.Dtx").arg(int(save)));
        sp.fileAnswers = {file};
        if (save == DayFromMenu) {
            // Day 3, the first the failed change did not reach, saved on its own.
            ASSERT_TRUE(WriteOptionInteger("Option", "SaveDefault", 0));
            w->TabControl1->setCurrentIndex(3);
            settle();
            ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
            ASSERT_TRUE(QFileInfo::exists(file)) << shown();
            // The save shows the day again from its file.
            EXPECT_TRUE(dayValuesAreCurrent(3));
            EXPECT_EQ(ReadWeightUnitName(DayIniPath(3)), "两");
            EXPECT_FALSE(sp.texts().join('|').contains("错误")) << shown();
            killProgram();
            continue;
        }
        if (save == WeekAtClose) {
            sp.buttonAnswers = {0};  // 保存
            ASSERT_TRUE(closeProgram()) << shown();
        } else {
            ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
            ASSERT_TRUE(QFileInfo::exists(file)) << shown();
            sp.buttonAnswers = {kCloseWithoutSaving};
            ASSERT_TRUE(closeProgram()) << shown();
        }
        EXPECT_FALSE(QFileInfo::exists(tf.path(QStringLiteral("Working")))) << "the close left the week";
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(openDayFile(file));
        expectWeek(true, 3);
        killProgram();
    }
}

// When the recompute before a save fails again, the save writes nothing
// and says why, and the close it was asked by does not end the run; once
// the disk takes writes again, the save goes through.
TEST_F(UnitChangeWeek, SaveWhoseRecomputeFailsAgainWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(makeWeek());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(changeFailingAfter(3));
    const QString file = tf.path(QStringLiteral("UserFile/week.Dtx"));
    dbSetWriteFailure(true);
    sp.shown.clear();
    sp.fileAnswers = {file};
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
    EXPECT_TRUE(sp.showedText(QStringLiteral("设置保存失败：") + DayRowsPath(3))) << shown();
    EXPECT_FALSE(QFileInfo::exists(file));

    sp.shown.clear();
    sp.fileAnswers = {file};
    sp.buttonAnswers = {0};  // 保存
    EXPECT_FALSE(closeProgram()) << shown();
    EXPECT_TRUE(sp.showedText(QStringLiteral("设置保存失败：") + DayRowsPath(3))) << shown();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(SettingsChange::recordPath()));
    dbSetWriteFailure(false);

    sp.shown.clear();
    sp.fileAnswers = {file};
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
    ASSERT_TRUE(QFileInfo::exists(file)) << shown();
    expectWeek(true, 3);
    killProgram();
}

// 汇总 pressed while a failed change (only the carbohydrate correction, so
// the week keeps one unit and can be summed) has days left on the old
// values first finishes their recompute: the summary, shown and saved, is
// the sum of the recomputed days. A summary built before the change is a
// snapshot: whatever then finishes the days' recompute (a save from its
// tab, the next change, the next start), or a change that goes through,
// leaves it as built until 汇总 is pressed again.
TEST_F(UnitChangeWeek, SummaryIsBuiltFromRecomputedDaysAndStaysAsBuilt) {
    ASSERT_NO_FATAL_FAILURE(makeWeek());
    const std::map<QString, QByteArray> week = weekFiles();
    enum Finish { SaveSummary, SaveWeek, NextChange, NextStart, TheChangeItself };
    struct Case {
        const char* what;
        Finish finish;
        bool summaryFirst = false;  // built before the change, not after it
    };
    const Case cases[] = {
        {"汇总 after the change, then 保存(汇总) on its tab", SaveSummary},
        {"汇总 after the change, then the week saved", SaveWeek},
        {"a summary built before the change, saved from its tab", SaveSummary, true},
        {"a summary built before the change, then the next change", NextChange, true},
        {"a summary built before the change, then the next start and the week saved", NextStart, true},
        {"a summary built before a change that goes through", TheChangeItself, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putBack(week);
        ASSERT_TRUE(WriteOptionInteger("Option", "SaveDefault", c.finish == SaveSummary ? 0 : 1));
        ASSERT_NO_FATAL_FAILURE(startProgram());
        FoodSums built;
        QStringList page;
        if (c.summaryFirst) {
            ASSERT_NO_FATAL_FAILURE(pressSummary(7));
            addFoodRows(7, built);
            page = pageZero();
            ASSERT_NO_FATAL_FAILURE(showTab(0));
        }
        const bool fails = c.finish != TheChangeItself;
        ASSERT_NO_FATAL_FAILURE(changeFailingAfter(fails ? 3 : 8, false));  // 8: never, in a week
        ASSERT_EQ(QFileInfo::exists(SettingsChange::recordPath()), fails);
        if (c.summaryFirst) {
            ASSERT_NO_FATAL_FAILURE(showTab(7));
            EXPECT_EQ(pageZero(), page);
        } else {
            ASSERT_NO_FATAL_FAILURE(pressSummary(7));
            EXPECT_FALSE(QFileInfo::exists(SettingsChange::recordPath()));
            for (int n = 0; n < 7; ++n) EXPECT_TRUE(dayValuesAreCurrent(n)) << "day " << n;
            addFoodRows(7, built);
            page = pageZero();
        }

        sp.shown.clear();
        const QString file = tf.path(QStringLiteral("UserFile/summary%1.Dtx").arg(int(&c - cases)));
        switch (c.finish) {
            case SaveSummary:
            case SaveWeek:
                sp.fileAnswers = {file};
                ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
                break;
            case NextChange: {
                ASSERT_NO_FATAL_FAILURE(showTab(0));
                ModalDriver<TForm_Option> again(w.get(), [](TForm_Option& d) { d.fcImageBtn1->click(); });
                w->menuItem(QStringLiteral("N_RYSZ1"))->trigger();
                settle();
                ASSERT_TRUE(again.seen());
                break;
            }
            case TheChangeItself:
                break;
            case NextStart:
                killProgram();
                ASSERT_NO_FATAL_FAILURE(startProgram());
                sp.fileAnswers = {file};
                ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
                break;
        }
        EXPECT_FALSE(QFileInfo::exists(SettingsChange::recordPath()));
        for (int n = 0; n < 7; ++n) EXPECT_TRUE(dayValuesAreCurrent(n)) << "day " << n;
        EXPECT_FALSE(sp.texts().join('|').contains("错误")) << shown();
        const FoodSums days = weekSums();
        EXPECT_TRUE(summaryHolds(built));
        EXPECT_EQ(summaryHolds(days), !c.summaryFirst) << "the change left the days' values as they were";
        if (w->TabControl1->count() > 7) {
            ASSERT_NO_FATAL_FAILURE(showTab(7));
            EXPECT_EQ(pageZero(), page);
        }
        if (c.summaryFirst) {
            // Pressed again, 汇总 sums the days as they are now.
            ASSERT_NO_FATAL_FAILURE(pressSummary(7));
            EXPECT_TRUE(summaryHolds(days));
        }
        if (c.finish == NextChange || c.finish == TheChangeItself) {
            killProgram();
            continue;
        }
        // The saved file, opened in a new run, shows the summary as saved.
        ASSERT_TRUE(QFileInfo::exists(file)) << shown();
        // 不保存 for the week, or for each changed day.
        if (c.finish == SaveSummary)
            sp.buttonAnswers.assign(7, kCloseWithoutSaving);
        else
            sp.buttonAnswers = {1};
        ASSERT_TRUE(closeProgram()) << shown();
        sp.buttonAnswers.clear();
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(openDayFile(file));
        ASSERT_EQ(w->TabControl1->count(), 8) << shown();
        ASSERT_NO_FATAL_FAILURE(showTab(7));
        EXPECT_TRUE(summaryHolds(built));
        EXPECT_EQ(pageZero(), page);
        killProgram();
    }
}

// When the recompute before 汇总 fails again, no summary is built, even
// though the disk takes writes again as soon as the user is told why (as by
// a save); pressed again, 汇总 sums the recomputed days.
TEST_F(UnitChangeWeek, SummaryWhoseRecomputeFailsAgainBuildsNothing) {
    ASSERT_NO_FATAL_FAILURE(makeWeek());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(changeFailingAfter(3, false));
    dbSetWriteFailure(true);
    // The disk takes writes again once the user is told: only the recompute failed.
    sp.onMessage = [](const PromptRecord&) { dbSetWriteFailure(false); };
    sp.shown.clear();
    QTest::mouseClick(w->SpeedButton_HZ, Qt::LeftButton);
    settle();
    sp.onMessage = nullptr;
    EXPECT_TRUE(sp.showedText(QStringLiteral("设置保存失败：") + DayRowsPath(3))) << shown();
    EXPECT_FALSE(sp.texts().join('|').contains("汇总完毕")) << shown();
    EXPECT_EQ(w->TabControl1->count(), 7);
    EXPECT_EQ(shownDay().currentTab, 0);
    EXPECT_TRUE(QFileInfo::exists(SettingsChange::recordPath()));
    const QString summary = tf.path(QStringLiteral("Working/Sotra7_s.dat"));
    EXPECT_FALSE(QFileInfo::exists(summary) && dbFileHasRows(summary));

    ASSERT_NO_FATAL_FAILURE(pressSummary(7));
    EXPECT_FALSE(QFileInfo::exists(SettingsChange::recordPath()));
    for (int n = 0; n < 7; ++n) EXPECT_TRUE(dayValuesAreCurrent(n)) << "day " << n;
    EXPECT_TRUE(summaryHolds(weekSums()));
    killProgram();
}

// Choosing 斤 and going through the pages writes nothing a kill could leave
// behind; 放弃 then leaves the week as it was, also in the next run.
TEST_F(UnitChangeWeek, JinChosenAndPagesSwitchedReachNoDayBeforeOk) {
    ASSERT_NO_FATAL_FAILURE(makeWeek());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::map<QString, QByteArray> week = weekFiles();
    ModalDriver<TForm_Option> dialog(w.get(), [&](TForm_Option& d) {
        d.findChild<QAbstractButton*>(QStringLiteral("RadioGroup2_1_3"))->click();
        for (int page : {1, 2, 4, 0}) d.Page95Control1->setCurrentIndex(page);
        EXPECT_EQ(changedSince(week), "") << "a kill now would leave these";
        d.fcImageBtn_Del->click();
    });
    w->menuItem(QStringLiteral("N_RYSZ1"))->trigger();
    settle();
    ASSERT_TRUE(dialog.seen());
    EXPECT_EQ(changedSince(week), "");
    killProgram();
    ASSERT_NO_FATAL_FAILURE(expectWeekAfterStart(false));
}

}  // namespace
