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
        {"too large", "{\\rtf1 " + QByteArray(kMaxRtfBytes, 'a') + "}"},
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

// A view keeps and lays out every line: a text of a million empty
// paragraphs or line breaks stops at the bound, with what came before it.
TEST(RtfReader, LinesAreBoundedWhateverTheyHold) {
    struct Case {
        const char* what;
        QByteArray unit;
    } cases[] = {{"empty paragraphs", "\\par "}, {"line breaks", "\\line "}, {"short paragraphs", "a\\par "}};
    for (const Case& c : cases) {
        QByteArray rtf = "{\\rtf1\\ansi ";
        while (rtf.size() < kMaxRtfBytes - c.unit.size() - 1) rtf += c.unit;
        rtf += "}";
        QTextDocument doc;
        const RtfResult r = ReadRtf(rtf, &doc);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.plainText.count(u'\n'), kMaxRtfLines) << c.what;
        int breaks = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            breaks += int(b.text().count(QChar(QChar::LineSeparator)));
        EXPECT_LE(breaks, kMaxRtfLines) << c.what;
        EXPECT_LE(doc.blockCount(), kMaxRtfLines + 1) << c.what;
    }
    // Our longest texts are far below it.
    QByteArray many = "{\\rtf1\\ansi ";
    for (int n = 0; n < 2000; ++n) many += "\\'d6\\'d0\\par ";
    EXPECT_TRUE(ReadRtf(many + "}", nullptr).ok);
}

}  // namespace
