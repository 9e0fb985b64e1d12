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
// The entry routines begin the hold where they add a meal header row and end
// it where the food is in, whichever window waits for it.
void HoldDishRenameForEntry();
void ReleaseDishRenameHold();
bool dishRenameHeld();

// The hold of an entry window, for the window's life: begun (or joined, when
// another window's is on) as the window opens. When the window goes, a hold
// still the one it began or joined goes with it, so that a closing window
// cannot end a later window's hold.
class EntrySession {
public:
    EntrySession();
    ~EntrySession();
    EntrySession(const EntrySession&) = delete;
    EntrySession& operator=(const EntrySession&) = delete;

    // The entry routines took the hold over (a row was entered): it stays
    // when the window goes, until they end it.
    void leaveHoldToEntry() { hold_ = 0; }

private:
    int hold_;
};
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
