#pragma once
// Nutrient computation of one food amount: the single place where content per
// 100 g edible part becomes the stored, rounded values of a menu food row, a
// library ingredient row or a dish-sheet row. Also the food lookups by name
// (FoodNameList in record order) and the typed-name search with its pinyin
// initials.
//
// The pure core (ComputeNutrientValues) takes plain values; the routines
// below it work on the data module's tables and runState().
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "plan/PickLists.h"

class DbTable;

inline constexpr int kNutrientCount = 38;
using NutrientVector = std::array<double, kNutrientCount>;

// Write modes of ComputeFoodNutrients.
enum NutrientWriteMode : int {
    MenuFoodRow = 1,        // Y01..Y38, per diner
    LibraryIngredient = 2,  // Y01..Y38, never per diner, energy in kcal
    DishSheetRow = 3,       // Y01..Y27, per diner
};

// The settings one computation uses. Read afresh for each computation (or
// once for a bulk recompute, where nothing can change in between).
struct NutrientSettings {
    int diners = 1;                               // [就餐人数] Int; <= 0 counts as 1
    QString energyUnit = QStringLiteral("Kcal");  // [能量单位] Name
    QString weightKind = QStringLiteral("净重");  // [重量属性] / [输入方式] Name
    bool carbCorrection = true;                   // Options.ini [修正碳水化合物] Int == 1
};

// The settings of the current workspace's settings file and Options.ini.
NutrientSettings ReadNutrientSettings();

// One food record as the computation sees it: the 38 nutrients per 100 g
// edible part in nutrient order (null = no value) and the edible-part text.
struct FoodContent {
    std::array<std::optional<double>, kNutrientCount> content;
    QString sbs;
};

struct NutrientResult {
    bool ok = true;
    NutrientVector values{};
    QString error;  // why the computation stopped (ok false)
};

// The 38 values for `amount` in the unit that `factor` converts to grams,
// each rounded by its class. Mode 2 does not divide by the diners. Under the
// weight basis "毛重" an edible part that is not a whole number fails the
// computation (ok false) as soon as a nutrient has a value.
NutrientResult ComputeNutrientValues(const FoodContent& food, double amount, int factor, int mode,
                                     const NutrientSettings& settings);

// Reads the current record of a food composition table.
FoodContent ReadFoodContent(DbTable& foods);

// Fills the nutrient fields of target's current row from the food record on
// which `foods` stands and posts it. On a failure nothing is written: the
// row's edit is cancelled, a bad edible part is reported through prompter(),
// an engine error goes on to the caller. Returns whether the row was posted.
bool ComputeFoodNutrients(int factor, int mode, double amount, DbTable& target, DbTable& foods,
                          const NutrientSettings& settings);
// The same with the data module's food table and freshly read settings.
bool ComputeFoodNutrients(int factor, int mode, double amount, DbTable& target);

// Recomputes the current row of `rows` (a workspace food table) from its
// 用量 and Name: nothing while 用量 is null; a food missing from the food
// table is reported and the row keeps its values. Refreshes the result pages
// unless a bulk recompute runs. True when the row was recomputed.
bool RecalcFoodRow(DbTable& rows, int factor, const NutrientSettings& settings);
// The same with an explicit food table and its name list.
bool RecalcFoodRow(DbTable& rows, DbTable& foods, const QStringList& foodNames, int factor,
                   const NutrientSettings& settings);
// RecalcFoodRow without the refresh: the row computed and posted.
bool ComputeFoodRow(DbTable& rows, DbTable& foods, const QStringList& foodNames, int factor,
                    const NutrientSettings& settings);

// The weight unit name ("g", "kg", "两", "斤") to its factor, then
// RecalcCurrentFoodByFactor. Empty: a message and nothing more; unknown:
// nothing. Always true (callers test it).
bool RecalcCurrentFood(const QString& weightUnitName);
// Recomputes the current row of DBTable_CY0.
void RecalcCurrentFoodByFactor(int factor);

// Positions DBTable_SWCF on the food of that exact name (the list position
// gives the record number; a stale list falls back to a search). A food the
// shipped table has renamed is also found by its former name.
bool LocateFood(const QString& name);
bool LocateFood(DbTable& foods, const QStringList& names, const QString& name);
// LocateFood with the message for a food that is not there.
bool WarnUnknownFood(const QString& name);
// That message alone.
void ShowUnknownFoodMessage(const QString& name);
// Opens the food table from `tableFile` as DBTable_SWCF and rebuilds
// FoodNameList; nothing when the file does not exist.
void LoadFoodNames(const QString& tableFile);
// Rebuilds DishNameList from CYLib/CYBaseM.Dat.
void LoadDishNames();

// The typed-name search of the food grid: true when a food was listed.
bool SearchFoodByText(const QString& text);
// Lists the foods whose name contains `text` and hands the result on
// (target 0 the day's menu, 1 the current library dish).
bool SearchFoodsByName(const QString& text, int target);
// Lists the foods whose names contain any of `names` (in that order).
void SearchFoodsByNames(const QStringList& names);
// Appends a pick-list row (BH, Name, 类别1..3) to `list` for every record of
// `foods` whose 食物名称, or the former name of a renamed food, contains
// `text` as plain text; returns the count.
int AppendFoodsContaining(DbTable& foods, DbTable& list, const QString& text);

// The entries whose leading characters have the pattern's letters as pinyin
// initials ("?" matches any character), in list order.
QStringList MatchNamesByInitials(const QStringList& names, const QString& pattern);
// Initial letter of a GB2312 character (first byte * 256 + second byte);
// 0 for none.
char PinyinInitial(unsigned code);

// What the main window does for these routines; it registers itself.
struct FoodNutrientsView {
    virtual ~FoodNutrientsView() = default;
    virtual void RefreshResultPages() = 0;
    // The pick list window (modal) over DBTable_CX.
    virtual void ShowPickList(const PickListRequest& request) = 0;
    // Enters the listed food into the target (TDataModule1::Page_AddCY).
    virtual void AddListedFood(int target) = 0;
};
// Not owned; nullptr: these calls do nothing.
void setFoodNutrientsView(FoodNutrientsView* view);
FoodNutrientsView* foodNutrientsView();
