#pragma once
// A window's progress bar as the bulk routines step it. QProgressBar repaints
// synchronously whenever its text or filled width changes, so a bar stepped
// per dish or per row painted more than the loop worked: the bar is set at
// most once a frame, and always at its ends.
#include <QElapsedTimer>
#include <QProgressBar>

#include "core/DataModule.h"

// True at most once per frame (about 60 a second).
class FrameGate {
public:
    bool due() {
        if (clock_.isValid() && clock_.elapsed() < kFrameMs) return false;
        clock_.start();
        return true;
    }

private:
    static constexpr qint64 kFrameMs = 16;
    QElapsedTimer clock_;
};

class ProgressBarSink : public ProgressSink {
public:
    explicit ProgressBarSink(QProgressBar* b) : b_(b), value_(b->value()) {}
    ~ProgressBarSink() override { flush(); }
    void setMaximum(int max) override {
        b_->setRange(0, max);
        value_ = b_->value();
    }
    void setPosition(int pos) override { show(pos); }
    void step() override { show(value_ + 1); }
    void setVisible(bool on) override {
        flush();
        b_->setVisible(on);
    }
    // The bar at the last position given.
    void flush() {
        if (b_->value() != value_) b_->setValue(value_);
    }

private:
    void show(int pos) {
        value_ = pos;
        if (pos <= b_->minimum() || pos >= b_->maximum() || gate_.due()) b_->setValue(pos);
    }
    QProgressBar* b_;
    int value_;
    FrameGate gate_;
};
