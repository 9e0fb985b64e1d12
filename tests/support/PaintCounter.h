#pragma once
// Counts the paint events of the widgets it is installed on: tests of what a
// change repaints (and what it leaves alone).
#include <QEvent>
#include <QObject>

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
