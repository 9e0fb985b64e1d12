// The weekly summary of a full week: 7 days of 6 meals x 10 foods (60 rows a
// day, names drawn from 80 so rows merge), with categories of every pagoda
// group, into emptied summary tables, with Sotra7.ini written.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "WorkspaceDayFixture.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Workspaces.h"
#include "plan/WeeklySummary.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"

namespace {

constexpr int kDays = 7;
constexpr int kFoodsPerMeal = 10;

struct Week {
    QTemporaryDir dir;
    std::vector<std::unique_ptr<DbTable>> days, dishes;
    std::unique_ptr<TDataModule1> dm;

    Week() {
        RunState& rs = runState();
        setProgramFolder(dir.path() + u'/');
        rs.shown.entryMode = ListMode;
        for (const char* d : {"Working", "Temp_", "SdbFile"}) QDir().mkpath(rs.config.path(QString::fromLatin1(d)));
        DbTable xs;
        applyLayout(xs, SwlbLastTable());
        xs.setFolder(QStringLiteral("SdbFile/"));
        xs.setTableName(QStringLiteral("SWLBLast.Dat"));
        xs.CreateTable();

        QStringList names;
        for (int i = 0; i < 80; ++i) names << QStringLiteral("食物%1").arg(i);
        const QStringList kinds{"谷类", "蔬菜类", "水果类", "畜禽肉类", "鱼虾类", "蛋类",
                                "奶类", "大豆类", "坚果类", "油脂类",   "盐类",   "奶粉"};
        QRandomGenerator g(7);
        for (int d = 0; d < kDays; ++d) {
            IniFile ini(rs.config.path(QStringLiteral("Working/Sotra%1.ini").arg(d)));
            ini.writeString(QStringLiteral("重量单位"), QStringLiteral("Name"), QStringLiteral("g"));
            ini.writeString(QStringLiteral("能量单位"), QStringLiteral("Name"), QStringLiteral("Kcal"));
            ini.writeInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 1 + d % 3);
            MakeWorkspaceDay(d, names, kFoodsPerMeal, g, days, dishes);
            DbTable& rows = *days.back();
            DbBulkWrite tx(rows);
            for (rows.First(); !rows.Eof(); rows.Next()) {
                rows.Edit();
                rows.FieldByName(QStringLiteral("类别"))
                    .setAsString(kinds[int(g.bounded(int(kinds.size())))]);
                for (int k = 1; k <= 38; ++k)
                    rows.FieldByName(QStringLiteral("Y%1").arg(k, 2, 10, QLatin1Char('0')))
                        .setAsFloat(g.bounded(100.0));
                rows.Post();
            }
            tx.commit();
        }
        days.clear();
        dishes.clear();
        dm = std::make_unique<TDataModule1>();
        OpenSummaryTables(QStringLiteral("Working/"), QStringLiteral("Sotra7"));
    }
};

void BM_WeeklySummary(benchmark::State& state) {
    Week week;
    for (auto _ : state) {
        state.PauseTiming();
        ResetSummaryTables();
        state.ResumeTiming();
        const WeeklySummaryResult r = BuildSummary(kDays);
        if (!r.built || r.mergedDays != kDays) state.SkipWithError("summary not built");
        benchmark::DoNotOptimize(r.groups);
    }
    state.counters["summary rows"] = week.dm->DBTable_CY7.RecordCount();
}
BENCHMARK(BM_WeeklySummary)->Unit(benchmark::kMillisecond);

}  // namespace
