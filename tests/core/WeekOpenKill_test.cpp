// A week opened over another and killed at each of its kill points in turn:
// the next start finds every day wholly the old
// week's or wholly the new one's (dishes, foods, settings), the same week for
// every day, and the week's change mark to match.
#include <gtest/gtest.h>

#include <QDir>
#include <cstdio>
#include <ostream>

#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/RunState.h"
#include "core/Sotra30Lifecycle.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "support/KillChild.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

const char* const kWeekChildVar = "SOTRA_WEEK_OPEN_KILL_CHILD";
const QString kOptions = QStringLiteral("[Option]\r\nSaveDefault=1\r\n[SotraOption]\r\nSaveAlter10=1\r\n");

// What a day holds: its dishes and foods as sorted texts and its setting.
struct WeekDay {
    QStringList dishes, foods;
    QString name;
    bool operator==(const WeekDay&) const = default;
    friend void PrintTo(const WeekDay& d, std::ostream* os) {
        *os << d.dishes.size() << " dishes, " << d.foods.size() << " foods, " << d.name.toStdString() << " "
            << d.dishes.join(u',').toStdString() << " / " << d.foods.join(u',').toStdString();
    }
};

WeekDay readWeekDay(const QString& working, int n) {
    WeekDay d;
    d.name = IniFile(working + QStringLiteral("Sotra%1.ini").arg(n)).readString(QStringLiteral("性别"),
                                                                                  QStringLiteral("Name"));
    DbTable m, s;
    for (DbTable* t : {&m, &s}) t->setFolder(working);
    m.setTableName(QStringLiteral("Sotra%1_M.dat").arg(n));
    s.setTableName(QStringLiteral("Sotra%1_s.dat").arg(n));
    for (DbTable* t : {&m, &s}) {
        if (!t->Exists()) continue;
        t->Open();
        for (t->First(); !t->Eof(); t->Next())
            (t == &m ? d.dishes : d.foods)
                << t->FieldByName(t == &m ? QStringLiteral("饭菜名称") : QStringLiteral("Name")).asString();
        t->Close();
    }
    d.dishes.sort();
    d.foods.sort();
    return d;
}

// Day n of the week `week` (旧 or 新): two dishes, `foods` foods and a
// setting, all named after it.
WeekDay fillWeekDay(const QString& working, int n, const QString& week, int foods) {
    WeekDay d;
    d.name = week + QString::number(n);
    DbTable m, s;
    applyLayout(m, WorkspaceDishTable());
    applyLayout(s, WorkspaceFoodTable());
    for (DbTable* t : {&m, &s}) t->setFolder(working);
    m.setTableName(QStringLiteral("Sotra%1_M.dat").arg(n));
    s.setTableName(QStringLiteral("Sotra%1_s.dat").arg(n));
    for (DbTable* t : {&m, &s}) {
        t->CreateTable();
        t->Open();
    }
    const QStringList meals{QStringLiteral("早餐"), QStringLiteral("午餐")};
    for (int k = 0; k < 2; ++k) {
        const QString dish = d.name + QStringLiteral("菜%1").arg(k);
        m.Append();
        m.FieldByName(QStringLiteral("饭菜名称")).setAsString(dish);
        m.FieldByName(QStringLiteral("餐别")).setAsString(meals[k]);
        m.FieldByName(QStringLiteral("关联")).setAsString(meals[k] + dish);
        m.Post();
        d.dishes << dish;
        for (int f = k; f < foods; f += 2) {
            const QString food = d.name + QStringLiteral("料%1").arg(f);
            s.Append();
            s.FieldByName(QStringLiteral("Name")).setAsString(food);
            s.FieldByName(QStringLiteral("用量")).setAsFloat(10 + f);
            s.FieldByName(QStringLiteral("餐别")).setAsString(meals[k]);
            s.FieldByName(QStringLiteral("关联")).setAsString(meals[k] + dish);
            s.Post();
            d.foods << food;
        }
    }
    IniFile(working + QStringLiteral("Sotra%1.ini").arg(n))
        .writeString(QStringLiteral("性别"), QStringLiteral("Name"), d.name);
    d.dishes.sort();
    d.foods.sort();
    return d;
}

// The child: the start's settings, then the week opened over the old one
// from the file menu, killed at its kill point.
[[noreturn]] void openWeekUntilKilled(const QString& root) {
    runState() = RunState{};
    setProgramFolder(root);
    ReadStartupOptions();
    ScriptedPrompter sp;
    sp.buttonAnswers = {MbOk};  // overwrite the filled days
    TDataModule1 dm;
    announceKillChildReady();
    armKillPoints();
    const bool opened = OpenDataFileFromMenu(root + QStringLiteral("UserFile/week.Dtx"), QStringLiteral("N_Open2"), false);
    std::printf("%s %s\n", opened ? "opened" : "failed", qPrintable(sp.texts().join(u'|')));
    std::fflush(stdout);
    std::exit(opened ? 0 : 1);
}

TEST(WeekOpenKill, EveryDayIsTheOldWeekOrTheNewAtEveryKillPoint) {
    if (qEnvironmentVariableIsSet(kWeekChildVar)) openWeekUntilKilled(qEnvironmentVariable(kWeekChildVar));

    TestFolder tf;
    tf.mkdir(QStringLiteral("UserFile"));
    tf.write(QStringLiteral("Options.ini"), kOptions.toUtf8());
    const QString working = tf.mkdir(QStringLiteral("Working")) + u'/';
    const QString pristine = tf.mkdir(QStringLiteral("OldWeek")) + u'/';

    // The new week (days 0 and 1) saved to a file; the old one (days 0 to 2) kept aside.
    std::vector<WeekDay> newWeek, oldWeek;
    for (int n = 0; n < 2; ++n) newWeek.push_back(fillWeekDay(working, n, QStringLiteral("新"), 6));
    {
        ScriptedPrompter sp;
        TDataModule1 dm;
        ASSERT_TRUE(PackDataFile(QStringLiteral("Working"), QStringLiteral("Sotra"), kWeekKind,
                                 tf.path(QStringLiteral("UserFile/week.Dtx"))))
            << sp.texts().join(u'|').toStdString();
        CloseWorkTables();
    }
    for (int n = 0; n < 3; ++n) oldWeek.push_back(fillWeekDay(pristine, n, QStringLiteral("旧"), 8));
    // A day the new week does not hold is emptied; its settings stay.
    newWeek.push_back(WeekDay{{}, {}, oldWeek[2].name});

    auto restoreOldWeek = [&] {
        QDir(working).removeRecursively();
        QDir().mkpath(working);
        for (const QString& f : QDir(pristine).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(pristine + f, working + f));
        tf.write(QStringLiteral("Options.ini"), kOptions.toUtf8());
    };
    // The next start, then what it finds: 0 the old week, 1 the new one.
    auto weekFound = [&]() -> int {
        runState() = RunState{};
        setProgramFolder(tf.root());
        ReadStartupOptions();
        RemoveLeftoverFolders();
        std::vector<WeekDay> found;
        for (int n = 0; n < 3; ++n) found.push_back(readWeekDay(working, n));
        const int mark = ReadSaveAlter(10);
        if (found == oldWeek && mark == 1) return 0;
        if (found == newWeek && mark == 0) return 1;
        ADD_FAILURE() << "a mixture, change mark " << mark << ":\n"
                      << testing::PrintToString(found) << "\nold: " << testing::PrintToString(oldWeek)
                      << "\nnew: " << testing::PrintToString(newWeek);
        return -1;
    };
    const QString self = QStringLiteral("WeekOpenKill.EveryDayIsTheOldWeekOrTheNewAtEveryKillPoint");

    int oldSeen = 0, newSeen = 0;
    ASSERT_NO_FATAL_FAILURE(sweepKillPoints(kWeekChildVar, tf.root(), self, restoreOldWeek, [&](const QString&) {
        const int week = weekFound();
        if (week >= 0) ++(week == 0 ? oldSeen : newSeen);
    }));
    // The sweep went through the move: early kills keep the old week, late ones find the new.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
    // Run to its end, the open leaves the new week.
    restoreOldWeek();
    ASSERT_FALSE(runChildToKillPoint(kWeekChildVar, tf.root(), self, 0).killed);
    EXPECT_EQ(weekFound(), 1);
}

}  // namespace
