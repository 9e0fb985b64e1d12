#pragma once
// Result page 5 "膳食宝塔": the numbers sub-page (cells FPanel_BT<k>,
// FPanel_BTL<k>, FPanel_BTJ<k> in the cell panel Panel84, column 0 the
// headings) in ScrollBox4, the chart sub-page (Chart3) in ScrollBox5, and the
// sub-page buttons "数值" / "图示". Built when the page is first shown or
// filled; InstallPagodaPage wires it into the window's result hooks.
#include <QObject>
#include <QPointer>
#include <array>
#include <bitset>

#include "evaluation/Pagoda.h"

class BarChart;
struct BarChartSeries;
class QAbstractButton;
class QLabel;
class QWidget;
class TSotra30;

// The chart's two series: the intake by kind in the pagoda's colours with its
// values, and the advice, unlabelled (the page's chart and the printed one).
QList<BarChartSeries> PagodaChartSeries(const PagodaPage& page);

class PagodaView : public QObject {
    Q_OBJECT
public:
    explicit PagodaView(TSotra30& w);

    // Both sub-pages from the page data.
    void showPage(const PagodaPage& page);
    // ClearResultPanels of tab 5: the intake cells. A pass that follows sets
    // them again, so they are emptied only where no pass set them by the
    // time the event loop runs again (no repaint for an unchanged number).
    void clearCells();
    void clearChart();
    // The numbers sub-page's cells for the expanded ("in") or restored size.
    void layOut(bool expanded);
    // The sub-page buttons: 0 数值, 1 图示.
    void FlatSpeedButton1Click(int tag);

    // k = 0 (headings) .. 10.
    QLabel* captionCell(int k) const { return caption_[size_t(k)]; }
    QLabel* intakeCell(int k) const { return intake_[size_t(k)]; }
    QLabel* adviceCell(int k) const { return advice_[size_t(k)]; }
    QWidget* Panel84 = nullptr;
    BarChart* Chart3 = nullptr;
    QAbstractButton* numbersButton = nullptr;  // FlatSpeedButton1 "数值"
    QAbstractButton* chartButton = nullptr;    // FlatSpeedButton2 "图示"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void releaseClears();
    void placeButtons();

    TSotra30& w_;
    QWidget* strip_ = nullptr;
    std::array<QLabel*, kPagodaRows + 1> caption_{}, intake_{}, advice_{};
    std::array<QLabel*, 4> headings_{};  // Label2..Label5
    std::bitset<kPagodaRows + 1> pending_;
    bool releaseQueued_ = false;
};

// The page of the window, built when first asked for.
PagodaView& pagodaView(TSotra30& w);
// ShowPagodaComparison(group, days): the food-group sums of the shown day
// (the stored summary sums on the summary tab) against the group's advice.
void ShowPagodaComparison(TSotra30& w, int group, int days);
// Wires page 5 into the plan part's result hooks and the area's sizes.
void InstallPagodaPage(TSotra30& w);
