// A plain cell painted with its text laid out once looks exactly as the style
// paints it: a grid of texts, alignments, fonts, backgrounds and states is
// grabbed both ways and compared pixel for pixel.
#include "platform/ui/PlainCell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

namespace {

struct OnceDelegate : QStyledItemDelegate {
    mutable int plain = 0;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        if (PaintPlainCell(p, o))
            ++plain;
        else
            QStyledItemDelegate::paint(p, option, index);
    }
};

QImage grabbed(QTableView& view) {
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The view grabbed as the style paints it and with plain cells: the pixels
// that differ. Most cells must take the short way.
int differingPixels(QTableView& view, qsizetype leastPlain) {
    QStyledItemDelegate styled;
    OnceDelegate once;
    view.setItemDelegate(&styled);
    const QImage byStyle = grabbed(view);
    view.setItemDelegate(&once);
    const QImage byOnce = grabbed(view);
    view.setItemDelegate(nullptr);
    EXPECT_GT(once.plain, leastPlain);
    if (byStyle.size() != byOnce.size()) return -1;
    int differ = 0;
    for (int y = 0; y < byStyle.height(); ++y)
        for (int x = 0; x < byStyle.width(); ++x)
            if (byStyle.pixel(x, y) != byOnce.pixel(x, y)) ++differ;
    return differ;
}

}  // namespace

TEST(PlainCell, PaintsWhatTheStylePaints) {
    const QStringList texts = {"",        "123.4",  "米饭（蒸）", "0.05",  "能量(Kcal)", "Tr",
                               "早餐",    "-12",    "加餐 2",     "1e+06", "一二三四五六七八九十一二三四五",
                               "a\nb"};
    const Qt::Alignment aligns[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                    Qt::AlignCenter, Qt::AlignLeft | Qt::AlignTop,
                                    Qt::AlignRight | Qt::AlignBottom};
    QStandardItemModel model(int(texts.size()), 5);
    for (int r = 0; r < texts.size(); ++r)
        for (int c = 0; c < 5; ++c) {
            auto* item = new QStandardItem(texts[r]);
            item->setTextAlignment(aligns[c]);
            if ((r + c) % 3 == 0) item->setBackground(QColor(0xBC, 0xFE, 0xBE));
            if ((r + c) % 4 == 1) {
                QFont f = item->font();
                f.setBold(true);
                f.setPointSize(11);
                item->setFont(f);
            }
            if (r % 5 == 2) item->setForeground(QColor(200, 0, 0));
            model.setItem(r, c, item);
        }
    QTableView view;
    view.setModel(&model);
    view.setColumnWidth(4, 40);  // narrow: long texts are elided by the style
    view.resize(700, 420);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.selectionModel()->select(QItemSelection(model.index(1, 1), model.index(3, 3)),
                                  QItemSelectionModel::Select);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    view.setFocus();
    QApplication::processEvents();

    // The current cell (marked while the view has the focus) outside and
    // inside the selection, with short and long text.
    for (const QModelIndex current : {model.index(1, 0), model.index(2, 2), model.index(10, 1), model.index(0, 3)}) {
        SCOPED_TRACE(current.row() * 10 + current.column());
        view.setCurrentIndex(current);
        view.selectionModel()->select(QItemSelection(model.index(1, 1), model.index(3, 3)),
                                      QItemSelectionModel::ClearAndSelect);
        QApplication::processEvents();
        ASSERT_TRUE(view.hasFocus());
        EXPECT_EQ(differingPixels(view, texts.size() * 3), 0);
    }

    // The same texts, alignments and widths in other fonts: each cell is
    // drawn in the font it has now, not in one it was drawn in before.
    for (int r = 0; r < texts.size(); ++r)
        for (int c = 0; c < 5; ++c) {
            QFont f = model.item(r, c)->font();
            f.setBold(!f.bold());
            f.setPointSize(f.pointSize() + 2);
            model.item(r, c)->setFont(f);
        }
    EXPECT_EQ(differingPixels(view, texts.size() * 3), 0);
}
