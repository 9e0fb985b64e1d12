#pragma once
// The plan part of the main window: meal buttons with the extra meals, the
// dish and food grids, the docked entry panel and the amount path; the
// grid menus are PlanMenus. The result pages come from the program's setup
// as PlanResultPages. InstallPlanUi creates the part inside the window's
// named containers and sets the window's hooks; the rules are in
// plan/PlanGrids.h.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "plan/FoodEntry.h"
#include "plan/FoodNutrients.h"
#include "plan/PlanGrids.h"
#include "plan/Recalc.h"
#include "plan/ui/PlanResultPages.h"

class QAbstractButton;
class QAction;
class QFrame;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class DbTable;
class TSotra30;

// Kinds of entry window.
enum EntryKind : int { FoodEntryKind = 1, QuickEntryKind = 2, DishEntryKind = 3 };

class PlanUi : public QObject,
               public PlanGridsView,
               public FoodNutrientsView,
               public RecalcView,
               public SharedMealEntryHost {
    Q_OBJECT
public:
    PlanUi(TSotra30& w, PlanResultPages& results);
    ~PlanUi() override;

    // Set by the parts that build these windows; an unset one docks nothing.
    std::function<QWidget*(QWidget* parent)> createFoodEntryWindow;   // TForm_YYSWIn
    std::function<QWidget*(QWidget* parent)> createQuickEntryWindow;  // TForm_YYQSwlr
    std::function<QWidget*(QWidget* parent)> createDishEntryWindow;   // TForm_YYCyName
    // The pick list window over DBTable_CX (modal); true when a row was entered.
    std::function<bool(const PickListRequest&)> showPickList;
    // The quick-entry window TForm_QSwlr, modal (the food grid's name-column button).
    std::function<void()> showQuickEntry;
    // The move window TForm_SwMove for the current food (N2_ToSc), modal.
    // Unset: the item stays disabled.
    std::function<void()> showMoveFood;
    // The finished-dish entry window TForm_CYName (the dish grid's edit button), modal.
    std::function<void()> showDishNameEntry;
    // 搜索录入: looks a typed dish name up in the dish library and offers it.
    std::function<void(const QString& name)> findLibraryDish;
    // "编辑" of the dish entry windows: the dish library window, opened once
    // the asking window has closed.
    std::function<void()> openDishLibrary;
    // Runs the amount calculator from `value`; nullopt when cancelled. Unset:
    // the RxCalculator dialog, modal.
    std::function<std::optional<double>(double value)> runCalculator;

    TSotra30& window() const { return w_; }
    // The result pages the refreshed amounts are shown on.
    PlanResultPages& results() const { return results_; }

    // --- Meals ---
    void SelectMeal(const QString& meal);  // plain (window hook)
    void MealButtonClick(QAbstractButton* button);
    void LoadExtraMealButtons();
    void ApplyWorkspaceExtraMeals();
    void ArrangeMealButtons();
    void JcButtonClick(int i);  // 0..2
    const ExtraMealFlags& extraMeals() const { return extraMeals_; }

    // --- Docked entry windows ---
    void EntryButtonClick(int kind);
    bool EntryWindowOpen() const { return !docked_.isNull(); }
    QWidget* dockedWindow() const { return docked_; }
    void CloseEntryWindows();
    // A docked window is done with the panel (its 关闭, its 编辑): the panel
    // folds once control is back in the event loop, unless an entry window
    // is docked again first.
    void RequestFoldEntryPanel();

    // --- Grids ---
    // Follows the food grid's current cell (again after the grids were bound anew).
    void watchFoodSelection();
    void DeleteDishClick();
    void DeleteFoodClick(bool ask);
    void MoveDishClick(const QString& meal);
    void ClearWorkspaceClick();
    void FoodGridDoubleClick();
    void DishGridDoubleClick();
    // The edit button of a food grid cell (column 0 name, 1 amount). For the
    // amount, the calculator's value (rounded to 1 decimal) when it is to be
    // stored; the caller's cell editor stores it.
    std::optional<double> DBGrid1EditButtonClick(int column);
    // RxCalculator1Change without a cell editor: the value into the current row's amount.
    void RxCalculator1Change(double value);
    // Writes a grid cell; an amount AmountRefusal turns down is not written
    // and the reason is shown. False when nothing was written.
    bool storeCell(const QModelIndex& cell, const QVariant& value);
    // An amount typed into food grid row `row`: EnterAmount, then its pages
    // shown and the next entry offered. False when nothing was written.
    bool enterAmount(int row, const QVariant& amount);
    // The dish grid: Enter in the name column, the name just entered, the edit button.
    void DBGrid_MKeyPress();
    void DishNameEntered();
    void DBGrid_MEditButtonClick();
    // 修改菜名 / 修改: the editor of the dish / food grid on the current row.
    void N63Click();
    void N52Click();
    // The delete buttons of the food and the dish; 食物移到...
    void fcImageBtn7Click();
    void fcImageBtn_DelClick();
    void N2_ToScClick();

    // PlanGridsView.
    void ShowMealCaption(const QString& meal) override;
    void EnableControl(const QString& objectName, bool on) override;
    // FoodNutrientsView.
    void RefreshResultPages() override;
    void ShowPickList(const PickListRequest& request) override;
    void AddListedFood(int target) override;
    // RecalcView.
    void OpenOptionsDialog() override;
    void ApplyDefaultSettings() override;
    // FoodEntryHost.
    bool CheckMealForEntry() override;
    void ResetDishGridOptions() override;
    void FocusFoodAmount() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // FoodGridEnter, told whether this Enter committed an amount.
    bool foodGridEnter(int column, const QString& typed);
    friend class PlanGridDelegate;
    void buildMealButtons();
    void buildGrids();
    void applyExtraMeals(bool startUp);
    void openEntryWindow(int kind);
    void dockEntryWindow(int kind);
    void prepareEntryPanel();
    void appendFoodRow();
    bool startRowByKey(QTableView* grid, const QKeyEvent& key);
    void committedAmount(int column);
    // Enter on a name typed into the food grid.
    void typedNameEntered(const QString& typed);
    // Focuses `grid` on the table's current row (the row being inserted
    // too) at `column` and opens its editor.
    void editTableRow(QTableView* grid, DbTable& table, int column);
    // Closes the docked window and takes it out of the panel.
    void releaseDocked();

    TSotra30& w_;
    PlanResultPages& results_;
    QHash<QString, QPointer<QWidget>> controls_;  // EnableControl's widgets found by name
    std::array<QToolButton*, 3> jcButtons_{};
    QFrame* jcBox_ = nullptr;  // RectShape_JCBox
    ExtraMealFlags extraMeals_{};
    QPointer<QWidget> docked_;
    int dockedKind_ = 0;
    int pendingEnterColumn_ = -1;
    bool foldPending_ = false;
    bool inFoodGrid(QObject* watched) const;  // the food grid or its cell editor
    bool amountEnterPending_ = false;  // the next Enter of the food grid committed an amount
    bool pendingDishEnter_ = false;       // an Enter committed the dish name editor
    bool pickListMissing_ = false;        // several foods matched and none was picked
    QPointer<QObject> watchedSelection_;  // an Enter committed the editor of this column
    bool quickEntryUsed_ = false;         // Panel5: the quick entry was just used from the grid
};

// Creates the plan part in `w`, showing its sums on `results`, wires the
// window's hooks and the views of the nutrient computation and recompute
// routines. Owned by `w`.
PlanUi& InstallPlanUi(TSotra30& w, PlanResultPages& results);
// The installed plan part (nullptr before).
PlanUi* planUi();
// The host a food entry window uses (the installed plan part).
FoodEntryHost* planFoodEntryHost();
