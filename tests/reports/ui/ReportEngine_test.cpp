// The band layout written to PDF and read back with poppler-utils: page
// breaks, repeated bands, columns, bands kept together, paper sizes, fonts.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "support/PdfProbe.h"
#include "core/Unit_Pub_scramble.h"
#include "core/Unit_Pub_settings.h"
#include "platform/WriteFailure.h"
#include "reports/Report.h"
#include "support/TestFolder.h"

namespace {

// Builds a band holding one text item in 宋体 10 that fills widthMm × heightMm from the band's
// top-left corner. The default 8 mm height is the row height the page arithmetic in these tests
// uses.
ReportBand textBand(const QString& text, double heightMm = 8, double widthMm = 100) {
    ReportBand b;
    b.heightMm = heightMm;
    b.items.push_back(ReportItem::textAt(QRectF(0, 0, widthMm, heightMm), text, reportFont("宋体", 10)));
    return b;
}

// Pads the number to three digits, e.g. 7 → 记录R007. No record name is then a prefix of another, so
// each one counts exactly once in the text.
QString recordName(int i) { return QStringLiteral("记录R%1").arg(i, 3, 10, QLatin1Char('0')); }

class ReportEngineTest : public ::testing::Test {
protected:
    TestFolder tf;
    QString pdf = tf.path("out.pdf");

    // Checks that the write result, reportPageCount and the PDF's real page count all equal
    // expectPages, then returns each page's text. These are EXPECTs, so the list may be short;
    // callers ASSERT its size.
    QStringList write(const Report& r, int expectPages) {
        const ReportWriteResult res = writeReportPdf(r, pdf);
        EXPECT_TRUE(res.ok) << res.error.toStdString();
        EXPECT_EQ(res.pages, expectPages);
        EXPECT_EQ(reportPageCount(r), expectPages);
        QString err;
        const QStringList pages = pdfPageTexts(pdf, true, &err);
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        EXPECT_EQ(pages.size(), expectPages);
        return pages;
    }
};

TEST_F(ReportEngineTest, DetailsFlowOverPagesWithHeaderAndFooterOnEachAndSummaryOnce) {
    // signatureFooterBand reads this stored signature when the footer is built below.
    ASSERT_TRUE(WriteOptionString("WordDot", "Footer", EncodeSignature("阳光幼儿园营养室")));
    Report r;
    // With 10 mm margins top and bottom, A4's 297 mm leaves 277 mm usable height.
    r.page.marginTopMm = r.page.marginBottomMm = 10;
    r.titleBands.push_back(textBand("周一营养素摄入量", 20));
    r.columnHeader.push_back(textBand("食物名称 用量(g)", 10));
    // 277 mm usable; 20 title + 10 header + 8 footer: 29 rows of 8 mm on
    // page 1 and 32 on the others.
    for (int i = 1; i <= 80; ++i) r.details.push_back(textBand(recordName(i)));
    // Page 3 gets the last 19 rows (152 mm) plus the 10 mm header and 8 mm footer, which leaves
    // room for this 30 mm summary. The report therefore ends on page 3.
    r.summary.push_back(textBand("营养素汇总", 30));
    // The footer spans the full usable width, so the centred signature sits in the middle of each
    // page.
    r.pageFooter.push_back(signatureFooterBand(r.page.usableWidthMm()));

    const QStringList pages = write(r, 3);
    ASSERT_EQ(pages.size(), 3);
    const QString all = pages.join(QString());
    EXPECT_EQ(countIn(all, "周一营养素摄入量"), 1);
    EXPECT_EQ(countIn(pages[0], "周一营养素摄入量"), 1);
    EXPECT_EQ(countIn(all, "营养素汇总"), 1);
    EXPECT_EQ(countIn(pages[2], "营养素汇总"), 1);
    for (const QString& p : pages) {
        EXPECT_EQ(countIn(p, "食物名称 用量(g)"), 1);
        EXPECT_EQ(countIn(p, "阳光幼儿园营养室"), 1);
    }
    for (int i = 1; i <= 80; ++i) EXPECT_EQ(countIn(all, recordName(i)), 1) << i;
    // Page 1 holds rows 1 to 29 and page 2 holds rows 30 to 61 (29 + 32). Page 3 starts at row 62.
    EXPECT_TRUE(pages[0].contains(recordName(29)));
    EXPECT_TRUE(pages[1].contains(recordName(30)));
    EXPECT_TRUE(pages[1].contains(recordName(61)));
    EXPECT_TRUE(pages[2].contains(recordName(62)));
    // Order within a page follows the records.
    EXPECT_LT(pages[1].indexOf(recordName(30)), pages[1].indexOf(recordName(31)));
    // The header comes before the first record and the footer after the last.
    EXPECT_LT(pages[1].indexOf("食物名称"), pages[1].indexOf(recordName(30)));
    // The footer is drawn after the page's last record.
    EXPECT_GT(pages[1].indexOf("阳光幼儿园营养室"), pages[1].indexOf(recordName(61)));
}

TEST_F(ReportEngineTest, SummaryThatDoesNotFitStartsANewPageWithTheHeader) {
    Report r;
    r.columnHeader.push_back(textBand("表头", 10));
    // The 10 mm header and 30 rows of 8 mm leave less than the 30 mm the summary needs. The
    // summary therefore opens page 2, and the column header repeats above it.
    for (int i = 1; i <= 30; ++i) r.details.push_back(textBand(recordName(i)));   // 250 of 267 mm
    r.summary.push_back(textBand("汇总行", 30));
    const QStringList pages = write(r, 2);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_FALSE(pages[0].contains("汇总行"));
    EXPECT_TRUE(pages[1].contains("汇总行"));
    EXPECT_TRUE(pages[1].contains("表头"));
}

TEST_F(ReportEngineTest, LabelSheetsFillColumnsDownOrAcross) {
    // There are two columns with a 10 mm gap between them. Down fills the left column with L01 to
    // L04 before L05 starts the right one. Across puts L01 and L02 side by side.
    for (const auto flow : {ReportPage::Flow::Down, ReportPage::Flow::Across}) {
        Report r;
        r.page.columns = 2;
        r.page.columnGapMm = 10;
        r.page.flow = flow;
        // 277 mm usable, labels of 60 mm: four per column, eight per page.
        for (int i = 1; i <= 10; ++i) r.details.push_back(textBand(QStringLiteral("标签L%1").arg(i, 2, 10, QLatin1Char('0')), 60, 80));
        // Ten labels at eight per page put L09 and L10 on page 2 in both flows.
        const QStringList pages = write(r, 2);
        ASSERT_EQ(pages.size(), 2);
        // The line that holds label 1 holds its neighbour to the right.
        const QStringList lines = pages[0].split('\n');
        QString withFirst;
        for (const QString& l : lines)
            if (l.contains("标签L01")) withFirst = l;
        if (flow == ReportPage::Flow::Down) {
            EXPECT_TRUE(withFirst.contains("标签L05")) << withFirst.toStdString();
            EXPECT_TRUE(pages[1].contains("标签L09") && pages[1].contains("标签L10"));
        } else {
            EXPECT_TRUE(withFirst.contains("标签L02")) << withFirst.toStdString();
            EXPECT_TRUE(pages[1].contains("标签L09") && pages[1].contains("标签L10"));
        }
    }
}

// Thirty 8 mm rows leave 37 mm on page 1. The dish and its child need 40 mm together. With
// keepTogether, the dish moves to page 2 with its child. Without it, the 20 mm dish stays on page
// 1 and only the child moves.
TEST_F(ReportEngineTest, ABandThatMustNotSplitMovesWithItsChildren) {
    for (bool keep : {true, false}) {
        Report r;
        for (int i = 1; i <= 30; ++i) r.details.push_back(textBand(recordName(i)));   // 240 of 277 mm
        ReportBand dish = textBand("菜肴甲", 20);
        dish.children.push_back(textBand("原料乙", 20));
        dish.keepTogether = keep;
        r.details.push_back(dish);
        const QStringList pages = write(r, 2);
        ASSERT_EQ(pages.size(), 2);
        EXPECT_EQ(pages[0].contains("菜肴甲"), !keep);
        EXPECT_TRUE(pages[1].contains("原料乙"));
    }
}

// A 400 mm band is taller than a 277 mm page, so it is cut into slices. Text at 5 mm lands on page
// 1, text at 380 mm lands on page 2, and the next band follows it there.
TEST_F(ReportEngineTest, ABandHigherThanAPageIsSlicedNotLost) {
    Report r;
    ReportBand tall;
    tall.heightMm = 400;
    tall.items.push_back(ReportItem::textAt(QRectF(0, 5, 100, 8), "顶部文字", reportFont("", 10)));
    tall.items.push_back(ReportItem::textAt(QRectF(0, 380, 100, 8), "底部文字", reportFont("", 10)));
    r.details.push_back(tall);
    r.details.push_back(textBand("之后"));
    const QStringList pages = write(r, 2);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("顶部文字"));
    EXPECT_TRUE(pages[1].contains("底部文字"));
    EXPECT_TRUE(pages[1].contains("之后"));
}

// 240 characters in a 40 mm wide box wrap over many lines. growBand makes the band's measured
// height follow the text, past 80 mm, instead of clipping the text to 8 mm.
TEST_F(ReportEngineTest, WrappedTextGrowsItsBand) {
    Report r;
    ReportBand b;
    b.heightMm = 8;
    ReportItem t = ReportItem::textAt(QRectF(0, 0, 40, 8), QString("做法说明").repeated(60),
                                      reportFont("", 10), Qt::AlignLeft | Qt::AlignTop, true);
    t.growBand = true;
    b.items.push_back(t);
    EXPECT_GT(b.measuredHeightMm(), 80);
    r.details.push_back(b);
    r.details.push_back(textBand("结尾行"));
    const QStringList pages = write(r, 1);
    ASSERT_EQ(pages.size(), 1);
    // Lines break inside the words: count one character of them.
    EXPECT_EQ(pages[0].count("做"), 60);
    // The next band is placed below the last wrapped line, not over the text.
    EXPECT_GT(pages[0].indexOf("结尾行"), pages[0].lastIndexOf("做"));
}

TEST_F(ReportEngineTest, PaperSizes) {
    struct Case {
        const char* what;
        PaperKind paper;
        bool landscape;
        QSizeF custom;
        // Expected sizes are mm × 72 / 25.4. A4 210 × 297 mm gives 595.3 × 841.9, JIS B5 182 × 257
        // mm gives 515.9 × 728.5, and the custom 100 × 150 mm sheet gives 283.5 × 425.2.
        double w, h;
    } cases[] = {
        {"A4 portrait", PaperKind::A4, false, {}, 595.3, 841.9},
        {"A4 landscape", PaperKind::A4, true, {}, 841.9, 595.3},
        {"JIS B5", PaperKind::B5, false, {}, 515.9, 728.5},
        {"JIS B5 landscape", PaperKind::B5, true, {}, 728.5, 515.9},
        {"custom label sheet", PaperKind::Custom, false, {100, 150}, 283.5, 425.2},
    };
    for (const Case& c : cases) {
        Report r;
        r.page.paper = c.paper;
        r.page.landscape = c.landscape;
        r.page.customSizeMm = c.custom;
        r.details.push_back(textBand("纸张"));
        ASSERT_TRUE(writeReportPdf(r, pdf).ok) << c.what;
        const PdfInfo info = pdfInfo(pdf);
        ASSERT_TRUE(info.ok) << info.error.toStdString();
        ASSERT_EQ(info.pageSizesPt.size(), 1u) << c.what;
        EXPECT_NEAR(info.pageSizesPt[0].width(), c.w, 1.0) << c.what;
        EXPECT_NEAR(info.pageSizesPt[0].height(), c.h, 1.0) << c.what;
    }
}

TEST_F(ReportEngineTest, FontsAreEmbeddedDejaVuAndSimplifiedChineseAndTextExtracts) {
    Report r;
    r.details.push_back(textBand("维生素B1 0.85 mg 叶酸(μg) 123.5％ Sotra-2026"));
    ReportBand bold = textBand("");
    bold.items[0].text = "黑体标题 ABC 789";
    bold.items[0].font = reportFont("黑体", 14, true);
    r.details.push_back(bold);
    ReportBand serif = textBand("");
    serif.items[0].text = "楷体 宋体 0123456789";
    serif.items[0].font = reportSerifFont(10);
    r.details.push_back(serif);
    const QStringList pages = write(r, 1);
    ASSERT_EQ(pages.size(), 1);
    // The expected text is normalised the same way as the extracted text, because its full-width ％
    // folds to %. The other two strings contain nothing that folds.
    EXPECT_TRUE(pages[0].contains(normalizePdfText("维生素B1 0.85 mg 叶酸(μg) 123.5％ Sotra-2026")));
    EXPECT_TRUE(pages[0].contains("黑体标题 ABC 789"));
    EXPECT_TRUE(pages[0].contains("楷体 宋体 0123456789"));

    QString err;
    const std::vector<PdfFont> fonts = pdfFonts(pdf, &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    // The report asks for 宋体, 黑体 and a serif face. What gets embedded must include a DejaVu face
    // and a simplified-Chinese CJK face, and never a Japanese variant.
    bool dejavu = false, cjkSc = false;
    for (const PdfFont& f : fonts) {
        EXPECT_TRUE(f.embedded) << f.name.toStdString();
        EXPECT_FALSE(f.name.contains("JP", Qt::CaseInsensitive)) << f.name.toStdString();
        dejavu |= f.name.startsWith("DejaVu");
        cjkSc |= f.name.contains("CJK") && f.name.contains("SC", Qt::CaseInsensitive);
    }
    EXPECT_TRUE(dejavu);
    EXPECT_TRUE(cjkSc);
}

TEST_F(ReportEngineTest, PictureIsDrawnAsAnImage) {
    QImage chart(400, 300, QImage::Format_RGB32);
    chart.fill(Qt::white);
    QPainter(&chart).fillRect(50, 50, 100, 200, Qt::blue);
    Report r;
    ReportBand b;
    b.heightMm = 100;
    // The frame and the line are drawn as vectors, so the picture is the only image in the file.
    // It is embedded at its 400 × 300 pixel size, not at the size of its 150 × 100 mm box.
    b.items.push_back(ReportItem::picture(QRectF(10, 0, 150, 100), chart, true));
    b.items.push_back(ReportItem::frame(QRectF(0, 0, 170, 100), 0.5));
    b.items.push_back(ReportItem::line({0, 50}, {170, 50}, 0.3, true));
    r.details.push_back(b);
    ASSERT_TRUE(writeReportPdf(r, pdf).ok);
    QString err;
    const std::vector<PdfImage> images = pdfImages(pdf, &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 400);
    EXPECT_EQ(images[0].height, 300);
}

TEST_F(ReportEngineTest, AFailedWriteIsReportedAndKeepsTheEarlierFile) {
    Report r;
    r.details.push_back(textBand("内容"));
    // Writing into a folder that does not exist fails and gives a non-empty error.
    const ReportWriteResult noFolder = writeReportPdf(r, tf.path("missing/sub/out.pdf"));
    EXPECT_FALSE(noFolder.ok);
    EXPECT_FALSE(noFolder.error.isEmpty());

    tf.write("kept.pdf", "earlier");
    tf.mkdir("ro");
    ASSERT_TRUE(QFile::setPermissions(tf.path("ro"), QFile::ReadOwner | QFile::ExeOwner));
    const ReportWriteResult readOnly = writeReportPdf(r, tf.path("ro/out.pdf"));
    // Permissions are restored before any assertion, so the folder can still be removed.
    QFile::setPermissions(tf.path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Root ignores folder permissions, so the read-only failure is only expected for other users.
    if (geteuid() != 0) {
        EXPECT_FALSE(readOnly.ok);
    }

    const ReportWriteResult ok = writeReportPdf(r, tf.path("kept.pdf"));
    EXPECT_TRUE(ok.ok);
    // A later successful write replaces the earlier "earlier" content with a real PDF.
    EXPECT_TRUE(tf.read("kept.pdf").startsWith("%PDF"));
}

TEST_F(ReportEngineTest, AFailedWriteSaysWhyInChinese) {
    // A picture that does not compress: the file outgrows a small limit.
    QImage noise(500, 500, QImage::Format_RGB32);
    // A linear congruential generator with a fixed seed gives the same incompressible noise on
    // every run. The PDF therefore grows past the 64 KiB limit.
    quint32 x = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int c = 0; c < noise.width(); ++c) noise.setPixel(c, y, (x = x * 1664525u + 1013904223u) >> 8);
    Report r;
    ReportBand b;
    b.heightMm = 100;
    b.items.push_back(ReportItem::picture(QRectF(0, 0, 100, 100), noise));
    r.details.push_back(b);

    // A file cut short at the limit is a failure, and the earlier file stays.
    tf.write("big.pdf", "earlier");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // With SIGXFSZ ignored, going over RLIMIT_FSIZE makes the write fail with an error instead of
    // killing the process. The limit and the handler are both restored right after the write,
    // before any assertion can return.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ReportWriteResult tooBig = writeReportPdf(r, tf.path("big.pdf"));
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(tooBig.ok);
    // The write that was cut short must not replace the file that was already there.
    EXPECT_EQ(tf.read("big.pdf"), QByteArray("earlier"));
    // The reason is the part of the error after the last full-width colon.
    EXPECT_EQ(tooBig.error.section(QStringLiteral("："), -1), QStringLiteral("文件超出了允许的大小。"))
        << tooBig.error.toStdString();

    tf.mkdir("full");
    // Writes below this folder are made to fail until the empty path clears it again. The reason
    // must read as a full disk, the same text WriteFailureReason gives for ENOSPC.
    setWriteFailureBelow(tf.path("full"));
    const ReportWriteResult full = writeReportPdf(r, tf.path("full/out.pdf"));
    setWriteFailureBelow(QString());
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.error.section(QStringLiteral("："), -1), QStringLiteral("磁盘已满。")) << full.error.toStdString();
    EXPECT_EQ(WriteFailureReason(ENOSPC), QStringLiteral("磁盘已满。"));
}

TEST_F(ReportEngineTest, SignatureFooterIsReadWhenTheReportIsBuilt) {
    ASSERT_TRUE(WriteOptionString("WordDot", "Footer", EncodeSignature("营养科")));
    // signatureFooterBand reads the stored signature on each call, so bands built before and after
    // the change differ. An encoded empty signature still gives one item, with empty text. A
    // stored value that is not encoded gives an empty reportSignature.
    const ReportBand first = signatureFooterBand(190);
    ASSERT_TRUE(WriteOptionString("WordDot", "Footer", EncodeSignature("")));
    const ReportBand empty = signatureFooterBand(190);
    ASSERT_EQ(first.items.size(), 1u);
    EXPECT_EQ(first.items[0].text, "营养科");
    EXPECT_TRUE(first.items[0].align & Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(first.items[0].rect.width(), 190);
    EXPECT_TRUE(empty.items[0].text.isEmpty());
    ASSERT_TRUE(WriteOptionString("WordDot", "Footer", "not hex"));
    EXPECT_TRUE(reportSignature().isEmpty());
}

TEST(PdfTextNormalising, WidthFormsFoldAndRadicalsStayApart) {
    // A radical extracted for an ideograph must never compare equal to it.
    const QString radicals = QString::fromUcs4(U"\u2EDD\u2ED3\u2F00\u2EE5");
    // Normalising folds full-width digits, percent, brackets and the wave dash to ASCII, as in 1～3
    // → 1~3. Radical characters are left unchanged, so a string of radicals never counts as a
    // match for the ideographs 食长一鱼.
    EXPECT_EQ(normalizePdfText(radicals).toStdString(), radicals.toStdString());
    EXPECT_EQ(countIn(radicals, "食长一鱼"), 0);
    EXPECT_EQ(normalizePdfText("１２３％（ｇ）"), "123%(g)");
    EXPECT_EQ(normalizePdfText("1～3"), "1~3");
}

}  // namespace
