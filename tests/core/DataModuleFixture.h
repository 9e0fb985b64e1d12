/*
 * Sets up a scratch program folder, a fresh TDataModule1 and a RecordingView registered as the
 * workspace view for each test. SetUp makes the working folders before the data module, registers
 * the view and sets the title text; TearDown unregisters the view before the module is destroyed.
 * The helpers open a day's tables or an empty dish library, append dish and food rows under Quiet
 * so change handlers stay silent, and read a field's values either over the filtered view or over
 * the whole file.
 */
#pragma once
// A program folder with the shared data module, a recording main-window view
// and helpers that fill workspace tables, for the data module, workspace and
// meal routine tests.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Workspaces.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

// Records what the routines ask of the window, one text per call.
class RecordingView : public WorkspaceView {
public:
    // One entry per call, in call order, so tests can check both presence and counts (e.g. equal
    // numbers of "Disable" and "Enable").
    QStringList calls;
    // Returned for every column; tests change it to check prompts that quote the column title.
    QString columnTitle = QStringLiteral("食物名称");
    bool entryWindowOpen = false;
    // Starts at 7; AddSummaryTab raises it and RemoveSummaryTab never takes it below 7.
    int tabs = 7;

    bool called(const QString& c) const { return calls.contains(c); }

    void DisableWorkspaceControls() override { calls << "Disable"; }
    void EnableWorkspaceControls() override { calls << "Enable"; }
    void ShowMealPressed(const QString& m) override { calls << "Press " + m; }
    void ShowAllCategoriesPressed() override { calls << "Press 全部 categories"; }
    void EntryModeChanged(int m) override { calls << QStringLiteral("EntryMode %1").arg(m); }
    void EnableMenuItem(const QString& n, bool on) override {
        calls << QStringLiteral("Menu %1 %2").arg(n).arg(on);
    }
    QString FoodGridColumnTitle(int) override { return columnTitle; }
    void SelectFoodGridColumn(int c) override { calls << QStringLiteral("SelectColumn %1").arg(c); }
    void StartNewFoodRowEntry() override { calls << "NewFoodRow"; }
    void SetDishGridEditOptions() override { calls << "DishGridOptions"; }
    void BindGrids(bool summary) override { calls << QStringLiteral("BindGrids %1").arg(summary); }
    void SetFoodGridReadOnly(bool on) override { calls << QStringLiteral("ReadOnly %1").arg(on); }
    void SetFoodGridButton(bool on) override { calls << QStringLiteral("GridButton %1").arg(on); }
    void ClearResultPanels() override { calls << "ClearResultPanels"; }
    void ClearResultCharts() override { calls << "ClearResultCharts"; }
    void RefreshResultPages(int d, int a) override { calls << QStringLiteral("Refresh %1 %2").arg(d).arg(a); }
    void UpdateResultPageTitles() override { calls << "PageTitles"; }
    void CollectFoodCategories() override { calls << "CollectFoodCategories"; }
    void ShowCategoryButtons() override { calls << "ShowCategoryButtons"; }
    void SetEntryModeLayout(int v) override { calls << QStringLiteral("EntryModeLayout %1").arg(v); }
    void SwitchToListMode() override { calls << "SwitchToListMode"; }
    void ShowModeButtons(bool on) override { calls << QStringLiteral("ModeButtons %1").arg(on); }
    void SelectMeal(const QString& m) override { calls << "SelectMeal " + m; }
    void ApplyWorkspaceExtraMeals() override { calls << "ExtraMeals"; }
    void ApplyDayStatus(const DayStatusTexts&) override { calls << "DayStatus"; }
    void ResetStatusTexts() override { calls << "ResetStatusTexts"; }
    void SetStatusPanel(int p, const QString& t) override {
        calls << QStringLiteral("Panel%1 %2").arg(p).arg(t);
    }
    void SetCaption(const QString& t) override { calls << "Caption " + t; }
    void ResetAllDayButtonFont() override { calls << "AllDayFont"; }
    void ShowLeftPage(int p) override { calls << QStringLiteral("LeftPage %1").arg(p); }
    void ClearCategoryLabels() override { calls << "ClearCategoryLabels"; }
    // Controlled by the test; the view reports whatever entryWindowOpen holds.
    bool EntryWindowOpen() override { return entryWindowOpen; }
    void CloseEntryWindows() override { calls << "CloseEntryWindows"; }
    int TabCount() override { return tabs; }
    void AddSummaryTab() override {
        calls << "AddSummaryTab";
        ++tabs;
    }
    void RemoveSummaryTab() override {
        calls << "RemoveSummaryTab";
        if (tabs > 7) --tabs;
    }
    void SelectTab(int t) override { calls << QStringLiteral("SelectTab %1").arg(t); }
    void CheckWorkspaceSettings() override { calls << "CheckWorkspaceSettings"; }
    void FocusEntryGrid() override { calls << "FocusEntryGrid"; }
    void CloseAllAndCleanUp() override { calls << "CloseAllAndCleanUp"; }
    void CloseMainWindow() override { calls << "CloseMainWindow"; }
    void RequestClose() override { calls << "RequestClose"; }
};

struct DataModuleFixture : ::testing::Test {
    TestFolder folder;
    ScriptedPrompter prompts;
    RecordingView view;
    std::unique_ptr<TDataModule1> dmOwner;
    TDataModule1* dm = nullptr;

    void SetUp() override {
        // The folders must exist before the data module and the day tables are opened in them.
        for (const char* d : {"Working", "Temp_", "SdbFile", "CYLib"}) folder.mkdir(d);
        dmOwner = std::make_unique<TDataModule1>();
        dm = dmOwner.get();
        // Routines reach the view through this registration; TearDown clears it before the module
        // goes.
        setWorkspaceView(&view);
        // Gives the run a known title text for every test.
        programConfig().titleText = QStringLiteral("Sotra");
    }
    void TearDown() override {
        setWorkspaceView(nullptr);
        // The module is destroyed after the view is unregistered, so nothing it does on the way
        // out reaches the view.
        dmOwner.reset();
    }

    // Opens day n's tables (created when missing) with the busy marks off.
    void openDay(int n = 0) {
        // The current tab is set before opening, so day n is the shown day. ASSERT_TRUE here ends
        // only this helper, not the test.
        shownDay().currentTab = n;
        ASSERT_TRUE(OpenDayTables("Working/", programConfig().workspacePrefix() + QString::number(n)));
    }

    // Creates and opens the dish library's three working tables, empty.
    void openEmptyDishLibrary() {
        // The three arrays are matched by index: table, its layout and its file name.
        DbTable* tables[] = {&dm->DBTable_CyBaseM, &dm->DBTable_CyBaseS, &dm->DBTable_CyBaseT};
        const TableLayout* layouts[] = {&CYBaseMTable(), &CYBaseSTable(), &CYBaseTTable()};
        const char* files[] = {"CYBaseM.dat", "CYBaseS.dat", "CYBaseT.dat"};
        for (int i = 0; i < 3; ++i) {
            // The layout is applied before CreateTable so each file is made with those fields.
            applyLayout(*tables[i], *layouts[i]);
            tables[i]->setFolder("Working/");
            tables[i]->setTableName(QLatin1String(files[i]));
            tables[i]->CreateTable();
            tables[i]->Open();
        }
    }

    // Appends rows without running the change handlers that react to them.
    void addDish(DbTable& t, const QString& meal, const QString& name, const QString& link = {}) {
        // Held from Append to Post, so the amount and rename handlers do not react to these rows.
        Quiet q;
        t.Append();
        t.FieldByName("饭菜名称").setValue(name);
        t.FieldByName("餐别").setValue(meal);
        // A null link gives meal plus name, e.g. "早餐" + "白粥" = "早餐白粥"; passing "" keeps the key
        // empty.
        t.FieldByName("关联").setValue(link.isNull() ? meal + name : link);
        t.Post();
    }
    void addFood(DbTable& t, const QString& name, const QString& meal, const QString& link,
                 const QVariant& amount = 100.0) {
        Quiet q;
        t.Append();
        // Every food row gets code "1001"; the tests only vary name, meal, key and amount.
        t.FieldByName("BH").setValue("1001");
        t.FieldByName("Name").setValue(name);
        t.FieldByName("用量").setValue(amount);
        t.FieldByName("餐别").setValue(meal);
        t.FieldByName("关联").setValue(link);
        t.Post();
    }

    // Values of one field over a table's current view (cursor moves).
    static QStringList column(DbTable& t, const QString& field) {
        QStringList out;
        for (int i = 0; i < t.RecordCount(); ++i)
            out << dbValueText(t.valueAt(i, t.FieldNames().indexOf(field)));
        return out;
    }
    // Values of one field over the whole file, whatever the view's filter.
    static QStringList fileColumn(DbTable& t, const QString& field) {
        // The caller's filter is restored afterwards, so the view it sees is unchanged.
        const DbFilter saved = t.filter();
        t.clearFilter();
        QStringList out = column(t, field);
        t.setFilter(saved);
        return out;
    }

    // Members are built in order, so the run state is copied before either busy mark is taken, and
    // the marks are released in reverse order when the helper ends.
    struct Quiet {
        RunState saved = runState();
        BusyScope amountOff{BusyMark::AmountRecalcOff};
        BusyScope renameOff{BusyMark::DishRenameOff};
    };
};
