#pragma once
// The one numeric unit: decimal rounding, whole-number rounding, the short
// text of a float, nutrient marker values and unit factors. Every text here is
// written and read with QLocale::c(), never with the C library's locale.
#include <QString>
#include <utility>
#include <vector>

#include "platform/DecimalText.h"

// x rounded to n decimals (0, 1 or 2), halves away from zero, on the
// 15-significant-digit decimal text of x (2.675 -> 2.68, 1.005 -> 1.01).
// A result of zero is +0. NaN and infinities come back unchanged.
double RoundToDecimals(int n, double x);

// Whole-number rounding with halves to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2), on the binary value.
double RoundHalfEven(double x);
// The same as an integer; the caller keeps x within the range of qint64.
qint64 RoundHalfEvenInt(double x);

// FloatToText(x), the shortest text of a float: platform/DecimalText.h.
// Reads a number in C-locale form; false in *ok (and 0) when it is not one.
double TextToFloat(const QString& text, bool* ok = nullptr);

// Nutrient marker values: a nutrient cell may hold one of these instead of a
// number. A marker is recognised by the text form of the value, so only the
// exact stored values count.
struct NutrientMarkerInfo {
    double value;       // 1E-10 .. 6E-10
    const char* text;   // the value's text form, "1E-10" ..
    const char* shown;  // what grids and panels show, UTF-8
};
inline constexpr int kNutrientMarkerCount = 6;
extern const NutrientMarkerInfo kNutrientMarkers[kNutrientMarkerCount];

// 1-based marker number (1 = Tr .. 6 = un) of v, 0 when v is no marker.
int NutrientMarkerIndex(double v);
bool IsNutrientMarker(double v);
// "Tr", "...", "—", "(0)", "()" or "un" for a marker, else empty.
QString MarkerText(double v);
// What a nutrient cell shows: the marker text, else FloatToText(v).
QString NutrientValueText(double v);
// The value a computation uses: anything below 1e-9 (every marker, zero and
// negative values) counts as 0.
double NutrientValueOrZero(double v);
inline constexpr double kNutrientZeroBelow = 1e-9;

// Grams per unit of the stored weight-unit names "g", "kg", "两", "斤"
// (exact texts); 0 for an empty or unknown name.
int WeightUnitFactor(const QString& name);
// An amount in a unit of `fromFactor` grams given in a unit of `toFactor`
// grams, at 15 significant digits (4 两 -> 0.4 斤, 100 g -> 0.2 斤): the
// mass stays. A factor that is not above 0 leaves the amount as it is.
double ConvertWeightAmount(double amount, int fromFactor, int toFactor);
// Multiplier from kcal to the stored energy-unit names: "Kcal" 1, "kJ" 4.184,
// "Mj" 4.184 / 1000 (exact, case-sensitive); any other text keeps kcal (1).
double EnergyUnitFactor(const QString& name);

// --- Rounding tables -----------------------------------------------------------------
// Outputs round their columns by tables of their own, on purpose: each use has
// one named table and every table goes through RoundByTable. Two tables that
// look alike stay apart.
enum class HalfRule {
    AwayOnDecimalText,  // RoundToDecimals: 2.5 -> 3, 2.675 -> 2.68
    EvenOnBinary,       // x × 10^n as computed, halves to even: 2.5 -> 2, 0.125 -> 0.12, 12.95 -> 13.0 (1 place)
    // Whole numbers halves to even on the binary value (2.5 -> 2), decimals
    // by RoundToDecimals (123.45 -> 123.5).
    EvenWholeAwayDecimals,
};

struct RoundingTable {
    HalfRule halves = HalfRule::AwayOnDecimalText;
    int otherColumns = 2;                      // decimals of a column not listed
    std::vector<std::pair<int, int>> columns;  // column -> decimals (0, 1 or 2)

    int decimalsOf(int column) const;
};

// x rounded by the table's rule for `column`. A result of zero is +0.
double RoundByTable(const RoundingTable& table, int column, double x);
// The same as its shortest text ("3", "0", "12.5").
QString RoundedTextByTable(const RoundingTable& table, int column, double x);

// The dish library's Excel export, values per 100 g of a dish by nutrient
// number: whole numbers for 2, 7, 8, 20, 21, 22, 24; one decimal for 3–6, 18,
// 19, 23, 26, 27; two for the others; halves away from zero.
const RoundingTable& DishExcelPer100gRounding();

// The dish library's values per standard weight (the window's panel, the
// labels, the dish entry window) by nutrient number: whole numbers halves to
// even for 2, 7, 8, 20, 21, 22, 24; one decimal for 1, 3–6, 9, 18, 19, 23,
// 26, 27; two for the others; decimals halves away from zero.
const RoundingTable& DishPerStandardWeightRounding();

// The day's Excel export, the food list's total row by nutrient number: whole
// numbers for 2, 7, 8, 20, 24; two decimals for 10–15, 19, 28–30, 33; one for
// the others; whole numbers halves to even, decimals halves away from zero.
const RoundingTable& DayExcelTotalRounding();

// A library dish's totals, the sums of its ingredients, by nutrient number:
// whole numbers for 2, 7, 8, 20, 21, 22, 24; two decimals for 10–15, 28–30,
// 33; one for the others; whole numbers halves to even, decimals halves away
// from zero.
const RoundingTable& DishTotalRounding();

// A library dish's ingredients entered into a day, by nutrient number: the
// places of DishTotalRounding, every place halves away from zero.
const RoundingTable& DishIntoDayRounding();

// A food row's values as the day computes them, by nutrient number: whole
// numbers for 2, 7, 8, 20, 24; two decimals for 10–15, 19, 28–30, 33; one for
// the others; halves away from zero (a whole number below 0.5 is 0; energy and
// the carbohydrate correction have rules of their own on top).
const RoundingTable& FoodRowRounding();

// One column's rule, for uses that keep their table as a list of rules; it
// goes through RoundByTable.
struct RoundingRule {
    int decimals = -1;  // 0, 1 or 2; -1 keeps the value as it is
    HalfRule half = HalfRule::EvenOnBinary;
};
double RoundByRule(const RoundingRule& rule, double x);
