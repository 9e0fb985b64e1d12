// Start-up: from process start until a shown window on a real X server, the
// program (its bench main, bench/program_for_bench.cpp, which runs the
// program's own start) against a bare Qt window with Chinese labels
// (bench/bare_window.cpp) started the same way in the same run. Each says
// "shown" at its end point (bench/BenchEndPoint.h) and quits. Run it under
// Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" bench/bench_startup_bench
// The bench itself stays connected to the server while it runs, as a desktop
// always has clients: an X server left by its last client resets, and each
// started program would otherwise wait for a server still resetting: tens
// of milliseconds added to both sides alike, which shrink their ratio.
// The ...RatioInTurn lines alternate the two and report the ratio of their
// medians, of the wall time and of the processor time the process had used
// by then (all its threads', the ones that had ended too, as it says it at
// its end point; less sensitive to the load of a shared machine), with the
// load average beside them.
// BM_StartRatioInTurn: until the program's first frame (its frame shows
// first and is filled right after). BM_StartFilledRatioInTurn: until the
// filled window's page 0 title is painted. BM_StartFinishedRatioInTurn:
// until the start has run its last step (the user food file, the food and
// dish names; what a user who clicks at once waits for) and nothing is left
// pending, against the bare window's first frame with nothing left pending.
// Target: ratio <= 1.3. BM_FirstStartFinishedRatioInTurn: the same on a new
// folder each turn, as a user's first start finds it.
// The ...OnScreen lines run both programs with SOTRA_BENCH_ON_SCREEN=1: each
// waits, after its last paint, until the X server has taken the frame in, so
// both figures count until the picture is on the screen. (Without it the
// filled window is charged for the server taking in its first frame, which Qt
// waits for before painting over it, while the bare window is not.)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "ProgramHome.h"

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

// A program folder with the base data, drawn on the X server.
struct Folder : ProgramHome {
    Folder() { env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); }
};

struct Shown {
    double seconds = -1;  // from the start of the process; -1 when it was not shown
    double processorMs = 0;
};

// The time from the start of the process until it reports its end point
// (its end, the clean-up after the window, is not part of the figure).
Shown untilShown(const Folder& folder, const char* exe, const char* end = "frame", bool onScreen = false) {
    QProcess p;
    QProcessEnvironment env = folder.env;
    env.insert(QStringLiteral("SOTRA_BENCH_END"), QString::fromLatin1(end));
    if (onScreen) env.insert(QStringLiteral("SOTRA_BENCH_ON_SCREEN"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    p.start(QString::fromLocal8Bit(exe), {});
    QByteArray out;
    while (!out.contains("shown") && p.waitForReadyRead(60000)) out += p.readAllStandardOutput();
    Shown shown;
    const double seconds = timer.nsecsElapsed() / 1e9;
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("cpu ")) shown.processorMs = line.mid(4).toDouble();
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
void ratioInTurn(benchmark::State& state, const char* sotraEnd, bool onScreen = false, bool firstStart = false) {
    if (!haveDisplay(state)) return;
    std::optional<Folder> folder(std::in_place);
    std::vector<double> bare, sotra, bareCpu, sotraCpu;
    // The bare window's end: its first frame, settled when the program's is.
    const char* bareEnd = qstrcmp(sotraEnd, "started") == 0 ? "started" : "frame";
    for (auto _ : state) {
        if (firstStart) folder.emplace();  // made outside the timed starts
        const Shown b = untilShown(*folder, BARE_WINDOW_EXE, bareEnd, onScreen);
        const Shown s = untilShown(*folder, PROGRAM_EXE, sotraEnd, onScreen);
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
    double load = 0;
    if (getloadavg(&load, 1) == 1) state.counters["load"] = load;
}

void BM_StartRatioInTurn(benchmark::State& state) {
    ratioInTurn(state, "frame");
}
BENCHMARK(BM_StartRatioInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The same until the program's window is filled and its result pages are
// painted (the program shows its frame first and fills it right after),
// against the bare window's first frame.
void BM_StartFilledRatioInTurn(benchmark::State& state) {
    ratioInTurn(state, "filled");
}
BENCHMARK(BM_StartFilledRatioInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_StartFinishedRatioInTurn(benchmark::State& state) {
    ratioInTurn(state, "started");
    state.counters["target_ratio"] = 1.3;
}
BENCHMARK(BM_StartFinishedRatioInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The same for a user's first start: each turn on a new program folder and
// user folders, where the program registers its file types, makes the day's
// tables and writes their settings afresh.
void BM_FirstStartFinishedRatioInTurn(benchmark::State& state) {
    ratioInTurn(state, "started", false, true);
}
BENCHMARK(BM_FirstStartFinishedRatioInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_StartOnScreenRatioInTurn(benchmark::State& state) {
    ratioInTurn(state, "frame", true);
}
BENCHMARK(BM_StartOnScreenRatioInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_StartFilledOnScreenRatioInTurn(benchmark::State& state) {
    ratioInTurn(state, "filled", true);
}
BENCHMARK(BM_StartFilledOnScreenRatioInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_StartBareWindow(benchmark::State& state) {
    runUntilShown(state, BARE_WINDOW_EXE);
}
BENCHMARK(BM_StartBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_StartSotra(benchmark::State& state) {
    runUntilShown(state, PROGRAM_EXE);
}
BENCHMARK(BM_StartSotra)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
