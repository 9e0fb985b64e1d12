#pragma once
// A table view that repaints what changed rather than its whole viewport:
// - when the focus moves between the view and its own cell editor, only what
//   shows the focus (QAbstractItemView repaints the whole viewport, and the
//   frame with all that lies under it, on every focus change);
// - when rows were only inserted or removed since the last layout, only the
//   rows from the first changed one down (the layout repaints everything).
// Each typed amount ends in both: the editor closes and the next row is
// appended.
#include <QTableView>

class GridView : public QTableView {
public:
    using QTableView::QTableView;

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    void reset() override;

protected:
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
