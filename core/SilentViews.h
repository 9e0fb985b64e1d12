#pragma once
// The data module's view methods of a view that does nothing: the views used
// while no window is registered (the data module's and the workspaces')
// share them.

#include <QString>

#include "core/DataModule.h"
#include "core/Workspaces.h"

template <class View>
class SilentDataModuleMethods : public View {
public:
    void DisableWorkspaceControls() override {}
    void EnableWorkspaceControls() override {}
    void ShowMealPressed(const QString&) override {}
    void ShowAllCategoriesPressed() override {}
    void EntryModeChanged(int) override {}
    void EnableMenuItem(const QString&, bool) override {}
    QString FoodGridColumnTitle(int) override { return {}; }
    void SelectFoodGridColumn(int) override {}
    void StartNewFoodRowEntry() override {}
    void SetDishGridEditOptions() override {}
};

// The workspaces' view while no window is registered: does nothing. Tests
// build fakes on it that override only what they watch.
class SilentWorkspaceView : public SilentDataModuleMethods<WorkspaceView> {
public:
    void BindGrids(bool) override {}
    void SetFoodGridReadOnly(bool) override {}
    void SetFoodGridButton(bool) override {}
    void ClearResultPanels() override {}
    void ClearResultCharts() override {}
    void RefreshResultPages(int, int) override {}
    void UpdateResultPageTitles() override {}
    void CollectFoodCategories() override {}
    void ShowCategoryButtons() override {}
    void SetEntryModeLayout(int) override {}
    void SwitchToListMode() override {}
    void ShowModeButtons(bool) override {}
    void SelectMeal(const QString&) override {}
    void ApplyWorkspaceExtraMeals() override {}
    void ApplyDayStatus(const DayStatusTexts&) override {}
    void ResetStatusTexts() override {}
    void SetStatusPanel(int, const QString&) override {}
    void SetCaption(const QString&) override {}
    void ResetAllDayButtonFont() override {}
    void ShowLeftPage(int) override {}
    void ClearCategoryLabels() override {}
    bool EntryWindowOpen() override { return false; }
    void CloseEntryWindows() override {}
    int TabCount() override { return 0; }
    void AddSummaryTab() override {}
    void RemoveSummaryTab() override {}
    void SelectTab(int) override {}
    void CheckWorkspaceSettings() override {}
    void FocusEntryGrid() override {}
    void CloseAllAndCleanUp() override {}
    void CloseMainWindow() override {}
    void RequestClose() override {}
};
