#include "plan/AmountEntry.h"

#include <utility>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"
#include "plan/DaySums.h"
#include "plan/FoodNutrients.h"
#include "plan/Recalc.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"

namespace {

// The field's change handler is the way other writers of an amount start
// the computation; here the command does that itself, so the handler stays
// out of this one write.
void setWithoutHandler(DbField& field, const QVariant& value) {
    struct Restore {
        DbField& f;
        std::function<void(DbField&)> handler;
        ~Restore() { f.OnChange = std::move(handler); }
    } restore{field, std::exchange(field.OnChange, nullptr)};
    field.setValue(value);
}

void info(const QString& text) {
    prompter().message(QStringLiteral("提示"), text, MsgIcon::Information, MbOk, MbOk);
}

// The row's nutrients for its amount; false when they were not computed
// (no amount, no weight unit, a food the table does not hold).
bool computeRow(TDataModule1& day, DbTable& rows) {
    const QString unit = RequireWeightUnit();
    if (unit.isEmpty()) {
        prompter().message(QString(), QStringLiteral("本次计算出现异常\r原因：重量单位取值为空"),
                           MsgIcon::Information, MbOk, MbOk);
        return false;
    }
    const int factor = WeightUnitFactor(unit);
    if (factor <= 0) return false;
    return ComputeFoodRow(rows, day.DBTable_SWCF, nameLists().FoodNameList, factor, ReadNutrientSettings());
}

}  // namespace

AmountEntry EnterAmount(TDataModule1& day, int row, const QVariant& amount, const AmountPages& pages) {
    AmountEntry out;
    RunState& rs = runState();
    DbTable& rows = day.DBTable_CY0;
    if (rs.shown.onSummary() || !rows.Active() || rows.ChangingRows()) return out;
    if (rows.currentRow() != row || rows.State() == DbState::Browse) {
        if (row >= rows.RecordCount()) return out;
        rows.setRecNo(row + 1);
        if (rows.currentRow() != row) return out;
    }
    DayRowChange sums;
    bool named = false;
    try {
        rows.Edit();
        setWithoutHandler(rows.FieldByName(Field::Amount), amount);
        named = !rows.FieldByName(Field::Name).asString().isEmpty();
        if (named) out.computed = computeRow(day, rows);
        if (rows.State() != DbState::Browse) rows.Post();
    } catch (...) {
        // No half amount and no row left in edit.
        try {
            if (rows.State() != DbState::Browse) rows.Cancel();
        } catch (const DbError&) {
        }
        throw;
    }
    sums.done();
    out.written = true;
    if (!named) {
        info(dataModuleView().FoodGridColumnTitle(0) + QStringLiteral("不能空缺！"));
        return out;
    }
    day.AmountEntered();
    out.moveOn = true;
    out.recNo = row + 1;
    out.keptPages = out.computed && pages.planPage && !rs.config.labelMode();
    return out;
}
