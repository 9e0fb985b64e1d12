// Opening a saved week in the real main window, as a user does: File,
// 打开, the file named, the overwrite of the filled days confirmed, and the
// events that follow until the window has shown the day. The week holds
// 7 days of `rows` food rows each (real food names, every nutrient column
// filled).
// Reference, timed in the same run and alternated with the open, iteration
// by iteration: the saved archive unpacked into a fresh folder and every row
// of its 14 table files read with plain SQLite into QStrings (text) and
// doubles (numbers).
// Targets (medians): 7 × 60 under 40 ms, 7 × 6,000 under 600 ms, in the
// window, painted.
// Counters: open_ms, reference_ms and ratio (medians of the same run),
// target_ms, grid_rows; beside them the CPU time of every thread of the
// process over the same steps (open_cpu_ms, reference_cpu_ms, cpu_ratio),
// which a loaded machine does not stretch.
//
// BM_PeakMemoryWithWeek: the program (its bench main,
// bench/program_for_bench.cpp) started with a saved 7 × 600 week as its
// argument, run until its start has ended, the week is open and nothing is
// left pending, against the bare window (bench/bare_window.cpp) until its
// first frame with nothing left pending, started in turn; the peak resident
// memory of each, measured the same way: each reads its own high-water mark
// (VmHWM) at its end point and says it (bench/BenchEndPoint.h). Target:
// ratio <= 1.5.
//
// Needs the build's base data (build/basedata). Runs offscreen; under
// xvfb-run the two programs of the memory benchmark draw on the X server.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTemporaryDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTableView>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <ctime>
#include <memory>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/backup.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "core/ui/TSotra30.h"
#include "plan/DaySums.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "support/ProgramWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"
#if defined(SOTRA_BASEDATA_DIR)
#include "ProgramHome.h"
#include "WindowBenchMain.h"
#endif

namespace {

struct WeekWindow {
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    std::unique_ptr<TSotra30> w;
    QString file;
    bool ok = false;

    explicit WeekWindow(int rows) {
        if (!tf.copyBaseData()) return;
        tf.mkdir("Working");
        tf.mkdir("UserFile");
        for (int n = 0; n < 7; ++n) {
            IniFile day(tf.path(QStringLiteral("Working/Sotra%1.ini").arg(n)));
            WriteGramDaySettings(day);
        }
        w = makeProgramWindow();
        if (!w) return;
        w->resize(1280, 1000);
        if (!showAndFinishStart(*w)) return;
        const QStringList names = nameLists().FoodNameList;
        if (names.isEmpty()) {
            qWarning("no food names");
            return;
        }
        CloseWorkTables();
        QRandomGenerator g(7);
        const auto meals = SumMealNames();
        for (int n = 0; n < 7; ++n) {
            DbTable m, s;
            applyLayout(m, WorkspaceDishTable());
            applyLayout(s, WorkspaceFoodTable());
            for (DbTable* t : {&m, &s}) t->setFolder(programConfig().path(QStringLiteral("Working/")));
            m.setTableName(QStringLiteral("Sotra%1_M.dat").arg(n));
            s.setTableName(QStringLiteral("Sotra%1_s.dat").arg(n));
            for (DbTable* t : {&m, &s}) {
                if (!t->Exists()) t->CreateTable();
                t->Open();
                t->EmptyTable();
            }
            DbBulkWrite bm(m), bs(s);
            for (int k = 0; k < int(meals.size()); ++k) {
                const QString link = meals[k] + meals[k] + QStringLiteral("食谱**");
                m.Append();
                m.FieldByName(QStringLiteral("饭菜名称")).setAsString(meals[k] + QStringLiteral("食谱**"));
                m.FieldByName(QStringLiteral("餐别")).setAsString(meals[k]);
                m.FieldByName(QStringLiteral("关联")).setAsString(link);
                m.Post();
                for (int i = 0; i < rows / int(meals.size()); ++i) {
                    s.Append();
                    s.FieldByName(QStringLiteral("Name")).setAsString(names[int(g.bounded(int(names.size())))]);
                    s.FieldByName(QStringLiteral("用量")).setAsFloat(10 + g.bounded(200));
                    for (int y = 1; y <= 38; ++y)
                        s.FieldByName(nutrientFieldName(y)).setAsFloat(g.bounded(1000) / 10.0);
                    s.FieldByName(QStringLiteral("餐别")).setAsString(meals[k]);
                    s.FieldByName(QStringLiteral("关联")).setAsString(link);
                    s.Post();
                }
            }
            bm.commit();
            bs.commit();
        }
        file = tf.path(QStringLiteral("UserFile/week.Dtx"));
        shownDay().currentDataFile = file;
        sp.fileAnswers.push_back(file);
        bool done = false;
        SaveWeek(done);
        sp.fileAnswers.clear();
        ok = done && QFileInfo::exists(file);
        if (!ok) qWarning("the week was not saved: %s", qPrintable(sp.texts().join(u'|')));
    }
    ~WeekWindow() {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Kept out of line so a profiler can collect just this
    // (valgrind --tool=callgrind --toggle-collect='*openWeek*').
    // Timed until the day's food grid has been painted: what the user waits for.
    [[gnu::noinline]] bool openWeek() {
        emit w->PopupMenu_File->aboutToShow();
        QAction* a = w->menuItem(QStringLiteral("N_Open2"));
        if (!a || !a->isEnabled()) return false;
        sp.fileAnswers.push_back(file);
        sp.buttonAnswers = {MbOk};  // overwrite the filled days
        struct PaintSeen : QObject {
            bool seen = false;
            bool eventFilter(QObject*, QEvent* e) override {
                seen = seen || e->type() == QEvent::Paint;
                return false;
            }
        } painted;
        w->DBGrid1->viewport()->installEventFilter(&painted);
        a->trigger();
        QApplication::processEvents();
        QTimer wake;  // a wait for events that do not come ends
        wake.start(50);
        QEventLoop loop;
        for (QDeadlineTimer end(10000); !painted.seen && !end.hasExpired();)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        return sp.fileAnswers.empty() && painted.seen;
    }
};

std::unique_ptr<WeekWindow> g_window;
int g_rows = 0;

WeekWindow* windowOf(int rows) {
    if (!g_window || g_rows != rows) {
        g_window.reset();
        g_window = std::make_unique<WeekWindow>(rows);
        g_rows = rows;
    }
    return g_window->ok ? g_window.get() : nullptr;
}

// The reference: the same archive unpacked into a fresh folder and every
// row of its table files read with plain SQLite, each text cell made a
// QString and each number a double, as a simple reader would hold them.
qint64 unpackAndRead(const QString& archiveFile) {
    QDir().mkpath(programConfig().path(QStringLiteral("Temp_")));
    QTemporaryDir dir(programConfig().path(QStringLiteral("Temp_/ref-XXXXXX")));
    TBackupFile archive;
    if (!dir.isValid() || !archive.RestoreArchive(archiveFile, dir.path() + u'/')) return -1;
    qint64 cells = 0;
    std::vector<QString> texts;
    std::vector<double> numbers;
    const QFileInfoList files = QDir(dir.path()).entryInfoList({QStringLiteral("*.dat"), QStringLiteral("*.Dat")},
                                                               QDir::Files);
    for (const QFileInfo& fi : files) {
        const QByteArray path = fi.absoluteFilePath().toUtf8();
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return -1;
        }
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM sotra_rows", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const int cols = sqlite3_column_count(st);
            for (int c = 0; c < cols; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    texts.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                      sqlite3_column_bytes(st, c)));
                else
                    numbers.push_back(sqlite3_column_double(st, c));
                ++cells;
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    benchmark::DoNotOptimize(texts.data());
    benchmark::DoNotOptimize(numbers.data());
    return cells;
}

// CPU seconds used by every thread of this process so far.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each iteration times the reference and then the open, alternated, so both
// see the same load; the iteration time is the open's alone.
void BM_OpenWeekInWindow(benchmark::State& state) {
    const int rows = int(state.range(0));
    WeekWindow* win = windowOf(rows);
    if (!win) {
        state.SkipWithError("the window could not be set up (base data built?)");
        return;
    }
    std::vector<double> opens, refs, openCpu, refCpu;
    for (auto _ : state) {
        state.PauseTiming();
        const auto r0 = std::chrono::steady_clock::now();
        const double rc0 = processCpuSeconds();
        const qint64 cells = unpackAndRead(win->file);
        refCpu.push_back(processCpuSeconds() - rc0);
        refs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count());
        state.ResumeTiming();
        if (cells <= 0) {
            state.SkipWithError("the reference read no rows");
            break;
        }
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = processCpuSeconds();
        if (!win->openWeek()) {
            state.SkipWithError("the open did not run");
            break;
        }
        openCpu.push_back(processCpuSeconds() - c0);
        opens.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (win->sp.showedText(QStringLiteral("损坏")) || win->sp.showedText(QStringLiteral("错误")))
        state.SkipWithError("the open said the file was bad");
    const double open = median(opens), ref = median(refs);
    state.counters["open_ms"] = open * 1e3;
    state.counters["reference_ms"] = ref * 1e3;
    state.counters["ratio"] = ref > 0 ? open / ref : 0;
    const double cpu = median(openCpu), refCpuMedian = median(refCpu);
    state.counters["open_cpu_ms"] = cpu * 1e3;
    state.counters["reference_cpu_ms"] = refCpuMedian * 1e3;
    state.counters["cpu_ratio"] = refCpuMedian > 0 ? cpu / refCpuMedian : 0;
    state.counters["target_ms"] = rows <= 60 ? 40 : 600;
    state.counters["grid_rows"] = win->w->DBGrid1->model()->rowCount();
}
BENCHMARK(BM_OpenWeekInWindow)->ArgName("rows")->Arg(60)->Arg(6000)->Unit(benchmark::kMillisecond);

// A day of the open week and back to the first, as a user clicks the day
// tabs: each switch closes the shown day's tables, opens the other's and
// refreshes the shown result page. No target; it shows what a switch costs.
void BM_SwitchDayAndBack(benchmark::State& state) {
    WeekWindow* win = windowOf(int(state.range(0)));
    if (!win || !win->openWeek()) {
        state.SkipWithError("the window could not be set up (base data built?)");
        return;
    }
    QTabBar* days = win->w->TabControl1;
    for (auto _ : state) {
        days->setCurrentIndex(1);
        QApplication::processEvents();
        days->setCurrentIndex(0);
        QApplication::processEvents();
    }
    state.counters["grid_rows"] = win->w->DBGrid1->model()->rowCount();
}
BENCHMARK(BM_SwitchDayAndBack)->ArgName("rows")->Arg(60)->Unit(benchmark::kMillisecond);

#if defined(PROGRAM_EXE) && defined(BARE_WINDOW_EXE) && defined(SOTRA_BASEDATA_DIR)
// Peak resident memory in MB of `exe` at its end point, as it says it: the
// number after its "shown". -1 when it did not say it within a minute.
double peakMegabytesAtEnd(const char* exe, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromLocal8Bit(exe), args);
    QByteArray out;
    while (!out.contains("shown ") && p.waitForReadyRead(60000)) out += p.readAllStandardOutput();
    while (!out.mid(out.indexOf("shown ")).contains('\n') && p.waitForReadyRead(10000)) out += p.readAllStandardOutput();
    if (!p.waitForFinished(10000)) p.kill();
    p.waitForFinished(10000);
    const int at = out.indexOf("shown ");
    if (at < 0) {
        qWarning("%s said: %s", exe, (out + p.readAllStandardError()).constData());
        return -1;
    }
    bool ok = false;
    const double kb = out.mid(at + 6, out.indexOf('\n', at) - at - 6).toDouble(&ok);
    return ok && kb > 0 ? kb / 1024 : -1;
}

int lastDayRows(const QString& working) {
    try {
        DbTable lastDay;
        lastDay.setFolder(working);
        lastDay.setTableName(QStringLiteral("Sotra6_s.dat"));
        if (!lastDay.Exists()) return 0;
        lastDay.Open();
        return lastDay.RecordCount();
    } catch (const DbError&) {
        return 0;
    }
}

void BM_PeakMemoryWithWeek(benchmark::State& state) {
    const int rows = int(state.range(0));
    WeekWindow* win = windowOf(rows);
    if (!win) {
        state.SkipWithError("the window could not be set up (base data built?)");
        return;
    }
    std::vector<double> sotra, bare;
    for (auto _ : state) {
        // A fresh folder each time: the week opens into empty days, no question asked.
        ProgramHome home;
        // The saved week outside the window's folder, as a user's file would be.
        const QString week = home.dir.filePath(QStringLiteral("week.Dtx"));
        QFile::copy(win->file, week);
        // Under an X server (xvfb-run) both programs draw on it, as a user's would.
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            home.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        home.env.insert(QStringLiteral("SOTRA_BENCH_END"), QStringLiteral("started"));
        const double b = peakMegabytesAtEnd(BARE_WINDOW_EXE, {}, home.env);
        const double s = peakMegabytesAtEnd(PROGRAM_EXE, {week}, home.env);
        if (b <= 0 || s <= 0) {
            state.SkipWithError("a program did not say its peak");
            return;
        }
        // The week was open at the end point: its last day's rows are in the program's Working/.
        if (lastDayRows(home.dir.filePath(QStringLiteral("Working/"))) < rows) {
            state.SkipWithError("the program had not opened the week at its end point");
            return;
        }
        bare.push_back(b);
        sotra.push_back(s);
    }
    const double mb = median(bare), ms = median(sotra);
    state.counters["sotra_mb"] = ms;
    state.counters["bare_mb"] = mb;
    state.counters["ratio"] = mb > 0 ? ms / mb : 0;
    state.counters["target_ratio"] = 1.5;
}
BENCHMARK(BM_PeakMemoryWithWeek)->ArgName("rows")->Arg(600)->Iterations(5)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv, [] { g_window.reset(); });
}
