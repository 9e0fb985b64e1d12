#pragma once
// Kill tests run this test binary again as a child that works in a loop
// until it is killed. The child says "ready" as its loop starts; the parent
// starts it, waits for that, lets it run for a while and kills it, then
// checks what the kill left on disk. Or the child kills itself at a chosen
// file change (armKillAtFileChange), so that a test can sweep every one.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QThread>
#include <cstdio>

// The child's side: said once, just before its loop.
inline void announceKillChildReady() {
    std::printf("ready\n");
    std::fflush(stdout);
}

// What the child printed up to its kill, and whether it got to its loop.
struct KilledChildRun {
    bool ready = false;
    QByteArray out;
    bool killed = false;  // it did not end by itself (runChildWithKillPoint)
};

// Kill points at file changes (support/KillPoints.cpp). Armed with k > 0,
// this process kills itself at its k-th rename() or unlink() from now on,
// before that change is made; armed with 0 it only counts them.
void armKillAtFileChange(int k);
int fileChangesSinceArmed();

// The child's kill point (runChildWithKillPoint), 0 when none was given.
inline int killPointOfChild(const char* pointVar) { return qEnvironmentVariableIntValue(pointVar); }

// Runs only `testName` in a child with `var` set to `root` and `pointVar` to
// `killPoint`, to its end or its kill.
inline KilledChildRun runChildWithKillPoint(const char* var, const char* pointVar, const QString& root,
                                            const QString& testName, int killPoint) {
    KilledChildRun run;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(var), root);
    env.insert(QString::fromLatin1(pointVar), QString::number(killPoint));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    if (!child.waitForStarted()) return run;
    child.waitForFinished(-1);
    run.out = child.readAllStandardOutput();
    run.ready = run.out.contains("ready\n");
    run.killed = child.exitStatus() == QProcess::CrashExit;
    return run;
}

// Runs only `testName` in a child with `var` set to `root`, and kills it
// `afterMs` after it said ready.
inline KilledChildRun runChildUntilKilled(const char* var, const QString& root, const QString& testName,
                                          quint32 afterMs) {
    KilledChildRun run;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(var), root);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    if (!child.waitForStarted()) return run;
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
