/*
 * Builds result page 4, a title strip with a plant/animal legend above a bar chart that shows, for
 * each nutrient, the plant and the animal share side by side. FoodSourcesPage, a child of the main
 * window, creates the view lazily: either when the notebook switches to page 4 or when a refresh
 * first needs it. It hooks into the plan part by chaining onto PlanResults' showOtherPage and
 * clearOtherCharts, so other pages still reach the earlier handlers. A failed [SWLY] write is
 * reported once and not again until a later write succeeds.
 */
#include "evaluation/ui/FoodSourcesView.h"

#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "evaluation/ui/PlanResults.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"

namespace {

constexpr int kPage = 4;
// Fixed height of the title strip; the legend rows at 4 and 20 and the title fill it.
constexpr int kStripHeight = 36;

// A 14 by 12 legend swatch filled with the colour given as a BGR value.
QFrame* legendPanel(const QString& name, QWidget* parent, unsigned bgr) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Box);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, ColorFromBgr(bgr));
    f->setPalette(pal);
    f->resize(14, 12);
    return f;
}

QLabel* legendLabel(const QString& name, QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->adjustSize();
    return l;
}

}  // namespace

FoodSourcesView::FoodSourcesView(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(0);

    // The strip places its children itself: the legend follows its width.
    Panel_FPai0 = new QWidget(this);
    Panel_FPai0->setObjectName(QStringLiteral("Panel_FPai0"));
    Panel_FPai0->setFixedHeight(kStripHeight);
    // Every resize of the strip re-places the legend, which follows the strip's width.
    Panel_FPai0->installEventFilter(this);
    v->addWidget(Panel_FPai0);
    Panel_T4 = new QLabel(QStringLiteral("营养素的食物来源"), Panel_FPai0);
    Panel_T4->setObjectName(QStringLiteral("Panel_T4"));
    Panel_T4->setAlignment(Qt::AlignCenter);
    QFont f = Panel_T4->font();
    f.setBold(true);
    Panel_T4->setFont(f);
    Panel19 = legendPanel(QStringLiteral("Panel19"), Panel_FPai0, kPlantSourceColour);
    Label7 = legendLabel(QStringLiteral("Label7"), Panel_FPai0, QStringLiteral("植物性食物(%)"));
    Panel20 = legendPanel(QStringLiteral("Panel20"), Panel_FPai0, kAnimalSourceColour);
    Label12 = legendLabel(QStringLiteral("Label12"), Panel_FPai0, QStringLiteral("动物性食物(%)"));

    Chart2 = new BarChart(this);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    Chart2->setAxisTitle(QStringLiteral("占 总 摄 入 量 的 ％"));
    Chart2->setMinimumAxisMax(100);
    Chart2->setMinimumHeight(120);
    v->addWidget(Chart2, 1);
    // Gives the initial places; later ones come from the resize filter.
    PlaceLegendPanels();
}

void FoodSourcesView::showShares(const FoodSourceShares& shares) {
    // BarSeries1 (plant) and Series2 (animal): one bar each per nutrient.
    BarChartSeries plant{QStringLiteral("植物性食物"), ColorFromBgr(kPlantSourceColour), {}};
    BarChartSeries animal{QStringLiteral("动物性食物"), ColorFromBgr(kAnimalSourceColour), {}};
    // Both series get the same labels in nutrient order, so bar i of each belongs to the same
    // nutrient.
    for (int i = 0; i < kFoodSourceCount; ++i) {
        const QString label = QString::fromUtf16(FoodSourceNutrients()[size_t(i)].label);
        plant.bars.append({label, shares.plant[size_t(i)], plant.legendColor});
        animal.bars.append({label, shares.animal[size_t(i)], animal.legendColor});
    }
    Chart2->setSeries({plant, animal});
}

void FoodSourcesView::clearChart() {
    Chart2->clear();
}

void FoodSourcesView::PlaceLegendPanels() {
    const int width = Panel_FPai0->width();
    // Only the left of each named direct child of the strip comes from the page-title rules for
    // page 4; its top is kept as it is.
    for (const PanelLeft& p : SetResultPageTitles(kPage, QString(), width, 0).lefts)
        if (auto* c = Panel_FPai0->findChild<QWidget*>(p.name, Qt::FindDirectChildrenOnly))
            c->move(p.left, c->y());
    Panel19->move(Panel19->x(), 4);
    Panel20->move(Panel20->x(), 20);
    // Each label is centred on its swatch; for example, a 12-high swatch and a 16-high label put
    // the label at 4 + (12 - 16) / 2 = 2.
    Label7->move(Label7->x(), 4 + (Panel19->height() - Label7->height()) / 2);
    Label12->move(Label12->x(), 20 + (Panel20->height() - Label12->height()) / 2);
    // The title keeps clear of the legend on both sides.
    const int side = 130;
    // With a width of 400 the title spans x 130 to 270; a strip narrower than 260 leaves it 0
    // wide.
    Panel_T4->setGeometry(side, 0, qMax(0, width - 2 * side), kStripHeight);
}

bool FoodSourcesView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel_FPai0 && event->type() == QEvent::Resize) PlaceLegendPanels();
    // The event is not consumed, so the strip still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

namespace {

// The page's state in the window: the view once built, and whether the last
// [SWLY] write failed (said once until a write succeeds again; a refresh runs
// on every amount entered).
class FoodSourcesPage : public QObject {
public:
    // Parented to the window, so it is deleted with it and can be found again by its object name.
    explicit FoodSourcesPage(TSotra30& w) : QObject(&w), w_(w) {
        setObjectName(QStringLiteral("FoodSourcesPage"));
    }

    // Returns the view without building it, null until view() has run.
    FoodSourcesView* built() const { return view_; }

    FoodSourcesView* view() {
        // The QPointer turns null if the view is destroyed, and the next call then builds it
        // again.
        if (view_) return view_;
        QScrollArea* box = w_.ScrollBox[3];
        QWidget* content = box->widget();
        // The scroll box's content gets a vertical layout only when it has none.
        auto* l = content->layout() ? content->layout() : new QVBoxLayout(content);
        l->setContentsMargins(0, 0, 0, 0);
        view_ = new FoodSourcesView(content);
        view_->setObjectName(QStringLiteral("FoodSourcesView"));
        l->addWidget(view_);
        // The title depends on the day tab; the plan part sets every page's.
        if (w_.hooks.UpdateResultPageTitles) w_.hooks.UpdateResultPageTitles();
        return view_;
    }

    void show(const IntakeResults& r) {
        const RunState& rs = runState();
        // With one meal chosen the page keeps its bars.
        if (rs.config.labelMode() || GetCurrentMeal() != kAllDay) return;
        TDataModule1* dm = DataModule1();
        if (!dm) return;
        const bool summary = rs.shown.onSummary();
        // The summary uses the CY7 rows and a single day the CY0 rows.
        DbTable& rows = summary ? dm->DBTable_CY7 : dm->DBTable_CY0;
        const FoodSourceResult result =
            ShowFoodSources(rows, summary, FoodSourceTotals(r.sums.totals, r.days, summary));
        view()->showShares(result.shares);
        if (result.written) {
            failed_ = false;
        } else if (!failed_) {
            failed_ = true;
            prompter().message(QStringLiteral("运行提示"),
                               QStringLiteral("设置保存失败：") + OptionsIniPath(), MsgIcon::Critical, MbOk,
                               MbOk);
        }
    }

private:
    TSotra30& w_;
    QPointer<FoodSourcesView> view_;
    bool failed_ = false;
};

}  // namespace

void InstallFoodSourcesPage(TSotra30& w) {
    PlanResults* ui = planResults();
    // Without the plan part, nothing is hooked and page 4 is never built.
    if (!ui) return;
    auto* page = new FoodSourcesPage(w);
    connectCommand(w.Notebook_SHow, &QStackedWidget::currentChanged, page, [page](int p) {
        // Switching to page 4 builds the view, so its title is set before any refresh.
        if (p == kPage) page->view();
    });
    auto prevShow = ui->showOtherPage;
    ui->showOtherPage = [prevShow, page](const IntakeResults& r) {
        // Other pages go to the earlier handler; with none set they count as shown.
        if (r.page != kPage) return prevShow ? prevShow(r) : true;
        page->show(r);
        return true;
    };
    auto prevCharts = ui->clearOtherCharts;
    ui->clearOtherCharts = [prevCharts, page] {
        if (prevCharts) prevCharts();
        // The chart is cleared only once the view exists; a clear never builds it.
        if (FoodSourcesView* v = page->built()) v->clearChart();
    };
}

FoodSourcesView* foodSourcesView(TSotra30& w) {
    // The page is looked up by object name among the window's direct children; a missing page or
    // one not yet built gives nullptr.
    auto* page = dynamic_cast<FoodSourcesPage*>(
        w.findChild<QObject*>(QStringLiteral("FoodSourcesPage"), Qt::FindDirectChildrenOnly));
    return page ? page->built() : nullptr;
}
