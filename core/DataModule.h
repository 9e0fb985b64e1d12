#pragma once
// The shared data module: the table engine session and every table component
// and data source that more than one window uses, for the whole run. One
// instance, created first at start-up; reach it through DataModule1().
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "core/BusyMarks.h"
#include "core/backup.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/DbTableModel.h"

// A progress bar that a bulk routine steps (the window's, or none).
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void setMaximum(int max) = 0;
    virtual void setPosition(int pos) = 0;
    virtual void step() = 0;  // position + 1
    virtual void setVisible(bool on) = 0;
};

// What the data module and the shared meal routines ask of the main window.
// The main window implements it (through WorkspaceView); tests record it.
class DataModuleView {
public:
    virtual ~DataModuleView() = default;
    // Grids and entry controls off/on around bulk changes.
    virtual void DisableWorkspaceControls() = 0;
    virtual void EnableWorkspaceControls() = 0;
    // Shows the button of `meal` ("全日", "早餐" ...) pressed without running
    // its click handler; the meal box and the shown meal follow it.
    virtual void ShowMealPressed(const QString& meal) = 0;
    // Shows the food category view's "全部" pressed without running its click handler.
    virtual void ShowAllCategoriesPressed() = 0;
    // shownDay().entryMode changed: show it on ToolbarButton977.
    virtual void EntryModeChanged(int mode) = 0;
    // Enables or disables a grid pop-up menu item by objectName.
    virtual void EnableMenuItem(const QString& objectName, bool on) = 0;
    // Title of a column of DBGrid1.
    virtual QString FoodGridColumnTitle(int column) = 0;
    // Selects a column of DBGrid1 (the current row stays).
    virtual void SelectFoodGridColumn(int column) = 0;
    // After an empty food row was appended: no active control, then DBGrid1
    // active at column 0 with its editor ready for typing.
    virtual void StartNewFoodRowEntry() = 0;
    // DBGrid_M editable: titles, column resizing, lines, tab navigation,
    // delete confirmation, cancel on exit, no indicator.
    virtual void SetDishGridEditOptions() = 0;
};

// The registered view; a view that does nothing when none is registered.
DataModuleView& dataModuleView();
// Registers v (not owned); nullptr restores the silent one.
void setDataModuleView(DataModuleView* v);

// What the dish library says of a dish name that category `caption` already holds.
QString DuplicateDishNameText(const QString& caption);

// The workspace grids and entry controls off for the scope, back on however
// it is left (a bulk change of the shown rows).
class ControlsOff {
public:
    ControlsOff() { dataModuleView().DisableWorkspaceControls(); }
    ~ControlsOff() { dataModuleView().EnableWorkspaceControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;
};

class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* parent = nullptr);
    ~TDataModule1() override;

    DbSession DBISAMSession1;

    // Food composition table (working copy in Temp_/).
    DbTable DBTable_SWCF{QStringLiteral("DBTable_SWCF"), this, &DBISAMSession1};
    // Workspace of the shown day and of the weekly summary.
    DbTable DBTable_CY0{QStringLiteral("DBTable_CY0"), this, &DBISAMSession1};
    DbTable DBTable_MCY0{QStringLiteral("DBTable_MCY0"), this, &DBISAMSession1};
    DbTable DBTable_CY7{QStringLiteral("DBTable_CY7"), this, &DBISAMSession1};
    DbTable DBTable_MCY7{QStringLiteral("DBTable_MCY7"), this, &DBISAMSession1};
    // Staging tables for saving, loading, sorting and conversion.
    DbTable DBSave_CY{QStringLiteral("DBSave_CY"), this, &DBISAMSession1};
    DbTable DBSave_MCY{QStringLiteral("DBSave_MCY"), this, &DBISAMSession1};
    // Dish library and its staging copies.
    DbTable DBTable_CyBaseM{QStringLiteral("DBTable_CyBaseM"), this, &DBISAMSession1};
    DbTable DBTable_CyBaseS{QStringLiteral("DBTable_CyBaseS"), this, &DBISAMSession1};
    DbTable DBTable_CyBaseT{QStringLiteral("DBTable_CyBaseT"), this, &DBISAMSession1};
    DbTable DBTable_TempM{QStringLiteral("DBTable_TempM"), this, &DBISAMSession1};
    DbTable DBTable_TempS{QStringLiteral("DBTable_TempS"), this, &DBISAMSession1};
    DbTable DBTable_TempT{QStringLiteral("DBTable_TempT"), this, &DBISAMSession1};
    // Lists and reference tables.
    DbTable DBTable_CX{QStringLiteral("DBTable_CX"), this, &DBISAMSession1};
    DbTable DBTable_CYName{QStringLiteral("DBTable_CYName"), this, &DBISAMSession1};
    DbTable DBTable_Ry{QStringLiteral("DBTable_Ry"), this, &DBISAMSession1};
    DbTable DBTable_RNI{QStringLiteral("DBTable_RNI"), this, &DBISAMSession1};
    DbTable DBTable_NRV{QStringLiteral("DBTable_NRV"), this, &DBISAMSession1};
    DbTable DBTable_XsYYcDRIs{QStringLiteral("DBTable_XsYYcDRIs"), this, &DBISAMSession1};
    DbTable DBTable_XS{QStringLiteral("DBTable_XS"), this, &DBISAMSession1};
    DbTable DBTable_SWRank{QStringLiteral("DBTable_SWRank"), this, &DBISAMSession1};
    DbTable DBTable_CYPE{QStringLiteral("DBTable_CYPE"), this, &DBISAMSession1};
    DbTable DBTable_PrintBJ{QStringLiteral("DBTable_PrintBJ"), this, &DBISAMSession1};
    DbTable DBTable_OldYy{QStringLiteral("DBTable_OldYy"), this, &DBISAMSession1};
    DbTable DBTable_OldCY0{QStringLiteral("DBTable_OldCY0"), this, &DBISAMSession1};

    // Data sources the grids bind to.
    DbTableModel DataSource_CY0{&DBTable_CY0, this};
    DbTableModel DataSource_MCY0{&DBTable_MCY0, this};
    DbTableModel DataSource_CY7{&DBTable_CY7, this};
    DbTableModel DataSource_MCY7{&DBTable_MCY7, this};
    DbTableModel DataSource_M{&DBTable_CyBaseM, this};
    DbTableModel DataSource_S{&DBTable_CyBaseS, this};
    DbTableModel DataSource_T{&DBTable_CyBaseT, this};
    DbTableModel DataSource_CX{&DBTable_CX, this};
    DbTableModel DataSou_Ry{&DBTable_Ry, this};
    DbTableModel DataSou_CYPE{&DBTable_CYPE, this};

    // The archive component the main window shares with every window.
    TBackupFile BackupFile1;

    // Private values of the module.
    QString currentDishName;      // last name typed into the dish grid
    int libraryRecomputePos = 1;  // dish library full recompute resumes here

    // Routines of the nutrient computation and the quick lists, set by their
    // owners; an unset one is skipped (RequireWeightUnit then reads the unit
    // of the workspace settings without asking).
    // Recomputes the current DBTable_CY0 row for the weight unit; false on failure.
    std::function<bool(const QString& weightUnit)> RecalcCurrentFood;
    // The weight unit of the workspace, asking for the settings when missing.
    std::function<QString()> RequireWeightUnit;
    // Recomputes every food row of DBTable_CY0.
    std::function<void(ProgressSink* bar)> RecalcDayFoods;
    // Adds the food of the current DBTable_CX row to the quick lists it belongs to.
    std::function<void()> AddFoodToQuickList;

    // Layouts and event wiring of the components (the constructor's work).
    void DataModuleCreate();

    // Dataset events (wired to the components by the constructor).
    void FloatField_YL0Change(DbField& field);
    // After an amount went into the current food row: the pick list emptied,
    // the day marked changed, amountEntered said.
    void AmountEntered();
    void DBTable_MCY0AfterScroll(DbTable& table);
    void DBTable_MCY7AfterScroll(DbTable& table);
    void DBTable_MCY0AfterPost(DbTable& table);
    void DBTable_MCY0NameChange(DbField& field);
    // The library dish's name was just set in its row (DBTable_CyBaseM in edit): its
    // ingredient and text rows follow the new key, or, when a dish of any category with
    // ingredients has the name, the edit is cancelled with the reason shown. Called where
    // a rename happens; rows written as stored never call it.
    enum class DishRename { Done, Refused };
    [[nodiscard]] DishRename DBTable_CyBaseMNameChange();
    void DBTable_CyBaseMAfterScroll(DbTable&) {}

    // Recomputation of the current food row after an amount change.
    void Inst_Sotra(int dishRecNo);
    // Moves on after an amount: the next food row, or a new empty one.
    void Append_CYs(int recNo);
    // Adds the food picked in DBTable_CX to the current meal (0) or to the
    // current library dish (1).
    void Page_AddCY(int mode);

    // Totals, amount and price of the current library dish.
    void RecalcDishTotals();
    // Adds the current ingredient row of DBTable_CyBaseS to the sums.
    void AccumulateIngredientRow(std::array<double, 38>& sums, double& amount, double& cost);
    // Writes the sums of the current dish's rows into its dish row.
    void WriteDishTotals(const std::array<double, 38>& sums, double amount, double cost);
    // Whether a dish of that name has ingredient rows under any category 0..15;
    // name becomes the caption of the category found (or of `category`).
    bool DishNameExists(QString& name, int category);
    // Moves the detail rows of the current master dish to newCategory + Name.
    bool RelinkDishRows(DbTable& master, DbTable& detail, int newCategory);

    // Moves DBTable_Ry to the first person of that name; false when none.
    bool FindPersonByName(const QString& name);

    // Whole-number totals of a library dish (Y02, Y07, Y08, Y20..Y22, Y24),
    // two decimals (Y10..Y15, Y28..Y30, Y33), one decimal otherwise; nutrient
    // number 1..38.
    static double RoundNutrient(int nutrient, double value);
    // "售价" of a dish: R(cost / 1000 / (1 - margin / 100) * 100) / 100 as
    // shortest text; empty when the margin is 100 % or more (no price exists).
    static QString DishPriceText(double cost, int margin);

    // Two marks outlast the command that sets them and are held here until
    // the event that ends them: the amount just computed is not computed
    // again until the user moves on, and no refresh runs while the grids are
    // being set up (from the start, the switch to dish mode or the category
    // page until they are ready). A bulk change or a refresh run ends them
    // too (BulkChange, RefreshRun below); otherwise only these events do.
    // The user moved on from the amount just computed: a change to it
    // recomputes again.
    void UserMovedOn() { amountRecalcHold_.reset(); }
    // The grids are set up: the result pages may refresh.
    void GridsReady() { resultRefreshHold_.reset(); }

signals:
    // An amount went into the current food row: the food grid takes the
    // Enter that committed it as used up.
    void amountEntered();

private:
    // The main window holds the refresh off while it sets its grids up.
    friend class TSotra30;
    friend class HeldMarksEnd;
    void HoldResultRefresh() { resultRefreshHold_.emplace(BusyMark::ResultRefresh); }
    void HoldAmountRecalc() { amountRecalcHold_.emplace(BusyMark::AmountRecalcOff); }

    std::optional<BusyScope> amountRecalcHold_;
    std::optional<BusyScope> resultRefreshHold_;
};

// The one instance (created by the program start or a test); nullptr before.
TDataModule1* DataModule1();

// When it goes, what the data module holds past one command goes too; the
// first part of every run below.
class HeldMarksEnd {
public:
    explicit HeldMarksEnd(bool amountToo) : amountToo_(amountToo) {}
    ~HeldMarksEnd() {
        if (TDataModule1* d = DataModule1()) {
            d->resultRefreshHold_.reset();
            if (amountToo_) d->amountRecalcHold_.reset();
        }
    }
    HeldMarksEnd(const HeldMarksEnd&) = delete;
    HeldMarksEnd& operator=(const HeldMarksEnd&) = delete;

private:
    bool amountToo_;
};

// A refresh of the result pages, or rows rewritten under it: no other
// refresh starts while it lasts, and when it ends the refresh held off while
// the grids were set up is over too.
class RefreshRun {
public:
    RefreshRun() = default;
    RefreshRun(const RefreshRun&) = delete;
    RefreshRun& operator=(const RefreshRun&) = delete;

private:
    HeldMarksEnd end_{false};
    BusyScope mark_{BusyMark::ResultRefresh};
};

// A bulk change of the day's rows (a save, a filter change, a workspace
// rewrite): no refresh, no amount recomputation and no dish rename handler
// while it lasts. The rewritten day starts afresh: at its end nothing held
// before it stays (the data module's two holds, the entry window's dish
// rename hold).
class BulkChange {
public:
    BulkChange() = default;
    BulkChange(const BulkChange&) = delete;
    BulkChange& operator=(const BulkChange&) = delete;

private:
    HeldMarksEnd end_{true};
    BusyScope refresh_{BusyMark::ResultRefresh};
    BusyScope amount_{BusyMark::AmountRecalcOff};
    DishRenameOffRun renameOff_;
};

// The shared message dialogs: a box with the designed title and buttons;
// callers replace message and buttons as they need. The 0-based index of the
// button pressed (-1 when closed).
int UserDlg1(const QString& message = QStringLiteral("数据已更改，要保存吗？"),
             const QStringList& buttons = {QStringLiteral("保存"), QStringLiteral("不保存"),
                                           QStringLiteral("取消")});
int UserDlg2(const QString& message = QStringLiteral("继续进行吗？"),
             const QStringList& buttons = {QStringLiteral("继续"), QStringLiteral("放弃")});
int UserDlg3(const QString& message = QStringLiteral("已有同名食物"),
             const QStringList& buttons = {QStringLiteral("保存"), QStringLiteral("不保存"),
                                           QStringLiteral("取消")});
int UserDlg_UpData(const QString& message = QStringLiteral(" 发现新版本，要升级吗？"),
                   const QStringList& buttons = {QStringLiteral("立即升级"), QStringLiteral("下次再说")});
