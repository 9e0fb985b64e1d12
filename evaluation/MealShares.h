#pragma once
// Result pages 2 "三餐能量比" and 3 "三大营养素供能比" as plain data: how the
// day's energy spreads over the meals and over protein, fat and carbohydrate.
// One routine turns the meal energies of the sums, the page-0 texts and the
// workspace's unit into every text both pages show; the window copies them
// onto its cells. Also the two pages' geometry for the two sizes of the
// result area.
#include <QString>
#include <array>
#include <optional>

#include "evaluation/IntakePages.h"
#include "plan/DaySums.h"
#include "plan/PlanGrids.h"

class DbSession;
class DbTable;

// The six meals in the order of the page's columns: 早餐, 早加餐, 午餐,
// 午加餐, 晚餐, 晚加餐. Column c has the cells FPanel_YNB<1 + 3c> (energy),
// <2 + 3c> (share) and <3 + 3c> (target).
inline constexpr int kMealColumns = 6;

// "－": no value.
inline const QString kNoShareValue = QStringLiteral("\uFF0D");

struct MealSharesInput {
    std::array<double, kSumMealCount> mealEnergy{};  // WorkspaceSums order; sums over the days on tab 7
    int days = 1;                                    // 1, or the summary's day count
    QString unit;                                    // [能量单位] Name: "Kcal", "kJ", "Mj"
    bool allMain = true;                             // HasAllMainMeals
    bool summary = false;                            // tab 7
    QString referenceEnergy;                         // page 0's reference energy text (FPanel_YC2)
    QString protein, fat, carbohydrate;  // page 0's intake texts of the whole day (FPanel_Y3, Y4, Y5)
};

enum class MealSharesOutcome {
    Filled,       // both pages filled (page 3 may still lack its unit)
    NoMainMeals,  // 早餐, 午餐 and 晚餐 have no energy: the warning, nothing filled
    NoTotal,      // the day's total is not above 0: nothing filled, no message
};

struct MealSharesPages {
    MealSharesOutcome outcome = MealSharesOutcome::Filled;
    // The day's energy per day in the workspace unit, as shown (Mj two decimals, else whole).
    double total = 0;

    // Page 2.
    QString energyWord;        // the unit in the energy rows' captions: 千卡, 千焦 or 兆焦
    QString totalCaption;      // FLabel3
    QString totalValue;        // FLabel_QRZNL1
    int totalValueLeft = 109;  // FLabel_QRZNL1's left, from Panel_T2's left edge
    // Per column; empty: the cell stays as it is (a meal without energy).
    std::array<QString, kMealColumns> value{}, share{};

    // Page 3; unitMissing: its warning, and the page stays cleared.
    bool unitMissing = false;
    QString totalCaption3, totalValue3;            // FLabel4, FPanel_QRZNL2
    QString proteinGrams, proteinShare;            // FPanel_YSB1, FPanel_YSB2
    QString fatGrams, fatShare;                    // FPanel_YSB4, FPanel_YSB5
    QString carbohydrateGrams, carbohydrateShare;  // FPanel_YSB7, FPanel_YSB8
    bool carbohydrateRemainder = false;            // Label15 "*": the share is 100 - (P + F)
};

// Texts of pages 2 and 3.
MealSharesPages ComputeMealShares(const MealSharesInput& in);

// The same for the shown workspace of the data module, from the sums of a
// refresh pass: its dish rows, the person's reference energy and the day's
// protein, fat and carbohydrate (also what the reports and exports show).
MealSharesPages ComputeWorkspaceMealShares(const IntakeResults& results);
// The person's reference energy as page 0's reference column shows it
// (FPanel_YC2), in the day's energy unit; "－" without the person table or a value.
QString ReferenceEnergyText(const QString& dayEnergyUnit);

// The energy's share of one macronutrient, whole percent: grams × perGram ÷
// kcal × 100; below 0.5 is 0, else rounded with halves away from zero.
int MacroEnergyShare(double grams, double perGram, double kcal);
// The unit's word as the settings name it: 千卡 (Kcal), 千焦 (kJ), 兆焦 (Mj);
// 千卡 for a unit it does not know.
QString EnergyUnitWord(const QString& unit);
// total in the workspace's unit as kcal (kJ ÷ 4.184, Mj × 1000 ÷ 4.184).
double EnergyInKcal(double total, const QString& unit);

// Whether `dishes` (every row, whatever its filter shows) has at least one
// dish of 早餐, 午餐 and 晚餐 each. `session`: the one `dishes` is open in.
bool HasAllMainMeals(DbTable& dishes, DbSession* session);

// FPanel_YNB3, FPanel_YNB9, FPanel_YNB15 of a workspace settings file:
// [三餐能量比] EditBF, EditLC, EditSP (defaults "25～30", "40", "30～35") cut
// at the first blank, followed by " ％" (as ShowDayStatus shows them).
std::array<QString, 3> MealTargetCaptions(const QString& iniPath);

// The warnings of the pages.
QString NoMainMealsWarning();
QString EnergyUnitMissingWarning();
// The note of Label15's click and FPanel_YT3's hint.
QString CarbohydrateNote();
QString CarbohydrateHint();

// --- Geometry ----------------------------------------------------------------------

// Cell rows of a page for one size of the result area (expanded "in",
// restored "out"). Rows follow each other at rowHeight - 1.
struct SharePageRows {
    int firstTop = 0;
    int rowHeight = 0;
    int fontSize = 0;
};
SharePageRows MealEnergyPageRows(bool expanded);  // page 2
SharePageRows MacroSharePageRows(bool expanded);  // page 3

// Page 2: top of cell row r (1..3); meal titles FPanel_NT<n>.
int MealEnergyRowTop(const SharePageRows& rows, int r);
int MealTitleTop(const SharePageRows& rows);
int MealTitleHeight(const SharePageRows& rows);
// Page 3: top of row r (1..3), where the row after row 2 starts 40 lower;
// share captions FPanel_YT<n>.
int MacroShareRowTop(const SharePageRows& rows, int r);
int MacroTitleHeight(const SharePageRows& rows);
// The share cells of page 3 (row 2) keep this height at both sizes.
inline constexpr int kMacroShareCellHeight = 41;

// Horizontal places of page 2 inside Panel8, from the extra-meal widths.
struct MealGroupPlaces {
    int panelLeft = 0, panelWidth = 0;  // Panel_ShowBF / LC / SP
    // Inside the panel: the main meal's title and cells, then its snack's.
    int titleLeft = 0, titleWidth = 0, captionWidth = 0, valueLeft = 0, valueWidth = 0;
    int snackTitleLeft = 0, snackTitleWidth = 0, snackCaptionWidth = 0, snackValueLeft = 0,
        snackValueWidth = 0;
};
std::array<MealGroupPlaces, 3> MealGroupPlacesOf(const MealEnergyPageLayout& layout);
