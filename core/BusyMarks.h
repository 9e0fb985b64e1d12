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
