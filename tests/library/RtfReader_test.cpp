// The RTF reader: our guideline texts read as Debian's unrtf reads them,
// the formatting of the subset, and hostile texts (deep nesting, a huge
// \bin, every truncation) stopped without harm.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include "library/RtfReader.h"
#include "support/TestFolder.h"

namespace {

QByteArray readRtfBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString squeeze(QString s) {
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// unrtf's text output with every \uN as a character: its text tags plus a
// rule for Unicode symbols, from a private tag folder.
QString unrtfText(const QString& file) {
    static QTemporaryDir conf;
    const QString tags = conf.path() + QStringLiteral("/plain.conf");
    if (!QFile::exists(tags)) {
        QByteArray text = readRtfBytes(QStringLiteral("/usr/share/unrtf/text.conf"));
        EXPECT_FALSE(text.isEmpty()) << "unrtf is not installed (tools/deps.sh)";
        QFile out(tags);
        if (!out.open(QIODevice::WriteOnly)) return {};
        out.write(text + "\nunisymbol_print\n\t&#%;\n");
    }
    QProcess p;
    p.start(QStringLiteral("unrtf"), {QStringLiteral("-P"), conf.path(), QStringLiteral("-t"),
                                      QStringLiteral("plain"), file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "unrtf failed on " << file.toStdString();
        return {};
    }
    QString out = QString::fromLatin1(p.readAllStandardOutput());
    QStringList lines = out.split(u'\n');
    lines.removeIf([](const QString& l) { return l.startsWith(QLatin1String("###")) || l.startsWith(QLatin1String("-----")); });
    out = lines.join(u'\n');
    static const QRegularExpression entity(QStringLiteral("&#(\\d+);"));
    QString decoded;
    qsizetype last = 0;
    for (auto it = entity.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        decoded += out.mid(last, m.capturedStart() - last);
        decoded += QChar(char16_t(m.captured(1).toInt()));
        last = m.capturedEnd();
    }
    return decoded + out.mid(last);
}

TEST(RtfReader, OurTextsReadAsUnrtfReadsThem) {
    const QDir dir(TestFolder::sourcePath(QStringLiteral("data/XsznText")));
    const QStringList files = dir.entryList({QStringLiteral("*.rtf")}, QDir::Files);
    ASSERT_EQ(files.size(), 10);
    for (const QString& name : files) {
        QTextDocument doc;
        const RtfResult r = ReadRtf(readRtfBytes(dir.filePath(name)), &doc);
        EXPECT_TRUE(r.ok) << name.toStdString() << ": " << r.error.toStdString();
        EXPECT_EQ(squeeze(r.plainText), squeeze(unrtfText(dir.filePath(name)))) << name.toStdString();
        EXPECT_TRUE(r.plainText.contains(QStringLiteral("克")) || r.plainText.contains(QStringLiteral("食")))
            << name.toStdString();
    }
}

TEST(RtfReader, FormattingOfTheSubset) {
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}{\\colortbl ;\\red192\\green0\\blue0;}"
                           "{\\*\\generator x;}{\\info{\\title hidden}}\\uc1 plain {\\b\\cf1\\fs32 bold}\\par"
                           "{\\i it}\\tab{\\ul un}\\line \\'d6\\'d0{\\u25991?}\\bin3 {}}x\\par}";
    QTextDocument doc;
    const RtfResult r = ReadRtf(rtf, &doc);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.plainText, QStringLiteral("plain bold\nit\tun\n中文x\n"));
    QTextCursor c(&doc);
    c.setPosition(8);  // inside "bold"
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().fontPointSize(), 16);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(192, 0, 0));
    c.setPosition(doc.findBlockByNumber(1).position() + 1);
    EXPECT_TRUE(c.charFormat().fontItalic());
}

TEST(RtfReader, HostileTextsStop) {
    struct Case {
        const char* what;
        QByteArray rtf;
    } cases[] = {
        {"deep nesting", "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}"},
        {"huge bin", "{\\rtf1 a\\bin2147483647 b}"},
        {"negative bin", "{\\rtf1 a\\bin-5 b}"},
        {"huge number", "{\\rtf1 \\fs99999999999999 a}"},
        {"control word at the end", "{\\rtf1 a\\"},
        {"not rtf", "hello"},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        const RtfResult r = ReadRtf(c.rtf, &doc);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
        EXPECT_LT(r.plainText.size(), 100) << c.what;
    }
    // A real text cut at every byte never reads past its end.
    const QByteArray text = readRtfBytes(TestFolder::sourcePath(QStringLiteral("data/XsznText/Sszn01_7.rtf")));
    ASSERT_FALSE(text.isEmpty());
    const QString whole = ReadRtf(text, nullptr).plainText;
    for (qsizetype cut = 0; cut < text.size() - 3; ++cut) {
        const RtfResult r = ReadRtf(text.left(cut), nullptr);
        EXPECT_FALSE(r.ok) << cut;
        // The last characters may be a half-read one.
        EXPECT_TRUE(whole.startsWith(r.plainText.chopped(qMin<qsizetype>(2, r.plainText.size())))) << cut;
    }
}

// A text of 4 MB is read to its end; one byte more and it is refused whole,
// with its reason. (The time at the cap is the bench's.)
TEST(RtfReader, ReadToTheEndAtFourMegabytesRefusedPastThem) {
    constexpr qsizetype cap = 4 * 1024 * 1024;
    // Paragraphs of 100 times GBK "膳食" as \'hh escapes, padded with line
    // ends (which RTF ignores) to the cap.
    QByteArray paragraph;
    for (int n = 0; n < 100; ++n) paragraph += "\\'c9\\'c5\\'ca\\'b3";
    paragraph += "\\par ";
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936 ";
    QString expected;
    while (rtf.size() + paragraph.size() + 1 <= cap) {
        rtf += paragraph;
        expected += QStringLiteral("膳食").repeated(100) + u'\n';
    }
    rtf += QByteArray(cap - 1 - rtf.size(), '\n') + "}";
    ASSERT_EQ(rtf.size(), cap);

    QTextDocument doc;
    RtfResult r = ReadRtf(rtf, &doc);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.plainText, expected);
    EXPECT_EQ(doc.toPlainText(), expected);

    rtf.insert(rtf.size() - 1, '\n');
    r = ReadRtf(rtf, &doc);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("too large"));
    EXPECT_TRUE(r.plainText.isEmpty());
    EXPECT_TRUE(doc.toPlainText().isEmpty());
}

// What a view would lay out is bounded whatever the bytes hold: a text of
// millions of lines, letters, tabs between letters, alternating scripts or
// characters of no script stops with its reason, and what came before it is
// read as written, the same in the document as in the plain text. Texts of a
// real size pass untouched.
TEST(RtfReader, WhatTheViewLaysOutIsBoundedWhateverTheTextHolds) {
    const QString manyPieces = QStringLiteral("too many tabs or changes of script");
    struct Case {
        const char* what;
        QByteArray unit;
        QString reads;  // what one unit reads as
        QString error;
    } cases[] = {
        {"empty paragraphs", "\\par ", QStringLiteral("\n"), QStringLiteral("too many lines")},
        {"line breaks", "\\line ", QStringLiteral("\n"), QStringLiteral("too many lines")},
        {"short paragraphs", "a\\par ", QStringLiteral("a\n"), QStringLiteral("too many lines")},
        {"one letter", "a", QStringLiteral("a"), QStringLiteral("too long")},
        {"GBK text", "\xd6\xd0", QStringLiteral("中"), QStringLiteral("too long")},
        {"tabs between letters", "\\tab a", QStringLiteral("\ta"), manyPieces},
        {"Latin and Hebrew", "a\\u1488?", QStringLiteral("a\u05D0"), manyPieces},
        {"private use", "\xaa\xa1", QString(QChar(0xE000)), manyPieces},
    };
    for (const Case& c : cases) {
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936 ";
        const qsizetype units = (4 * 1024 * 1024 - rtf.size() - 1) / c.unit.size();
        rtf += c.unit.repeated(units) + "}";
        QTextDocument doc;
        const RtfResult r = ReadRtf(rtf, &doc);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_GE(r.plainText.size(), 10000) << c.what;
        EXPECT_TRUE(c.reads.repeated(units).startsWith(r.plainText)) << c.what;
        // The document may split a long paragraph into blocks of its own.
        EXPECT_EQ(doc.toPlainText().remove(u'\n'), QString(r.plainText).remove(u'\n')) << c.what;
    }
    // Our longest texts are far below it: 2,000 paragraphs, each with two
    // tabs and three Latin words in Chinese.
    const QByteArray paragraph = "\\'d6\\'d0\\tab g\\'d6\\'d0\\tab g\\'d6\\'d0 mg\\'d6\\'d0\\par ";
    const RtfResult r = ReadRtf("{\\rtf1\\ansi\\ansicpg936 " + paragraph.repeated(2000) + "}", nullptr);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.plainText, QStringLiteral("中\tg中\tg中 mg中\n").repeated(2000));
}

}  // namespace
