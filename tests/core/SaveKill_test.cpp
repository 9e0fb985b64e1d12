// A save killed at any moment loses nothing: a child process (this test
// binary again) saves a large day in a loop and is killed at random points;
// after every kill the file saved before and the working day are whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ostream>

#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "core/backup.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "support/KillChild.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

const char* const kChildVar = "SOTRA_SAVE_KILL_CHILD";

// A day's rows as sorted texts: dishes "meal|name|link", foods "meal|name|amount|energy|link".
struct DayRows {
    QStringList dishes, foods;
    bool operator==(const DayRows&) const = default;
    friend void PrintTo(const DayRows& r, std::ostream* os) {
        *os << r.dishes.size() << " dishes, " << r.foods.size() << " foods";
    }
};

DayRows readDay(const QString& folder, const QString& dishFile, const QString& foodFile) {
    DayRows r;
    DbTable m, s;
    m.setFolder(folder);
    m.setTableName(dishFile);
    s.setFolder(folder);
    s.setTableName(foodFile);
    m.Open();
    s.Open();
    auto text = [](DbTable& t, const char* f) { return t.FieldByName(QString::fromUtf8(f)).asString(); };
    for (m.First(); !m.Eof(); m.Next())
        r.dishes << text(m, "餐别") + u'|' + text(m, "饭菜名称") + u'|' + text(m, "关联");
    for (s.First(); !s.Eof(); s.Next())
        r.foods << text(s, "餐别") + u'|' + text(s, "Name") + u'|' + text(s, "用量") + u'|' + text(s, "Y02") +
                       u'|' + text(s, "关联");
    r.dishes.sort();
    r.foods.sort();
    return r;
}

// The day as the saved file holds it.
DayRows readFile(const QString& file) {
    QTemporaryDir dir;
    TBackupFile archive;
    if (!archive.RestoreArchive(file, dir.path() + u'/')) return {};
    return readDay(dir.path() + u'/', QStringLiteral("sotra_m.dat"), QStringLiteral("sotra_s.dat"));
}

// Meals entered in reverse order, so the save's sort by meal moves rows.
void fillLargeDay(const QString& working, int dishesPerMeal, int foodsPerDish) {
    DbTable m, s;
    applyLayout(m, WorkspaceDishTable());
    applyLayout(s, WorkspaceFoodTable());
    for (DbTable* t : {&m, &s}) t->setFolder(working);
    m.setTableName(QStringLiteral("Sotra0_M.dat"));
    s.setTableName(QStringLiteral("Sotra0_s.dat"));
    m.CreateTable();
    s.CreateTable();
    m.Open();
    s.Open();
    DbBulkWrite bm(m), bs(s);
    const QStringList meals{"晚加餐", "午加餐", "早加餐", "晚餐", "午餐", "早餐"};
    for (const QString& meal : meals) {
        for (int d = 0; d < dishesPerMeal; ++d) {
            const QString dish = meal + QStringLiteral("菜%1").arg(d);
            m.Append();
            m.FieldByName(QStringLiteral("饭菜名称")).setAsString(dish);
            m.FieldByName(QStringLiteral("餐别")).setAsString(meal);
            m.FieldByName(QStringLiteral("用量")).setAsFloat(100 + d);
            m.FieldByName(QStringLiteral("关联")).setAsString(meal + dish);
            m.Post();
            for (int f = 0; f < foodsPerDish; ++f) {
                s.Append();
                s.FieldByName(QStringLiteral("BH")).setAsString(QStringLiteral("01%1").arg(f));
                s.FieldByName(QStringLiteral("Name")).setAsString(dish + QStringLiteral("料%1").arg(f));
                s.FieldByName(QStringLiteral("用量")).setAsFloat(5 + f);
                s.FieldByName(QStringLiteral("Y02")).setAsFloat(1.5 * f);
                s.FieldByName(QStringLiteral("餐别")).setAsString(meal);
                s.FieldByName(QStringLiteral("关联")).setAsString(meal + dish);
                s.Post();
            }
        }
    }
    bm.commit();
    bs.commit();
}

// The child: saves day 0 with the reload, as the menu's 保存 does, until killed.
[[noreturn]] void saveForever(const QString& root) {
    runState() = RunState{};
    setProgramFolder(root);
    ScriptedPrompter sp;
    TDataModule1 dm;
    OpenDayTables(QStringLiteral("Working/"), QStringLiteral("Sotra0"));
    const QString file = root + QStringLiteral("UserFile/day.Dtx");
    announceKillChildReady();
    for (;;) {
        const bool ok = SaveDay(file, kDayKind, false, 0);
        std::printf(ok ? "saved\n" : "failed %s\n", qPrintable(sp.texts().join(u'|')));
        std::fflush(stdout);
    }
}

TEST(SaveKill, PreviousFileAndWorkingDayOutliveAKillAtAnyPoint) {
    if (qEnvironmentVariableIsSet(kChildVar)) saveForever(qEnvironmentVariable(kChildVar));

    TestFolder tf;
    tf.mkdir(QStringLiteral("UserFile"));
    tf.mkdir(QStringLiteral("Temp_"));
    tf.write(QStringLiteral("Options.ini"), "[Option]\r\nSaveDefault=0\r\n");
    const QString working = tf.mkdir(QStringLiteral("Working")) + u'/';
    const QString file = tf.path(QStringLiteral("UserFile/day.Dtx"));
    fillLargeDay(working, 5, 8);
    IniFile(working + QStringLiteral("Sotra0.ini"))
        .writeString(QStringLiteral("性别"), QStringLiteral("Name"), QStringLiteral("甲"));
    const DayRows day = readDay(working, QStringLiteral("Sotra0_M.dat"), QStringLiteral("Sotra0_s.dat"));
    ASSERT_EQ(day.foods.size(), 6 * 5 * 8);

    // The file to keep, and how long one save takes.
    qint64 saveMs = 0;
    {
        ScriptedPrompter sp;
        TDataModule1 dm;
        OpenDayTables(QStringLiteral("Working/"), QStringLiteral("Sotra0"));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(SaveDay(file, kDayKind, false, 0)) << sp.texts().join(u'|').toStdString();
        saveMs = clock.elapsed();
        CloseWorkTables();
    }
    ASSERT_EQ(readFile(file), day);

    ASSERT_NO_FATAL_FAILURE(killSavingChildAtRandom(
        kChildVar, tf.root(), QStringLiteral("SaveKill.PreviousFileAndWorkingDayOutliveAKillAtAnyPoint"),
        saveMs, 20, [&] {
            EXPECT_EQ(readDay(working, QStringLiteral("Sotra0_M.dat"), QStringLiteral("Sotra0_s.dat")), day);
            EXPECT_EQ(IniFile(working + QStringLiteral("Sotra0.ini"))
                          .readString(QStringLiteral("性别"), QStringLiteral("Name")),
                      QStringLiteral("甲"));
            EXPECT_EQ(readFile(file), day);
        }));

    // The next save that runs to its end clears what the kills left beside the file.
    ScriptedPrompter sp;
    TDataModule1 dm;
    OpenDayTables(QStringLiteral("Working/"), QStringLiteral("Sotra0"));
    ASSERT_TRUE(SaveDay(file, kDayKind, false, 0)) << sp.texts().join(u'|').toStdString();
    CloseWorkTables();
    EXPECT_EQ(QDir(tf.path(QStringLiteral("UserFile"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("day.Dtx")});
    EXPECT_EQ(readFile(file), day);
}

}  // namespace
