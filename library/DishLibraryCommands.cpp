/*
 * Carries out the dish library window's table commands on three tables of the data module: the
 * dishes in DBTable_CyBaseM, their ingredient rows in DBTable_CyBaseS and their text row in
 * DBTable_CyBaseT. Each command moves the table it touches between browse, edit and insert state
 * itself, and posts or cancels before it returns. Most commands call MarkDishLibraryChanged after
 * a write. ConfirmDishName posts a dish row before LinkDishTextRow runs, so StoreDishTexts later
 * finds a Link value to key the text row by.
 */
#include "library/DishLibraryCommands.h"

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_tables.h"
#include "library/DishLibrary.h"
#include "plan/FoodNutrients.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"

namespace {

// Leaves a table in browse state: a pending edit or insert is thrown away, and a table already
// browsing is left alone.
void cancelPending(DbTable& t) {
    if (t.State() != DbState::Browse) t.Cancel();
}

// A row without its key value (a name, a food) is nothing the user entered:
// a new one is dropped, a stored one deleted.
void dropUnnamedRow(DbTable& t) {
    // An insert row was never stored, so cancelling it is enough. A browsed row is deleted, and
    // the IsEmpty check keeps Delete off a table with no row.
    if (t.State() == DbState::Insert)
        t.Cancel();
    else if (!t.IsEmpty())
        t.Delete();
}

}  // namespace

// Both readers go by the table's current row, so they follow whatever filter and record position
// were last set.
QString CurrentDishName(TDataModule1& dm) {
    return fieldText(dm.DBTable_CyBaseM, Field::Name);
}

QString CurrentIngredientFood(TDataModule1& dm) {
    return fieldText(dm.DBTable_CyBaseS, Field::Ingredient);
}

// --- Dishes -------------------------------------------------------------------------

QString NewDishRefusal(int category) {
    // Category 16 is the all-categories view, which has no single category to store a new dish
    // under. No other number is checked here.
    return category == 16 ? QStringLiteral("请选择菜肴类别") : QString();
}

// Pending rows are settled before the filters change, so no half-edited row carries over into the
// new view. The ingredient and text tables are filtered to an empty Link, which matches only rows
// with no link.
bool StartNewDish(TDataModule1& dm, int category) {
    if (!NewDishRefusal(category).isEmpty()) return false;
    PostOrCancelPendingRows(dm);
    FilterDishCategory(category);
    dm.DBTable_CyBaseS.setFilter(DbFilter::Equal(Field::Link, QString()));
    dm.DBTable_CyBaseT.setFilter(DbFilter::Equal(Field::Link, QString()));
    MarkDishLibraryChanged();
    return true;
}

void AppendDishRow(TDataModule1& dm) {
    DbTable& m = dm.DBTable_CyBaseM;
    // While a new row is already in insert state, a repeated call keeps that row instead of
    // appending another.
    if (m.State() != DbState::Insert) m.Append();
}

DishNameResult ConfirmDishName(TDataModule1& dm, const QString& typed, bool newDish) {
    DbTable& m = dm.DBTable_CyBaseM;
    if (!DishNameFits(typed)) {
        // A pasted or composed line break or direction mark would split the lists and files.
        cancelPending(m);
        return {DishNameOutcome::Unfit, DishNameRefusedText()};
    }
    // An empty typed value, or the unchanged name, skips the duplicate check and the rename. An
    // empty name still reaches the Empty check below.
    if (!typed.isEmpty() && typed != fieldText(m, Field::Name)) {
        // The data module looks at ingredient rows only: a dish still without
        // them must keep its name to itself too, or two dishes share one key.
        const int category = DishOwnCategory(m);
        if (DishKeyTaken(dm, category, typed)) {
            prompter().message(QStringLiteral("提示"), DuplicateDishNameText(CategoryCaptionOf(QString::number(category))),
                               MsgIcon::Information, MbOk, MbOk);
            cancelPending(m);
            return {DishNameOutcome::Duplicate, {}};
        }
        // The field is set before the rename handler runs. A browsing row is put into edit first;
        // an insert row can already be written.
        if (m.State() == DbState::Browse) m.Edit();
        m.FieldByName(Field::Name).setAsString(typed);
        if (dm.DBTable_CyBaseMNameChange() == TDataModule1::DishRename::Refused) {
            // The data module said why.
            cancelPending(m);
            return {DishNameOutcome::Duplicate, {}};
        }
    }
    // A new row left unnamed is cancelled here rather than posted, so no nameless dish is stored.
    if (fieldText(m, Field::Name).isEmpty()) {
        cancelPending(m);
        return {DishNameOutcome::Empty, QStringLiteral("菜肴名称不能为空！")};
    }
    // The dish row is posted under its name before LinkDishTextRow ties the text row to it.
    if (m.State() != DbState::Browse) m.Post();
    LinkDishTextRow(dm, newDish);
    MarkDishLibraryChanged();
    return {};
}

void DeleteCurrentDish(TDataModule1& dm) {
    DbTable& m = dm.DBTable_CyBaseM;
    // A closed table has no current row: nothing is deleted and the library is not marked changed.
    if (!m.Active()) return;
    if (fieldText(m, Field::Name).isEmpty())
        dropUnnamedRow(m);
    else
        DeleteDishRows(dm);
    MarkDishLibraryChanged();
}

// Both filters are cleared, so every dish and every ingredient row shows. The text table keeps its
// filter.
bool ShowWholeDishLibrary(TDataModule1& dm) {
    dm.DBTable_CyBaseM.clearFilter();
    dm.DBTable_CyBaseS.clearFilter();
    return !dm.DBTable_CyBaseM.IsEmpty();
}

// The tables are closed first and reopened only after both files are emptied. The stored CyDBName
// option is then set empty.
void ClearWorkingDishLibrary(TDataModule1& dm) {
    dm.DBTable_CyBaseM.Close();
    dm.DBTable_CyBaseS.Close();
    EmptyTempS(QStringLiteral("Working/"), QStringLiteral("CYBaseS.dat"));
    EmptyTempM(QStringLiteral("Working/"), QStringLiteral("CYBaseM.dat"));
    OpenCyWorkTables();
    WriteOptionString(QStringLiteral("CYBase"), QStringLiteral("CyDBName"), QString());
}

// --- Margin and price ------------------------------------------------------------------

std::optional<QString> SetDishMargin(TDataModule1& dm, const QString& typed) {
    DbTable& m = dm.DBTable_CyBaseM;
    // With a closed or empty table, or an unnamed row, there is no dish to price: the function
    // returns nullopt and writes nothing.
    if (!m.Active() || m.IsEmpty() || fieldText(m, Field::Name).isEmpty()) return std::nullopt;
    bool ok = false;
    // Spaces are trimmed, so " 25 " stores 25. "25%" or an empty box fails toInt and clears the
    // margin instead.
    const int margin = typed.trimmed().toInt(&ok);
    m.Edit();
    if (ok)
        m.FieldByName(Field::Margin).setAsInteger(margin);
    else
        m.FieldByName(Field::Margin).clear();
    m.Post();
    // The library is marked changed only when RecalcDishPrice returns true; the margin write alone
    // does not mark it.
    if (RecalcDishPrice(dm)) MarkDishLibraryChanged();
    // SalePrice is read after the recalculation, so it is the price to show.
    return fieldText(m, Field::SalePrice);
}

// --- Ingredient rows -------------------------------------------------------------------

bool SearchIngredient(TDataModule1& dm, int row, const QString& text) {
    // The library is marked changed before the search, whether or not a food is found.
    MarkDishLibraryChanged();
    DbTable& s = dm.DBTable_CyBaseS;
    // Grid rows count from 0 and record numbers from 1, so grid row 2 selects record 3. The move
    // is skipped for a row past the stored records, and while a row is being edited or inserted.
    if (row >= 0 && row < s.RecordCount() && s.State() == DbState::Browse) s.setRecNo(row + 1);
    // The pick list is reset before each search so it does not offer foods from an earlier search.
    ResetListCx(dm.DBTable_CX);
    if (SearchFoodsByName(text, 1)) return true;
    // cancelPending drops only an unposted row; a stored row stays as it was.
    cancelPending(s);
    return false;
}

bool IngredientPriceEntered(TDataModule1& dm, int row) {
    DbTable& s = dm.DBTable_CyBaseS;
    MarkDishLibraryChanged();
    // The price is recalculated only when the row has both a unit price and an amount.
    if (!fieldText(s, Field::UnitPrice).isEmpty() && !fieldText(s, Field::Amount).isEmpty()) RecalcDishPrice(dm);
    // With 3 records, row 1 gives 2 < 3 and returns false. Row 2 gives 3, so a new row is appended
    // and true is returned.
    if (row + 1 < s.RecordCount()) return false;
    s.Append();
    return true;
}

bool SetIngredientAmount(TDataModule1& dm, int row, double grams) {
    DbTable& s = dm.DBTable_CyBaseS;
    // A grid row beyond the records returns false instead of moving the table.
    if (row < 0 || row >= s.RecordCount()) return false;
    s.setRecNo(row + 1);
    s.Edit();
    // One decimal is kept, so 12.34 grams is stored as 12.3.
    s.FieldByName(Field::Amount).setAsFloat(RoundToDecimals(1, grams));
    s.Post();
    RecalcIngredientRow(dm);
    return true;
}

void AppendIngredientRow(TDataModule1& dm) {
    DbTable& s = dm.DBTable_CyBaseS;
    if (s.State() != DbState::Insert) s.Append();
}

void DeleteCurrentIngredient(TDataModule1& dm) {
    DbTable& s = dm.DBTable_CyBaseS;
    if (!s.Active()) return;
    // As with dishes, a row without a food is only dropped. Only deleting a stored row with a food
    // marks the library changed.
    if (fieldText(s, Field::Ingredient).isEmpty()) {
        dropUnnamedRow(s);
    } else {
        // A pending edit is posted first, so Delete acts on a browsed, stored row.
        if (s.State() != DbState::Browse) s.Post();
        s.Delete();
        MarkDishLibraryChanged();
    }
    // Totals are recomputed in both branches, after whichever removal happened.
    dm.RecalcDishTotals();
}

// --- Texts -------------------------------------------------------------------------------

bool StoreDishTexts(TDataModule1& dm, const DishTextValues& texts) {
    DbTable& t = dm.DBTable_CyBaseT;
    // The text row is keyed by the dish's Link value. Without one there is nothing to store it
    // under.
    const QString link = fieldText(dm.DBTable_CyBaseM, Field::Link);
    if (!t.Active() || link.isEmpty()) return false;
    bool changed = false;
    // Fields the text table lacks are skipped in both passes. The first pass only compares, so
    // unchanged boxes never put the row into edit state.
    for (const auto& [field, text] : texts)
        if (t.FindField(field) && text != fieldText(t, field)) changed = true;
    if (!changed) return false;
    // An empty filtered text table means the dish has no text row yet, so one is appended;
    // otherwise the current row is edited.
    if (t.IsEmpty())
        t.Append();
    else
        t.Edit();
    // Link is written on edit too, so an appended row belongs to the current dish.
    t.FieldByName(Field::Link).setAsString(link);
    for (const auto& [field, text] : texts)
        if (DbField* f = t.FindField(field)) f->setValue(text.isEmpty() ? QVariant() : QVariant(text));
    t.Post();
    MarkDishLibraryChanged();
    return true;
}

// --- Whole library -----------------------------------------------------------------------

RecomputeStart StartLibraryRecompute(TDataModule1& dm) {
    RunState& rs = runState();
    PostOrCancelPendingRows(dm);
    // Setting both the remembered category and the filter to 16 shows every dish, so the dish
    // count below covers the whole library.
    rs.shown.currentDishCategory = 16;
    FilterDishCategory(16);
    const int dishes = dm.DBTable_CyBaseM.RecordCount();
    // The resume position is capped at the dish count: a stored position of 120 with 90 dishes
    // resumes at 90, so progress never starts past its maximum.
    return {dishes, qMin(dm.libraryRecomputePos, dishes)};
}

void ShowDishCategory(TDataModule1& dm, int category) {
    FilterDishCategory(category);
    // After the filter change, the current row is the category's first dish.
    dm.DBTable_CyBaseM.First();
}
