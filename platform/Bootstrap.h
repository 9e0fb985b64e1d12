// The process-wide settings every run of the program takes before anything
// else, in one place: the program's main, the test main and the benchmarks'
// mains call it first, so that all of them run with the same allocator and
// SQLite settings.
#pragma once

struct BootstrapResult {
    // SQLite keeps no memory statistics. False when SQLite refused the
    // setting (it had been started already); a warning says so.
    bool sqliteSettings = false;
    // The start-up heap was grown and marked (PrepareStartupHeap); false is
    // normal where the C library's heap is not used or huge pages are off.
    bool startupHeap = false;
};

// First thing in main. The start-up heap's settings last until
// EndStartupHeap (platform/StartupHeap.h), which the program's setup calls
// when its start is finished.
BootstrapResult BootstrapProcess();

// What BootstrapProcess returned; false fields when it has not run.
const BootstrapResult& LastBootstrap();
