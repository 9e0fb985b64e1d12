/*
 * Runs the poppler-utils tools as child processes through runTool and turns their output into
 * text, page lists, and font, image and page-size records. Text for comparison passes through
 * normalizePdfText, which applies NFKC to the stretches between CJK radicals and copies each
 * radical unchanged; pdfTextAsExtracted skips that step. pdfPageTexts splits pdfText's result on
 * form feeds. A failure gives an empty result, with the reason in the caller's error string or in
 * PdfInfo.error.
 */
#include "PdfProbe.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

// Runs a poppler tool; false with the reason in `error` when it cannot run
// or fails.
bool runTool(const QString& tool, const QStringList& args, QByteArray& out, QString* error) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/") + tool, args);
    if (!p.waitForStarted(10000)) {
        if (error) *error = tool + QStringLiteral(" cannot run (poppler-utils missing?)");
        return false;
    }
    // The tools read no input; closing standard input means one that tried would see end of file
    // instead of waiting.
    p.closeWriteChannel();
    // A crash, a nonzero exit or a run past sixty seconds all count as failure, and standard error
    // becomes the reason.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = tool + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    out = p.readAllStandardOutput();
    return true;
}

// The CJK radicals: NFKC would make a Kangxi radical the ideograph it looks
// like, and a report whose text extracts as radicals would pass for right.
bool isRadical(char32_t c) {
    return c >= 0x2E80 && c <= 0x2FDF;
}

}  // namespace

QString normalizePdfText(const QString& text) {
    QString out, run;
    out.reserve(text.size());
    // Normalizes only the text gathered since the last radical, so NFKC never sees a radical:
    // "ＡＢ⺈Ｃ" gives "AB", then "⺈" unchanged, then "C".
    auto flush = [&] {
        out += run.normalized(QString::NormalizationForm_KC);
        run.clear();
    };
    // Works on whole code points, so a character outside the basic plane is neither split nor
    // misread as a radical.
    for (char32_t c : text.toUcs4()) {
        if (isRadical(c)) {
            flush();
            out += QString::fromUcs4(&c, 1);
        } else {
            run += QString::fromUcs4(&c, 1);
        }
    }
    flush();
    return out;
}

int countIn(const QString& text, const QString& needle) {
    // The needle is normalized as the text was, so a full-width needle still matches.
    return int(text.count(normalizePdfText(needle)));
}

QString pdfTextAsExtracted(const QString& path, QString* error) {
    QByteArray out;
    if (!runTool(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")},
                 out, error))
        return {};
    return QString::fromUtf8(out);
}

QString pdfText(const QString& path, bool layout, QString* error) {
    QStringList args;
    if (layout) args << QStringLiteral("-layout");
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << path << QStringLiteral("-");
    QByteArray out;
    if (!runTool(QStringLiteral("pdftotext"), args, out, error)) return {};
    return normalizePdfText(QString::fromUtf8(out));
}

QStringList pdfPageTexts(const QString& path, bool layout, QString* error) {
    QStringList pages = pdfText(path, layout, error).split(QLatin1Char('\f'));
    // A blank piece after the last form feed is dropped, so a text ending in '\f' gives one entry
    // per page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

PdfInfo pdfInfo(const QString& path) {
    PdfInfo info;
    QByteArray out;
    if (!runTool(QStringLiteral("pdfinfo"),
                 {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("100000"), path},
                 out, &info.error))
        return info;
    // The page range asks pdfinfo for a size line for each page, which sizeRe collects in page
    // order.
    static const QRegularExpression pagesRe(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    static const QRegularExpression sizeRe(
        QStringLiteral("^Page\\s+\\d+ size:\\s+([0-9.]+) x ([0-9.]+) pts"), QRegularExpression::MultilineOption);
    const QString s = QString::fromUtf8(out);
    if (auto m = pagesRe.match(s); m.hasMatch()) info.pages = m.captured(1).toInt();
    for (auto it = sizeRe.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        info.pageSizesPt.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    // Sizes alone do not count; a positive Pages value is required.
    info.ok = info.pages > 0;
    if (!info.ok) info.error = QStringLiteral("pdfinfo shows no pages");
    return info;
}

std::vector<PdfFont> pdfFonts(const QString& path, QString* error) {
    std::vector<PdfFont> fonts;
    QByteArray out;
    if (!runTool(QStringLiteral("pdffonts"), {path}, out, error)) return fonts;
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
    // Column widths come from the dashes under the heading.
    int dash = -1;
    // The first line starting with four dashes underlines the heading; without it there are no
    // rows.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QLatin1String("----"))) { dash = i; break; }
    if (dash < 0) return fonts;
    std::vector<std::pair<int, int>> cols;
    const QString& d = lines[dash];
    // Each run of dashes marks one column as start and width: "---- --" gives (0,4) and (5,2).
    for (int i = 0; i < d.size();) {
        if (d[i] != QLatin1Char('-')) { ++i; continue; }
        int j = i;
        while (j < d.size() && d[j] == QLatin1Char('-')) ++j;
        cols.emplace_back(i, j - i);
        i = j;
    }
    if (cols.size() < 4) return fonts;
    for (int i = dash + 1; i < lines.size(); ++i) {
        const QString& l = lines[i];
        if (l.trimmed().isEmpty()) continue;
        auto col = [&](int c) { return l.mid(cols[c].first, cols[c].second).trimmed(); };
        PdfFont f;
        f.name = col(0);
        // A six-character subset prefix with '+' is cut: "ABCDEF+DejaVuSans" becomes "DejaVuSans";
        // other names stay whole.
        if (int plus = f.name.indexOf(QLatin1Char('+')); plus == 6) f.name = f.name.mid(plus + 1);
        f.type = col(1);
        // Only the fourth column is compared with "yes".
        f.embedded = col(3) == QLatin1String("yes");
        fonts.push_back(f);
    }
    return fonts;
}

std::vector<PdfImage> pdfImages(const QString& path, QString* error) {
    std::vector<PdfImage> images;
    QByteArray out;
    if (!runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}, out, error)) return images;
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
    // The two heading lines are skipped; fields split on spaces give page, type, width and height,
    // and a line with fewer than five fields, such as the trailing empty one, is ignored.
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 5) continue;
        PdfImage img;
        img.page = f[0].toInt();
        img.type = f[2];
        img.width = f[3].toInt();
        img.height = f[4].toInt();
        images.push_back(img);
    }
    return images;
}
