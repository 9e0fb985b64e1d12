/*
 * Gathers the shown workspace's data for four printed day reports (the intake list, the percent of
 * reference intakes, the food sources and the food groups) and lays each out as a Report of bands.
 * Each Gather function reads the day's sums and tables and returns plain data. The matching Build
 * function turns that data into a title band, optional column header, detail bands, a
 * kept-together summary band and a signature page footer. The three chart reports share
 * chartReport and read the chart image from the data, which no Gather function here fills, so the
 * caller sets it between gathering and building. Each title function picks the 汇总平均每日 wording for
 * the summary and otherwise prefixes the tab caption.
 */
#include "reports/DayReports.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "evaluation/DayReference.h"
#include "evaluation/FoodSources.h"
#include "evaluation/IntakePages.h"
#include "evaluation/MealShares.h"
#include "evaluation/Pagoda.h"
#include "plan/DaySums.h"
#include "plan/PlanGrids.h"
#include "plan/WeeklySummary.h"
#include "platform/DbTable.h"

// Numbers are not zero-padded: month 3, day 7 of year 2020 gives 2020年3月7日.
QString ReportDateText(const QDate& date) {
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

// Only the file name part is kept. An empty path gives an empty name. Wksp0.dat to Wksp7.dat, in
// any letter case, print as 无名; for example WKSP3.DAT becomes 无名, while Wksp8.dat keeps its name.
QString ReportFileName(const QString& rememberedPath) {
    if (rememberedPath.isEmpty()) return {};
    const QString name = QFileInfo(rememberedPath).fileName();
    static const QRegularExpression oldDefault(QStringLiteral("^Wksp[0-7]\\.dat$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return oldDefault.match(name).hasMatch() ? QStringLiteral("无名") : name;
}

namespace {

// 用量 and the nutrients the report lists, by field.
const std::array<QString, kIntakeReportValues>& intakeFields() {
    // Index 0 is the amount and indices 1 onward are nutrients, in the order of the report's
    // column captions; kTotalNutrients lists the same nutrients without the amount.
    static const std::array<QString, kIntakeReportValues> f{
        Field::Amount, QStringLiteral("Y02"), QStringLiteral("Y03"), QStringLiteral("Y04"),
        QStringLiteral("Y05"),  QStringLiteral("Y08"), QStringLiteral("Y12"), QStringLiteral("Y13"),
        QStringLiteral("Y16"),  QStringLiteral("Y20"), QStringLiteral("Y26"), QStringLiteral("Y28")};
    return f;
}

// Nutrient numbers of the totals row (page 0's cells FPanel_Y<n>).
constexpr std::array<int, kIntakeReportValues - 1> kTotalNutrients{2, 3, 4, 5, 8, 12, 13, 16, 20, 26, 28};

}  // namespace

// An inactive table gives no rows. Field indices are resolved by name once, before the record
// loop.
std::vector<IntakeReportRow> IntakeReportRows(DbTable& rows) {
    std::vector<IntakeReportRow> out;
    if (!rows.Active()) return out;
    const int name = rows.FieldByName(Field::Name).index();
    const int meal = rows.FieldByName(Field::Meal).index();
    std::array<int, kIntakeReportValues> cols{};
    // cols[i] is the table column of intakeFields()[i], so row.values keeps the report's column
    // order.
    for (int i = 0; i < kIntakeReportValues; ++i) cols[size_t(i)] = rows.FieldByName(intakeFields()[size_t(i)]).index();
    const int n = rows.RecordCount();
    for (int r = 0; r < n; ++r) {
        IntakeReportRow row;
        row.name = rows.valueAt(r, name).toString();
        // A row whose name is empty or only blanks is dropped before its meal or values are read.
        if (row.name.trimmed().isEmpty()) continue;
        row.meal = rows.valueAt(r, meal).toString();
        for (int i = 0; i < kIntakeReportValues; ++i) {
            const QVariant v = rows.valueAt(r, cols[size_t(i)]);
            // A null field prints as an empty cell rather than as zero.
            row.values[size_t(i)] = v.isNull() ? QString() : NutrientValueText(v.toDouble());
        }
        out.push_back(std::move(row));
    }
    return out;
}

IntakeReportData GatherIntakeReport(const DayReportHeader& header) {
    IntakeReportData d;
    d.header = header;
    TDataModule1* dm = DataModule1();
    const ShownDay& shown = runState().shown;
    const int days = ResultDays();
    d.energyUnit = ReadEnergyUnitName(CurrentDayIniPath());
    // The sums and rows of the whole day, unfiltered as the result pages take them.
    const WholeDayScope wholeDay;
    // wholeDay lives until the function returns, so the sums and the rows below are both read
    // within its scope.
    const WorkspaceSums sums = SumWorkspaceNutrients(false, days);
    // The summary tab reads DBTable_CY7 and every other tab reads DBTable_CY0.
    d.rows = IntakeReportRows(shown.onSummary() ? dm->DBTable_CY7 : dm->DBTable_CY0);
    // The food rows are kept even when the day has no sums; the totals and shares then keep their
    // defaults.
    if (!sums.hasData) return d;
    // wanted is indexed by nutrient number less one, and only the nutrients of the totals row are
    // marked.
    MeasuredNutrients wanted{};
    for (int n : kTotalNutrients) wanted[size_t(n - 1)] = true;
    const IntakeResults results =
        ComputeIntakeResults(sums, 0, days, ReferenceSet{}, d.energyUnit, MeasuredNutrientsOfWorkspace(wanted));
    // totals[i] belongs to nutrient kTotalNutrients[i]; for example, totals[0] is Y02, read from
    // intake[1].
    for (size_t i = 0; i < kTotalNutrients.size(); ++i) d.totals[i] = results.page0.intake[size_t(kTotalNutrients[i] - 1)];
    const MealSharesPages shares = ComputeWorkspaceMealShares(results);
    // Meal shares are taken from indices 0, 2 and 4 only. The three macronutrient shares are also
    // skipped when the energy unit is missing.
    if (shares.outcome == MealSharesOutcome::Filled) {
        d.breakfastShare = shares.share[0];
        d.lunchShare = shares.share[2];
        d.dinnerShare = shares.share[4];
        if (!shares.unitMissing) {
            d.proteinShare = shares.proteinShare;
            d.fatShare = shares.fatShare;
            d.carbohydrateShare = shares.carbohydrateShare;
        }
    }
    return d;
}

QString IntakeReportTitle(const DayReportHeader& h) {
    return h.summary ? QStringLiteral("汇总平均每日营养素摄入量") : h.tabCaption + QStringLiteral("营养素摄入量");
}

namespace {

// 52 mm for the name plus 12 × 18.75 = 225 mm of values gives 277 mm.
constexpr double kNameWidth = 52;
constexpr double kValueWidth = 18.75;   // 12 columns fill the 277 mm of A4 landscape

// Column i starts after the name column; for example, i = 3 starts at 52 + 56.25 = 108.25 mm.
QRectF valueCell(int i, double top, double height) {
    return QRectF(kNameWidth + i * kValueWidth, top, kValueWidth, height);
}

// The band is 24 mm high. The title sits in the top 10 mm, the file name and the date share the
// row at 12 mm half and half, and a rule runs at 21 mm.
ReportBand headerBand(const DayReportHeader& h, const QString& title, double width) {
    ReportBand b;
    b.heightMm = 24;
    b.items.push_back(ReportItem::textAt({0, 0, width, 10}, title, reportFont("宋体", 16, true), Qt::AlignCenter));
    b.items.push_back(ReportItem::textAt({0, 12, width / 2, 6}, QStringLiteral("文件名：") + h.fileName,
                                         reportFont("宋体", 10)));
    b.items.push_back(ReportItem::textAt({width / 2, 12, width / 2, 6}, QStringLiteral("用餐日期：") + h.date,
                                         reportFont("宋体", 10)));
    b.items.push_back(ReportItem::line({0, 21}, {width, 21}, 0.3, true));
    return b;
}

}  // namespace

// A4 landscape with 10 mm margins except a 5 mm top margin.
Report BuildIntakeReport(const IntakeReportData& d) {
    Report r;
    r.title = QStringLiteral("打印报表");
    r.page.paper = PaperKind::A4;
    r.page.landscape = true;
    r.page.marginLeftMm = r.page.marginRightMm = r.page.marginBottomMm = 10;
    r.page.marginTopMm = 5;
    const double w = r.page.usableWidthMm();
    const QFont small = reportFont("宋体", 9);
    const QFont bold = reportFont("宋体", 9, true);

    r.titleBands.push_back(headerBand(d.header, IntakeReportTitle(d.header), w));

    ReportBand head;
    head.heightMm = 11;
    static const char16_t* const captions[] = {u"用 量", u"能量", u"蛋白质", u"脂肪", u"碳水化合物", u"维生素A",
                                               u"维生素B1", u"维生素B2", u"维生素C", u"钙", u"铁", u"锌"};
    head.items.push_back(ReportItem::textAt({0, 0, kNameWidth, 5}, QStringLiteral("食物名称"), bold));
    // Units: column 0 and columns 2 to 4 are in g, column 1 uses the first four characters of the
    // energy unit name, column 5 uses μgRE, and the rest use mg.
    for (int i = 0; i < kIntakeReportValues; ++i) {
        QString unit = QStringLiteral("(mg)");
        if (i == 0 || (i >= 2 && i <= 4)) unit = QStringLiteral("(g)");
        if (i == 1) unit = QLatin1Char('(') + d.energyUnit.left(4) + QLatin1Char(')');
        if (i == 5) unit = QStringLiteral("(μgRE)");
        head.items.push_back(ReportItem::textAt(valueCell(i, 0, 5), QString::fromUtf16(captions[i]), bold,
                                                Qt::AlignRight | Qt::AlignVCenter));
        head.items.push_back(ReportItem::textAt(valueCell(i, 5, 5), unit, small, Qt::AlignRight | Qt::AlignVCenter));
    }
    head.items.push_back(ReportItem::line({0, 10.5}, {w, 10.5}, 0.2));
    r.columnHeader.push_back(head);

    // A meal other than breakfast starts below a line of dashes.
    QString lastMeal = QStringLiteral("早餐");
    // lastMeal starts as 早餐, so the first row gets the dashes only when it belongs to another
    // meal. Whenever the meal text changes between adjacent rows, a new group starts, even if that
    // meal appeared earlier.
    for (const IntakeReportRow& row : d.rows) {
        ReportBand b;
        const bool newMeal = row.meal != lastMeal;
        lastMeal = row.meal;
        const double top = newMeal ? 4.0 : 0.5;
        // A row that starts a meal is 8.5 mm high, with its text lowered to 4 mm under the dashes;
        // any other row is 5.3 mm high.
        b.heightMm = newMeal ? 8.5 : 5.3;
        if (newMeal)
            b.items.push_back(ReportItem::textAt({0, 0, w, 4}, QString(158, QLatin1Char('-')), reportFont("", 6)));
        b.items.push_back(ReportItem::textAt({0, top, kNameWidth, 4.5}, row.name, small));
        for (int i = 0; i < kIntakeReportValues; ++i)
            b.items.push_back(ReportItem::textAt(valueCell(i, top, 4.5), row.values[size_t(i)], small,
                                                 Qt::AlignRight | Qt::AlignVCenter));
        r.details.push_back(std::move(b));
    }

    // The summary band is kept together so the totals and the six shares print on one page.
    ReportBand sum;
    sum.heightMm = 36;
    sum.keepTogether = true;
    sum.items.push_back(ReportItem::line({0, 1}, {w, 1}, 0.2));
    sum.items.push_back(ReportItem::textAt({0, 2, kNameWidth, 6},
                                           d.header.summary ? QStringLiteral("营养素平均值") : QStringLiteral("营养素汇总"),
                                           bold));
    // Column 0 is the amount, which has no total, so value column i shows totals[i - 1].
    for (int i = 1; i < kIntakeReportValues; ++i)
        sum.items.push_back(ReportItem::textAt(valueCell(i, 2, 6), d.totals[size_t(i - 1)], bold,
                                               Qt::AlignRight | Qt::AlignVCenter));
    const std::array<std::pair<const char16_t*, QString>, 6> shares{{
        {u"蛋白质供能占能量的", d.proteinShare},
        {u"脂肪供能占能量的", d.fatShare},
        {u"碳水化合物供能占能量的", d.carbohydrateShare},
        {u"早餐供能占全日能量的", d.breakfastShare},
        {u"午餐供能占全日能量的", d.lunchShare},
        {u"晚餐供能占全日能量的", d.dinnerShare},
    }};
    for (int i = 0; i < 6; ++i) {
        // Two rows of three items; for example, item 4 sits at x = w/3 and y = 12 + 8 = 20.
        const double x = (i % 3) * (w / 3), y = 12 + (i / 3) * 8;
        sum.items.push_back(ReportItem::textAt({x, y, 50, 6}, QString::fromUtf16(shares[size_t(i)].first), small));
        sum.items.push_back(ReportItem::textAt({x + 50, y, 25, 6}, shares[size_t(i)].second, bold));
    }
    r.summary.push_back(sum);
    r.pageFooter.push_back(signatureFooterBand(w));
    return r;
}

// --- The percent-of-reference report -------------------------------------------------

const std::array<PercentReportItem, kPercentReportItems>& PercentReportItems() {
    // Each item pairs a caption with a nutrient number k, which GatherPercentReport uses as
    // cells[k - 1] and percents[k].
    static const std::array<PercentReportItem, kPercentReportItems> items{{
        {u"能量", 1},     {u"蛋白质", 2},    {u"脂肪", 3},     {u"碳水化合物", 4}, {u"维生素A", 7},
        {u"维生素D", 8},  {u"维生素E", 9},   {u"维生素B1", 11}, {u"维生素B2", 12},  {u"维生素B6", 13},
        {u"维生素B12", 14}, {u"维生素C", 15}, {u"叶  酸", 17},  {u"烟酸", 18},      {u"钙", 19},
        {u"磷", 20},      {u"钾", 21},       {u"钠", 22},      {u"镁", 23},        {u"铁", 25},
        {u"碘", 26},      {u"锌", 27},       {u"硒", 28},
    }};
    return items;
}

// The values keep their defaults when the day has no sums or when the results hold no page 1.
PercentReportData GatherPercentReport(const DayReportHeader& header) {
    PercentReportData d;
    d.header = header;
    TDataModule1* dm = DataModule1();
    const int days = ResultDays();
    const QString unit = ReadEnergyUnitName(CurrentDayIniPath());
    const WholeDayScope wholeDay;
    const WorkspaceSums sums = SumWorkspaceNutrients(false, days);
    if (!sums.hasData) return d;
    // The reference set depends on the configured label mode and the energy unit read from the
    // day's settings.
    const ReferenceSet ref = ReadDayReferenceSet(dm->DBTable_Ry, runState().config.labelMode(), unit);
    const IntakeResults results =
        ComputeIntakeResults(sums, 1, days, ref, unit, MeasuredNutrientsOfWorkspace(kAllMeasured));
    if (!results.page1) return d;
    d.percents = results.page1->percents;
    for (int i = 0; i < kPercentReportItems; ++i) {
        const int k = PercentReportItems()[size_t(i)].k;
        const IntakePercentCell& c = results.page1->cells[size_t(k - 1)];
        // The cell's own percent text is used when it has one; otherwise percents[k] is formatted.
        d.values[size_t(i)] = c.percentText.isEmpty() ? FloatToText(d.percents[size_t(k)]) : c.percentText;
    }
    return d;
}

QString PercentReportTitle(const DayReportHeader& h) {
    return h.summary ? QStringLiteral("汇总平均每日营养素摄入量占参考摄入量的百分比(％)")
                     : h.tabCaption + QStringLiteral("营养素摄入量占参考摄入量的百分比(％)");
}

namespace {

// A4 landscape: the header, the page's chart as the one detail band, the signature
// on every page; the caller adds its table as the summary.
Report chartReport(const QString& reportTitle, const DayReportHeader& h, const QString& pageTitle, const QImage& chartImage,
                   double chartHeightMm) {
    Report r;
    r.title = reportTitle;
    r.page.paper = PaperKind::A4;
    r.page.landscape = true;
    r.page.marginLeftMm = r.page.marginRightMm = r.page.marginBottomMm = r.page.marginTopMm = 10;
    const double w = r.page.usableWidthMm();
    r.titleBands.push_back(headerBand(h, pageTitle, w));
    // The chart: 30 units in from the left and the band's width less 50 wide.
    ReportBand chart;
    chart.heightMm = chartHeightMm;
    // With a null image the band is still added at its full height, leaving blank space above the
    // table.
    if (!chartImage.isNull()) chart.items.push_back(ReportItem::picture({8, 1, w - 13, chartHeightMm - 3}, chartImage));
    r.details.push_back(chart);
    r.pageFooter.push_back(signatureFooterBand(w));
    return r;
}

}  // namespace

Report BuildPercentReport(const PercentReportData& d) {
    // The chart band is 95 mm high.
    Report r = chartReport(QStringLiteral("营养素占参考摄入量的%"), d.header, PercentReportTitle(d.header), d.chart, 95);
    const double w = r.page.usableWidthMm();

    // The 23 values in three rows of eight.
    ReportBand table;
    table.heightMm = 42;
    table.keepTogether = true;
    const QFont font = reportFont("宋体", 10);
    // Eight columns per row; for example, item 17 sits in column 1 of row 2, at x = colW and y = 2
    // + 26 = 28.
    const double colW = w / 8;
    for (int i = 0; i < kPercentReportItems; ++i) {
        const double x = (i % 8) * colW, y = 2 + (i / 8) * 13;
        table.items.push_back(ReportItem::textAt({x, y, colW, 5.5}, QString::fromUtf16(PercentReportItems()[size_t(i)].caption),
                                                 font, Qt::AlignHCenter | Qt::AlignVCenter));
        // A nutrient no food of the day measures has no percent: its mark alone.
        const QString& v = d.values[size_t(i)];
        // A value equal to kNotMeasured is printed without the ％ sign.
        table.items.push_back(ReportItem::textAt({x, y + 5.5, colW, 5.5}, v == kNotMeasured ? v : v + QStringLiteral("％"),
                                                 reportFont("宋体", 10, true), Qt::AlignHCenter | Qt::AlignVCenter));
    }
    // The frame is 41 mm high inside the 42 mm band.
    table.items.push_back(ReportItem::frame({0, 0.5, w, 41}, 0.3));
    r.summary.push_back(table);
    return r;
}

// --- The food-source report ----------------------------------------------------------

FoodSourceReportData GatherFoodSourceReport(const DayReportHeader& header) {
    FoodSourceReportData d;
    d.header = header;
    // The plant and animal texts default to 0, so an early return still prints zeros. The labels
    // below are filled before that return.
    d.plant.fill(QStringLiteral("0"));
    d.animal.fill(QStringLiteral("0"));
    for (int i = 0; i < kFoodSourceCount; ++i) d.labels[size_t(i)] = QString::fromUtf16(FoodSourceNutrients()[size_t(i)].label);
    TDataModule1* dm = DataModule1();
    const ShownDay& shown = runState().shown;
    const int days = ResultDays();
    const WholeDayScope wholeDay;
    const WorkspaceSums sums = SumWorkspaceNutrients(false, days);
    if (!sums.hasData) return d;
    const bool summary = shown.onSummary();
    // The summary flag goes to both the row sums and the totals, together with the CY7 table.
    const FoodSourceSums parts = SumFoodSourceRows(summary ? dm->DBTable_CY7 : dm->DBTable_CY0, summary);
    // The values the page writes to [SWLY]; a nutrient the day has none of
    // prints 0, never a value left from an earlier day.
    const FoodSourceShares shares = ComputeFoodSourceShares(parts, FoodSourceTotals(sums.totals, days, summary));
    for (int i = 0; i < kFoodSourceCount; ++i) {
        // Only entries the shares mark as written replace the 0 defaults, in both numeric and text
        // form.
        if (!shares.written[size_t(i)]) continue;
        d.plantValues[size_t(i)] = shares.plant[size_t(i)];
        d.animalValues[size_t(i)] = shares.animal[size_t(i)];
        d.plant[size_t(i)] = FloatToText(shares.plant[size_t(i)]);
        d.animal[size_t(i)] = FloatToText(shares.animal[size_t(i)]);
    }
    return d;
}

QString FoodSourceReportTitle(const DayReportHeader& h) {
    return h.summary ? QStringLiteral("汇总平均每日营养素的食物来源") : h.tabCaption + QStringLiteral("营养素的食物来源");
}

Report BuildFoodSourceReport(const FoodSourceReportData& d) {
    // The chart band is 100 mm high.
    Report r = chartReport(QStringLiteral("打印营养素的食物来源(TX2)"), d.header, FoodSourceReportTitle(d.header), d.chart, 100);
    const double w = r.page.usableWidthMm();

    ReportBand table;
    table.heightMm = 24;
    table.keepTogether = true;
    const QFont font = reportFont("宋体", 10);
    const QFont bold = reportFont("宋体", 10, true);
    // A 37 mm caption column, then nine equal columns; the loop draws exactly nine labels and
    // values.
    const double first = 37, colW = (w - first) / 9;
    // The row captions stand clear of the frame's left line.
    table.items.push_back(ReportItem::textAt({2, 7, first - 2, 6}, QStringLiteral("植物性(%)"), font));
    table.items.push_back(ReportItem::textAt({2, 14, first - 2, 6}, QStringLiteral("动物性(%)"), font));
    for (int i = 0; i < 9; ++i) {
        const double x = first + i * colW;
        table.items.push_back(ReportItem::textAt({x, 0.5, colW, 6}, d.labels[size_t(i)], bold, Qt::AlignCenter));
        table.items.push_back(ReportItem::textAt({x, 7, colW, 6}, d.plant[size_t(i)], font, Qt::AlignCenter));
        table.items.push_back(ReportItem::textAt({x, 14, colW, 6}, d.animal[size_t(i)], font, Qt::AlignCenter));
    }
    table.items.push_back(ReportItem::frame({0, 0, w, 21}, 0.3));
    r.summary.push_back(table);
    return r;
}

// --- The food-group report -----------------------------------------------------------

FoodGroupReportData GatherFoodGroupReport(const DayReportHeader& header) {
    FoodGroupReportData d;
    d.header = header;
    // On the summary tab the stored sums are used; on a day tab SumFoodGroups fills this zeroed
    // struct.
    FoodGroupSums sums{};
    // The summary's sums were stored when it was built, per person and day.
    if (runState().shown.onSummary())
        sums = SummaryFoodGroupSums();
    else
        SumFoodGroups(sums);
    // The advice of the person the day is for, as page 5 shows it.
    d.page = ComputePagodaPage(PagodaGroupOfWorkspace(), sums);
    static const char16_t* const captions[kPagodaRows] = {u"谷类", u"蔬菜类", u"水果类", u"畜禽肉类", u"鱼虾类",
                                                          u"蛋类", u"奶类",   nullptr,   u"油脂类",   u"盐类"};
    // Another group's rows hold other foods (a child's 肉禽鱼 is meat and
    // fish together): they keep the page's captions.
    const bool adult = d.page.group == 0;
    for (int i = 0; i < kPagodaRows; ++i) {
        // Entry 7 has no fixed caption, so even for group 0 that row takes the page's caption.
        d.captions[size_t(i)] =
            adult && captions[i] ? QString::fromUtf16(captions[i]) : d.page.caption[size_t(i)];
        d.intake[size_t(i)] = d.page.intake[size_t(i)];
        d.advice[size_t(i)] = d.page.advice[size_t(i)];
    }
    return d;
}

QString FoodGroupReportTitle(const DayReportHeader& h) {
    return h.summary ? QStringLiteral("汇总平均每日各类食物摄入量与膳食指南建议量的比较")
                     : h.tabCaption + QStringLiteral("各类食物摄入量与膳食指南建议量的比较");
}

Report BuildFoodGroupReport(const FoodGroupReportData& d) {
    // The chart band is 98 mm high.
    Report r = chartReport(QStringLiteral("打印图象"), d.header, FoodGroupReportTitle(d.header), d.chart, 98);
    const double w = r.page.usableWidthMm();

    // The groups across, as the numbers page shows them.
    ReportBand table;
    table.heightMm = 30;
    table.keepTogether = true;
    const QFont font = reportFont("宋体", 9);
    const QFont bold = reportFont("宋体", 9, true);
    // A 40 mm column for the row heads, then one equal column per food-group row.
    const double first = 40, colW = (w - first) / kPagodaRows;
    const QString rowHeads[3] = {QStringLiteral("食物类别"), QStringLiteral("实际平均摄入量(克)"),
                                 QStringLiteral("建议平均摄入量(克)")};
    // The three rows start at 0.5, 9.5 and 18.5 mm, each 8 mm high, and only the first row head is
    // bold.
    for (int row = 0; row < 3; ++row)
        table.items.push_back(ReportItem::textAt({1, 0.5 + row * 9, first - 1, 8}, rowHeads[row], row == 0 ? bold : font));
    for (int i = 0; i < kPagodaRows; ++i) {
        const double x = first + i * colW;
        table.items.push_back(ReportItem::textAt({x, 0.5, colW, 8}, d.captions[size_t(i)], bold, Qt::AlignCenter));
        table.items.push_back(ReportItem::textAt({x, 9.5, colW, 8}, d.intake[size_t(i)], font, Qt::AlignCenter));
        table.items.push_back(ReportItem::textAt({x, 18.5, colW, 8}, d.advice[size_t(i)], font, Qt::AlignCenter));
    }
    // The frame is 28 mm high inside the 30 mm band, enclosing all three rows.
    table.items.push_back(ReportItem::frame({0, 0, w, 28}, 0.3));
    r.summary.push_back(table);
    return r;
}
