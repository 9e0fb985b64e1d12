#include "platform/ui/InstanceRequests.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "platform/SingleInstance.h"
#include "platform/ui/Command.h"

namespace {
// The window's own close; once it accepted, the guard goes and the program's
// loop ends, whatever the start had still queued (a step that would open a
// box over the closed window and keep the program alive).
void closeNow(SingleInstance& guard, QWidget& window) {
    // A request whose asker stopped waiting (an installer that gave up while
    // this program was stopped) is stale: nobody would see the close.
    if (!guard.CloseAsked()) return;
    if (!window.close()) {
        guard.AnswerCloseRefused();
        return;
    }
    guard.DoneRunOnce();
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

// The installer's close request, run only when the program's main loop is
// idle: a request read while a step lets events in (the start fills its
// window that way) or while a dialog or menu runs its own loop would close
// the window under that step and leave the program running without it. A
// dialog or menu left open is closed first, as the user would.
class CloseWhenIdle : public QObject {
public:
    static constexpr char kName[] = "CloseWhenIdle";

    CloseWhenIdle(SingleInstance& guard, QWidget& window) : QObject(&window), guard_(guard), window_(window) {
        setObjectName(QLatin1String(kName));
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &CloseWhenIdle::idle);
        // Woken at once, so an idle loop gets to aboutToBlock again.
        QAbstractEventDispatcher::instance()->wakeUp();
    }

private:
    void idle() {
        if (!guard_.CloseAsked()) {  // withdrawn meanwhile
            disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
            deleteLater();
            return;
        }
        if (QThread::currentThread()->loopLevel() > 1) {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            else if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &window_) {
                modal->close();
                // A dialog that keeps its close box shut (the settings at the first
                // start, until something was chosen) is cancelled; a message box
                // only ever by its own escape button.
                auto* dialog = qobject_cast<QDialog*>(modal);
                if (dialog && dialog->isVisible() && !qobject_cast<QMessageBox*>(dialog)) dialog->done(QDialog::Rejected);
            }
            return;
        }
        disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
        // From the loop itself, outside the dispatcher's wait.
        QTimer::singleShot(0, &window_, [this] {
            runCommand([this] { closeNow(guard_, window_); });
            deleteLater();
        });
    }

    SingleInstance& guard_;
    QWidget& window_;
};
}  // namespace

void AnswerInstanceRequests(SingleInstance& guard, QWidget& window) {
    QObject::connect(&guard, &SingleInstance::raiseRequested, &window, [&window] {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
    });
    // Queued: never inside the socket's handler.
    connectCommand(
        &guard, &SingleInstance::closeRequested, &window,
        [&guard, &window] {
            // Without a running loop (the caller drives the events itself) nothing waits above us.
            if (QThread::currentThread()->loopLevel() == 0) {
                closeNow(guard, window);
                return;
            }
            if (!window.findChild<QObject*>(QLatin1String(CloseWhenIdle::kName), Qt::FindDirectChildrenOnly))
                new CloseWhenIdle(guard, window);
        },
        Qt::QueuedConnection);
}
