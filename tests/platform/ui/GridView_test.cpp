// The grid repaints what changed: no more than what shows its focus when the
// focus goes to a cell editor and back, the rows from the first inserted or
// removed one down, the cells of a changed row, and everything when the model
// changes otherwise. Its header repaints a section only when the selection
// changes how it looks. What the screen shows stays what a fresh paint shows.
#include "platform/ui/GridView.h"

#include <gtest/gtest.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScreen>
#include <QStandardItemModel>
#include <QPaintEvent>
#include <QTest>
#include <functional>
#include <vector>

namespace {

// A 20-row, 6-column table kept row-major in one flat vector, so the cell at (row, column) is at
// row * 6 + column; every mutator below keeps the vector a whole number of rows.
class Model : public QAbstractTableModel {
public:
    // Each cell starts as its own index as text: row 3, column 1 holds "19" (3 * 6 + 1).
    Model() : cells_(20 * 6) {
        for (int i = 0; i < int(cells_.size()); ++i) cells_[size_t(i)] = QString::number(i);
    }
    // Derived from the vector, so the count follows every insert and removal: 120 cells give 20
    // rows.
    int rowCount(const QModelIndex& = {}) const override { return int(cells_.size()) / 6; }
    int columnCount(const QModelIndex& = {}) const override { return 6; }
    QVariant data(const QModelIndex& i, int role) const override {
        // Other roles get an empty value, so the view falls back to its own defaults for fonts,
        // colours and alignment.
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        return cells_[size_t(i.row() * 6 + i.column())];
    }
    // Only an edit is taken, and it reports just its own cell as changed; the editing test counts
    // on that narrow range to keep row 8 unpainted.
    bool setData(const QModelIndex& i, const QVariant& v, int role) override {
        if (role != Qt::EditRole) return false;
        cells_[size_t(i.row() * 6 + i.column())] = v.toString();
        emit dataChanged(i, i);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        return QAbstractTableModel::flags(i) | Qt::ItemIsEditable;
    }

    void insertRowAt(int row) {
        // The begin/end pair tells the view which row is first to move, so it can repaint from
        // there down and leave the rows above it alone.
        beginInsertRows({}, row, row);
        // Six "new" cells at the row's start shift every later row down by one.
        cells_.insert(cells_.begin() + row * 6, 6, QStringLiteral("new"));
        endInsertRows();
    }
    void removeRowAt(int row) {
        beginRemoveRows({}, row, row);
        // Erases exactly one row's six cells; the row must exist.
        cells_.erase(cells_.begin() + row * 6, cells_.begin() + row * 6 + 6);
        endRemoveRows();
    }
    // Every cell of a row changes, told as one range.
    void changeRow(int row, const QString& text) {
        for (int c = 0; c < 6; ++c) cells_[size_t(row * 6 + c)] = text;
        emit dataChanged(index(row, 0), index(row, 5));
    }
    // Swapping cells 0 and 6 exchanges the first column of rows 0 and 1, and a layout change names
    // no rows, so the grid has to repaint the whole viewport.
    void relayout() {
        emit layoutAboutToBeChanged();
        std::swap(cells_[0], cells_[6]);
        emit layoutChanged();
    }

private:
    std::vector<QString> cells_;
};

// Collects what the viewport paints.
struct PaintLog : QObject {
    // The union of every region painted since paintNow last cleared it.
    QRegion painted;
    // Returns false so the paint still reaches the viewport; the filter only watches.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// The window owns the grid and the line edit through their parents, so they are never deleted
// here; the model is declared first, so it is destroyed last and outlives the grid that shows it.
struct GridFixture : ::testing::Test {
    Model model;
    QWidget window;
    GridView& grid = *new GridView(&window);
    QLineEdit& other = *new QLineEdit(&window);  // somewhere else for the focus
    PaintLog log;
    PaintLog headerLog;

    // The filters go on only after the window is exposed, focused and its events processed, so the
    // first paints never reach the logs.
    void SetUp() override {
        grid.setModel(&model);
        grid.resize(500, 400);
        other.move(0, 410);
        window.resize(500, 440);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        grid.setFocus();
        // Cell (3, 1) is current from the start; the editing and header cases build on it.
        grid.setCurrentIndex(model.index(3, 1));
        QApplication::processEvents();
        grid.viewport()->installEventFilter(&log);
        grid.horizontalHeader()->viewport()->installEventFilter(&headerLog);
    }
    QRect rowRect(int row) const {
        // A full-width strip at the row's current position, so it must be taken after the layout
        // that follows a change has run.
        return QRect(0, grid.rowViewportPosition(row), grid.viewport()->width(), grid.rowHeight(row));
    }
    // The layout waits for a zero timer, its repaint for the next pass.
    void paintNow() {
        // Both logs are cleared first, so each step sees only the paints it caused.
        log.painted = {};
        headerLog.painted = {};
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    QRect sectionRect(int column) const {
        const QHeaderView* h = grid.horizontalHeader();
        return QRect(h->sectionViewportPosition(column), 0, h->sectionSize(column), h->viewport()->height());
    }
    // What the screen shows of the window against the window painted afresh.
    bool screenShowsAFreshPaint() {
        // Both images are brought to one format so only the pixels are compared; a failed screen
        // grab counts as a mismatch.
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return !shown.isNull() && shown == fresh;
    }
};

TEST_F(GridFixture, EditingACellRepaintsNotTheWholeGrid) {
    const QModelIndex cell = model.index(3, 1);
    // Opening the editor and committing each paint separately; their union is what the edit cost.
    paintNow();
    grid.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    paintNow();
    QRegion all = log.painted;
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("77"));
    QTest::keyClick(editor, Qt::Key_Return);
    paintNow();
    all += log.painted;
    EXPECT_EQ(QApplication::focusWidget(), &grid);
    EXPECT_EQ(model.index(3, 1).data().toString(), QStringLiteral("77"));
    EXPECT_TRUE(all.contains(grid.visualRect(cell)));   // the new value is shown
    // Row 8 lies five rows below the edited row 3; a repaint of the whole grid would reach it.
    EXPECT_FALSE(all.intersects(rowRect(8)));

    // Focus leaving for another widget still repaints as a plain view does.
    other.setFocus();
    // Here the grid itself loses focus, not to its editor, so the current cell has to be
    // repainted.
    paintNow();
    EXPECT_TRUE(log.painted.contains(grid.visualRect(cell)));
}

TEST_F(GridFixture, RowsInsertedOrRemovedRepaintFromTheFirstChangedRowDown) {
    struct Case {
        const char* what;
        std::function<void(Model&)> change;
        // The cases run one after another on the same model, so each starts from the rows the last
        // one left.
        int firstUntouched;  // rows above stay as painted; -1: the whole viewport
    };
    const Case cases[] = {
        {"a row removed", [](Model& m) { m.removeRowAt(5); }, 5},
        {"a row inserted", [](Model& m) { m.insertRowAt(7); }, 7},
        {"rows rearranged", [](Model& m) { m.relayout(); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paintNow();
        c.change(model);
        paintNow();
        if (c.firstUntouched < 0) {
            EXPECT_TRUE(log.painted.contains(grid.viewport()->rect()));
            continue;
        }
        EXPECT_TRUE(log.painted.contains(rowRect(c.firstUntouched)));
        // Three rows below the first changed one must be repainted too, since every row under it
        // moved.
        EXPECT_TRUE(log.painted.contains(rowRect(c.firstUntouched + 3)));
        // Rows above the first changed one keep their place and must not be painted at all.
        for (int r = 0; r < c.firstUntouched; ++r) EXPECT_FALSE(log.painted.intersects(rowRect(r))) << r;
    }

    // Scrolled to the end, a removed row moves every row: all are repainted.
    grid.scrollToBottom();
    paintNow();
    model.removeRowAt(model.rowCount() - 1);
    paintNow();
    EXPECT_TRUE(log.painted.contains(grid.viewport()->rect()));
}

TEST_F(GridFixture, AChangedRowRepaintsItsCellsAndNotTheNextRow) {
    paintNow();
    // Row 4 is reported as one range over its six cells; its neighbours 3 and 5 must stay
    // untouched.
    model.changeRow(4, QStringLiteral("changed"));
    paintNow();
    EXPECT_TRUE(log.painted.contains(rowRect(4)));
    EXPECT_FALSE(log.painted.intersects(rowRect(5)));
    EXPECT_FALSE(log.painted.intersects(rowRect(3)));

    // A row changed while a row inserted below still waits for its layout.
    model.insertRowAt(9);
    model.changeRow(2, QStringLiteral("again"));
    paintNow();
    EXPECT_TRUE(log.painted.contains(rowRect(2)));
    EXPECT_TRUE(log.painted.contains(rowRect(9)));
    // Whatever was skipped must still leave the screen as a full repaint would draw it.
    EXPECT_TRUE(screenShowsAFreshPaint());
}

TEST_F(GridFixture, TheHeaderRepaintsASectionOnlyWhenTheSelectionChangesHowItLooks) {
    struct Case {
        const char* what;
        std::function<void(GridView&)> change;
        std::vector<int> repainted;  // sections; empty: the header paints nothing
    };
    // The cases carry on from one another: the current cell starts at (3, 1), so a move within
    // column 1 changes no section, and a move to column 2 changes sections 1 and 2.
    const Case cases[] = {
        {"the current cell moves down its column", [](GridView& g) { g.setCurrentIndex(g.model()->index(6, 1)); }, {}},
        {"the current cell moves to the next column", [](GridView& g) { g.setCurrentIndex(g.model()->index(6, 2)); },
         {1, 2}},
        {"the whole column is selected", [](GridView& g) { g.selectColumn(2); }, {2}},
        {"back to one cell of that column", [](GridView& g) { g.setCurrentIndex(g.model()->index(0, 2)); }, {2}},
        {"the selection is cleared", [](GridView& g) { g.clearSelection(); }, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paintNow();
        c.change(grid);
        paintNow();
        if (c.repainted.empty()) {
            // An empty list means the header painted nothing, not merely nothing in the listed
            // sections.
            EXPECT_TRUE(headerLog.painted.isEmpty());
        }
        for (int section : c.repainted) EXPECT_TRUE(headerLog.painted.contains(sectionRect(section))) << section;
        EXPECT_TRUE(screenShowsAFreshPaint());
    }
}

// Counts the captions the style measures.
struct CountingStyle : QProxyStyle {
    // Mutable because the style's measuring method is const.
    mutable int measured = 0;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        // Only header captions are counted, not other sizes the header asks for.
        if (type == CT_HeaderSection) ++measured;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

// Qt asks for every section's size at each layout of the header: a caption
// is measured once while the header's font stays, and again when the font
// or the caption changes.
TEST(GridHeaderSizes, ACaptionIsMeasuredOnceUntilItsTextOrTheFontChanges) {
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("菜肴配料"), QStringLiteral("用量(g)"), QStringLiteral("餐别")});
    GridView grid;
    CountingStyle style;
    QHeaderView* header = grid.horizontalHeader();
    header->setStyle(&style);
    grid.setModel(&model);
    // reset makes the header lay out again, and sizeHint asks for every section's size.
    const auto layOut = [&] {
        header->reset();
        return header->sizeHint();
    };
    const QSize first = layOut();
    const int once = style.measured;
    EXPECT_GT(once, 0);
    // Three captions, so a first layout measures each at most once.
    EXPECT_LE(once, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(layOut(), first);
    // Three more layouts change neither the size nor the count: the captions come from what was
    // measured before.
    EXPECT_EQ(style.measured, once);

    QFont bigger = header->font();
    // Doubling the font must both raise the header and force new measurements.
    bigger.setPointSizeF(bigger.pointSizeF() * 2);
    header->setFont(bigger);
    EXPECT_GT(layOut().height(), first.height());
    EXPECT_GT(style.measured, once);

    header->setFont(QFont(bigger.family(), 8));
    model.setHorizontalHeaderItem(2, new QStandardItem(QStringLiteral("餐别和能量(Kcal)")));
    const int before = style.measured;
    // A grid that never measured anything, given the same font, shows what the changed caption
    // should measure.
    GridView fresh;
    fresh.horizontalHeader()->setFont(header->font());
    fresh.setModel(&model);
    layOut();
    EXPECT_GT(style.measured, before);
    // The remembered size of section 2 must match a fresh measurement after both the font and the
    // caption changed.
    EXPECT_EQ(header->sectionSizeHint(2), fresh.horizontalHeader()->sectionSizeHint(2));
}

TEST(GridCellEdit, ClaimsTheKeysQLineEditClaimsBeforeTheWindowsShortcuts) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    const Case cases[] = {
        {"a digit", Qt::Key_5, Qt::NoModifier, QStringLiteral("5")},
        {"a point on the keypad", Qt::Key_Period, Qt::KeypadModifier, QStringLiteral(".")},
        {"a letter", Qt::Key_A, Qt::NoModifier, QStringLiteral("a")},
        {"a capital", Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A")},
        {"select all", Qt::Key_A, Qt::ControlModifier, QString()},
        {"undo", Qt::Key_Z, Qt::ControlModifier, QString()},
        {"alt and a digit", Qt::Key_1, Qt::AltModifier, QStringLiteral("1")},
        {"escape", Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")},
        {"return", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")},
        {"delete", Qt::Key_Delete, Qt::NoModifier, QString()},
        {"F2", Qt::Key_F2, Qt::NoModifier, QString()},
    };
    // Each key is tried on both an editable and a read-only pair, since a plain line edit may
    // claim keys differently when read-only.
    for (bool readOnly : {false, true}) {
        QLineEdit plain;
        GridCellEdit cell;
        plain.setReadOnly(readOnly);
        cell.setReadOnly(readOnly);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            QKeyEvent toPlain(QEvent::ShortcutOverride, c.key, c.modifiers, c.text);
            QKeyEvent toCell(QEvent::ShortcutOverride, c.key, c.modifiers, c.text);
            // Both events start ignored, so whether they end accepted shows only what the receiver
            // decided.
            toPlain.ignore();
            toCell.ignore();
            QApplication::sendEvent(&plain, &toPlain);
            QApplication::sendEvent(&cell, &toCell);
            EXPECT_EQ(toCell.isAccepted(), toPlain.isAccepted()) << readOnly;
        }
    }

    // A shortcut of the window on a digit does not take the typed digit.
    QWidget window;
    auto* cell = new GridCellEdit(&window);
    auto* action = new QAction(&window);
    // A window shortcut on the very digit being typed.
    action->setShortcut(QKeySequence(Qt::Key_7));
    window.addAction(action);
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    cell->setFocus();
    // Typing "77" must reach the cell: it claims the key ahead of the shortcut, so the action
    // never fires.
    QTest::keyClicks(cell, QStringLiteral("77"));
    EXPECT_EQ(cell->text(), QStringLiteral("77"));
    EXPECT_EQ(triggered, 0);
}

}  // namespace
