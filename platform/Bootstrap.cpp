#include "platform/Bootstrap.h"

#include <sqlite3.h>

#include <QtGlobal>

#include "platform/StartupHeap.h"

namespace {
BootstrapResult gLast;
}  // namespace

BootstrapResult BootstrapProcess() {
    BootstrapResult r;
    // SQLite's memory statistics take one process-wide lock at every
    // allocation and free, so the table imports that run side by side queued
    // at it. Nothing here reads the statistics or sets a heap limit. Only
    // taken before SQLite starts.
    r.sqliteSettings = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    if (!r.sqliteSettings) qWarning("SQLite was started before its settings were made");
    r.startupHeap = PrepareStartupHeap();
    gLast = r;
    return r;
}

const BootstrapResult& LastBootstrap() { return gLast; }
