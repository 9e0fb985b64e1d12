#include "platform/ui/GuardedApplication.h"

#include "platform/CommandGuard.h"

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        showTableError(e.what());
        return false;
    }
}
