#include "evaluation/ui/PlanResults.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/ui/TSotra30.h"
#include "evaluation/ui/IntakePagesView.h"
#include "platform/DbTableModel.h"
#include "platform/LookupHold.h"
#include "platform/ui/BarChart.h"
#include "platform/ui/Command.h"

namespace {

PlanResults* g_planResults = nullptr;

template <class T>
T* child(QObject* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

PlanResults::PlanResults(TSotra30& w) : QObject(&w), w_(w) {
    setObjectName(QStringLiteral("PlanResults"));
    g_planResults = this;
    // Page 0 into its scroll box.
    QWidget* content0 = w_.ScrollBox[0]->widget();
    auto* l0 = content0->layout() ? content0->layout() : new QVBoxLayout(content0);
    page0_ = new IntakePage0View(content0);
    page0_->setObjectName(QStringLiteral("IntakePage0"));
    l0->addWidget(page0_);

    // Page 1 is built when first shown (the start does not wait for it).
    connect(w_.Notebook_SHow, &QStackedWidget::currentChanged, this, [this](int page) {
        if (page == 1) page1();
    });

    // A refresh fills the visible page only: a page switch refreshes.
    connectCommand(w_.tTabSet_Show, &QTabBar::currentChanged, this, [this] {
        if (!isBusy(BusyMark::ResultRefresh)) RefreshResultPages(ResultDays(), 0);
    });
}

IntakePage1View* PlanResults::page1() {
    if (page1_) return page1_;
    // Page 1 brings its own sub-pages; the frame's stack stays as the handle
    // the other parts switch, mirrored both ways.
    QWidget* percentPage = w_.Notebook_SHow->widget(1);
    page1_ = new IntakePage1View;
    page1_->setObjectName(QStringLiteral("IntakePage1"));
    auto* scroll = new QScrollArea(percentPage);
    scroll->setObjectName(QStringLiteral("ScrollBox_Page1"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(page1_);
    // The sub-page switch stays in view however far the cells scroll.
    percentPage->layout()->addWidget(page1_->header());
    percentPage->layout()->addWidget(scroll);
    w_.Notebook_Show2->hide();
    // One control answers to the name: the page view's stack.
    w_.Notebook_Show2->setObjectName(QStringLiteral("Notebook_Show2Frame"));
    connect(w_.Notebook_Show2, &QStackedWidget::currentChanged, page1_->Notebook_Show2,
            &QStackedWidget::setCurrentIndex);
    connect(page1_->Notebook_Show2, &QStackedWidget::currentChanged, w_.Notebook_Show2,
            &QStackedWidget::setCurrentIndex);
    page1_->Notebook_Show2->setCurrentIndex(w_.Notebook_Show2->currentIndex());
    // The scroll box sizes to the shown sub-page only: the chart fills the
    // box instead of taking the size of the cell pages.
    QStackedWidget* stack = page1_->Notebook_Show2;
    const auto fitShown = [stack] {
        for (int i = 0; i < stack->count(); ++i) {
            const auto p = i == stack->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            stack->widget(i)->setSizePolicy(p, p);
        }
        stack->updateGeometry();
    };
    connect(stack, &QStackedWidget::currentChanged, this, fitShown);
    fitShown();
    return page1_;
}

PlanResults::~PlanResults() {
    if (g_planResults == this) g_planResults = nullptr;
}

PlanResults* planResults() {
    return g_planResults;
}

void PlanResults::RefreshResultPages(int days, int flag) {
    // The sums clear the day's filters and put them back: the grids keep
    // their rows meanwhile instead of being reset twice.
    TDataModule1* dm = DataModule1();
    const DbModelHold hold{dm ? &dm->DataSource_CY0 : nullptr, dm ? &dm->DataSource_MCY0 : nullptr,
                           dm ? &dm->DataSource_CY7 : nullptr, dm ? &dm->DataSource_MCY7 : nullptr};
    // Cells are emptied at the end only where the refresh set nothing.
    const IntakePagesClearHold clears{page0_, page1_};
    // The sums and pages read the same settings files again and again; a
    // refresh writes none of them but through IniFile.
    const LookupHold lookups;
    ::RefreshResultPages(*this, days, flag);
}

bool PlanResults::ShowKeptPages(int page, int days) {
    TDataModule1* dm = DataModule1();
    const std::optional<IntakeResults> kept = KeptIntakeResults(page, days, dm ? &dm->DBTable_Ry : nullptr);
    if (!kept) return false;
    // Cells are emptied at the end only where the results set nothing.
    const IntakePagesClearHold clears{page0_, page1_};
    ShowRefreshedPages(*this, *kept);
    return true;
}

void PlanResults::SizeMealEnergyPage(const ExtraMealFlags& shown) {
    if (sizeMealEnergyPage) sizeMealEnergyPage(shown);
}

int PlanResults::CurrentResultPage() {
    return w_.Notebook_SHow->currentIndex();
}

bool PlanResults::PlanPageShown() {
    return w_.PageControl1->currentIndex() == 0;
}

void PlanResults::ClearResultPanels() {
    const int tab = w_.tTabSet_Show->currentIndex();
    if (tab == 0)
        page0_->clearCells();
    else if (tab == 1)
        page1()->clearCells();
    else if (clearOtherPanels)
        clearOtherPanels(tab);
}

void PlanResults::ClearResultCharts() {
    if (page1_) page1_->Chart1->setBars({});
    if (clearOtherCharts) clearOtherCharts();
}

void PlanResults::UpdateResultPageTitles() {
    const int tab = w_.TabControl1->currentIndex();
    const QString caption = tab >= 0 ? w_.TabControl1->tabText(tab).trimmed() : QString();
    auto width = [this](const QString& n, int page) {
        QWidget* p = named(titleMoved_, n, page);
        return p ? p->width() : 0;
    };
    // The strips the legends of pages 4 and 5 are placed by.
    const int width0 = width(QStringLiteral("Panel_FPai0"), 4), width7 = width(QStringLiteral("Panel_FPai7"), 5);
    for (int page = 0; page <= 5; ++page) {
        const ResultPageTitles t = SetResultPageTitles(page, caption, width0, width7);
        for (const QString& name : t.panels)
            if (auto* l = named(titleLabels_, name, page)) l->setText(t.title);
        for (const PanelLeft& p : t.lefts)
            if (auto* c = named(titleMoved_, p.name, page)) c->move(p.left, c->y());
    }
}

template <class T>
T* PlanResults::named(QHash<QString, QPointer<T>>& known, const QString& name, int page) {
    QPointer<T>& found = known[name];
    if (!found) {
        QWidget* root = w_.Notebook_SHow->widget(page);
        found = (root ? root : w_.Notebook_SHow)->findChild<T*>(name);
    }
    return found;
}

void PlanResults::SetPanel1Caption(const QString& path) {
    if (auto* p = child<QWidget>(&w_, "Panel1")) p->setProperty("caption", path);
}

void PlanResults::ShowCategoryWeight(const CategoryWeightTexts& texts) {
    if (auto* l = child<QLabel>(&w_, "Label18")) SetLabelText(l, texts.unitCaption);
    auto* all = child<QAbstractButton>(&w_, "FlatButton0");
    auto* fzl = child<QLabel>(&w_, "Label_FZL");
    auto* swzl = child<QLabel>(&w_, "Label_SWZL");
    auto* flzl = child<QLabel>(&w_, "Label_FLZL");
    QLabel* target = all && all->isChecked() ? swzl : flzl;
    if (fzl && fzl != target) SetLabelText(fzl, {});
    if (flzl && flzl != target) SetLabelText(flzl, {});
    if (target) SetLabelText(target, texts.weight);
}

void PlanResults::ShowIntakePage0(const IntakePage0& page) {
    page0_->showPage(page);
}

void PlanResults::ShowIntakePage1(const IntakePage1& page) {
    page1()->showPage(page);
}

bool PlanResults::ShowOtherPage(const IntakeResults& results) {
    return showOtherPage ? showOtherPage(results) : true;
}

void PlanResults::ShowIntakeVsReference() {
    if (w_.hooks.ShowIntakeVsReference) w_.hooks.ShowIntakeVsReference();
}

void PlanResults::ShowPagodaComparison(int days) {
    if (showPagodaComparison) showPagodaComparison(days);
}
