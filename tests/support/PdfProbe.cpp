#include "PdfProbe.h"

#include <QHash>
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
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = tool + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    out = p.readAllStandardOutput();
    return true;
}

// The CJK radical supplement forms that share a glyph with a common
// ideograph in the CJK fonts; NFKC leaves these alone.
const QHash<char32_t, char32_t>& radicalMap() {
    static const QHash<char32_t, char32_t> m = {
        {0x2E84, 0x4E59}, {0x2E85, 0x4EBB}, {0x2E86, 0x5182}, {0x2E87, 0x51E0}, {0x2E88, 0x5200},
        {0x2E89, 0x5202}, {0x2E8A, 0x535C}, {0x2E8B, 0x353E}, {0x2E8C, 0x5C0F}, {0x2E8D, 0x5C0F},
        {0x2E8E, 0x5140}, {0x2E8F, 0x5C23}, {0x2E90, 0x5C22}, {0x2E92, 0x5DF3}, {0x2E93, 0x5E7A},
        {0x2E94, 0x5F51}, {0x2E95, 0x5F50}, {0x2E96, 0x5FC4}, {0x2E97, 0x5FC3}, {0x2E98, 0x624C},
        {0x2E99, 0x6535}, {0x2E9B, 0x65E1}, {0x2E9D, 0x6708}, {0x2E9E, 0x6B7A}, {0x2E9F, 0x6BCD},
        {0x2EA0, 0x6C11}, {0x2EA1, 0x6C35}, {0x2EA2, 0x6C3A}, {0x2EA3, 0x706C}, {0x2EA4, 0x722B},
        {0x2EA5, 0x722B}, {0x2EA6, 0x4E2C}, {0x2EA7, 0x725B}, {0x2EA8, 0x72AD}, {0x2EA9, 0x738B},
        {0x2EAA, 0x7592}, {0x2EAB, 0x76EE}, {0x2EAC, 0x793A}, {0x2EAD, 0x793B}, {0x2EAE, 0x7AF9},
        {0x2EAF, 0x7CF9}, {0x2EB0, 0x7E9F}, {0x2EB1, 0x7F53}, {0x2EB2, 0x7F52}, {0x2EB3, 0x7F51},
        {0x2EB4, 0x7F52}, {0x2EB5, 0x7F53}, {0x2EB6, 0x7F8A}, {0x2EB7, 0x7F8A}, {0x2EB8, 0x7F8B},
        {0x2EB9, 0x8002}, {0x2EBA, 0x8080}, {0x2EBB, 0x807F}, {0x2EBC, 0x8089}, {0x2EBD, 0x81FC},
        {0x2EBE, 0x8279}, {0x2EBF, 0x8279}, {0x2EC0, 0x8279}, {0x2EC1, 0x864E}, {0x2EC2, 0x8864},
        {0x2EC3, 0x8980}, {0x2EC4, 0x897F}, {0x2EC5, 0x89C1}, {0x2EC6, 0x89D2}, {0x2EC7, 0x89D2},
        {0x2EC8, 0x8BA0}, {0x2EC9, 0x8D1D}, {0x2ECA, 0x8DB3}, {0x2ECB, 0x8F66}, {0x2ECC, 0x8FB6},
        {0x2ECD, 0x8FB6}, {0x2ECE, 0x8FB6}, {0x2ECF, 0x961D}, {0x2ED0, 0x9485}, {0x2ED1, 0x9577},
        {0x2ED2, 0x9578}, {0x2ED3, 0x957F}, {0x2ED4, 0x95E8}, {0x2ED5, 0x961C}, {0x2ED6, 0x961D},
        {0x2ED7, 0x96E8}, {0x2ED8, 0x9752}, {0x2ED9, 0x97E6}, {0x2EDA, 0x9875}, {0x2EDB, 0x98CE},
        {0x2EDC, 0x98DE}, {0x2EDD, 0x98DF}, {0x2EDE, 0x98E0}, {0x2EDF, 0x98E0}, {0x2EE0, 0x9963},
        {0x2EE1, 0x9996}, {0x2EE2, 0x9A6C}, {0x2EE3, 0x9AA8}, {0x2EE4, 0x9B3C}, {0x2EE5, 0x9C7C},
        {0x2EE6, 0x9E1F}, {0x2EE7, 0x5364}, {0x2EE8, 0x9EA6}, {0x2EE9, 0x9EC4}, {0x2EEA, 0x9EFE},
        {0x2EEB, 0x6589}, {0x2EEC, 0x9F50}, {0x2EED, 0x6B6F}, {0x2EEE, 0x9F7F}, {0x2EEF, 0x7ADC},
        {0x2EF0, 0x9F99}, {0x2EF1, 0x9F9C}, {0x2EF2, 0x4E80}, {0x2EF3, 0x9F9F},
    };
    return m;
}

}  // namespace

QString normalizePdfText(const QString& text) {
    const QString nfkc = text.normalized(QString::NormalizationForm_KC);
    QString out;
    out.reserve(nfkc.size());
    for (char32_t c : nfkc.toUcs4()) {
        if (auto it = radicalMap().constFind(c); it != radicalMap().cend()) c = it.value();
        if (c == 0x301C || c == 0xFF5E) c = U'~';
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

int countIn(const QString& text, const QString& needle) {
    return int(text.count(normalizePdfText(needle)));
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
    static const QRegularExpression pagesRe(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    static const QRegularExpression sizeRe(
        QStringLiteral("^Page\\s+\\d+ size:\\s+([0-9.]+) x ([0-9.]+) pts"), QRegularExpression::MultilineOption);
    const QString s = QString::fromUtf8(out);
    if (auto m = pagesRe.match(s); m.hasMatch()) info.pages = m.captured(1).toInt();
    for (auto it = sizeRe.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        info.pageSizesPt.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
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
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QLatin1String("----"))) { dash = i; break; }
    if (dash < 0) return fonts;
    std::vector<std::pair<int, int>> cols;
    const QString& d = lines[dash];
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
        if (int plus = f.name.indexOf(QLatin1Char('+')); plus == 6) f.name = f.name.mid(plus + 1);
        f.type = col(1);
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
