#include "core/ui/SlidingPopup.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Unit_Pub_files.h"
#include "core/ui/TSotra30.h"
#include "platform/ui/Command.h"

SlidingPopup::SlidingPopup(TSotra30& main, const Geometry& g, const QString& objectName,
                           const QString& caption)
    : QDialog(&main, Qt::Dialog | Qt::WindowStaysOnTopHint), w_(main), g_(g) {
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* v = new QVBoxLayout(this);
    body_ = new QWidget(this);
    v->addWidget(body_);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    v->addWidget(ProgressBar1);
    auto* h = new QHBoxLayout;
    v->addLayout(h);
    fcImageBtn1 = new QPushButton(QStringLiteral("确定"), this);
    fcImageBtn1->setObjectName(QStringLiteral("fcImageBtn1"));
    fcImageBtn_Del = new QPushButton(QStringLiteral("放弃"), this);
    fcImageBtn_Del->setObjectName(QStringLiteral("fcImageBtn_Del"));
    for (QPushButton* b : {fcImageBtn1, fcImageBtn_Del}) {
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    Timer_JSszON = new QTimer(this);
    Timer_JSszOff = new QTimer(this);
    // The pop-up slides out whatever storing did: its own boundary inside.
    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] {
        runCommand([this] { ok(); });
        slideOut();
    });
    connectCommand(fcImageBtn_Del, &QPushButton::clicked, this, [this] { slideOut(); });
    const int pause = qRound(g_.interval * WaitScale());
    Timer_JSszON->setInterval(pause);
    Timer_JSszOff->setInterval(pause);
    const QRect m = main.geometry();
    move(m.left() + g_.leftOffset, m.top() + m.height() - 37);
    connect(Timer_JSszON, &QTimer::timeout, this, [this] {
        height_ += g_.step;
        move(x(), y() - g_.step);
        resize(width(), height_);
        if (g_.inclusive ? height_ >= g_.endHeight : height_ > g_.endHeight) Timer_JSszON->stop();
    });
    connect(Timer_JSszOff, &QTimer::timeout, this, [this] {
        height_ -= g_.step;
        move(x(), y() + g_.step);
        resize(width(), qMax(1, height_));
        if (height_ < 6) closeNow();
    });
}

int SlidingPopup::slideDistance() const {
    int h = height_;
    while (!(g_.inclusive ? h >= g_.endHeight : h > g_.endHeight)) h += g_.step;
    return h - height_;
}

void SlidingPopup::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Where the slide ends, frame included (the layout may need more height
    // than the slide gives). A main window near the top or off the screen
    // must not take the pop-up with it.
    const QRect f = frameGeometry();
    const int frameExtra = f.height() - height();
    const QRect end(f.left(), f.top() - pendingSlide_, f.width(),
                    qMax(f.height(), height_ + pendingSlide_ + frameExtra));
    const QRect screen = w_.screen()->availableGeometry();
    const int dx = qBound(screen.left(), end.left(), qMax(screen.left(), screen.right() + 1 - end.width())) - end.left();
    const int dy = qBound(screen.top(), end.top(), qMax(screen.top(), screen.bottom() + 1 - end.height())) - end.top();
    if (dx != 0 || dy != 0) move(x() + dx, y() + dy);
}

int SlidingPopup::run() {
    pendingSlide_ = slideDistance();
    Timer_JSszON->start();
    return exec();
}

void SlidingPopup::slideOut() {
    Timer_JSszON->stop();
    Timer_JSszOff->start();
}

void SlidingPopup::closeNow() {
    Timer_JSszON->stop();
    Timer_JSszOff->stop();
    done(changeTag ? QDialog::Accepted : QDialog::Rejected);
}

void SlidingPopup::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        fcImageBtn1->click();
        return;
    }
    // No Esc: the pop-up leaves by its buttons.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}
