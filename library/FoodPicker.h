#pragma once
// The two food pickers without widgets: the category tree, the name search
// and the recent foods of the food entry window, and where a picked food
// goes by its target (plan/FoodEntry.h): the current meal, its quick list, the
// ingredients of the current library dish (always, for the ingredient
// picker), the dish-sheet row.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "plan/FoodEntry.h"

class DbTable;
class TDataModule1;

// LibraryDish: the food `foods` stands on becomes an ingredient of the current
// dish of `dishes`: the current row when `replace`, the dish's only row when
// it has no name yet, else a new row. A row with amount and price is
// computed at once (then `recalcTotals`). True when a row was written.
bool EnterIngredient(DbTable& foods, DbTable& dishes, DbTable& ingredients, bool replace,
                     const std::function<void()>& recalcTotals);
// DishSheet: the food's name into the current dish-sheet row; an empty sheet
// shows "菜肴库编辑库没有初始化".
bool EnterSheetFood(DbTable& foods, DbTable& sheet);

class FoodPicker {
public:
    enum Kind { General, Ingredient };  // TForm_SWIn, TForm_CYswIn
    FoodPicker(Kind kind, TDataModule1& dm, FoodEntryHost& host);
    ~FoodPicker();
    FoodPicker(const FoodPicker&) = delete;
    FoodPicker& operator=(const FoodPicker&) = delete;

    FoodEntry& entry() { return *entry_; }
    const QStringList& rows() const { return entry_->rows(); }
    // The general picker's target, set by its opener (the meal when not).
    void setTarget(PickTarget target) { entry_->setTarget(target); }
    PickTarget target() const;

    // Opening: the recent foods read once, the entry mark set; the food list empty.
    void Show();
    // The foods of a tree node.
    void ListCategory(const FoodTreeNode& node);
    // The search button: an empty text warns; the food table is opened only
    // when it is closed (other windows keep their position).
    bool Search(const QString& text);
    // The next ingredient replaces the dish's current row (the dish library
    // appended one for it) instead of adding one; used up by that entry.
    void setReplaceRow(bool on) { replaceRow_ = on; }
    // Double click / "选定" / "录入": routes the food of this name. True when
    // it became an ingredient of the current library dish.
    bool Pick(const QString& name);
    // Closing: the marks released, the recent foods stored.
    void Close();

private:
    bool ensureFoodsOpen();

    Kind kind_;
    TDataModule1& dm_;
    std::unique_ptr<FoodEntry> entry_;
    std::unique_ptr<DbTable> rank_;
    QStringList recent_;
    bool shown_ = false;
    bool replaceRow_ = false;
};
