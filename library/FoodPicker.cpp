/*
 * Routes a food picked by name to its target and wraps FoodEntry for the two picker kinds. For a
 * library dish or the dish sheet, Pick filters the shared food table to the name, so
 * EnterIngredient or EnterSheetFood read the food from the current row. It then clears the filter
 * and stores the recent foods through rank_. Meal and quick-list picks go to FoodEntry instead.
 * ensureFoodsOpen reloads the shared table only when it is closed, and a replace request set by
 * setReplaceRow is used by the next Pick alone.
 */
#include "library/FoodPicker.h"

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "plan/FoodNutrients.h"
#include "plan/FoodTableLoad.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"

#include <utility>

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// Row choice: replace edits the current row if there is one; a single row with a null ingredient
// name is reused; otherwise a new row is appended. The chosen row is posted even when no food was
// found.
bool EnterIngredient(DbTable& foods, DbTable& dishes, DbTable& ingredients, bool replace,
                     const std::function<void()>& recalcTotals) {
    const QString ingredientName = Field::Ingredient;
    if (replace && !ingredients.IsEmpty()) {
        ingredients.Edit();
    } else if (ingredients.RecordCount() == 1) {
        ingredients.First();
        if (ingredients.FieldByName(ingredientName).isNull())
            ingredients.Edit();
        else
            ingredients.Append();
    } else {
        ingredients.Append();
    }
    // A food counts as found only when the food table has a current row with a non-null name.
    const bool found = !foods.IsEmpty() && !foods.FieldByName(Field::FoodName).isNull();
    if (found) {
        ingredients.FieldByName(Field::Code).setValue(foods.FieldByName(Field::FoodCode).value());
        ingredients.FieldByName(ingredientName).setValue(foods.FieldByName(Field::FoodName).value());
        ingredients.FieldByName(Field::Link).setValue(dishes.FieldByName(Field::Link).value());
        ingredients.FieldByName(Field::Group3).setValue(foods.FieldByName(Field::Group3).value());
        ingredients.FieldByName(Field::Category).setAsString(dishes.FieldByName(Field::Category).asString());
    }
    // A replaced food keeps its amount and price: the row is computed at once.
    DbField& amount = ingredients.FieldByName(Field::Amount);
    // Only a row that already has both an amount and a price is computed. Totals are recalculated
    // only when the computation succeeds and a callback was given.
    if (found && !amount.isNull() && !ingredients.FieldByName(Field::UnitPrice).isNull()) {
        if (ComputeFoodNutrients(1, 2, amount.asFloat(), ingredients) && recalcTotals) recalcTotals();
    }
    if (ingredients.State() != DbState::Browse) ingredients.Post();
    return found;
}

bool EnterSheetFood(DbTable& foods, DbTable& sheet) {
    // An inactive or empty sheet warns and returns false; a food without a name returns false
    // without a message.
    if (!sheet.Active() || sheet.IsEmpty()) {
        prompter().info(QString(), s("菜肴库编辑库没有初始化"));
        return false;
    }
    if (foods.IsEmpty() || foods.FieldByName(Field::FoodName).isNull()) return false;
    sheet.Edit();
    sheet.FieldByName(Field::Name).setAsString(foods.FieldByName(Field::FoodName).asString());
    sheet.Post();
    return true;
}

FoodPicker::FoodPicker(Kind kind, TDataModule1& dm, FoodEntryHost& host)
    : kind_(kind),
      dm_(dm),
      entry_(std::make_unique<FoodEntry>(FoodEntryTables::of(dm), host)),
      rank_(std::make_unique<DbTable>(nullptr, &dm.DBISAMSession1)) {}

FoodPicker::~FoodPicker() = default;

void FoodPicker::Show() {
    if (shown_) return;  // a picker shown again reads nothing
    shown_ = true;
    // The recent foods are copied only after FormShow has run.
    entry_->FormShow(std::nullopt);
    recent_ = entry_->recentFoods();
}

bool FoodPicker::ensureFoodsOpen() {
    // Loads only when the table is closed, so an open table keeps its current position.
    if (dm_.DBTable_SWCF.Active()) return true;
    LoadWorkingFoodNames();
    return dm_.DBTable_SWCF.Active();
}

void FoodPicker::ListCategory(const FoodTreeNode& node) {
    if (ensureFoodsOpen()) entry_->ListCategory(node);
}

bool FoodPicker::Search(const QString& text) {
    // Only the general picker refuses empty text; the ingredient picker passes it on to
    // SearchClick.
    if (kind_ == General && text.isEmpty()) {
        prompter().warn(QString(), s("请输入要查找的食物名"));
        return false;
    }
    if (!ensureFoodsOpen()) return false;
    return entry_->SearchClick(text);
}

bool FoodPicker::Pick(const QString& name) {
    const PickTarget to = target();
    if (!ensureFoodsOpen()) return false;
    // The replace flag is read and reset on every pick, even a meal pick, so it never carries over
    // to a later entry.
    const bool replace = std::exchange(replaceRow_, false);
    if (to == PickTarget::Meal || to == PickTarget::QuickList) {
        entry_->EnterFood(name);
        recent_ = entry_->recentFoods();
        return false;
    }
    bool entered = false;
    DbTable& foods = dm_.DBTable_SWCF;
    // The filter positions the shared table on the food and is cleared after routing.
    foods.setFilter(DbFilter::Equal(Field::FoodName, name));
    foods.First();
    PromoteRecentFood(recent_, name);
    FoodEntered();
    if (to == PickTarget::LibraryDish) {
        EnterIngredient(foods, dm_.DBTable_CyBaseM, dm_.DBTable_CyBaseS, replace,
                        [this] { dm_.RecalcDishTotals(); });
        entered = true;
    } else if (to == PickTarget::DishSheet) {
        EnterSheetFood(foods, dm_.DBTable_CYPE);
    }
    foods.clearFilter();
    StoreRecentFoods(*rank_, recent_);
    rank_->Close();
    return entered;
}

void FoodPicker::Close() {
    entry_->FormClose();
    rank_->Close();
}

PickTarget FoodPicker::target() const {
    // The ingredient picker ignores FoodEntry's target.
    return kind_ == Ingredient ? PickTarget::LibraryDish : entry_->target();
}
