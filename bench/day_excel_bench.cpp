// The day's Excel export through the main window's command: a day of 60 and
// of 600 food rows over its six meals, in dish mode and in list mode, from
// the save dialog's answer to the written workbook (gathering the rows and the
// evaluation, laying out the sheets, writing the .xlsx). Targets: 60 foods
// under 500 ms, 600 foods under 2 s, in each mode.
//
// Needs the build's base data (build/basedata). Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <map>
#include <memory>

#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "plan/DaySums.h"
#include "plan/Recalc.h"
#include "support/ModalDriver.h"
#include "reports/ui/DayExcelUi.h"
#include "reports/ui/TForm_ExcelShow.h"
#include "support/RecordingOpener.h"
#include "DayWindow.h"
#include "WindowBenchMain.h"

namespace {

struct ExportWindow : DayWindow {
    bool ok = false;

    explicit ExportWindow(int rows) : DayWindow(rows, [](int i) { return 50 + (i % 20) * 10; }) {
        if (!dayBuilt) return;
        tf.mkdir(QStringLiteral("UserFile"));
        const auto meals = SumMealNames();
        ClearDayFilters();
        const int done = RecalcAllRows(dm.DBTable_CY0, QStringLiteral("g"), nullptr);
        ok = done >= rows - int(meals.size());
        if (!ok) qWarning("%d rows recomputed", done);
        // Every extra meal shown, so every row is exported.
        shownDay().snackButtonsShown = {true, true, true};
        QApplication::processEvents();
    }
};

std::map<int, std::unique_ptr<ExportWindow>> g_windows;

void BM_DayExcelExport(benchmark::State& state) {
    const int rows = int(state.range(0));
    const bool dishMode = state.range(1) == 1;
    // One window at a time: each holds its own program folder.
    if (!g_windows.count(rows)) {
        g_windows.clear();
        g_windows[rows] = std::make_unique<ExportWindow>(rows);
    }
    ExportWindow* win = g_windows[rows].get();
    if (!win->ok) {
        state.SkipWithError("the window could not be set up (base data built?)");
        return;
    }
    shownDay().entryMode = dishMode ? DishMode : ListMode;
    RecordingOpener opened;
    const QString path = win->tf.path(QStringLiteral("UserFile/bench.xlsx"));
    for (auto _ : state) {
        win->sp.fileAnswers.push_back(path);
        // The notice at the end is closed as soon as it is up.
        ModalDriver<TForm_ExcelShow> notice(win->w.get(), [](TForm_ExcelShow& f) { f.accept(); });
        ExportDayToExcel(*win->w);
    }
    if (opened.opened.size() != qsizetype(state.iterations()) || !QFileInfo(path).size()) {
        qWarning("%s", qPrintable(win->sp.texts().join(u'|')));
        state.SkipWithError("the workbook was not written");
    }
    state.counters["foods"] = rows;
    win->sp.shown.clear();
}
BENCHMARK(BM_DayExcelExport)
    ->ArgNames({"foods", "dish_mode"})
    ->ArgsProduct({{60, 600}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv, [] { g_windows.clear(); });
}
