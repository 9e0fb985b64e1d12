#pragma once
// The day reports of the print menu as plain data read from the result pages'
// data (never from label texts), and the reports built from them. Each
// report is A4 landscape with the header "文件名：…", "用餐日期：…" and the
// signature in every page footer.
#include <QDate>
#include <QImage>
#include <QString>

#include <array>
#include <vector>

#include "evaluation/Pagoda.h"
#include "reports/Report.h"

class DbTable;

// "2026年1月5日": numbers without leading zeros.
QString ReportDateText(const QDate& date);
// The file-name line of a workspace: its remembered data file without the
// folder, "无名" for the old default name "Wksp<tab>.dat", empty when none.
QString ReportFileName(const QString& rememberedPath);

// The header every day report shares.
struct DayReportHeader {
    QString tabCaption;   // "周日" …; the summary's caption is not used
    bool summary = false; // the week's summary (tab 7)
    QString fileName;     // ReportFileName
    QString date;         // the options form's date text, as the user left it
};

// --- The intake report ---------------------------------------------------------------

inline constexpr int kIntakeReportValues = 12;   // 用量 and 11 nutrients

struct IntakeReportRow {
    QString meal;
    QString name;
    std::array<QString, kIntakeReportValues> values;   // 用量, 能量 … 锌
};

struct IntakeReportData {
    DayReportHeader header;
    QString energyUnit;                                // the workspace's unit name
    std::vector<IntakeReportRow> rows;
    std::array<QString, kIntakeReportValues - 1> totals;   // page 0: 能量 … 锌
    QString proteinShare, fatShare, carbohydrateShare;     // page 3
    QString breakfastShare, lunchShare, dinnerShare;       // page 2
};

// The food rows of a workspace table as the report lists them (rows without
// a food name, such as the empty row the grid keeps for entry, are left out).
std::vector<IntakeReportRow> IntakeReportRows(DbTable& rows);

// Everything of the shown workspace: rows of DBTable_CY0 (DBTable_CY7 on the
// summary), page 0's totals and the shares of pages 2 and 3, computed as the
// result pages compute them.
IntakeReportData GatherIntakeReport(const DayReportHeader& header);

QString IntakeReportTitle(const DayReportHeader& header);
Report BuildIntakeReport(const IntakeReportData& data);

// --- The percent-of-reference report -------------------------------------------------

inline constexpr int kPercentReportItems = 23;

struct PercentReportData {
    DayReportHeader header;
    std::array<QString, kPercentReportItems> values;   // page 1's percents, each without its "％"
    std::array<double, 38> percents{};                 // entry k (1..37), for the chart
    QImage chart;                                      // page 1's chart, rendered by the window
};

// The nutrients of the table in order, with their reference index k.
struct PercentReportItem {
    const char16_t* caption;
    int k;
};
const std::array<PercentReportItem, kPercentReportItems>& PercentReportItems();

// Page 1 of the shown workspace computed as the result pages compute it.
PercentReportData GatherPercentReport(const DayReportHeader& header);
QString PercentReportTitle(const DayReportHeader& header);
Report BuildPercentReport(const PercentReportData& data);

// --- The food-source report ----------------------------------------------------------

struct FoodSourceReportData {
    DayReportHeader header;
    std::array<QString, 9> labels;         // 能量 … 锌
    std::array<QString, 9> plant, animal;  // page 4's shares ("0" where the day has none)
    std::array<double, 9> plantValues{}, animalValues{};   // for the chart
    QImage chart;                           // page 4's chart, rendered by the window
};

// Page 4 of the shown workspace computed as the result page computes it.
FoodSourceReportData GatherFoodSourceReport(const DayReportHeader& header);
QString FoodSourceReportTitle(const DayReportHeader& header);
Report BuildFoodSourceReport(const FoodSourceReportData& data);

// --- The food-group report -----------------------------------------------------------


struct FoodGroupReportData {
    DayReportHeader header;
    std::array<QString, kPagodaRows> captions;   // the report's own, row 8 the page's
    std::array<QString, kPagodaRows> intake;     // FPanel_BTL<k>
    std::array<QString, kPagodaRows> advice;     // FPanel_BTJ<k>
    PagodaPage page;                             // for the chart
    QImage chart;                                // the pagoda chart, rendered by the window
};

// Page 5 of the shown workspace for the workspace's group, as the page shows
// it: the day's group sums, or the sums the summary stored.
FoodGroupReportData GatherFoodGroupReport(const DayReportHeader& header);
QString FoodGroupReportTitle(const DayReportHeader& header);
Report BuildFoodGroupReport(const FoodGroupReportData& data);
