#pragma once
// A window that sees the events of its own controls before they do (its
// keys, the first input after start) watches its widget tree, not the whole
// application: the filter is installed on the root and on every widget inside
// it, also on those made later (a grid's cell editors).
class QObject;
class QWidget;

void WatchWidgetTree(QWidget* root, QObject* filter);
