#pragma once
// The first two result pages as plain data: page 0, the nutrient totals of
// the shown meal per person and day with their display texts; page 1, the
// totals as percent of the person's reference values with marks and the bar
// chart. Also the refresh that every change of the menu, the settings or the
// view runs: sums, page data, then the window shows them (ResultView).
//
// Nutrient numbers n = 1..38 follow the nutrient order (1 水分, 2 能量 …);
// reference indexes k = 1..37 are nutrient k + 1.
#include <QColor>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "plan/DaySums.h"

class DbTable;

inline constexpr int kIntakeNutrients = 38;
inline constexpr int kReferenceValues = 37;
using IntakeTotals = NutrientTotals;

// --- Page 0 --------------------------------------------------------------------------

struct IntakeRowRule {
    const char16_t* caption;  // caption panel of the row, as the form has it
    int decimals;             // 0 whole number (halves to even), 1 or 2
};
// The rule of nutrient n (1..38).
const IntakeRowRule& IntakeRowRuleOf(int n);

// The text of an intake cell: empty for a total of 0 or below (the cell stays
// as cleared), a nutrient marker as its text, else the total rounded by the
// row's rule in the shortest form. Energy in Mj keeps two decimals (a whole
// megajoule is a quarter of a meal).
QString IntakeCellText(int n, double total, const QString& energyUnitName = {});
// The same total as a number, rounded as the cell shows it (markers and
// totals of 0 or below are not special here).
double IntakeCellValue(int n, double total, const QString& energyUnitName = {});
// An energy in a unit as the pages show it: Mj to two decimals, kcal and kJ
// to a whole number (halves to even).
double RoundEnergyOfUnit(double value, const QString& energyUnitName);

// What a cell shows for a nutrient that no food of the day has a measured
// value for (the table does not hold it): "not measured", never "0".
inline const QString kNotMeasured = QStringLiteral("\uFF0D");
// Per nutrient n (index n - 1): some summed food has a measured value.
using MeasuredNutrients = std::array<bool, kIntakeNutrients>;
inline constexpr MeasuredNutrients kAllMeasured = [] {
    MeasuredNutrients m{};
    for (bool& b : m) b = true;
    return m;
}();

struct IntakePage0 {
    std::array<QString, kIntakeNutrients> intake;  // FPanel_Y1..FPanel_Y38, index n - 1
    QString energyCaption;                         // Label_Y1: the unit the values are in
};
IntakePage0 ComputeIntakePage0(const IntakeTotals& totals, const QString& energyUnitName = {},
                               const MeasuredNutrients& measured = kAllMeasured);

// --- Reference set ---------------------------------------------------------------------

// The 37 reference values of a person (index k - 1); no value when the field
// is empty.
struct ReferenceSet {
    std::array<std::optional<double>, kReferenceValues> values{};
    bool found = false;  // the person record was there
};

// Field names of the 37 reference values in RyRNI.dat (fields 16..52).
const std::array<const char16_t*, kReferenceValues>& ReferenceFieldNames();
// The key of the person record: "Yybq" in nutrition-label mode, else "Names".
QString ReferencePersonKey(bool labelMode);
// The values of the record on which `ry` stands.
ReferenceSet ReadReferenceValues(DbTable& ry);
// Moves `ry` (open on SdbFile/RyRNI.dat) to the person record of the mode and
// reads its values; not found (or not open): an empty set.
ReferenceSet ReadReferenceSet(DbTable& ry, bool labelMode);

// The unit the person's reference energy is stored in: recorded in
// Options.ini ([参考摄入量] EnergyUnit) whenever the settings dialog stores
// the person; "Kcal" when none was recorded (the shipped record is in kcal).
QString StoredReferenceEnergyUnit();
bool WriteStoredReferenceEnergyUnit(const QString& unit);
// `ref` with its energy taken from unit `from` into `to` (kcal and kJ whole,
// Mj two decimals; in the same unit only Mj is rounded).
ReferenceSet ReferenceInEnergyUnit(ReferenceSet ref, const QString& from, const QString& to);

// --- Page 1 --------------------------------------------------------------------------

enum class IntakeMark { None, Ok, Above, Below };

// Font colours of the marks, Windows colour values (0x00BBGGRR).
inline constexpr unsigned kMarkOkColour = 1945941;
inline constexpr unsigned kMarkAboveColour = 460770;
inline constexpr unsigned kMarkBelowColour = 12615808;

// A Windows colour value (0x00BBGGRR) as a QColor.
QColor ColorFromBgr(unsigned bgr);

// Bounds of reference index k: 90..110 for 能量, 蛋白质, 脂肪, 碳水化合物; 80..120 for the rest.
int IntakeUpperBound(int k);
int IntakeLowerBound(int k);
// round(total / r × 1000) / 10 (halves to even), below 0 → 0.
double IntakePercent(double total, double reference);
IntakeMark IntakeMarkOf(double percent, int upper, int lower);
QString IntakeMarkText(IntakeMark m);  // "√", "↑", "↓", ""
QColor IntakeMarkColor(IntakeMark m);

struct IntakePercentCell {
    bool hasReference = false;  // false: every text of the cell stays empty
    double reference = 0;
    double percent = 0;
    QString intakeText;     // Label_2YB<k>: the page-0 text of nutrient k + 1
    QString referenceText;  // Label_RNI<k>
    QString percentText;    // Label_YB<k> and FLabel_BFB<k>
    IntakeMark mark = IntakeMark::None;
    QString markText;  // FPanel_J<k> and FPane2_J<k>
    QColor markColor;
};

struct IntakeChartBar {
    QString label;
    double value = 0;
    QColor color;
};

struct IntakePage1 {
    std::array<IntakePercentCell, kReferenceValues> cells;  // index k - 1
    std::array<double, kIntakeNutrients> percents{};        // entry k (1..37); entry 0 unused
    QString energyTitle;                                    // Panel_2YB1
    QList<IntakeChartBar> chart;                            // the 23 bars of Series1
};

// The title of the food grid's energy column for an energy unit name.
QString EnergyColumnTitle(const QString& energyUnitName);
// The 23 bars: label, reference index and colour, in chart order.
struct IntakeChartSlot {
    const char16_t* label;
    int k;
    unsigned bgr;
};
const std::array<IntakeChartSlot, 23>& IntakeChartSlots();
QList<IntakeChartBar> IntakeChartBars(const std::array<double, kIntakeNutrients>& percents);

// A nutrient not measured in any food of the day gets "－" for its intake and
// percent and no mark: its total of 0 says nothing about the day.
IntakePage1 ComputeIntakePage1(const IntakeTotals& totals, const IntakePage0& page0, const ReferenceSet& ref,
                               const QString& energyUnitName,
                               const MeasuredNutrients& measured = kAllMeasured);

// --- Refresh -------------------------------------------------------------------------

// Everything one pass computes, for the page shown and for the pages the
// other result routines fill (they read the sums and the page-0 texts).
struct IntakeResults {
    int page = 0;
    int days = 1;
    WorkspaceSums sums;
    IntakePage0 page0;                 // pages 0 to 3
    std::optional<IntakePage1> page1;  // page 1 only
    QString energyUnit;                // [能量单位] Name of the workspace
    MeasuredNutrients measured = kAllMeasured;
};

// The pure part of a pass: page texts from sums and the reference set.
IntakeResults ComputeIntakeResults(const WorkspaceSums& sums, int page, int days, const ReferenceSet& ref,
                                   const QString& energyUnitName,
                                   const MeasuredNutrients& measured = kAllMeasured);

// Edible weight on the category view: Label18 and the weight text.
struct CategoryWeightTexts {
    QString unitCaption;  // "( 单位：" + weight unit name + " )"
    QString weight;       // rounded to 1 decimal when above 0
};
CategoryWeightTexts CategoryWeightOf(double edibleWeight, const QString& weightUnitName);

// What the main window does for the refresh; it implements all of it.
class ResultView {
public:
    virtual ~ResultView();
    // The page of Notebook_SHow (= tab of tTabSet_Show; 6 the label grid).
    virtual int CurrentResultPage() = 0;
    // PageControl1 shows the plan page (0), not the category view.
    virtual bool PlanPageShown() = 0;
    // Empties the value cells of the page of the current tab.
    virtual void ClearResultPanels() = 0;
    virtual void SetPanel1Caption(const QString& path) = 0;
    // The meal filters of the shown workspace off for the sums, and back.
    virtual void ClearDayFilters() = 0;
    virtual void RestoreMealFilters() = 0;
    // Label18, and Label_SWZL (all foods) or Label_FLZL (one category).
    virtual void ShowCategoryWeight(const CategoryWeightTexts& texts) = 0;
    virtual void ShowIntakePage0(const IntakePage0& page) = 0;
    virtual void ShowIntakePage1(const IntakePage1& page) = 0;
    // Pages 2 to 4 (meal energy, macronutrient shares, food sources); false
    // when pages 2 and 3 find no main-meal energy.
    virtual bool ShowOtherPage(const IntakeResults& results) = 0;
    // The reference and upper-level columns of page 0 and the carbohydrate
    // target of page 3; the pagoda page.
    virtual void ShowIntakeVsReference() = 0;
    virtual void ShowPagodaComparison(int days) = 0;
    // Label-mode hook of the refresh, before the pages are shown.
    virtual bool RefreshLabelPage() = 0;
};

// The filter half of a view, done by the shared meal routines.
class SharedFilterResultView : public ResultView {
public:
    void ClearDayFilters() override { ::ClearDayFilters(); }
    void RestoreMealFilters() override {
        ::RestoreMealFilters(shownDay().currentDishRecNo, shownDay().currentFoodRecNo);
    }
};

// Which of the `wanted` nutrients (index n - 1) some named food row of
// `rows` (as filtered; rows of a "_" category left out, as the sums leave
// them) has a measured value for in the food table: a number or the markers
// Tr, "..." and "(0)". Null, "—" (not measured), "()" and "un" are not.
// Nutrients not wanted come back true.
MeasuredNutrients MeasuredNutrientsOfRows(DbTable& rows, DbTable& foods, const QStringList& foodNames,
                                          const MeasuredNutrients& wanted);
// Whether a value of the food table is a measured one.
bool IsMeasuredContent(const std::optional<double>& content);
// The nutrients (1..38) that no food of `foods` has a measured value for.
QList<int> NutrientsNotHeld(DbTable& foods);
// Display name of nutrient n (1..38): "水分", "能量", … "大豆异黄酮".
QString NutrientName(int n);

// Where a pass takes its sums and the person's reference values from.
struct IntakeSources {
    std::function<WorkspaceSums(bool checkFoods, int days)> sums;
    DbTable* persons = nullptr;  // DBTable_Ry on SdbFile/RyRNI.dat
    // Of the wanted nutrients, those some food of the shown workspace has a
    // measured value for; unset: every nutrient counts as measured.
    std::function<MeasuredNutrients(const MeasuredNutrients& wanted)> measured;
};
// The data module's workspace, food table and person table.
MeasuredNutrients MeasuredNutrientsOfWorkspace(const MeasuredNutrients& wanted);
inline IntakeSources DataModuleIntakeSources() {
    return {[](bool checkFoods, int days) { return SumWorkspaceNutrients(checkFoods, days); },
            &DataModule1()->DBTable_Ry, MeasuredNutrientsOfWorkspace};
}

// Computes the totals and fills `page`; false only when pages 2 and 3 find
// no main-meal energy. Keeps the percents in shownDay().intakePercents.
bool ShowIntakeResults(ResultView& view, int page, int days, int flag,
                       const IntakeSources& sources = DataModuleIntakeSources());
// The refresh after any change: the visible page, then the reference column
// of page 0 or the pagoda page.
void RefreshResultPages(ResultView& view, int days, int flag,
                        const IntakeSources& sources = DataModuleIntakeSources());

// The results of a pass on the shown day from its kept sums, without reading
// its rows (the plan page, not in label mode); none when the sums are not
// current. `persons` gives page 1's reference values.
std::optional<IntakeResults> KeptIntakeResults(int page, int days, DbTable* persons);
// Shows the results of a pass as the refresh does: page 0 and the shown page,
// then the reference columns of page 0 or the pagoda page.
void ShowRefreshedPages(ResultView& view, const IntakeResults& results);
