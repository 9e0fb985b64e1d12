#include "plan/MoveFood.h"

#include <algorithm>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Workspaces.h"
#include "plan/PlanGrids.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"

namespace {


// A second component on the file of `t`: reading or writing through it
// leaves the filter, the row and the state of `t` alone (it still sees the
// posts).
void openBeside(DbTable& t, DbTable& beside) {
    beside.setFolder(t.folder());
    beside.setTableName(t.tableName());
    beside.Open();
}

DbSession* sessionOf() {
    TDataModule1* d = DataModule1();
    return d ? &d->DBISAMSession1 : nullptr;
}

}  // namespace

const QStringList& MoveTreeMeals() {
    static const QStringList meals = {QStringLiteral("早餐"),   QStringLiteral("午餐"),
                                      QStringLiteral("晚餐"),   QStringLiteral("早加餐"),
                                      QStringLiteral("午加餐"), QStringLiteral("晚加餐")};
    return meals;
}

QList<MoveTreeMeal> BuildMoveTree(DbTable& dishes, const std::optional<QString>& leaveOutLink) {
    QList<MoveTreeMeal> tree;
    for (int i = 0; i < MoveTreeMeals().size(); ++i) tree.append({MoveTreeMeals()[i], std::min(i, 3), {}});
    DbTable all(nullptr, sessionOf());
    openBeside(dishes, all);
    DbField& name = all.FieldByName(Field::DishName);
    DbField& meal = all.FieldByName(Field::Meal);
    DbField& link = all.FieldByName(Field::Link);
    for (all.First(); !all.Eof(); all.Next()) {
        if (name.isNull()) continue;
        const qsizetype at = MoveTreeMeals().indexOf(meal.asString());
        if (at < 0) continue;
        MoveTreeDish dish{name.asString(), link.asString()};
        if (dish.link.isEmpty()) dish.link = meal.asString() + dish.name;
        if (leaveOutLink && dish.link == *leaveOutLink) continue;
        tree[at].dishes.append(dish);
    }
    return tree;
}

std::optional<MoveFoodSource> MoveFoodAt(DbTable& foods, int viewRow) {
    if (!foods.Active()) return std::nullopt;
    if (viewRow < 0) viewRow = foods.RecNo() - 1;
    // The row is taken before a pending insert goes: that moves the cursor.
    const std::vector<qint64> before = foods.viewIds();
    if (viewRow < 0 || viewRow >= int(before.size())) return std::nullopt;
    const qint64 id = before[size_t(viewRow)];
    if (foods.State() == DbState::Insert && foods.FieldByName(Field::Name).asString().isEmpty())
        foods.Cancel();
    if (foods.State() != DbState::Browse) foods.Post();
    const QVariant name = foods.valueById(id, foods.FieldByName(Field::Name).index());
    const QVariant meal = foods.valueById(id, foods.FieldByName(Field::Meal).index());
    if (name.isNull() && meal.isNull()) return std::nullopt;
    return MoveFoodSource{id, name.toString(), meal.toString()};
}

MoveFoodResult MoveFoodToDish(DbTable& foods, const MoveFoodSource& food, const QString& targetMeal,
                              const MoveTreeDish& target) {
    if (targetMeal == food.meal) {
        prompter().message(QString(), QStringLiteral("不能将食物转移到当前餐别中。"), MsgIcon::Information,
                           MbOk, MbOk);
        return MoveFoodResult::SameMeal;
    }
    {
        // The row is found by its id in the whole file, whatever the grid's
        // component shows; a failed post leaves nothing behind.
        DbTable row(nullptr, sessionOf());
        openBeside(foods, row);
        const std::vector<qint64>& ids = row.viewIds();
        const auto it = std::find(ids.begin(), ids.end(), food.id);
        if (it == ids.end()) return MoveFoodResult::Gone;
        row.setRecNo(int(it - ids.begin()) + 1);
        row.Edit();
        row.FieldByName(Field::Link).setAsString(target.link);
        row.FieldByName(Field::Meal).setAsString(targetMeal);
        try {
            row.Post();
        } catch (...) {
            row.Cancel();
            throw;
        }
    }
    // Rewrites the day grouped by meal and shows the whole day again, its
    // result pages refreshed.
    ReloadCurrentDay();
    MarkShownDayChanged();
    return MoveFoodResult::Moved;
}
