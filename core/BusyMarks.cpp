#include "core/BusyMarks.h"

#include <array>
#include <optional>

namespace {
std::array<int, static_cast<std::size_t>(BusyMark::Count)> depth{};
std::optional<BusyScope> entryHold;
int holdNumber = 0;
}

bool isBusy(BusyMark m) { return depth[static_cast<std::size_t>(m)] > 0; }

BusyScope::BusyScope(BusyMark m) : mark_(m) { ++depth[static_cast<std::size_t>(m)]; }

BusyScope::~BusyScope() { --depth[static_cast<std::size_t>(mark_)]; }

EntrySession::EntrySession() {
    if (!entryHold) {
        entryHold.emplace(BusyMark::DishRenameOff);
        ++holdNumber;
    }
    hold_ = holdNumber;
}

EntrySession::~EntrySession() {
    if (hold_ != 0 && hold_ == holdNumber) entryHold.reset();
}

void FoodEntered() { entryHold.reset(); }

void EntryWindowClosed() { entryHold.reset(); }

void DayRowsRewritten() { entryHold.reset(); }

bool dishRenameHeld() { return entryHold.has_value(); }

bool isBusyInAScope(BusyMark m) {
    const int held = (m == BusyMark::DishRenameOff && entryHold) ? 1 : 0;
    return depth[static_cast<std::size_t>(m)] > held;
}
