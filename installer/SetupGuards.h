#pragma once
// The installer's start guard. It holds a lock of its own, so a second
// installer only brings the first to the front, and then the main program's
// lock for the whole installation, so the program cannot start meanwhile. A
// running program is asked to close as the user would close it.
#include <QString>
#include <functional>

#include "platform/SingleInstance.h"

class SetupGuards {
public:
    enum class Start { Go, OtherInstaller, ProgramRuns };

    SetupGuards();

    // $XDG_CONFIG_HOME/Sotra/Setup.lock, beside the program's lock.
    static QString setupLockPath();

    Start check();
    // Asks the running program to close and waits (letting events run) until
    // it has, at most waitMs, until it answers that the user kept it, or until
    // `stop` says the user gave up waiting. True when the installer holds its
    // lock now; otherwise the request is withdrawn, so a program that answers
    // late (it was stopped) does not close out of nowhere.
    bool closeProgram(int waitMs, const std::function<bool()>& stop = {});
    // The last closeProgram ended because the user kept the program open.
    bool programKept() const { return kept_; }
    // Lets the program start (the installer's first start of it).
    void releaseProgram() { program_.DoneRunOnce(); }

    SingleInstance& setup() { return setup_; }
    SingleInstance& program() { return program_; }

private:
    SingleInstance setup_;
    SingleInstance program_;
    bool kept_ = false;
};
