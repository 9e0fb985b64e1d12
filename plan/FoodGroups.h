#pragma once
// The eleven food groups of the dietary pagoda and the adder that files a
// food amount under its group by the row's category. The weekly summary and
// the pagoda page share these rules. Amounts are taken as given: unit and
// edible-part factors are the caller's (the edible-part lookup is below).
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class DbTable;

// G, V, F, M, A, E, K, S, N, O, L: the order of every group array.
enum FoodGroup { kGrains, kVegetables, kFruit, kMeat, kFish, kEggs, kMilk, kSoybeans, kNuts, kOils, kSalt };
inline constexpr int kFoodGroupCount = 11;
using FoodGroupSums = std::array<double, kFoodGroupCount>;

// Milk powder counts as this much milk.
inline constexpr double kMilkPowderFactor = 3.5714;

// The group of a food category (column 类别); -1 when it feeds none.
int FoodGroupOfCategory(const QString& category);

// Soybean factors by food name (SdbFile/SWLBLast.Dat: 类别1 name, 类别2 factor).
class SoybeanFactors {
public:
    // Reads every row of the open table; the first row of a name wins. A
    // 类别2 that is empty or not a plain non-negative number gives 1.
    static SoybeanFactors FromTable(DbTable& table);
    // Reads SdbFile/SWLBLast.Dat through `table` (closed again afterwards); a
    // missing or unreadable file gives no factors, so every soybean counts × 1.
    static SoybeanFactors Load(DbTable& table);
    void set(const QString& name, const QString& factorText);
    double of(const QString& name) const { return factors_.value(name, 1.0); }

private:
    QHash<QString, double> factors_;
};

// The factor a 类别2 text stands for: 1 unless it is a finite number >= 0.
double SoybeanFactorOfText(const QString& text);

// Adds `amount` of a food of `category` named `name` to its group, with the
// milk powder and soybean factors. False when the category feeds no group.
bool AddToFoodGroups(FoodGroupSums& sums, const QString& category, const QString& name, double amount,
                     const SoybeanFactors& soy);

// The edible part (SBS, percent text) of a food by name; nullopt when the
// food is not in the food table.
using EdiblePartLookup = std::function<std::optional<QString>(const QString& name)>;
// The edible factor of an SBS text: percent ÷ 100, or 1 when it is no number.
double EdibleFactorOfText(const QString& sbs);
// The edible part of a food of the working food table (DBTable_SWCF).
EdiblePartLookup WorkingFoodEdibleParts();
