#pragma once
// Drives a modal window of the program from a test: `drive` runs once a
// visible window of type T is the active modal widget (inside the window's
// own event loop), as a user acts on it once it is up. A window that
// `drive` leaves open is closed after it.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

template <class T>
class ModalDriver {
public:
    // The timer belongs to `owner` (the main window), so it never outlives the test.
    ModalDriver(QObject* owner, std::function<void(T&)> drive) : seen_(std::make_shared<int>(0)) {
        timer_ = new QTimer(owner);
        timer_->setInterval(0);
        QPointer<QTimer> timer = timer_;
        auto seen = seen_;
        QObject::connect(timer_, &QTimer::timeout, timer_, [timer, seen, drive] {
            auto* f = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!f || !f->isVisible()) return;
            timer->stop();
            ++*seen;
            QPointer<T> window = f;
            drive(*f);
            // A step that failed must not leave the test waiting on the window.
            if (window && window->isVisible()) window->close();
        });
        timer_->start();
    }
    ~ModalDriver() {
        if (timer_) timer_->deleteLater();
    }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // Whether the window came up and was driven.
    bool seen() const { return *seen_ > 0; }

private:
    QPointer<QTimer> timer_;
    std::shared_ptr<int> seen_;
};
