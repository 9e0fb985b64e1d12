/*
 * Turns a DishSheetContent into a Report whose margins come from the content, in four parts: a
 * title band with the date line, a column header band, one detail band per dish line, and page
 * footer bands for the extra foods and then the note, each only when its flag is on. The headings
 * and every line share one seven-column grid from columns(), so the header, the dish lines and the
 * extra foods line up. A heading block is 13 mm and a line is 6 mm.
 */
#include "reports/DishSheetReport.h"

#include <array>

namespace {

// kHeaderMm covers addHeadings' layout: a rule at 0.5 mm, two caption rows from 1.5 to 11.5 mm and
// a rule at 12.5 mm.
constexpr double kLineMm = 6;
constexpr double kHeaderMm = 13;

QFont textFont(bool bold = false) {
    return reportFont(QStringLiteral("宋体"), 10.5, bold);
}

// Left edge and width of the seven columns over a usable width.
std::array<QRectF, 7> columns(double width, double top, double height) {
    std::array<QRectF, 7> r;
    // The name column takes 28% and the six value columns share the rest equally; for example, a
    // width of 100 gives a name column of 28 and value columns of 12, with the last one spanning
    // 88 to 100.
    const double name = width * 0.28;
    const double value = (width - name) / 6;
    r[0] = QRectF(0, top, name, height);
    for (int i = 1; i < 7; ++i) r[size_t(i)] = QRectF(name + value * (i - 1), top, value, height);
    return r;
}

// The column headings between two dashed rules, from `top`.
void addHeadings(ReportBand& band, double width, double top, const QString& right) {
    // Each pair is the upper and lower caption row; the right column is headed by the selector
    // text over "(mg)".
    const std::array<std::pair<QString, QString>, 7> captions{{
        {QStringLiteral("食物名称"), QString()},
        {QStringLiteral("用 量"), QStringLiteral("(g)")},
        {QStringLiteral("能量"), QStringLiteral("(Kcal)")},
        {QStringLiteral("蛋白质"), QStringLiteral("(g)")},
        {QStringLiteral("脂肪"), QStringLiteral("(g)")},
        {QStringLiteral("碳水化合物"), QStringLiteral("(g)")},
        {right, QStringLiteral("(mg)")},
    }};
    band.items.push_back(ReportItem::line({0, top + 0.5}, {width, top + 0.5}, 0.2, true));
    const auto upper = columns(width, top + 1.5, 5);
    const auto lower = columns(width, top + 6.5, 5);
    for (size_t i = 0; i < captions.size(); ++i) {
        const Qt::Alignment a = i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
        if (i == 0) {
            // The name heading spans both caption rows, so it is centred vertically across 10 mm.
            band.items.push_back(ReportItem::textAt(upper[i].united(lower[i]), captions[i].first, textFont(), a));
            continue;
        }
        band.items.push_back(ReportItem::textAt(upper[i], captions[i].first, textFont(), a));
        band.items.push_back(ReportItem::textAt(lower[i], captions[i].second, textFont(), a));
    }
    band.items.push_back(ReportItem::line({0, top + 12.5}, {width, top + 12.5}, 0.2, true));
}

void addLine(ReportBand& band, double width, double top, const SheetLine& l) {
    const auto c = columns(width, top, kLineMm);
    const QString texts[] = {l.name, l.amount, l.energy, l.protein, l.fat, l.carbohydrate, l.right};
    for (size_t i = 0; i < c.size(); ++i)
        band.items.push_back(ReportItem::textAt(c[i], texts[i], textFont(),
                                                i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter));
}

}  // namespace

Report BuildDishSheetReport(const DishSheetContent& c) {
    Report r;
    r.title = QStringLiteral("打印报表");
    r.page.paper = PaperKind::B5;
    r.page.landscape = false;
    r.page.marginTopMm = c.top;
    r.page.marginBottomMm = c.bottom;
    r.page.marginLeftMm = c.left;
    r.page.marginRightMm = c.right;
    const double w = r.page.usableWidthMm();

    ReportBand title;
    title.heightMm = 20;
    title.items.push_back(ReportItem::textAt({0, 0, w, 11}, c.title, reportFont(QStringLiteral("宋体"), 16, true),
                                             Qt::AlignCenter));
    title.items.push_back(ReportItem::textAt({0, 13, w, 6}, QStringLiteral("日期：") + c.date, textFont()));
    r.titleBands.push_back(title);

    ReportBand header;
    header.heightMm = kHeaderMm;
    addHeadings(header, w, 0, c.rightCaption);
    r.columnHeader.push_back(header);

    for (const SheetLine& l : c.dishes) {
        ReportBand d;
        d.heightMm = kLineMm;
        addLine(d, w, 0, l);
        r.details.push_back(std::move(d));
    }

    // Both blocks stand at the foot of every page, the note below the foods.
    if (c.extraFoods) {
        ReportBand foods;
        foods.heightMm = kSheetExtraFoodsHeightMm;
        foods.items.push_back(ReportItem::textAt({0, 1, w, 6}, c.extraTitle, textFont(true)));
        addHeadings(foods, w, 8, c.rightCaption);
        // The food lines start 8 + 13 = 21 mm down, and only the first five are drawn; the fifth
        // ends at 51 mm, inside the band of about 54.5 mm.
        for (qsizetype i = 0; i < c.extra.size() && i < 5; ++i) addLine(foods, w, 8 + kHeaderMm + kLineMm * double(i), c.extra[i]);
        r.pageFooter.push_back(std::move(foods));
    }
    if (c.note) {
        ReportBand note;
        const bool below = c.extraFoods;
        note.heightMm = below ? kSheetNoteBelowExtraHeightMm : kSheetNoteAloneHeightMm;
        // Standing alone, every item moves down 5.3 mm to clear the upper rule at 2 mm; the memo
        // box is 24.9 mm high either way (34.9 − 9.5 − 0.5 and 40.2 − 14.8 − 0.5).
        const double titleTop = below ? 2.1 : 7.4;
        const double memoTop = below ? 9.5 : 14.8;
        const double ruleTop = below ? 34.9 : 40.2;
        // The upper rule parts the note from the dishes when no foods stand between.
        if (!below) note.items.push_back(ReportItem::line({0, 2}, {w, 2}, 0.2));
        note.items.push_back(ReportItem::textAt({0, titleTop, w, 6}, c.noteTitle, textFont(true)));
        // The note lines are joined with newlines into one top-left aligned text that ends 0.5 mm
        // above the lower rule.
        note.items.push_back(ReportItem::textAt({0, memoTop, w, ruleTop - memoTop - 0.5}, c.noteLines.join(u'\n'),
                                                textFont(), Qt::AlignLeft | Qt::AlignTop, true));
        note.items.push_back(ReportItem::line({0, ruleTop}, {w, ruleTop}, 0.2));
        r.pageFooter.push_back(std::move(note));
    }
    return r;
}
