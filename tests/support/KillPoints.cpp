// Kill points at the file changes of a test process: rename() and unlink()
// are taken over here (the test binary's own definitions come before the C
// library's, for its code and for the libraries it loads) and handed on to
// the C library's, counted once armKillAtFileChange was called.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "support/KillChild.h"

namespace {

std::atomic<int> g_killAt{-1};  // -1: not counting
std::atomic<int> g_changes{0};

void fileChange() {
    const int at = g_killAt.load();
    if (at < 0) return;
    if (++g_changes == at) ::kill(::getpid(), SIGKILL);
}

template <class Fn>
Fn next(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void armKillAtFileChange(int k) {
    g_changes = 0;
    g_killAt = k;
}

int fileChangesSinceArmed() { return g_changes.load(); }

extern "C" int rename(const char* from, const char* to) {
    using Fn = int (*)(const char*, const char*);
    static const Fn real = next<Fn>("rename");
    fileChange();
    return real(from, to);
}

extern "C" int unlink(const char* path) {
    using Fn = int (*)(const char*);
    static const Fn real = next<Fn>("unlink");
    fileChange();
    return real(path);
}
