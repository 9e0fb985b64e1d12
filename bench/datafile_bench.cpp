// Saving and opening a week of seven days with 60 food rows each.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"

namespace {

// Builds a throwaway program folder under a temporary directory and fills it with a week of days
// before any timing starts. Members are built in declaration order, so dir exists before dm and
// outlives it. Each benchmark makes its own fixture, so the two never share files.
struct WeekFixture {
    QTemporaryDir dir;
    TDataModule1 dm;
    QString file;

    WeekFixture() {
        const QString root = dir.path() + u'/';
        SetWaitScale(0);
        SetDesktopToolsRun(false);
        // Both variables point at the temporary root, so this run's settings and config land
        // inside it rather than in the user's own folders.
        qputenv("SOTRA_HOME", root.toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + ".config").toUtf8());
        // The run state is reset to its defaults so that nothing left over from an earlier fixture
        // in the same process carries into this one.
        runState() = RunState{};
        setProgramFolder(root);
        for (const char* sub : {"Working", "Temp_", "UserFile", ".config"}) QDir().mkpath(root + sub);
        file = root + "UserFile/week.Dtx";
        fill();
    }

    // Seven days, Sotra0 to Sotra6. Each day has 6 dishes with 10 foods each, which gives 60 food
    // rows a day.
    void fill() {
        for (int n = 0; n < 7; ++n) {
            const QString name = QStringLiteral("Sotra%1").arg(n);
            // The day's tables are opened once and closed again. The rows are then written through
            // the program's own layouts into the same Working/ files.
            OpenDayTables(QStringLiteral("Working/"), name);
            CloseWorkTables();
            DbTable m, s;
            applyLayout(m, WorkspaceDishTable());
            applyLayout(s, WorkspaceFoodTable());
            for (DbTable* t : {&m, &s}) t->setFolder(programConfig().path(QStringLiteral("Working/")));
            m.setTableName(name + QStringLiteral("_M.dat"));
            s.setTableName(name + QStringLiteral("_s.dat"));
            m.Open();
            s.Open();
            DbBulkWrite bm(m), bs(s);
            for (int d = 0; d < 6; ++d) {
                m.Append();
                m.FieldByName(QStringLiteral("饭菜名称")).setAsString(QStringLiteral("菜%1").arg(d));
                m.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("午餐"));
                // The L0 to L5 value links a dish row to its ten food rows in the s table, which
                // carry the same value.
                m.FieldByName(QStringLiteral("关联")).setAsString(QStringLiteral("L%1").arg(d));
                m.Post();
                for (int f = 0; f < 10; ++f) {
                    s.Append();
                    s.FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("食物%1").arg(f));
                    s.FieldByName(QStringLiteral("用量")).setAsFloat(10 + f);
                    // Nutrient y of food f is y*0.5+f. For example, y=1 and f=0 gives 0.5, and
                    // y=38 and f=9 gives 28.
                    for (int y = 1; y <= 38; ++y) s.FieldByName(nutrientFieldName(y)).setAsFloat(y * 0.5 + f);
                    s.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("午餐"));
                    s.FieldByName(QStringLiteral("关联")).setAsString(QStringLiteral("L%1").arg(d));
                    s.Post();
                }
            }
            bm.commit();
            bs.commit();
            QFile ini(DayIniPath(n));
            ini.open(QIODevice::WriteOnly);
            ini.write("[性别]\r\nName=男\r\n");
        }
        // This becomes the week file that SaveWeek writes and that the open benchmark reads back.
        shownDay().currentDataFile = file;
        WriteDialogFlag(QStringLiteral("0"), 10);
    }
};

void BM_SaveWeek(benchmark::State& state) {
    WeekFixture fx;
    for (auto _ : state) {
        bool done = false;
        SaveWeek(done);
        if (!done) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveWeek)->Unit(benchmark::kMillisecond);

void BM_OpenWeek(benchmark::State& state) {
    WeekFixture fx;
    bool done = false;
    // One untimed save, so the file exists before any open is timed.
    SaveWeek(done);
    // Resets the two day grids' models get from one open (counted while timed).
    bool counting = false;
    int resets = 0;
    for (DbTableModel* m : {&fx.dm.DataSource_CY0, &fx.dm.DataSource_MCY0})
        QObject::connect(m, &QAbstractItemModel::modelReset, [&] { resets += counting ? 1 : 0; });
    for (auto _ : state) {
        state.PauseTiming();
        // An empty Working/ so the open does not ask to overwrite.
        CloseWorkTables();
        ClearAndRemoveFolder(QStringLiteral("Working/"));
        EnsureSubfolder(QStringLiteral("Working"));
        state.ResumeTiming();
        counting = true;
        {
            // held: 1 as the open would run inside a hold on the grids' models.
            std::optional<DbModelHold> hold;
            // The hold lives only inside the braces. It is released before counting stops, so any
            // reset it causes on release is counted too.
            if (state.range(0))
                hold.emplace(
                    std::initializer_list<DbTableModel*>{&fx.dm.DataSource_CY0, &fx.dm.DataSource_MCY0});
            if (!OpenDataFileFromMenu(fx.file, QStringLiteral("N_Open2"), false))
                state.SkipWithError("open failed");
        }
        counting = false;
    }
    // This is the average number of resets per open. For example, 10 resets over 5 iterations
    // gives 2. The max with 1 avoids dividing by zero when no iteration ran.
    state.counters["grid_resets"] =
        double(resets) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_OpenWeek)->ArgName("held")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
