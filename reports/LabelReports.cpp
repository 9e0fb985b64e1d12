/*
 * Builds two report descriptions from data already gathered: a sheet of dish label cards and a
 * one-dish recipe printout. labelCard lays out one fixed-size band for a card. BuildLabelReport
 * sets up a landscape two-column page and appends one such band per card, in the given order.
 * BuildRecipeReport stacks several bands: a title band, a column header, one detail band per
 * ingredient row, a summary band holding the margin, price and total lines and a 14-entry nutrient
 * box, and the signature footer. Every position is in millimetres, measured from the top left of
 * its own band.
 */
#include "reports/LabelReports.h"

namespace {

constexpr double kInsetMm = 6;                               // texts start here inside the frame
// 122.5 − 2 × 6 = 110.5 mm of text width inside the frame.
constexpr double kTextWidthMm = kLabelWidthMm - 2 * kInsetMm;
constexpr double kRowMm = 6.5;
constexpr double kOtherPoints = 11;

// Rows start at 21 mm and advance 6.5 mm each. On style one, main ingredient, taste and auxiliary
// sit at 21, 27.5 and 34, and the nutrient block starts at 40.5. On style two only the main
// ingredient row is written, and the block starts at 34. Its two rows end at 53.5 at most, above
// the footer rule at 56.1.
ReportBand labelCard(LabelStyle style, const LabelCard& c, const LabelSettings& s, const QString& signature) {
    ReportBand b;
    b.heightMm = kLabelHeightMm;
    // A card band is never split between columns or pages.
    b.keepTogether = true;
    // A 2-pixel pen on the forms' 96 dpi.
    b.items.push_back(ReportItem::frame(QRectF(0, 0, kLabelWidthMm, kLabelHeightMm), 0.53));
    b.items.push_back(ReportItem::textAt(QRectF(2, 2.5, kLabelWidthMm - 4, 17), c.name,
                                         reportFont(s.nameFont, s.nameSize, true), Qt::AlignCenter));
    const QFont other = reportFont(s.otherFont, kOtherPoints);
    double y = 21;
    auto row = [&](const QString& text) {
        b.items.push_back(ReportItem::textAt(QRectF(kInsetMm, y, kTextWidthMm, kRowMm), text, other));
        y += kRowMm;
    };
    row(QStringLiteral("主料：") + c.mainIngredient);
    if (style == LabelStyle::One) {
        row(QStringLiteral("口味：") + c.taste);
        row(QStringLiteral("配料：") + c.auxiliary);
    } else {
        y += kRowMm;  // the values sit one row higher than on style one
    }
    const double captionMm = 22;
    // (110.5 − 22) / 2 = 44.25 mm per value cell, two cells beside the caption.
    const double cellMm = (kTextWidthMm - captionMm) / 2;
    b.items.push_back(ReportItem::textAt(QRectF(kInsetMm, y, captionMm, kRowMm), QStringLiteral("营养成分："), other));
    const QString cells[4] = {QStringLiteral("能量：") + c.values[0] + QStringLiteral(" kcal"),
                              QStringLiteral("蛋白质：") + c.values[1] + QStringLiteral(" g"),
                              QStringLiteral("脂肪：") + c.values[2] + QStringLiteral(" g"),
                              QStringLiteral("碳水化合物：") + c.values[3] + QStringLiteral(" g")};
    // i % 2 picks the cell column and i / 2 the row: energy and protein on the first row, fat and
    // carbohydrate on the second.
    for (int i = 0; i < 4; ++i)
        b.items.push_back(ReportItem::textAt(
            QRectF(kInsetMm + captionMm + (i % 2) * cellMm, y + (i / 2) * kRowMm, cellMm, kRowMm), cells[i], other));
    // 65.1 − 9 = 56.1 mm. The footer text box starts 0.8 mm below that line and is 2 mm wider than
    // the text area on each side.
    const double footerTop = kLabelHeightMm - 9;
    const QRectF footer(kInsetMm - 2, footerTop + 0.8, kTextWidthMm + 4, 7);
    // Only bottomMode 1 shows the features; any other value draws the rule and the centred
    // signature.
    if (s.bottomMode == 1) {
        b.items.push_back(ReportItem::textAt(footer, QStringLiteral("菜肴特色：") + c.features, other));
    } else {
        b.items.push_back(ReportItem::line(QPointF(2, footerTop), QPointF(kLabelWidthMm - 2, footerTop), 0.3));
        b.items.push_back(ReportItem::textAt(footer, signature, other, Qt::AlignCenter));
    }
    return b;
}

}  // namespace

Report BuildLabelReport(LabelStyle style, const std::vector<LabelCard>& cards, const LabelSettings& s,
                        const QString& signature) {
    Report r;
    r.title = signature;
    r.page.paper = PaperKind::A4;
    r.page.landscape = true;
    // Two columns of 122.5 mm with 10 mm between them, three cards high.
    r.page.columns = 2;
    // Landscape A4: 297 − 2 × 21 − 10 = 245 mm, half of it 122.5 per column. 210 − 2 × 7 = 196 mm,
    // enough for three 65.1 mm cards.
    r.page.columnGapMm = 10;
    r.page.marginLeftMm = r.page.marginRightMm = 21;
    r.page.marginTopMm = r.page.marginBottomMm = 7;
    r.page.flow = ReportPage::Flow::Across;
    r.details.reserve(cards.size());
    // One band per card, in the order given, with the same style and settings for all.
    for (const LabelCard& c : cards) r.details.push_back(labelCard(style, c, s, signature));
    return r;
}

Report BuildRecipeReport(const RecipeData& recipe) {
    Report r;
    r.title = QStringLiteral("菜名：") + recipe.name;
    r.page.paper = PaperKind::A4;
    r.page.marginLeftMm = r.page.marginTopMm = r.page.marginRightMm = r.page.marginBottomMm = 10;
    // All band widths below follow the page's width inside the 10 mm margins.
    const double w = r.page.usableWidthMm();
    const QFont body = reportFont(QStringLiteral("宋体"), 11);

    ReportBand title;
    title.heightMm = 14;
    title.items.push_back(ReportItem::textAt(QRectF(0, 2, w, 10), QStringLiteral("菜名：") + recipe.name,
                                             reportFont(QStringLiteral("宋体"), 16, true)));
    r.titleBands.push_back(title);

    // Columns of the ingredient lines.
    const double cx[3] = {10, 100, 145};
    const double cw[3] = {85, 40, 40};
    ReportBand header;
    header.heightMm = 10;
    header.items.push_back(ReportItem::line(QPointF(0, 1), QPointF(w, 1), 0.3, true));
    const QString captions[3] = {QStringLiteral("配料名称"), QStringLiteral("用量"), QStringLiteral("单价")};
    for (int i = 0; i < 3; ++i)
        header.items.push_back(ReportItem::textAt(QRectF(cx[i], 2, cw[i], 6.5), captions[i], body));
    header.items.push_back(ReportItem::line(QPointF(0, 9), QPointF(w, 9), 0.3, true));
    r.columnHeader.push_back(header);

    for (const RecipeRow& row : recipe.rows) {
        ReportBand d;
        d.heightMm = 7;
        const QString cells[3] = {row.food, row.amount, row.price};
        for (int i = 0; i < 3; ++i) d.items.push_back(ReportItem::textAt(QRectF(cx[i], 0.5, cw[i], 6), cells[i], body));
        r.details.push_back(d);
    }

    ReportBand sum;
    sum.keepTogether = true;
    sum.items.push_back(ReportItem::line(QPointF(0, 1), QPointF(w, 1), 0.3, true));
    const std::pair<QString, QString> lines[3] = {{QStringLiteral("毛利率："), recipe.margin},
                                                  {QStringLiteral("菜肴售价:"), recipe.price},
                                                  {QStringLiteral("菜肴总量："), recipe.total}};
    // The three lines sit at 3, 10 and 17 mm. y ends at 24, and the 4 mm gap puts the nutrient box
    // at 28.
    double y = 3;
    for (const auto& [caption, value] : lines) {
        sum.items.push_back(ReportItem::textAt(QRectF(10, y, 30, 6.5), caption, body));
        sum.items.push_back(ReportItem::textAt(QRectF(40, y, 60, 6.5), value, body));
        y += 7;
    }
    y += 4;
    const double rowMm = 7;
    const double boxTop = y;
    // A 10 mm title strip, seven 7 mm rows and 3 mm below them: 62 mm.
    const double boxHeight = 10 + 7 * rowMm + 3;
    sum.items.push_back(ReportItem::frame(QRectF(0, boxTop, w, boxHeight), 0.3));
    sum.items.push_back(ReportItem::textAt(QRectF(0, boxTop + 1.5, w, 7), QStringLiteral("主要营养素含量表"),
                                           reportFont(QStringLiteral("宋体"), 12, true), Qt::AlignCenter));
    // The 14 nutrients fill two columns of seven: 0–6 on the left at 8 mm, 7–13 from the middle
    // plus 8 mm. recipe.nutrients must hold at least 14 entries.
    for (int i = 0; i < 14; ++i) {
        const double x = i < 7 ? 8 : w / 2 + 8;
        const double top = boxTop + 10 + (i % 7) * rowMm;
        sum.items.push_back(ReportItem::textAt(QRectF(x, top, 45, 6.5), recipe.nutrients[size_t(i)].caption, body));
        sum.items.push_back(ReportItem::textAt(QRectF(x + 45, top, 35, 6.5), recipe.nutrients[size_t(i)].value, body));
    }
    // With the numbers above: 28 + 62 + 2 = 92 mm, a band kept whole.
    sum.heightMm = boxTop + boxHeight + 2;
    r.summary.push_back(sum);

    r.pageFooter.push_back(signatureFooterBand(w));
    return r;
}
