// The band layout: places the report's bands on pages in millimetres first,
// then paints the placements, so the page count and the painting always agree.
#include "reports/Report.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEngine>
#include <QRawFont>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/DurableFile.h"
#include "platform/WriteFailure.h"
#include "reports/ReportFonts.h"
#include "reports/Signature.h"

// --- Fonts ---------------------------------------------------------------------------

namespace {

bool familyInstalled(const QString& family) {
    return QFontDatabase::families().contains(family);
}

// Families form a fallback list tried in order for each character. A point size of zero or less
// falls back to 9 points.
QFont fontOf(const QStringList& families, double points, bool bold) {
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(points > 0 ? points : 9);
    f.setBold(bold);
    return f;
}

}  // namespace

QFont reportFont(const QString& family, double points, bool bold) {
    // Every name the report forms use is a Chinese system face; all of them
    // become the simplified-Chinese sans face behind DejaVu, which holds the
    // digits and Latin letters (never a Japanese face). The copy of that face
    // comes first so text extracts as typed; the installed face stays behind
    // it for the look-alikes the copy leaves out.
    Q_UNUSED(family);
    // The bundled copy is listed only when ensureReportCjkFamily reports it available. Otherwise
    // CJK text falls straight through to the installed face.
    QStringList families{QStringLiteral("DejaVu Sans")};
    if (ensureReportCjkFamily(false)) families << QString::fromUtf8(kReportSansFamily);
    families << QStringLiteral("Noto Sans CJK SC");
    return fontOf(families, points, bold);
}

QFont reportSerifFont(double points, bool bold) {
    // Without the installed serif CJK face the whole serif stack is dropped and the sans stack is
    // used instead.
    if (!familyInstalled(QStringLiteral("Noto Serif CJK SC"))) return reportFont(QString(), points, bold);
    QStringList families{QStringLiteral("DejaVu Serif")};
    if (ensureReportCjkFamily(true)) families << QString::fromUtf8(kReportSerifFamily);
    families << QStringLiteral("Noto Serif CJK SC");
    return fontOf(families, points, bold);
}

// --- Items ---------------------------------------------------------------------------

ReportItem ReportItem::textAt(const QRectF& rectMm, const QString& text, const QFont& font,
                              Qt::Alignment align, bool wordWrap) {
    ReportItem i;
    i.kind = Kind::Text;
    i.rect = rectMm;
    i.text = text;
    i.font = font;
    i.align = align;
    i.wordWrap = wordWrap;
    return i;
}

ReportItem ReportItem::line(QPointF fromMm, QPointF toMm, double penWidthMm, bool dashed) {
    ReportItem i;
    i.kind = Kind::Line;
    i.rect = QRectF(fromMm, toMm);
    i.penWidthMm = penWidthMm;
    i.dashed = dashed;
    return i;
}

ReportItem ReportItem::frame(const QRectF& rectMm, double penWidthMm) {
    ReportItem i;
    i.kind = Kind::Frame;
    i.rect = rectMm;
    i.penWidthMm = penWidthMm;
    return i;
}

ReportItem ReportItem::picture(const QRectF& rectMm, const QImage& image, bool keepAspect) {
    ReportItem i;
    i.kind = Kind::Picture;
    i.rect = rectMm;
    i.image = image;
    i.keepAspect = keepAspect;
    return i;
}

// --- Measuring -----------------------------------------------------------------------

namespace {

constexpr double kMeasureDpi = 1200;   // the PDF writer's resolution
constexpr double kMmPerInch = 25.4;

// Text is measured on a device of the PDF's resolution, so the layout in
// millimetres does not depend on the screen.
const QImage& measureDevice() {
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // Dots per metre from dots per inch: 1200 / 0.0254 ≈ 47244, so metrics taken on this image
        // come out at 1200 dpi.
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

int textFlags(const ReportItem& i) {
    // These are the same flags given to boundingRect when measuring and to drawText when painting,
    // so both wrap alike.
    return int(i.align) | (i.wordWrap ? Qt::TextWordWrap : 0);
}

// Height in mm the item's text needs at its width.
double textHeightMm(const ReportItem& i) {
    const QFontMetricsF fm(i.font, &measureDevice());
    // k converts millimetres to measuring pixels: 1200 / 25.4 ≈ 47.24 px per mm. A 50 mm wide item
    // is measured in a box about 2362 px wide, and the 1e9 height leaves the text free vertically.
    const double k = kMeasureDpi / kMmPerInch;
    const QRectF r = fm.boundingRect(QRectF(0, 0, i.rect.width() * k, 1e9), textFlags(i), i.text);
    return r.height() / k;
}

// A band's height plus that of all its descendants, found recursively. It is used for keepTogether
// groups, the page footer's reserve and the height of an across row.
double groupHeightMm(const ReportBand& b) {
    double h = b.measuredHeightMm();
    for (const ReportBand& c : b.children) h += groupHeightMm(c);
    return h;
}

double sumHeightMm(const std::vector<ReportBand>& bands) {
    double h = 0;
    for (const ReportBand& b : bands) h += groupHeightMm(b);
    return h;
}

}  // namespace

double ReportBand::measuredHeightMm() const {
    // A negative design height counts as 0. Only a growing text item with text can make the band
    // taller, reaching to its top plus its text height. For example, an item at 5 mm needing 12 mm
    // of text gives 17 mm against a 10 mm design height.
    double h = std::max(0.0, heightMm);
    for (const ReportItem& i : items)
        if (i.kind == ReportItem::Kind::Text && i.growBand && !i.text.isEmpty())
            h = std::max(h, i.rect.top() + textHeightMm(i));
    return h;
}

// --- Page ----------------------------------------------------------------------------

QSizeF ReportPage::sizeMm() const {
    QSizeF s;
    switch (paper) {
    case PaperKind::A4: s = QSizeF(210, 297); break;
    case PaperKind::B5: s = QSizeF(182, 257); break;
    case PaperKind::Custom: s = customSizeMm; break;
    }
    if (s.width() > s.height()) s.transpose();   // custom sizes are given portrait
    return landscape ? s.transposed() : s;
}

double ReportPage::usableWidthMm() const {
    // Clamped to 1 mm, so margins wider than the paper still give a positive width.
    return std::max(1.0, sizeMm().width() - marginLeftMm - marginRightMm);
}

double ReportPage::usableHeightMm() const {
    return std::max(1.0, sizeMm().height() - marginTopMm - marginBottomMm);
}

double ReportPage::columnWidthMm() const {
    const int n = std::max(1, columns);
    // n columns share the usable width less n−1 gaps. For example, 190 mm usable, 3 columns and a
    // 5 mm gap give (190 − 10) / 3 = 60 mm each.
    return std::max(1.0, (usableWidthMm() - columnGapMm * (n - 1)) / n);
}

// --- Layout --------------------------------------------------------------------------

namespace {

// One band, or one vertical slice of it, on a page, in mm. A whole band has sliceTop 0 and
// sliceHeight equal to its full height.
struct Placement {
    const ReportBand* band = nullptr;
    double x = 0, y = 0, width = 0;   // where the band's top-left corner lands
    double sliceTop = 0;              // a slice of a band higher than the page
    double sliceHeight = 0;
};

struct PageLayout {
    std::vector<Placement> bands;
};

// Tolerance for comparing mm heights, so rounding noise does not push a band that just fits onto
// the next page.
constexpr double kEps = 1e-6;

// Assigns title, column header, detail and summary bands to pages, columns and y positions in that
// order. Page footers are not placed; only their total height is reserved through footerTop_.
class Layouter {
public:
    explicit Layouter(const Report& r) : r_(r), p_(r.page) {
        // Page footers are painted from footerTop_ down on every page, so no placed band may reach
        // below it.
        footerTop_ = p_.sizeMm().height() - p_.marginBottomMm - sumHeightMm(r.pageFooter);
    }

    std::vector<PageLayout> run() {
        newPage();
        if (p_.flow == ReportPage::Flow::Across && p_.columns > 1)
            placeDetailsAcross();
        else
            for (const ReportBand& b : r_.details) placeGroup(b, true);
        // The summary spans the page below the lowest detail of the last page.
        col_ = 0;
        // Starting at pageMaxY_ puts the summary below the lowest column of the page, not just
        // below the column filled last.
        y_ = pageMaxY_;
        for (const ReportBand& b : r_.summary) placeGroup(b, false);
        return std::move(pages_);
    }

private:
    double left(bool detail) const {
        // Detail bands start at their column's left edge. Other bands start at the left margin and
        // span the whole usable width.
        return p_.marginLeftMm + (detail ? col_ * (p_.columnWidthMm() + p_.columnGapMm) : 0);
    }
    double width(bool detail) const { return detail ? p_.columnWidthMm() : p_.usableWidthMm(); }
    double room() const { return footerTop_ - y_; }
    // The room an empty column or page offers below the headers.
    double emptyRoom() const { return footerTop_ - columnTop_; }

    void put(const ReportBand& b, double x, double w, double sliceTop, double sliceHeight) {
        // pageMaxY_ keeps the lowest point reached in any column of the current page.
        pages_.back().bands.push_back({&b, x, y_, w, sliceTop, sliceHeight});
        y_ += sliceHeight;
        pageMaxY_ = std::max(pageMaxY_, y_);
    }

    // Headers go on every page whatever room they take; a page always makes
    // progress because a band that does not fit on an empty page is sliced.
    void newPage() {
        pages_.emplace_back();
        y_ = p_.marginTopMm;
        col_ = 0;
        // Title bands appear only on the first page. columnTop_ then records where detail columns
        // begin below the headers, and advance returns y_ there for each new column.
        if (pages_.size() == 1)
            for (const ReportBand& b : r_.titleBands) putWhole(b, false);
        for (const ReportBand& b : r_.columnHeader) putWhole(b, false);
        columnTop_ = y_;
        pageMaxY_ = y_;
    }

    void putWhole(const ReportBand& b, bool detail) {
        put(b, left(detail), width(detail), 0, b.measuredHeightMm());
        for (const ReportBand& c : b.children) putWhole(c, detail);
    }

    void advance(bool detail) {
        // A detail moves to the next column while one is left, otherwise to a new page. Non-detail
        // bands always take a new page.
        if (detail && col_ + 1 < std::max(1, p_.columns)) {
            ++col_;
            y_ = columnTop_;
        } else {
            newPage();
        }
    }

    void placeGroup(const ReportBand& b, bool detail) {
        // A keepTogether group that misses the remaining room but would fit an empty column moves
        // there first. A group too tall even for that stays where it is and is split band by band.
        if (b.keepTogether) {
            const double g = groupHeightMm(b);
            if (g > room() + kEps && g <= emptyRoom() + kEps) advance(detail);
        }
        const double h = b.measuredHeightMm();
        // A band that does not fit moves on if an empty column would hold it, or if the current
        // column already holds something. A too-tall band at the top of an empty column is sliced
        // right there, so no empty column is left behind.
        if (h > room() + kEps) {
            if (h <= emptyRoom() + kEps || y_ > columnTop_ + kEps) advance(detail);
        }
        if (h <= room() + kEps) {
            put(b, left(detail), width(detail), 0, h);
        } else {
            // Higher than an empty page: page-high slices, nothing lost.
            double done = 0;
            // Example: a 300 mm band with 250 mm of empty room first takes a 250 mm slice. The
            // room is then 0, so it advances and the last 50 mm go on the next page.
            while (done < h - kEps) {
                if (room() <= kEps) advance(detail);
                const double part = std::min(room(), h - done);
                put(b, left(detail), width(detail), done, part);
                done += part;
            }
        }
        // Each child is placed on its own after its parent, so a child may land on the next column
        // or page.
        for (const ReportBand& c : b.children) placeGroup(c, detail);
    }

    void placeDetailsAcross() {
        const int n = p_.columns;
        // Across flow fills rows of n details from left to right, placing each group whole, never
        // sliced. A row is as high as its tallest group. A row that does not fit starts a new page
        // unless the page holds no details yet.
        for (size_t first = 0; first < r_.details.size(); first += n) {
            const size_t last = std::min(r_.details.size(), first + n);
            double rowH = 0;
            for (size_t i = first; i < last; ++i) rowH = std::max(rowH, groupHeightMm(r_.details[i]));
            if (rowH > room() + kEps && y_ > columnTop_ + kEps) newPage();
            const double top = y_;
            for (size_t i = first; i < last; ++i) {
                col_ = int(i - first);
                y_ = top;
                putWhole(r_.details[i], true);
            }
            col_ = 0;
            // The next row starts below this row's tallest group, whatever the shorter groups in
            // it used.
            y_ = top + rowH;
            pageMaxY_ = std::max(pageMaxY_, y_);
        }
    }

    const Report& r_;
    const ReportPage& p_;
    std::vector<PageLayout> pages_;
    double y_ = 0, columnTop_ = 0, footerTop_ = 0, pageMaxY_ = 0;
    int col_ = 0;
};

// --- Painting ------------------------------------------------------------------------

class Painter {
public:
    Painter(QPainter& p, double dpi)
        : p_(p),
          k_(dpi / kMmPerInch),
          // A print preview records the page as a picture and lays each run of
          // one face out again on its own when it replays it, so digits and Latin
          // text would stand at another size and baseline than the Chinese around
          // them: there the texts go as the outlines the paper shows.
          textAsOutlines_(p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Picture) {}

    void band(const ReportBand& b, double x, double y, double w, double sliceTop, double sliceH) {
        p_.save();
        // The clip is the slice's rectangle in device pixels, widened by 2 px per side so that
        // lines on the band edge are not cut. It hides the parts of a sliced band outside this
        // slice.
        p_.setClipRect(px(QRectF(x, y, w, sliceH)).adjusted(-2, -2, 2, 2));
        // Items are shifted up by sliceTop. A slice starting 250 mm into the band thus shows the
        // items from 250 mm down, at the slice's y.
        const QPointF origin(x, y - sliceTop);
        for (const ReportItem& i : b.items) item(i, origin);
        p_.restore();
    }

private:
    QRectF px(const QRectF& mm) const {
        return QRectF(mm.x() * k_, mm.y() * k_, mm.width() * k_, mm.height() * k_);
    }
    QPointF px(QPointF mm) const { return mm * k_; }

    QPen pen(const ReportItem& i) const {
        QPen pen(Qt::black);
        // The pen is at least one device pixel wide, so a width of 0 still shows. Flat caps keep
        // line ends at the given points.
        pen.setWidthF(std::max(1.0, i.penWidthMm * k_));
        pen.setStyle(i.dashed ? Qt::DashLine : Qt::SolidLine);
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    }

    void item(const ReportItem& i, QPointF o) {
        const QRectF r = i.rect.translated(o);
        switch (i.kind) {
        case ReportItem::Kind::Text: {
            if (i.text.isEmpty()) return;
            p_.setFont(i.font);
            p_.setPen(Qt::black);
            QRectF tr = px(r);
            // A growing text is drawn at least as high as its measured text, the height the layout
            // gave its band.
            if (i.growBand) tr.setHeight(std::max(tr.height(), textHeightMm(i) * k_));
            if (textAsOutlines_)
                outlines(tr, textFlags(i), i.text, i.font);
            else
                p_.drawText(tr, textFlags(i), i.text);
            return;
        }
        case ReportItem::Kind::Line:
            p_.setPen(pen(i));
            p_.drawLine(px(r.topLeft()), px(r.bottomRight()));
            return;
        case ReportItem::Kind::Frame:
            p_.setPen(pen(i));
            p_.setBrush(Qt::NoBrush);
            p_.drawRect(px(r));
            return;
        case ReportItem::Kind::Picture: {
            if (i.image.isNull()) return;
            QRectF target = px(r);
            if (i.keepAspect) {
                // Scaled to fit inside the target and centred. A 200×100 image in a 100×100 box
                // becomes 100×50, with 25 px free above and below.
                QSizeF s = QSizeF(i.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
                target = QRectF(target.center() - QPointF(s.width() / 2, s.height() / 2), s);
            }
            p_.drawImage(target, i.image);
            return;
        }
        }
    }

    // The text laid out as drawText lays it out in `r`, filled as glyph outlines.
    void outlines(const QRectF& r, int flags, QString text, const QFont& font) {
        // Newlines become line separators, the character at which QTextLayout forces a line break.
        text.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(text, font, p_.device());
        QTextOption option;
        option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WordWrap
                                                       : QTextOption::ManualWrap);
        layout.setTextOption(option);
        double height = 0;
        layout.beginLayout();
        // Each line gets the box's width and is stacked below the previous one. height ends as the
        // block's total height, used for vertical alignment.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(r.width());
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        double top = r.top();
        if (flags & Qt::AlignVCenter)
            top += (r.height() - height) / 2;
        else if (flags & Qt::AlignBottom)
            top += r.height() - height;
        QPainterPath path;
        for (int n = 0; n < layout.lineCount(); ++n) {
            const QTextLine line = layout.lineAt(n);
            // Horizontal alignment is worked out per line from its natural width.
            const double room = r.width() - line.naturalTextWidth();
            double left = r.left();
            if (flags & Qt::AlignHCenter)
                left += room / 2;
            else if (flags & Qt::AlignRight)
                left += room;
            for (const QGlyphRun& run : line.glyphRuns()) {
                const QRawFont face = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> at = run.positions();
                // Each glyph outline is moved to its run position, shifted by the line's left edge
                // and the block's top, and added to one path that is filled once.
                for (qsizetype g = 0; g < glyphs.size() && g < at.size(); ++g)
                    path.addPath(face.pathForGlyph(glyphs[g]).translated(at[g] + QPointF(left, top)));
            }
        }
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing);
        p_.fillPath(path, Qt::black);
        p_.restore();
    }

    QPainter& p_;
    double k_;
    bool textAsOutlines_;
};

// Custom sizes are turned portrait and given as an exact match, and orientation then decides
// landscape. Margins are zero because the layout already places bands at absolute mm positions
// that include the margins.
QPageLayout pageLayoutOf(const ReportPage& page) {
    QPageSize size;
    switch (page.paper) {
    case PaperKind::A4: size = QPageSize(QPageSize::A4); break;
    case PaperKind::B5: size = QPageSize(QPageSize::JisB5); break;
    case PaperKind::Custom: {
        QSizeF s = page.customSizeMm;
        if (s.width() > s.height()) s.transpose();
        size = QPageSize(s, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        break;
    }
    }
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

int reportPageCount(const Report& report) {
    // Runs the same layout that renderReport paints, so the count agrees with the pages painted.
    return int(Layouter(report).run().size());
}

int renderReport(const Report& report, QPagedPaintDevice& device) {
    const std::vector<PageLayout> pages = Layouter(report).run();
    device.setPageLayout(pageLayoutOf(report.page));
    QPainter p;
    // A return of 0 means failure: the painter could not begin, a page break failed, or ending the
    // painter failed.
    if (!p.begin(&device)) return 0;
    // The device's own resolution: millimetres become its pixels.
    Painter paint(p, device.logicalDpiX());
    // The same footer top the layouter reserved. Footers are stacked from it on every page at full
    // usable width, never sliced.
    const double footerTop =
        report.page.sizeMm().height() - report.page.marginBottomMm - sumHeightMm(report.pageFooter);
    for (size_t n = 0; n < pages.size(); ++n) {
        if (n > 0 && !device.newPage()) {
            p.end();
            return 0;
        }
        for (const Placement& pl : pages[n].bands)
            paint.band(*pl.band, pl.x, pl.y, pl.width, pl.sliceTop, pl.sliceHeight);
        double y = footerTop;
        for (const ReportBand& b : report.pageFooter) {
            const double h = b.measuredHeightMm();
            paint.band(b, report.page.marginLeftMm, y, report.page.usableWidthMm(), 0, h);
            y += h;
        }
    }
    if (!p.end()) return 0;
    return int(pages.size());
}

ReportWriteResult writeReportPdf(const Report& report, const QString& path) {
    ReportWriteResult res;
    const QString shown = QDir::toNativeSeparators(path);
    // When writeFailsAt reports the path as failing, the no-space reason is returned without
    // rendering anything.
    if (writeFailsAt(path)) {
        res.error = QStringLiteral("无法写入文件 %1：%2").arg(shown, WriteFailureReason(ENOSPC));
        return res;
    }
    // The document is made in memory and written in one piece, replacing the
    // target only when every byte was written.
    QByteArray pdf;
    int pages = 0;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // The writer's resolution equals kMeasureDpi, so text painted into the PDF uses the
        // metrics the layout measured.
        writer.setResolution(int(kMeasureDpi));
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Sotra"));
        pages = renderReport(report, writer);
    }
    // Zero pages means painting or a page break failed; the target file is left untouched.
    if (pages <= 0) {
        res.error = QStringLiteral("无法生成报表 %1").arg(shown);
        return res;
    }
    if (const DurableWrite w = WriteFileDurably(path, pdf); !w) {
        res.error = QStringLiteral("无法写入文件 %1：%2").arg(shown, w.reason);
        return res;
    }
    res.ok = true;
    res.pages = pages;
    return res;
}

// --- Signature -----------------------------------------------------------------------

QString reportSignature() { return StoredSignature(); }

// A band holding one text item, centred both ways over the whole band, that carries the stored
// signature.
ReportBand signatureFooterBand(double widthMm, double heightMm, const QFont& font) {
    ReportBand b;
    b.heightMm = heightMm;
    b.items.push_back(ReportItem::textAt(QRectF(0, 0, widthMm, heightMm), reportSignature(), font,
                                         Qt::AlignHCenter | Qt::AlignVCenter));
    return b;
}
