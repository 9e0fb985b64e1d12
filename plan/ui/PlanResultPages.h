#pragma once
// What the plan part asks of the main window's result pages. The pages
// belong to the evaluation part (evaluation/ui/PlanResults.h); the program's
// setup creates them and hands them to InstallPlanUi, so that the plan part
// includes nothing of the evaluation above it.
#include "plan/PlanGrids.h"

class PlanResultPages {
public:
    virtual ~PlanResultPages() = default;
    // The page of Notebook_SHow (= tab of tTabSet_Show).
    virtual int CurrentResultPage() = 0;
    // PageControl1 shows the plan page (0), not the category view.
    virtual bool PlanPageShown() = 0;
    // The refresh after any change: the visible page, then the reference
    // column of page 0 or the pagoda page.
    virtual void RefreshResultPages(int days, int flag) = 0;
    // Page `page` and its reference columns from the shown day's kept sums,
    // as the refresh shows them; false, showing nothing, when the sums are
    // not current.
    virtual bool ShowKeptPages(int page, int days) = 0;
    // Empties the value cells of the page of the current tab.
    virtual void ClearResultPanels() = 0;
    virtual void ClearResultCharts() = 0;
    // The pages' titles for the shown workspace tab.
    virtual void UpdateResultPageTitles() = 0;
    // Lays the meal energy page out for the shown extra meals.
    virtual void SizeMealEnergyPage(const ExtraMealFlags& shown) = 0;
};
