#pragma once
// The food entry window's logic, without widgets: the fixed food category
// tree, the food list of a tree node or a name search (recently used foods
// first), the list of recently entered foods kept in SdbFile/Foodrank.dat,
// and entering the chosen food into the current meal of the shown day.
//
// The window owns one FoodEntry while it is open, shows rows() in its list
// and forwards its handlers here. What only the main window can do (grids,
// focus, the meal check) goes through FoodEntryHost.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/BusyMarks.h"
#include "core/Unit_Pub_meals.h"
#include "platform/DbFilter.h"

class DbSession;
class DbTable;
class TDataModule1;

// --- Food category tree ----------------------------------------------------------

struct FoodCategoryGroup {
    QString name;           // value of 类别1
    QStringList subGroups;  // values of 类别2, in tree order
};

// The 21 groups with their sub-groups, in tree order. Also used by the food
// pickers and the food library editor.
const QList<FoodCategoryGroup>& FoodCategoryTree();

struct FoodTreeNode {
    QString text;
    int level = 0;  // 0 a group (类别1), 1 a sub-group (类别2)
    int group = 0;  // index of the group
    int sub = -1;   // index of the sub-group, -1 for a group node

    bool operator==(const FoodTreeNode&) const = default;
};

// Every node in display order: each group followed by its sub-groups.
QList<FoodTreeNode> FoodCategoryNodes();
FoodTreeNode FoodGroupNode(int group);
FoodTreeNode FoodSubGroupNode(int group, int sub);

// The food table's filter of a node: 类别1 = text or 类别2 = text.
DbFilter FoodCategoryFilter(const FoodTreeNode& node);

// --- Recently entered foods ------------------------------------------------------

// At most this many names are stored in Foodrank.dat; the list in memory is not cut.
inline constexpr int kRecentFoodsStored = 101;

// Moves `name` to the front of `list` (once, also when it was first already).
void PromoteRecentFood(QStringList& list, const QString& name);

// `names` with the entries that occur in `recent` moved to the front, in the
// order of `recent`; the others follow in their own order.
QStringList RecentFoodsFirst(QStringList names, const QStringList& recent);

// Reads SdbFile/Foodrank.dat into `out` (first row first) through `table`.
// A missing file shows "数据文件未找到", a file that does not open
// "数据文件打开失败，或丢失"; both return false with `out` empty.
bool LoadRecentFoods(DbTable& table, QStringList& out);
// Rewrites SdbFile/Foodrank.dat with the first 101 names of `list`. Same
// messages as the reader; false when nothing was stored.
bool StoreRecentFoods(DbTable& table, const QStringList& list);

// --- Quick lists -------------------------------------------------------------------

// The quick list (1..8) a food belongs to for this window: the first of the
// eight group rules that its 类别1 or 类别2 meets; 0 when none does.
int FoodQuickListGroup(const QString& category1, const QString& category2);

// --- The window's logic ------------------------------------------------------------

// The tables the window works on: the food composition table and the shown
// day's food and dish tables.
struct FoodEntryTables {
    DbTable* foods = nullptr;      // DBTable_SWCF
    DbTable* dayFoods = nullptr;   // DBTable_CY0
    DbTable* dayDishes = nullptr;  // DBTable_MCY0
    DbSession* session = nullptr;  // for the recent-food table; nullptr: the default session

    static FoodEntryTables of(TDataModule1& dm);
};

// What the main window does for the entry window.
class FoodEntryHost {
public:
    virtual ~FoodEntryHost();
    // The main window's check that the shown meal takes an entry (it warns itself).
    virtual bool CheckMealForEntry() = 0;
    // The shared meal routines: file a food without a dish under the meal's
    // own dish; filter the day's foods by the current dish.
    virtual void AppendMealDishHeader() = 0;
    virtual void FilterFoodsByDish() = 0;
    // The dish grid back to its plain editing options (no always-on editor).
    virtual void ResetDishGridOptions() = 0;
    // The food grid becomes the active control on the amount column, editor on.
    virtual void FocusFoodAmount() = 0;
};

// The half of a host that the shared meal routines do; the main window adds
// the meal check and the grid parts.
class SharedMealEntryHost : public FoodEntryHost {
public:
    void AppendMealDishHeader() override { ::AppendMealDishHeader(); }
    void FilterFoodsByDish() override { ::FilterFoodsByDish(); }
};

// Where a picked food goes; the window that opens a picker says it.
enum class PickTarget {
    Meal,         // the current meal of the shown day
    QuickList,    // only the quick list of its group
    LibraryDish,  // an ingredient of the current library dish
    DishSheet,    // the current dish-sheet row
};

class FoodEntry {
public:
    FoodEntry(const FoodEntryTables& tables, FoodEntryHost& host);
    ~FoodEntry();
    FoodEntry(const FoodEntry&) = delete;
    FoodEntry& operator=(const FoodEntry&) = delete;

    // FormShow: starts the entry hold, loads the recent foods and lists
    // the foods of `selected` when it is a group (nothing otherwise).
    void FormShow(const std::optional<FoodTreeNode>& selected = FoodGroupNode(0));
    // FormClose: ends the entry hold, closes the table.
    void FormClose();

    void setTarget(PickTarget target) { target_ = target; }
    PickTarget target() const { return target_; }

    // fcTreeView1Click: the foods of a node.
    void ListCategory(const FoodTreeNode& node);
    // SpeedButton_CZClick: an empty text warns "请输入食物名称或其关键字";
    // otherwise FindFood. True when foods are listed.
    bool SearchClick(const QString& text);
    // Every food whose name contains `text` (plain, letter case matters);
    // none shows "没有此食物" and empties the list.
    bool FindFood(const QString& text);
    // The list shown: `names` with the stored recent foods first.
    void FillFoodGrid(const QStringList& names);

    // fcImageBtn1Click / double click / Enter: enters the food of list row
    // `row` when the meal check allows. False when nothing was done.
    bool EnterClick(int row);
    // Enters the food of this name into the current meal (or only into its
    // quick list when that is the target) and stores the recent foods.
    void EnterFood(const QString& name);
    // Adds a food to its quick list; when it is there already, warns only
    // when the quick list is the target. False when the list was not changed.
    bool AddFoodToQuickList(const QString& name, const QString& category1, const QString& category2);

    const QStringList& rows() const { return rows_; }
    const QStringList& recentFoods() const { return recent_; }

private:
    QStringList collectNames();

    FoodEntryTables t_;
    FoodEntryHost& host_;
    std::unique_ptr<DbTable> rank_;  // the window's own component on Foodrank.dat
    QStringList recent_;             // RecentFoodList
    QStringList stored_;             // what Foodrank.dat holds now
    QStringList rows_;
    PickTarget target_ = PickTarget::Meal;
    // The entry hold, from the showing until the closing.
    std::optional<EntrySession> session_;
};

// Puts a picked food into the day's food table: a row in edit that holds a
// food is posted first; the empty last row takes the food, else a new row
// does; meal and link come from the current dish. Nothing half-written stays
// when a write fails (the error is rethrown).
void PutFoodIntoDay(DbTable& dayFoods, DbTable& dishes, const QVariant& code, const QVariant& name,
                    const QVariant& kind3);
