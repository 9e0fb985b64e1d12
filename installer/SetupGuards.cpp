/*
 * Keeps two SingleInstance locks, the installer's own in the same folder as the program's and the
 * program's own, and uses them to decide whether setup may start and to get a running program out
 * of the way. check is meant to run before closeProgram.
 */
#include "installer/SetupGuards.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

SetupGuards::SetupGuards() : setup_(setupLockPath()), program_(SingleInstance::defaultLockPath()) {}

QString SetupGuards::setupLockPath() {
    return QFileInfo(SingleInstance::defaultLockPath()).absolutePath() + QStringLiteral("/Setup.lock");
}

SetupGuards::Start SetupGuards::check() {
    // Another installer outranks a running program, so the program lock is not even tried then.
    if (setup_.CheckPreviousInstance()) return Start::OtherInstaller;
    return program_.TryHold() ? Start::Go : Start::ProgramRuns;
}

bool SetupGuards::closeProgram(int waitMs, const std::function<bool()>& stop) {
    // Cleared first, so programKept describes only this call.
    kept_ = false;
    if (program_.TryHold()) return true;
    if (!program_.RequestClose()) return false;
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired() && !(stop && stop())) {
        // The program may be this process in tests; its answer needs events.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (program_.TryHold()) return true;
        if (program_.CloseRefused()) {
            kept_ = true;
            return false;
        }
        QThread::msleep(20);
    }
    if (program_.TryHold()) return true;
    program_.WithdrawClose();
    return false;
}
