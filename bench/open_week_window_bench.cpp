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
// BM_PeakMemoryWithWeek: the program started with a saved 7 × 600 week as
// its argument, run until its filled window's page 0 is painted
// (SOTRA_EXIT_WHEN_SHOWN=2), against the bare window (bench/bare_window.cpp)
// until its first frame, started in turn; the peak resident memory of each
// (the program's high-water mark when it says its page is shown, the bare
// window's as the system counts it at its end). Target: ratio ≤ 1.5.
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
#include <QTimer>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <memory>

#include <csignal>
#include <ctime>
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

#if defined(SOTRA_EXE) && defined(BARE_WINDOW_EXE) && defined(SOTRA_BASEDATA_DIR)
// A program folder of its own with the base data, the user's folders inside it.
struct ProgramHome {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ProgramHome() {
        const QString root = dir.path() + u'/';
        const QString base = QStringLiteral(SOTRA_BASEDATA_DIR "/");
        QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = root + from.mid(base.size());
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::copy(from, to);
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        for (const char* sub : {".config", ".local/share", ".runtime"}) QDir().mkpath(root + sub);
        QFile(root + ".runtime").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("SOTRA_HOME"), root);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + ".config");
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + ".local/share");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + ".runtime");
    }
};

// Peak resident memory in MB of `exe` run to its end (wait4's count), -1
// when it failed or was still running after a minute (then killed).
double peakMegabytes(const char* exe, const QStringList& args, const QProcessEnvironment& env) {
    std::vector<QByteArray> argBytes{QByteArray(exe)}, envBytes;
    for (const QString& a : args) argBytes.push_back(QFile::encodeName(a));
    for (const QString& e : env.toStringList()) envBytes.push_back(e.toLocal8Bit());
    std::vector<char*> argv, envp;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    for (QByteArray& e : envBytes) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe, &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (true) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            return -1;
        }
        usleep(2000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss / 1024.0;
}

// Peak resident memory in MB of `exe` up to its "shown" line (the kernel's
// high-water mark read then); the process is ended after. -1 when it did not
// say it.
double peakMegabytesWhenShown(const char* exe, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromLocal8Bit(exe), args);
    QByteArray out;
    while (!out.contains("shown") && p.waitForReadyRead(60000)) out += p.readAllStandardOutput();
    double mb = -1;
    if (out.contains("shown")) {
        QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:")) mb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    p.kill();
    p.waitForFinished(10000);
    return mb;
}

void BM_PeakMemoryWithWeek(benchmark::State& state) {
    const int rows = int(state.range(0));
    WeekWindow* win = windowOf(rows);
    if (!win) {
        state.SkipWithError("the window could not be set up (base data built?)");
        return;
    }
    ProgramHome home;
    // The saved week outside the window's folder, as a user's file would be.
    const QString week = home.dir.filePath(QStringLiteral("week.Dtx"));
    QFile::copy(win->file, week);
    // Under an X server (xvfb-run) both programs draw on it, as a user's would.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) home.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcessEnvironment sotraEnv = home.env, bareEnv = home.env;
    sotraEnv.insert(QStringLiteral("SOTRA_EXIT_WHEN_SHOWN"), QStringLiteral("2"));
    bareEnv.insert(QStringLiteral("SOTRA_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    std::vector<double> sotra, bare;
    for (auto _ : state) {
        const double b = peakMegabytes(BARE_WINDOW_EXE, {}, bareEnv);
        const double s = peakMegabytesWhenShown(SOTRA_EXE, {week}, sotraEnv);
        if (b <= 0 || s <= 0) {
            state.SkipWithError("a program did not run to its end");
            return;
        }
        bare.push_back(b);
        sotra.push_back(s);
    }
    // The week was open when the page was shown: its last day's rows are in the program's Working/.
    int lastDayRows = 0;
    try {
        DbTable lastDay;
        lastDay.setFolder(home.dir.filePath(QStringLiteral("Working/")));
        lastDay.setTableName(QStringLiteral("Sotra6_s.dat"));
        if (lastDay.Exists()) {
            lastDay.Open();
            lastDayRows = lastDay.RecordCount();
        }
    } catch (const DbError&) {
    }
    if (lastDayRows < rows) state.SkipWithError("the program had not opened the week when its page was shown");
    state.counters["day6_rows"] = lastDayRows;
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SetWaitScale(0);
    SetDesktopToolsRun(false);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_window.reset();
    benchmark::Shutdown();
    return 0;
}
