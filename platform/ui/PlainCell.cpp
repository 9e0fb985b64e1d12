#include "platform/ui/PlainCell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCache>
#include <QFont>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <QWidget>
#include <memory>

namespace {

// A cell's text laid out in a width, kept shaped.
struct LaidOutCell {
    QTextLayout layout;
    qreal lineHeight = 0;
    bool oneLine = false;  // on one line, within the width
};

struct CellKey {
    QString text;
    QFont font;
    int width = 0;
    int alignment = 0;
    bool wrap = false;
    bool operator==(const CellKey&) const = default;
};

size_t qHash(const CellKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.text, k.font, k.width, k.alignment, k.wrap);
}

// The layout of the cell's text in `width`, or nullptr when it takes more
// than a line or is wider. A grid repainted with the texts it shows already
// (an open, a refresh) draws them from here without shaping them again; the
// recent ones are kept.
const LaidOutCell* laidOut(const QStyleOptionViewItem& o, int width) {
    static QCache<CellKey, LaidOutCell> kept(1000);
    // Emptied with the application: a layout holds font engines, which must
    // not outlive the font database.
    static const bool emptiedAtExit = [] {
        qAddPostRoutine([] { kept.clear(); });
        return true;
    }();
    Q_UNUSED(emptiedAtExit);
    const bool wrap = o.features & QStyleOptionViewItem::WrapText;
    const Qt::Alignment alignment = QStyle::visualAlignment(o.direction, o.displayAlignment);
    CellKey key{o.text, o.font, width, int(alignment), wrap};
    if (const LaidOutCell* found = kept.object(key)) return found->oneLine ? found : nullptr;

    auto cell = std::make_unique<LaidOutCell>();
    QTextLayout& layout = cell->layout;
    QTextOption textOption;
    // Wrapping changes nothing of a text that fits on its line.
    textOption.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    textOption.setTextDirection(o.direction);
    textOption.setAlignment(alignment);
    layout.setText(o.text);
    layout.setFont(o.font);
    layout.setTextOption(textOption);
    // Kept shaped for the draws, which would otherwise shape it again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return nullptr;
    }
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    cell->oneLine = !more && line.naturalTextWidth() <= width;
    cell->lineHeight = line.height();
    const LaidOutCell* shown = cell->oneLine ? cell.get() : nullptr;
    kept.insert(std::move(key), cell.release());
    return shown;
}

}  // namespace

bool PaintPlainCell(QPainter* p, const QStyleOptionViewItem& o) {
    constexpr auto kOther = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    if (o.features & kOther || o.state & QStyle::State_Editing ||
        o.direction != Qt::LeftToRight || o.text.contains(u'\n') || o.text.contains(QChar::LineSeparator))
        return false;
    const QWidget* widget = o.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();

    // The text as the style lays it out to draw it.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // Without a check box and an icon the text has the whole cell when the
    // selection takes in the decoration (the style measures the text for
    // nothing then); otherwise the style says where it goes.
    const QRect textRect =
        o.showDecorationSelected ? o.rect : style->subElementRect(QStyle::SE_ItemViewItemText, &o, widget);
    const QRect inner = textRect.adjusted(margin, 0, -margin, 0);
    const LaidOutCell* cell = laidOut(o, inner.width());
    if (!cell) return false;  // more than a line, or too wide: eliding is the style's

    p->save();
    p->setClipRegion(p->hasClipping() ? (p->clipRegion() & o.rect) : QRegion(o.rect));
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, p, widget);
    if (!o.text.isEmpty()) {
        QPalette::ColorGroup cg = o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (cg == QPalette::Normal && !(o.state & QStyle::State_Active)) cg = QPalette::Inactive;
        p->setPen(o.palette.color(cg, o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // Placed as the style places it: the line's height in whole pixels
        // aligned in the text's rectangle.
        const QRect placed = QStyle::alignedRect(o.direction, o.displayAlignment & Qt::AlignVertical_Mask,
                                                 QSize(inner.width(), int(cell->lineHeight)), inner);
        cell->layout.draw(p, QPointF(inner.left(), placed.top()));
    }
    if (o.state & QStyle::State_HasFocus) {
        // The current cell's mark, as the style draws it around the text.
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(o);
        focus.rect = textRect;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup cg = o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            o.palette.color(cg, o.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, widget);
    }
    p->restore();
    return true;
}
