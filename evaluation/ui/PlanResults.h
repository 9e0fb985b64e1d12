#pragma once
// The result pages of the main window as the refresh sees them: pages 0 and
// 1 built here, pages 2 to 5 plugged in by their parts through the page
// hooks. InstallPlanUi creates it before the plan part, which shows the
// refreshed pages through it.
#include <QObject>
#include <functional>

#include "evaluation/IntakePages.h"
#include "plan/PlanGrids.h"

class IntakePage0View;
class IntakePage1View;
class TSotra30;

class PlanResults : public QObject, public SharedFilterResultView {
    Q_OBJECT
public:
    explicit PlanResults(TSotra30& w);
    ~PlanResults() override;

    // Result pages 2 to 5, filled by their parts.
    std::function<bool(const IntakeResults& results)> showOtherPage;  // pages 2..4
    std::function<void(int days)> showPagodaComparison;
    std::function<void(int tab)> clearOtherPanels;  // tabs 2..5
    std::function<void()> clearOtherCharts;
    // Lays page 2 out for the shown extra meals (after ArrangeMealButtons).
    std::function<void(const ExtraMealFlags& shown)> sizeMealEnergyPage;

    IntakePage0View* page0() const { return page0_; }
    // Built when first asked for (page 1 shown or filled).
    IntakePage1View* page1();
    // Built already (nothing is built for asking).
    IntakePage1View* builtPage1() const { return page1_; }

    void RefreshResultPages(int days, int flag);
    void ClearResultCharts();
    void UpdateResultPageTitles();

    // ResultView.
    int CurrentResultPage() override;
    bool PlanPageShown() override;
    void ClearResultPanels() override;
    void SetPanel1Caption(const QString& path) override;
    void ShowCategoryWeight(const CategoryWeightTexts& texts) override;
    void ShowIntakePage0(const IntakePage0& page) override;
    void ShowIntakePage1(const IntakePage1& page) override;
    bool ShowOtherPage(const IntakeResults& results) override;
    void ShowIntakeVsReference() override;
    void ShowPagodaComparison(int days) override;
    // The plan page has no label page to refresh.
    bool RefreshLabelPage() override { return true; }

private:
    TSotra30& w_;
    IntakePage0View* page0_ = nullptr;
    IntakePage1View* page1_ = nullptr;
};

// The installed result pages (nullptr before InstallPlanUi).
PlanResults* planResults();
