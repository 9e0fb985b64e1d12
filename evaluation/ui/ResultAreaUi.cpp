/*
 * Handles the main window's result area outside the page contents: a tab click selects, centres,
 * sizes and refreshes one result page, page 1's sub-page buttons switch its view, and the size
 * hook lays pages 0 and 1 out for the expanded or restored size. An event filter places the tab
 * set, size button and signature by hand whenever the window or the strip resizes.
 * InstallResultAreaUi wires this once and chains onto the SetResultAreaSize and StatusPanelClick
 * hooks already set, so earlier handlers still run. Most paths return early while planResults() is
 * null, and page 0's caption notes connect only if page 0 exists at install time.
 */
#include "evaluation/ui/ResultAreaUi.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Workspaces.h"
#include "core/ui/TSotra30.h"
#include "evaluation/ResultArea.h"
#include "evaluation/ui/IntakePagesView.h"
#include "evaluation/ui/SettingsUi.h"
#include "evaluation/ui/PlanResults.h"
#include "platform/ui/Command.h"
#include "platform/Opener.h"
#include "platform/Prompter.h"

namespace {

// A "Tag" property of 1 on the size button marks the area as expanded; any other value counts as
// restored.
bool expanded(const TSotra30& w) {
    return w.ToolbarButton->property("Tag").toInt() == 1;
}

// Passes "in" or "out" to the installed size hook, which also reaches LayOutShownResultPage once
// InstallResultAreaUi has chained onto it.
void setAreaSize(TSotra30& w, bool in) {
    // A docked entry window keeps the area at its own low height.
    if (w.EntryWindowOpen()) return;
    if (w.hooks.SetResultAreaSize) w.hooks.SetResultAreaSize(in ? QStringLiteral("in") : QStringLiteral("out"));
}

// Shows the note of page 0's caption n in an information box; a caption without a note shows
// nothing.
void showCaptionNote(int n) {
    const CaptionNote c = Page0CaptionNote(n);
    if (!c.note.isEmpty())
        prompter().message(QGuiApplication::applicationDisplayName(), c.note, MsgIcon::Information, MbOk, MbOk);
}

// Page 1's view, wired once when it is first built.
void wirePage1(TSotra30& w) {
    PlanResults* ui = planResults();
    if (!ui) return;
    IntakePage1View* v = ui->page1();
    // The "subPagesWired" property marks the view as connected, so the tab click and the
    // page-change handler, which both call this, connect the sub-page signal only once.
    if (v->property("subPagesWired").toBool()) return;
    v->setProperty("subPagesWired", true);
    connectCommand(v, &IntakePage1View::subPageClicked, &w, [&w](int tag) { FlatSpeedButton3Click(w, tag); });
}

// Event filters of the area's controls.
class ResultAreaFilter : public QObject {
public:
    explicit ResultAreaFilter(TSotra30& w) : QObject(&w), w_(w) {}

protected:
    // Events of the size button only refresh its tooltip from its "imageIndex", so they never
    // reach the placing branch. A resize of the window or of Panel15, or Panel15's layout request,
    // places the strip again, and only the window's own resize also recentres the panels.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == w_.ToolbarButton) {
            // ToolbarButtonMouseMove.
            if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter ||
                event->type() == QEvent::ToolTip)
                w_.ToolbarButton->setToolTip(SizeButtonHint(w_.ToolbarButton->property("imageIndex").toInt()));
        } else if (event->type() == QEvent::Resize ||
                   (event->type() == QEvent::LayoutRequest && watched == w_.Panel15)) {
            // placing_ stops a resize or layout request raised while the strip is being placed
            // from starting a nested placement.
            if (!placing_) {
                placing_ = true;
                PlaceResultStrip(w_);
                if (event->type() == QEvent::Resize && watched == &w_) CenterResultPanels(w_);
                placing_ = false;
            }
        }
        // Returns false, so each event still reaches its widget.
        return false;
    }

private:
    TSotra30& w_;
    bool placing_ = false;
};

}  // namespace

void tTabSet_ShowClick(TSotra30& w, int tab) {
    // tabBarClicked gives -1 for a click beside the tabs, which changes nothing.
    if (tab < 0) return;
    RunState& rs = runState();
    {
        // The click's own refresh follows; the tab change alone refreshes nothing.
        const BusyScope refreshOff(BusyMark::ResultRefresh);
        // The mark holds only while the index changes, so the refresh this change would start is
        // dropped and SelectResultPage makes the one refresh of the whole day.
        w.tTabSet_Show->setCurrentIndex(tab);
    }
    if (tab == 1) wirePage1(w);
    SelectResultPage(w, tab);
    CenterResultPanels(w);
    // An "imageIndex" other than 1 asks for the "in" size.
    setAreaSize(w, w.ToolbarButton->property("imageIndex").toInt() != 1);
    (rs.shown.entryMode == DishMode ? w.DBGrid_M : w.DBGrid1)->setFocus();
}

void FlatSpeedButton3Click(TSotra30& w, int tag) {
    PlanResults* ui = planResults();
    // A tag outside 0 to 2 changes nothing.
    if (!ui || tag < 0 || tag > 2) return;
    ui->page1()->setSubPage(IntakePage1View::SubPage(tag));
    CenterResultPanels(w);
    // The area keeps its current expanded or restored state, and the new sub-page is laid out for
    // it through the size hook.
    setAreaSize(w, expanded(w));
    if (DataModule1()) RefreshAllDay(0);
}

void LayOutShownResultPage(TSotra30& w, bool in) {
    PlanResults* ui = planResults();
    if (!ui) return;
    const int page = w.Notebook_SHow->currentIndex();
    // When expanding with keepResultFonts set, the font size is taken from the restored geometry,
    // so only the cells grow; a page or sub-page without geometry is left as it is.
    const auto geometry = [&w, in](int page, int subPage) {
        auto g = ResultPageGeometryOf(page, subPage, in);
        if (g && in && w.keepResultFonts)
            if (const auto restored = ResultPageGeometryOf(page, subPage, false)) g->fontSize = restored->fontSize;
        return g;
    };
    // Only pages 0 and 1 have cell geometry here: page 0 always uses sub-page 0, page 1 its
    // current sub-page.
    if (page == 0 && ui->page0()) {
        if (const auto g = geometry(0, 0)) ui->page0()->applyGeometry(*g);
    } else if (page == 1) {
        IntakePage1View* v = ui->page1();
        if (const auto g = geometry(1, v->subPage())) v->applyGeometry(*g);
    }
}

void PlaceResultStrip(TSotra30& w) {
    QWidget* strip = w.Panel15;
    const QSize tabs = w.tTabSet_Show->sizeHint();
    const QSize button = w.ToolbarButton->sizeHint();
    const QSize signature = w.Panel_XSSQ->sizeHint();
    // The strip is at least as tall as the taller of the tab set and the size button.
    strip->setMinimumHeight(qMax(tabs.height(), button.height()));
    const ResultStripPlaces p = PlaceResultStrip(strip->width(), tabs.width(), signature.width());
    const int h = strip->height();
    // The tabs sit on the strip's bottom edge; the button and the signature are centred
    // vertically, so with a strip height of 30 and a button height of 20 the button's top is at 5.
    w.tTabSet_Show->setGeometry(p.tabSetLeft, h - tabs.height(), tabs.width(), tabs.height());
    w.ToolbarButton->setGeometry(p.sizeButtonLeft, (h - button.height()) / 2, button.width(), button.height());
    w.Panel_XSSQ->setGeometry(p.signatureLeft, (h - signature.height()) / 2, signature.width(),
                              signature.height());
}

void StatusPanel4Click(TSotra30& w) {
    Q_UNUSED(w);
    const int tab = shownDay().currentTab;
    // A day without data, or one without a data file folder, ends here silently; only a folder
    // that is not a directory or cannot be opened gets the error message.
    if (!DayHasData(tab)) return;
    const QString folder = DataFileFolderOf(tab);
    if (folder.isEmpty()) return;
    if (!QFileInfo(folder).isDir() || !opener().open(folder))
        prompter().message(QStringLiteral("操作提示"), QStringLiteral(" 路径错误！ "), MsgIcon::Critical, MbOk,
                           MbOk);
}

void InstallResultAreaUi(TSotra30& w) {
    auto* filter = new ResultAreaFilter(w);

    // A click switches the tab itself under the refresh mark, so the plan
    // part's refresh on a tab change (kept for changes made by code) stays
    // out of it: one refresh per click, for the whole day.
    connectCommand(w.tTabSet_Show, &QTabBar::tabBarClicked, &w, [&w](int tab) { tTabSet_ShowClick(w, tab); });
    // Page 1 can also be shown by code, not only by a tab click, so its sub-page buttons are wired
    // on this change too.
    connectCommand(w.Notebook_SHow, &QStackedWidget::currentChanged, &w, [&w](int page) {
        if (page == 1) wirePage1(w);
    });

    // The earlier size hook runs first; the shown page is then laid out again only for "in" and
    // "out".
    const auto previousSize = w.hooks.SetResultAreaSize;
    w.hooks.SetResultAreaSize = [&w, previousSize](const QString& inOut) {
        if (previousSize) previousSize(inOut);
        if (inOut == QLatin1String("in") || inOut == QLatin1String("out"))
            LayOutShownResultPage(w, inOut == QLatin1String("in"));
    };

    w.ToolbarButton->setMouseTracking(true);
    w.ToolbarButton->installEventFilter(filter);
    // The strip is placed by hand from now on (FormResize).
    if (QLayout* l = w.Panel15->layout())
        for (QWidget* c : {static_cast<QWidget*>(w.tTabSet_Show), static_cast<QWidget*>(w.ToolbarButton),
                           static_cast<QWidget*>(w.Panel_XSSQ)})
            l->removeWidget(c);
    w.Panel15->installEventFilter(filter);
    // The window's own resize is what recentres the panels.
    w.installEventFilter(filter);
    PlaceResultStrip(w);

    if (PlanResults* ui = planResults(); ui && ui->page0())
        connectCommand(ui->page0(), &IntakePage0View::captionClicked, &w, [](int n) { showCaptionNote(n); });

    // Only panel 4 is taken here; every other panel goes on to the hook installed before, so
    // either install order reaches the settings popups of panels 0 to 2.
    const auto previousPanel = w.hooks.StatusPanelClick;
    w.hooks.StatusPanelClick = [&w, previousPanel](int panel) {
        if (panel == 4)
            StatusPanel4Click(w);
        else if (previousPanel)
            previousPanel(panel);
    };
}
