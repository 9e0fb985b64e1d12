/*
 * Builds the data for the intake result pages and drives a ResultView through a refresh. Page 0
 * rounds each nutrient total by its row rule. Page 1 compares each total with the day's reference
 * value (read from the person table through DayReference) to get a percentage, a mark and chart
 * bars. Nutrients with no intake are checked against the food table to tell "zero" from "not
 * measured"; the answer for a whole unfiltered day is kept and reused. ShowIntakeResults and
 * RefreshResultPages compute fresh sums under a RefreshRun mark. KeptIntakeResults and
 * ShowRefreshedPages rebuild the same results from kept sums without reading tables again.
 */
#include "evaluation/IntakePages.h"

#include <QSet>
#include <cmath>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "evaluation/DayReference.h"
#include "plan/FoodNutrients.h"
#include "platform/DbTable.h"

// --- Page 0 --------------------------------------------------------------------------

const IntakeRowRule& IntakeRowRuleOf(int n) {
    // The table is indexed by n - 1, with n from 1 to kIntakeNutrients. The number is the count of
    // decimals shown. The energy row's 0 is not used, because IntakeCellValue rounds energy by its
    // unit instead.
    static const IntakeRowRule rules[kIntakeNutrients] = {
        {u"水分 (g)", 1},        {u"能量 (kJ)", 0},       {u"蛋白质 (g)", 1},      {u"脂  肪 (g)", 1},
        {u"  碳水化合物(g)", 1}, {u"膳食纤维(g)", 1},     {u"  胆固醇 (mg)", 0},   {u"维生素A(μgRE)", 0},
        {u"  维生素D(μg)", 1},   {u" 维生素E(mg)", 2},    {u" 维生素K(μg)", 2},    {u"维生素B1(mg)", 2},
        {u"维生素B2(mg)", 2},    {u"  维生素B6(mg)", 2},  {u"  维生素B12(μg)", 2}, {u"维生素C(mg)", 1},
        {u"泛酸 (mg)", 1},       {u"叶酸(μg)", 1},        {u"烟酸 (mg)", 2},       {u"钙 (mg)", 0},
        {u"磷 (mg)", 1},         {u"钾 (mg)", 1},         {u"钠 (mg)", 0},         {u"镁 (mg)", 0},
        {u"氯 (mg)", 1},         {u"铁 (mg)", 1},         {u" 碘 (μg)", 1},        {u"锌 (mg)", 2},
        {u"硒 (μg)", 2},         {u"铜 (mg)", 2},         {u"氟 (mg)", 1},         {u"铬(μg)", 1},
        {u"锰 (mg)", 2},         {u"钼(μg)", 1},          {u"烟酰胺 (mg)", 1},     {u"胆碱 (mg)", 1},
        {u"生物素(μg)", 1},      {u"大豆异黄酮 (mg)", 1},
    };
    return rules[n - 1];
}

namespace {

// Only this exact spelling counts as megajoules.
bool isMegajoule(const QString& energyUnitName) {
    return energyUnitName == QLatin1String("Mj");
}

}  // namespace

double RoundEnergyOfUnit(double value, const QString& energyUnitName) {
    // 8.3456 Mj shows as 8.35. In other units 2000.5 shows as 2000, because halves round to even.
    return isMegajoule(energyUnitName) ? RoundToDecimals(2, value) : RoundHalfEven(value);
}

QString IntakeCellText(int n, double total, const QString& energyUnitName) {
    // The negated comparison also sends NaN to an empty cell, along with zero and negative totals.
    if (!(total > 0)) return {};
    // A total can only be a marker when a single stored marker reached it.
    if (IsNutrientMarker(total)) return MarkerText(total);
    return FloatToText(IntakeCellValue(n, total, energyUnitName));
}

double IntakeCellValue(int n, double total, const QString& energyUnitName) {
    if (n == 2) return RoundEnergyOfUnit(total, energyUnitName);
    const int d = IntakeRowRuleOf(n).decimals;
    // With 2 decimals, 3.14159 becomes 3.14. Adding 0.0 turns a negative zero into a plain zero.
    return d == 0 ? RoundHalfEven(total) + 0.0 : RoundToDecimals(d, total);
}

IntakePage0 ComputeIntakePage0(const IntakeTotals& totals, const QString& energyUnitName,
                               const MeasuredNutrients& measured) {
    IntakePage0 p;
    for (int n = 1; n <= kIntakeNutrients; ++n) {
        p.intake[n - 1] = IntakeCellText(n, totals[n - 1], energyUnitName);
        // A zero total shows empty when the foods do measure the nutrient, and shows kNotMeasured
        // only when they don't.
        if (p.intake[n - 1].isEmpty() && !measured[n - 1]) p.intake[n - 1] = kNotMeasured;
    }
    // The caption names the unit these values are in, as ShowDayStatus words it.
    if (!energyUnitName.isEmpty())
        p.energyCaption = QStringLiteral("能 量 (") + EnergyUnitAbbrev(energyUnitName) + u')';
    return p;
}

// --- Reference set ---------------------------------------------------------------------

const std::array<const char16_t*, kReferenceValues>& ReferenceFieldNames() {
    // Reference value k uses names[k - 1]. It matches intake row k + 1, because the intake rows
    // start with water. NutrientName relies on the same offset.
    static const std::array<const char16_t*, kReferenceValues> names = {
        u"能量",    u"蛋白质",     u"脂肪",    u"碳水化合物", u"膳食纤维", u"胆固醇",   u"维生素A",
        u"维生素D", u"维生素E",    u"维生素K", u"维生素B1",   u"维生素B2", u"维生素B6", u"维生素B12",
        u"维生素C", u"泛酸",       u"叶酸",    u"烟酸",       u"钙",       u"磷",       u"钾",
        u"钠",      u"镁",         u"氯",      u"铁",         u"碘",       u"锌",       u"硒",
        u"铜",      u"氟",         u"铬",      u"锰",         u"钼",       u"烟酰胺",   u"胆碱",
        u"生物素",  u"大豆异黄酮",
    };
    return names;
}

QString ReferencePersonKey(bool labelMode) {
    return labelMode ? QStringLiteral("Yybq") : QStringLiteral("Names");
}

ReferenceSet ReadReferenceValues(DbTable& ry) {
    ReferenceSet set;
    // An inactive or empty table gives a set with found false and no values.
    if (!ry.Active() || ry.IsEmpty()) return set;
    set.found = true;
    for (int k = 1; k <= kReferenceValues; ++k) {
        // By name; a component that exposes other names falls back to the
        // field's position (the values follow the 15 person fields).
        DbField* f = ry.FindField(QString::fromUtf16(ReferenceFieldNames()[k - 1]));
        // The values start at field 15, after person fields 0 to 14, so k = 1 falls back to
        // Fields(15).
        if (!f && ry.FieldCount() > k + 14) f = &ry.Fields(k + 14);
        if (f) set.values[k - 1] = f->optFloat();
    }
    return set;
}

ReferenceSet ReadReferenceSet(DbTable& ry, bool labelMode) {
    if (!ry.Active()) return {};
    try {
        // The filter is removed so that Locate searches every record. It is not put back
        // afterwards.
        ry.clearFilter();
        if (!ry.Locate(Field::Name, ReferencePersonKey(labelMode))) return {};
        return ReadReferenceValues(ry);
    } catch (const DbError&) {
        return {};
    }
}

QString StoredReferenceEnergyUnit() {
    const QString unit = ReadOptionString(QStringLiteral("参考摄入量"), QStringLiteral("EnergyUnit"));
    // Any other stored text, including none, is read as Kcal.
    return unit == u"kJ" || unit == u"Mj" ? unit : QStringLiteral("Kcal");
}

bool WriteStoredReferenceEnergyUnit(const QString& unit) {
    return WriteOptionString(QStringLiteral("参考摄入量"), QStringLiteral("EnergyUnit"), unit);
}

// Only the energy value (values[0]) changes; the other values pass through as they are.
ReferenceSet ReferenceInEnergyUnit(ReferenceSet ref, const QString& from, const QString& to) {
    const double f = EnergyUnitFactor(from), t = EnergyUnitFactor(to);
    std::optional<double>& e = ref.values[0];
    if (!e) return ref;
    // Megajoules keep two decimals however they were stored.
    if (f == t) {
        if (to == u"Mj") e = RoundToDecimals(2, *e);
        return ref;
    }
    // The value is divided by the source unit's factor, multiplied by the target's, and then
    // rounded as RoundEnergyOfUnit does for the target unit.
    e = RoundEnergyOfUnit(*e / f * t, to);
    return ref;
}

// --- Nutrients the foods hold ------------------------------------------------------------

bool IsMeasuredContent(const std::optional<double>& content) {
    if (!content) return false;
    // Plain values and every other marker count as measured.
    switch (NutrientMarkerIndex(*content)) {
        case 3:  // — not measured
        case 5:  // () estimated from other foods, no value given
        case 6:  // un cannot be computed
            return false;
        default:
            return true;
    }
}

MeasuredNutrients MeasuredNutrientsOfRows(DbTable& rows, DbTable& foods, const QStringList& foodNames,
                                          const MeasuredNutrients& wanted) {
    // Nutrients not asked about start as found, so `missing` counts only the open questions. The
    // row walk stops as soon as every one is answered.
    MeasuredNutrients found{};
    int missing = 0;
    for (int i = 0; i < kIntakeNutrients; ++i) {
        found[size_t(i)] = !wanted[size_t(i)];
        if (wanted[size_t(i)]) ++missing;
    }
    // With either table inactive, every nutrient asked about reads as not measured.
    if (missing == 0 || !rows.Active() || !foods.Active()) return found;
    const int nameField = rows.FieldByName(Field::Name).index();
    const int categoryField = rows.FieldByName(Field::Category).index();
    QSet<QString> seen;
    const int n = rows.RecordCount();
    for (int r = 0; r < n && missing > 0; ++r) {
        const std::vector<QVariant>& v = rows.rowValues(r);
        // A row shorter than the field position gives an empty name or category, and the row is
        // then skipped.
        const QString name = size_t(nameField) < v.size() ? v[size_t(nameField)].toString() : QString();
        const QString category =
            size_t(categoryField) < v.size() ? v[size_t(categoryField)].toString() : QString();
        // Categories starting with '_' are skipped. The `seen` set means each food name is looked
        // up only once, however many rows use it.
        if (name.isEmpty() || category.startsWith(u'_') || seen.contains(name)) continue;
        seen.insert(name);
        if (!LocateFood(foods, foodNames, name)) continue;
        const FoodContent food = ReadFoodContent(foods);
        for (int i = 0; i < kIntakeNutrients; ++i)
            if (!found[size_t(i)] && IsMeasuredContent(food.content[size_t(i)])) {
                found[size_t(i)] = true;
                --missing;
            }
    }
    return found;
}

MeasuredNutrients MeasuredNutrientsOfWorkspace(const MeasuredNutrients& wanted) {
    TDataModule1* m = DataModule1();
    // With no data module, every nutrient counts as measured, so no cell shows kNotMeasured.
    if (!m) return kAllMeasured;
    const RunState& rs = runState();
    DbTable& rows = rs.shown.onSummary() ? m->DBTable_CY7 : m->DBTable_CY0;
    // On the summary or a filtered meal view the answer depends on the rows shown, so it is
    // computed fresh and not kept.
    if (rs.shown.onSummary() || rows.Filtered())
        return MeasuredNutrientsOfRows(rows, m->DBTable_SWCF, rs.names.FoodNameList, wanted);
    // The whole day's answer is kept with its sums: an amount changes no name.
    std::optional<MeasuredNutrients> all = KeptMeasuredNutrients();
    if (!all) {
        MeasuredNutrients every{};
        every.fill(true);
        // The kept answer covers every nutrient, so later calls with a different `wanted` can
        // reuse it.
        all = MeasuredNutrientsOfRows(rows, m->DBTable_SWCF, rs.names.FoodNameList, every);
        KeepMeasuredNutrients(*all);
    }
    MeasuredNutrients found{};
    // Nutrients not asked about read as measured, the same as in MeasuredNutrientsOfRows.
    for (int i = 0; i < kIntakeNutrients; ++i) found[size_t(i)] = !wanted[size_t(i)] || (*all)[size_t(i)];
    return found;
}

QString NutrientName(int n) {
    if (n <= 1) return QStringLiteral("水分");
    // n = 2 gives 能量, the first reference name.
    return QString::fromUtf16(ReferenceFieldNames()[size_t(n - 2)]);
}

QList<int> NutrientsNotHeld(DbTable& foods) {
    QList<int> out;
    if (!foods.Active()) return out;
    // Every food is walked with its filter off, and the filter stays off afterwards.
    if (foods.Filtered()) foods.clearFilter();
    std::array<bool, kIntakeNutrients> held{};
    const int count = foods.RecordCount();
    const int at = foods.RecNo();
    for (int r = 1; r <= count; ++r) {
        foods.setRecNo(r);
        const FoodContent food = ReadFoodContent(foods);
        for (int i = 0; i < kIntakeNutrients; ++i)
            if (!held[size_t(i)] && IsMeasuredContent(food.content[size_t(i)])) held[size_t(i)] = true;
    }
    // The cursor goes back to its record only if that record number is still in range.
    if (at >= 1 && at <= count) foods.setRecNo(at);
    for (int n = 1; n <= kIntakeNutrients; ++n)
        if (!held[size_t(n - 1)]) out << n;
    return out;
}

// --- Page 1 --------------------------------------------------------------------------

QColor ColorFromBgr(unsigned bgr) {
    // The low byte is red: 0x0000FF gives QColor(255, 0, 0).
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int IntakeUpperBound(int k) {
    // Reference values 1 to 4 (energy, protein, fat, carbohydrate) have a band of 90 to 110
    // percent; all others have 80 to 120.
    return k <= 4 ? 110 : 120;
}
int IntakeLowerBound(int k) {
    return k <= 4 ? 90 : 80;
}

double IntakePercent(double total, double reference) {
    // The percentage is rounded to one decimal with halves to even: 1850 against 2000 gives 925 /
    // 10 = 92.5. Negative results show as 0. Callers only pass a reference above 0.
    const double p = RoundHalfEven(total / reference * 1000) / 10;
    return p < 0 ? 0 : p;
}

IntakeMark IntakeMarkOf(double percent, int upper, int lower) {
    // Both bounds count as Ok: 110 is Ok, 110.1 is Above.
    if (percent > upper) return IntakeMark::Above;
    if (percent < lower) return IntakeMark::Below;
    return IntakeMark::Ok;
}

QString IntakeMarkText(IntakeMark m) {
    switch (m) {
        case IntakeMark::Ok:
            return QStringLiteral("√");
        case IntakeMark::Above:
            return QStringLiteral("↑");
        case IntakeMark::Below:
            return QStringLiteral("↓");
        case IntakeMark::None:
            break;
    }
    // None gives empty text.
    return {};
}

QColor IntakeMarkColor(IntakeMark m) {
    switch (m) {
        case IntakeMark::Ok:
            return ColorFromBgr(kMarkOkColour);
        case IntakeMark::Above:
            return ColorFromBgr(kMarkAboveColour);
        case IntakeMark::Below:
            return ColorFromBgr(kMarkBelowColour);
        case IntakeMark::None:
            break;
    }
    // None gives an invalid QColor.
    return {};
}

QString EnergyColumnTitle(const QString& energyUnitName) {
    return QStringLiteral("能量(") + EnergyUnitAbbrev(energyUnitName) + u')';
}

const std::array<IntakeChartSlot, 23>& IntakeChartSlots() {
    // The second number is the reference index k, and it indexes `percents` directly: energy reads
    // percents[1], and VA at 7 reads reference value 7 (维生素A).
    static const std::array<IntakeChartSlot, 23> table = {{
        {u"能量", 1, 255},      {u"蛋白质", 2, 255},    {u"脂肪", 3, 96250},     {u"碳水化合物", 4, 96250},
        {u"VA", 7, 1824766},    {u"VD", 8, 1824766},    {u"VE", 9, 16532915},    {u"VB1", 11, 16711935},
        {u"VB2", 12, 16711935}, {u"VB6", 13, 16711935}, {u"VB12", 14, 16711935}, {u"VC", 15, 65280},
        {u"叶酸", 17, 65280},   {u"烟酸", 18, 65280},   {u"钙", 19, 1635797},    {u"磷", 20, 1635797},
        {u"钾", 21, 16776960},  {u"钠", 22, 16776960},  {u"镁", 23, 16776960},   {u"铁", 25, 9435728},
        {u"碘", 26, 9435728},   {u"锌", 27, 9435728},   {u"硒", 28, 9435728},
    }};
    return table;
}

QList<IntakeChartBar> IntakeChartBars(const std::array<double, kIntakeNutrients>& percents) {
    QList<IntakeChartBar> bars;
    for (const IntakeChartSlot& s : IntakeChartSlots())
        bars.append({QString::fromUtf16(s.label), percents[s.k], ColorFromBgr(s.bgr)});
    return bars;
}

IntakePage1 ComputeIntakePage1(const IntakeTotals& totals, const IntakePage0& page0, const ReferenceSet& ref,
                               const QString& energyUnitName, const MeasuredNutrients& measured) {
    IntakePage1 p;
    p.energyTitle = EnergyColumnTitle(energyUnitName);
    for (int k = 1; k <= kReferenceValues; ++k) {
        const std::optional<double>& r = ref.values[k - 1];
        IntakePercentCell& c = p.cells[k - 1];
        // Not measured reads as on page 0, with or without a reference.
        const bool notMeasured = !(totals[k] > 0) && !measured[k];
        if (notMeasured) c.intakeText = c.percentText = kNotMeasured;
        // A cell without a positive reference keeps at most the not-measured texts, and its mark
        // stays None.
        if (!r || !(*r > 0)) continue;  // no reference: no percent, no mark
        c.hasReference = true;
        c.reference = *r;
        c.referenceText = FloatToText(*r);
        // A nutrient that has a reference but is not measured shows the reference only, with no
        // percentage.
        if (notMeasured) continue;
        c.intakeText = page0.intake[k];
        c.percent = IntakePercent(totals[k], *r);
        // Skipped nutrients keep 0 in `percents`, so their chart bars read 0.
        p.percents[k] = c.percent;
        c.percentText = FloatToText(c.percent);
        c.mark = IntakeMarkOf(c.percent, IntakeUpperBound(k), IntakeLowerBound(k));
        c.markText = IntakeMarkText(c.mark);
        c.markColor = IntakeMarkColor(c.mark);
    }
    p.chart = IntakeChartBars(p.percents);
    return p;
}

// --- Refresh -------------------------------------------------------------------------

IntakeResults ComputeIntakeResults(const WorkspaceSums& sums, int page, int days, const ReferenceSet& ref,
                                   const QString& energyUnitName, const MeasuredNutrients& measured) {
    IntakeResults r;
    r.page = page;
    r.days = days;
    r.sums = sums;
    r.energyUnit = energyUnitName;
    r.measured = measured;
    // Without data only the header fields are filled, and page0 and page1 stay empty.
    if (!sums.hasData) return r;
    // Page 1 needs page 0's texts, so page 0 is computed for page 1 as well.
    if (page >= 0 && page <= 3) r.page0 = ComputeIntakePage0(sums.totals, energyUnitName, measured);
    if (page == 1) r.page1 = ComputeIntakePage1(sums.totals, r.page0, ref, energyUnitName, measured);
    return r;
}

CategoryWeightTexts CategoryWeightOf(double edibleWeight, const QString& weightUnitName) {
    return {QStringLiteral("( 单位：") + weightUnitName + QStringLiteral(" )"),
            FloatToText(edibleWeight > 0 ? RoundToDecimals(1, edibleWeight) : edibleWeight)};
}

ResultView::~ResultView() = default;

namespace {

// Which of the nutrients without intake the foods do measure. Only a
// nutrient without intake can be one the foods do not hold.
template <class Ask>
MeasuredNutrients measuredOf(const WorkspaceSums& sums, int page, Ask ask) {
    // Only pages 0 and 1 show not-measured cells, so every other page skips the food lookup.
    if (!sums.hasData || page < 0 || page > 1) return kAllMeasured;
    MeasuredNutrients wanted{};
    bool any = false;
    // A nutrient is asked about only when its total is not above 0. `any` saves the lookup when
    // every total is positive.
    for (int i = 0; i < kIntakeNutrients; ++i) any |= wanted[size_t(i)] = !(sums.totals[size_t(i)] > 0);
    return any ? ask(wanted) : kAllMeasured;
}

IntakeResults resultsOf(const WorkspaceSums& sums, int page, int days, DbTable* persons,
                        const MeasuredNutrients& measured) {
    // The unit is read from the current day's settings file on every call.
    const QString energyUnit = ReadEnergyUnitName(CurrentDayIniPath());
    ReferenceSet ref;
    // The reference set is read only for page 1, and only when a person table is given.
    if (sums.hasData && page == 1 && persons)
        ref = ReadDayReferenceSet(*persons, programConfig().labelMode(), energyUnit);
    return ComputeIntakeResults(sums, page, days, ref, energyUnit, measured);
}

// The shown page of a pass; false only when pages 2 and 3 find no main-meal energy.
bool showResults(ResultView& view, const IntakeResults& results) {
    const int page = results.page;
    bool ok = true;
    if (page >= 0 && page <= 3) view.ShowIntakePage0(results.page0);
    if (page == 1) {
        view.SetPanel1Caption(CurrentDayIniPath());
        // page1 is always set here: callers reach this point only with data, and
        // ComputeIntakeResults then fills page1 for page 1. Its percentages are stored on the
        // shown day's state.
        shownDay().intakePercents = results.page1->percents;
        view.ShowIntakePage1(*results.page1);
    } else if (page >= 2 && page <= 4) {
        ok = view.ShowOtherPage(results);
    }
    return ok;
}

}  // namespace

bool ShowIntakeResults(ResultView& view, int page, int days, int flag, const IntakeSources& sources) {
    // The mark lasts until this function returns.
    const RefreshRun mark;
    RunState& rs = runState();
    if (days < 1) days = 1;

    const bool planPage = view.PlanPageShown();
    // The meal filters come off so that the sums and the measured check see every row. If either
    // throws, the filters are restored before the exception is passed on.
    if (planPage) view.ClearDayFilters();
    WorkspaceSums sums;
    MeasuredNutrients measured = kAllMeasured;
    try {
        sums = sources.sums(flag != 0, days);
        // Asked while the rows are unfiltered, as the sums saw them.
        if (sources.measured) measured = measuredOf(sums, page, sources.measured);
    } catch (...) {
        if (planPage) view.RestoreMealFilters();
        throw;
    }
    // On the summary the filters stay off until the next meal choice, except
    // for the meal pages.
    if (planPage && !(rs.shown.onSummary() && page != 2 && page != 3)) view.RestoreMealFilters();
    // Without data nothing is shown, and the call still reports success.
    if (!sums.hasData) return true;

    // The category weight is shown only when the plan page is not.
    if (!planPage)
        view.ShowCategoryWeight(CategoryWeightOf(sums.edibleWeight, ReadWeightUnitName(CurrentDayIniPath())));
    return showResults(view, resultsOf(sums, page, days, sources.persons, measured));
}

void RefreshResultPages(ResultView& view, int days, int flag, const IntakeSources& sources) {
    RunState& rs = runState();
    {
        const RefreshRun mark;
        // In label mode only the label page and the current result page are refreshed, and the
        // reference or pagoda step is skipped.
        if (rs.config.labelMode()) {
            view.RefreshLabelPage();
            ShowIntakeResults(view, view.CurrentResultPage(), days, flag, sources);
            return;
        }
        view.ClearResultPanels();
        view.SetPanel1Caption(CurrentDayIniPath());
    }
    // The pass clears the mark when it ends; the reference or pagoda step
    // then runs without it, as it always did.
    const int page = view.CurrentResultPage();
    ShowIntakeResults(view, page, days, flag, sources);
    // Page 5 gets the pagoda comparison, and every other page gets the intake-versus-reference
    // step.
    if (page == 5)
        view.ShowPagodaComparison(days);
    else
        view.ShowIntakeVsReference();
}

std::optional<IntakeResults> KeptIntakeResults(int page, int days, DbTable* persons) {
    if (days < 1) days = 1;
    const std::optional<WorkspaceSums> sums = KeptDaySums();
    if (!sums) return std::nullopt;
    bool unknown = false;
    // `unknown` is set only when the kept answer is missing and a nutrient was asked about. When
    // every total is positive, or the page is above 1, no lookup happens and no cached answer is
    // needed.
    const MeasuredNutrients measured = measuredOf(*sums, page, [&unknown](const MeasuredNutrients& wanted) {
        const std::optional<MeasuredNutrients> all = KeptMeasuredNutrients();
        unknown = !all;
        MeasuredNutrients found = kAllMeasured;
        if (all)
            for (int i = 0; i < kIntakeNutrients; ++i) found[size_t(i)] = !wanted[size_t(i)] || (*all)[size_t(i)];
        return found;
    });
    // Nullopt means the caller has to run a fresh pass, because the kept data cannot answer this
    // one.
    if (unknown) return std::nullopt;
    return resultsOf(*sums, page, days, persons, measured);
}

void ShowRefreshedPages(ResultView& view, const IntakeResults& results) {
    {
        const RefreshRun mark;
        view.ClearResultPanels();
        view.SetPanel1Caption(CurrentDayIniPath());
        // Pages are shown only with data, but the reference or pagoda step below runs either way.
        if (results.sums.hasData) showResults(view, results);
    }
    if (results.page == 5)
        view.ShowPagodaComparison(results.days);
    else
        view.ShowIntakeVsReference();
}
