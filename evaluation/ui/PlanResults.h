#pragma once
// The result pages of the main window as the refresh sees them: pages 0 and
// 1 built here, pages 2 to 5 plugged in by their parts through the page
// hooks. The program's setup creates it before the plan part and hands it to
// InstallPlanUi as the plan part's PlanResultPages.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

#include "evaluation/IntakePages.h"
#include "plan/PlanGrids.h"
#include "plan/ui/PlanResultPages.h"

class IntakePage0View;
class QLabel;
class IntakePage1View;
class TSotra30;

class PlanResults : public QObject, public SharedFilterResultView, public PlanResultPages {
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

    // PlanResultPages (the first three are ResultView's too).
    int CurrentResultPage() override;
    bool PlanPageShown() override;
    void ClearResultPanels() override;
    void RefreshResultPages(int days, int flag) override;
    bool ShowKeptPages(int page, int days) override;
    void ClearResultCharts() override;
    void UpdateResultPageTitles() override;
    void SizeMealEnergyPage(const ExtraMealFlags& shown) override;

    // ResultView.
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
    // The first widget of result page `page` named `name` (of type T), found
    // once and then kept: the titles are set on every refresh. Only that page
    // is searched, so a page not built yet costs little each time.
    template <class T>
    T* named(QHash<QString, QPointer<T>>& known, const QString& name, int page);

    TSotra30& w_;
    QHash<QString, QPointer<QLabel>> titleLabels_;
    QHash<QString, QPointer<QWidget>> titleMoved_;
    IntakePage0View* page0_ = nullptr;
    IntakePage1View* page1_ = nullptr;
};

// The installed result pages (nullptr before the program's setup made them).
PlanResults* planResults();
