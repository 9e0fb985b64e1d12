/*
 * Gathers the shown day's dishes, foods and evaluation from the open tables into a DayExport, then
 * builds a workbook from it as sheets of values, formats, widths and merges. Outside dish mode,
 * one sheet holds the food list followed by the evaluation blocks. In dish mode, three sheets are
 * written: each shown meal's recipe block with dish and meal totals, the matching nutrient blocks
 * plus a whole-day block, and the evaluation alone. BuildDayWorkbook reads only what
 * GatherDayExport returned. In ExportTotals, index 0 is the amount, 1 to 37 are Y02 to Y38, and 38
 * is Y01.
 */
#include "reports/DayExcel.h"

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbTable.h"

namespace {

const QString kDishSheet = QStringLiteral("三餐食谱");
const QString kNutrientSheet = QStringLiteral("三餐营养");
// This sheet keeps the same name in both modes.
const QString kEvaluationSheet = QStringLiteral("全日营养及评价");

// The six meals in export order with their extra-meal button (-1 for a main meal).
struct ExportMeal {
    const char16_t* name;
    int extra;
    const char16_t* blockSuffix;  // after the tab caption on the recipe sheet
    const char16_t* nutrientTitle;
};
constexpr ExportMeal kMeals[6] = {
    {u"早餐", -1, u" 早餐", u"早餐营养素摄入量"},   {u"早加餐", 0, u" 早加餐", u"早加餐营养素摄入量"},
    {u"午餐", -1, u" 午餐 ", u"午餐营养素摄入量"},  {u"午加餐", 1, u" 午加餐", u"午加餐营养素摄入量"},
    {u"晚餐", -1, u" 晚餐", u"晚餐营养素摄入量"},   {u"晚加餐", 2, u" 晚加餐", u"晚加餐营养素摄入量"},
};

bool mealShown(const DayExport& d, const QString& meal) {
    for (const ExportMeal& m : kMeals)
        if (meal == QString::fromUtf16(m.name)) return m.extra < 0 || d.extraMealsShown[size_t(m.extra)];
    return true;
}

// Numbers as stored, at the 15 digits the program shows them with.
double clean(double v) {
    // The value is round-tripped through the program's text form, so digits beyond the 15 shown
    // are not written to the sheet.
    return TextToFloat(FloatToText(v));
}

// Total k of an export total (ExportTotals order) as the result page rounds
// it; the amount as the grid shows it.
double pageTotal(const DayExport& d, const ExportTotals& t, int k) {
    const double v = t[size_t(k)];
    if (k == 0) return clean(v);
    // Index 0, the amount, is only cleaned. Any other index k is the grid's column k+1, except 38,
    // which is column 1 (Y01); IntakeCellValue rounds it with the energy unit. For example, k 1 is
    // rounded as column 2.
    return IntakeCellValue(k == 38 ? 1 : k + 1, v, d.energyUnitName);
}

CellFormat centred() {
    CellFormat f;
    f.align = Qt::AlignHCenter;
    return f;
}

CellFormat totalCell() {
    CellFormat f = centred();
    f.fill = kExportTotalFill;
    f.border = true;
    return f;
}

CellFormat bold() {
    CellFormat f;
    f.bold = true;
    return f;
}

CellFormat centredBold() {
    CellFormat f = centred();
    f.bold = true;
    return f;
}

void setWidths(Sheet& s, std::initializer_list<std::pair<int, double>> widths) {
    for (const auto& [c, w] : widths) s.columnWidths[c] = w;
}
void setWidths(Sheet& s, int first, int last, double w) {
    for (int c = first; c <= last; ++c) s.columnWidths[c] = w;
}

// Adds a food row into an export total: a null amount or value adds nothing.
void addRow(ExportTotals& t, const DayExportFood& f) {
    // Null values are skipped, so a food without a value adds nothing rather than a zero.
    if (f.amount) t[0] += *f.amount;
    for (int n = 2; n <= 38; ++n)
        if (const auto& v = f.values[size_t(n - 1)]) t[size_t(n - 1)] += NutrientValueOrZero(*v);
    if (const auto& v = f.values[0]) t[38] += NutrientValueOrZero(*v);
}

void addInto(ExportTotals& into, const ExportTotals& t) {
    for (int i = 0; i < kExportValues; ++i) into[size_t(i)] += t[size_t(i)];
}

QString valueText(const std::optional<double>& v) {
    return v ? NutrientValueText(*v) : QString();
}

// --- Sheet "三餐营养" ----------------------------------------------------------------

void writeNutrientBlock(Sheet& s, const DayExport& d, int row, const QString& title, const ExportTotals& totals,
                        bool wholeDay) {
    // Each block is three rows: the bold title row, the column titles, and the totals. Column k+1
    // holds total k, so the amount sits in column 1 and Y01 in column 39. Widths are set again
    // with the same values for every block.
    s.rows[row].bold = true;
    s.set(row, 1, title, centredBold());
    const CellFormat f = wholeDay ? totalCell() : centred();
    for (int k = 0; k < kExportValues; ++k) {
        s.set(row + 1, k + 1, d.foodColumnTitles.value(k + 1), f);
        s.set(row + 2, k + 1, pageTotal(d, totals, k), f);
    }
    setWidths(s, {{1, 18}, {2, 12}, {3, 13}, {4, 12}, {5, 15}, {6, 14}, {7, 13}, {8, 13}, {9, 13}, {10, 14},
                  {11, 13}, {12, 12}, {13, 12}, {14, 13}, {15, 15}, {16, 13}});
    setWidths(s, 17, 19, 12);
    setWidths(s, 20, 34, 10);
    setWidths(s, {{35, 13}, {36, 12}, {37, 13}, {38, 16}, {39, 10}});
}

// --- Sheet "三餐食谱" ----------------------------------------------------------------

struct RecipeCursor {
    int recipeRow = 1;    // the row the last food went into (the block's header at first)
    int nutrientRow = 1;  // first row of the nutrient block
    bool first = true;
    // The sum of every written meal's totals, used by the whole-day nutrient block.
    ExportTotals day{};
};

// The header row is bold but for the block title in column 1, so its cells
// are bold one by one rather than as a row.
void writeRecipeHeader(Sheet& s, const DayExport& d, int h, bool firstBlock) {
    // Only the first block centres its dish, ingredient and amount titles, and column 5 is never
    // centred. Columns 6 to 42 take titles 2 to 38 (Y02 onward) and column 43 takes title 39
    // (Y01), matching total k in column 5+k. Widths apply to the whole sheet, so they are set
    // once.
    const CellFormat head = firstBlock ? centredBold() : bold();
    s.set(h, 2, d.dishColumnTitle, head);
    s.set(h, 3, QStringLiteral("配 料"), head);
    s.set(h, 4, QStringLiteral("用量(") + d.weightUnitName + u')', head);
    s.set(h, 5, QStringLiteral("总量(") + d.weightUnitName + u')', bold());
    for (int c = 6; c <= 43; ++c) s.set(h, c, d.foodColumnTitles.value(c == 43 ? 39 : c - 4), centredBold());
    if (firstBlock) {
        setWidths(s, {{1, 12}, {2, 20}, {3, 30}, {5, 8}, {6, 12}, {7, 12}, {8, 11}, {9, 15}, {10, 14}, {11, 12},
                      {12, 15}});
        setWidths(s, 13, 18, 14);
        setWidths(s, {{19, 15}, {20, 12}});
        setWidths(s, 21, 23, 11);
        setWidths(s, {{39, 13}, {40, 12}, {41, 13}, {42, 16}});
    }
}

void writeDishCells(Sheet& s, const DayExport& d, int r1, int r2, const QString& name, const ExportTotals& t) {
    CellFormat nameFormat;
    // A dish spanning several rows has its name and its 38 total cells merged down those rows,
    // with the name at size 11; a one-row dish gets plain cells. Totals 0 to 37 go into columns 5
    // to 42.
    if (r1 != r2) {
        nameFormat.fontSize = 11;
        s.merges.push_back({r1, 2, r2, 2});
    }
    s.set(r1, 2, name, nameFormat);
    for (int k = 0; k <= 37; ++k) {
        const int c = 5 + k;
        if (r1 != r2) s.merges.push_back({r1, c, r2, c});
        s.set(r1, c, pageTotal(d, t, k), centred());
    }
}

// One meal block of the recipe sheet and its nutrient block.
void writeMeal(Sheet& recipe, Sheet& nutrients, const DayExport& d, const ExportMeal& meal, RecipeCursor& at) {
    const QString mealName = QString::fromUtf16(meal.name);
    if (!at.first) {
        // recipeRow still points at the previous meal's last food row, so +2 puts this header just
        // below that meal's total row. Nutrient blocks are three rows long, so +4 leaves one empty
        // row between them.
        at.recipeRow += 2;
        at.nutrientRow += 4;
    }
    const int h = at.recipeRow;
    writeRecipeHeader(recipe, d, h, at.first);
    ExportTotals mealTotals{};
    // Foods join a dish by meal and link. Each matched food takes a row, even a blank one, so the
    // dish's merges cover them all. Foods whose link matches no dish of the meal are not written
    // here. A dish with no foods writes nothing and adds zero totals.
    for (const DayExportDish& dish : d.dishes) {
        if (dish.meal != mealName) continue;
        ExportTotals dishTotals{};
        const int first = at.recipeRow + 1;
        int n = 0;
        for (const DayExportFood& f : d.foods) {
            if (f.meal != mealName || f.link != dish.link) continue;
            ++n;
            const int row = at.recipeRow + 1;
            // A row without a name or an amount stays empty inside its dish.
            if (!f.name.isEmpty() && f.amount) {
                recipe.set(row, 3, f.name);
                recipe.set(row, 4, clean(*f.amount), centred());
                recipe.set(row, 43, SheetValueOfText(valueText(f.values[0])), centred());
                addRow(dishTotals, f);
            }
            ++at.recipeRow;
        }
        if (n > 0) writeDishCells(recipe, d, first, first + n - 1, dish.name, dishTotals);
        addInto(mealTotals, dishTotals);
    }
    // With the header at row 1 and three foods on rows 2 to 4, recipeRow is 4 and the total row is
    // 5. The caption is written last because its merge down column 1 (rows 1 to 5) needs that row
    // number.
    const int s = at.recipeRow + 1;
    recipe.set(s, 2, QStringLiteral("合 计"), totalCell());
    recipe.merges.push_back({s, 2, s, 4});
    for (int k = 0; k <= 37; ++k) recipe.set(s, 5 + k, pageTotal(d, mealTotals, k), totalCell());
    // The Y01 total is written in column 43, turned to text and read back as a number, unlike the
    // other totals.
    recipe.set(s, 43, SheetValueOfText(FloatToText(pageTotal(d, mealTotals, 38))), totalCell());
    recipe.set(h, 1, d.tabCaption + QString::fromUtf16(meal.blockSuffix));
    recipe.merges.push_back({h, 1, s, 1});

    addInto(at.day, mealTotals);
    writeNutrientBlock(nutrients, d, at.nutrientRow, QString::fromUtf16(meal.nutrientTitle), mealTotals, false);
    // first becomes false only after the first written meal (breakfast, which is always shown), so
    // only that block gets the centred header and the widths.
    at.first = false;
}

// --- Food list ------------------------------------------------------------------------

constexpr int kFoodListColumns = 40;

// Returns the row of the total line.
int writeFoodList(Sheet& s, const DayExport& d) {
    const int F = kFoodListColumns;
    s.rows[1].bold = true;
    // Row 1 holds the titles and row 2 stays empty. Column 2 is the amount, columns 3 to 39 are
    // Y02 to Y38, and column 40 is Y01.
    for (int c = 1; c <= F; ++c) s.set(1, c, d.foodColumnTitles.value(c - 1), c >= 2 ? centredBold() : bold());
    int row = 2;
    bool firstListed = true;
    QString lastMeal;
    for (const DayExportFood& f : d.foods) {
        if (!mealShown(d, f.meal)) continue;
        // A heading row, filled across columns 1 to 39, starts each run of one meal. Only the
        // previous food's meal is compared, so a meal that returns after another gets a second
        // heading.
        if (firstListed || f.meal != lastMeal) {
            ++row;
            CellFormat heading;
            heading.bold = true;
            heading.fill = kExportTotalFill;
            s.set(row, 1, QStringLiteral("  ") + f.meal, heading);
            for (int c = 2; c <= F - 1; ++c) s.set(row, c, QString(), heading);
        }
        firstListed = false;
        lastMeal = f.meal;
        ++row;
        s.set(row, 1, f.name);
        s.set(row, 2, f.amount ? CellValue(clean(*f.amount)) : CellValue());
        for (int n = 2; n <= 38; ++n) s.set(row, n + 1, SheetValueOfText(valueText(f.values[size_t(n - 1)])));
        s.set(row, F, SheetValueOfText(valueText(f.values[0])));
    }
    const int t = row + 1;
    s.rows[t].bold = true;
    CellFormat total;
    total.bold = true;
    total.fill = kFoodListTotalFill;
    s.set(t, 1, d.summary ? QStringLiteral("  平均摄入量：") : QStringLiteral("  总摄入量："), total);
    s.set(t, 2, QString(), total);
    // The total line takes the evaluation's day totals, not a sum of the listed rows. Column 2 is
    // left empty, column 40 is not written, and in summary mode the line is labelled as an
    // average.
    const NutrientTotals& totals = d.evaluation.results.sums.dayTotals;
    for (int n = 2; n <= 38; ++n)
        s.set(t, n + 1, SheetValueOfText(DayExcelTotalText(n, totals[size_t(n - 1)], d.energyUnitName)), total);
    return t;
}

// --- Evaluation ---------------------------------------------------------------------

struct ReferenceSlot {
    const char16_t* name;  // nullptr: the energy column's title
    int k;
};
// Block 1 by row (4) and column group (5).
constexpr ReferenceSlot kReferenceSlots[4][5] = {
    {{nullptr, 1}, {u"维生素B2(mg)", 12}, {u"维生素C(mg)", 15}, {u"钠(mg)", 22}, {u"硒(μg)", 28}},
    {{u"蛋白质(g)", 2}, {u"维生素B6(mg)", 13}, {u"钙(mg)", 19}, {u"镁(mg)", 23}, {u"铜(mg)", 29}},
    {{u"维生素A(μg)", 7}, {u"维生素B12(μg)", 14}, {u"磷(mg)", 20}, {u"铁(mg)", 25}, {u"碘(μg)", 26}},
    {{u"维生素B1(mg)", 11}, {u"叶酸(μg)", 17}, {u"钾(mg)", 21}, {u"锌(mg)", 27}, {u"维生素D(μg)", 8}},
};

void text(Sheet& s, int row, int col, const QString& t, bool centre = false) {
    s.set(row, col, SheetValueOfText(t), centre ? centred() : CellFormat{});
}

void title(Sheet& s, int row, const char16_t* t) {
    s.set(row, 1, QString::fromUtf16(t), bold());
}

// One food group of the pagoda page's numbers. A row that shows two groups
// side by side ("大豆   坚果", "25    10") becomes two, one value to a cell.
struct PagodaItem {
    QString caption, advice, intake;
};
std::vector<PagodaItem> pagodaItems(const PagodaPage& p) {
    std::vector<PagodaItem> items;
    for (int k = 0; k < kPagodaRows; ++k) {
        const QString& caption = p.caption[size_t(k)];
        const QStringList names = caption.split(u' ', Qt::SkipEmptyParts);
        const QStringList advice = p.advice[size_t(k)].split(u' ', Qt::SkipEmptyParts);
        const QStringList intake = p.intake[size_t(k)].split(u' ', Qt::SkipEmptyParts);
        // A row is split only when names, advice and intake give the same count and that count is
        // above one; otherwise it stays one item with its texts whole. For example, "大豆 坚果" with
        // "25 10" and "30 5" becomes two items.
        if (names.size() > 1 && advice.size() == names.size() && intake.size() == names.size()) {
            for (qsizetype i = 0; i < names.size(); ++i) items.push_back({names[i], advice[i], intake[i]});
        } else {
            items.push_back({caption, p.advice[size_t(k)], p.intake[size_t(k)]});
        }
    }
    return items;
}

// The evaluation blocks from row r; `foodList`: the sheet also holds the food list.
void writeEvaluation(Sheet& s, const DayExport& d, int r, bool foodList) {
    const DayEvaluation& e = d.evaluation;
    setWidths(s, {{1, foodList ? 22.0 : 15.0}, {2, 10}, {3, 12}, {4, 10}, {5, 16}, {6, foodList ? 15.0 : 12.0},
                  {7, 12}, {8, 10}, {9, 12}, {10, 16}, {11, 16}, {12, 10}, {13, 16}, {14, 16}, {15, 12},
                  {16, 12}});

    // Block 1: percent of the reference values.
    title(s, r, u"全日主要营养素占推荐摄入量％");
    // There are five groups of four columns, starting at columns 1, 6, 11, 16 and 21. Each slot's
    // k selects page1 cell k-1, and a slot with no name takes the energy column's title.
    for (int g = 0; g < 5; ++g) {
        const int c = 1 + 5 * g;
        const char16_t* heads[] = {u"营养素名称", u"推荐摄入量", u"实际摄入量", u"占推荐摄入量％"};
        for (int i = 0; i < 4; ++i) text(s, r + 1, c + i, QString::fromUtf16(heads[i]));
        for (int row = 0; row < 4; ++row) {
            const ReferenceSlot& slot = kReferenceSlots[row][g];
            const IntakePercentCell& cell = e.page1.cells[size_t(slot.k - 1)];
            text(s, r + 2 + row, c, slot.name ? QString::fromUtf16(slot.name) : e.energyColumnTitle);
            text(s, r + 2 + row, c + 1, cell.referenceText, true);
            text(s, r + 2 + row, c + 2, cell.intakeText, true);
            text(s, r + 2 + row, c + 3, cell.percentText, true);
        }
    }

    // Block 2: the meals' energy, only when page 2 could be filled.
    const MealSharesPages& p = e.shares;
    if (e.mealSharesShown) {
        title(s, r + 7, u"三餐能量比");
        // Page columns: 早餐 0, 早加餐 1, 午餐 2, 午加餐 3, 晚餐 4, 晚加餐 5.
        struct Pair {
            int column;
            const char16_t* meal;
            int extra;   // -1 main meal
            int target;  // index of mealTargets, -1 none
        };
        const Pair pairs[] = {{0, u"早餐", -1, 0}, {2, u"午餐", -1, 1}, {4, u"晚餐", -1, 2},
                              {1, u"早加餐", 0, -1}, {3, u"午加餐", 1, -1}, {5, u"晚加餐", 2, -1}};
        // c advances by two for every pair, shown or not, so a hidden extra meal leaves its
        // columns empty. Breakfast sits at column 1, lunch at 3 and dinner at 5, then the extra
        // meals at 7, 9 and 11. When the shares are not shown, rows r+7 to r+10 stay empty, since
        // later blocks use fixed offsets.
        int c = 1;
        for (const Pair& pr : pairs) {
            if (pr.extra < 0 || d.extraMealsShown[size_t(pr.extra)]) {
                const QString meal = QString::fromUtf16(pr.meal);
                text(s, r + 8, c, meal + QStringLiteral("能量"));
                text(s, r + 8, c + 1, p.value[size_t(pr.column)], true);
                text(s, r + 9, c, meal + QStringLiteral("供能％"));
                text(s, r + 9, c + 1, p.share[size_t(pr.column)], true);
                if (pr.target >= 0) {
                    text(s, r + 10, c, QStringLiteral("推荐比例"));
                    text(s, r + 10, c + 1, e.mealTargets[size_t(pr.target)], true);
                }
            }
            c += 2;
        }
    }

    // Block 3: protein, fat and carbohydrate; the targets are fixed texts.
    title(s, r + 12, u"三大营养素供能比");
    const QString macro[3][5] = {
        {QStringLiteral("蛋白质总量"), p.proteinGrams, QStringLiteral("蛋白质供能％"), p.proteinShare,
         QStringLiteral("10～15％")},
        {QStringLiteral("脂肪总量"), p.fatGrams, QStringLiteral("脂肪供能％"), p.fatShare, QStringLiteral("20～30％")},
        {QStringLiteral("碳水化合物总量"), p.carbohydrateGrams, QStringLiteral("碳水化合物供能％"),
         p.carbohydrateShare, QStringLiteral("55～70％")},
    };
    for (int i = 0; i < 3; ++i) {
        const int c = 1 + 2 * i;
        text(s, r + 13, c, macro[i][0]);
        text(s, r + 13, c + 1, macro[i][1], true);
        text(s, r + 14, c, macro[i][2]);
        text(s, r + 14, c + 1, macro[i][3], true);
        text(s, r + 15, c, QStringLiteral("推荐比例"));
        // The target range is written as text with the default format, not centred like the
        // values.
        text(s, r + 15, c + 1, macro[i][4]);
    }

    // Block 4: food sources, as [SWLY] holds them.
    title(s, r + 17, u"主要营养素的食物来源");
    const char16_t* sourceNames[9] = {nullptr,          u"蛋白质(g)",     u"脂肪(g)", u"维生素A(μg)", u"维生素B1(mg)",
                                      u"维生素B2(mg)", u"钙(mg)",        u"铁(mg)",  u"锌(mg)"};
    for (int g = 0; g < 3; ++g) {
        const int c = 1 + 4 * g;
        text(s, r + 18, c, QStringLiteral("营养素名称"));
        text(s, r + 18, c + 1, QStringLiteral("植物性食物％"));
        text(s, r + 18, c + 2, QStringLiteral("动物性食物％"));
        for (int row = 0; row < 3; ++row) {
            const int i = 3 * g + row;
            // There are nine sources in three groups of three rows. Entry 0 has no name and takes
            // the energy column's title, and the plant and animal shares use the same index i.
            text(s, r + 19 + row, c, sourceNames[i] ? QString::fromUtf16(sourceNames[i]) : e.energyColumnTitle);
            text(s, r + 19 + row, c + 1, e.plantShares[size_t(i)], true);
            text(s, r + 19 + row, c + 2, e.animalShares[size_t(i)], true);
        }
    }

    // Block 5: food groups against the guideline, three to a column group.
    title(s, r + 24, u"各类食物摄入量与膳食指南建议量的比较");
    const std::vector<PagodaItem> items = pagodaItems(e.pagoda);
    // The loop makes as many column groups as the items need, three items each. For example, 7
    // items give groups at columns 1, 5 and 9, the last holding one row.
    for (int g = 0; 3 * g < int(items.size()); ++g) {
        const int c = 1 + 4 * g;
        text(s, r + 25, c, QStringLiteral("食物类别"));
        text(s, r + 25, c + 1, QStringLiteral("建议平均摄入量(g)"));
        text(s, r + 25, c + 2, QStringLiteral("实际平均摄入量(g)"));
        for (int row = 0; row < 3 && 3 * g + row < int(items.size()); ++row) {
            const PagodaItem& item = items[size_t(3 * g + row)];
            text(s, r + 26 + row, c, item.caption);
            text(s, r + 26 + row, c + 1, item.advice, true);
            text(s, r + 26 + row, c + 2, item.intake, true);
        }
    }
}

// Every row of a table whatever the grids' filter: a second component on
// the file reads them, so the grid's filter, row and state stay as they are.
template <class F>
void eachRow(DbTable& t, DbSession* session, F f) {
    if (!t.Active()) return;
    DbTable all(nullptr, session);
    all.setFolder(t.folder());
    all.setTableName(t.tableName());
    all.Open();
    // RecordCount is read once, and f receives the second table and a row index to read with
    // rowValues. An inactive source table gives no calls at all.
    const int n = all.RecordCount();
    for (int r = 0; r < n; ++r) f(all, r);
}

}  // namespace

QString ExportNutrientColumnTitle(int column, const QString& energyUnitName) {
    static const char16_t* const titles[38] = {
        u"水分(g)",       nullptr,          u"蛋白质(g)",    u"脂肪(g)",      u"碳水化合物(g)", u"膳食纤维(g)",
        u"胆固醇(mg)",    u"维生素A(μgRE)", u"维生素D(μg)",  u"维生素E(mg)",  u"维生素K(μg)",   u"维生素B1(mg)",
        u"维生素B2(mg)",  u"维生素B6(mg)",  u"维生素B12(μg)", u"维生素C(mg)", u"泛酸(mg)",      u"叶酸(μg)",
        u"烟酸(mg)",      u"钙(mg)",        u"磷(mg)",       u"钾(mg)",       u"钠(mg)",        u"镁(mg)",
        u"氯(mg)",        u"铁(mg)",        u"碘(μg)",       u"锌(mg)",       u"硒(μg)",        u"铜(mg)",
        u"氟(mg)",        u"铬(μg)",        u"锰(mg)",       u"钼(μg)",       u"烟酰胺(mg)",    u"胆碱(mg)",
        u"生物素(μg)",    u"大豆异黄酮(mg)"};
    // Column 39 is Y01 and maps to title 1. Column 2 is energy and takes its title from the unit,
    // so titles[1] is never read. Anything outside 1 to 39 gives an empty string.
    const int n = column == 39 ? 1 : column;  // columns 2..38 are Y02..Y38
    if (n < 1 || n > 38) return {};
    if (n == 2) return EnergyColumnTitle(energyUnitName);
    return QString::fromUtf16(titles[n - 1]);
}

QStringList ExportFoodColumnTitles(const QString& nameTitle, const QString& amountTitle,
                                   const QString& energyTitle) {
    QStringList t{nameTitle, amountTitle, energyTitle};
    // List index i gets the title of column i for i of 3 or more, so index 39 is Y01. The energy
    // title is passed in rather than built from a unit here.
    for (int c = 3; c <= 39; ++c) t << ExportNutrientColumnTitle(c, {});
    return t;
}

QString DayExcelTotalText(int n, double total, const QString& energyUnitName) {
    // Energy as the pages show it: in Mj with its two decimals.
    if (n == 2 && energyUnitName == u"Mj") return FloatToText(RoundEnergyOfUnit(total, energyUnitName));
    return RoundedTextByTable(DayExcelTotalRounding(), n, total);
}

CellValue SheetValueOfText(const QString& text) {
    // Numeric text becomes a number cell, other text stays text, and empty text gives an empty
    // cell. For example, "12.5" becomes 12.5, while "10～15％" stays text.
    if (text.isEmpty()) return {};
    bool ok = false;
    const double v = TextToFloat(text, &ok);
    if (ok) return v;
    return text;
}

bool ShownWorkspaceHasFoods() {
    TDataModule1* dm = DataModule1();
    if (!dm) return false;
    // The summary's food table is read when the shown day is the summary. Any row at all counts,
    // even one without a name or amount.
    DbTable& foods = shownDay().onSummary() ? dm->DBTable_CY7 : dm->DBTable_CY0;
    bool any = false;
    eachRow(foods, &dm->DBISAMSession1, [&any](DbTable&, int) { any = true; });
    return any;
}

DayExport GatherDayExport(const QStringList& foodColumnTitles, const QString& tabCaption) {
    DayExport d;
    const ShownDay& shown = shownDay();
    d.dishMode = shown.entryMode == DishMode;
    d.summary = shown.onSummary();
    d.tabCaption = tabCaption;
    d.extraMealsShown = shown.snackButtonsShown;
    d.foodColumnTitles = foodColumnTitles;
    const QString ini = CurrentDayIniPath();
    d.weightUnitName = ReadWeightUnitName(ini);
    d.energyUnitName = ReadEnergyUnitName(ini);

    TDataModule1* dm = DataModule1();
    if (dm) {
        DbTable& dishes = d.summary ? dm->DBTable_MCY7 : dm->DBTable_MCY0;
        DbTable& foods = d.summary ? dm->DBTable_CY7 : dm->DBTable_CY0;
        if (dishes.Active()) {
            // Field positions are looked up once, and each row's value vector is then read by
            // index.
            const int name = dishes.FieldByName(Field::DishName).index();
            const int meal = dishes.FieldByName(Field::Meal).index();
            const int link = dishes.FieldByName(Field::Link).index();
            eachRow(dishes, &dm->DBISAMSession1, [&](DbTable& t, int r) {
                const std::vector<QVariant>& v = t.rowValues(r);
                d.dishes.push_back({v[size_t(name)].toString(), v[size_t(meal)].toString(), v[size_t(link)].toString()});
            });
        }
        if (foods.Active()) {
            const int name = foods.FieldByName(Field::Name).index();
            const int amount = foods.FieldByName(Field::Amount).index();
            const int meal = foods.FieldByName(Field::Meal).index();
            const int link = foods.FieldByName(Field::Link).index();
            std::array<int, 38> y{};
            for (int n = 1; n <= 38; ++n)
                y[size_t(n - 1)] = foods.FieldByName(QStringLiteral("Y%1").arg(n, 2, 10, QChar(u'0'))).index();
            const auto number = [](const QVariant& v) -> std::optional<double> {
                if (v.isNull()) return std::nullopt;
                return v.toDouble();
            };
            eachRow(foods, &dm->DBISAMSession1, [&](DbTable& t, int r) {
                const std::vector<QVariant>& v = t.rowValues(r);
                DayExportFood f;
                f.name = v[size_t(name)].toString();
                f.amount = number(v[size_t(amount)]);
                f.meal = v[size_t(meal)].toString();
                f.link = v[size_t(link)].toString();
                for (int n = 0; n < 38; ++n) f.values[size_t(n)] = number(v[size_t(y[size_t(n)])]);
                d.foods.push_back(std::move(f));
            });
        }
    }
    // A summary is evaluated with the value ReadDayWorks(7) returns; a single day is evaluated
    // with 1.
    d.evaluation = ComputeDayEvaluation(d.summary ? ReadDayWorks(7) : 1);
    return d;
}

Workbook BuildDayWorkbook(const DayExport& d) {
    Workbook book;
    if (!d.dishMode) {
        Sheet s;
        s.name = kEvaluationSheet;
        // The evaluation starts three rows below the food list's total line, leaving two empty
        // rows between them.
        const int t = writeFoodList(s, d);
        writeEvaluation(s, d, t + 3, true);
        book.sheets.push_back(std::move(s));
        return book;
    }
    Sheet recipe, nutrients, evaluation;
    recipe.name = kDishSheet;
    nutrients.name = kNutrientSheet;
    evaluation.name = kEvaluationSheet;
    RecipeCursor at;
    for (const ExportMeal& m : kMeals)
        if (m.extra < 0 || d.extraMealsShown[size_t(m.extra)]) writeMeal(recipe, nutrients, d, m, at);
    // The whole day's block of the nutrient sheet.
    at.nutrientRow += 4;
    // The whole-day block uses bordered, filled cells and starts four rows after the last meal's
    // block, as the meal blocks do.
    writeNutrientBlock(nutrients, d, at.nutrientRow, QStringLiteral("全日营养素汇总"), at.day, true);
    // The whole-day sheet: centred cells everywhere.
    writeEvaluation(evaluation, d, 1, false);
    book.sheets.push_back(std::move(recipe));
    book.sheets.push_back(std::move(nutrients));
    book.sheets.push_back(std::move(evaluation));
    return book;
}
