#pragma once
// A printed report as plain data, and the band layout that paints it on any
// paged device (a PDF file, a printer, a preview). Callers fill every band
// themselves (one detail band per record, texts already formatted); the
// layout only places bands on pages: the title once, the column header and
// the page footer on every page, the details in one or more columns, the
// summary once after the last detail. Every length is in millimetres,
// measured from the band's (or the column's) top-left corner.
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPagedPaintDevice;

// --- Fonts ---------------------------------------------------------------------------

// The report font for a family as the report forms name it. "宋体" and an empty
// name give the sans faces, "楷体" and "黑体" too (the serif faces for "宋体"
// only when `serif` is asked for); every font holds the explicit families
// {"DejaVu Sans", "Noto Sans CJK SC"} (serif: "DejaVu Serif", "Noto Serif CJK
// SC" when installed), so digits and Latin text come from DejaVu, Chinese
// from the simplified-Chinese face, and a Japanese face is never chosen.
QFont reportFont(const QString& family, double points, bool bold = false);
// The serif variant ("宋体" on a label that wants a book face).
QFont reportSerifFont(double points, bool bold = false);

// --- Items ---------------------------------------------------------------------------

struct ReportItem {
    enum class Kind { Text, Line, Frame, Picture };
    Kind kind = Kind::Text;

    // Text, Frame and Picture: the rectangle inside the band. Line: from
    // rect.topLeft() to rect.bottomRight() (a horizontal line has height 0).
    QRectF rect;

    // Text
    QString text;
    QFont font = reportFont(QString(), 9);
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    // The band grows so the whole wrapped text fits below the item's top.
    bool growBand = false;

    // Line and Frame
    double penWidthMm = 0.2;
    bool dashed = false;

    // Picture: drawn into rect, stretched unless keepAspect (then centred).
    QImage image;
    bool keepAspect = false;

    static ReportItem textAt(const QRectF& rectMm, const QString& text, const QFont& font,
                             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                             bool wordWrap = false);
    static ReportItem line(QPointF fromMm, QPointF toMm, double penWidthMm = 0.2,
                           bool dashed = false);
    static ReportItem frame(const QRectF& rectMm, double penWidthMm = 0.2);
    static ReportItem picture(const QRectF& rectMm, const QImage& image, bool keepAspect = false);
};

// --- Bands ---------------------------------------------------------------------------

struct ReportBand {
    double heightMm = 0;
    std::vector<ReportItem> items;
    // Bands printed right after this one (each may have its own children).
    std::vector<ReportBand> children;
    // The band and its children go to the next page (or column) together
    // when they do not fit where they would start. Without it a child may
    // start the next page on its own, and a single band higher than a whole
    // page is cut into page-high slices rather than lost.
    bool keepTogether = false;

    // Height with the items that grow the band measured (see growBand).
    double measuredHeightMm() const;
};

// --- Page and report -----------------------------------------------------------------

enum class PaperKind { A4, B5, Custom };   // B5 is JIS B5, 182 × 257 mm

struct ReportPage {
    PaperKind paper = PaperKind::A4;
    QSizeF customSizeMm;                   // portrait width × height, for Custom
    bool landscape = false;
    double marginLeftMm = 10, marginTopMm = 10, marginRightMm = 10, marginBottomMm = 10;
    // Label sheets: detail bands fill `columns` columns of equal width, with
    // `columnGapMm` between them; the other bands span the whole width.
    int columns = 1;
    double columnGapMm = 0;
    // Down: a column fills top to bottom before the next one starts.
    // Across: details fill a row left to right; the row is as high as its
    // highest band.
    enum class Flow { Down, Across };
    Flow flow = Flow::Down;

    // The sheet's size as printed (landscape swaps the sides).
    QSizeF sizeMm() const;
    // Width of one detail column.
    double columnWidthMm() const;
    // Width and height inside the margins.
    double usableWidthMm() const;
    double usableHeightMm() const;
};

struct Report {
    QString title;                 // the document's title (PDF metadata, print job name)
    ReportPage page;
    std::vector<ReportBand> titleBands;      // first page, top
    std::vector<ReportBand> columnHeader;    // every page, below the title on page 1
    std::vector<ReportBand> details;         // one per record
    std::vector<ReportBand> summary;         // once, after the last detail
    std::vector<ReportBand> pageFooter;      // every page, at the bottom margin
};

// Paints the report on `device` (its page layout is set from report.page,
// with no device margins: the report's own margins apply) and returns the
// number of pages painted; 0 when the device cannot be painted on.
int renderReport(const Report& report, QPagedPaintDevice& device);

// Counts the pages the report would take, without painting.
int reportPageCount(const Report& report);

struct ReportWriteResult {
    bool ok = false;
    int pages = 0;
    QString error;   // why the file was not written, for the message
};

// Writes the report as a PDF file: painted into a temporary file beside
// `path`, then renamed over it, so a failed write leaves any earlier file.
ReportWriteResult writeReportPdf(const Report& report, const QString& path);

// --- The signature footer ------------------------------------------------------------

// The stored signature ([WordDot] Footer, decoded), read now.
QString reportSignature();

// A page-footer band of the given width holding the signature centred, read
// from the settings just before the report is built. An empty signature
// gives a band with an empty text (the page keeps its footer space).
ReportBand signatureFooterBand(double widthMm, double heightMm = 8,
                               const QFont& font = reportFont(QString(), 9));
