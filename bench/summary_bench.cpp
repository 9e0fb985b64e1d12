// The weekly summary of a full week: 7 days of 6 meals x 10 foods (60 rows a
// day, names drawn from 80 so rows merge), with categories of every pagoda
// group, into emptied summary tables, with Sotra7.ini written; against an SQL
// merge of the seven days timed in the same run.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <sqlite3.h>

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

// The reference, timed in the same run: an SQL merge of the seven days' food
// rows by name (amount and the 38 nutrients summed) into a scratch table.
struct SqlMerge {
    sqlite3* db = nullptr;
    QByteArray sql;
    SqlMerge() {
        sqlite3_open(":memory:", &db);
        const DbFieldList& f = WorkspaceFoodTable().fields;
        auto c = [&](const char* name) { return "c" + QByteArray::number(dbFieldIndex(f, QString::fromUtf8(name))); };
        QByteArray sums = "SUM(" + c("用量") + ")";
        for (int k = 1; k <= 38; ++k)
            sums += ",SUM(c" + QByteArray::number(dbFieldIndex(f, QStringLiteral("Y%1").arg(k, 2, 10, QLatin1Char('0')))) + ")";
        QByteArray days;
        for (int d = 0; d < kDays; ++d) {
            const QByteArray path = QFile::encodeName(programConfig().path(QStringLiteral("Working/Sotra%1_s.dat").arg(d)));
            const QByteArray attach = "ATTACH '" + path + "' AS d" + QByteArray::number(d);
            sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
            if (d) days += " UNION ALL ";
            days += "SELECT * FROM d" + QByteArray::number(d) + ".sotra_rows";
        }
        sql = "DROP TABLE IF EXISTS temp.merged; CREATE TEMP TABLE merged AS SELECT " + c("Name") + "," + sums +
              " FROM (" + days + ") GROUP BY " + c("Name");
    }
    ~SqlMerge() { sqlite3_close(db); }
    bool run() { return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK; }
};

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The summary and the reference alternate; the iteration time is the
// summary's, "reference_ms" and "ratio" are medians of the pairs.
void BM_WeeklySummary(benchmark::State& state) {
    Week week;
    SqlMerge merge;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::vector<double> references, ratios;
    for (auto _ : state) {
        ResetSummaryTables();
        const auto t0 = Clock::now();
        if (!merge.run()) state.SkipWithError("reference merge failed");
        const auto t1 = Clock::now();
        const WeeklySummaryResult r = BuildSummary(kDays);
        const auto t2 = Clock::now();
        if (!r.built || r.mergedDays != kDays) state.SkipWithError("summary not built");
        benchmark::DoNotOptimize(r.groups);
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
        references.push_back(ms(t1 - t0));
        ratios.push_back(ms(t2 - t1) / ms(t1 - t0));
    }
    state.counters["summary rows"] = week.dm->DBTable_CY7.RecordCount();
    state.counters["reference_ms"] = medianOf(references);
    state.counters["ratio"] = medianOf(ratios);
}
BENCHMARK(BM_WeeklySummary)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
