#include "platform/ui/InstanceRequests.h"

#include <QWidget>

#include "platform/SingleInstance.h"
#include "platform/ui/Command.h"

void AnswerInstanceRequests(SingleInstance& guard, QWidget& window) {
    QObject::connect(&guard, &SingleInstance::raiseRequested, &window, [&window] {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
    });
    // Queued: the close (its prompts, the guard's release) runs after the
    // socket's handler has returned, never inside it.
    connectCommand(
        &guard, &SingleInstance::closeRequested, &window,
        [&guard, &window] {
            if (window.close()) guard.DoneRunOnce();
            else guard.AnswerCloseRefused();
        },
        Qt::QueuedConnection);
}
