// Rules of the result area: cell geometry per page and size, the notes and
// hints of page 0's captions, the size button's hint, the strip's places and
// the folder status panel 4 opens.
#include "evaluation/ResultArea.h"

#include <gtest/gtest.h>

#include "core/RunState.h"

namespace {

// Each case gives the first row's top, the row height and the font size a page takes when the area
// is expanded (in true) or restored (in false); for page 1 the sub-page changes only the restored
// font, and page 0 gives the same layout whatever sub-page is passed.
TEST(ResultArea, GeometryOfEachPageInBothSizes) {
    struct Case {
        const char* what;
        int page, subPage;
        bool in;
        int top, row, font;
    } const cases[] = {
        {"0 expanded", 0, 0, true, 43, 33, 11},  {"0 restored", 0, 0, false, 36, 25, 10},
        {"1 数值 in", 1, 0, true, 43, 35, 11},   {"1 数值 out", 1, 0, false, 37, 25, 9},
        {"1 详细 in", 1, 2, true, 43, 35, 11},   {"1 详细 out", 1, 2, false, 37, 25, 10},
        {"2 in", 2, 0, true, 72, 41, 11},        {"2 out", 2, 0, false, 68, 29, 10},
        {"3 in", 3, 0, true, 61, 41, 11},        {"3 out", 3, 0, false, 57, 29, 10},
        {"5 数值 in", 5, 0, true, 55, 55, 11},   {"5 数值 out", 5, 0, false, 51, 42, 10},
        {"0 ignores a sub-page", 0, 2, false, 36, 25, 10},
    };
    for (const Case& c : cases) {
        // The result is checked before it is dereferenced, so a page with no cell layout fails its
        // case here instead of crashing on the fields below.
        const auto g = ResultPageGeometryOf(c.page, c.subPage, c.in);
        ASSERT_TRUE(g) << c.what;
        EXPECT_EQ(g->firstTop, c.top) << c.what;
        EXPECT_EQ(g->rowHeight, c.row) << c.what;
        EXPECT_EQ(g->fontSize, c.font) << c.what;
    }
    // No cell layout: page 4, the chart sub-pages, pages out of range.
    for (auto [page, sub] : {std::pair{4, 0}, {1, 1}, {5, 1}, {6, 0}, {-1, 0}})
        EXPECT_FALSE(ResultPageGeometryOf(page, sub, true)) << page << "/" << sub;
}

// Captions are numbered by n; each case pairs the note a caption opens, its hover hint and its
// marked flag. 碘 has the note but no hint and no mark, while 维生素E has its own note and hint but no
// mark.
TEST(ResultArea, NotesAndHintsOfPageZeroCaptions) {
    // The note texts break lines with bare carriage returns, so splitting on '\r' puts the
    // underscore line at index 1, which the length checks below rely on.
    const QString missing = QString::fromUtf8(
        "数值空缺说明：\r___________________________________________________\r\r"
        "此营养素在国内大多数食物中尚无测定值。\r故在食物成分表中，很多食物此营养素含量为零值。");
    const QString missingHint =
        QString::fromUtf8("此营养素在大多数食物中尚无测定值。\r故在食物成分表中，很多食物此营养素含量为零值。");
    // This note ends in a carriage return and four spaces, and the equality check needs them
    // exactly.
    const QString vitaminD = QString::fromUtf8(
        "数值空缺说明：\r________________________________________________\r\r"
        "目前维生素D在国内大多数食物中尚无测定值，\r许多数值都是来自国外的食物成分数据。\r    ");
    const QString vitaminE = QString::fromUtf8(
        "维生素E单位标注说明：\r_____________________________________________________\r\r"
        "单位：mgα-TE（α-生育酚当量）\r即：以毫克(mg)为单位的α-生育酚参考摄入量\r\r"
        "换算关系：1毫克α-TE = 1.49IU维生素E(IU:国际单位)\r\r"
        "维生素E包括：α-生育酚、β-生育酚、γ-生育酚等\r"
        "目前尚无法测出其全部之生育酚含量，因此无法给出\r"
        "总维生素E的参考摄入量，而以α-生育酚(α-TE)代之。");
    const QString vitaminEHint =
        QString::fromUtf8("单位：mgα-TE（α生育酚当量）\r即：以毫克(mg)为单位的α-生育酚参考摄入量");
    const QString vitaminAHint = QString::fromUtf8("1μgRE=1μg视黄醇\r      =3.33IU维生素A\r      =6μgβ-胡萝卜素");
    struct Case {
        const char* what;
        int n;
        QString note, hint;
        bool marked;
    } const cases[] = {
        {"胆固醇", 7, missing, missingHint, true},     {"维生素K", 11, missing, missingHint, true},
        {"维生素B6", 14, missing, missingHint, true},  {"维生素B12", 15, missing, missingHint, true},
        {"叶酸", 18, missing, missingHint, true},      {"碘: no hint", 27, missing, {}, false},
        {"维生素D", 9, vitaminD, missingHint, true},   {"维生素E", 10, vitaminE, vitaminEHint, false},
        {"维生素A: hint only", 8, {}, vitaminAHint, false}, {"能量: nothing", 2, {}, {}, false},
        {"维生素C: nothing", 16, {}, {}, false},
    };
    for (const Case& c : cases) {
        const CaptionNote got = Page0CaptionNote(c.n);
        EXPECT_EQ(got.note, c.note) << c.what;
        EXPECT_EQ(got.hint, c.hint) << c.what;
        EXPECT_EQ(got.marked, c.marked) << c.what;
    }
    // The underscore lines as the notes count them.
    EXPECT_EQ(Page0CaptionNote(7).note.split(u'\r')[1].size(), 51);
    // Each note has its own separator length: 51 underscores for 胆固醇, 48 for 维生素D and 53 for 维生素E.
    EXPECT_EQ(Page0CaptionNote(9).note.split(u'\r')[1].size(), 48);
    EXPECT_EQ(Page0CaptionNote(10).note.split(u'\r')[1].size(), 53);
}

// A size state of 1 gives the expand hint, 0 the restore hint.
TEST(ResultArea, SizeButtonHintAndStripPlaces) {
    EXPECT_EQ(SizeButtonHint(1), "窗口扩大");
    EXPECT_EQ(SizeButtonHint(0), "窗口还原");

    // The arguments are the area width, the tab set width and the signature width. The tab set's
    // left is half the area minus half the tab set, rounded half to even, plus 3. The size button
    // sits 8 past the tab set's right edge, and the signature ends 6 short of the area's right
    // edge.
    const ResultStripPlaces p = PlaceResultStrip(1000, 601, 120);
    EXPECT_EQ(p.tabSetLeft, 200 + 3);  // round(500 - 300.5) = 200 (halves to even)
    EXPECT_EQ(p.sizeButtonLeft, 203 + 601 + 8);
    EXPECT_EQ(p.signatureLeft, 1000 - 120 - 6);
    EXPECT_EQ(PlaceResultStrip(1000, 603, 0).tabSetLeft, 198 + 3);  // round(198.5) = 198
}

TEST(ResultArea, PanelFourFolderIsTheWholeRememberedPath) {
    RunState& rs = runState();
    // 120 repeated characters make the folder long enough to show that the returned path is never
    // cut short.
    const QString longFolder = QStringLiteral("/home/u/") + QString(120, u'菜') + QStringLiteral("/周计划");
    rs.shown.dataFileNames[2] = longFolder + QStringLiteral("/第一周");
    // Only the last path part, the file name, is removed from the remembered name.
    EXPECT_EQ(DataFileFolderOf(2), longFolder);
    rs.shown.dataFileNames[3].clear();
    // An empty name gives an empty folder, and so do indexes 8 and -1.
    EXPECT_EQ(DataFileFolderOf(3), "");
    EXPECT_EQ(DataFileFolderOf(8), "");
    EXPECT_EQ(DataFileFolderOf(-1), "");
    // runState is shared by every test, so the name set here is cleared to keep later tests from
    // seeing it.
    rs.shown.dataFileNames[2].clear();
}

}  // namespace
