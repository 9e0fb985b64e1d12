#pragma once
// The two food pickers without widgets: the category tree, the name search
// and the recent foods of the food entry window, and where a picked food
// goes by windowMessages().pickTarget: 0 the current meal, 1 its quick list, 2 the
// ingredients of the current library dish, 3 the dish-sheet row.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "plan/FoodEntry.h"

class DbTable;
class TDataModule1;

// Target 2: the food `foods` stands on becomes an ingredient of the current
// dish of `dishes`: the current row when `replace`, the dish's only row when
// it has no name yet, else a new row. A row with amount and price is
// computed at once (then `recalcTotals`). True when a row was written.
bool EnterIngredient(DbTable& foods, DbTable& dishes, DbTable& ingredients, bool replace,
                     const std::function<void()>& recalcTotals);
// Target 3: the food's name into the current dish-sheet row; an empty sheet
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

    // Opening: the recent foods read once, the entry mark set; the food list empty.
    void Show();
    // The foods of a tree node.
    void ListCategory(const FoodTreeNode& node);
    // The search button: an empty text warns; the food table is opened only
    // when it is closed (other windows keep their position).
    bool Search(const QString& text);
    // Double click / "选定" / "录入": routes the food of this name.
    void Pick(const QString& name);
    // Closing: the marks and the pick target back to 0.
    void Close();

private:
    bool ensureFoodsOpen();

    Kind kind_;
    TDataModule1& dm_;
    std::unique_ptr<FoodEntry> entry_;
    std::unique_ptr<DbTable> rank_;
    QStringList recent_;
    bool shown_ = false;
};
