#include "platform/ui/GridView.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QFocusEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

bool GridView::insideViewport(const QWidget* w) const {
    for (; w; w = w->parentWidget())
        if (w == viewport()) return true;
    return false;
}

bool GridView::frameShowsFocus() {
    // Painting the frame of a large view is costly, and most styles draw it
    // the same with and without focus: paint a small one both ways and
    // compare, once per style.
    if (probedStyle_ == style()) return frameShowsFocus_;
    probedStyle_ = style();
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    opt.rect = QRect(0, 0, 24, 24);
    auto paint = [&](bool focus) {
        QImage image(opt.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QStyleOptionFrame o = opt;
        o.state.setFlag(QStyle::State_HasFocus, focus);
        QPainter p(&image);
        style()->drawControl(QStyle::CE_ShapedFrame, &o, &p, this);
        return image;
    };
    frameShowsFocus_ = paint(true) != paint(false);
    return frameShowsFocus_;
}

void GridView::updateFocusParts() {
    // The frame is the ring outside the contents; the headers and scroll bars
    // inside it do not depend on the focus.
    if (frameShowsFocus()) update(QRegion(rect()) - QRegion(contentsRect()));
    if (currentIndex().isValid()) viewport()->update(visualRect(currentIndex()));
    if (QItemSelectionModel* s = selectionModel())
        viewport()->update(visualRegionForSelection(s->selection()));
}

void GridView::focusOutEvent(QFocusEvent* event) {
    // At a focus-out the application already names the widget that gets it.
    if (insideViewport(QApplication::focusWidget())) {
        inEditor_ = true;
        updateFocusParts();
        return;
    }
    inEditor_ = false;
    QTableView::focusOutEvent(event);
}

void GridView::focusInEvent(QFocusEvent* event) {
    const QModelIndex current = currentIndex();
    if (inEditor_ && current.isValid()) {
        // What QAbstractItemView's focus-in does besides repainting everything.
        inEditor_ = false;
        setAttribute(Qt::WA_InputMethodEnabled, bool(current.flags() & Qt::ItemIsEditable));
        updateFocusParts();
        return;
    }
    inEditor_ = false;
    QTableView::focusInEvent(event);
}

// --- Rows inserted or removed ------------------------------------------------------

void GridView::setModel(QAbstractItemModel* m) {
    fullLayout_ = true;
    QTableView::setModel(m);
    if (!m) return;
    // Any other change of the model's shape needs the whole viewport. Once
    // per model, however often the grid is bound to it again.
    connect(m, &QAbstractItemModel::layoutChanged, this, &GridView::markFullLayout, Qt::UniqueConnection);
    connect(m, &QAbstractItemModel::columnsInserted, this, &GridView::markFullLayout, Qt::UniqueConnection);
    connect(m, &QAbstractItemModel::columnsRemoved, this, &GridView::markFullLayout, Qt::UniqueConnection);
    connect(m, &QAbstractItemModel::columnsMoved, this, &GridView::markFullLayout, Qt::UniqueConnection);
    connect(m, &QAbstractItemModel::rowsMoved, this, &GridView::markFullLayout, Qt::UniqueConnection);
}

void GridView::markFullLayout() {
    fullLayout_ = true;
}

void GridView::reset() {
    fullLayout_ = true;
    QTableView::reset();
}

void GridView::changeEvent(QEvent* event) {
    fullLayout_ = true;
    QTableView::changeEvent(event);
}

void GridView::noteRows(const QModelIndex& parent, int start) {
    if (parent != rootIndex()) return;
    rowsFrom_ = rowsFrom_ < 0 ? start : qMin(rowsFrom_, start);
}

void GridView::rowsInserted(const QModelIndex& parent, int start, int end) {
    noteRows(parent, start);
    QTableView::rowsInserted(parent, start, end);
}

void GridView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    noteRows(parent, start);
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void GridView::doItemsLayout() {
    const int from = rowsFrom_;
    const bool full = fullLayout_ || from < 0 || !model();
    rowsFrom_ = -1;
    fullLayout_ = false;
    if (full) {
        QTableView::doItemsLayout();
        return;
    }
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QSize size = viewport()->size();
    // The layout's own repaint of everything is dropped; the rows above the
    // first changed one stay where they were.
    const bool off = viewport()->testAttribute(Qt::WA_UpdatesDisabled);
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTableView::doItemsLayout();
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, off);
    if (off) return;
    if (scroll != QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()) ||
        size != viewport()->size()) {
        viewport()->update();
        return;
    }
    const int rows = model()->rowCount(rootIndex());
    int top = 0;
    if (from < rows)
        top = rowViewportPosition(from);
    else if (rows > 0)
        top = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
    top = qMax(0, top);
    if (top < viewport()->height()) viewport()->update(QRect(0, top, viewport()->width(), viewport()->height() - top));
}
