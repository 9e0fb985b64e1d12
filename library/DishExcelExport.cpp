/*
 * Builds a one-sheet workbook of the dishes under the dish table's filter: a header row, then for
 * each dish a block of its ingredient rows, a totals row and a per-100 g row, with the dish name
 * merged down column 1. A first pass over a separate reader of the whole ingredient table turns
 * every linked row into texts and groups them by link key. A second reader walks the dish table
 * and looks up each dish's group. Because both readers are components of their own, the window's
 * tables keep their cursors and filters. Energy is shown in the heading's unit.
 */
#include "library/DishExcelExport.h"

#include <QHash>
#include <array>
#include <vector>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/Unit_Pub_numbers.h"
#include "library/DishLibrary.h"

namespace {

// Nutrients Y02..Y29 make 28 columns: index k holds nutrient k+2 in sheet column k+4, so Y02 lands
// in column 4 and Y29 in column 31.
constexpr int kFirstNutrient = 2;  // Y02 ..
constexpr int kLastNutrient = 29;  // .. Y29 in columns 4..31
constexpr int kNutrientColumns = kLastNutrient - kFirstNutrient + 1;

// Zero-padded to two digits: 2 gives "Y02", 29 gives "Y29".
QString yName(int n) {
    return QStringLiteral("Y%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A component of its own on the file `like` works on, under `filter`.
class Reader {
public:
    // Copies the field layout, folder and table name of `like` and opens on the module's session.
    // The filter is applied only when non-empty, and after Open.
    Reader(TDataModule1& dm, DbTable& like, const DbFilter& filter) : t(nullptr, &dm.DBISAMSession1) {
        t.setFieldDefs(like.fieldDefs());
        t.setPersistentFields(like.persistentFields());
        t.setFolder(like.folder());
        t.setTableName(like.tableName());
        t.Open();
        if (!filter.isEmpty()) t.setFilter(filter);
    }
    DbTable t;
};

// One ingredient row's cell texts, computed once in the first pass and written later when its dish
// comes up.
struct IngredientRow {
    QString food, amount;
    std::array<QString, kNutrientColumns> values;
};

// A stored value of column k (Y02..) as the field's text, energy in the heading's unit.
QString shown(DbField& f, int k, const QString& energyUnit) {
    // A null field gives an empty cell. Index k is the column index, so k=0 is nutrient 2, energy,
    // which is converted into `energyUnit`.
    return f.isNull() ? QString() : StoredValueText(k + kFirstNutrient, f.asFloat(), energyUnit);
}

// Font size 11, used for the ingredient cells and the dish name but not for the summary rows.
CellFormat sized11() {
    CellFormat f;
    f.fontSize = 11;
    return f;
}

}  // namespace

Workbook BuildDishExcelWorkbook(TDataModule1& dm, const QStringList& nutrientTitles, int category,
                                const QString& energyUnit) {
    Workbook book;
    Sheet& sh = book.sheets.emplace_back();
    // The sheet is named by the category number, for example "16" for all dishes.
    sh.name = QString::number(category);
    sh.columnWidths = {{1, 16}, {2, 30}};
    sh.rows[1].bold = true;
    sh.set(1, 1, QStringLiteral("菜肴名称"));
    sh.set(1, 2, QStringLiteral("配料"));
    sh.set(1, 3, QStringLiteral("用量(g)"));
    // value() yields an empty title when fewer than 28 titles are passed.
    for (int k = 1; k <= kNutrientColumns; ++k) sh.set(1, k + 3, nutrientTitles.value(k - 1));

    // Every ingredient row once, by its dish's link key, in file order.
    QHash<QString, std::vector<IngredientRow>> ingredients;
    // Counted only to size the cell reservation below.
    qsizetype ingredientRows = 0;
    {
        // No filter: every ingredient row of the library is read, not only the rows of the dish
        // the window shows.
        Reader r(dm, dm.DBTable_CyBaseS, {});
        DbTable& s = r.t;
        DbField& link = s.FieldByName(Field::Link);
        DbField& food = s.FieldByName(Field::Ingredient);
        DbField& amount = s.FieldByName(Field::Amount);
        std::array<DbField*, kNutrientColumns> y{};
        for (int k = 0; k < kNutrientColumns; ++k) y[size_t(k)] = &s.FieldByName(yName(k + kFirstNutrient));
        for (s.First(); !s.Eof(); s.Next()) {
            const QString key = link.asString();
            if (key.isEmpty()) continue;  // belongs to no dish
            IngredientRow row{food.asString(), amount.asString(), {}};
            for (int k = 0; k < kNutrientColumns; ++k)
                row.values[size_t(k)] = shown(*y[size_t(k)], k, energyUnit);
            ingredients[key].push_back(std::move(row));
            ++ingredientRows;
        }
    }

    // The dish reader takes the window table's current filter, so the export lists exactly the
    // dishes shown.
    Reader r(dm, dm.DBTable_CyBaseM, dm.DBTable_CyBaseM.filter());
    DbTable& m = r.t;
    // At most every ingredient row plus two rows a dish, 31 cells each: one
    // allocation instead of a growing copy of a large sheet.
    sh.cells.reserve(size_t(ingredientRows + 2 * qsizetype(m.RecordCount())) * 31 + size_t(m.RecordCount()) +
                     31);
    DbField& name = m.FieldByName(Field::Name);
    DbField& link = m.FieldByName(Field::Link);
    DbField& total = m.FieldByName(Field::Total);
    std::array<DbField*, kNutrientColumns> y{};
    for (int k = 0; k < kNutrientColumns; ++k) y[size_t(k)] = &m.FieldByName(yName(k + kFirstNutrient));
    const RoundingTable& per100g = DishExcelPer100gRounding();

    // Row 1 is the header, so the first dish block starts at row 2.
    int last = 1;  // the last row used so far
    for (m.First(); !m.Eof(); m.Next()) {
        const int first = last + 1;
        int r = first;
        const QString key = link.asString();
        // A dish without a link key, or without rows under it, gets no ingredient rows. Its block
        // is then only the two summary rows.
        if (const auto it = ingredients.constFind(key); !key.isEmpty() && it != ingredients.constEnd()) {
            for (const IngredientRow& in : *it) {
                sh.set(r, 2, in.food, sized11());
                sh.set(r, 3, in.amount, sized11());
                for (int k = 0; k < kNutrientColumns; ++k) sh.set(r, k + 4, in.values[size_t(k)], sized11());
                ++r;
            }
        }
        // The totals row follows the last ingredient. For example, a dish starting at row 2 with 3
        // ingredients uses rows 2–4, totals at 5 and per-100 g at 6, and the next dish starts at
        // 7.
        const int t = r;
        const double dishTotal = total.asFloat();
        sh.rows[t].fill = kDishTotalsFill;
        sh.set(t, 2, QStringLiteral("合计"));
        // The total amount is written as a number, not as text.
        sh.set(t, 3, dishTotal);
        for (int k = 0; k < kNutrientColumns; ++k) sh.set(t, k + 4, shown(*y[size_t(k)], k, energyUnit));

        sh.rows[t + 1].fill = kDishPer100gFill;
        sh.set(t + 1, 2, QStringLiteral("100g含量"));
        sh.set(t + 1, 3, QStringLiteral("100"));
        for (int k = 0; k < kNutrientColumns; ++k) {
            const int nutrient = k + kFirstNutrient;
            // Per 100 g is 100 / total × stored value. With a total of 250 g and 20 g protein this
            // gives 8. A total of 0 or less gives 0 and avoids dividing by zero.
            const double h = dishTotal > 0 ? 100 / dishTotal * y[size_t(k)]->asFloat() : 0;
            sh.set(t + 1, k + 4, LibraryValueText(per100g, nutrient, h, energyUnit));
        }

        // The block always covers at least the two summary rows, so the name's merge spans
        // first..last.
        last = t + 1;
        sh.set(first, 1, name.asString(), sized11());
        if (first != last) sh.merges.push_back({first, 1, last, 1});
    }
    return book;
}
