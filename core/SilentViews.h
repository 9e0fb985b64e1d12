#pragma once
// The data module's view methods of a view that does nothing: the views used
// while no window is registered (the data module's and the workspaces')
// share them.

#include <QString>

#include "core/DataModule.h"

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
