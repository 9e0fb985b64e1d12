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
    // No page cache memory set aside per connection either: SQLite would
    // take 20 pages (87 KB) at a connection's first read and keep them
    // until it closes, though the connections kept for reuse give their
    // pages back (DbSession::release) and most files here are a few pages.
    r.sqliteSettings = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK &&
                       sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
    if (!r.sqliteSettings) qWarning("SQLite was started before its settings were made");
    r.startupHeap = PrepareStartupHeap();
    gLast = r;
    return r;
}

const BootstrapResult& LastBootstrap() { return gLast; }
