#pragma once
// The main window: the frame around the plan grids and the result area.
// Every control carries its name as objectName. The rules live in
// sotra_logic (core/Sotra30Frame.h, core/Sotra30Lifecycle.h,
// core/Workspaces.h); the handlers here gather input, call and show.
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QStringList>
#include <functional>
#include <unordered_map>

#include "core/DietDataFiles.h"
#include "core/Sotra30Lifecycle.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "platform/BackgroundJob.h"

class QAbstractButton;
class QAction;
class QFrame;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;

// The status bar with five clickable panels (0 weight basis, 1 diners,
// 2 save mode, 3 automatic update, 4 file path).
class StatusBarPro : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBarPro(QWidget* parent = nullptr);
    QString panelText(int i) const;
    void setPanelText(int i, const QString& text);
    QLabel* panel(int i) const { return panels_[i]; }

signals:
    void panelClicked(int panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* panels_[5] = {};
};

// Routines of other parts of the program that the frame calls. Unset ones
// are skipped. The program start wires them (app/ProgramSetup).
struct Sotra30Hooks {
    // Diet data files.
    std::function<bool(int day)> SaveDayByTab;  // false: cancelled or failed
    std::function<bool()> SaveWeek;
    std::function<bool(const QString& path)> OpenDataFileAt;
    // Plan grids and meals.
    std::function<void()> PostWorkspaceEdits;
    std::function<void(const QString& meal)> SelectMeal;
    std::function<void()> LoadExtraMealButtons;
    std::function<void()> ArrangeMealButtons;
    std::function<void()> ApplyWorkspaceExtraMeals;
    std::function<void()> FlatSpeedButton_Mov1Click;
    // Docked entry windows.
    std::function<bool()> EntryWindowOpen;
    std::function<void()> CloseEntryWindows;
    // Result area.
    std::function<void()> ClearResultPanels;
    std::function<void()> ClearResultCharts;
    std::function<void(int divisor, int a)> RefreshResultPages;
    std::function<void()> UpdateResultPageTitles;
    std::function<void()> ShowIntakeVsReference;
    std::function<void(const QString& inOut)> SetResultAreaSize;
    // Category view.
    std::function<void()> CollectFoodCategories;
    std::function<void()> ShowCategoryButtons;
    // Settings.
    std::function<void(int page)> OpenOptionsDialog;
    std::function<void()> ApplyDefaultSettings;
    std::function<void(int panel)> StatusPanelClick;  // panels 0..4
    // At start, before the settings are read: a settings change a killed run left half-done.
    std::function<void()> FinishInterruptedSettingsChange;
    // Once the food table is open: the days such a change had not recomputed.
    std::function<void()> FinishInterruptedSettingsRecompute;
    // Start-up data.
    std::function<bool()> UnpackBaseData;
    // What OpenUserFoodFile can do ahead: a step the window runs off its own
    // thread (a BackgroundJob, platform/BackgroundJob.h) once Temp_/ is made
    // for the run, and waits for before OpenUserFoodFile and before its close
    // empties Temp_/. Empty: nothing to do ahead.
    std::function<std::function<void()>()> PrepareUserFoodFile;
    std::function<void()> OpenUserFoodFile;
    std::function<void()> SelectRniRecord;
    std::function<void()> LoadFoodNames;
    std::function<void()> LoadDishNames;
    // Update check and information windows.
    std::function<void()> ShowUpdateForm;
    std::function<void()> AbortUpdateCheck;  // the window closes: a running check ends first
    std::function<void()> ShowReadme;
    // Names of the nutrients no food of the food table has a measured value
    // for ("数据版本" lists them).
    std::function<QStringList()> NutrientsNotHeld;
};

class TSotra30 : public QMainWindow, public WorkspaceView, public ShutdownView, public DataFileView {
    Q_OBJECT
public:
    explicit TSotra30(QWidget* parent = nullptr);
    ~TSotra30() override;

    Sotra30Hooks hooks;
    // Command-line arguments without the program name.
    QStringList arguments;

    // Start-up and shutdown. FormCreate is PlaceWindow and then FillWindow.
    void FormCreate();
    // The window's size and place on the screen, before it is shown.
    void PlaceWindow();
    // The tables, the day, the plan parts and the result area. Once only.
    void FillWindow();
    // The program's start: the window is shown with its tool bar and status
    // bar, and filled right after that first frame, behind a hidden central
    // area. What needs it filled first (the settings check, the user's first
    // input, the close, FormShow) fills it beforehand.
    void FillWindowAfterFirstFrame();
    bool windowFilled() const { return fill_ == Fill::Done; }
    void FormShow();
    void FormActivate();
    // The start-up steps that nothing on the first frame needs (the food
    // table, the name lists, the desktop registration): FormCreate leaves them
    // for right after the window's first paint. Every path that needs them
    // first (a file to open, the settings check, the user's first input, an
    // open day with rows) runs them here beforehand; a second call does nothing.
    void FinishStart();
    bool startFinished() const { return !startPending_; }
    // The result pages are hidden on the first frame, which then waits for
    // none of their text, and shown right after it (or by FinishStart, when
    // something needs the start finished before), painted at once unless
    // `paintNow` is false.
    void ShowResultPages(bool paintNow = true);
    bool resultPagesShown() const { return !pagesPending_; }
    void CheckWorkspaceSettings() override;
    // The settings check's outcomes that ask nothing: the day's own
    // settings shown, or the defaults applied with the settings dialog off.
    // True when the workspace shows its settings now.
    bool ApplySettingsWithoutAsking();
    void CloseAllAndCleanUp() override;
    // The window really closes without the close sequence (damaged data, tests).
    void CloseMainWindow() override;
    void RequestClose() override;
    bool updatePromptPending() const { return panel9Tag_ == 0; }
    // Asks "发现新版本，要升级吗？" once control is back in the event loop.
    void requestUpdatePrompt();
    // ToolButton_UpData's image: 13 nothing new, 14 a newer version (shown in red).
    int UpdateButtonImage() const { return updateButtonImage_; }
    void ShowUpdateButtonImage(int image);

    // Entry mode.
    void SwitchToDishMode();
    void SwitchToListMode() override;
    void ToggleEntryMode();
    void SetEntryModeLayout(int value) override;
    void ApplyStoredEntryMode();
    void ShowDishPanel(bool hide);
    void ShowModeButtons(bool show) override;
    void FocusEntryGrid() override;

    // Status bar, captions and menus.
    void ResetStatusTexts() override;
    // Panels 0 and 1 as the start will show them (StartStatusTexts).
    void ShowStartStatusTexts();
    void SetStatusPanel(int panel, const QString& text) override;
    QString statusPanelText(int panel) const;
    void ApplyDayStatus(const DayStatusTexts& texts) override;
    void SetCaption(const QString& text) override;
    void Checked_SaveMunu();
    void SetMealSaveCaptions();
    void EnableSaveMenus(bool on) override;

    // Window position; the height of Panel_Top (above FlatSplitter1).
    void SaveWindowPosition() override;
    int topPanelHeight() const { return topHeight_; }
    void setTopPanelHeight(int h);
    void RestoreWindowPosition();

    // The result area's two sizes: "in" expanded (350), "out" restored (290);
    // the default of hooks.SetResultAreaSize (a page layout wraps it).
    void ApplyResultAreaSize(const QString& inOut);
    void ToolbarButtonClick();
    void FlatSplitter1Moved();
    // Layout while an entry window is docked in Panel_SWLR: the result area
    // at 210 with Notebook_SHow at 171, the panel up to 256 high but never so
    // high that the food grid shows fewer than kDockedGridRows rows.
    void ShowEntryPanel();
    static constexpr int kDockedGridRows = 8;
    static constexpr int kMinTopHeight = 120;  // Panel_Top never below this
    // The mode buttons of the side sheet placed by LayoutModeButtons.
    void Panel1Resize();
    // Ticks of the dish entry-way items: plain entry (N_Mov1_1, N_Mov2_1) or
    // with a dish-library search (N_Mov1_2, N_Mov2_2).
    void ShowDishEntryWay(bool plain);

    // Small routines of the category view and result pages.
    void HideCategoryButtons();
    void ClearCategoryNames();

    // The entry panel folds away: the result area, tabs, tool bar and status
    // bar come back and the grids get their name buttons again.
    void FoldEntryPanel();

    // WorkspaceView / DataModuleView.
    void DisableWorkspaceControls() override;
    void EnableWorkspaceControls() override;
    void ShowMealPressed(const QString& meal) override;
    void ShowAllCategoriesPressed() override;
    // Sets a radio button down by objectName without running its click handler.
    void PressButton(const QString& objectName);
    QAbstractButton* buttonNamed(const QString& objectName) const;
    void EntryModeChanged(int mode) override;
    void EnableMenuItem(const QString& objectName, bool on) override;
    QString FoodGridColumnTitle(int column) override;
    void SelectFoodGridColumn(int column) override;
    void StartNewFoodRowEntry() override;
    void SetDishGridEditOptions() override;
    void BindGrids(bool summary) override;
    void SetFoodGridReadOnly(bool readOnly) override;
    void SetFoodGridButton(bool on) override;
    void SelectMeal(const QString& meal) override;
    void ClearResultPanels() override;
    void ClearResultCharts() override;
    void RefreshResultPages(int divisor, int a) override;
    void UpdateResultPageTitles() override;
    void CollectFoodCategories() override;
    void ShowCategoryButtons() override;
    void ApplyWorkspaceExtraMeals() override;
    void ResetAllDayButtonFont() override;
    void ShowLeftPage(int page) override;
    void ClearCategoryLabels() override;
    bool EntryWindowOpen() override;
    void CloseEntryWindows() override;
    int TabCount() override;
    void AddSummaryTab() override;
    void RemoveSummaryTab() override;
    void SelectTab(int tab) override;

    // ShutdownView.
    void PostWorkspaceEdits() override;
    bool SaveDayByTab(int n) override;
    bool SaveWeek() override;
    void CloseEntryWindowsForExit() override;
    void RestartProgram() override;

    // DataFileView (diet data files; the File menu in TSotra30_files.cpp).
    void CheckSaveMenu() override;
    void SetRecentFilesMenu(const QStringList& captions) override;
    void MakeFoodNameColumnEditable() override;
    void ClearActiveControl() override;
    void ResetResultPages() override;
    void SetResultAreaSize() override;
    void ShowIntakeVsReference() override;
    void SelectAllDay(int divisor) override;
    bool SummaryCloseButtonShown() override;
    void CheckFirstRunSettings() override;

    // A menu item by objectName (nullptr when none).
    QAction* menuItem(const QString& objectName) const;
    // Adds a named item to a menu of the window, for the other parts' commands.
    QAction* addMenuItem(QMenu* menu, const QString& objectName, const QString& caption);

    // Controls other parts reach directly.
    QWidget* Panel_Top = nullptr;
    QSplitter* FlatSplitter1 = nullptr;
    QFrame* RoundRectShape1 = nullptr;
    QStackedWidget* Notebook_SHow = nullptr;
    QStackedWidget* Notebook_Show2 = nullptr;
    QStackedWidget* Notebook_SCBT = nullptr;
    QTabBar* tTabSet_Show = nullptr;
    QToolButton* ToolbarButton = nullptr;  // result area size
    QWidget* Panel15 = nullptr;
    QWidget* Panel1 = nullptr;      // side sheet's mode-button panel
    QWidget* Panel_Work = nullptr;  // day tabs, grids and Panel_SWLR
    QWidget* Splitter_Grids = nullptr;
    QLabel* Panel_XSSQ = nullptr;
    QScrollArea* ScrollBox[8] = {};
    QTabWidget* PageControl1 = nullptr;
    QWidget* xpTabSheet1 = nullptr;
    QWidget* xpTabSheet2 = nullptr;
    QTabBar* TabControl1 = nullptr;
    QWidget* Panel_GL = nullptr;
    QTableView* DBGrid_M = nullptr;
    QTableView* DBGrid1 = nullptr;
    QWidget* Panel_SWLR = nullptr;
    QLabel* Panel_CB = nullptr;
    QToolButton* ToolbarButton977 = nullptr;
    QToolButton* ToolbarButton_Mode = nullptr;
    QToolButton* SpeedButton_Move = nullptr;
    QToolButton* SpeedButton_HZ = nullptr;
    QToolButton* fcImageBtn1 = nullptr;
    QWidget* CirclePanel1 = nullptr;
    QWidget* Panel_Box = nullptr;
    QPushButton* Btn_LRsw = nullptr;
    QPushButton* Btn_SLsw = nullptr;
    QPushButton* Btn_LRcy = nullptr;
    StatusBarPro* StatusBarPro1 = nullptr;
    QTimer* Timer_Logo = nullptr;
    QTimer* Timer_FTP = nullptr;
    QToolButton* ToolButton_UpData = nullptr;
    QToolButton* ToolbarButton_Quit = nullptr;
    QMenu* PopupMenu_File = nullptr;
    QMenu* PopupMenu_sz = nullptr;
    QMenu* PopupMenu_Print = nullptr;
    QMenu* PopupMenu_Hehp = nullptr;
    QMenu* N_ReOpenMenu = nullptr;
    QMenu* grid_M = nullptr;
    QMenu* grid_S = nullptr;

    // Tags the original kept on controls and that only the window uses.
    int panel20Tag = 0;
    int panel22Tag = 0;
    int splitterTag = 0;         // FlatSplitter1: last height of Panel_Top
    QString xssqBaseText;        // Panel_XSSQ base caption
    // The result area expanded for the print form keeps the restored fonts:
    // the page grows, its text stays as the user reads it.
    bool keepResultFonts = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void customEvent(QEvent* event) override;

public slots:
    void FormKeyDown(int key);
    void TabControl1Change(int index);
    void PageControl1Change(int index);
    void SpeedButton_MoveClick();
    void N_Mode1Click();
    void N_Mode2Click();
    void ToolbarButton_QuitClick();
    void Timer_LogoTimer();
    void Panel_XSSQClick();
    void StatusBarPro1Click(int panel);
    void N55Click();
    // "排序整理数据": the current workspace rewritten with its rows grouped by meal.
    void N47Click();

signals:
    // Once, when the start's last step has run (FinishStart): the program's
    // setup ends the start-up heap's settings then.
    void startEnded();

private:
    void buildActions();
    void buildResultArea();
    void buildWorkArea();
    void buildStatusBar();
    void setItemCaption(const QString& name, const QString& caption);
    // Panels 0 and 1 as given, the save mode's panel and an empty panel 4;
    // the person settings count as not shown.
    void showStatusTexts(const QString& panel0, const QString& panel1);
    QString pressedMeal() const;
    // Queued from the first paint: fills the window and shows the result
    // pages; the paint of the filled window then queues FinishStart, behind
    // what that paint queued.
    void AfterFirstFrame();
    void showUpdatePrompt();
    void connectFileMenu();
    // hooks.OpenUserFoodFile once what it does ahead is done.
    void openUserFoodFile();
    void fitEntryPanel();
    int gridHeightFor(int rows) const;

    int panel9Tag_ = 1;
    int updateButtonImage_ = 13;
    int topHeight_ = 290;
    bool closingForced_ = false;
    // The close ran its clean-up: what the start still had queued (the
    // settings check at a late activation, FormShow) finds nothing to work on
    // and opens nothing over the closed window, which would keep the program
    // running unseen.
    bool closed_ = false;
    bool shownOnce_ = false;
    bool startPending_ = false;
    // The start's step off the window's thread (hooks.PrepareUserFoodFile).
    BackgroundJob startAhead_;
    bool startEnded_ = false;
    bool pagesPending_ = false;
    // A paint of the filled window has queued FinishStart, which has not run yet.
    bool finishQueued_ = false;
    // FormCreate or FillWindow make it Done; FillWindowAfterFirstFrame waits for the first paint.
    enum class Fill { NotYet, AfterFirstFrame, Done } fill_ = Fill::NotYet;
    bool fillPending() const { return fill_ == Fill::AfterFirstFrame; }
    bool formShowPending_ = false;
    bool activatePending_ = false;
    // The workspace's person settings are on the status bar (panel 0 holds
    // its weight kind); what the start shows before its check does not count.
    bool settingsShown_ = false;
    // Menu items by objectName, as menuItem found or addMenuItem made them.
    mutable std::unordered_map<QString, QPointer<QAction>> menuItems_;
};

// Sets the window's hooks to the diet data file routines (core/DietDataFiles.h)
// used by the close prompts and the command-line file.
void InstallDataFiles(TSotra30& w);
