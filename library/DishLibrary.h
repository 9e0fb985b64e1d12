#pragma once
// The dish library window's rules without widgets: the change state, the
// category buttons and status text, the values per standard weight, the
// price, the recompute of one ingredient row, of one dish and of the whole
// library, and the row work behind adding, deleting and clearing dishes. The
// window (library/ui/TForm_CYBase) gathers input, calls these and shows the
// result. Every routine works on the shared library tables of DataModule1()
// (the working copy in Working/).
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class DbTable;
struct RoundingTable;
class TDataModule1;

// --- Change state (windowMessages().dishNameState) -------------------------------------

enum DishLibraryState : int { DishLibChanged = 0, DishLibUnchanged = 2, DishLibNewWithoutFile = 3 };
int DishLibraryChangeState();
void SetDishLibraryChangeState(int state);
inline void MarkDishLibraryChanged() {
    SetDishLibraryChangeState(DishLibChanged);
}

// --- Categories ------------------------------------------------------------------

struct CategoryButtons {
    QStringList captions;  // 16 entries, category n at index n (empty ones kept)
    QList<int> shown;      // category numbers of the buttons, packed without gaps
    bool missing = false;  // no category file
};
// Reads sections "1".."16" of the category file at `path`.
CategoryButtons ReadCategoryButtons(const QString& path);
// Status panel 1 of the category page for the current view.
QString CategoryStatusText(int category, const QStringList& captions, int count);

// --- Standard weight and the values per standard weight ------------------------------

// The standard weight as typed: whole numbers of 1 or more; anything else none.
std::optional<int> ParseStandardWeight(const QString& text);
// 100 in nutrition-label mode, else [CYBase] CYZL when it is a valid standard weight, else 100.
int ReadStandardWeight();
// Decimals of nutrient n (1..38) per standard weight, by DishPerStandardWeightRounding.
int PerStandardWeightDecimals(int nutrient);
// The text of one column: "0" for a total of 0 or less, else standardWeight /
// total × value rounded; energy converted from the stored kcal into `energyUnit`.
QString PerStandardWeightText(int nutrient, double value, double total, int standardWeight,
                              const QString& energyUnit = QStringLiteral("Kcal"));
// Every nutrient of the current dish row; a column without a value (or a
// dish without 总量) is nullopt: the panel shows it empty.
std::array<std::optional<QString>, 38> DishPerStandardWeight(
    DbTable& dishes, int standardWeight, const QString& energyUnit = QStringLiteral("Kcal"));

// --- Energy -------------------------------------------------------------------------------
// The library keeps energy in kcal, the food table's unit, whatever a day
// shows; its window and Excel export show it in the unit of their heading.

// [能量单位] Name of Options.ini: "Kcal", "kJ" or "Mj" ("Kcal" when empty).
QString DishLibraryEnergyUnit();
// A value of nutrient n computed from the stored values, rounded by `table`;
// energy converted from kcal into `energyUnit` first, megajoules to two decimals.
QString LibraryValueText(const RoundingTable& table, int nutrient, double value, const QString& energyUnit);
// A stored value as the library's outputs show it: as stored, but energy in
// `energyUnit` (kJ whole numbers, halves to even; megajoules two decimals).
QString StoredValueText(int nutrient, double value, const QString& energyUnit);

// --- Texts of a dish --------------------------------------------------------------------------

// GBK bytes the text field `field` of a dish keeps: its size in the open
// text table (else in the layout the program creates); the memo 做法 takes
// what its box has always promised. 0 for no such field.
int DishTextCapacity(TDataModule1& dm, const QString& field);
inline constexpr int kDishMemoTextBytes = 250;
// The hint of a text box of that capacity: "可记录N个汉字（M个字符）".
QString DishTextCapacityHint(int bytes);
// What the window says when typed or pasted text did not fit.
QString DishTextCutText(int bytes);
// Whether a dish name is one line without control or format characters (the food names' rule).
bool DishNameFits(const QString& name);
// What the window says when a typed dish name does not fit.
QString DishNameRefusedText();

// --- Price ---------------------------------------------------------------------------

// 售价 of the window: cost (yuan·g/kg) / 1000 / (1 − margin / 100) to two
// decimals; empty when the margin is 100 % or more.
QString WindowDishPriceText(double cost, int margin);
// Posts pending edits, sums 单价 × 用量 of the dish's rows and writes 售价
// (empty when 毛利率 is empty); false without a dish.
bool RecalcDishPrice(TDataModule1& dm);

// --- Rows of the current dish ------------------------------------------------------------

// The ingredient and text tables filtered to the current dish (an empty key: empty views).
void FilterDishDetails(TDataModule1& dm);
// Posts pending edits of the three library tables, or cancels an ingredient
// row that holds no food yet.
void PostOrCancelPendingRows(TDataModule1& dm);
// Recomputes the current ingredient row and the dish totals; messages for a
// row without a food and for an unknown food; a table error is reported and
// returns false. True when the row was recomputed.
bool RecalcIngredientRow(TDataModule1& dm);
// Every ingredient row of the current dish whose food is found, from the food
// table; the dish totals are not recomputed.
void RecalcDishIngredients(TDataModule1& dm);
// The text row of the current dish after its name was confirmed: appended for
// a new dish, the current one (or a new one) for a renamed dish.
void LinkDishTextRow(TDataModule1& dm, bool newDish);
// The category of the current dish row: its own 类别, else (a new row) the category shown.
int DishOwnCategory(DbTable& dishes);
// Whether the link key of `name` in `category` is taken by a dish other than
// the current row of the dish table (by its key, or by its name and 类别), or
// by ingredient or text rows left without a dish: one key must never stand
// for two dishes, or they would share their rows.
bool DishKeyTaken(TDataModule1& dm, int category, const QString& name);
// Deletes every ingredient and text row of the current dish, then the dish row.
void DeleteDishRows(TDataModule1& dm);

// The quick ingredient entry: the food of that name into the current dish
// (replacing the current row when `replace`). A name the food table does not
// hold is reported, touches no row and returns false.
bool EnterQuickIngredient(TDataModule1& dm, const QString& name, bool replace);

// --- Whole library -----------------------------------------------------------------------

struct RecomputeRun {
    int dishes = 0;          // progress maximum
    int position = 0;        // progress position at the end
    bool completed = false;  // every dish from the start row done
};
// Recomputes every ingredient row of every dish from dm.libraryRecomputePos
// on. A row that fails stops the walk and keeps its dish as the next start;
// a completed walk returns the start to the first dish. `progress` gets the
// progress position after each dish and the ingredient count after each row.
RecomputeRun RecomputeWholeLibrary(TDataModule1& dm,
                                   const std::function<void(int parent, int sub)>& progress = {});
