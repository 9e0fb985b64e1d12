#pragma once
// A window's progress bar as the bulk routines step it.
#include <QProgressBar>

#include "core/DataModule.h"

class ProgressBarSink : public ProgressSink {
public:
    explicit ProgressBarSink(QProgressBar* b) : b_(b) {}
    void setMaximum(int max) override { b_->setRange(0, max); }
    void setPosition(int pos) override { b_->setValue(pos); }
    void step() override { b_->setValue(b_->value() + 1); }
    void setVisible(bool on) override { b_->setVisible(on); }

private:
    QProgressBar* b_;
};
