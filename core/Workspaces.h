#pragma once
// The eight workspaces of the main window: the seven days (tabs 0..6) and the
// weekly summary (tab 7). Each is a dish table, a food table and a settings
// file in Working/: <prefix><n>_M.dat, <prefix><n>_s.dat, <prefix><n>.ini
// (the summary is always Sotra7). Opening, creating, emptying and closing
// them, showing one, the summary command frame, sorting a day by meal and
// counting filled days.
//
// Folder arguments are relative to the program folder and end with a
// separator ("Working/"; "Working\" is read the same). State comes from
// runState(); the window is reached through workspaceView().
#include <QString>
#include <functional>

#include "core/DataModule.h"
#include "core/Unit_Pub_settings.h"

// What the workspace routines ask of the main window.
class WorkspaceView : public DataModuleView {
public:
    // DBGrid_M / DBGrid1 to DataSource_MCY7 / DataSource_CY7 (summary) or
    // DataSource_MCY0 / DataSource_CY0.
    virtual void BindGrids(bool summary) = 0;
    // Columns 0 and 1 of DBGrid1 read-only or editable; the ellipsis button of column 0.
    virtual void SetFoodGridReadOnly(bool readOnly) = 0;
    virtual void SetFoodGridButton(bool on) = 0;
    // Clears the result value panels / the result charts.
    virtual void ClearResultPanels() = 0;
    virtual void ClearResultCharts() = 0;
    // Recomputes and shows the result pages for `divisor` days; a passes on.
    virtual void RefreshResultPages(int divisor, int a) = 0;
    // Titles of the result pages for the shown tab (SetResultPageTitles).
    virtual void UpdateResultPageTitles() = 0;
    // Food categories of the shown workspace and their buttons (category view).
    virtual void CollectFoodCategories() = 0;
    virtual void ShowCategoryButtons() = 0;
    // Entry mode layouts: SetEntryModeLayout(value), SwitchToListMode, ShowModeButtons.
    virtual void SetEntryModeLayout(int value) = 0;
    virtual void SwitchToListMode() = 0;
    virtual void ShowModeButtons(bool show) = 0;
    // Shows a meal (the meal buttons' handler, which also returns to page 0).
    virtual void SelectMeal(const QString& meal) = 0;
    // Extra meals of the shown workspace (buttons JC1..JC3).
    virtual void ApplyWorkspaceExtraMeals() = 0;
    // Status bar: the texts of the workspace settings, or the empty texts.
    virtual void ApplyDayStatus(const DayStatusTexts& texts) = 0;
    virtual void ResetStatusTexts() = 0;
    virtual void SetStatusPanel(int panel, const QString& text) = 0;
    // Window caption.
    virtual void SetCaption(const QString& text) = 0;
    // Font colour of FlatButton_0 to black.
    virtual void ResetAllDayButtonFont() = 0;
    // Left page control: show page (0 选项, 1 分类) without its change
    // handler; clear Label_SWZL, Label_FLZL.
    virtual void ShowLeftPage(int page) = 0;
    virtual void ClearCategoryLabels() = 0;
    // Docked entry windows: whether one is open; close them (and the
    // windows Form_YYswIn, Form_YYQSwlr and the dish-name entry window).
    virtual bool EntryWindowOpen() = 0;
    virtual void CloseEntryWindows() = 0;
    // Day tabs: count, add or remove the "汇总" tab, select one (no change handler).
    virtual int TabCount() = 0;
    virtual void AddSummaryTab() = 0;
    virtual void RemoveSummaryTab() = 0;
    virtual void SelectTab(int tab) = 0;
    // After a tab change: the workspace settings check and the entry grid focus.
    virtual void CheckWorkspaceSettings() = 0;
    virtual void FocusEntryGrid() = 0;
    // Damaged working data: CloseAllAndCleanUp, then (after the message) close the window.
    virtual void CloseAllAndCleanUp() = 0;
    virtual void CloseMainWindow() = 0;
    // The normal close (save prompts, clean-up), once the running command is done.
    virtual void RequestClose() = 0;
};

// The registered view (also registered as dataModuleView()); a silent one
// when none is registered.
WorkspaceView& workspaceView();
void setWorkspaceView(WorkspaceView* v);

// Routines that other parts supply; unset ones are skipped (the summary then
// counts as failed).
struct WorkspaceHooks {
    // Sums the n filled days into the summary tables; true on success.
    std::function<bool(int days)> BuildWeeklySummary;
    // Closes the summary tab and selects `tab`; what: text of a mismatch message.
    std::function<void(int tab, const QString& what)> CloseSummaryTab;
    // Before days are saved or summed from Working/: the days a failed
    // settings change left on values of the settings before it are
    // recomputed. False, the user told why, when that failed again: nothing
    // may be saved or summed then.
    std::function<bool()> FinishPendingRecompute;
};
WorkspaceHooks& workspaceHooks();

// --- Opening and closing ---------------------------------------------------------

// Opens (creating when missing) <folder><name>_s.dat as DBTable_CY0 and
// <name>_M.dat as DBTable_MCY0; false when one failed to open (with a message).
bool OpenDayTables(const QString& folder, const QString& name);
// The same for DBTable_MCY7 / DBTable_CY7, without messages.
bool OpenSummaryTables(const QString& folder, const QString& name);
// At start, before the day is opened: a summary the last run left whole in
// Working/ (it did not end normally) gets its tab, as the open of a week
// file with a summary; one it left unfinished is emptied.
void ShowSummaryLeftInWorking();
// Opens the day tables only where their files exist (none are created).
bool OpenExistingDayTables(const QString& folder, const QString& name);
// Closes the workspace, staging and temporary tables and DBTable_XS.
void CloseWorkTables();
// Empties workspace n's tables in Working/; false when that failed (then the
// program has been told to close).
bool EmptyDayTables(const QString& programFolder, int n);
// Empties the summary tables and opens them again; false as above.
bool ResetSummaryTables();
// DBSave_MCY / DBSave_CY at <folder><prefix>_M.dat / _S.dat, created when missing, open.
bool PrepareSaveCopies(const QString& folder, const QString& prefix);
bool OpenOrCreateSaveCopies(const QString& folder, const QString& prefix);
// DBSave_MCY / DBSave_CY at Temp_/<prefix>_M.Dat / _S.Dat, emptied when asked, open.
bool PointSaveTablesAtTemp(bool empty);

// --- Showing a workspace -------------------------------------------------------------

// The day tab changed (shownDay().currentTab is the new tab).
void TabControl1Change();
// Shows the current tab's workspace; a passes to the result refresh. Pending
// events are processed before a day is opened unless letEventsIn is false
// (a caller in the middle of replacing the workspace).
void ShowCurrentWorkspace(int a, bool letEventsIn = true);
// Opens and shows the current day; 0 for an empty day, else 1.
int OpenCurrentDay(const QString& folder, int a);
// Shows the whole day (全日) and refreshes the result pages.
void RefreshAllDay(int a);
// Window caption and status panel 4 from the tab's data file name.
void ShowFilePathStatus();
// The left page control changed to page (0 选项, 1 分类).
void PageControl1Change(int page);

// --- Counting --------------------------------------------------------------------------

// Days 0..6 whose dish table has rows; the current tab's tables reopened afterwards.
int CountFilledDays();
// Whether CountFilledDays() would be above 0; stops at the first filled day
// (the tables are reopened all the same).
bool AnyFilledDay();
// Whether day n (current prefix) has rows in its dish or its food table.
bool DayHasEntries(int n);
// Whether the current tab's workspace (day n, or the summary on tab 7) has
// dishes and foods; its tables stay open.
bool DayHasData(int n);
// When the shown day holds rows and its settings file names a weight unit,
// shows that day's settings in the status texts and its own snacks, and
// returns true: its values were computed under them, so the defaults must
// not replace them.
bool ShowSettingsOfFilledDay();
// Whether a workspace has unsaved changes (the week's flag in week save mode).
bool AnyWorkspaceChanged();
// Before the days in Working/ are saved or summed: runs
// WorkspaceHooks::FinishPendingRecompute; false when the days are not ready.
bool DaysReadyToUse();

// --- Summary and sorting ---------------------------------------------------------------

// The summary command (button "汇总").
void RunSummaryCommand();
// Starts the summary of n filled days; true when it was built.
bool StartSummary(int n);
// The summary's close button: close the summary tab, show tab 0.
void fcImageBtn1Click();
// Rewrites the current workspace with its rows grouped by meal; false when
// the working copies could not be made (the day then keeps its rows).
bool ReloadCurrentDay();

// "排序整理数据" on the shown workspace. The sort empties the day's tables and
// refills them, so the table files are copied aside first; when a table write
// fails on the way (or the tables end up closed), every table is closed and
// the copies are put back.
struct WorkspaceSortResult {
    enum Outcome {
        Sorted,
        NotCopiedAside,   // nothing was changed
        NoWorkingCopies,  // ReloadCurrentDay made no staging copies; the day keeps its rows
        RolledBack,       // files restored, tables closed: the workspace must be shown again
    };
    Outcome outcome = Sorted;
    QString error;  // the table layer's text, for the log; empty when nothing failed
};
WorkspaceSortResult SortCurrentWorkspace();
// Copies workspace tab (kind "当日": every meal; else that meal) to Temp_
// staging tables; false when the tables could not be opened or emptied.
bool CopyDayToTempByMeal(int tab, const QString& kind);
// Empties workspace tab and fills it from the staging tables.
void RefillDayFromTemp(int tab);
