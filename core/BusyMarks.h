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

// The entry hold: the plan's dish rename handler stays off from an entry's
// start until its food is in, across several commands, so that it lives here
// rather than in a scope. There is one hold: a second start joins it. The
// handler is off while the hold or any BusyScope of BusyMark::DishRenameOff
// lives. Only an EntrySession starts it; it ends when its session goes, or by
// one of the events below, whoever started it.
bool dishRenameHeld();

// The entry hold of its owner, for the owner's life: started (or joined, when
// one is on) as the owner begins; an entry window from its opening, the food
// entry from its showing, a meal header row added for a food to come. When
// the owner goes, a hold still the one it started or joined goes with it, so
// that a closing window cannot end a later window's hold.
class EntrySession {
public:
    EntrySession();
    ~EntrySession();
    EntrySession(const EntrySession&) = delete;
    EntrySession& operator=(const EntrySession&) = delete;

    // The entry routines take the hold over (a header row waits for its food,
    // a row was entered): it stays when the owner goes, until an event below.
    void leaveHoldToEntry() { hold_ = 0; }

private:
    int hold_;
};

// The events that end the entry hold, whoever started it.
// The food the entry waited for is in (or went to a library dish or a sheet).
void FoodEntered();
// An entry window closed: the entry it stood for is given up.
void EntryWindowClosed();
// The day's rows were rewritten, reopened or deleted under the entry.
void DayRowsRewritten();

// Set by a scope rather than the entry hold: what no finished command may leave.
bool isBusyInAScope(BusyMark m);

// A run that rewrites dish rows: the rename handler is off while it lasts, and
// at its end the entry hold goes too (the rows an entry window was waiting
// for are rewritten).
class DishRenameOffRun {
public:
    DishRenameOffRun() = default;
    ~DishRenameOffRun() { DayRowsRewritten(); }
    DishRenameOffRun(const DishRenameOffRun&) = delete;
    DishRenameOffRun& operator=(const DishRenameOffRun&) = delete;

private:
    BusyScope off_{BusyMark::DishRenameOff};
};
