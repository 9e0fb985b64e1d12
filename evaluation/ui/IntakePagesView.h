#pragma once
// The widgets of result pages 0 and 1: named cells that show the plain page
// data of evaluation/IntakePages.h. The main window places one of each in
// its result notebook (pages 0 and 1 of Notebook_SHow).
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QWidget>
#include <bitset>
#include <functional>

#include "evaluation/IntakePages.h"
#include "evaluation/ResultArea.h"

#include "platform/ui/BarChart.h"

// Page 0 "全日营养素摄入量": 38 row groups Panel_YY1..Panel_YY38 (Panel_YY39
// and 40 empty) in 5 rows of 8, each with its caption (the energy one Label_Y1), intake cell
// FPanel_Y<n>, reference cell FPanel_YC<n> and, for n = 1 and 7..38, the
// upper-level cell FPanel_YU<n>; title Panel_T0. Captions with a note carry
// its hint, and some a red "*" (Label_Star<n>) beside them.
class IntakePage0View : public QWidget {
    Q_OBJECT
public:
    explicit IntakePage0View(QWidget* parent = nullptr);

    // The cells' top, row height and font for one size of the result area.
    void applyGeometry(const ResultPageGeometry& g);

    // Intake cells with a text; an empty text leaves its cell as it is.
    void showPage(const IntakePage0& page);
    // ClearResultPanels of tab 0: intake and reference cells marked, and
    // emptied where nothing set them by the end of a held refresh, or
    // unheld, when control returns to the event loop: a day shown with the
    // same numbers repaints none of them.
    void clearCells();
    // A reference cell, as the refresh sets and reads it.
    void setReferenceText(int n, const QString& text);
    QString referenceText(int n) const;

    // While held, clearCells only marks the cells; release empties the marked
    // ones the refresh left. A refresh that shows the same numbers then
    // changes no label and repaints nothing.
    void holdClears() { holding_ = true; }
    void releaseClears();

    QLabel* Panel_T0 = nullptr;
    QLabel* intakeCell(int n) const { return intake_[n - 1]; }
    QLabel* referenceCell(int n) const { return reference_[n - 1]; }
    // nullptr for rows 2..6, which have no upper level.
    QLabel* upperCell(int n) const { return upper_[n - 1]; }
    QLabel* captionCell(int n) const { return caption_[n - 1]; }
    QLabel* starCell(int n) const { return star_[n - 1]; }

signals:
    // A caption with a note, or its "*", was clicked.
    void captionClicked(int n);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Captions and their stars in one font, the value cells in another.
    void applyFonts(double captionSize, double valueSize);

    std::array<QLabel*, kIntakeNutrients> intake_{}, reference_{}, upper_{}, caption_{}, star_{};
    std::array<QWidget*, 40> groups_{};
    void queueRelease();

    QGridLayout* grid_ = nullptr;
    bool holding_ = false;
    bool releaseQueued_ = false;
    std::bitset<kIntakeNutrients> intakePending_, referencePending_;
};

// Page 1 "营养素摄入量占推荐值%": title Panel_T1 and the sub-notebook
// Notebook_Show2 with "数值" (Pane_1YB<k>: Label_YB<k> percent, FPanel_J<k>
// mark; spacer Panel_DRITitle1), "图示" (bar chart Chart1) and "详细"
// (Pane_2YB<k>: caption Panel_2YB<k>, Label_2YB<k> intake, Label_RNI<k>
// reference, FLabel_BFB<k> percent, FPane2_J<k> mark; spacer Panel_DRITitle2),
// k = 1..37 in 4 rows of 10. The sub-page buttons FlatSpeedButton3 "数值"
// (Tag 0), FlatSpeedButton4 "图示" (Tag 1) and FlatSpeedButton5 "详细" (Tag 2)
// only report their click; the window chooses the sub-page.
class IntakePage1View : public QWidget {
    Q_OBJECT
public:
    enum SubPage { Numbers = 0, Chart = 1, Details = 2 };

    explicit IntakePage1View(QWidget* parent = nullptr);

    // The shown sub-page's cells for one size of the result area.
    void applyGeometry(const ResultPageGeometry& g);

    // Every cell from the page data (cells without a reference emptied) and the chart.
    void showPage(const IntakePage1& page);
    // ClearResultPanels of tab 1: the cells of the shown sub-page, marked and
    // emptied as page 0's.
    void clearCells();
    void holdClears() { holding_ = true; }
    void releaseClears();
    void setSubPage(SubPage p) { Notebook_Show2->setCurrentIndex(p); }
    SubPage subPage() const { return SubPage(Notebook_Show2->currentIndex()); }

    // The strip of the title Panel_T1 and the sub-page buttons.
    QWidget* header() const { return header_; }
    QLabel* Panel_T1 = nullptr;
    // Room above the numbers and the details where page 0 has its title: the
    // page's title stands once, in the header strip (Panel_T1).
    QWidget* Panel_DRITitle1 = nullptr;
    QWidget* Panel_DRITitle2 = nullptr;
    QStackedWidget* Notebook_Show2 = nullptr;
    BarChart* Chart1 = nullptr;

    QLabel* percentCell(int k) const { return percent_[k - 1]; }         // Label_YB<k>
    QLabel* markCell(int k) const { return mark_[k - 1]; }               // FPanel_J<k>
    QLabel* detailIntakeCell(int k) const { return dIntake_[k - 1]; }    // Label_2YB<k>
    QLabel* detailReferenceCell(int k) const { return dRef_[k - 1]; }    // Label_RNI<k>
    QLabel* detailPercentCell(int k) const { return dPercent_[k - 1]; }  // FLabel_BFB<k>
    QLabel* detailMarkCell(int k) const { return dMark_[k - 1]; }        // FPane2_J<k>
    QLabel* detailCaption(int k) const { return dCaption_[k - 1]; }      // Panel_2YB<k>

signals:
    void subPageClicked(int tag);

private:
    QWidget* header_ = nullptr;
    std::array<QWidget*, 40> numberGroups_{}, detailGroups_{};
    QGridLayout* numberGrid_ = nullptr;
    QGridLayout* detailGrid_ = nullptr;
    std::array<QLabel*, kReferenceValues> percent_{}, mark_{}, dIntake_{}, dRef_{}, dPercent_{}, dMark_{},
        dCaption_{};
    bool holding_ = false;
    bool releaseQueued_ = false;
    QList<QLabel*> pending_;
};

// Holds both pages' clears for a scope (page 1 may not be built).
class IntakePagesClearHold {
public:
    IntakePagesClearHold(IntakePage0View* p0, IntakePage1View* p1);
    ~IntakePagesClearHold();
    IntakePagesClearHold(const IntakePagesClearHold&) = delete;
    IntakePagesClearHold& operator=(const IntakePagesClearHold&) = delete;

private:
    IntakePage0View* p0_;
    IntakePage1View* p1_;
};

// Sets a label's text only when it differs (a set text relayouts and repaints).
void SetLabelText(QLabel* label, const QString& text);

// Calls `release` once when control returns to the event loop, however often
// asked before; `queued` (a member of `owner`) says a call is waiting.
void ReleaseOnReturn(QObject* owner, bool& queued, const std::function<void()>& release);

// Shows a mark text in its colour.
void SetMarkCell(QLabel* cell, const QString& text, const QColor& color);
