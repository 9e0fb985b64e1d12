// A week or a single day opened over the workspace and killed at each of its
// kill points in turn: the next start finds every day wholly the old
// workspace's or wholly the new one's (dishes, foods, settings), the same
// side for every day, and the change mark to match.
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

// The day `base` (Sotra<n>, or Sotra in a one-day file) in folder, named
// `name`: two dishes, `foods` foods and a setting, all named after it.
WeekDay fillDay(const QString& folder, const QString& base, const QString& name, int foods) {
    WeekDay d;
    d.name = name;
    DbTable m, s;
    applyLayout(m, WorkspaceDishTable());
    applyLayout(s, WorkspaceFoodTable());
    for (DbTable* t : {&m, &s}) t->setFolder(folder);
    m.setTableName(base + QStringLiteral("_M.dat"));
    s.setTableName(base + QStringLiteral("_s.dat"));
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
    IniFile(folder + base + QStringLiteral(".ini")).writeString(QStringLiteral("性别"), QStringLiteral("Name"), d.name);
    d.dishes.sort();
    d.foods.sort();
    return d;
}

// An open of the sweep: a week file over a filled week, or a one-day file
// over day 0 (opened, or appended to it, which copies rows in place of
// moving the tables). The child finds its case in the program folder.
struct OpenCase {
    const char* label;
    bool week;
    const char* item;
};
const OpenCase kCases[] = {
    {"week", true, "N_Open2"},
    {"one day", false, "N_Open2"},
    {"one day appended", false, "N_Open3"},
};
const QString kCaseFile = QStringLiteral("kill-case");

bool appends(const OpenCase& c) { return QLatin1String(c.item) == QLatin1String("N_Open3"); }
// The change mark that moves with the open: the week's, or day 0's.
int markOf(const OpenCase& c) { return c.week ? 10 : 0; }
// The start's settings: week or day mode, the old workspace marked changed
// unless the open is to mark it so.
QString optionsOf(const OpenCase& c) {
    return QStringLiteral("[Option]\r\nSaveDefault=%1\r\n[SotraOption]\r\nSaveAlter%2=%3\r\n")
        .arg(c.week ? 1 : 0)
        .arg(markOf(c))
        .arg(appends(c) ? 0 : 1);
}

// The child: the start's settings, then the case's file opened from the file
// menu over the old workspace, killed at its kill point.
[[noreturn]] void openUntilKilled(const QString& root) {
    QFile caseFile(root + kCaseFile);
    const OpenCase& c = kCases[caseFile.open(QIODevice::ReadOnly) ? caseFile.readAll().toInt() : 0];
    runState() = RunState{};
    setProgramFolder(root);
    ReadStartupOptions();
    ScriptedPrompter sp;
    // Overwrite the filled week; leave the changed day unsaved.
    sp.buttonAnswers = {c.week ? MbOk : MbNo};
    TDataModule1 dm;
    announceKillChildReady();
    armKillPoints();
    const QString file = root + (c.week ? QStringLiteral("UserFile/week.Dtx") : QStringLiteral("UserFile/day.Dtx"));
    const bool opened = OpenDataFileFromMenu(file, QString::fromLatin1(c.item), false);
    std::printf("%s %s\n", opened ? "opened" : "failed", qPrintable(sp.texts().join(u'|')));
    std::fflush(stdout);
    std::exit(opened ? 0 : 1);
}

TEST(WeekOpenKill, EveryDayIsTheOldWeekOrTheNewAtEveryKillPoint) {
    if (qEnvironmentVariableIsSet(kWeekChildVar)) openUntilKilled(qEnvironmentVariable(kWeekChildVar));

    for (size_t i = 0; i < std::size(kCases); ++i) {
        const OpenCase& c = kCases[i];
        SCOPED_TRACE(c.label);
        TestFolder tf;
        tf.mkdir(QStringLiteral("UserFile"));
        tf.write(kCaseFile, QByteArray::number(qulonglong(i)));
        tf.write(QStringLiteral("Options.ini"), optionsOf(c).toUtf8());
        const QString working = tf.mkdir(QStringLiteral("Working")) + u'/';
        const QString pristine = tf.mkdir(QStringLiteral("OldWeek")) + u'/';

        // The new week (days 0 and 1) or day saved to a file; the old week (days 0 to 2) kept aside.
        std::vector<WeekDay> newWeek, oldWeek;
        {
            ScriptedPrompter sp;
            TDataModule1 dm;
            if (c.week) {
                for (int n = 0; n < 2; ++n)
                    newWeek.push_back(fillDay(working, QStringLiteral("Sotra%1").arg(n), QStringLiteral("新%1").arg(n), 6));
                ASSERT_TRUE(PackDataFile(QStringLiteral("Working"), QStringLiteral("Sotra"), kWeekKind,
                                         tf.path(QStringLiteral("UserFile/week.Dtx"))))
                    << sp.texts().join(u'|').toStdString();
            } else {
                const QString day = tf.mkdir(QStringLiteral("DayFile")) + u'/';
                newWeek.push_back(fillDay(day, QStringLiteral("Sotra"), QStringLiteral("新0"), 6));
                ASSERT_TRUE(PackDataFile(QStringLiteral("DayFile"), QStringLiteral("Sotra"), kDayKind,
                                         tf.path(QStringLiteral("UserFile/day.Dtx")), 0))
                    << sp.texts().join(u'|').toStdString();
            }
            CloseWorkTables();
        }
        for (int n = 0; n < 3; ++n)
            oldWeek.push_back(fillDay(pristine, QStringLiteral("Sotra%1").arg(n), QStringLiteral("旧%1").arg(n), 8));
        if (c.week) {
            // A day the new week does not hold is emptied; its settings stay.
            newWeek.push_back(WeekDay{{}, {}, oldWeek[2].name});
        } else {
            // The other days stay; appended rows join the old ones under the file's settings.
            if (appends(c)) {
                newWeek[0].dishes = (oldWeek[0].dishes + newWeek[0].dishes);
                newWeek[0].foods = (oldWeek[0].foods + newWeek[0].foods);
                newWeek[0].dishes.sort();
                newWeek[0].foods.sort();
            }
            newWeek.push_back(oldWeek[1]);
            newWeek.push_back(oldWeek[2]);
        }
        const int oldMark = appends(c) ? 0 : 1;

        auto restoreOldWeek = [&] {
            QDir(working).removeRecursively();
            QDir().mkpath(working);
            for (const QString& f : QDir(pristine).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(pristine + f, working + f));
            tf.write(QStringLiteral("Options.ini"), optionsOf(c).toUtf8());
        };
        // The next start, then what it finds: 0 the old workspace, 1 the new one.
        auto weekFound = [&]() -> int {
            runState() = RunState{};
            setProgramFolder(tf.root());
            ReadStartupOptions();
            RemoveLeftoverFolders();
            std::vector<WeekDay> found;
            for (int n = 0; n < 3; ++n) found.push_back(readWeekDay(working, n));
            const int mark = ReadSaveAlter(markOf(c));
            if (found == oldWeek && mark == oldMark) return 0;
            if (found == newWeek && mark == 1 - oldMark) return 1;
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
        if (HasFailure()) return;
        // The sweep went through the move: early kills keep the old workspace, late ones find the new.
        EXPECT_GT(oldSeen, 0);
        EXPECT_GT(newSeen, 0);
        // Run to its end, the open leaves the new workspace.
        restoreOldWeek();
        const KillPointRun whole = runChildToKillPoint(kWeekChildVar, tf.root(), self, 0);
        ASSERT_FALSE(whole.killed);
        EXPECT_TRUE(whole.out.contains("opened")) << whole.out.constData();
        EXPECT_EQ(weekFound(), 1);
    }
}

}  // namespace
