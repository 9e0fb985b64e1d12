#include "core/BusyMarks.h"

#include <array>

namespace {
std::array<int, static_cast<std::size_t>(BusyMark::Count)> depth{};
}

bool isBusy(BusyMark m) { return depth[static_cast<std::size_t>(m)] > 0; }

BusyScope::BusyScope(BusyMark m) : mark_(m) { ++depth[static_cast<std::size_t>(m)]; }

BusyScope::~BusyScope() { --depth[static_cast<std::size_t>(mark_)]; }
