// "从 Excel 中返回数据": the list-mode export of a day of 60 and of 600 foods
// read back into an empty day, from the chosen file to the day shown again
// (reading the workbook, checking every row, computing the foods, writing
// the day, the result pages). Targets: 60 foods under 500 ms, 600 under 2 s.
//
// Needs the build's base data (build/basedata). Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <map>
#include <memory>

#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Workspaces.h"
#include "plan/DaySums.h"
#include "plan/Recalc.h"
#include "support/ModalDriver.h"
#include "reports/ExcelImport.h"
#include "reports/ui/DayExcelUi.h"
#include "reports/ui/TForm_ExcelShow.h"
#include "support/RecordingOpener.h"
#include "DayWindow.h"
#include "WindowBenchMain.h"

namespace {

struct ImportWindow : DayWindow {
    bool ok = false;
    QString book;

    explicit ImportWindow(int rows) : DayWindow(rows, [](int i) { return 50 + (i % 20) * 10; }) {
        if (!dayBuilt) return;
        tf.mkdir(QStringLiteral("UserFile"));
        ClearDayFilters();
        RecalcAllRows(dm.DBTable_CY0, QStringLiteral("g"), nullptr);
        // Every extra meal shown, so every row is exported.
        shownDay().snackButtonsShown = {true, true, true};
        shownDay().entryMode = ListMode;
        RecordingOpener opened;
        book = tf.path(QStringLiteral("UserFile/day.xlsx"));
        sp.fileAnswers.push_back(book);
        {
            ModalDriver<TForm_ExcelShow> notice(w.get(), [](TForm_ExcelShow& f) { f.accept(); });
            ExportDayToExcel(*w);
        }
        // Day 1 takes the imports.
        w->TabControl1->setCurrentIndex(1);
        QApplication::processEvents();
        ok = QFileInfo(book).size() > 0 && shownDay().currentTab == 1;
    }

    // The day's rows as stored (the grid may show one dish of them).
    int dayRows() const {
        DbTable t;
        t.setFolder(QStringLiteral("Working/"));
        t.setTableName(QStringLiteral("Sotra1_s.dat"));
        t.Open();
        return t.RecordCount();
    }

    void emptyDay() {
        CloseWorkTables();
        for (const char* f : {"Working/Sotra1_s.dat", "Working/Sotra1_M.dat"}) QFile::remove(tf.path(QLatin1String(f)));
        OpenCurrentDay(QStringLiteral("Working/"), 0);
    }
};

std::map<int, std::unique_ptr<ImportWindow>> g_windows;

void BM_ExcelImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    if (!g_windows.count(rows)) {
        g_windows.clear();
        g_windows[rows] = std::make_unique<ImportWindow>(rows);
    }
    ImportWindow* win = g_windows[rows].get();
    if (!win->ok) {
        state.SkipWithError("the window or the workbook could not be set up (base data built?)");
        return;
    }
    int imported = 0;
    for (auto _ : state) {
        if (ImportDayFromExcelFile(win->book) != ExcelImportOutcome::Imported) {
            state.SkipWithError("the import failed");
            break;
        }
        state.PauseTiming();
        imported = win->dayRows();
        win->emptyDay();
        state.ResumeTiming();
    }
    if (imported != rows) {
        qWarning("%d rows imported of %d; %s", imported, rows, qPrintable(win->sp.texts().join(u'|')));
        state.SkipWithError("not every food came back");
    }
    state.counters["foods"] = rows;
    win->sp.shown.clear();
}
BENCHMARK(BM_ExcelImport)->ArgName("foods")->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv, [] { g_windows.clear(); });
}
