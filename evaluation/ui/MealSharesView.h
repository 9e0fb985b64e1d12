#pragma once
// The cells of result pages 2 "三餐能量比" (Panel8 in ScrollBox1) and 3
// "三大营养素供能比" (Panel2 in ScrollBox7). Both are built when either is
// first shown or filled, and show the plain data of evaluation/MealShares.h.
// InstallMealSharesPages hooks them into the plan part's result refresh,
// the two sizes of the result area and the extra-meal layout.
#include <QLabel>
#include <QObject>
#include <QWidget>
#include <array>

#include "evaluation/MealShares.h"

class TSotra30;
class PlanUi;

class MealSharesView : public QObject {
    Q_OBJECT
public:
    explicit MealSharesView(TSotra30& w);

    // Builds both pages in their scroll boxes (once).
    void build();
    bool built() const { return panel8_ != nullptr; }

    // ClearResultPanels of tab 2 or 3. The cells are marked, and emptied when
    // the refresh that follows sets nothing in them (at once after a fill,
    // else when control returns to the event loop): a refresh that shows the
    // same numbers repaints nothing.
    void clearPage(int tab);
    // Every text of both pages.
    void showPages(const MealSharesPages& p);
    // Empties the marked cells now.
    void releaseClears();

    // Rows of both pages for the expanded or restored area.
    void layoutRows(bool expanded);
    // Widths of page 2 for the shown extra meals (Panel_Show*, Panel8, the
    // scroll range, the title, caption and value cells).
    void sizeMealEnergyPage(const ExtraMealFlags& shown);
    // FPanel_YNB3/9/15 from the workspace's settings.
    void showMealTargets(const std::array<QString, 3>& captions);

    // Page 2.
    QWidget* Panel8() const { return panel8_; }
    QLabel* mealValue(int column) const { return ynb_[size_t(3 * column)]; }      // FPanel_YNB<1+3c>
    QLabel* mealShare(int column) const { return ynb_[size_t(3 * column + 1)]; }  // FPanel_YNB<2+3c>
    QLabel* FLabel3 = nullptr;
    QLabel* FLabel_QRZNL1 = nullptr;
    QLabel* Panel_T2 = nullptr;
    // Page 3.
    QWidget* Panel2() const { return panel2_; }
    QLabel* ysb(int n) const { return ysb_[size_t(n - 1)]; }  // FPanel_YSB<n>
    QLabel* FLabel4 = nullptr;
    QLabel* FPanel_QRZNL2 = nullptr;
    QLabel* FPanel_YT3 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Panel_T3 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Horizontal factor of page 2's columns in the box's width (1: the full widths).
    double mealPageScale() const;
    void buildMealEnergyPage();
    void buildMacroSharePage();
    void relayout();
    void mark(QLabel* cell);
    void set(QLabel* cell, const QString& text);

    TSotra30& w_;
    QWidget* panel8_ = nullptr;
    QWidget* panel2_ = nullptr;
    std::array<QWidget*, 3> show_{};        // Panel_ShowBF, Panel_ShowLC, Panel_ShowSP
    std::array<QLabel*, 6> nt_{};           // FPanel_NT1..6
    std::array<QLabel*, 18> nb_{}, ynb_{};  // FPanel_NB1..18, FPanel_YNB1..18
    std::array<QLabel*, 3> yt_{};           // FPanel_YT1..3
    std::array<QLabel*, 9> sb_{}, ysb_{};   // FPanel_SB1..9, FPanel_YSB1..9
    ExtraMealFlags shown_{};
    MealEnergyPageLayout widths_ = SizeMealEnergyPage({});
    int totalValueLeft_ = 101;  // FLabel_QRZNL1 from Panel_T2's left edge
    bool expanded_ = false;
    QList<QLabel*> pending_;
    bool starPending_ = false;
    bool releaseQueued_ = false;
};

// Creates the view for `w` (owned by it) and wraps the plan part's page
// hooks and the window's SetResultAreaSize. Needs the plan part installed.
MealSharesView& InstallMealSharesPages(TSotra30& w);
