/*
 * Recomputes the nutrient values of a workspace's food rows in bulk for its weight unit.
 * RecalcAllRows walks the rows inside one DbBulkWrite with the bulk mark set, and first converts
 * amounts when they were kept in another unit. RecalcDayFoods and RecalcWorkspaceFoods pick the
 * table, get the unit and refresh the result pages once afterwards. The RecalcView registered with
 * setRecalcView opens the settings or applies defaults when the unit is missing.
 * InstallRecalcHooks lets the data module call these routines.
 */
#include "plan/Recalc.h"

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "plan/FoodNutrients.h"
#include "platform/DbTable.h"
#include "platform/KillPoints.h"
#include "platform/Prompter.h"

namespace {

RecalcView* g_view = nullptr;

TDataModule1& dm() {
    TDataModule1* m = DataModule1();
    // Throws instead of handing out a reference to a module that was not created.
    if (!m) throw DbError(QStringLiteral("data module not created"));
    return *m;
}


}  // namespace

void setRecalcView(RecalcView* view) {
    g_view = view;
}

QString RequireWeightUnit() {
    QString unit = ReadWeightUnitName(CurrentDayIniPath());
    if (!unit.isEmpty()) return unit;
    const int answer =
        prompter().message(QString(), QStringLiteral("需进行计算设置，请按下面提示进行：\r\r\r"),
                           MsgIcon::Information, MbYes | MbNo, MbYes);
    // Without a registered view the question is still asked but nothing follows it, and the second
    // read gives the same empty name.
    if (g_view) {
        if (answer == MbYes)
            g_view->OpenOptionsDialog();
        else
            g_view->ApplyDefaultSettings();
    }
    return ReadWeightUnitName(CurrentDayIniPath());
}

namespace {

// The row's amount from `fromFactor` into `toFactor` grams per unit, left in
// the edit buffer for the recompute to post (the amount's own recompute off).
void convertAmount(DbTable& rows, int fromFactor, int toFactor) {
    DbField& amount = rows.FieldByName(Field::Amount);
    // A null amount is left alone and the row does not go into edit.
    if (amount.isNull()) return;
    // The quiet mark keeps setAsFloat from starting the amount's own recompute. The row stays in
    // edit, and RecalcFoodRow or the Post in the loop writes it.
    const BusyScope quiet(BusyMark::AmountRecalcOff);
    rows.Edit();
    amount.setAsFloat(ConvertWeightAmount(amount.asFloat(), fromFactor, toFactor));
}

}  // namespace

int RecalcAllRows(DbTable& rows, DbTable& foods, const QStringList& foodNames, const QString& unit,
                  ProgressSink* bar, const QString& unitBefore) {
    if (unit.isEmpty()) {
        // Once for the whole table, not once per row.
        prompter().message(QString(), QStringLiteral("本次计算出现异常\r原因：重量单位取值为空"),
                           MsgIcon::Information, MbOk, MbOk);
        return 0;
    }
    const int factor = WeightUnitFactor(unit);
    // A unit that WeightUnitFactor gives no positive factor for recomputes nothing and shows no
    // message.
    if (factor <= 0) return 0;
    const int factorBefore = WeightUnitFactor(unitBefore);
    // Amounts are converted only when unitBefore gives a positive factor that differs from the new
    // one. The same unit, or one without a positive factor, leaves the amounts as they are.
    const bool convert = factorBefore > 0 && factorBefore != factor;
    // The settings cannot change during the walk: read them once.
    const NutrientSettings settings = ReadNutrientSettings();
    const int count = rows.RecordCount();
    if (bar) {
        bar->setPosition(0);
        bar->setMaximum(count);
        bar->setVisible(true);
    }
    int done = 0;
    {
        const BusyScope mark(BusyMark::BulkRecalc);
        // Every row's write joins this one transaction. An exception leaves the scope without
        // reaching commit.
        DbBulkWrite tx(rows);
        int k = 0;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            if (bar) bar->setPosition(++k);
            if (convert) convertAmount(rows, factorBefore, factor);
            // done counts only the rows RecalcFoodRow recomputed. A row put in edit only by the
            // conversion is posted in the else branch.
            if (RecalcFoodRow(rows, foods, foodNames, factor, settings))
                ++done;
            else if (rows.State() != DbState::Browse)
                rows.Post();  // a food not in the table keeps its values, its amount converted
        }
        KillPoint("recompute: every row written, not yet committed");
        tx.commit();
    }
    if (bar) bar->setVisible(false);
    return done;
}

int RecalcAllRows(DbTable& rows, const QString& unit, ProgressSink* bar, const QString& unitBefore) {
    return RecalcAllRows(rows, dm().DBTable_SWCF, nameLists().FoodNameList, unit, bar, unitBefore);
}

namespace {

// The result pages refresh once, after the rows are written and the filter is back.
void refreshOnce(int recomputed) {
    if (recomputed > 0)
        if (FoodNutrientsView* v = foodNutrientsView()) v->RefreshResultPages();
}

}  // namespace

void RecalcDayFoods(ProgressSink* bar) {
    const QString unit = RequireWeightUnit();
    DbTable& rows = dm().DBTable_CY0;
    // The filter is cleared so every row of the day is walked. It is put back on success and on
    // failure alike; on failure the bar is also hidden, because RecalcAllRows hides it only at its
    // end.
    const DbFilter saved = rows.filter();
    rows.clearFilter();
    int done = 0;
    try {
        done = RecalcAllRows(rows, unit, bar);
    } catch (...) {
        if (bar) bar->setVisible(false);
        rows.setFilter(saved);
        throw;
    }
    rows.setFilter(saved);
    refreshOnce(done);
}

void RecalcWorkspaceFoods(ProgressSink* bar, const QString& unitBefore) {
    QString unit = ReadWeightUnitName(CurrentDayIniPath());
    // Unlike RecalcDayFoods this does not ask the user: a missing unit takes the defaults and is
    // read again. If it is still empty, RecalcAllRows reports it.
    if (unit.isEmpty()) {
        if (g_view) g_view->ApplyDefaultSettings();
        unit = ReadWeightUnitName(CurrentDayIniPath());
    }
    TDataModule1& m = dm();
    DbTable* rows = &m.DBTable_CY7;
    // The summary tab recomputes its own table CY7. Any other tab first clears the day filters and
    // recomputes all of CY0.
    if (!shownDay().onSummary()) {
        ClearDayFilters();
        rows = &m.DBTable_CY0;
    }
    int done = 0;
    try {
        done = RecalcAllRows(*rows, unit, bar, unitBefore);
    } catch (...) {
        if (bar) bar->setVisible(false);
        throw;
    }
    refreshOnce(done);
}

void InstallRecalcHooks(TDataModule1& module) {
    module.RecalcCurrentFood = [](const QString& unit) { return RecalcCurrentFood(unit); };
    module.RequireWeightUnit = [] { return RequireWeightUnit(); };
    module.RecalcDayFoods = [](ProgressSink* bar) { RecalcDayFoods(bar); };
}
