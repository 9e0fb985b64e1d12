#pragma once
// The main of the benchmarks that drive the program's windows: the
// program's bootstrap, offscreen drawing, no waits for the user and no
// desktop tools started, then the benchmarks. `closeWindows` drops the
// windows a bench kept across iterations while the application still
// exists.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>

#include "core/Unit_Pub_files.h"
#include "platform/Bootstrap.h"

inline int RunWindowBenchmarks(int argc, char** argv, const std::function<void()>& closeWindows = {}) {
    BootstrapProcess();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SetWaitScale(0);
    SetDesktopToolsRun(false);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (closeWindows) closeWindows();
    benchmark::Shutdown();
    return 0;
}
