#pragma once
// A small reader for the subset of RTF our guideline texts use: \par,
// \line, \tab, \b, \i, \ul, \fs, \cf with the colour table, \'hh bytes in
// the code page of \ansicpg (936: GBK), \uN with \ucN. Font tables, style
// sheets, document info, pictures and {\*...} groups are skipped. Every
// size is bounded: the input, the group depth, a \bin length, a number,
// and what a view of the text would lay out.
#include <QByteArray>
#include <QString>

class QTextDocument;

inline constexpr qsizetype kMaxRtfBytes = 4 * 1024 * 1024;
inline constexpr int kMaxRtfDepth = 64;
// Styles of at most this many runs of text are kept (our texts have a few
// dozen); the text after them keeps the last style. A text view lays out
// each run on its own, slowly, and a long word of many runs in time square
// in their number.
inline constexpr int kMaxRtfStyleRuns = 500;
// A paragraph longer than this goes on in a new block of the document (the
// plain text stays one paragraph): a view lays out a block at once, so a
// text of one huge paragraph would hold the window.
inline constexpr qsizetype kMaxRtfBlockChars = 4096;

// Paragraphs and line breaks together (our texts have a few dozen): a view
// keeps and lays out every line, so a text of a million empty paragraphs
// would take seconds and a hundred megabytes. The text stops there.
inline constexpr int kMaxRtfLines = 10000;

// What the view lays out, whatever the bytes: at most this many characters
// (our longest text has a few thousand; a 4 MB text of GBK escapes has half a
// million), and tabs and changes of script together (a Chinese text with
// Latin units has a few per paragraph; the view shapes each such piece on its
// own, so alternating letters cost many times a plain text). The text stops
// there.
inline constexpr qsizetype kMaxRtfChars = 1024 * 1024;
inline constexpr int kMaxRtfPieces = 50000;

struct RtfResult {
    bool ok = false;
    QString error;      // empty when ok
    QString plainText;  // paragraphs and lines as "\n", tabs as "\t"
};

// Reads `rtf` into `doc` (cleared first; may be null) in one edit. A damaged
// or hostile text stops where the fault is: what was read before stays, ok
// is false. Build into a document no view shows yet and then set it: a
// view follows every insertion into its own document.
RtfResult ReadRtf(const QByteArray& rtf, QTextDocument* doc);
