#pragma once
// A table view that repaints what changed rather than its whole viewport:
// - when the focus moves between the view and its own cell editor, only what
//   shows the focus (QAbstractItemView repaints the whole viewport, and the
//   frame with all that lies under it, on every focus change);
// - when rows were only inserted or removed since the last layout, only the
//   rows from the first changed one down (the layout repaints everything).
// - when cells of a row changed, only those cells (Qt's rectangle for a range
//   takes one pixel row more, and so paints the whole next row again).
// Each typed amount ends in all three: the row is recomputed, the editor
// closes and the next row is appended.
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>

// A grid's cell editor: a line edit that claims a typed character before the
// window's shortcuts without asking each of the platform's standard key
// bindings first (QLineEdit matches some twenty of them for every key, and
// none is a plain character); every other key is QLineEdit's.
class GridCellEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* event) override;
};

// The grids' column header (GridView sets it up as QTableView sets up its own):
// - a section is measured in the font it is painted in: Qt measures each
//   section in a bold copy of the header's font, a face nothing on screen
//   draws, and loading the bold CJK face costs milliseconds at start (the bold
//   and regular faces have the same line height, so the header keeps its height);
// - a selection that moves within the same columns repaints no section: a
//   section looks different only when the selection starts or stops touching
//   its column, or takes in all of it.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    // A caption's size by its text and alignment: Qt asks again for every
    // section at each layout of the header, and a measured text costs a
    // shaping. Kept while the header's font, style and state stay as measured.
    mutable QHash<QPair<QString, int>, QSize> sizes_;
    mutable QFont sizesFont_;
    mutable const QStyle* sizesStyle_ = nullptr;
    mutable QStyle::State sizesState_;
};

class GridView : public QTableView {
public:
    explicit GridView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    void reset() override;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    bool insideViewport(const QWidget* w) const;
    // Whether the style paints this view's frame differently with focus.
    bool frameShowsFocus();
    // The parts painted differently with and without focus: the frame, the
    // current cell (its focus mark) and the selected cells.
    void updateFocusParts();
    void noteRows(const QModelIndex& parent, int start);
    void markFullLayout();

    // Set while the focus is in an editor of this view.
    bool inEditor_ = false;
    const QStyle* probedStyle_ = nullptr;
    bool frameShowsFocus_ = true;
    // Since the last layout: the first row inserted or removed, and whether
    // anything else asked for a layout.
    int rowsFrom_ = -1;
    bool fullLayout_ = false;
};
