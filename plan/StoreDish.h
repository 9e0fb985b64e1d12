#pragma once
// Storing the current plan dish as a new dish of the dish library in CYLib/
// ("存入菜肴库"). The library keeps its own basis whatever the day shows:
// amounts in grams, nutrients of the whole dish in kcal. The plan rows hold
// amounts in the day's weight unit and nutrients per diner in the day's
// energy unit, so every ingredient is recomputed from the food table.
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

#include "plan/FoodNutrients.h"

enum class StoreDishOutcome {
    Stored,
    NoDish,         // no current plan dish, or it has no name
    NoCategory,     // the caption is not in the category file
    NoWeightUnit,   // the day has no weight unit
    UnknownFood,    // an ingredient is missing from the food table
    ComputeFailed,  // the computation refused a food (edible part)
    LibraryClosed,  // E062
    Duplicate,      // a library dish of that name exists
};

// One ingredient of the library dish as it will be stored.
struct LibraryIngredientRow {
    QString code;      // BH
    QString name;      // 原料名称
    QVariant grams;    // 用量 in grams; null when the plan row had none
    QString foodKind;  // 类别3: the plan row's 类别
    std::optional<NutrientVector> values;  // whole dish, kcal; none without an amount
};

// The library dish computed from plan food rows (BH, Name, 用量, 类别),
// before anything is written. `factor` converts the day's weight unit to
// grams; `settings` are the day's (only the weight basis and the
// carbohydrate correction are used: one diner, kcal). Fails with
// UnknownFood or ComputeFailed (and the food's name or the reason in `why`).
struct LibraryDish {
    StoreDishOutcome outcome = StoreDishOutcome::Stored;
    QString why;
    std::vector<LibraryIngredientRow> rows;
    double total = 0;    // 总量, grams
    NutrientVector sums{};  // Y01..Y38 of the whole dish
};
LibraryDish ComputeLibraryDish(DbTable& planFoods, DbTable& foods, const QStringList& foodNames, int factor,
                               const NutrientSettings& settings);

// The whole command on the data module's tables: the current row of
// DBTable_MCY0 with its foods, under the category whose caption is given.
// Shows its own messages ("操作完成。" on success) and rebuilds DishNameList.
// A table error leaves the library as it was and goes on to the caller.
StoreDishOutcome StoreCurrentDish(const QString& categoryCaption);
