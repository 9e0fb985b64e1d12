#pragma once
// The pick list of the name searches: when a typed food or dish name matches
// several entries, the matches stand in DBTable_CX (SdbFile/ListCx.dat) and
// the user chooses one. The search that fills the list says what it holds and
// where the chosen row goes (PickListRequest).
#include <QString>

class DbTable;

enum PickListKind : int { PickFoods = 1, PickDishes = 2 };
enum PickListTarget : int {
    PickIntoDay = 0,              // the food into the shown day's menu
    PickIntoLibraryDish = 1,      // the food into the current library dish
    PickLibraryDishIntoMeal = 2,  // the library dish into the current meal
};

// What a search asks of the pick list window.
struct PickListRequest {
    PickListKind kind = PickFoods;
    PickListTarget target = PickIntoDay;
};

// The window caption of a kind: "选择食物" (foods), "选择菜肴" (dishes).
QString PickListCaption(int kind);

// The scale factor of a picked library dish: 1 (the library amounts) when
// Options.ini [CYBase] XZZL (default 1) is 1, else 0 (scaled to the set total).
double PickedDishFactor();

// Enters row recNo (1-based) of `list` into `target`: a
// library dish replaces the current dish row of the meal, a food goes through
// TDataModule1::Page_AddCY. The shown workspace's record positions are kept
// and put back afterwards. False when nothing was entered (no such row, or a
// dish the library tables cannot be opened for, which is said). Table errors
// go on to the caller.
bool EnterPickedRow(DbTable& list, int recNo, PickListTarget target);
