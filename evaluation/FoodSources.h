#pragma once
// Result page 4 as plain data: for nine nutrients, the share of the day's
// intake that comes from animal foods and from the rest (plant foods). The
// shares also go to Options.ini [SWLY] (Z<i> plant, D<i> animal), where the
// food-source report and the Excel evaluation sheet read them.
#include <QString>
#include <QVariant>
#include <array>

#include "plan/DaySums.h"

class DbTable;

inline constexpr int kFoodSourceCount = 9;
using FoodSourceValues = std::array<double, kFoodSourceCount>;

// Bar colours, Windows colour values (0x00BBGGRR).
inline constexpr unsigned kPlantSourceColour = 65280;
inline constexpr unsigned kAnimalSourceColour = 4807411;

struct FoodSourceNutrient {
    int n;                  // nutrient number (1..38): its row column is Y<n>
    const char16_t* label;  // chart label
};
// 能量, 蛋白质, 脂肪, 维生素A, 维生素B1, 维生素B2, 钙, 铁, 锌: the order of every array here.
const std::array<FoodSourceNutrient, kFoodSourceCount>& FoodSourceNutrients();

// 畜禽肉类, 鱼虾类, 蛋类, 奶类 and 奶粉 (milk powder is milk, as on the pagoda page).
bool IsAnimalSourceCategory(const QString& category);

struct FoodSourceSums {
    FoodSourceValues plant{}, animal{};
};

// Adds one food row to the sums of its class. A day row counts when its
// amount and its category are filled; a summary row when its amount is (an
// empty category then counts as plant). Empty values add nothing.
void AddFoodSourceRow(FoodSourceSums& sums, bool summary, const QVariant& amount, const QString& category,
                      const std::array<QVariant, kFoodSourceCount>& values);

// Sums the rows of `rows` (a workspace food table) as its view selects them;
// the cursor does not move.
FoodSourceSums SumFoodSourceRows(DbTable& rows, bool summary);

// The nine denominators from the totals of a pass: the summary's totals are
// averages per day, so they are multiplied back by `days` into sums over the
// stored rows.
FoodSourceValues FoodSourceTotals(const NutrientTotals& totals, int days, bool summary);

struct FoodSourceShares {
    // Bar values, whole numbers (halves to even): the share in percent where
    // the total is above 0, else the plain sum.
    FoodSourceValues plant{}, animal{};
    std::array<bool, kFoodSourceCount> written{};  // total above 0: Z<i> and D<i> are written
};
FoodSourceShares ComputeFoodSourceShares(const FoodSourceSums& sums, const FoodSourceValues& totals);

// [SWLY] Z<i> and D<i> of every written nutrient; the others keep their
// previous values. False when a write failed.
bool WriteFoodSourceShares(const FoodSourceShares& shares);

struct FoodSourceResult {
    FoodSourceShares shares;
    bool written = true;  // every [SWLY] write succeeded
};
// The page's pass over the workspace food table `rows`: every row counts
// whatever meal the view shows (its filter is taken off for the walk and put
// back, the cursor returns to its record), then the shares are computed and
// written.
FoodSourceResult ShowFoodSources(DbTable& rows, bool summary, const FoodSourceValues& totals);
