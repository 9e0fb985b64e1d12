/*
 * Builds and runs result page 5, the pagoda comparison. It has a numbers sub-page of caption,
 * intake and advice cells in a fixed-size panel, a bar-chart sub-page, and two floating toggle
 * buttons that switch between them. One view per window lives in a static map of guarded pointers
 * and is created lazily, either when the page is first shown or when ShowPagodaComparison fills
 * it. InstallPagodaPage chains onto the plan part's show, clear and chart-clear hooks and onto the
 * window's SetResultAreaSize, calling any earlier hook first. A clear only marks the intake cells,
 * and they are emptied on the next event-loop turn unless showPage set them in between.
 */
#include "evaluation/ui/PagodaView.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/RunState.h"
#include "core/ui/TSotra30.h"
#include "evaluation/IntakePages.h"
#include "evaluation/ui/IntakePagesView.h"
#include "evaluation/ui/SettingsUi.h"
#include "plan/WeeklySummary.h"
#include "evaluation/ui/PlanResults.h"
#include "platform/ui/BarChart.h"
#include "platform/ui/Command.h"

namespace {

// Index of this page both in Notebook_SHow and in the tab number that the clear hook receives.
constexpr int kPage = 5;
const char* const kTitle = "各类食物摄入量与平衡膳食宝塔的比较";

// Top of the first cell row, row height and font size of the two sizes.
struct Geometry {
    int top, row, font;
};
// Panel84's height is top + 2*row - 1, so 55+110-1 = 164 when expanded and 51+84-1 = 134 when
// restored.
constexpr Geometry kExpanded{55, 55, 11};
constexpr Geometry kRestored{51, 42, 10};
// Column widths: the headings, then the ten groups.
constexpr int kHeadWidth = 120;
// Neighbouring cells share a one-pixel border because x advances by width-1, so ten groups give
// 119 + 10*81 = 929, and Panel84 gets 930.
constexpr int kCellWidth = 82;

QLabel* cell(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    l->setWordWrap(true);
    return l;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// A QPointer turns null when the view is destroyed, so the map never hands out a dangling view.
// The reference lets pagodaView store a new one in place.
QPointer<PagodaView>& theView(TSotra30& w) {
    static QHash<TSotra30*, QPointer<PagodaView>> views;
    return views[&w];
}

// A missing toolbar button, or any Tag other than 1, counts as the restored size.
bool expandedNow(TSotra30& w) {
    return w.ToolbarButton && w.ToolbarButton->property("Tag").toInt() == 1;
}

}  // namespace

PagodaView::PagodaView(TSotra30& w) : QObject(&w), w_(w) {
    setObjectName(QStringLiteral("PagodaView"));

    // Numbers sub-page: title strip, then the cell panel centred.
    QWidget* numbers = w.ScrollBox[4]->widget();
    // The trailing stretch keeps the title and cell panel at the top. The two side stretches
    // centre Panel84, whose size layOut fixes.
    auto* v = new QVBoxLayout(numbers);
    auto* fpai7 = new QWidget(numbers);
    fpai7->setObjectName(QStringLiteral("Panel_FPai7"));
    auto* tv = new QHBoxLayout(fpai7);
    tv->setContentsMargins(0, 0, 0, 0);
    QLabel* t5 = label(fpai7, "Panel_T5", QString::fromUtf8(kTitle));
    QFont tf = t5->font();
    tf.setBold(true);
    t5->setFont(tf);
    tv->addWidget(t5);
    v->addWidget(fpai7);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    Panel84 = new QWidget(numbers);
    Panel84->setObjectName(QStringLiteral("Panel84"));
    row->addWidget(Panel84);
    row->addStretch(1);
    v->addLayout(row);
    v->addStretch(1);

    // Column 0 holds the headings and columns 1 to kPagodaRows hold the groups, hence the
    // inclusive bound.
    for (int k = 0; k <= kPagodaRows; ++k) {
        caption_[size_t(k)] = cell(Panel84, QStringLiteral("FPanel_BT%1").arg(k));
        intake_[size_t(k)] = cell(Panel84, QStringLiteral("FPanel_BTL%1").arg(k));
        advice_[size_t(k)] = cell(Panel84, QStringLiteral("FPanel_BTJ%1").arg(k));
    }
    const QString grams = QStringLiteral("(克)");
    // The headings are children of column 0's intake and advice cells, so layOut places them in
    // those cells' own coordinates.
    headings_ = {label(intake_[0], "Label2", QStringLiteral("人均摄入量")), label(intake_[0], "Label3", grams),
                 label(advice_[0], "Label4", QStringLiteral("宝塔建议摄入量")),
                 label(advice_[0], "Label5", grams)};

    // Chart sub-page.
    QWidget* chartPage = w.ScrollBox[5]->widget();
    auto* cv = new QVBoxLayout(chartPage);
    // The chart draws its own title; the named title label stays for the
    // titles routine but takes no room from the chart.
    QLabel* t55 = label(chartPage, "Panel_T55", QString::fromUtf8(kTitle));
    t55->setFont(tf);
    t55->hide();
    Chart3 = new BarChart(chartPage);
    Chart3->setObjectName(QStringLiteral("Chart3"));
    Chart3->setTitle(QString::fromUtf8(kTitle));
    Chart3->setAxisTitle(grams);
    Chart3->setLegendShown(true);
    // Low enough for the restored area: the chart fits instead of scrolling.
    Chart3->setMinimumHeight(120);
    cv->addWidget(Chart3, 1);

    // The sub-page buttons float in the page's top right corner, so both
    // sub-pages keep the whole height.
    QWidget* page = w.Notebook_SCBT->parentWidget();
    auto* strip = new QWidget(page);
    strip->setObjectName(QStringLiteral("Panel_SCBTButtons"));
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(0, 0, 4, 0);
    h->addStretch(1);
    // The buttons are checkable and auto-exclusive, so exactly one stays checked. The tag is the
    // Notebook_SCBT index that a click passes to FlatSpeedButton1Click.
    auto button = [&](const char* name, const QString& text, int tag) {
        auto* b = new QToolButton(strip);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAutoRaise(true);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setProperty("Tag", tag);
        connectCommand(b, &QToolButton::clicked, this, [this, tag] { FlatSpeedButton1Click(tag); });
        h->addWidget(b);
        return b;
    };
    numbersButton = button("FlatSpeedButton1", QStringLiteral("数值"), 0);
    chartButton = button("FlatSpeedButton2", QStringLiteral("图示"), 1);
    (w.Notebook_SCBT->currentIndex() == 0 ? numbersButton : chartButton)->setChecked(true);
    strip->adjustSize();
    strip->show();
    strip_ = strip;
    // The filter re-places the strip on every resize of the page. The direct call places it now,
    // before any resize arrives.
    page->installEventFilter(this);
    placeButtons();

    layOut(expandedNow(w));
    CenterResultPanels(w);
}

void PagodaView::placeButtons() {
    QWidget* page = strip_->parentWidget();
    // std::max pins the strip to the left edge when the page is narrower than the strip plus the
    // margin.
    const int right = page->width() - 22;  // clear of the scroll bar
    strip_->move(std::max(0, right - strip_->width()), 2);
    strip_->raise();
}

bool PagodaView::eventFilter(QObject* watched, QEvent* event) {
    if (strip_ && watched == strip_->parentWidget() && event->type() == QEvent::Resize) placeButtons();
    return QObject::eventFilter(watched, event);
}

void PagodaView::layOut(bool expanded) {
    Geometry g = expanded ? kExpanded : kRestored;
    // With keepResultFonts set, the expanded area gets the larger cells but keeps the restored
    // font size.
    if (w_.keepResultFonts) g.font = kRestored.font;
    int x = 0;
    for (int k = 0; k <= kPagodaRows; ++k) {
        const int width = k == 0 ? kHeadWidth : kCellWidth;
        caption_[size_t(k)]->setGeometry(x, 4, width, g.top - 8);
        intake_[size_t(k)]->setGeometry(x, g.top, width, g.row);
        advice_[size_t(k)]->setGeometry(x, g.top + g.row - 1, width, g.row);
        // Only the group columns follow the size's font. The font is set only when it differs,
        // which avoids a needless relayout.
        if (k >= 1) {
            for (QLabel* l : {caption_[size_t(k)], intake_[size_t(k)], advice_[size_t(k)]}) {
                QFont f = l->font();
                if (f.pointSize() != g.font) {
                    f.setPointSize(g.font);
                    l->setFont(f);
                }
            }
        }
        x += width - 1;
    }
    // The headings inside the first column's cells.
    const int tops[] = {g.top - 41, g.top - 25, g.top - 44, g.top - 26};
    for (int i = 0; i < 4; ++i)
        headings_[size_t(i)]->setGeometry(0, tops[i], kHeadWidth, headings_[size_t(i)]->sizeHint().height());
    Panel84->setFixedSize(x + 1, g.top + 2 * g.row - 1);
}

QList<BarChartSeries> PagodaChartSeries(const PagodaPage& page) {
    // The intake series takes each bar's colour from the page, while every advice bar shares one
    // colour and has no label.
    const QColor adviceColour = ColorFromBgr(kPagodaAdviceColour);
    BarChartSeries intake{QStringLiteral("平衡膳食宝塔"), QColor(), {}, true};
    BarChartSeries advice{QStringLiteral("建议每日摄入量"), adviceColour, {}, false};
    for (const PagodaBarPair& b : page.bars) {
        intake.bars.append({b.label, b.intake, b.color});
        advice.bars.append({QString(), b.advice, adviceColour});
    }
    return {intake, advice};
}

// Row k of the view shows entry k-1 of the page data. Clearing the pending bit stops a queued
// release from emptying a cell that was just set.
void PagodaView::showPage(const PagodaPage& page) {
    for (int k = 1; k <= kPagodaRows; ++k) {
        const size_t i = size_t(k - 1);
        SetLabelText(caption_[size_t(k)], page.caption[i]);
        SetLabelText(intake_[size_t(k)], page.intake[i]);
        SetLabelText(advice_[size_t(k)], page.advice[i]);
        pending_[size_t(k)] = false;
    }

    // BarSeries2, the intake by kind in the pagoda's colours with its values;
    // BarSeries3, the advice, unlabelled.
    Chart3->setSeries(PagodaChartSeries(page));
}

// Only one release is queued at a time, so repeated clears before the event loop runs just mark
// the cells again.
void PagodaView::clearCells() {
    for (int k = 1; k <= kPagodaRows; ++k) pending_[size_t(k)] = true;
    if (releaseQueued_) return;
    releaseQueued_ = true;
    QTimer::singleShot(0, this, &PagodaView::releaseClears);
}

// The flag is reset first so that a later clear queues a new release. Only the intake cells are
// emptied; captions and advice keep their text.
void PagodaView::releaseClears() {
    releaseQueued_ = false;
    for (int k = 1; k <= kPagodaRows; ++k)
        if (pending_[size_t(k)]) SetLabelText(intake_[size_t(k)], QString());
    pending_.reset();
}

void PagodaView::clearChart() {
    Chart3->clear();
}

// Setting the check here keeps the buttons right when the switch comes from code rather than a
// click. The chart sub-page needs no resizing, so it returns early.
void PagodaView::FlatSpeedButton1Click(int tag) {
    w_.Notebook_SCBT->setCurrentIndex(tag);
    (tag == 0 ? numbersButton : chartButton)->setChecked(true);
    if (tag != 0) return;
    CenterResultPanels(w_);
    // A docked entry window keeps the area at its own low height.
    if (w_.EntryWindowOpen()) {
        layOut(expandedNow(w_));
        return;
    }
    // The window's size hook, wrapped by InstallPagodaPage, turns "in" into layOut(true) while
    // this page is shown.
    if (w_.hooks.SetResultAreaSize)
        w_.hooks.SetResultAreaSize(expandedNow(w_) ? QStringLiteral("in") : QStringLiteral("out"));
}

PagodaView& pagodaView(TSotra30& w) {
    QPointer<PagodaView>& v = theView(w);
    // The view is built again if an earlier one was destroyed.
    if (!v) v = new PagodaView(w);
    return *v;
}

void ShowPagodaComparison(TSotra30& w, int group, [[maybe_unused]] int days) {
    FoodGroupSums sums{};
    // The summary's sums were stored when it was built, per person and day.
    if (shownDay().onSummary())
        sums = SummaryFoodGroupSums();
    else
        SumFoodGroups(sums);
    // Filling the page builds the view if it does not exist yet.
    pagodaView(w).showPage(ComputePagodaPage(group, sums));
}

void InstallPagodaPage(TSotra30& w) {
    PlanResults* ui = planResults();
    if (ui) {
        auto prevShow = ui->showPagodaComparison;
        // Each wrapper captures the earlier hook by value and calls it first, so several installed
        // parts chain together.
        ui->showPagodaComparison = [&w, prevShow](int days) {
            if (prevShow) prevShow(days);
            ShowPagodaComparison(w, PagodaGroupOfWorkspace(), days);
        };
        auto prevClear = ui->clearOtherPanels;
        ui->clearOtherPanels = [&w, prevClear](int tab) {
            // Tab 5 is handled here alone; every other tab goes to the earlier hook.
            if (tab != kPage) {
                if (prevClear) prevClear(tab);
                return;
            }
            // When no view has been built there is nothing to clear, and clearing does not build
            // one.
            if (PagodaView* v = theView(w)) v->clearCells();
        };
        auto prevCharts = ui->clearOtherCharts;
        ui->clearOtherCharts = [&w, prevCharts] {
            if (prevCharts) prevCharts();
            if (PagodaView* v = theView(w)) v->clearChart();
        };
    }
    auto prevSize = w.hooks.SetResultAreaSize;
    w.hooks.SetResultAreaSize = [&w, prevSize](const QString& inOut) {
        if (prevSize) prevSize(inOut);
        // Other size strings still reach the earlier hook but are ignored here, as is any size
        // change while another page is shown.
        if (inOut != QLatin1String("in") && inOut != QLatin1String("out")) return;
        if (w.Notebook_SHow->currentIndex() != kPage) return;
        if (PagodaView* v = theView(w)) v->layOut(inOut == QLatin1String("in"));
    };
    // Built when first shown: the start does not wait for it.
    connectCommand(w.Notebook_SHow, &QStackedWidget::currentChanged, &w, [&w](int page) {
        if (page == kPage) pagodaView(w);
    });
}
