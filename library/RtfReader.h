#pragma once
// A small reader for the subset of RTF our guideline texts use: \par,
// \line, \tab, \b, \i, \ul, \fs, \cf with the colour table, \'hh bytes in
// the code page of \ansicpg (936: GBK), \uN with \ucN. Font tables, style
// sheets, document info, pictures and {\*...} groups are skipped. Every
// size is bounded: the input, the group depth, a \bin length, a number.
#include <QByteArray>
#include <QString>

class QTextDocument;

inline constexpr qsizetype kMaxRtfBytes = 4 * 1024 * 1024;
inline constexpr int kMaxRtfDepth = 64;

struct RtfResult {
    bool ok = false;
    QString error;      // empty when ok
    QString plainText;  // paragraphs and lines as "\n", tabs as "\t"
};

// Reads `rtf` into `doc` (cleared first; may be null). A damaged or hostile
// text stops where the fault is: what was read before stays, ok is false.
RtfResult ReadRtf(const QByteArray& rtf, QTextDocument* doc);
