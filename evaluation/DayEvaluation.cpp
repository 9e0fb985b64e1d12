#include "evaluation/DayEvaluation.h"

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "evaluation/DayReference.h"
#include "plan/DaySums.h"
#include "plan/WeeklySummary.h"

namespace {

// The whole day's sums: the meal filters off while the rows are summed (as
// the result pages' refresh does), back on afterwards whatever happens.
struct WholeDaySums {
    WorkspaceSums sums;
    MeasuredNutrients measured = kAllMeasured;
};

WholeDaySums sumWholeDay(int days) {
    WholeDaySums r;
    const WholeDayScope wholeDay;
    r.sums = SumWorkspaceNutrients(false, days);
    // Whatever meal the window shows, the evaluation is the whole day's.
    r.sums.totals = r.sums.dayTotals;
    MeasuredNutrients wanted{};
    bool any = false;
    for (int i = 0; i < kIntakeNutrients; ++i)
        any |= wanted[size_t(i)] = !(r.sums.totals[size_t(i)] > 0);
    if (r.sums.hasData && any) r.measured = MeasuredNutrientsOfWorkspace(wanted);
    return r;
}

}  // namespace

std::array<QString, kFoodSourceCount> ReadFoodSourceShares(QChar kind) {
    std::array<QString, kFoodSourceCount> texts;
    for (int i = 0; i < kFoodSourceCount; ++i)
        texts[size_t(i)] = ReadOptionString(QStringLiteral("SWLY"), kind + QString::number(i), QStringLiteral("0"));
    return texts;
}

DayEvaluation ComputeDayEvaluation(int days) {
    if (days < 1) days = 1;
    DayEvaluation e;
    e.days = days;
    TDataModule1* dm = DataModule1();
    const bool summary = shownDay().onSummary();
    e.energyUnit = ReadEnergyUnitName(CurrentDayIniPath());
    e.energyColumnTitle = EnergyColumnTitle(e.energyUnit);

    const WholeDaySums whole = sumWholeDay(days);
    ReferenceSet ref;
    if (whole.sums.hasData && dm)
        ref = ReadDayReferenceSet(dm->DBTable_Ry, programConfig().labelMode(), e.energyUnit);
    e.results = ComputeIntakeResults(whole.sums, 1, days, ref, e.energyUnit, whole.measured);
    if (e.results.page1) e.page1 = *e.results.page1;

    if (whole.sums.hasData) {
        e.shares = ComputeWorkspaceMealShares(e.results);
        e.mealSharesShown = e.shares.outcome != MealSharesOutcome::NoMainMeals;
    }
    e.mealTargets = MealTargetCaptions(CurrentDayIniPath());

    // Page 4's pass stores the shares in [SWLY]; the sheet takes them from there.
    if (dm && whole.sums.hasData && !programConfig().labelMode()) {
        DbTable& rows = summary ? dm->DBTable_CY7 : dm->DBTable_CY0;
        ShowFoodSources(rows, summary, FoodSourceTotals(whole.sums.totals, days, summary));
    }
    e.plantShares = ReadFoodSourceShares(u'Z');
    e.animalShares = ReadFoodSourceShares(u'D');

    FoodGroupSums groups{};
    // The summary's group sums were stored when it was built, per person and day.
    if (summary)
        groups = SummaryFoodGroupSums();
    else
        SumFoodGroups(groups);
    e.pagoda = ComputePagodaPage(PagodaGroupOfWorkspace(), groups);
    return e;
}
