/*
 * Catches a DbError escaping any event handler, counts it, reports it through showTableError and
 * reports the event as unhandled.
 */
#include "platform/ui/GuardedApplication.h"

#include "platform/CommandGuard.h"

namespace {
int gCaught = 0;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        ++gCaught;
        showTableError(e.what());
        return false;
    }
}

int GuardedApplication::errorsCaught() {
    return gCaught;
}
