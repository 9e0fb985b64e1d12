#pragma once
// Marks that a longer run is going on, which handlers of the same windows
// consult to stay out of its way. A mark is only ever set by a BusyScope,
// so a run that ends by an error can never leave it set.
#include <cstddef>

enum class BusyMark {
    ResultRefresh,    // refresh or bulk grid change running
    AmountRecalcOff,  // amount-change recomputation off
    DishRenameOff,    // plan dish rename handler does nothing; an entry window is open
    BulkRecalc,       // no per-row refresh
    SummaryBuilding,  // the weekly summary is being built
    UpdateCheck,      // the update check is running
    Count
};

bool isBusy(BusyMark m);

// Sets `m` for its lifetime; scopes nest.
class BusyScope {
public:
    explicit BusyScope(BusyMark m);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyMark mark_;
};

// An entry window keeps the plan's dish rename handler off from its opening
// (or from the meal header row it adds) until its first food is in, across
// several commands, so that one hold lives here rather than in a scope. A
// second hold is the same hold. The handler is off while the hold or any
// BusyScope of BusyMark::DishRenameOff lives.
// Hold returns the hold's number, so that a window letting go of its own hold
// when it closes cannot end a later window's.
int HoldDishRenameForEntry();
void ReleaseDishRenameHold();
void ReleaseDishRenameHold(int hold);
bool dishRenameHeld();
// Set by a scope rather than the entry hold: what no finished command may leave.
bool isBusyInAScope(BusyMark m);

// A run that rewrites dish rows: the rename handler is off while it lasts, and
// at its end the entry hold goes too (the rows an entry window was waiting
// for are rewritten).
class DishRenameOffRun {
public:
    DishRenameOffRun() = default;
    ~DishRenameOffRun() { ReleaseDishRenameHold(); }
    DishRenameOffRun(const DishRenameOffRun&) = delete;
    DishRenameOffRun& operator=(const DishRenameOffRun&) = delete;

private:
    BusyScope off_{BusyMark::DishRenameOff};
};
