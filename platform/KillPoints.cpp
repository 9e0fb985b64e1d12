/*
 * Keeps one process-wide hook; each step calls it when set, otherwise costs one atomic load.
 */
#include "platform/KillPoints.h"

#include <atomic>

namespace {
std::atomic<KillPointHook> hook{nullptr};
}

void SetKillPointHook(KillPointHook h) { hook.store(h, std::memory_order_release); }

void KillPoint(const char* step) {
    if (const KillPointHook h = hook.load(std::memory_order_acquire)) h(step);
}
