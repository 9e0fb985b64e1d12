// One amount typed into the food grid of the real main window, as a user
// does: the amount cell of a breakfast row, the number, Enter, and the
// events that follow (the row recomputed, the next row, the result pages).
// The day holds 60, 600 or 6,000 food rows over its six meals, the rows of
// the shown meal in the grid. Target: under 1.5 ms at 60 rows, painted.
// Reference, timed in the same run and alternated with the entry iteration
// by iteration: the same keys typed into a bare table view (a plain item
// model holding the grid's rows and columns as text) in a window of the
// same size; reference_ms and ratio are medians of the pairs.
// grid_resets counts the resets of the two grids' models per entry (goal: 0),
// paints the widgets painted per entry (SOTRA_BENCH_PAINTS=1 lists them with
// the pixels each painted).
//
// Needs the build's base data (build/basedata). Runs offscreen.
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QHash>
#include <QApplication>
#include <QAbstractButton>
#include <QLineEdit>
#include <QPaintEvent>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "app/ProgramSetup.h"
#include "core/ui/TSotra30.h"
#include "core/Unit_Pub_settings.h"
#include "plan/DaySums.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"
#include "DayWindow.h"
#include "WindowBenchMain.h"

namespace {

struct EntryWindow : DayWindow {
    bool ok = false;

    explicit EntryWindow(int rowsPerDay) : DayWindow(rowsPerDay, [](int i) { return 50 + i % 100; }) {
        if (!dayBuilt) return;
        // List mode, breakfast.
        if (shownDay().entryMode != ListMode) QTest::mouseClick(w->ToolbarButton977, Qt::LeftButton);
        QApplication::processEvents();
        auto* bf = w->findChild<QAbstractButton*>(QStringLiteral("FlatButton_BF"));
        if (!bf) return;
        QTest::mouseClick(bf, Qt::LeftButton);
        QApplication::processEvents();
        ok = shownDay().entryMode == ListMode && w->DBGrid1->model()->rowCount() >= 4;
    }

    // Types `amount` into the amount cell of grid row `row` and presses Enter.
    // Kept out of line so a profiler can collect just this
    // (valgrind --tool=callgrind --toggle-collect='*enterAmount*').
    [[gnu::noinline]] bool enterAmount(int row, const QString& amount) {
        QTableView* g = w->DBGrid1;
        const QModelIndex idx = g->model()->index(row, 1);
        g->setFocus();
        g->setCurrentIndex(idx);
        g->edit(idx);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) return false;
        editor->selectAll();
        QTest::keyClicks(editor, amount);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        return true;
    }
};

// The reference: a bare table view with the grid's rows as plain text.
struct BareGrid {
    QWidget window;
    QTableView* view = nullptr;
    QStandardItemModel model;

    explicit BareGrid(const QAbstractItemModel& grid) {
        model.setRowCount(grid.rowCount());
        model.setColumnCount(grid.columnCount());
        for (int c = 0; c < grid.columnCount(); ++c)
            model.setHeaderData(c, Qt::Horizontal, grid.headerData(c, Qt::Horizontal));
        for (int r = 0; r < grid.rowCount(); ++r)
            for (int c = 0; c < grid.columnCount(); ++c)
                model.setData(model.index(r, c), grid.index(r, c).data());
        view = new QTableView(&window);
        view->setModel(&model);
        view->resize(1280, 400);
        window.resize(1280, 1000);
        window.show();
        QApplication::processEvents();
    }

    // The same keys as EntryWindow::enterAmount; its window stays inactive
    // (the program's keeps the focus), so the editor is found in the view.
    [[gnu::noinline]] bool enterAmount(int row, const QString& amount) {
        const QModelIndex idx = model.index(row, 1);
        view->setFocus();
        view->setCurrentIndex(idx);
        view->edit(idx);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        if (!editor) return false;
        editor->selectAll();
        QTest::keyClicks(editor, amount);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        return true;
    }
};

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct PaintCounter : QObject {
    int paints = 0;
    QHash<QString, int> byName;
    QHash<QString, qint64> area;  // painted pixels
    QWidget* ignored = nullptr;  // the reference's window
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint &&
            !(ignored && o->isWidgetType() && static_cast<QWidget*>(o)->window() == ignored)) {
            ++paints;
            const QString key = QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName()
                + (o->parent() ? u'<' + o->parent()->objectName() : QString());
            ++byName[key];
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                area[key] += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// painted: 1 as a user sees it; 0 with the window's painting off, which
// leaves the entry's own work (tables, models, sums, labels set).
void BM_AmountEnteredInWindow(benchmark::State& state) {
    EntryWindow win(int(state.range(0)));
    if (win.ok && !state.range(1)) win.w->setUpdatesEnabled(false);
    if (!win.ok) {
        state.SkipWithError("the window could not be set up (base data built?)");
        return;
    }
    // Resets of the two grids' models per entry (the goal: none).
    int resets = 0;
    for (QTableView* g : {win.w->DBGrid1, win.w->DBGrid_M})
        QObject::connect(g->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    BareGrid bare(*win.w->DBGrid1->model());
    if (!state.range(1)) bare.window.setUpdatesEnabled(false);
    win.w->activateWindow();
    // Widgets painted per entry (what the painted runs pay for).
    PaintCounter paints;
    paints.ignored = &bare.window;
    QApplication::instance()->installEventFilter(&paints);
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::vector<double> entries, references;
    int i = 0;
    for (auto _ : state) {
        const QString amount = QString::number(100 + (i++ % 50));
        state.PauseTiming();
        const auto r0 = Clock::now();
        const bool referenceTyped = bare.enterAmount(2, amount);
        references.push_back(ms(Clock::now() - r0));
        state.ResumeTiming();
        const auto t0 = Clock::now();
        if (!referenceTyped || !win.enterAmount(2, amount)) {
            state.SkipWithError("no cell editor");
            break;
        }
        entries.push_back(ms(Clock::now() - t0));
    }
    const QString shown = win.w->DBGrid1->model()->index(2, 1).data().toString();
    if (shown.isEmpty()) state.SkipWithError("the amount did not reach the row");
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["grid_resets"] = double(resets) / n;
    state.counters["paints"] = double(paints.paints) / n;
    const double entry = medianOf(entries), reference = medianOf(references);
    state.counters["entry_ms"] = entry;
    state.counters["reference_ms"] = reference;
    state.counters["ratio"] = reference > 0 ? entry / reference : 0;
    state.counters["target_ms"] = 1.5;
    if (qEnvironmentVariableIsSet("SOTRA_BENCH_PAINTS"))
        for (auto it = paints.byName.cbegin(); it != paints.byName.cend(); ++it)
            if (it.value() >= state.iterations()) qInfo("%s %.1f %.0f px", qPrintable(it.key()), it.value() / n,
                      paints.area.value(it.key()) / n);
}
BENCHMARK(BM_AmountEnteredInWindow)
    ->ArgNames({"rows", "painted"})
    ->ArgsProduct({{60, 600, 6000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
