// The spreadsheet readers: workbooks written by openpyxl, by hand and by
// LibreOffice read cell by cell; hostile packages refused with no sheets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

#include "reports/SpreadsheetReader.h"
#include "support/SpreadsheetReaders.h"
#include "support/TestFolder.h"

namespace {

using spreadsheet_readers::XlsByLibreOffice;

const QString kTool = TestFolder::sourcePath(QStringLiteral("tests/reports/xlsx_tool.py"));

// Runs the helper script with the given arguments through the system python3. It fails the calling
// test if the process cannot start or exits with a non-zero code, and it prints the script's
// stderr. The process gets up to 120 seconds. ASSERT_* only returns from this void function, so
// each caller wraps it in ASSERT_NO_FATAL_FAILURE to stop its own test.
void runTool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{kTool} + args);
    ASSERT_TRUE(p.waitForStarted()) << "/usr/bin/python3 is missing";
    p.waitForFinished(120000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

QString text(const Sheet& s, int row, int col) {
    const CellValue* v = FindCell(s, row, col);
    if (!v) return QStringLiteral("<none>");
    if (const auto* t = std::get_if<QString>(v)) return *t;
    if (const auto* d = std::get_if<double>(v)) return QStringLiteral("#") + QString::number(*d);
    return QStringLiteral("<empty>");
}

// QTemporaryDir removes its folder when the fixture is destroyed, so files with the same name in
// different tests never meet. path() names a file inside that folder.
class SpreadsheetReader : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // The three-sheet workbook as LibreOffice writes it as .xls: its path and bytes.
    void sheetsAsXls(QString* xls, QByteArray* bytes) {
        // b.xlsx has to exist before the conversion. An empty path from XlsByLibreOffice is
        // treated as a failed conversion and ends the test before any bytes are read.
        ASSERT_NO_FATAL_FAILURE(runTool({QStringLiteral("sheets"), path(QStringLiteral("b.xlsx"))}));
        *xls = XlsByLibreOffice(path(QStringLiteral("b.xlsx")), dir.path());
        ASSERT_FALSE(xls->isEmpty());
        QFile f(*xls);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        *bytes = f.readAll();
    }
    // Opens with Truncate, so a name that is reused across iterations never keeps bytes from a
    // longer earlier write.
    void write(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
};

// Reads the openpyxl workbook through the entry point that detects the format. It checks the three
// sheet names, the active-sheet index, and cells that include one far away at row 300, column 28.
TEST_F(SpreadsheetReader, OpenpyxlWorkbookOfSeveralSheets) {
    ASSERT_NO_FATAL_FAILURE(runTool({QStringLiteral("sheets"), path(QStringLiteral("b.xlsx"))}));
    const SpreadsheetRead r = ReadSpreadsheet(path(QStringLiteral("b.xlsx")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.sheets.size(), 3u);
    EXPECT_EQ(r.sheets[0].name, u"甲");
    EXPECT_EQ(r.sheets[1].name, u"乙");
    EXPECT_EQ(r.sheets[2].name, u"丙");
    EXPECT_EQ(r.activeSheet, 1);
    const Sheet& a = r.sheets[0];
    EXPECT_EQ(text(a, 1, 1), u"第一");
    EXPECT_EQ(text(a, 2, 3), u"#2.5");
    const Sheet& b = r.sheets[1];
    EXPECT_EQ(text(b, 1, 1), u"早餐");
    EXPECT_EQ(text(b, 1, 2), u"#70");
    EXPECT_EQ(text(b, 2, 1), u"黄瓜");
    EXPECT_EQ(text(b, 2, 2), u"#-0.00125");
    EXPECT_EQ(text(b, 300, 28), u"远处");
    EXPECT_EQ(text(b, 4, 4), u"#3");
    // Row 3, column 1 is absent and sheet 乙 holds exactly six cells. So the reader stores only the
    // cells that were written, not a rectangle filled out to the far cell.
    EXPECT_EQ(text(b, 3, 1), u"<none>");
    EXPECT_EQ(b.cells.size(), 6u);
    EXPECT_EQ(text(r.sheets[2], 1, 1), u"早餐");
}

// A hand-written package covers inline strings, rich-text runs, shared strings and cells without
// an address attribute. ReadXlsx is called directly, so format detection plays no part.
TEST_F(SpreadsheetReader, InlineStringsRichTextAndCellsWithoutAddresses) {
    ASSERT_NO_FATAL_FAILURE(runTool({QStringLiteral("hand"), path(QStringLiteral("h.xlsx"))}));
    const SpreadsheetRead r = ReadXlsx(path(QStringLiteral("h.xlsx")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.sheets.size(), 1u);
    const Sheet& s = r.sheets[0];
    EXPECT_EQ(s.name, u"Sheet1");
    EXPECT_EQ(text(s, 2, 1), u"  早餐");  // blanks kept
    EXPECT_EQ(text(s, 2, 2), u"#12");
    EXPECT_EQ(text(s, 2, 3), u"公式");    // a formula's cached text
    EXPECT_EQ(text(s, 3, 1), u"黄瓜");    // runs joined, the phonetic run left out
    EXPECT_EQ(text(s, 3, 3), u"黄瓜");    // shared string 1
    EXPECT_EQ(text(s, 3, 4), u"<none>");  // a cell without a value
    EXPECT_EQ(text(s, 3, 5), u"#1");
}

// Requires the .xls read to match the .xlsx read sheet by sheet: the same names, the same cell
// counts and the same text for every cell the .xlsx holds. Comparing the counts as well catches
// cells that only the .xls read would have.
TEST_F(SpreadsheetReader, XlsMadeByLibreOfficeReadsAsTheXlsx) {
    ASSERT_NO_FATAL_FAILURE(runTool({QStringLiteral("sheets"), path(QStringLiteral("b.xlsx"))}));
    const QString xls = XlsByLibreOffice(path(QStringLiteral("b.xlsx")), dir.path());
    ASSERT_FALSE(xls.isEmpty());
    const SpreadsheetRead x = ReadXlsx(path(QStringLiteral("b.xlsx")));
    const SpreadsheetRead r = ReadSpreadsheet(xls);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.sheets.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(r.sheets[k].name, x.sheets[k].name);
        EXPECT_EQ(r.sheets[k].cells.size(), x.sheets[k].cells.size()) << k;
        for (const Cell& c : x.sheets[k].cells)
            EXPECT_EQ(text(r.sheets[k], c.row, c.col), text(x.sheets[k], c.row, c.col)) << c.row << "," << c.col;
    }
    // The reader goes by content: an .xls under another name is still read.
    QFile::copy(xls, path(QStringLiteral("renamed.xlsx")));
    EXPECT_TRUE(ReadSpreadsheet(path(QStringLiteral("renamed.xlsx"))).ok);

    // Read while the event loop runs: the same cells, the progress rising.
    WorkbookRead read;
    // Both lists are filled by the signal lambdas below and read only after qWaitFor has returned.
    QList<int> progress;
    std::vector<SpreadsheetRead> finished;
    QObject::connect(&read, &WorkbookRead::progress, [&](int p) { progress << p; });
    QObject::connect(&read, &WorkbookRead::finished, [&](const SpreadsheetRead& f) { finished.push_back(f); });
    read.start(xls);
    // An emission made inside start() would already be in the list at this point. An empty list
    // shows the result is delivered later, through the event loop.
    EXPECT_TRUE(finished.empty()) << "told before start() returned";
    // qWaitFor keeps running the event loop, for up to 30 seconds, until the finished signal has
    // been delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.empty(); }, 30000));
    ASSERT_TRUE(finished[0].ok) << finished[0].error.toStdString();
    ASSERT_EQ(finished[0].sheets.size(), r.sheets.size());
    for (size_t k = 0; k < r.sheets.size(); ++k)
        EXPECT_EQ(finished[0].sheets[k].cells.size(), r.sheets[k].cells.size()) << k;
    ASSERT_FALSE(progress.isEmpty());
    // is_sorted accepts equal neighbours, so progress may repeat a value but never fall. The last
    // value only has to be at most 100; it does not have to reach 100.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << progress.size();
    EXPECT_LE(progress.last(), 100);
    // One more pass of the event loop gives a second finished emission the chance to arrive, so
    // the count of one shows the signal comes once.
    QTest::qWait(0);
    EXPECT_EQ(finished.size(), 1u);
}

// Each kind is a package the helper builds under its own file name. All of them go through
// ReadSpreadsheet, so format detection is crossed as well. Every expectation streams the kind, so
// a failure names which package was not refused.
TEST_F(SpreadsheetReader, HostilePackagesAreRefused) {
    const char* kinds[] = {"bomb",        "bomb-lying",      "entities",       "external-entity", "huge",
                           "far-cell",    "dotdot",          "external",       "malformed",
                           "unclosed",    "bad-string-index", "bad-number",    "extra-entry",     "dotdot-entry",
                           "twice",       "missing-sheet",   "missing-types",  "missing-strings", "truncated",
                           "damaged",     "not-zip"};
    for (const char* kind : kinds) {
        const QString file = path(QLatin1String(kind) + QStringLiteral(".xlsx"));
        ASSERT_NO_FATAL_FAILURE(runTool({QStringLiteral("hostile"), QLatin1String(kind), file}));
        const SpreadsheetRead r = ReadSpreadsheet(file);
        EXPECT_FALSE(r.ok) << kind;
        EXPECT_TRUE(r.sheets.empty()) << kind;
        EXPECT_FALSE(r.error.isEmpty()) << kind;
    }
}

TEST_F(SpreadsheetReader, TheUntouchedFixtureReads) {
    // The hostile kinds start from this package: it must read, or their
    // refusals prove nothing. A relationship that climbs a folder and stays
    // inside the package is an ordinary one.
    for (const char* kind : {"none", "dotdot-inside"}) {
        const QString file = path(QLatin1String(kind) + QStringLiteral(".xlsx"));
        ASSERT_NO_FATAL_FAILURE(runTool({QStringLiteral("hostile"), QLatin1String(kind), file}));
        const SpreadsheetRead r = ReadSpreadsheet(file);
        ASSERT_TRUE(r.ok) << kind << ": " << r.error.toStdString();
        ASSERT_EQ(r.sheets.size(), 1u) << kind;
        EXPECT_EQ(text(r.sheets[0], 1, 1), u"早餐") << kind;
        EXPECT_EQ(text(r.sheets[0], 1, 2), u"#70") << kind;
    }
}

// Cuts the sound workbook into prefixes and requires ReadXlsx to refuse every one. The step is 37
// bytes until the cut passes size - 200, then 1 byte. A zip file keeps its central directory at
// the end, so every byte there is tried. For example, with 5000 bytes the cuts are 1, 38, 75, …
// and then every value from 4801 to 4999.
TEST_F(SpreadsheetReader, CutAnywhereIsRefused) {
    ASSERT_NO_FATAL_FAILURE(runTool({QStringLiteral("sheets"), path(QStringLiteral("b.xlsx"))}));
    QFile f(path(QStringLiteral("b.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    for (qsizetype cut = 1; cut < whole.size(); cut += (cut > whole.size() - 200 ? 1 : 37)) {
        QFile out(path(QStringLiteral("cut.xlsx")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(whole.left(cut));
        out.close();
        const SpreadsheetRead r = ReadXlsx(out.fileName());
        EXPECT_FALSE(r.ok) << cut;
    }
}

// Refuses .xls files cut short, a comma-separated text file named .xlsx, a path that does not
// exist and a folder.
TEST_F(SpreadsheetReader, BrokenXlsAndOtherFilesAreRefused) {
    QString xls;
    QByteArray whole;
    ASSERT_NO_FATAL_FAILURE(sheetsAsXls(&xls, &whole));
    // The three cuts are 8 bytes, just past the first 512 bytes, and half the file.
    for (qsizetype cut : {qsizetype(8), qsizetype(600), whole.size() / 2}) {
        ASSERT_NO_FATAL_FAILURE(write(path(QStringLiteral("cut.xls")), whole.left(cut)));
        EXPECT_FALSE(ReadSpreadsheet(path(QStringLiteral("cut.xls"))).ok) << cut;
    }
    QFile plain(path(QStringLiteral("plain.xlsx")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // The .xlsx extension alone must not make this text readable, because the reader decides by
    // content.
    plain.write("名称,用量\n黄瓜,70\n");
    plain.close();
    EXPECT_FALSE(ReadSpreadsheet(plain.fileName()).ok);
    EXPECT_FALSE(ReadSpreadsheet(path(QStringLiteral("missing.xlsx"))).ok);
    EXPECT_FALSE(ReadSpreadsheet(dir.path()).ok);
}

// Damaged .xls files: bytes flipped or overwritten anywhere after the first
// sector. FreeXL reads outside its buffers on some of them; under the
// sanitizer build a read in this process would end the test. Each file reads
// or is refused with its reason, and the reader still reads a sound file.
// (What each kind of damage gives is the next test's.)
TEST_F(SpreadsheetReader, DamagedXlsFilesAreRefusedWithoutHarm) {
    QString xls;
    QByteArray whole;
    ASSERT_NO_FATAL_FAILURE(sheetsAsXls(&xls, &whole));
    // A file over 2048 bytes keeps size - 512 - length positive for the longest overwrite of 495
    // bytes, which random.bounded needs as its bound.
    ASSERT_GT(whole.size(), 2048);
    // A fixed seed produces the same 41 damaged files on every run, so a failure can be repeated.
    QRandomGenerator random(20260105);
    int refusedFiles = 0;
    for (int n = 0; n < 41; ++n) {
        QByteArray bytes = whole;
        const int after = 512;
        // Even n flips one bit in each of n % 7 + 1 random bytes (n = 6 flips 7). Odd n overwrites
        // a run of 16 to 495 random bytes. Both touch only bytes from 512 on, so the leading
        // signature stays and format detection still chooses the .xls reader.
        if (n % 2 == 0) {
            for (int k = 0; k <= n % 7; ++k) {
                const int at = after + int(random.bounded(quint32(bytes.size() - after)));
                // XOR with 1 << bit changes exactly one of the byte's eight bits.
                bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
            }
        } else {
            const int length = 16 + int(random.bounded(480u));
            // The start is drawn from a range that keeps at + length inside the file.
            const int at = after + int(random.bounded(quint32(bytes.size() - after - length)));
            for (int i = 0; i < length; ++i) bytes[at + i] = char(random.bounded(256u));
        }
        const QString file = path(QStringLiteral("damaged%1.xls").arg(n));
        ASSERT_NO_FATAL_FAILURE(write(file, bytes));
        const SpreadsheetRead r = ReadSpreadsheet(file);
        // A damaged file may still read. Only the refusals are checked, and at least one of the 41
        // files must be refused so the run shows that refusals happen.
        if (r.ok) continue;
        ++refusedFiles;
        EXPECT_TRUE(r.sheets.empty()) << n;
        EXPECT_FALSE(r.error.isEmpty()) << n;
    }
    EXPECT_GT(refusedFiles, 0);
    // The sound file is read after all the damaged ones, so it must still read with its three
    // sheets.
    const SpreadsheetRead sound = ReadSpreadsheet(xls);
    ASSERT_TRUE(sound.ok) << sound.error.toStdString();
    EXPECT_EQ(sound.sheets.size(), 3u);
}

// The cells of a read, as "sheet!row,col=value".
QStringList cellTexts(const SpreadsheetRead& r) {
    // Follows the sheet order and then the reader's cell order. Comparing two such lists therefore
    // compares the order of the cells as well as their values.
    QStringList out;
    for (const Sheet& s : r.sheets)
        for (const Cell& c : s.cells)
            out << QStringLiteral("%1!%2,%3=%4").arg(s.name).arg(c.row).arg(c.col).arg(text(s, c.row, c.col));
    return out;
}

// Damaged .xls files, each damage in a known place of LibreOffice's file:
// a file whose values changed reads with exactly those values changed, one
// whose unread parts changed reads as the sound file, and one whose
// structure broke is refused with its reason. The sound file still reads
// afterwards.
TEST_F(SpreadsheetReader, DamagedXlsFilesReadWhatTheyHoldOrAreRefusedWithTheirReason) {
    QString xls;
    QByteArray whole;
    ASSERT_NO_FATAL_FAILURE(sheetsAsXls(&xls, &whole));
    const SpreadsheetRead sound = ReadSpreadsheet(xls);
    ASSERT_TRUE(sound.ok) << sound.error.toStdString();
    const QStringList soundCells = cellTexts(sound);
    // These two cells are the ones the first cases change. Checking them here makes a changed
    // sample workbook fail at this line, not inside a case.
    ASSERT_TRUE(soundCells.contains(QStringLiteral("乙!2,2=#-0.00125")));
    ASSERT_TRUE(soundCells.contains(QStringLiteral("乙!300,28=远处")));

    // Where the parts are: found by their bytes, not by offsets of one version.
    const auto le64 = [](double v) { return QByteArray(reinterpret_cast<const char*>(&v), 8); };
    // Gives the raw UTF-16 code units of t in host byte order, to search for the text among the
    // file's bytes.
    const auto utf16 = [](const QString& t) {
        return QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    };
    // Each anchor is the first match of its bytes in the file. indexOf returns -1 when there is no
    // match.
    const qsizetype number = whole.indexOf(le64(-0.00125));
    const qsizetype far = whole.indexOf(utf16(QStringLiteral("远处")));
    const qsizetype workbookEntry = whole.indexOf(utf16(QStringLiteral("Workbook")));
    const qsizetype globalsBof = whole.indexOf(QByteArray::fromHex("0908100000060500"));
    const qsizetype firstSheet = whole.indexOf(QByteArray::fromHex("85000a00"));
    const qsizetype compObj = whole.indexOf("Biff8");
    // Every anchor must lie past byte 511. A missing anchor (-1) stops the test, and no damage
    // aimed at a part can fall into the first sector.
    for (qsizetype at : {number, far, workbookEntry, globalsBof, firstSheet, compObj}) ASSERT_GT(at, 511);

    // A case either names the exact error it expects, or leaves the error empty and lists the
    // cells whose text changes. An empty list means the read must equal the sound read.
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        QString error;       // empty: read, with `changed` in place of the sound cells
        QStringList changed;  // "sheet!row,col=value" replacing the sound file's
    };
    // Returns a damage that overwrites bytes.size() bytes in place, starting at offset at. The
    // file length stays the same, which the loop asserts.
    const auto put = [](qsizetype at, const QByteArray& bytes) {
        return [at, bytes](QByteArray& b) { b.replace(at, bytes.size(), bytes); };
    };
    const QString unreadable = QStringLiteral("not a readable .xls file"), noSheets = QStringLiteral("no sheets");
    // The first three cases change values, or bytes the reader does not use. The rest break the
    // signature, the header or the workbook stream, and each one expects its exact message.
    const Case cases[] = {
        {"a number's value", put(number, le64(7.25)), {}, {QStringLiteral("乙!2,2=#7.25")}},
        {"a text's characters", put(far, utf16(QStringLiteral("近处"))), {}, {QStringLiteral("乙!300,28=近处")}},
        {"the class name, which is not read", put(compObj, "XXXXX"), {}, {}},
        {"the signature", put(0, QByteArray(1, '\0')), QStringLiteral("neither an .xlsx nor an .xls file"), {}},
        {"the sector size", put(30, QByteArray::fromHex("2000")), unreadable, {}},
        {"the first allocation sector beyond the file", put(76, QByteArray::fromHex("f0ffff00")), unreadable, {}},
        {"the directory beyond the file", put(48, QByteArray::fromHex("f0ffff00")), unreadable, {}},
        {"the workbook longer than the file", put(workbookEntry + 120, QByteArray::fromHex("f0ffff00")), noSheets,
         {}},
        {"the workbook's first record", put(globalsBof, QByteArray(4, '\0')), noSheets, {}},
        {"a sheet's start beyond the workbook", put(firstSheet + 4, QByteArray::fromHex("f0ffff00")),
         QStringLiteral("bad sheet count"), {}},
    };
    for (const Case& c : cases) {
        // Labels every failure in this iteration with the case's description.
        SCOPED_TRACE(c.what);
        QByteArray bytes = whole;
        c.damage(bytes);
        ASSERT_EQ(bytes.size(), whole.size());
        // Every case reuses one file name; write() truncates it, so nothing from an earlier case
        // remains.
        const QString file = path(QStringLiteral("damaged.xls"));
        ASSERT_NO_FATAL_FAILURE(write(file, bytes));
        const SpreadsheetRead r = ReadSpreadsheet(file);
        // The errors are compared exactly, empty against empty too, so a readable case must also
        // report no error.
        EXPECT_EQ(r.error, c.error);
        if (!c.error.isEmpty()) {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.sheets.empty());
            continue;
        }
        ASSERT_TRUE(r.ok);
        QStringList expected = soundCells;
        for (const QString& cell : c.changed) {
            // Keeps the address together with its '=' as the prefix. "乙!2,2=#7.25" therefore
            // replaces the entry that starts with "乙!2,2=" and cannot also match "乙!2,20=".
            const QString address = cell.section(u'=', 0, 0) + u'=';
            for (QString& e : expected)
                if (e.startsWith(address)) e = cell;
        }
        EXPECT_EQ(cellTexts(r), expected);
    }
    // After all the damaged reads, a fresh read of the sound file must still give exactly the
    // original cells.
    EXPECT_EQ(cellTexts(ReadSpreadsheet(xls)), soundCells);
}

}  // namespace
