#pragma once
// The plan grids' rules without widgets: choosing the shown meal, the meal
// check before an entry, deleting and moving dishes and foods, clearing a
// workspace, posting pending edits, the typed-name search of the food grid
// and the three extra meals (snacks) with their layout numbers.
//
// Tables are the data module's (DBTable_MCY0/CY0, or MCY7/CY7 on the
// summary tab); run state is runState(). Window actions go through
// workspaceView() and, for what only this part needs, PlanGridsView.
#include <QList>
#include <QPair>
#include <QString>
#include <array>
#include <optional>

// What these routines ask of the main window beyond WorkspaceView.
class PlanGridsView {
public:
    virtual ~PlanGridsView();
    // Panel_CB shows the meal.
    virtual void ShowMealCaption(const QString& meal) = 0;
    // Enables a button or menu item of the main window by objectName.
    virtual void EnableControl(const QString& objectName, bool on) = 0;
};
// The registered view; a silent one when none is registered.
PlanGridsView& planGridsView();
void setPlanGridsView(PlanGridsView* v);

// --- Meals ---------------------------------------------------------------------------

// The day count the result pages divide by: 1 on a day, Works of Sotra7.ini
// on the summary tab.
int ResultDays();
// Controls enabled when `meal` is shown (the entry buttons and menu items;
// the dish items only in dish mode; each MenuCb_* item except the pressed
// meal's). Only enabling: nothing is disabled here.
QList<QPair<QString, bool>> MealSelectionControls(const QString& meal, int entryMode);
// Shows a meal: meal view, foods filtered by the meal, the entry controls
// enabled, Panel_CB, result pages refreshed.
void SelectMeal(const QString& meal);
// A meal button: SelectMeal, then the shown dish table filtered by the meal.
void ChooseMeal(const QString& meal);
// The 全日 button: meal view, MenuCb_BF/LC/SP enabled, categories
// recollected, the whole day shown.
void ChooseAllDay();
// True when the shown meal takes an entry (not 全日, or the current food row
// has a meal). Otherwise warns, presses 早餐 and returns false.
bool CheckMealForEntry();

// --- Records -------------------------------------------------------------------------

void SaveRecordPositions(int& dishRecNo, int& foodRecNo);
void RestoreRecordPositions(int dishRecNo, int foodRecNo);
// Posts the shown workspace's dish and food tables when they are being edited.
void PostWorkspaceEdits();
// MarkDayChanged with its status text shown.
void MarkShownDayChanged();

// --- Deleting and moving -------------------------------------------------------------

// The current dish with every food row of its link (after a Yes). On the
// summary tab only pending edits are posted. True when a dish was deleted.
bool DeleteCurrentDish();
// The current food row; asks first when `ask` ("确定删除“<shownName>”吗？", or
// "要删除当前记录吗？" for a row without name). True when a row was deleted.
bool DeleteCurrentFood(bool ask, const QString& shownName);
// Moves the current dish and its foods to the target meal (餐别 and 关联
// rewritten). False when there is no dish row.
bool MoveCurrentDishToMeal(const QString& target);
// Empties the shown workspace after a Yes (N1_AllDeleteClick). True when emptied.
bool ClearWorkspace();

// In the category view: the warning that nothing is edited there, back to
// breakfast, true. False (nothing shown) in the meal view.
bool RefuseInCategoryView();

// --- Food grid Enter -----------------------------------------------------------------

// DBGrid1KeyPress for Enter: `column` is the grid column the key came in,
// typedName the text of the name column. In the category view warns and
// goes back to breakfast; in the name column runs the typed-name search when
// the meal check allows (a refused typed row is removed). Returns true when
// a food was listed. The Enter that committed an amount (afterAmount) is
// taken as used up: no search, and amounts stay held.
bool FoodGridEnter(int column, const QString& typedName, bool afterAmount = false);

// --- Extra meals -----------------------------------------------------------------------

using ExtraMealFlags = std::array<bool, 3>;  // 早加餐, 午加餐, 晚加餐 shown

// Options.ini [SotraOption] JC1..JC3 at start-up (1 shows, default 0).
ExtraMealFlags ReadStartupExtraMeals();
// For an opened workspace: Options.ini while its food table is empty, else
// Working/Sotra<n>.ini; JC1 default 0, JC2 default 1, JC3 default 0; a
// missing file shows none.
ExtraMealFlags ReadWorkspaceExtraMeals();
// Writes JC1..JC3 of the current workspace's Sotra<n>.ini when it exists.
bool SaveWorkspaceExtraMeals(const ExtraMealFlags& shown);
// The settings file SaveWorkspaceExtraMeals writes.
QString WorkspaceExtraMealsFile();

struct ExtraMealButtonTexts {
    QString caption;  // JcButton<i>: "－" shown, "＋" hidden
    QString hint;     // 点击取消… / 点击增添…
    int panelWidth;   // Panel_ShowBF / LC / SP
};
// Snack i (0..2). startUp: the start-up width 480 instead of 470.
ExtraMealButtonTexts ExtraMealButton(int i, bool shown, bool startUp = false);

struct MealButtonsLayout {
    std::array<int, 3> jcTop{};  // FlatButton_JC1..JC3 (a hidden button keeps its place)
    int boxHeight = 8;           // RectShape_JCBox
    bool boxVisible = false;
    int circleHeight = 170;  // CirclePanel1
    int allDayTop = 132;     // FlatButton_0
};
MealButtonsLayout ArrangeMealButtons(const ExtraMealFlags& shown);

struct MealEnergyPageLayout {
    std::array<int, 3> panelWidth{};  // Panel_ShowBF, Panel_ShowLC, Panel_ShowSP
    int scrollRange = 788;            // ScrollBox1 horizontal range
    int panel8Width = 780;
    bool narrowPanels = false;  // title panels 236, value panels 116 / 121
};
MealEnergyPageLayout SizeMealEnergyPage(const ExtraMealFlags& shown);

// --- Dish-library category menus -------------------------------------------------------

// The non-empty captions of sections "1".."16" of CyButton.lbs, in order
// (Working/ first, CYLib/ when Working/ has none). Without either file:
// the Error 006 box and nullopt.
std::optional<QStringList> ReadDishCategoryCaptions();

// --- Amount calculator -------------------------------------------------------------------

// Amounts above this (in the workspace's weight unit) are typing slips, not food.
inline constexpr double kMaxFoodAmount = 100000;
// Why a typed amount is not taken (negative, or above kMaxFoodAmount);
// nullopt when it is taken.
std::optional<QString> AmountRefusal(double amount);

// RxCalculator1Change: the calculator's value as the amount, rounded to one
// decimal (nullopt on the summary tab, where nothing is written).
std::optional<double> CalculatorAmount(double value);
