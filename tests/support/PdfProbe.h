#pragma once
// Reads a PDF the program wrote with poppler-utils (pdftotext, pdfinfo,
// pdffonts, pdfimages), so report tests check what any reader of the file
// sees. A missing tool is an error the test reports, never a skip.
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

struct PdfInfo {
    bool ok = false;
    QString error;
    int pages = 0;
    std::vector<QSizeF> pageSizesPt;   // width × height of each page, in points
};

struct PdfFont {
    QString name;       // as embedded, subset prefix removed ("DejaVuSans", "NotoSansCJKsc-Regular")
    QString type;
    bool embedded = false;
};

struct PdfImage {
    int page = 0;
    int width = 0, height = 0;
    QString type;       // "image", "smask", …
};

// Text of the whole file (pages separated by '\f'), normalised; with
// `layout` the columns of a line stay in their order (pdftotext -layout).
// An empty string and a failure message in `error` when the tool failed.
QString pdfText(const QString& path, bool layout = true, QString* error = nullptr);
// The text exactly as a reader copies it out (pdftotext -layout), not normalised.
QString pdfTextAsExtracted(const QString& path, QString* error = nullptr);
// The text page by page, normalised.
QStringList pdfPageTexts(const QString& path, bool layout = true, QString* error = nullptr);

PdfInfo pdfInfo(const QString& path);
std::vector<PdfFont> pdfFonts(const QString& path, QString* error = nullptr);
std::vector<PdfImage> pdfImages(const QString& path, QString* error = nullptr);

// What a reader of extracted text compares: NFKC (full-width forms become the
// plain characters) outside the CJK radicals, which stay as they are: text
// must extract as typed, never as the radical that shares an ideograph's glyph.
QString normalizePdfText(const QString& text);

// How often `needle` (normalised like the text) occurs in `text`.
int countIn(const QString& text, const QString& needle);
