#pragma once
// Small makers of named widgets: tests and the other parts find controls
// by their objectName.
#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QString>

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}
template <class W>
W* named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

// A push button that Enter in the window does not press.
inline QPushButton* NewPushButton(QWidget* parent, const QString& text, const char* name) {
    auto* b = named(new QPushButton(text, parent), name);
    b->setAutoDefault(false);
    return b;
}

// "PopupMenu1", opened by a right click on the grid.
inline QMenu* NewGridPopupMenu(QAbstractItemView* grid, QWidget* owner) {
    auto* menu = named(new QMenu(owner), "PopupMenu1");
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    return menu;
}

inline QAction* AddMenuAction(QMenu* menu, const QString& text, const char* name) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}
