// The .xlsx writer, read back by openpyxl: values and their types, merges,
// fills, fonts, widths and rows; a failed write leaves an existing file alone.
#include "reports/XlsxWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include "platform/WriteFailure.h"
#include "support/LoadedLibraries.h"
#include "support/SpreadsheetReaders.h"
#include "support/TestFolder.h"

using namespace spreadsheet_readers;

namespace {

// Builds small Workbook values in memory, writes them with writeXlsx, and inspects the result
// through openpyxl: as JSON through ReadWithOpenpyxl, or as the output of a script through
// RunOpenpyxl. writeXlsx returns an empty string on success and a message otherwise, and the tests
// compare it to "" through toStdString so that a failure prints the message. sampleBook mixes row
// styles, cell formats, widths and a merge, and most checks read back its first sheet. Other tests
// cover the number text inside the XML, the library loaded only when first needed, writes that
// fail under setWriteFailureBelow, removal of leftover temporary files and refusals that give
// their reason.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Sets only the font size; every other field keeps CellFormat's default.
CellFormat sized(double points) {
    CellFormat f;
    f.fontSize = points;
    return f;
}

// Bold, a fill and a two-decimal number format together. It is applied to E4, whose row 4 also has
// its own height.
CellFormat boldFilled() {
    CellFormat f;
    f.bold = true;
    f.fill = QColor(0xFE, 0xEE, 0xA3);
    f.numberFormat = QStringLiteral("0.00");
    return f;
}

// Sheet "16" has a bold row 1, a filled row 3, a taller row 4, widths for columns A and B, and a
// merge. The second sheet keeps only C5, because its empty text at A1 is dropped.
Workbook sampleBook() {
    Workbook b;
    Sheet& sh = b.sheets.emplace_back();
    sh.name = QStringLiteral("16");
    // Widths are keyed by column number: 1 is A at 16 and 2 is B at 30, as the widths check reads
    // them back.
    sh.columnWidths = {{1, 16}, {2, 30}};
    sh.rows[1].bold = true;
    sh.rows[3].fill = QColor(0xFE, 0xF5, 0xD3);
    sh.rows[4].height = 30;
    sh.set(1, 1, s("菜肴名称"));
    sh.set(1, 2, s("配料"));
    sh.set(2, 2, s("大米"));
    sh.set(2, 3, 52.5);
    // "0.4" is text, and it must stay a string in the file even though it looks like a number.
    sh.set(2, 4, QStringLiteral("0.4"), sized(11));
    sh.set(3, 2, s("合计"));
    sh.set(3, 3, 0.0);
    // A2 is set after the cells of row 3, so cells added out of row order are covered too.
    sh.set(2, 1, s("米饭"), sized(11));
    sh.set(4, 5, 3.0, boldFilled());
    // {2, 1, 3, 1} covers rows 2 to 3 of column 1 and reads back as "A2:A3".
    sh.merges.push_back({2, 1, 3, 1});
    Sheet& second = b.sheets.emplace_back();
    second.name = s("第二页");
    second.set(1, 1, QString());  // an empty text leaves the cell empty
    second.set(5, 3, -1.25);
    return b;
}

TEST(XlsxWriter, ValuesTypesMergesFillsAndWidthsReadBackByOpenpyxl) {
    TestFolder tf;
    const QString path = tf.path(QStringLiteral("book.xlsx"));
    ASSERT_EQ(writeXlsx(sampleBook(), path).toStdString(), "");

    const QJsonObject book = ReadWithOpenpyxl(path);
    const QJsonArray sheets = book.value("sheets").toArray();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].toObject().value("name").toString(), QStringLiteral("16"));
    EXPECT_EQ(sheets[1].toObject().value("name").toString(), s("第二页"));

    const QJsonObject sh = SheetNamed(book, QStringLiteral("16"));
    const QJsonObject cells = sh.value("cells").toObject();
    auto cell = [&](const char* a) { return cells.value(QLatin1String(a)).toObject(); };

    // Each case gives the cell type as openpyxl reports it ("s" for text, "n" for a number) and
    // the value.
    struct Case {
        const char* addr;
        const char* type;
        QJsonValue value;
    } cases[] = {
        {"A1", "s", s("菜肴名称")}, {"B2", "s", s("大米")}, {"C2", "n", 52.5},      {"D2", "s", "0.4"},
        {"B3", "s", s("合计")},     {"C3", "n", 0},         {"A2", "s", s("米饭")}, {"E4", "n", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cell(c.addr).value("t").toString(), QLatin1String(c.type)) << c.addr;
        EXPECT_EQ(cell(c.addr).value("v"), c.value) << c.addr;
    }

    EXPECT_EQ(sh.value("merges").toArray(), QJsonArray{"A2:A3"});
    // Row 1 bold covers the cells written into it; row 3's colour likewise.
    EXPECT_TRUE(cell("A1").value("bold").toBool());
    EXPECT_TRUE(cell("B1").value("bold").toBool());
    // Row 2 has no row style, so B2 is not bold.
    EXPECT_FALSE(cell("B2").value("bold").toBool());
    EXPECT_EQ(cell("B3").value("fill").toString(), QStringLiteral("FEF5D3"));
    EXPECT_EQ(cell("C3").value("fill").toString(), QStringLiteral("FEF5D3"));
    // An empty string means the cell has no fill.
    EXPECT_EQ(cell("B2").value("fill").toString(), QString());
    EXPECT_EQ(sh.value("rows").toObject().value("3").toObject().value("fill").toString(),
              QStringLiteral("FEF5D3"));
    EXPECT_TRUE(sh.value("rows").toObject().value("1").toObject().value("bold").toBool());
    EXPECT_DOUBLE_EQ(sh.value("rows").toObject().value("4").toObject().value("height").toDouble(), 30);
    // A cell's own look.
    EXPECT_EQ(cell("E4").value("fill").toString(), QStringLiteral("FEEEA3"));
    EXPECT_TRUE(cell("E4").value("bold").toBool());
    EXPECT_DOUBLE_EQ(cell("D2").value("size").toDouble(), 11);
    EXPECT_DOUBLE_EQ(cell("A2").value("size").toDouble(), 11);
    // Widths are stored with the font's padding added (16 -> 16.71).
    const QJsonObject widths = sh.value("widths").toObject();
    EXPECT_NEAR(widths.value("A").toDouble(), 16, 0.72);
    EXPECT_NEAR(widths.value("B").toDouble(), 30, 0.72);

    const QJsonObject second = SheetNamed(book, s("第二页")).value("cells").toObject();
    // The empty text left no cell behind, so the key is absent.
    EXPECT_FALSE(second.contains("A1"));
    EXPECT_EQ(second.value("C5").toObject().value("v").toDouble(), -1.25);
}

// The file holds each number as the program shows it, not the 16-digit
// neighbour a reader would show (82.09999999999999); it stays a number.
TEST(XlsxWriter, NumbersLandInTheFileAtFifteenDigits) {
    TestFolder tf;
    const QString path = tf.path(QStringLiteral("numbers.xlsx"));
    Workbook b;
    Sheet& sh = b.sheets.emplace_back();
    // 0.1 + 0.2 is 0.30000000000000004 as a double. At 15 significant digits it prints as 0.3, and
    // that is the text the XML must hold.
    const double values[] = {82.1, 0.1 + 0.2, 1E-10, 123456.7, -3.3};
    for (int i = 0; i < 5; ++i) sh.set(i + 1, 1, values[i]);
    sh.set(6, 1, s("大豆"));
    ASSERT_EQ(writeXlsx(b, path).toStdString(), "");
    // Reads the sheet XML straight from the zip and prints the text of every <v> element. This
    // skips openpyxl's parsing of numbers, so the stored text itself is compared.
    const QByteArray raw = RunOpenpyxl(
        path, QStringLiteral("import zipfile, re\n"
                             "print(' '.join(re.findall(r'<v>([^<]*)</v>', "
                             "zipfile.ZipFile(path).read('xl/worksheets/sheet1.xml').decode())))"));
    // A6 holds text, so its <v> is a shared-string index and not a number. The only string gives
    // 0.
    EXPECT_EQ(raw.trimmed().toStdString(), "82.1 0.3 1E-10 123456.7 -3.3 0");
    const QJsonObject cells = ReadWithOpenpyxl(path).value("sheets").toArray()[0].toObject().value("cells").toObject();
    EXPECT_EQ(cells.value("A1").toObject().value("t").toString(), QStringLiteral("n"));
    EXPECT_EQ(cells.value("A6").toObject().value("v").toString(), s("大豆"));
}

// The library (and the cryptography library it brings) is opened at the
// first workbook, not loaded with the program.
TEST(XlsxWriter, TheLibraryIsOpenedAtTheFirstWorkbookNotAtStart) {
    // The list must contain Qt Core. Otherwise an empty or unreadable list would pass the check on
    // libxlsxwriter below without showing anything.
    const QStringList atStart = librariesLoadedAtStart();
    ASSERT_TRUE(atStart.contains(QStringLiteral("libQt6Core.so.6"))) << atStart.join(' ').toStdString();
    EXPECT_FALSE(atStart.join(' ').contains(QStringLiteral("libxlsxwriter"))) << atStart.join(' ').toStdString();
    TestFolder tf;
    ASSERT_EQ(writeXlsx(sampleBook(), tf.path(QStringLiteral("first.xlsx"))).toStdString(), "");
    EXPECT_TRUE(libraryMapped("libxlsxwriter"));
}

TEST(XlsxWriter, ANumberInTheTopLeftOfAMergeStaysANumber) {
    TestFolder tf;
    Workbook b;
    Sheet& sh = b.sheets.emplace_back();
    sh.name = QStringLiteral("S");
    // {1, 1, 1, 3} merges A1:C1. Writing the number after the merge is declared checks that it
    // keeps type "n" and the value 7.
    sh.merges.push_back({1, 1, 1, 3});
    sh.set(1, 1, 7.0);
    const QString path = tf.path(QStringLiteral("m.xlsx"));
    ASSERT_EQ(writeXlsx(b, path).toStdString(), "");
    const QJsonObject c =
        ReadWithOpenpyxl(path).value("sheets").toArray()[0].toObject().value("cells").toObject();
    EXPECT_EQ(c.value("A1").toObject().value("t").toString(), QStringLiteral("n"));
    EXPECT_EQ(c.value("A1").toObject().value("v").toDouble(), 7);
}

TEST(XlsxWriter, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TestFolder tf;
    const QString folder = tf.mkdir(QStringLiteral("out"));
    const QString path = folder + QStringLiteral("/book.xlsx");
    tf.write(QStringLiteral("out/book.xlsx"), "the old file");

    // Writes below folder fail until the reset right after the call, so the second write further
    // down succeeds.
    setWriteFailureBelow(folder);
    const QString why = writeXlsx(sampleBook(), path);
    setWriteFailureBelow({});
    EXPECT_TRUE(why.contains(s("磁盘已满"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("book.xlsx"))) << why.toStdString();
    EXPECT_EQ(tf.read(QStringLiteral("out/book.xlsx")), QByteArray("the old file"));
    // Only book.xlsx is listed, hidden files included, so the temporary file the writer used was
    // removed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("book.xlsx")});

    // Written for real the next time, over the old file.
    ASSERT_EQ(writeXlsx(sampleBook(), path).toStdString(), "");
    // "PK" starts every zip file, so the old text has been replaced by a workbook.
    EXPECT_TRUE(tf.read(QStringLiteral("out/book.xlsx")).startsWith("PK"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("book.xlsx")});
}

// The next write removes what a killed one left and nothing else: the
// user's hidden files keep their place, however close their names.
TEST(XlsxWriter, TheNextWriteIntoAFolderRemovesOnlyWhatAKilledOneLeft) {
    TestFolder tf;
    const QString folder = tf.mkdir(QStringLiteral("out"));
    // Writes a file into out/ and gives it read and write permission for the owner only.
    auto plant = [&](const QString& name) {
        tf.write(QStringLiteral("out/") + name, "part of a workbook");
        QFile::setPermissions(folder + u'/' + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    // A kill leaves the writer's temporary file, made for any workbook.
    plant(s(".导出.xlsx.~sotra-Ab3dE9"));
    plant(s(".周一.XLSX.~sotra-zZ9yY8"));
    // The user's own: private hidden files of the old temporary look.
    plant(s(".预算.xlsx.backup"));
    plant(s(".导出.xlsx.Ab3dE9"));
    // Not the writer's: another kind of file, not hidden, a link.
    plant(s(".导出.xls.~sotra-Ab3dE9"));
    plant(s("导出.xlsx.~sotra-Ab3dE9"));
    tf.write(QStringLiteral("elsewhere"), "someone's file");
    // A symbolic link whose name has the writer's temporary shape but points outside the folder.
    // The link must stay, and its target must keep its text.
    ASSERT_TRUE(QFile::link(tf.path(QStringLiteral("elsewhere")), folder + s("/.link.xlsx.~sotra-Qq1wW2")));

    ASSERT_EQ(writeXlsx(sampleBook(), folder + s("/导出.xlsx")).toStdString(), "");
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.sort();
    // Of the planted files, only the two hidden ones ending in .xlsx or .XLSX followed by
    // ".~sotra-" are gone. So the removal ignores the case of the extension and is not tied to the
    // name being written now.
    QStringList expected{s(".link.xlsx.~sotra-Qq1wW2"), s(".预算.xlsx.backup"), s(".导出.xlsx.Ab3dE9"),
                         s(".导出.xls.~sotra-Ab3dE9"), s("导出.xlsx"), s("导出.xlsx.~sotra-Ab3dE9")};
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(tf.read(QStringLiteral("elsewhere")), QByteArray("someone's file"));
}

TEST(XlsxWriter, RefusalsSayWhy) {
    TestFolder tf;
    tf.write(QStringLiteral("plain"), "a file, not a folder");
    Workbook badName;
    badName.sheets.emplace_back().name = QStringLiteral("a[1]");
    Workbook tooFar;
    // Row 1048577 is one past the last row an .xlsx sheet can have.
    tooFar.sheets.emplace_back().set(1048577, 1, 1.0);

    struct Case {
        const char* what;
        Workbook book;
        QString path;
        const char* says;
    } cases[] = {
        {"no such folder", sampleBook(), tf.path(QStringLiteral("missing/b.xlsx")), "文件夹不存在"},
        {"parent is a file", sampleBook(), tf.path(QStringLiteral("plain/b.xlsx")), "文件夹不存在"},
        {"target is a folder", sampleBook(), tf.mkdir(QStringLiteral("dir.xlsx")), "文件夹"},
        {"sheet name Excel refuses", badName, tf.path(QStringLiteral("b1.xlsx")), "a[1]"},
        {"row beyond the sheet", tooFar, tf.path(QStringLiteral("b2.xlsx")), "没有写成"},
    };
    for (const Case& c : cases) {
        const QString why = writeXlsx(c.book, c.path);
        // Each message must contain its fragment. For the bad sheet name that fragment is the name
        // itself.
        EXPECT_TRUE(why.contains(s(c.says))) << c.what << ": " << why.toStdString();
    }
    EXPECT_FALSE(QFile::exists(tf.path(QStringLiteral("b1.xlsx"))));
    EXPECT_FALSE(QFile::exists(tf.path(QStringLiteral("b2.xlsx"))));
    // No hidden file starting with ".b" is left in the root, so refused writes leave no temporary
    // file behind either.
    EXPECT_EQ(QDir(tf.root()).entryList({QStringLiteral(".b*")}, QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace
