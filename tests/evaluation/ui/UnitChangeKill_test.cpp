// A week kept in 两, in week save mode, changed to 斤 in the settings dialog:
// whenever the run stops, each day's unit and its amounts agree. A child
// (this binary again) makes the change and is stopped at each of its kill
// points in turn; the next start on the folder must show every day either
// still in 两 or wholly in 斤, its amounts the same grams. Choosing 斤 and
// going through the dialog's pages reaches no day before 确定.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QTabWidget>
#include <QTableView>
#include <map>

#include "core/TableLayouts.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "evaluation/SettingsChange.h"
#include "evaluation/ui/TForm_Option.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "support/KillChild.h"
#include "support/ModalDriver.h"
#include "support/ProgramRun.h"
#include "support/QStringPrinter.h"

namespace {

const char* const kUnitKillChildVar = "SOTRA_UNIT_CHANGE_KILL_CHILD";
const QString kUnitKillTest = QStringLiteral("UnitChangeWeek.KillAtEveryStepLeavesEachDayInOneUnit");
constexpr int kFoodsPerDay = 2;
const char* const kWeekFoods[kFoodsPerDay] = {"粗麦粉", "香蕉"};

class UnitChangeWeek : public ProgramRunFixture {
protected:
    QString childRoot_;

    QString programRoot() const override { return childRoot_.isEmpty() ? tf.root() : childRoot_; }
    void SetUp() override {
        // A child works on its parent's folder and needs no base data of its own.
        if (!qEnvironmentVariableIsSet(kUnitKillChildVar)) ProgramRunFixture::SetUp();
    }

    // Food k of day n weighs (1 + n + 2k) 两, 50 g each.
    static double grams(int n, int k) { return 50.0 * (1 + n + 2 * k); }

    // Seven days of foods in 两 and week save mode; no run yet.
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
                foods.FieldByName("用量").setAsFloat(grams(n, k) / 50);
                foods.FieldByName("餐别").setAsString("早餐");
                foods.FieldByName("关联").setAsString(link);
                foods.Post();
            }
        }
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

    // A run started on the folder: days 0..newDays-1 in 斤, the others in
    // 两, each food the grams it was entered with; then the run is dropped.
    void expectWeekAfterStart(int newDays) {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        EXPECT_FALSE(QFileInfo::exists(SettingsChange::recordPath()));
        for (int n = 0; n < 7; ++n) {
            SCOPED_TRACE(testing::Message() << "day " << n);
            const bool isNew = n < newDays;
            const IniFile ini(tf.path(QStringLiteral("Working/Sotra%1.ini").arg(n)));
            const QString unit = ini.readString("重量单位", "Name");
            EXPECT_EQ(unit, isNew ? "斤" : "两");
            EXPECT_EQ(ini.readInteger("重量单位", "Int", -1), isNew ? 3 : 2);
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
                  newDays > 0 ? "用量(斤)" : "用量(两)");
        EXPECT_FALSE(sp.texts().join('|').contains("错误")) << shown();
        killProgram();
    }

    // The child: 斤 chosen and confirmed, stopped at its kill point.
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
// and each day's rows: the days recomputed before the kill are in 斤, the
// others still in 两, and each keeps its grams.
TEST_F(UnitChangeWeek, KillAtEveryStepLeavesEachDayInOneUnit) {
    if (qEnvironmentVariableIsSet(kUnitKillChildVar))
        changeToJinUntilKilled(qEnvironmentVariable(kUnitKillChildVar));
    ASSERT_NO_FATAL_FAILURE(makeWeek());
    const std::map<QString, QByteArray> week = weekFiles();
    int recomputed = 0;
    sweepKillPoints(
        kUnitKillChildVar, tf.root(), kUnitKillTest, [&] { putBack(week); },
        [&](const QString& step) {
            if (step == QLatin1String("settings change: a day recomputed")) ++recomputed;
            expectWeekAfterStart(recomputed);
        });
    EXPECT_EQ(recomputed, 7);
    // Run to its end, every day is in 斤.
    putBack(week);
    const KillPointRun whole = runChildToKillPoint(kUnitKillChildVar, tf.root(), kUnitKillTest, 0);
    ASSERT_TRUE(whole.ready && !whole.killed) << whole.out.constData();
    expectWeekAfterStart(7);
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
    ASSERT_NO_FATAL_FAILURE(expectWeekAfterStart(0));
}

}  // namespace
