#pragma once
// Moving one food row of the shown day into a dish of another meal: the
// meals with their dishes that the move window offers, and the move itself.
//
// The food is remembered as its row, not by name and meal: scrolling the
// dish table filters the foods anew in dish mode, and two rows may carry the
// same food in one meal. Exactly the remembered row moves.
#include <QList>
#include <QString>
#include <optional>

class DbTable;

// The six meals of the move tree, in tree order.
const QStringList& MoveTreeMeals();

struct MoveTreeDish {
    QString name;  // 饭菜名称
    QString link;  // the dish row's own 关联: a food under it stays with it when the day is rewritten
    bool operator==(const MoveTreeDish&) const = default;
};

struct MoveTreeMeal {
    QString meal;
    int image = 0;  // 0 早餐, 1 午餐, 2 晚餐, 3 the snacks
    QList<MoveTreeDish> dishes;
};

// The six meal nodes with every named dish of the file behind `dishes` under
// its meal, in table order; dishes of other meals (the old 加餐) are not
// offered. `leaveOutLink`: the dish current in the dish grid in dish mode,
// which is left out. The file is read through a component of its own, so
// the grid's component keeps its filter and its row.
QList<MoveTreeMeal> BuildMoveTree(DbTable& dishes, const std::optional<QString>& leaveOutLink);

struct MoveFoodSource {
    qint64 id = 0;  // the row in the food table's file
    QString name;
    QString meal;
};

// Row `viewRow` (0-based, as the grid shows it; -1: the table's current row)
// of a workspace food table. A pending edit is posted first, a row being
// inserted without a name is given up. nullopt when that row is not a stored
// one (the blank row waiting for the next food) or the table is closed.
std::optional<MoveFoodSource> MoveFoodAt(DbTable& foods, int viewRow);

enum class MoveFoodResult { Moved, SameMeal, Gone };

// Moves the food row into dish `target` of meal `targetMeal`: its 餐别 and
// 关联 are rewritten, the day is rewritten grouped by meal, the result pages
// refreshed and the day marked changed. A target in the food's own meal is
// refused with "不能将食物转移到当前餐别中。" and nothing changes (SameMeal);
// a row that is no longer there moves nothing (Gone). A failed write raises
// DbError with the day as it was.
MoveFoodResult MoveFoodToDish(DbTable& foods, const MoveFoodSource& food, const QString& targetMeal,
                              const MoveTreeDish& target);
