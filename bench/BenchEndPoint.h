#pragma once
// The end points of a started program, for the benchmarks that start one
// (bench/startup_bench.cpp, the memory benchmark of
// bench/open_week_window_bench.cpp): the bare window (bench/bare_window.cpp)
// and the program's bench main (bench/program_for_bench.cpp) watch
// themselves and say "cpu <ms>" (the processor time of all their threads so
// far, those that have ended too) and "shown <peak resident kB>" on stdout,
// each on a line of its own, then end at once:
// what the program's end does (its clean-up of the day's files) is no part
// of any figure, and the memory benchmark looks at the day's files after.
// SOTRA_BENCH_END picks the end point: "frame" (the window's first paint),
// "filled" (the program's page 0 title painted; the bare window has no
// other), "started" (the program's start has run its last step; the bare
// window's first frame) and then, for "started", everything then pending
// has run. With SOTRA_BENCH_ON_SCREEN=1 each first waits until the X server
// has taken its last frame in.
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bench {

inline QByteArray endPoint() { return qgetenv("SOTRA_BENCH_END"); }

// Runs what the event loop holds (posted events, due timers, window-system
// events already come in) pass by pass until a whole pass delivers no event.
// Returns false when it was still busy after many passes.
inline bool runUntilNothingPending() {
    struct Count : QObject {
        int events = 0;
        bool eventFilter(QObject*, QEvent*) override {
            ++events;
            return false;
        }
    } count;
    QCoreApplication::instance()->installEventFilter(&count);
    bool idle = false;
    for (int pass = 0; pass < 10000 && !idle; ++pass) {
        count.events = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        idle = count.events == 0;
    }
    QCoreApplication::instance()->removeEventFilter(&count);
    return idle;
}

// The processor time the process has used, all its threads together, in ms.
inline double processorMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The process's peak resident memory (VmHWM) in kB, -1 when unknown.
inline long peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Queued behind what is running now: settles when asked, says "shown" with
// the peak, and ends the process.
inline void reportShown(bool settle) {
    QTimer::singleShot(0, QCoreApplication::instance(), [settle] {
        if (settle && !runUntilNothingPending()) std::fputs("busy\n", stderr);
        // A round trip to the display server: the pointer query answers only
        // after the server has taken in every request sent before it.
        if (qEnvironmentVariableIntValue("SOTRA_BENCH_ON_SCREEN") == 1) (void)QCursor::pos();
        std::printf("cpu %.3f\nshown %ld\n", processorMs(), peakResidentKb());
        std::fflush(stdout);
        std::_Exit(0);
    });
}

// Reports at the watched widget's first paint.
class FirstPaint : public QObject {
public:
    FirstPaint(QObject* parent, bool settle) : QObject(parent), settle_(settle) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            reportShown(settle_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool settle_;
    bool seen_ = false;
};

}  // namespace bench
