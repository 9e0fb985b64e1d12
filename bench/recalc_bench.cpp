// Recomputing a full week (7 days x 6 meals x 10 foods against a food table
// of 600 records) with the sums of every day: target under 16 ms. One
// keystroke of the initials search over 700 names: target under 2 ms.
// Recomputing one day of 6,000 rows while a second component is open on the
// same file (plain, or filtered to one meal with a grid's model on it): the
// second component must not make the walk re-read the file per row.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "WorkspaceDayFixture.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "plan/DaySums.h"
#include "plan/FoodNutrients.h"
#include "plan/Recalc.h"
#include "platform/DbTable.h"
#include "platform/DbTableModel.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"

namespace {

// Sizes shared by the week benchmarks: a week holds kDays x 6 meals x kFoodsPerMeal rows, 7 x 6 x
// 10 = 420, the count given to SetItemsProcessed.
constexpr int kFoods = 600;
constexpr int kDays = 7;
constexpr int kFoodsPerMeal = 10;

// A name of 2 to 5 random GB2312 level-1 characters.
QString randomName(QRandomGenerator& g) {
    QByteArray bytes;
    // bounded(4) yields 0 to 3, so n runs from 2 to 5 characters, and the name takes two bytes per
    // character.
    const int n = 2 + int(g.bounded(4));
    for (int i = 0; i < n; ++i) {
        // bounded(k) never returns k, so the lead byte runs from 0xB0 to 0xD6 and the trail byte
        // from 0xA1 to 0xFD; fromGbk turns the pairs into text.
        bytes += char(0xB0 + g.bounded(0xD7 - 0xB0));
        bytes += char(0xA1 + g.bounded(0xFE - 0xA1));
    }
    return fromGbk(bytes);
}

// A scratch program folder holding one food table and, for each day, a workspace table and a dish
// table; QTemporaryDir removes the folder when the Week goes away.
struct Week {
    explicit Week(int days = kDays, int foodsPerMeal = kFoodsPerMeal);
    QTemporaryDir dir;
    DbTable foods{QStringLiteral("DBTable_SWCF")};
    std::vector<std::unique_ptr<DbTable>> days, dishes;
    QStringList names;
};

Week::Week(int dayCount, int foodsPerMeal) {
    RunState& rs = runState();
    // Every path taken below from rs.config.path is resolved after the program folder has been set
    // to the temporary directory.
    setProgramFolder(dir.path() + u'/');
    QDir().mkpath(rs.config.path(QStringLiteral("Working")));
    QDir().mkpath(rs.config.path(QStringLiteral("Temp_")));
    IniFile(rs.config.path(QStringLiteral("Options.ini")))
        .writeInteger(QStringLiteral("修正碳水化合物"), QStringLiteral("Int"), 1);

    // The seed is fixed, so each run builds the same foods, amounts and names, and timings can be
    // compared across runs.
    QRandomGenerator g(7);
    applyLayout(foods, FoodCompositionTable());
    foods.setFolder(QStringLiteral("Temp_/"));
    foods.setTableName(QStringLiteral("Foods.dat"));
    foods.CreateTable();
    foods.Open();
    {
        // All 600 appends go through one bulk write, which is committed once after the loop.
        DbBulkWrite tx(foods);
        for (int i = 0; i < kFoods; ++i) {
            // The index suffix keeps the 600 names distinct even when two random names come out
            // the same.
            const QString name = randomName(g) + QString::number(i);
            foods.Append();
            foods.FieldByName(QStringLiteral("编号")).setAsString(QString::number(i));
            foods.FieldByName(QStringLiteral("食物名称")).setAsString(name);
            foods.FieldByName(QStringLiteral("SBS")).setAsString(QString::number(50 + g.bounded(51)));
            for (int n = 29; n <= 66; ++n) {
                // One field in ten stays null and one in ten gets the tiny value 1e-10. The other
                // eight get a value in [0, 500).
                const int pick = int(g.bounded(10));
                if (pick == 0) continue;  // null
                const double v = pick == 1 ? 1e-10 : g.bounded(500.0);
                foods.FieldByName(nutrientFieldName(n)).setAsFloat(v);
            }
            foods.Post();
            names << name;
        }
        tx.commit();
    }

    // Each day gets its own INI file, Working/Sotra0.ini to Working/Sotra6.ini for a full week. It
    // is written before MakeWorkspaceDay fills days and dishes, which the benchmarks index by day
    // number.
    for (int d = 0; d < dayCount; ++d) {
        IniFile ini(rs.config.path(QStringLiteral("Working/Sotra%1.ini").arg(d)));
        ini.writeString(QStringLiteral("重量单位"), QStringLiteral("Name"), QStringLiteral("g"));
        ini.writeString(QStringLiteral("重量属性"), QStringLiteral("Name"), QStringLiteral("毛重"));
        ini.writeInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 2);
        ini.writeString(QStringLiteral("能量单位"), QStringLiteral("Name"), QStringLiteral("kJ"));

        MakeWorkspaceDay(d, names, foodsPerMeal, g, days, dishes);
    }
}

void BM_RecalcWeekWithSums(benchmark::State& state) {
    // The week of 600 foods and 420 rows is built before the timed loop, so only the recompute and
    // the sums are measured.
    Week week;
    SumOptions options;
    options.snackShown = {true, true, true};
    options.weightKind = QStringLiteral("毛重");
    const FoodLookup lookup{&week.foods, &week.names};
    for (auto _ : state) {
        double total = 0;
        for (int d = 0; d < kDays; ++d) {
            // The shown day's tab follows d while that day's rows are recomputed.
            shownDay().currentTab = d;
            const int done =
                RecalcAllRows(*week.days[size_t(d)], week.foods, week.names, QStringLiteral("g"), nullptr);
            const WorkspaceSums s =
                SumWorkspaceRows(*week.days[size_t(d)], *week.dishes[size_t(d)], options, lookup);
            // The recompute count and one total are folded into a value passed to DoNotOptimize,
            // which keeps both calls' results in use.
            total += s.totals[1] + done;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kDays * 6 * kFoodsPerMeal);
}
BENCHMARK(BM_RecalcWeekWithSums)->Unit(benchmark::kMillisecond);

// The two halves apart.
void BM_RecalcWeekOnly(benchmark::State& state) {
    Week week;
    for (auto _ : state) {
        int done = 0;
        for (int d = 0; d < kDays; ++d) {
            shownDay().currentTab = d;
            done +=
                RecalcAllRows(*week.days[size_t(d)], week.foods, week.names, QStringLiteral("g"), nullptr);
        }
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_RecalcWeekOnly)->Unit(benchmark::kMillisecond);

void BM_SumsWeekOnly(benchmark::State& state) {
    Week week;
    SumOptions options;
    options.snackShown = {true, true, true};
    options.weightKind = QStringLiteral("毛重");
    const FoodLookup lookup{&week.foods, &week.names};
    for (auto _ : state) {
        double total = 0;
        for (int d = 0; d < kDays; ++d)
            total +=
                SumWorkspaceRows(*week.days[size_t(d)], *week.dishes[size_t(d)], options, lookup).totals[1];
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SumsWeekOnly)->Unit(benchmark::kMillisecond);

void BM_Recalc6000RowsWithSecondComponent(benchmark::State& state) {
    // One day with 1000 foods per meal gives the 6,000 rows spread over six meals.
    Week day(1, 1000);
    DbTable& rows = *day.days[0];
    // The second component: a plain one, or one filtered to a meal with a model on it.
    DbTable other(QStringLiteral("DBTable_Other"));
    // The layout, folder and table name match the day's rows, so both components are open on one
    // file.
    applyLayout(other, WorkspaceFoodTable());
    other.setFolder(rows.folder());
    other.setTableName(rows.tableName());
    other.Open();
    std::unique_ptr<DbTableModel> model;
    // Arg 1 filters the second component to one meal and puts a model on it. Arg 0 leaves it
    // plain, with no model.
    if (state.range(0)) {
        other.setFilter(DbFilter::Equal(QStringLiteral("餐别"), QStringLiteral("午餐")));
        model = std::make_unique<DbTableModel>(&other);
    }
    shownDay().currentTab = 0;
    for (auto _ : state) {
        const int done = RecalcAllRows(rows, day.foods, day.names, QStringLiteral("g"), nullptr);
        // Reading other's record count in each iteration keeps the second component in use
        // alongside the walk.
        benchmark::DoNotOptimize(done + other.RecordCount());
    }
    // Items are the rows walked, so the plain, filtered and lone runs can be compared per row.
    state.SetItemsProcessed(state.iterations() * rows.RecordCount());
}
BENCHMARK(BM_Recalc6000RowsWithSecondComponent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same walk with no other component open, for comparison.
void BM_Recalc6000RowsAlone(benchmark::State& state) {
    // The same one-day, 6,000-row data as above, but with no second component open.
    Week day(1, 1000);
    DbTable& rows = *day.days[0];
    shownDay().currentTab = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(RecalcAllRows(rows, day.foods, day.names, QStringLiteral("g"), nullptr));
}
BENCHMARK(BM_Recalc6000RowsAlone)->Unit(benchmark::kMillisecond);

void BM_InitialsKeystroke(benchmark::State& state) {
    QRandomGenerator g(11);
    QStringList names;
    // The 700 names come from their own seed and carry no numeric suffix, so duplicates can occur.
    for (int i = 0; i < 700; ++i) names << randomName(g);
    // Arg 1 gives the one-letter pattern "h" and Arg 3 the whole "hs?", timing a first and a third
    // keystroke.
    const QString pattern = QStringLiteral("hs?").left(int(state.range(0)));
    for (auto _ : state) {
        const QStringList hits = MatchNamesByInitials(names, pattern);
        benchmark::DoNotOptimize(hits.size());
    }
}
BENCHMARK(BM_InitialsKeystroke)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
