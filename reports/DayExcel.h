#pragma once
// The day's Excel export as a plain-data Workbook. Dish mode: "三餐食谱" (the
// recipe of every meal with dish and meal totals), "三餐营养" (the totals of
// every meal and of the day) and "全日营养及评价" (the evaluation). List mode:
// "全日营养及评价" alone, the food list followed by the evaluation. The rows
// of the shown workspace and its evaluation are gathered first (DayExport),
// then BuildDayWorkbook lays them out; the .xlsx writer writes the result.
#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "evaluation/DayEvaluation.h"
#include "plan/PlanGrids.h"
#include "reports/Workbook.h"

// Values of an export total in the food grid's column order: 0 用量, 1..37
// Y02..Y38, 38 Y01.
inline constexpr int kExportValues = 39;
using ExportTotals = std::array<double, kExportValues>;

// Total cells of the recipe and nutrient sheets and the food list's meal
// headings; the food list's total row.
inline const QColor kExportTotalFill{0xFA, 0xFD, 0xD5};
inline const QColor kFoodListTotalFill{0xFE, 0xEA, 0x87};

struct DayExportDish {
    QString name, meal, link;  // 饭菜名称, 餐别, 关联
};

struct DayExportFood {
    QString name, meal, link;                      // Name, 餐别, 关联
    std::optional<double> amount;                  // 用量
    std::array<std::optional<double>, 38> values;  // Y01..Y38, index n - 1
};

struct DayExport {
    bool dishMode = true;
    bool summary = false;              // the week summary (tab 7)
    QString tabCaption;                // the shown workspace's tab: " 周日", "汇总"
    QString weightUnitName;            // [重量单位] Name of the workspace settings
    QString energyUnitName;            // [能量单位] Name
    ExtraMealFlags extraMealsShown{};  // 早加餐, 午加餐, 晚加餐 buttons visible
    // The food grid's 40 column titles: 0 the name, 1 the amount, 2..38
    // Y02..Y38, 39 Y01.
    QStringList foodColumnTitles;
    QString dishColumnTitle = QStringLiteral("菜肴名称");
    std::vector<DayExportDish> dishes;  // table order
    std::vector<DayExportFood> foods;   // table order
    DayEvaluation evaluation;
};

// The title of food grid column c (0..39) for the nutrient columns 2..39;
// columns 0 and 1 are the window's.
QString ExportNutrientColumnTitle(int column, const QString& energyUnitName);
// The 40 titles: the window's first three, the nutrient titles after them.
QStringList ExportFoodColumnTitles(const QString& nameTitle, const QString& amountTitle,
                                   const QString& energyTitle);

// The shown workspace of the data module: every dish and food row whatever
// the grids' filters, the settings, the column titles the window gives, and
// the evaluation of the whole day.
DayExport GatherDayExport(const QStringList& foodColumnTitles, const QString& tabCaption);

// The text of the food list's total cell of nutrient n (2..38).
QString DayExcelTotalText(int n, double total, const QString& energyUnitName);

Workbook BuildDayWorkbook(const DayExport& day);

// A text as the sheet holds it: a number where the text is one (as a text
// typed into a cell becomes), otherwise the text; empty stays empty.
CellValue SheetValueOfText(const QString& text);

// Whether the shown workspace's food table holds a row, whatever its filter.
bool ShownWorkspaceHasFoods();
