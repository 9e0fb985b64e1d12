#pragma once
// The one way a window command is connected: whatever the signal, the
// handler runs inside the error boundary (runCommand), so a table or file
// error becomes a message and never unwinds through Qt's signal dispatch.
#include <QAction>
#include <QLineEdit>
#include <QObject>
#include <type_traits>
#include <utility>

#include "platform/CommandGuard.h"

// Connects `signal` of `sender` to `f`, run inside the boundary. `f` takes the
// signal's arguments or none. `context` ends the connection when it is deleted.
template <class Sender, class Signal, class F>
QMetaObject::Connection connectCommand(const Sender* sender, Signal signal, const QObject* context, F&& f,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
    using Fn = std::decay_t<F>;
    return QObject::connect(
        sender, signal, context,
        [fn = Fn(std::forward<F>(f))](auto&&... args) mutable {
            runCommand([&] {
                if constexpr (std::is_invocable_v<Fn&, decltype(args)...>)
                    fn(std::forward<decltype(args)>(args)...);
                else
                    fn();
            });
        },
        type);
}

// A grid cell editor's edit button ("…", named "EditButton"): `f` runs as a
// window command, queued, so a dialog it opens is not opened under the editor's
// own event. `context` ends the connection when it is deleted.
template <class F>
QAction* AddCellEditButton(QLineEdit* editor, const QObject* context, F&& f, const QIcon& icon = QIcon()) {
    QAction* b = editor->addAction(icon, QLineEdit::TrailingPosition);
    b->setObjectName(QStringLiteral("EditButton"));
    b->setText(QStringLiteral("…"));
    connectCommand(b, &QAction::triggered, context, std::forward<F>(f), Qt::QueuedConnection);
    return b;
}
