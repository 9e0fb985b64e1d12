#pragma once
// The dish library window's table work as commands: adding, naming and
// deleting a dish, its ingredient rows, its texts, its margin and price,
// clearing the library and the whole-library recompute's start and end. The
// window gathers the typed values, calls one command and shows what comes
// back; no window writes a library row itself. Every command works on the
// shared library tables of `dm` (the working copy in Working/), marks the
// library changed when it changed a row, and lets a table error go on to the
// caller's command boundary.
#include <QList>
#include <QString>
#include <optional>
#include <utility>

class TDataModule1;

// --- Dishes -------------------------------------------------------------------------

// The name of the current dish (empty without one, or while a new row waits for its name).
QString CurrentDishName(TDataModule1& dm);
// The food of the current ingredient row (empty without one).
QString CurrentIngredientFood(TDataModule1& dm);

// Why no dish can be added to `category` ("全部菜肴" shows every category); empty when it can.
QString NewDishRefusal(int category);
// "添加菜肴" before its row: pending rows posted, the dish view on
// `category`, the ingredient and text views emptied. False (nothing touched)
// when NewDishRefusal says why not.
bool StartNewDish(TDataModule1& dm, int category);
// A new dish row waiting for its name, unless one waits already. The window
// appends it once its grid has the focus: an open ingredient editor hands
// over its value first.
void AppendDishRow(TDataModule1& dm);

enum class DishNameOutcome {
    Named,      // the name stands: the row is posted, its text row linked
    Unfit,      // a line break or control character: refused, the new or renamed row cancelled
    Duplicate,  // a dish of the category, or ingredient rows of any, hold that name (said): the row cancelled
    Empty,      // no name: the row cancelled
};
struct DishNameResult {
    DishNameOutcome outcome = DishNameOutcome::Named;
    QString message;  // what the window says: a warning (Unfit), a notice (Empty), else empty
};
// The typed name of the current dish row confirmed (`newDish`: the row
// "添加菜肴" appended). A name that differs goes through the data module's
// rename, which links the dish's rows to it or refuses it (Duplicate).
DishNameResult ConfirmDishName(TDataModule1& dm, const QString& typed, bool newDish);

// Deletes the current dish with every ingredient and text row; a row without
// a name (a new one) is dropped. The window asks first for a named dish.
void DeleteCurrentDish(TDataModule1& dm);

// The dish and ingredient views show the whole library; true when it holds a dish.
bool ShowWholeDishLibrary(TDataModule1& dm);
// Empties the working library's files, reopens its tables and forgets its file name.
void ClearWorkingDishLibrary(TDataModule1& dm);

// --- Margin and price ------------------------------------------------------------------

// The typed margin (a whole number, anything else none) stored for the
// current dish and its price computed again; the price to show, or nothing
// when there is no named dish.
std::optional<QString> SetDishMargin(TDataModule1& dm, const QString& typed);

// --- Ingredient rows -------------------------------------------------------------------

// The food cell's typed name looked up at grid row `row`: the foods found go
// to the pick list or straight into the row; true when one was entered. A
// name that found nothing drops the row it was typed into.
bool SearchIngredient(TDataModule1& dm, int row, const QString& text);

// A price entered in row `row`: the dish's price computed again when the row
// has an amount; after the last row a new one is appended for the next food
// (true), else the next row's amount comes next.
bool IngredientPriceEntered(TDataModule1& dm, int row);

// The amount of row `row` set to `grams` (one decimal) and the row and the
// dish computed again; false when the row is gone.
bool SetIngredientAmount(TDataModule1& dm, int row, double grams);

// A new ingredient row waiting for its food, unless one waits already.
void AppendIngredientRow(TDataModule1& dm);

// Deletes the current ingredient row (a row without a food is dropped) and
// totals the dish again. The window asks first for a row with a food.
void DeleteCurrentIngredient(TDataModule1& dm);

// --- Texts -------------------------------------------------------------------------------

// Field of the text table and the text its box shows.
using DishTextValues = QList<std::pair<QString, QString>>;
// The boxes' texts stored in the current dish's text row (appended when it
// has none; an empty box stores no value). False, with nothing written, when
// there is no dish or no box differs from the row.
bool StoreDishTexts(TDataModule1& dm, const DishTextValues& texts);

// --- Whole library -----------------------------------------------------------------------

struct RecomputeStart {
    int dishes = 0;    // the progress maximum
    int position = 0;  // the dish the run resumes at (progress position)
};
// Before "刷新全部菜肴数据": pending rows posted, every category shown.
RecomputeStart StartLibraryRecompute(TDataModule1& dm);
// The dish view on `category` from its first dish.
void ShowDishCategory(TDataModule1& dm, int category);
