// The refresh after a change: recomputing a full week (7 days x 6 meals x 10
// foods against a food table of 600 records), then the data of the visible
// result pages 0 and 1 of the shown day (sums, intake texts, percents,
// marks, chart bars): target under 16 ms. Also one amount entered: the row
// recomputed and the pages' data refreshed.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "WorkspaceDayFixture.h"
#include "evaluation/IntakePages.h"
#include "plan/DaySums.h"
#include "plan/FoodNutrients.h"
#include "plan/Recalc.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"

namespace {

// The same sizes as the recalc benchmarks: 420 workspace rows per week against 600 foods.
constexpr int kFoods = 600;
constexpr int kDays = 7;
constexpr int kFoodsPerMeal = 10;

struct Week {
    QTemporaryDir dir;
    DbTable foods{QStringLiteral("DBTable_SWCF")};
    std::vector<std::unique_ptr<DbTable>> days, dishes;
    QStringList names;
    ReferenceSet reference;

    Week() {
        RunState& rs = runState();
        setProgramFolder(dir.path() + u'/');
        QDir().mkpath(rs.config.path(QStringLiteral("Working")));
        QDir().mkpath(rs.config.path(QStringLiteral("Temp_")));
        IniFile(rs.config.path(QStringLiteral("Options.ini")))
            .writeInteger(QStringLiteral("修正碳水化合物"), QStringLiteral("Int"), 1);

        // The seed differs from the recalc fixture but is still fixed, so every run gets the same
        // data.
        QRandomGenerator g(5);
        applyLayout(foods, FoodCompositionTable());
        foods.setFolder(QStringLiteral("Temp_/"));
        foods.setTableName(QStringLiteral("Foods.dat"));
        foods.CreateTable();
        foods.Open();
        {
            DbBulkWrite tx(foods);
            for (int i = 0; i < kFoods; ++i) {
                // Names are a fixed prefix plus the index, so they are distinct and do not depend
                // on the seed.
                const QString name = QStringLiteral("食物%1").arg(i);
                foods.Append();
                foods.FieldByName(QStringLiteral("编号")).setAsString(QString::number(i));
                foods.FieldByName(QStringLiteral("食物名称")).setAsString(name);
                foods.FieldByName(QStringLiteral("SBS")).setAsString(QString::number(50 + g.bounded(51)));
                // Each nutrient field is set nine times in ten and left null otherwise. Unlike the
                // recalc fixture, there is no tiny-value case.
                for (int n = 29; n <= 66; ++n)
                    if (g.bounded(10) != 0)
                        foods.FieldByName(nutrientFieldName(n)).setAsFloat(g.bounded(500.0));
                foods.Post();
                names << name;
            }
            tx.commit();
        }
        // Every reference value lies in [1, 2001), so none is zero, and found marks the set as
        // present.
        for (int k = 0; k < kReferenceValues; ++k) reference.values[size_t(k)] = 1 + g.bounded(2000.0);
        reference.found = true;

        // The per-day settings are one diner and Kcal energy, the same unit refreshPages passes to
        // ComputeIntakeResults.
        for (int d = 0; d < kDays; ++d) {
            IniFile ini(rs.config.path(QStringLiteral("Working/Sotra%1.ini").arg(d)));
            ini.writeString(QStringLiteral("重量单位"), QStringLiteral("Name"), QStringLiteral("g"));
            ini.writeInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 1);
            ini.writeString(QStringLiteral("能量单位"), QStringLiteral("Name"), QStringLiteral("Kcal"));

            MakeWorkspaceDay(d, names, kFoodsPerMeal, g, days, dishes);
        }
    }

    // Pages 0 and 1 of day d as a refresh computes them.
    double refreshPages(int d, const SumOptions& options) {
        // The day is summed once, and both pages are computed from those same sums.
        const FoodLookup lookup{&foods, &names};
        const WorkspaceSums sums = SumWorkspaceRows(*days[size_t(d)], *dishes[size_t(d)], options, lookup);
        const IntakeResults page0 = ComputeIntakeResults(sums, 0, 1, reference, QStringLiteral("Kcal"));
        const IntakeResults page1 = ComputeIntakeResults(sums, 1, 1, reference, QStringLiteral("Kcal"));
        // A page 0 value and a page 1 value are combined so that DoNotOptimize keeps both
        // computations. page1 is dereferenced, so the page 1 result must carry it.
        return page0.page0.intake[1].size() + page1.page1->percents[1];
    }
};

// Builds options with the chosen meal and all three snack entries shown.
SumOptions shownMeal(const QString& meal) {
    SumOptions o;
    o.shownMeal = meal;
    o.snackShown = {true, true, true};
    return o;
}

void BM_RecalcWeekAndRefreshPages(benchmark::State& state) {
    Week week;
    const SumOptions options = shownMeal(QStringLiteral("全日"));
    for (auto _ : state) {
        int done = 0;
        for (int d = 0; d < kDays; ++d) {
            shownDay().currentTab = d;
            done +=
                RecalcAllRows(*week.days[size_t(d)], week.foods, week.names, QStringLiteral("g"), nullptr);
        }
        // The recalc loop leaves the tab on day 6, so it is set back to day 0, the day whose pages
        // are refreshed.
        shownDay().currentTab = 0;
        benchmark::DoNotOptimize(done + week.refreshPages(0, options));
    }
    state.SetItemsProcessed(state.iterations() * kDays * 6 * kFoodsPerMeal);
}
BENCHMARK(BM_RecalcWeekAndRefreshPages)->Unit(benchmark::kMillisecond);

// The page data alone, for the whole day and for one meal.
void BM_RefreshPagesOnly(benchmark::State& state) {
    Week week;
    shownDay().currentTab = 0;
    // Arg 0 refreshes for the whole day and Arg 1 for a single meal.
    const SumOptions options = shownMeal(state.range(0) ? QStringLiteral("午餐") : QStringLiteral("全日"));
    for (auto _ : state) benchmark::DoNotOptimize(week.refreshPages(0, options));
}
BENCHMARK(BM_RefreshPagesOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One amount entered: that row recomputed, then the pages of the day.
void BM_AmountEnteredAndRefresh(benchmark::State& state) {
    Week week;
    shownDay().currentTab = 0;
    DbTable& rows = *week.days[0];
    const SumOptions options = shownMeal(QStringLiteral("早餐"));
    // The settings are read once before timing, so only the edit, the one-row recompute and the
    // refresh are measured.
    const NutrientSettings settings = ReadNutrientSettings();
    double amount = 100;
    for (auto _ : state) {
        // Record 5 is put into edit in each iteration before its amount is written.
        rows.setRecNo(5);
        rows.Edit();
        // amount rises by 1 on each pass (101, 102 and so on), so every edit stores a new value.
        rows.FieldByName(QStringLiteral("用量")).setAsFloat(amount += 1);
        RecalcFoodRow(rows, week.foods, week.names, 1, settings);
        benchmark::DoNotOptimize(week.refreshPages(0, options));
    }
}
BENCHMARK(BM_AmountEnteredAndRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
