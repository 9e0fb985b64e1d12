#include "platform/ui/GridView.h"

#include <QApplication>
#include <climits>
#include <utility>
#include <QEvent>
#include <QScrollBar>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>

// --- The cell editor -----------------------------------------------------------------

bool GridCellEdit::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride && !isReadOnly()) {
        auto* key = static_cast<QKeyEvent*>(e);
        // What QLineEdit accepts at its end for a key below Escape without a
        // modifier, once no standard key matched.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && key->key() < Qt::Key_Escape &&
            !key->text().isEmpty()) {
            key->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

// --- The column header ---------------------------------------------------------------

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // As QTableView sets up its own header.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const {
    const QAbstractItemModel* m = model();
    if (!m || isSortIndicatorShown() || m->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid() ||
        m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid() ||
        m->headerData(logicalIndex, orientation(), Qt::FontRole).isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logicalIndex;
    const QVariant align = m->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
    opt.textAlignment = align.isValid() ? Qt::Alignment(align.toInt()) : defaultAlignment();
    opt.text = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    if (!(font() == sizesFont_) || style() != sizesStyle_ || opt.state != sizesState_) {
        sizes_.clear();
        sizesFont_ = font();
        sizesStyle_ = style();
        sizesState_ = opt.state;
    }
    const QPair<QString, int> key{opt.text, int(opt.textAlignment)};
    if (const auto it = sizes_.constFind(key); it != sizes_.constEnd()) return *it;
    return sizes_[key] = style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
}

void GridHeader::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // A highlighted section is painted raised and bold while the selection
    // touches its column and sunken while it takes in the whole column (its
    // neighbours then draw their edge to it); Qt repaints every section from
    // the first to the last column the change touches. Nothing is repainted
    // when no touched section changes that way; otherwise Qt's repaint runs.
    QItemSelectionModel* sm = selectionModel();
    const QAbstractItemModel* m = model();
    if (!sm || !m || !highlightSections() || !sectionsClickable()) {
        QHeaderView::selectionChanged(selected, deselected);
        return;
    }
    const bool across = orientation() == Qt::Horizontal;
    const QModelIndex root = rootIndex();
    // The selection before the change: the items now selected less those
    // newly selected, with those no longer selected.
    QItemSelection before = sm->selection();
    before.merge(selected, QItemSelectionModel::Deselect);
    before.merge(deselected, QItemSelectionModel::Select);
    const int lines = across ? m->rowCount(root) : m->columnCount(root);
    const auto first = [across](const QItemSelectionRange& r) { return across ? r.left() : r.top(); };
    const auto last = [across](const QItemSelectionRange& r) { return across ? r.right() : r.bottom(); };
    const auto unchanged = [&](int section) {
        bool touchedBefore = false;
        int linesBefore = 0;  // counted over possibly overlapping ranges: never too few
        for (const QItemSelectionRange& r : before) {
            if (r.parent() != root || section < first(r) || section > last(r)) continue;
            touchedBefore = true;
            linesBefore += across ? r.height() : r.width();
        }
        const bool touchedNow = across ? sm->columnIntersectsSelection(section, root)
                                       : sm->rowIntersectsSelection(section, root);
        const bool wholeNow = across ? sm->isColumnSelected(section, root) : sm->isRowSelected(section, root);
        return touchedBefore == touchedNow && linesBefore < lines && !wholeNow;
    };
    for (const QItemSelection* change : {&selected, &deselected})
        for (const QItemSelectionRange& r : *change) {
            if (r.parent() != root) continue;
            for (int section = first(r); section <= last(r); ++section)
                if (!unchanged(section)) {
                    QHeaderView::selectionChanged(selected, deselected);
                    return;
                }
        }
}

// --- The grid -----------------------------------------------------------------------

GridView::GridView(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new GridHeader(this));
}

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

void GridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    const bool range = topLeft != bottomRight && topLeft.isValid() && bottomRight.isValid() &&
                       topLeft.parent() == rootIndex() && bottomRight.parent() == rootIndex();
    const bool off = viewport()->testAttribute(Qt::WA_UpdatesDisabled);
    if (!range || off) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // Qt's own update of a range is dropped; the range's cells, their grid
    // lines included, are repainted instead. Taken from the headers as Qt
    // takes them, so a layout still to come changes nothing of it.
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTableView::dataChanged(topLeft, bottomRight, roles);
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
    if (!isVisible()) return;
    const auto span = [](const QHeaderView* h, int from, int to, int lowest, int highest) {
        int low = INT_MAX, high = INT_MIN;
        for (int i = from; i <= to && (low > lowest || high < highest); ++i) {
            if (h->isSectionHidden(i)) continue;
            const int at = h->sectionViewportPosition(i);
            low = qMin(low, at);
            high = qMax(high, at + h->sectionSize(i));
        }
        return std::pair{low, high};
    };
    const QRect all = viewport()->rect();
    const auto [top, bottom] = span(verticalHeader(), topLeft.row(), bottomRight.row(), all.top(), all.bottom() + 1);
    const auto [left, right] =
        span(horizontalHeader(), topLeft.column(), bottomRight.column(), all.left(), all.right() + 1);
    if (top < bottom && left < right) viewport()->update(QRect(left, top, right - left, bottom - top) & all);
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
