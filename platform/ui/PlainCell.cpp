#include "platform/ui/PlainCell.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <QWidget>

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
    QTextOption textOption;
    // Wrapping changes nothing of a text that fits on its line.
    textOption.setWrapMode(o.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap
                                                                       : QTextOption::ManualWrap);
    textOption.setTextDirection(o.direction);
    textOption.setAlignment(QStyle::visualAlignment(o.direction, o.displayAlignment));
    QTextLayout layout(o.text, o.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return false;
    }
    line.setLineWidth(inner.width());
    line.setPosition(QPointF(0, 0));
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (more || line.naturalTextWidth() > inner.width()) return false;  // eliding is the style's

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
                                                 QSize(inner.width(), int(line.height())), inner);
        layout.draw(p, QPointF(inner.left(), placed.top()));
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
