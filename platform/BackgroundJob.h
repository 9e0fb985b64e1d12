#pragma once
// One step of work on a thread of its own, started where its input is ready
// and waited for where its result is needed (at the latest when the job
// goes). For start-up work that would otherwise hold up the window.
//
// Threads: the step must touch nothing the starting thread may use before
// wait() returns: no QObject, no table component or connection of the
// shared session (an SQLite connection stays on the thread that opened it),
// no prompter, no run state. It reads what it was given and writes only
// data it owns until then; wait() joins the thread, so everything the step
// wrote is seen by the code after it.
#include <functional>
#include <thread>

class BackgroundJob {
public:
    BackgroundJob() = default;
    // Starts `step` at once (see start).
    explicit BackgroundJob(std::function<void()> step) { start(std::move(step)); }
    ~BackgroundJob() { wait(); }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Waits for the step before, then runs `step` on a new thread; where no
    // thread can be had, runs it here and now.
    void start(std::function<void()> step);
    // Returns once the step has run; at once when none was started.
    void wait();

private:
    std::thread thread_;
};
