// Start-up: from process start until the main window's first frame has been
// painted on a real X server, the program against a bare Qt window with
// Chinese labels (bench/bare_window.cpp) started the same way in the same run.
// Both run with SOTRA_EXIT_WHEN_SHOWN=1, which makes them print "shown" and
// quit once the first paint of the window has been flushed. Run it under
// Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" bench/bench_startup_bench
// The bench itself stays connected to the server while it runs, as a desktop
// always has clients: an X server left by its last client resets, and each
// started program would otherwise wait for a server still resetting: tens
// of milliseconds added to both sides alike, which shrink their ratio.
// BM_StartRatioInTurn alternates the two and reports the ratio of their medians,
// of the wall time and of the processor time the process had used by then
// (its threads' run time; less sensitive to the load of a shared machine).
// The program shows its frame first and fills it right after;
// BM_StartFilledRatioInTurn measures it until the filled window's result
// pages are painted (SOTRA_EXIT_WHEN_SHOWN=2), against the same bare window.
// The ...OnScreen lines run both programs with SOTRA_SHOWN_ON_SCREEN=1: each
// waits, after its last paint, until the X server has taken the frame in, so
// both figures count until the picture is on the screen. (Without it the
// filled window is charged for the server taking in its first frame, which Qt
// waits for before painting over it, while the bare window is not.)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

namespace {

void ensureApp() {
    static int argc = 3;
    static char name[] = "bench_startup_bench";
    static char platform[] = "-platform";
    static char xcb[] = "xcb";
    static char* argv[] = {name, platform, xcb, nullptr};
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        static int coreArgc = 1;
        static QCoreApplication core(coreArgc, argv);
        return;
    }
    // A client of the server for the bench's whole run (see above).
    static QGuiApplication app(argc, argv);
}

// A program folder with the base data, and the user's folders kept inside it.
struct Folder {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    Folder() {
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
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SOTRA_HOME"), root);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + ".config");
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + ".local/share");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + ".runtime");
    }
};

// Milliseconds the threads of a running process have been on a processor
// (Linux: the first field of each thread's schedstat, in nanoseconds).
double processorMs(qint64 pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    double ns = 0;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks + u'/' + task + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly)) ns += f.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

struct Shown {
    double seconds = -1;  // from the start of the process; -1 when it was not shown
    double processorMs = 0;
};

// The time from the start of the process until it reports the shown window
// (its end, the clean-up after the window, is not part of the figure).
Shown untilShown(const Folder& folder, const char* exe, int exitWhenShown = 1, bool onScreen = false) {
    QProcess p;
    QProcessEnvironment env = folder.env;
    env.insert(QStringLiteral("SOTRA_EXIT_WHEN_SHOWN"), QString::number(exitWhenShown));
    if (onScreen) env.insert(QStringLiteral("SOTRA_SHOWN_ON_SCREEN"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    p.start(QString::fromLocal8Bit(exe), {});
    QByteArray out;
    while (!out.contains("shown") && p.waitForReadyRead(60000)) out += p.readAllStandardOutput();
    Shown shown;
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (out.contains("shown")) shown.processorMs = processorMs(p.processId());
    p.waitForFinished(60000);
    if (!out.contains("shown") || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    shown.seconds = seconds;
    return shown;
}

double secondsUntilShown(const Folder& folder, const char* exe) {
    return untilShown(folder, exe).seconds;
}

bool haveDisplay(benchmark::State& state) {
    ensureApp();
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) return true;
    state.SkipWithError("needs an X server (run under xvfb-run)");
    return false;
}

void runUntilShown(benchmark::State& state, const char* exe) {
    if (!haveDisplay(state)) return;
    Folder folder;
    for (auto _ : state) {
        const double seconds = secondsUntilShown(folder, exe);
        if (seconds < 0) {
            state.SkipWithError("the window was not shown");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// The two programs started in turn, so that the shared machine's load falls
// on both alike: the iteration time is the program's, the counter ratio the
// median of the program's times over the median of the bare window's, and
// cpu_ratio the same for the processor time used until the first frame.
void ratioInTurn(benchmark::State& state, int sotraExitWhenShown, bool onScreen = false) {
    if (!haveDisplay(state)) return;
    Folder folder;
    std::vector<double> bare, sotra, bareCpu, sotraCpu;
    for (auto _ : state) {
        const Shown b = untilShown(folder, BARE_WINDOW_EXE, 1, onScreen);
        const Shown s = untilShown(folder, SOTRA_EXE, sotraExitWhenShown, onScreen);
        if (b.seconds < 0 || s.seconds < 0) {
            state.SkipWithError("a window was not shown");
            return;
        }
        bare.push_back(b.seconds);
        sotra.push_back(s.seconds);
        bareCpu.push_back(b.processorMs);
        sotraCpu.push_back(s.processorMs);
        state.SetIterationTime(s.seconds);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
    };
    const double mb = median(bare);
    state.counters["bare_ms"] = mb * 1000;
    state.counters["ratio"] = mb > 0 ? median(sotra) / mb : 0;
    const double cb = median(bareCpu);
    state.counters["bare_cpu_ms"] = cb;
    state.counters["sotra_cpu_ms"] = median(sotraCpu);
    state.counters["cpu_ratio"] = cb > 0 ? median(sotraCpu) / cb : 0;
}

void BM_StartRatioInTurn(benchmark::State& state) {
    ratioInTurn(state, 1);
}
BENCHMARK(BM_StartRatioInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The same until the program's window is filled and its result pages are
// painted (the program shows its frame first and fills it right after),
// against the bare window's first frame.
void BM_StartFilledRatioInTurn(benchmark::State& state) {
    ratioInTurn(state, 2);
}
BENCHMARK(BM_StartFilledRatioInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_StartOnScreenRatioInTurn(benchmark::State& state) {
    ratioInTurn(state, 1, true);
}
BENCHMARK(BM_StartOnScreenRatioInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_StartFilledOnScreenRatioInTurn(benchmark::State& state) {
    ratioInTurn(state, 2, true);
}
BENCHMARK(BM_StartFilledOnScreenRatioInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_StartBareWindow(benchmark::State& state) {
    runUntilShown(state, BARE_WINDOW_EXE);
}
BENCHMARK(BM_StartBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_StartSotra(benchmark::State& state) {
    runUntilShown(state, SOTRA_EXE);
}
BENCHMARK(BM_StartSotra)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
