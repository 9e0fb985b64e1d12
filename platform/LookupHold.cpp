/*
 * Counts nested holds per thread; every nested hold on that thread shares one found record.
 */
#include "platform/LookupHold.h"

namespace {

struct HoldState {
    int depth = 0;
    LookupHold::Found found;
};

HoldState& holdState() {
    thread_local HoldState s;
    return s;
}

}  // namespace

LookupHold::LookupHold() {
    ++holdState().depth;
}

LookupHold::~LookupHold() {
    HoldState& s = holdState();
    // Only the outermost hold's end clears what was found.
    if (--s.depth == 0) s.found = {};
}

LookupHold::Found* LookupHold::found() {
    HoldState& s = holdState();
    return s.depth > 0 ? &s.found : nullptr;
}
