#include "core/RunState.h"

#include "platform/DbSession.h"

void setProgramFolder(const QString& folder) {
    runState().config.programFolder = folder;
    dbSetProgramFolder(folder);
}

RunState& runState() {
    static RunState state;
    return state;
}
