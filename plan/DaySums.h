#pragma once
// The nutrient sums of a workspace: one pass over its food rows gives the 38
// totals of every meal and of the whole day, the energy of the six meals and
// the edible weight. The stored row values are taken as they are (already per
// diner and rounded); nothing is rounded or converted here. Result pages,
// reports and exports read this one result.
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

class DbTable;

inline constexpr int kSumMealCount = 6;
using NutrientTotals = std::array<double, 38>;

// 早餐, 午餐, 晚餐, 早加餐, 午加餐, 晚加餐: the order of the meal arrays.
const std::array<QString, kSumMealCount>& SumMealNames();
// Index of a meal in that order; -1 for any other text (全日, 加餐, empty).
int SumMealIndex(const QString& meal);

struct WorkspaceSums {
    bool hasData = false;     // false when the dish table is empty; nothing else is filled then
    NutrientTotals totals{};  // the shown meal (the whole day for 全日 and in label mode)
    std::array<NutrientTotals, kSumMealCount> mealTotals{};  // rows filed under each meal
    NutrientTotals dayTotals{};                              // every summed row
    std::array<double, kSumMealCount> mealEnergy{};          // Y02 per meal, whole day
    double edibleWeight = 0;                                 // in the workspace's weight unit
    int works = 1;  // divisor the summary's totals were divided by (1 on days)
};

struct SumOptions {
    QString shownMeal = QStringLiteral("全日");  // Panel_CB
    bool summary = false;                        // the summary workspace (tab 7)
    bool labelMode = false;                      // nutrition-label mode: every row counts
    int works = 1;                               // summary divisor (at least 1)
    std::array<bool, 3> snackShown{};            // FlatButton_JC1..JC3 visible
    bool checkFoods = false;                     // warn about foods missing from the food table
    int swcbCheck = 0;                           // Options.ini [Option] SWCBCheck: 1 warns about 全日 rows
    QString weightKind = QStringLiteral("净重");
};

// The food table for the edible part under 毛重 and the food check.
struct FoodLookup {
    DbTable* foods = nullptr;
    const QStringList* names = nullptr;
};

// Sums `rows` (a workspace food table, as filtered) of a workspace whose dish
// table is `dishes`. The cursor of `rows` does not move.
WorkspaceSums SumWorkspaceRows(DbTable& rows, DbTable& dishes, const SumOptions& options,
                               const FoodLookup& lookup);

// The sums of the shown workspace of the data module (DBTable_CY0/MCY0, or
// DBTable_CY7/MCY7 on tab 7) with the shown meal, snack buttons and mode of
// runState(), the weight basis of the workspace settings and SWCBCheck of
// Options.ini. dayCount divides the summary's totals (Works of Sotra7.ini).
// A day's sums are kept per workspace: filled from every row when the rows
// changed in a way they were not told of (a day opened, switched, moved,
// deleted, recomputed), else taken as kept.
WorkspaceSums SumWorkspaceNutrients(bool checkFoods, int dayCount);

// --- Kept sums of a day -------------------------------------------------------------------

// A sum that cannot drift: whole units of 1e-10. Stored values have at most
// two decimals and the nutrient markers are 1e-10 .. 6e-10, so taking a row
// out leaves exactly what the other rows add up to, as a fresh sum would.
class ExactSum {
public:
    void add(double v) { units_ += unitsOf(v); }
    void subtract(double v) { units_ -= unitsOf(v); }
    ExactSum& operator+=(const ExactSum& o) {
        units_ += o.units_;
        return *this;
    }
    double value() const;
    bool operator==(const ExactSum&) const = default;

private:
    static __int128 unitsOf(double v);
    __int128 units_ = 0;
};

// The sums of the shown day as kept, for the shown meal and buttons; none
// when they are not current (rows changed without them, another weight
// basis or mode, a message the sums give is due, the summary shown).
std::optional<WorkspaceSums> KeptDaySums();
// Which nutrients (index n - 1) some named food of the shown day has a
// measured value for, as kept with its sums; none when not known.
std::optional<std::array<bool, 38>> KeptMeasuredNutrients();
// Keeps what MeasuredNutrientsOfRows found for every nutrient of the shown
// day's unfiltered rows with its current sums.
void KeepMeasuredNutrients(const std::array<bool, 38>& measured);

// Keeps the shown day's sums right across one write of the current row of
// DBTable_CY0: made before the write (the row's part as posted), done()
// after its post (the new part replaces the old one). Sums that were not
// current stay so; any other write in between leaves them to be filled again.
class DayRowChange {
public:
    DayRowChange();
    ~DayRowChange();
    DayRowChange(const DayRowChange&) = delete;
    DayRowChange& operator=(const DayRowChange&) = delete;
    void done();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
