#pragma once
// The recipe printout of the current dish of the dish library: what it
// prints, taken from the dish row and its ingredient rows as plain data.
#include <QList>
#include <QString>
#include <array>
#include <optional>

class TDataModule1;

struct RecipeRow {
    QString food;    // 原料名称
    QString amount;  // 用量
    QString price;   // 单价
};

struct RecipeNutrient {
    QString caption;  // "能量(kcal)"
    QString value;    // the stored total as its shortest text
};

struct RecipeData {
    QString name;
    QList<RecipeRow> rows;
    QString margin;  // "45(％)"
    QString price;   // "12.5(元)"
    QString total;   // "350(克)"
    // The box "主要营养素含量表": left column first, then the right one.
    std::array<RecipeNutrient, 14> nutrients;
};

// The printout of the current dish of the data module's dish table; nullopt
// when there is no current dish or it has no ingredient rows (nothing is
// printed then).
std::optional<RecipeData> CurrentRecipe(TDataModule1& dm);
