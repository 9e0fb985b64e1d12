#pragma once
// Result page 4 "营养素的食物来源": the title strip Panel_FPai0 with the
// title Panel_T4 and the legend (Panel19/Label7 plant, Panel20/Label12
// animal), and the chart Chart2 with the plant and the animal bar of each of
// the nine nutrients side by side. Built when the page is first shown;
// InstallFoodSourcesPage hooks it into the plan part's refresh.
#include <QLabel>
#include <QWidget>

#include "evaluation/FoodSources.h"
#include "evaluation/IntakePages.h"
#include "platform/ui/BarChart.h"

class QFrame;
class TSotra30;

class FoodSourcesView : public QWidget {
    Q_OBJECT
public:
    explicit FoodSourcesView(QWidget* parent = nullptr);

    // Both series from the shares, in nutrient order.
    void showShares(const FoodSourceShares& shares);
    void clearChart();
    // The legend 121 pixels left of the strip's right edge, its labels 17 further right.
    void PlaceLegendPanels();

    QWidget* Panel_FPai0 = nullptr;
    QLabel* Panel_T4 = nullptr;
    QFrame* Panel19 = nullptr;
    QLabel* Label7 = nullptr;
    QFrame* Panel20 = nullptr;
    QLabel* Label12 = nullptr;
    BarChart* Chart2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The page in `w`'s result notebook (page 4, ScrollBox3) and its refresh:
// while the meal is "全日", a pass over page 4 counts the workspace's food
// rows, writes [SWLY] and fills the chart; with one meal chosen the bars stay.
// Needs the plan part (InstallPlanUi) first.
void InstallFoodSourcesPage(TSotra30& w);
// The page of `w`; nullptr until it was first shown.
FoodSourcesView* foodSourcesView(TSotra30& w);
