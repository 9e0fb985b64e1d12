#pragma once
// Result page 5, the dietary pagoda, as plain data: the population group of
// a workspace, the food-group sums of a day (weight unit, edible part under
// 毛重, diners), and the texts and bars the page shows for a group. The
// group adder itself is shared with the weekly summary (plan/FoodGroups.h).
#include <QColor>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "plan/FoodGroups.h"

class DbTable;

// --- Population group ------------------------------------------------------------------

// The settings that choose the group, as the workspace file stores them.
struct PagodaPerson {
    QString age;             // [年龄段] Int, text ("18", "0.5", "3.5")
    QString pregnantFlag;    // [孕妇Box] Name, "True"/"False"
    QString pregnancyStage;  // [孕妇] YQ, "早期"/"中期"/"晚期"/"无"
    QString lactating;       // [乳母] Name, "True"/"False"
};

// 0 adult, 1 under 1 year, 2 under 2, 3 two to three, 4 four to five, 10
// lactating, 11/12/13 pregnancy early/middle/late. An age that is no number
// counts as an adult's.
int PagodaGroupOf(const PagodaPerson& p);
PagodaPerson ReadPagodaPerson(const QString& iniPath);
// The group of the shown workspace: Working/Sotra<tab>.ini (the diet file in
// label mode too).
int PagodaGroupOfWorkspace();

// --- Sums ------------------------------------------------------------------------------

// How a day's amounts turn into grams per person.
struct FoodGroupBasis {
    bool net = true;        // [重量属性] "净重"
    double unitFactor = 1;  // g 1, kg 1000, 两 50, 斤 500, anything else 1
    bool unitMissing = false;
    int diners = 1;  // [就餐人数] Int; not above 0: no division
};
FoodGroupBasis ReadFoodGroupBasis(const QString& iniPath);

// Adds every row of `rows` (a workspace food table, whatever its filter;
// filter and cursor are left as found) to `sums`: 用量 × edible factor (毛重
// only) × unit factor, filed by 类别. False when some row lacks 用量 or 类别
// (that row is skipped).
bool SumFoodGroupRows(DbTable& rows, const FoodGroupBasis& basis, const SoybeanFactors& soy,
                      const EdiblePartLookup& ediblePart, FoodGroupSums& sums);
// Divides by the diners when there are any.
void DivideByDiners(FoodGroupSums& sums, int diners);

// The per-person sums of the shown day workspace (DBTable_CY0, its settings
// file, SdbFile/SWLBLast.Dat, DBTable_SWCF). An empty weight unit is
// reported and counts as grams.
bool SumFoodGroups(FoodGroupSums& sums);

// --- The page --------------------------------------------------------------------------

inline constexpr int kPagodaRows = 10;
inline constexpr unsigned kPagodaAdviceColour = 7188465;  // $6DAFF1

struct PagodaBarPair {
    QString label;  // the intake bar's label; "\r" breaks the line
    double intake = 0;  // whole number
    QColor color;
    double advice = 0;  // whole number, in kPagodaAdviceColour, no label
};

struct PagodaPage {
    int group = 0;
    // FPanel_BT<k>, FPanel_BTL<k>, FPanel_BTJ<k>, index k - 1.
    std::array<QString, kPagodaRows> caption, intake, advice;
    QList<PagodaBarPair> bars;  // in chart order
};

// A group amount as the numbers page shows it: 1 decimal when above 0, else "0".
QString PagodaAmountText(double grams);
// The intake bar's value: a label whose name part (before "\r") ends in "/N"
// shows grams ÷ N; whole number, halves to even.
double PagodaBarValue(const QString& label, double grams);
// The advice bar beside it, from the same label: the amount in its brackets
// (the middle of a range "a-b", the limit of "<x", a single amount) divided
// as the intake bar is; whole number, halves up. 0 for a label without one.
double PagodaAdviceBar(const QString& label);

// Both sub-pages for a population group (an unknown group shows the adult's).
PagodaPage ComputePagodaPage(int group, const FoodGroupSums& sums);
