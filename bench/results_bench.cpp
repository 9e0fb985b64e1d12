// A refresh of each result page of the real main window: a day of 60 food
// rows over its six meals, the page's tab chosen as a user clicks it, then
// RefreshResultPages timed on that page. The pages that other parts fill
// (2 to 5) are refreshed as far as they are installed. Target: every page
// under 16 ms. Counters: page, and pages_shown (1 when the tab showed its
// page, so the time is that page's).
//
// Needs the build's base data (build/basedata). Runs offscreen.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <memory>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_meals.h"
#include "app/ProgramSetup.h"
#include "core/ui/TSotra30.h"
#include "evaluation/ui/ResultAreaUi.h"
#include "plan/DaySums.h"
#include "plan/Recalc.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"
#include "DayWindow.h"
#include "WindowBenchMain.h"

namespace {

constexpr int kRows = 60;

struct ResultWindow : DayWindow {
    bool ok = false;

    ResultWindow() : DayWindow(kRows, [](int i) { return 50 + i * 10; }) {
        if (!dayBuilt) return;
        const auto meals = SumMealNames();
        // The rows' nutrients, as the entries would have computed them.
        ClearDayFilters();
        const int done = RecalcAllRows(dm.DBTable_CY0, QStringLiteral("g"), nullptr);
        ok = done >= kRows - int(meals.size());
        if (!ok) qWarning("%d rows recomputed", done);
        QApplication::processEvents();
    }
};

// One window for every page; gone before the application object.
std::unique_ptr<ResultWindow> g_window;

void BM_RefreshResultPage(benchmark::State& state) {
    if (!g_window) g_window = std::make_unique<ResultWindow>();
    ResultWindow* win = g_window.get();
    if (!win->ok) {
        state.SkipWithError("the window could not be set up (base data built?)");
        return;
    }
    const int page = int(state.range(0));
    TSotra30& w = *win->w;
    if (page >= w.tTabSet_Show->count()) {
        state.SkipWithError("no such result tab");
        return;
    }
    tTabSet_ShowClick(w, page);
    QApplication::processEvents();
    for (auto _ : state) w.RefreshResultPages(1, 0);
    QApplication::processEvents();
    if (auto* energy = w.findChild<QLabel*>(QStringLiteral("FPanel_Y2")); !energy || energy->text().isEmpty())
        state.SkipWithError("the day's energy is not on page 0");
    state.counters["page"] = page;
    state.counters["pages_shown"] = w.Notebook_SHow->currentIndex() == page ? 1 : 0;
}
BENCHMARK(BM_RefreshResultPage)->ArgName("page")->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv, [] { g_window.reset(); });
}
