#pragma once
// Small makers of named widgets: tests and the other parts find controls
// by their objectName.
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QPalette>
#include <QString>
#include <QTabBar>
#include <QToolButton>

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

// A dialog's closing row: its OK button (fcImageBtn1, "确定" unless another
// text is given) and "放弃" (fcImageBtn_Del), at the right.
inline QHBoxLayout* NewOkCancelRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel,
                                   const QString& okText = QStringLiteral("确定")) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok = NewPushButton(dialog, okText, "fcImageBtn1");
    cancel = NewPushButton(dialog, QStringLiteral("放弃"), "fcImageBtn_Del");
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// "PopupMenu1", opened by a right click on the grid.
inline QMenu* NewGridPopupMenu(QAbstractItemView* grid, QWidget* owner) {
    auto* menu = named(new QMenu(owner), "PopupMenu1");
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    return menu;
}

// A named tool button with `caption` added to `bar` (a tool bar or a layout);
// with a menu, a press opens it.
template <class Bar>
QToolButton* AddToolButton(Bar* bar, QWidget* parent, const char* name, const QString& caption, QMenu* menu) {
    auto* b = named(new QToolButton(parent), name);
    b->setText(caption);
    if (menu) {
        b->setMenu(menu);
        b->setPopupMode(QToolButton::InstantPopup);
    }
    bar->addWidget(b);
    return b;
}

inline QAction* AddMenuAction(QMenu* menu, const QString& text, const char* name) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

// A widget's text colour by palette: a style sheet would give the widget a
// style of its own to polish and draw through.
inline void SetTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, color);
    w->setPalette(p);
}

// A tab bar whose tabs are at least minWidth wide and exactly height high.
class SizedTabBar : public QTabBar {
public:
    SizedTabBar(int minWidth, int height, QWidget* parent = nullptr)
        : QTabBar(parent), minWidth_(minWidth), height_(height) {}

protected:
    QSize tabSizeHint(int index) const override {
        const QSize s = QTabBar::tabSizeHint(index);
        return {qMax(minWidth_, s.width()), height_};
    }
    // Short of room a tab gives up its extra width before the bar scrolls
    // a tab out of view.
    QSize minimumTabSizeHint(int index) const override { return {QTabBar::tabSizeHint(index).width(), height_}; }

private:
    int minWidth_;
    int height_;
};
