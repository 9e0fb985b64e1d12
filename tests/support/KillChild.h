#pragma once
// Kill tests run this test binary again as a child that works in a loop
// until it is killed. The child says "ready" as its loop starts; the parent
// starts it, waits for that, lets it run for a while and kills it, then
// checks what the kill left on disk.
// Full-disk tests run it as a child that lowers its own file size limit
// (limitFileSizeOfThisProcess) and runs to its end; the parent checks the
// child passed and what it left on disk.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QThread>
#include <cstdio>
#include <csignal>
#include <unistd.h>

#include "platform/KillPoints.h"

// The child's side: said once, just before its loop.
inline void announceKillChildReady() {
    std::printf("ready\n");
    std::fflush(stdout);
}

// The child's side of a full disk: from now on every write past `bytes` of
// any file fails with EFBIG (the kernel's file size limit, for root too,
// with no mount), SIGXFSZ ignored so that the write returns the error
// instead of ending the process.
inline void limitFileSizeOfThisProcess(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    limit.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

namespace kill_child_detail {
// Starts only `testName` of this binary in `child` with `var` set to `root`
// (and `more` set too).
inline bool startChild(QProcess& child, const char* var, const QString& root, const QString& testName,
                       const QProcessEnvironment& more = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(var), root);
    env.insert(more);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    return child.waitForStarted(-1);
}
}  // namespace kill_child_detail

// What a child that ran to its end printed, and whether it passed.
struct FinishedChildRun {
    bool passed = false;
    QByteArray out;
};

// Runs only `testName` in a child with `var` set to `root`, to its end.
inline FinishedChildRun runChildToEnd(const char* var, const QString& root, const QString& testName) {
    FinishedChildRun run;
    QProcess child;
    if (!kill_child_detail::startChild(child, var, root, testName)) return run;
    child.waitForFinished(-1);
    run.out = child.readAllStandardOutput();
    run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                 run.out.contains("[  PASSED  ] 1 test");
    return run;
}

// What the child printed up to its kill, and whether it got to its loop.
struct KilledChildRun {
    bool ready = false;
    QByteArray out;
};

// Runs only `testName` in a child with `var` set to `root`, and kills it
// `afterMs` after it said ready.
inline KilledChildRun runChildUntilKilled(const char* var, const QString& root, const QString& testName,
                                          quint32 afterMs) {
    KilledChildRun run;
    QProcess child;
    if (!kill_child_detail::startChild(child, var, root, testName)) return run;
    while (!run.out.contains("ready\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(5000);
        run.out += child.readAllStandardOutput();
    }
    run.ready = run.out.contains("ready\n");
    if (run.ready) QThread::msleep(afterMs);
    child.kill();
    child.waitForFinished();
    run.out += child.readAllStandardOutput();
    return run;
}

// For a child that saves over and over, printing "failed" when a save does
// not succeed: `rounds` kills, each at a random point within its first two
// saves (one takes `saveMs`), with `check` run on what each kill left. The
// seed is traced so that a failing round can be looked at again.
template <class Check>
void killSavingChildAtRandom(const char* var, const QString& root, const QString& testName, qint64 saveMs,
                             int rounds, Check check) {
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", one save " << saveMs << " ms");
    QRandomGenerator random(seed);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const KilledChildRun run =
            runChildUntilKilled(var, root, testName, random.bounded(quint32(saveMs * 2 + 5)));
        ASSERT_TRUE(run.ready) << run.out.constData();
        ASSERT_FALSE(run.out.contains("failed")) << run.out.constData();
        check();
        if (::testing::Test::HasFailure()) return;
    }
}

// --- Kill points swept one by one ------------------------------------------
// The product names the steps of a change that spans files (KillPoint). A
// child armed here stops itself with SIGKILL, as a power cut leaves the disk,
// at the n-th step it passes (n from SOTRA_KILL_AT; 0: none, it runs to its
// end), and says each step as it passes it, so that the parent learns how
// many there are and which one a kill was at.

inline constexpr const char* kKillAtVar = "SOTRA_KILL_AT";

// The child's side: called before the work.
inline void armKillPoints() {
    static int killAt = 0;
    static int passed = 0;
    killAt = qEnvironmentVariableIntValue(kKillAtVar);
    passed = 0;
    SetKillPointHook([](const char* step) {
        std::printf("step %d %s\n", ++passed, step);
        std::fflush(stdout);
        if (passed == killAt) ::kill(::getpid(), SIGKILL);
    });
}

struct KillPointRun {
    bool ready = false;   // got to its work
    bool killed = false;  // stopped by its kill point, not at its end
    int steps = 0;        // steps passed
    QString lastStep;     // the step it was killed at
    QByteArray out;
};

// Runs only `testName` in a child with `var` set to `root`, to its n-th kill
// point (0: to its end). No time limit but ctest's: a loaded machine only
// makes it slower.
inline KillPointRun runChildToKillPoint(const char* var, const QString& root, const QString& testName, int n) {
    KillPointRun run;
    QProcess child;
    QProcessEnvironment killAt;
    killAt.insert(QString::fromLatin1(kKillAtVar), QString::number(n));
    if (!kill_child_detail::startChild(child, var, root, testName, killAt)) return run;
    child.waitForFinished(-1);
    run.out = child.readAllStandardOutput();
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.ready = run.out.contains("ready\n");
    for (const QByteArray& line : run.out.split('\n')) {
        if (!line.startsWith("step ")) continue;
        ++run.steps;
        run.lastStep = QString::fromUtf8(line.mid(line.indexOf(' ', 5) + 1));
    }
    return run;
}

// Runs the child once to its end to count its kill points, then once killed
// at each: `prepare()` lays the state the child starts from before every run,
// `check(step)` looks at what the kill at `step` left.
template <class Prepare, class Check>
void sweepKillPoints(const char* var, const QString& root, const QString& testName, Prepare prepare,
                     Check check) {
    prepare();
    const KillPointRun whole = runChildToKillPoint(var, root, testName, 0);
    ASSERT_TRUE(whole.ready && !whole.killed) << whole.out.constData();
    ASSERT_GT(whole.steps, 0) << "no kill point passed:\n" << whole.out.constData();
    for (int n = 1; n <= whole.steps; ++n) {
        prepare();
        const KillPointRun run = runChildToKillPoint(var, root, testName, n);
        SCOPED_TRACE(testing::Message() << "killed at step " << n << " of " << whole.steps << ": "
                                        << run.lastStep.toStdString());
        ASSERT_TRUE(run.ready && run.killed) << run.out.constData();
        check(run.lastStep);
        if (::testing::Test::HasFailure()) return;
    }
}
