// Start-up: from process start until the main window's first frame has been
// painted on a real X server, the program against a bare Qt window with
// Chinese labels (bench/bare_window.cpp) started the same way in the same run.
// Both run with SOTRA_EXIT_WHEN_SHOWN=1, which makes them print "shown" and
// quit once the first paint of the window has been flushed. Run it under
// Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" bench/bench_startup_bench
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void ensureApp() {
    static int argc = 1;
    static char name[] = "bench_startup_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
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
        env.insert(QStringLiteral("SOTRA_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
        env.insert(QStringLiteral("SOTRA_HOME"), root);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + ".config");
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + ".local/share");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + ".runtime");
        env.remove(QStringLiteral("SOTRA_TESTING"));
    }
};

// Timed from the start of the process until it reports the shown window;
// its end (the clean-up after the window) is not part of the figure.
void runUntilShown(benchmark::State& state, const char* exe) {
    ensureApp();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X server (run under xvfb-run)");
        return;
    }
    Folder folder;
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(folder.env);
        QElapsedTimer timer;
        timer.start();
        p.start(QString::fromLocal8Bit(exe), {});
        QByteArray out;
        while (!out.contains("shown") && p.waitForReadyRead(60000)) out += p.readAllStandardOutput();
        const double seconds = timer.nsecsElapsed() / 1e9;
        p.waitForFinished(60000);
        if (!out.contains("shown") || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("the window was not shown");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_StartBareWindow(benchmark::State& state) {
    runUntilShown(state, BARE_WINDOW_EXE);
}
BENCHMARK(BM_StartBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_StartSotra(benchmark::State& state) {
    runUntilShown(state, SOTRA_EXE);
}
BENCHMARK(BM_StartSotra)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
