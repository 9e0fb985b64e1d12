#pragma once
// The evaluation of the whole shown day (or of the week summary) as plain
// data: what result pages 1 to 5 show for 全日, computed from the sums and
// the settings, never read from the pages' labels. The day's exports and
// reports copy these texts.
#include <QString>
#include <array>

#include "evaluation/FoodSources.h"
#include "evaluation/IntakePages.h"
#include "evaluation/MealShares.h"
#include "evaluation/Pagoda.h"

struct DayEvaluation {
    int days = 1;                 // 1, or the summary's day count
    QString energyUnit;           // [能量单位] Name of the workspace
    QString energyColumnTitle;    // the food grid's energy column: "能量(Kcal)"
    IntakeResults results;        // the whole day's sums and page 0
    IntakePage1 page1;            // percent of the reference values
    // Page 2 was filled: false when the main meals have no energy.
    bool mealSharesShown = true;
    MealSharesPages shares;       // pages 2 and 3
    std::array<QString, 3> mealTargets;  // FPanel_YNB3, FPanel_YNB9, FPanel_YNB15
    // [SWLY] Z<i> and D<i> as Options.ini holds them after page 4's pass ("0" when missing).
    std::array<QString, kFoodSourceCount> plantShares, animalShares;
    PagodaPage pagoda;            // page 5 for the workspace's population group
};

// The whole day of the data module's shown workspace. The meal filters are
// taken off for the sums and put back; page 4's pass writes [SWLY] as the
// page does. `days`: 1, or the summary's day count.
DayEvaluation ComputeDayEvaluation(int days);

// [SWLY] Z<i> / D<i> of Options.ini as text, "0" for a missing key.
std::array<QString, kFoodSourceCount> ReadFoodSourceShares(QChar kind);
