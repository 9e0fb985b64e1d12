#pragma once
// A plain text cell of an item view painted as the style paints it, with its
// text laid out once: the style lays a cell's text out three times (to size
// it, to see whether it needs eliding, to draw it), and most of a grid's
// repaint is that. The recent layouts are kept, so a grid repainted with the
// texts it showed draws them without laying them out again.
#include <QStyleOptionViewItem>

class QPainter;

// Paints the cell `option` describes (initStyleOption already applied) and
// returns true; returns false, having painted nothing, for a cell it leaves
// to the style: one with an icon or a check box, text on more than one line,
// text too wide for the cell, an open editor, or right-to-left text.
bool PaintPlainCell(QPainter* painter, const QStyleOptionViewItem& option);
