/*
 * Helpers for the result area: per-page geometry, note and hint texts for page 0 captions, the
 * size button's hint, horizontal placement of the tab strip, and the folder of a shown data file.
 * Only DataFileFolderOf reads shared state, the run state's list of shown data file names; the
 * rest compute from their arguments alone.
 */
#include "evaluation/ResultArea.h"

#include <QFileInfo>

#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"

// Looks up a fixed table by page and sub-page and returns the expanded or collapsed geometry. A
// page without a row, such as 4, or a sub-page without one, such as 1 on page 1, gives no value.
std::optional<ResultPageGeometry> ResultPageGeometryOf(int page, int subPage, bool expanded) {
    struct Row {
        int page, subPage;
        ResultPageGeometry in, out;
    };
    static const Row rows[] = {
        {0, 0, {43, 33, 11}, {36, 25, 10}}, {1, 0, {43, 35, 11}, {37, 25, 9}},
        {1, 2, {43, 35, 11}, {37, 25, 10}}, {2, 0, {72, 41, 11}, {68, 29, 10}},
        {3, 0, {61, 41, 11}, {57, 29, 10}}, {5, 0, {55, 55, 11}, {51, 42, 10}},
    };
    // Pages 0, 2 and 3 have no sub-pages.
    const int sub = page == 1 || page == 5 ? subPage : 0;
    for (const Row& r : rows)
        if (r.page == page && r.subPage == sub) return expanded ? r.in : r.out;
    return std::nullopt;
}

namespace {
// Builds the heading, a carriage return, a line of underscores of the given length and a blank
// line before the body.
QString noteText(const QString& heading, int underscores, const QString& body) {
    return heading + u'\r' + QString(underscores, u'_') + QStringLiteral("\r\r") + body;
}
}  // namespace

// Returns a note, a hint and a flag for caption n. The flag is true only for 7, 9, 11, 14, 15 and
// 18, and any unlisted n gets all three empty.
CaptionNote Page0CaptionNote(int n) {
    const QString missingHint = QStringLiteral("此营养素在大多数食物中尚无测定值。\r故在食物成分表中，很多食物此营养素含量为零值。");
    const QString missingNote = noteText(QStringLiteral("数值空缺说明："), 51,
                                         QStringLiteral("此营养素在国内大多数食物中尚无测定值。\r"
                                                        "故在食物成分表中，很多食物此营养素含量为零值。"));
    switch (n) {
        case 7:   // 胆固醇
        case 11:  // 维生素K
        case 14:  // 维生素B6
        case 15:  // 维生素B12
        case 18:  // 叶酸
            return {missingNote, missingHint, true};
        case 27:  // 碘: the note without a hint or mark
            return {missingNote, {}, false};
        case 9:  // 维生素D
            return {noteText(QStringLiteral("数值空缺说明："), 48,
                             QStringLiteral("目前维生素D在国内大多数食物中尚无测定值，\r"
                                            "许多数值都是来自国外的食物成分数据。\r    ")),
                    missingHint, true};
        case 10:  // 维生素E
            return {noteText(QStringLiteral("维生素E单位标注说明："), 53,
                             QStringLiteral("单位：mgα-TE（α-生育酚当量）\r"
                                            "即：以毫克(mg)为单位的α-生育酚参考摄入量\r\r"
                                            "换算关系：1毫克α-TE = 1.49IU维生素E(IU:国际单位)\r\r"
                                            "维生素E包括：α-生育酚、β-生育酚、γ-生育酚等\r"
                                            "目前尚无法测出其全部之生育酚含量，因此无法给出\r"
                                            "总维生素E的参考摄入量，而以α-生育酚(α-TE)代之。")),
                    QStringLiteral("单位：mgα-TE（α生育酚当量）\r即：以毫克(mg)为单位的α-生育酚参考摄入量"),
                    false};
        case 8:  // 维生素A: a hint only
            return {{},
                    QStringLiteral("1μgRE=1μg视黄醇\r      =3.33IU维生素A\r      =6μgβ-胡萝卜素"),
                    false};
        default:
            return {};
    }
}

QString SizeButtonHint(int imageIndex) {
    return imageIndex == 1 ? QStringLiteral("窗口扩大") : QStringLiteral("窗口还原");
}

// Centres the tab set and shifts it 3 to the right: a strip of 600 and a tab set of 300 give 153.
// The size button goes 8 past the tab set's end, at 461, and the signature sits 6 from the right
// edge.
ResultStripPlaces PlaceResultStrip(int stripWidth, int tabSetWidth, int signatureWidth) {
    ResultStripPlaces p;
    p.tabSetLeft = int(RoundHalfEvenInt(stripWidth / 2.0 - tabSetWidth / 2.0)) + 3;
    p.sizeButtonLeft = p.tabSetLeft + tabSetWidth + 8;
    p.signatureLeft = stripWidth - signatureWidth - 6;
    return p;
}

// An index outside the shown names, or an empty name, gives an empty string; otherwise the result
// is the absolute folder of that file.
QString DataFileFolderOf(int tab) {
    const RunState& rs = runState();
    if (tab < 0 || tab >= int(rs.shown.dataFileNames.size())) return {};
    const QString& name = rs.shown.dataFileNames[size_t(tab)];
    if (name.isEmpty()) return {};
    return QFileInfo(name).absolutePath();
}
