/*
 * Stores the dish shown on the current day into the dish library as a new library dish.
 * StoreCurrentDish checks the dish, its category and the weight unit, then takes four steps:
 * computeShownDish sums the dish's food rows through ComputeLibraryDish; openLibraryForStore opens
 * the CYLib tables and creates missing ones; writeToLibrary appends the dish row, its ingredient
 * rows and a name row, each table in its own bulk write. CyBaseM and CyBaseS are closed again on
 * every path once they have been opened. After a store, dish names are reloaded so that the new
 * dish can be found.
 */
#include "plan/StoreDish.h"

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"

namespace {

TDataModule1& dm() {
    return *DataModule1();
}

// Creates a missing library table in its layout, so that a program folder
// without a library can still take its first dish.
void createWhenMissing(DbTable& t, const QString& name, const TableLayout& layout) {
    // The table is always closed and pointed at CYLib/ and its file name, even when the file
    // exists. Only a missing file gets the layout and is created.
    t.Close();
    t.setFolder(QStringLiteral("CYLib/"));
    t.setTableName(name);
    if (t.Exists()) return;
    applyLayout(t, layout);
    t.CreateTable();
}

void closeLibrary() {
    dm().DBTable_CyBaseM.Close();
    dm().DBTable_CyBaseS.Close();
}

}  // namespace

LibraryDish ComputeLibraryDish(DbTable& planFoods, DbTable& foods, const QStringList& foodNames, int factor,
                               const NutrientSettings& daySettings) {
    LibraryDish dish;
    // Copies the day settings but with one diner and Kcal, so the library dish holds one person's
    // values in kilocalories.
    NutrientSettings s = daySettings;
    s.diners = 1;
    s.energyUnit = QStringLiteral("Kcal");
    // The caller's record position is restored after the walk.
    const int keep = planFoods.RecNo();
    for (planFoods.First(); !planFoods.Eof(); planFoods.Next()) {
        LibraryIngredientRow row;
        row.code = planFoods.FieldByName(Field::Code).asString();
        row.name = planFoods.FieldByName(Field::Name).asString();
        row.foodKind = planFoods.FieldByName(Field::Category).asString();
        const std::optional<double> amount = planFoods.FieldByName(Field::Amount).optFloat();
        // A row without an amount is still kept as an ingredient, but it has no grams or values
        // and adds nothing to the sums.
        if (amount) {
            // The first unknown food or failed computation stops the walk. dish.rows then holds
            // only the rows before it, and the outcome tells the caller not to store.
            if (!LocateFood(foods, foodNames, row.name)) {
                dish.outcome = StoreDishOutcome::UnknownFood;
                dish.why = row.name;
                break;
            }
            const NutrientResult r =
                ComputeNutrientValues(ReadFoodContent(foods), *amount, factor, LibraryIngredient, s);
            if (!r.ok) {
                dish.outcome = StoreDishOutcome::ComputeFailed;
                dish.why = r.error;
                break;
            }
            // Amounts are in the day's unit, so grams = amount × factor, rounded to 4 decimals.
            // For example, 2.5 with a factor of 50 gives 125 grams.
            const double grams = RoundToDecimals(4, *amount * factor);
            row.grams = grams;
            row.values = r.values;
            dish.total += grams;
            for (int k = 0; k < kNutrientCount; ++k) dish.sums[size_t(k)] += r.values[size_t(k)];
        }
        dish.rows.push_back(row);
    }
    planFoods.setRecNo(keep);
    // Sums of rounded values: cut the binary noise, not the values.
    dish.total = RoundToDecimals(4, dish.total);
    for (double& v : dish.sums) v = RoundToDecimals(4, v);
    return dish;
}

namespace {

QString storeTitle() {
    return QStringLiteral("运行提示");
}

// The day's weight unit as a factor of grams; none is said.
int dayWeightFactor() {
    const int factor = WeightUnitFactor(ReadWeightUnitName(CurrentDayIniPath()));
    if (factor <= 0)
        prompter().message(QString(), QStringLiteral("本次计算出现异常\r原因：重量单位取值为空"),
                           MsgIcon::Information, MbOk, MbOk);
    return factor;
}

// The shown dish's rows and sums; an unknown food or a failed computation is said.
LibraryDish computeShownDish(int factor) {
    TDataModule1& d = dm();
    DbTable& planFoods = d.DBTable_CY0;
    // A row being typed is posted; the grid's untouched row waiting for the
    // next food goes, as when the grid leaves it.
    if (planFoods.State() != DbState::Browse) {
        if (planFoods.Modified())
            planFoods.Post();
        else
            planFoods.Cancel();
    }
    // FilterFoodsByDish runs first, so the walk covers only the rows this filter leaves visible.
    FilterFoodsByDish();
    const LibraryDish dish =
        ComputeLibraryDish(planFoods, d.DBTable_SWCF, runState().names.FoodNameList, factor, ReadNutrientSettings());
    // Both messages are shown here; the caller only gets the outcome.
    if (dish.outcome == StoreDishOutcome::UnknownFood)
        ShowUnknownFoodMessage(dish.why);
    else if (dish.outcome == StoreDishOutcome::ComputeFailed)
        prompter().message(QString(), dish.why, MsgIcon::Critical, MbOk, MbOk);
    return dish;
}

// The library tables, each created when missing; closed again and said when
// they cannot be opened.
bool openLibraryForStore() {
    TDataModule1& d = dm();
    bool opened = false;
    try {
        // When the CYLib folder cannot be ensured, opened stays false and the failure path runs.
        if (EnsureSubfolder(QStringLiteral("CYLib"))) {
            createWhenMissing(d.DBTable_CyBaseM, QStringLiteral("CYBaseM.dat"), CYBaseMTable());
            createWhenMissing(d.DBTable_CyBaseS, QStringLiteral("CYBaseS.dat"), CYBaseSTable());
            createWhenMissing(d.DBTable_CyBaseT, QStringLiteral("CYBaseT.dat"), CYBaseTTable());
            opened = OpenCyLibFiles(QStringLiteral("CYBaseM.dat"), QStringLiteral("CYBaseS.dat"),
                                    QStringLiteral("CYBaseT.dat"));
        }
    } catch (const DbError&) {
        // A DbError while creating or opening counts as not opened. Other exceptions go on to the
        // caller.
        opened = false;
    }
    if (!opened) {
        closeLibrary();
        prompter().message(storeTitle(), QStringLiteral("菜肴库打开失败(E062)"), MsgIcon::Critical, MbOk, MbOk);
    }
    return opened;
}

void appendDishRow(DbTable& m, const QString& name, const QString& numberText, const QString& link,
                   const LibraryDish& dish) {
    m.Append();
    m.FieldByName(Field::Name).setAsString(name);
    m.FieldByName(Field::Category).setAsString(numberText);
    m.FieldByName(Field::Link).setAsString(link);
    for (int k = 0; k < kNutrientCount; ++k) m.FieldByName(nutrientFieldName(k + 1)).setAsFloat(dish.sums[size_t(k)]);
    m.FieldByName(Field::Total).setAsFloat(dish.total);
    m.FieldByName(Field::Margin).setAsInteger(45);
    m.Post();
}

void appendIngredientRows(DbTable& s, const QString& numberText, const QString& link, const LibraryDish& dish) {
    for (const LibraryIngredientRow& row : dish.rows) {
        s.Append();
        s.FieldByName(Field::Code).setAsString(row.code);
        s.FieldByName(Field::Ingredient).setAsString(row.name);
        // A row without an amount is written without grams or nutrient values, so those fields
        // stay empty.
        if (!row.grams.isNull()) s.FieldByName(Field::Amount).setValue(row.grams);
        if (row.values)
            for (int k = 0; k < kNutrientCount; ++k)
                s.FieldByName(nutrientFieldName(k + 1)).setAsFloat((*row.values)[size_t(k)]);
        s.FieldByName(Field::Category).setAsString(numberText);
        s.FieldByName(Field::Group3).setAsString(row.foodKind);
        s.FieldByName(Field::Link).setAsString(link);
        s.Post();
    }
}

void appendNameRow(DbTable& names, const QString& name, const QString& numberText, const LibraryDish& dish) {
    names.Append();
    names.FieldByName(Field::Name).setAsString(name);
    names.FieldByName(Field::Category).setAsString(numberText);
    names.FieldByName(Field::Total).setAsFloat(dish.total);
    names.Post();
}

// Into the open library unless a dish of that name is there already; an
// error leaves no row half written and the library closed.
StoreDishOutcome writeToLibrary(const QString& name, const QString& numberText, const LibraryDish& dish) {
    TDataModule1& d = dm();
    DbTable& m = d.DBTable_CyBaseM;
    DbTable& s = d.DBTable_CyBaseS;
    try {
        m.clearFilter();
        // The search runs with the filter cleared, so a dish of the same name in any category
        // blocks the store. The message names that dish's category.
        if (m.Locate(DbFilter::Equal(Field::Name, name))) {
            const QString caption = CategoryCaptionOf(m.FieldByName(Field::Category).asString());
            closeLibrary();
            prompter().message(storeTitle(),
                               QStringLiteral("在“") + caption +
                                   QStringLiteral("”中，已有同名菜肴，不能重复存入。"),
                               MsgIcon::Warning, MbOk, MbOk);
            return StoreDishOutcome::Duplicate;
        }
        s.clearFilter();
        OpenUserCYName();
        DbTable& names = d.DBTable_CYName;
        if (!names.Active()) throw DbError(QStringLiteral("UserCYName.Dat cannot be opened"));
        // Category number 12 and a dish named A give the link "12A". It is written to the dish row
        // and to each ingredient row.
        const QString link = numberText + name;
        // All three files or none.
        DbBulkWrite mWrite(m), sWrite(s), nWrite(names);
        appendDishRow(m, name, numberText, link, dish);
        appendIngredientRows(s, numberText, link, dish);
        appendNameRow(names, name, numberText, dish);
        mWrite.commit();
        sWrite.commit();
        nWrite.commit();
    } catch (...) {
        // Rows left in edit in the dish or ingredient table are cancelled before the library is
        // closed, and the error is rethrown.
        for (DbTable* t : {&m, &s})
            if (t->Active() && t->State() != DbState::Browse) t->Cancel();
        closeLibrary();
        throw;
    }
    return StoreDishOutcome::Stored;
}

}  // namespace

StoreDishOutcome StoreCurrentDish(const QString& categoryCaption) {
    RunState& rs = runState();
    DbTable& dishes = dm().DBTable_MCY0;
    // Nothing is stored on the summary tab or when there is no dish row.
    if (rs.shown.onSummary() || !dishes.Active() || dishes.IsEmpty()) return StoreDishOutcome::NoDish;
    // A pending edit of the dish row is posted, so the name read next is the typed one. A name
    // that is blank after trimming gives NoDish.
    if (dishes.State() != DbState::Browse) dishes.Post();
    const QString name = dishes.FieldByName(Field::DishName).asString().trimmed();
    if (name.isEmpty()) return StoreDishOutcome::NoDish;

    const int number = CategoryIndexOf(categoryCaption);
    if (number < 0) return StoreDishOutcome::NoCategory;
    // The category number is kept in run state before the weight unit check, so it stays set even
    // when the store stops later.
    rs.shown.currentDishCategory = number;
    const int factor = dayWeightFactor();
    if (factor <= 0) return StoreDishOutcome::NoWeightUnit;

    const LibraryDish dish = computeShownDish(factor);
    if (dish.outcome != StoreDishOutcome::Stored) return dish.outcome;
    if (!openLibraryForStore()) return StoreDishOutcome::LibraryClosed;
    // The category number is written as text; category 7 is stored as "7".
    const StoreDishOutcome written = writeToLibrary(name, QString::number(number), dish);
    if (written != StoreDishOutcome::Stored) return written;
    closeLibrary();
    // The typed-name search of dish names finds the new dish at once.
    LoadDishNames();
    // CyBaseM is closed once more, so a successful store ends with it closed whatever
    // LoadDishNames did with it.
    dm().DBTable_CyBaseM.Close();
    prompter().message(storeTitle(), QStringLiteral("操作完成。"), MsgIcon::Information, MbOk, MbOk);
    return StoreDishOutcome::Stored;
}
