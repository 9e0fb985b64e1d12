/*
 * Turns an .xlsx or .xls file into sheets of non-empty cells, or into an error message. Every
 * check throws Refused, and guarded() turns that (or an allocation failure) into a SpreadsheetRead
 * carrying only the reason. An .xlsx is read in this process: Package checks and indexes the zip,
 * then relationships lead from the package root to the workbook part, its sheets, the shared
 * strings and each worksheet. An .xls is read by FreeXL in a forked child with processor, memory
 * and wall-time limits, and its result comes back serialized through a pipe and is checked again
 * when unpacked. ReadXls waits for the child blocking; WorkbookRead waits through socket notifiers
 * and a timer and emits finished.
 */
#include "reports/SpreadsheetReader.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

namespace {

// Thrown by refuse() from any depth of a read; in this file only guarded() catches it.
struct Refused {
    QString why;
};

[[noreturn]] void refuse(const QString& why) {
    throw Refused{why};
}

// Only error is set here; every other field keeps its default.
SpreadsheetRead refused(const QString& why) {
    SpreadsheetRead r;
    r.error = why;
    return r;
}

// A compound document by its first bytes, whatever the name says.
bool isXlsFile(const QString& path) {
    // A file that cannot be opened, or is shorter than 8 bytes, does not match.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(8) == QByteArray::fromHex("d0cf11e0a1b11ae1");
}

// A plain file within the file bound; links are followed only to a plain file.
void checkFile(const QString& path) {
    const QFileInfo fi(path);
    // QFileInfo follows links, so a link pointing at nothing fails here as missing, and the size
    // checked below is the target's.
    if (!fi.exists()) refuse(QStringLiteral("no such file"));
    if (!fi.isFile()) refuse(QStringLiteral("not a plain file"));
    if (fi.size() > kMaxSpreadsheetFileBytes) refuse(QStringLiteral("file too large"));
}

// --- .xlsx: the zip ------------------------------------------------------------

struct Entry {
    // Lets read() go straight back to the entry without walking the directory again.
    unz64_file_pos pos{};
    quint64 size = 0;  // inflated, as the central directory says
};

// The end record of the central directory must close the file: a file cut
// short or grown at its end is not the package it claims to be.
void checkZipEnd(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) refuse(QStringLiteral("cannot open the file"));
    const qint64 size = f.size();
    // The end record is 22 bytes plus a comment of at most 0xFFFF bytes, so it lies within the
    // last 22 + 65535 bytes; a 100-byte file is read whole, and one under 22 bytes cannot hold the
    // record.
    const qint64 tail = std::min<qint64>(size, 22 + 0xFFFF);
    if (tail < 22 || !f.seek(size - tail)) refuse(QStringLiteral("not a zip file"));
    const QByteArray bytes = f.read(tail);
    // The signature nearest the end is taken, since the record is the last thing in the file.
    const qsizetype at = bytes.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (at < 0 || at + 22 > bytes.size()) refuse(QStringLiteral("no end of central directory"));
    // The comment length is the record's last two bytes, little-endian. E.g. with the record at
    // 100 in a 127-byte tail and length bytes 05 00: 100 + 22 + 5 = 127, so the comment ends
    // exactly at the end of the file and the check passes.
    const int comment = quint8(bytes[at + 20]) | (quint8(bytes[at + 21]) << 8);
    if (at + 22 + comment != bytes.size())
        refuse(QStringLiteral("the zip does not end where its directory says"));
}

class Package {
public:
    // Walks the whole central directory once, refusing the package at the first bad entry. It
    // keeps each entry's position and declared size under its lower-cased name, so lookups ignore
    // case and two names that differ only in case are refused as duplicates.
    explicit Package(const QString& path) {
        // Runs before minizip opens the file, so minizip only ever sees a file whose end record
        // closes it.
        checkZipEnd(path);
        zip_ = unzOpen64(QFile::encodeName(path).constData());
        if (!zip_) refuse(QStringLiteral("not a zip file, or its central directory is damaged"));
        unz_global_info64 gi{};
        if (unzGetGlobalInfo64(zip_, &gi) != UNZ_OK) refuse(QStringLiteral("unreadable central directory"));
        // The declared count is bounded before the walk and compared with what the walk found
        // after it.
        if (gi.number_entry > quint64(kMaxXlsxEntries)) refuse(QStringLiteral("too many entries"));
        int rc = unzGoToFirstFile(zip_);
        while (rc == UNZ_OK) {
            unz_file_info64 info{};
            char name[512];
            // A name that does not fit the buffer is refused rather than read cut short.
            if (unzGetCurrentFileInfo64(zip_, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
                info.size_filename >= sizeof name)
                refuse(QStringLiteral("unreadable entry name"));
            const QString n = QString::fromUtf8(name, int(info.size_filename));
            checkEntryName(n);
            // Bit 0 of the zip general purpose flag marks an encrypted entry.
            if (info.flag & 1) refuse(QStringLiteral("encrypted entry ") + n);
            // Only stored (method 0) and deflated entries are read.
            if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
                refuse(QStringLiteral("unknown compression of ") + n);
            const QString key = n.toLower();
            if (entries_.contains(key)) refuse(QStringLiteral("entry twice: ") + n);
            Entry e;
            e.size = info.uncompressed_size;
            if (unzGetFilePos64(zip_, &e.pos) != UNZ_OK) refuse(QStringLiteral("unreadable entry ") + n);
            entries_.insert(key, e);
            rc = unzGoToNextFile(zip_);
        }
        if (rc != UNZ_END_OF_LIST_OF_FILE) refuse(QStringLiteral("damaged central directory"));
        // A directory that lists more or fewer entries than its end record declares is refused.
        if (entries_.size() != qsizetype(gi.number_entry))
            refuse(QStringLiteral("entry count does not match"));
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Case-insensitive, as the index is.
    bool has(const QString& name) const { return entries_.contains(name.toLower()); }

    // The whole entry, inflated, no more than the central directory declares
    // and within the bounds; a CRC that does not match refuses it.
    QByteArray read(const QString& name) {
        const auto it = entries_.constFind(name.toLower());
        if (it == entries_.constEnd()) refuse(QStringLiteral("missing entry ") + name);
        const quint64 size = it->size;
        if (size > quint64(kMaxXlsxEntryBytes)) refuse(QStringLiteral("entry too large: ") + name);
        // total_ adds up the declared sizes of every read() on this package, charged before
        // inflating, so reading one entry twice counts it twice.
        if (total_ + qint64(size) > kMaxXlsxTotalBytes) refuse(QStringLiteral("workbook too large"));
        total_ += qint64(size);
        unz64_file_pos pos = it->pos;
        if (unzGoToFilePos64(zip_, &pos) != UNZ_OK || unzOpenCurrentFile(zip_) != UNZ_OK)
            refuse(QStringLiteral("unreadable entry ") + name);
        // Allocated to the declared size up front; the two bounds above limit it.
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        qint64 got = 0;
        int rc = 1;
        while (got < qint64(size)) {
            // At most 1 MiB per call; unzReadCurrentFile takes an unsigned count.
            const unsigned chunk = unsigned(std::min<qint64>(qint64(size) - got, 1 << 20));
            rc = unzReadCurrentFile(zip_, bytes.data() + got, chunk);
            // 0 means the entry ended and a negative value means an error; either one stops the
            // loop, possibly short of the declared size.
            if (rc <= 0) break;
            got += rc;
        }
        // One byte more than declared means the entry inflates past its size.
        char extra = 0;
        // After an error the probe is skipped and rc itself makes `more` non-zero; otherwise a
        // read past the declared size must return 0.
        const int more = rc < 0 ? rc : unzReadCurrentFile(zip_, &extra, 1);
        // Closing is where minizip compares the CRC of a fully read entry, so its result is
        // checked along with the rest.
        const int closed = unzCloseCurrentFile(zip_);
        if (rc < 0 || more != 0 || got != qint64(size) || closed != UNZ_OK)
            refuse(QStringLiteral("damaged entry ") + name);
        return bytes;
    }

private:
    // Names of the parts of a workbook package: relative, inside its folders.
    static void checkEntryName(const QString& n) {
        // E.g. xl/worksheets/sheet1.xml passes. xl/../x, /xl/a, xl//a and readme.txt are refused.
        // A trailing slash (a folder entry such as xl/) passes, because only the last part may be
        // empty.
        if (n.isEmpty() || n.startsWith(u'/') || n.contains(u'\\') || n.contains(QChar(0)))
            refuse(QStringLiteral("bad entry name ") + n);
        const QStringList parts = n.split(u'/');
        for (int i = 0; i < parts.size(); ++i) {
            const QString& p = parts[i];
            if (p == u".." || p == u"." || (p.isEmpty() && i != parts.size() - 1))
                refuse(QStringLiteral("bad entry name ") + n);
        }
        static const QStringList folders{QStringLiteral("xl/"), QStringLiteral("_rels/"),
                                         QStringLiteral("docProps/"), QStringLiteral("customXml/")};
        // [Content_Types].xml is the one name allowed outside the listed folders.
        if (n.compare(QLatin1String("[Content_Types].xml"), Qt::CaseInsensitive) == 0) return;
        for (const QString& f : folders)
            if (n.startsWith(f, Qt::CaseInsensitive)) return;
        refuse(QStringLiteral("entry outside a workbook: ") + n);
    }

    // Closed by a member of its own, so a package refused while its
    // constructor still runs is closed too.
    struct ZipHandle {
        unzFile file = nullptr;
        ZipHandle& operator=(unzFile f) {
            file = f;
            return *this;
        }
        // Converts back to unzFile so zip_ can be handed straight to minizip calls.
        operator unzFile() const { return file; }
        ~ZipHandle() {
            if (file) unzClose(file);
        }
    } zip_;
    // Keyed by lower-cased entry name.
    QHash<QString, Entry> entries_;
    // Declared bytes handed out by read() so far, checked against kMaxXlsxTotalBytes.
    qint64 total_ = 0;
};

// --- .xlsx: the XML ------------------------------------------------------------

// Next token; a DTD, an entity reference or malformed XML refuses the part.
QXmlStreamReader::TokenType next(QXmlStreamReader& x, const QString& part) {
    // Each part's reader takes its tokens through here, so a DTD or entity reference anywhere
    // refuses the whole part.
    const auto t = x.readNext();
    if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
        refuse(QStringLiteral("DTD or entity in ") + part);
    if (t == QXmlStreamReader::Invalid)
        refuse(QStringLiteral("malformed XML in ") + part + QStringLiteral(": ") + x.errorString());
    return t;
}

// The text inside the current element up to its end, with the text of
// `keep` elements only (all text when empty); phonetic runs are left out.
QString textUntilEnd(QXmlStreamReader& x, const QString& part, QStringView keep) {
    // Called just after a StartElement. depth counts that element as 1, and the loop stops on its
    // matching EndElement, leaving the reader there. E.g. for
    // <si><t>東</t><rPh><t>ひ</t></rPh><t>京</t></si> with keep "t", the result is 東京: the rPh text
    // sits inside a t, but inPhonetic is 1 there.
    QString out;
    int depth = 1;
    int inKeep = 0;
    int inPhonetic = 0;
    while (depth > 0) {
        switch (next(x, part)) {
            case QXmlStreamReader::StartElement:
                ++depth;
                if (x.name() == keep) ++inKeep;
                if (x.name() == u"rPh") ++inPhonetic;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                if (x.name() == keep) --inKeep;
                if (x.name() == u"rPh") --inPhonetic;
                break;
            case QXmlStreamReader::Characters:
                if ((keep.isEmpty() || inKeep > 0) && inPhonetic == 0) out += x.text();
                break;
            case QXmlStreamReader::EndDocument:
                refuse(QStringLiteral("unexpected end of ") + part);
            default:
                break;
        }
    }
    return out;
}

struct Relationship {
    QString type;  // last segment of the type URI ("worksheet", "sharedStrings", ...)
    QString target;
    // Set for TargetMode External; resolveTarget refuses such a relationship.
    bool external = false;
};

QHash<QString, Relationship> readRelationships(Package& zip, const QString& part) {
    // Maps each relationship's Id to its type and target; a later Relationship with the same Id
    // replaces the earlier one, as QHash::insert does.
    QHash<QString, Relationship> out;
    const QByteArray bytes = zip.read(part);
    QXmlStreamReader x(bytes);
    while (next(x, part) != QXmlStreamReader::EndDocument) {
        if (x.tokenType() != QXmlStreamReader::StartElement || x.name() != u"Relationship") continue;
        const auto a = x.attributes();
        Relationship r;
        // E.g. a Type ending in /relationships/worksheet gives "worksheet".
        r.type = a.value(QLatin1String("Type")).toString().section(u'/', -1);
        r.target = a.value(QLatin1String("Target")).toString();
        r.external =
            a.value(QLatin1String("TargetMode")).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0;
        // Bounds the number of relationships kept, with the same limit as the package's entries.
        if (out.size() >= kMaxXlsxEntries) refuse(QStringLiteral("too many relationships"));
        out.insert(a.value(QLatin1String("Id")).toString(), r);
    }
    return out;
}

// The entry a relationship of `sourceFolder` ("xl/") leads to; ".." steps up
// a folder, and a target that would leave the package is refused.
QString resolveTarget(const QString& sourceFolder, const Relationship& r) {
    if (r.external) refuse(QStringLiteral("external part ") + r.target);
    QString t = r.target;
    if (t.isEmpty() || t.contains(u'\\') || t.contains(u':')) refuse(QStringLiteral("bad part name ") + t);
    // From xl/, the target worksheets/sheet1.xml gives xl/worksheets/sheet1.xml;
    // ../customXml/item1.xml gives customXml/item1.xml; /xl/styles.xml is taken from the package
    // root; ../../a is refused when the second .. finds no folder left.
    const QString full = t.startsWith(u'/') ? t.mid(1) : sourceFolder + t;
    QStringList parts;
    for (const QString& p : full.split(u'/', Qt::SkipEmptyParts)) {
        if (p == u"..") {
            if (parts.isEmpty()) refuse(QStringLiteral("part outside the package: ") + t);
            parts.removeLast();
        } else if (p != u".") {
            parts << p;
        }
    }
    if (parts.isEmpty()) refuse(QStringLiteral("bad part name ") + t);
    return parts.join(u'/');
}

// E.g. xl/workbook.xml gives xl/, and workbook.xml gives an empty folder.
QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// E.g. xl/workbook.xml gives xl/_rels/workbook.xml.rels.
QString relsOf(const QString& part) {
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) +
           QStringLiteral(".rels");
}

// "B12" -> row 12, column 2.
bool parseAddress(QStringView ref, int& row, int& col) {
    qsizetype i = 0;
    qint64 c = 0;
    // Only capital letters count, and at most three (ZZZ is 18278). A fourth letter is not a
    // digit, so i stops short of the end and the address fails; the eight-digit cap works the same
    // way, so neither number can overflow. E.g. AB7 gives column 1 × 26 + 2 = 28 and row 7.
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && i < 3)
        c = c * 26 + (ref[i++].unicode() - 'A' + 1);
    // Digits alone, or letters alone, are no address.
    if (i == 0 || i == ref.size()) return false;
    qint64 r = 0;
    const qsizetype digits = i;
    while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9' && i - digits < 8)
        r = r * 10 + (ref[i++].unicode() - '0');
    // Row 0 (as in A0) fails, as does a row or column past the sheet limits.
    if (i != ref.size() || r < 1 || r > kMaxSpreadsheetRow || c > kMaxSpreadsheetColumn) return false;
    row = int(r);
    col = int(c);
    return true;
}

double parseNumber(QStringView text, const QString& part) {
    bool ok = false;
    // The C locale always reads "." as the decimal point, whatever the user's locale.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v)) refuse(QStringLiteral("bad number in ") + part);
    return v;
}

// Item k of the result is the k-th si element, which is what an "s" cell's index refers to; each
// item is the text of its t runs without the phonetic runs.
std::vector<QString> readSharedStrings(Package& zip, const QString& part) {
    std::vector<QString> out;
    const QByteArray bytes = zip.read(part);
    QXmlStreamReader x(bytes);
    while (next(x, part) != QXmlStreamReader::EndDocument) {
        if (x.tokenType() != QXmlStreamReader::StartElement || x.name() != u"si") continue;
        if (qint64(out.size()) >= kMaxSharedStrings) refuse(QStringLiteral("too many shared strings"));
        out.push_back(textUntilEnd(x, part, u"t"));
    }
    return out;
}

// Rows and cells without r take the next number: a row after row 5 is 6, and a cell after column 3
// is column 4. An r sets the position, and later unnumbered cells count on from it. E.g. <row
// r="3"><c r="B3"/><c/></row> gives B3 and then C3. cellCount runs across all sheets of the
// workbook.
void readWorksheet(Package& zip, const QString& part, const std::vector<QString>& strings, Sheet& sheet,
                   qint64& cellCount) {
    const QByteArray bytes = zip.read(part);
    QXmlStreamReader x(bytes);
    int row = 0;
    int col = 0;
    while (next(x, part) != QXmlStreamReader::EndDocument) {
        if (x.tokenType() != QXmlStreamReader::StartElement) continue;
        if (x.name() == u"row") {
            const auto r = x.attributes().value(QLatin1String("r"));
            // An unnumbered row follows whichever row number came before, even one set by a cell's
            // address.
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                row = r.toInt(&ok);
                if (!ok || row < 1 || row > kMaxSpreadsheetRow) refuse(QStringLiteral("bad row in ") + part);
            }
            col = 0;
            continue;
        }
        if (x.name() != u"c") continue;
        const auto a = x.attributes();
        const auto ref = a.value(QLatin1String("r"));
        if (ref.isEmpty()) {
            // An unnumbered cell needs a row before it to take its row number from.
            if (row < 1) refuse(QStringLiteral("cell outside a row in ") + part);
            if (++col > kMaxSpreadsheetColumn) refuse(QStringLiteral("bad cell in ") + part);
        } else {
            int r = 0;
            if (!parseAddress(ref, r, col)) refuse(QStringLiteral("bad cell address in ") + part);
            row = r;
        }
        const QString type = a.value(QLatin1String("t")).toString();
        // The value element (or the inline string) up to the cell's end.
        QString v;
        QString inline_;
        bool hasV = false;
        bool hasInline = false;
        int depth = 1;
        while (depth > 0) {
            switch (next(x, part)) {
                case QXmlStreamReader::StartElement:
                    if (depth == 1 && x.name() == u"v") {
                        v = textUntilEnd(x, part, {});
                        hasV = true;
                    } else if (depth == 1 && x.name() == u"is") {
                        inline_ = textUntilEnd(x, part, u"t");
                        hasInline = true;
                    } else {
                        // Not raised for v or is, because textUntilEnd consumes their end element
                        // itself.
                        ++depth;
                    }
                    break;
                case QXmlStreamReader::EndElement:
                    --depth;
                    break;
                case QXmlStreamReader::EndDocument:
                    refuse(QStringLiteral("unexpected end of ") + part);
                default:
                    break;
            }
        }
        CellValue value;
        // inlineStr takes the is text and ignores v. Other types need a v: a cell without one is
        // skipped, and so is a numeric cell whose v is blank.
        if (type == u"inlineStr") {
            if (hasInline) value = inline_;
        } else if (!hasV) {
            continue;
        } else if (type == u"s") {
            bool ok = false;
            // The index must be an integer within the shared string list; with no shared strings
            // part, every "s" cell is refused.
            const qlonglong k = QStringView(v).trimmed().toLongLong(&ok);
            if (!ok || k < 0 || k >= qlonglong(strings.size()))
                refuse(QStringLiteral("bad shared string in ") + part);
            value = strings[size_t(k)];
        } else if (type == u"str" || type == u"e" || type == u"d") {
            value = v;
        } else if (type.isEmpty() || type == u"n" || type == u"b") {
            if (v.trimmed().isEmpty()) continue;
            value = parseNumber(v, part);
        } else {
            refuse(QStringLiteral("unknown cell type in ") + part);
        }
        // Only an inlineStr cell without is reaches here empty; an empty string is still a cell.
        if (std::holds_alternative<std::monostate>(value)) continue;
        // kMaxSpreadsheetCells therefore bounds the whole workbook, not each sheet.
        if (++cellCount > kMaxSpreadsheetCells) refuse(QStringLiteral("too many cells"));
        sheet.set(row, col, std::move(value));
    }
}

// Order: the package, its relationships, the workbook part and its relationships, the workbook's
// sheet list, the shared strings, then each worksheet in the workbook's order.
SpreadsheetRead readXlsx(const QString& path) {
    checkFile(path);
    Package zip(path);
    if (!zip.has(QStringLiteral("[Content_Types].xml")))
        refuse(QStringLiteral("missing entry [Content_Types].xml"));

    // The workbook part, as the package's relationships name it.
    QString workbook;
    for (const Relationship& r : readRelationships(zip, QStringLiteral("_rels/.rels")))
        if (r.type == u"officeDocument") workbook = resolveTarget(QString(), r);
    if (workbook.isEmpty()) refuse(QStringLiteral("no workbook part"));
    const QString folder = folderOf(workbook);
    // The workbook's own relationships name its sheets and its shared strings part.
    const QHash<QString, Relationship> rels = readRelationships(zip, relsOf(workbook));

    struct SheetRef {
        QString name;
        QString part;
    };
    std::vector<SheetRef> refs;
    int active = 0;
    {
        const QByteArray bytes = zip.read(workbook);
        QXmlStreamReader x(bytes);
        while (next(x, workbook) != QXmlStreamReader::EndDocument) {
            if (x.tokenType() != QXmlStreamReader::StartElement) continue;
            const auto a = x.attributes();
            if (x.name() == u"workbookView") {
                const auto tab = a.value(QLatin1String("activeTab"));
                // activeTab counts from 0; text that toInt cannot read gives 0, and a value out of
                // range is reset to 0 below.
                if (!tab.isEmpty()) active = tab.toInt();
            } else if (x.name() == u"sheet") {
                QString id;
                for (const QXmlStreamAttribute& at : a)
                    if (at.name() == u"id" && !at.namespaceUri().isEmpty()) id = at.value().toString();
                const auto it = rels.constFind(id);
                if (it == rels.constEnd() || it->type != u"worksheet")
                    refuse(QStringLiteral("sheet without its part: ") +
                           a.value(QLatin1String("name")).toString());
                if (int(refs.size()) >= kMaxSpreadsheetSheets) refuse(QStringLiteral("too many sheets"));
                refs.push_back({a.value(QLatin1String("name")).toString(), resolveTarget(folder, *it)});
            }
        }
    }
    if (refs.empty()) refuse(QStringLiteral("no sheets"));

    std::vector<QString> strings;
    // Without a sharedStrings relationship the list stays empty.
    for (const Relationship& r : rels)
        if (r.type == u"sharedStrings") strings = readSharedStrings(zip, resolveTarget(folder, r));

    SpreadsheetRead out;
    qint64 cells = 0;
    for (const SheetRef& ref : refs) {
        Sheet s;
        s.name = ref.name;
        readWorksheet(zip, ref.part, strings, s, cells);
        out.sheets.push_back(std::move(s));
    }
    out.activeSheet = active >= 0 && active < int(out.sheets.size()) ? active : 0;
    out.ok = true;
    return out;
}

// --- .xls ------------------------------------------------------------------------

struct XlsHandle {
    // Closes the FreeXL handle on every way out of its scope, including a refusal thrown midway.
    const void* h = nullptr;
    ~XlsHandle() {
        if (h) freexl_close(h);
    }
};

// Runs in the child. Progress is given in whole percent of all sheets' rows together, and is
// reported only when it changes.
SpreadsheetRead readXls(const QString& path, const std::function<void(int)>& progress) {
    checkFile(path);
    const QByteArray name = QFile::encodeName(path);
    // The sheets' dimensions first, from a pass that loads no cells: FreeXL
    // makes room for every cell of a sheet's dimensions when it loads one.
    qint64 totalRows = 0;
    {
        XlsHandle info;
        if (freexl_open_info(name.constData(), &info.h) != FREEXL_OK)
            refuse(QStringLiteral("not a readable .xls file"));
        unsigned count = 0;
        if (freexl_get_info(info.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count < 1)
            refuse(QStringLiteral("no sheets"));
        if (count > unsigned(kMaxSpreadsheetSheets)) refuse(QStringLiteral("too many sheets"));
        qint64 cellSlots = 0;
        totalRows = 0;
        // E.g. two sheets of 1000 × 20 and 500 × 256 make 20000 + 128000 = 148000 slots against
        // kMaxXlsCellSlots.
        for (unsigned k = 0; k < count; ++k) {
            unsigned rows = 0;
            unsigned short cols = 0;
            if (freexl_select_active_worksheet(info.h, (unsigned short)k) != FREEXL_OK ||
                freexl_worksheet_dimensions(info.h, &rows, &cols) != FREEXL_OK)
                refuse(QStringLiteral("unreadable sheet dimensions"));
            // Multiplied in 64 bits, since a row count near 2^32 times up to 65535 columns
            // overflows 32.
            cellSlots += qint64(rows) * cols;
            totalRows += rows;
            if (cellSlots > kMaxXlsCellSlots) refuse(QStringLiteral("sheet too large"));
        }
    }
    XlsHandle book;
    if (freexl_open(name.constData(), &book.h) != FREEXL_OK)
        refuse(QStringLiteral("not a readable .xls file"));
    unsigned count = 0;
    // The full open's sheet count is checked again, not taken over from the first pass.
    if (freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count < 1 ||
        count > unsigned(kMaxSpreadsheetSheets))
        refuse(QStringLiteral("bad sheet count"));
    SpreadsheetRead out;
    qint64 cells = 0;
    qint64 rowsDone = 0;
    int shown = -1;
    for (unsigned k = 0; k < count; ++k) {
        Sheet s;
        const char* sheetName = nullptr;
        if (freexl_get_worksheet_name(book.h, (unsigned short)k, &sheetName) != FREEXL_OK ||
            freexl_select_active_worksheet(book.h, (unsigned short)k) != FREEXL_OK)
            refuse(QStringLiteral("unreadable sheet"));
        s.name = QString::fromUtf8(sheetName ? sheetName : "");
        unsigned rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(book.h, &rows, &cols) != FREEXL_OK)
            refuse(QStringLiteral("unreadable sheet dimensions"));
        if (rows > unsigned(kMaxSpreadsheetRow) || cols > kMaxSpreadsheetColumn)
            refuse(QStringLiteral("sheet too large"));
        for (unsigned r = 0; r < rows; ++r) {
            if (progress && totalRows > 0) {
                // E.g. with 400 rows in all, row 0 gives 0 and the last row gives 100 × 399 / 400
                // = 99; the 100 comes after the loop.
                const int percent = int(std::min<qint64>(100, 100 * rowsDone++ / totalRows));
                if (percent != shown) progress(shown = percent);
            }
            for (unsigned c = 0; c < cols; ++c) {
                FreeXL_CellValue v{};
                if (freexl_get_cell_value(book.h, r, (unsigned short)c, &v) != FREEXL_OK)
                    refuse(QStringLiteral("unreadable cell"));
                CellValue value;
                switch (v.type) {
                    case FREEXL_CELL_INT:
                        // Integers become doubles, like every other number.
                        value = double(v.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        if (!std::isfinite(v.value.double_value)) refuse(QStringLiteral("bad number"));
                        value = v.value.double_value;
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        // FreeXL hands these over in text_value, so dates and times stay text.
                        if (v.value.text_value) value = QString::fromUtf8(v.value.text_value);
                        break;
                    default:
                        break;
                }
                if (std::holds_alternative<std::monostate>(value)) continue;
                if (++cells > kMaxSpreadsheetCells) refuse(QStringLiteral("too many cells"));
                // FreeXL counts rows and columns from 0, sheets here from 1.
                s.set(int(r) + 1, int(c) + 1, std::move(value));
            }
        }
        out.sheets.push_back(std::move(s));
    }
    if (progress && shown != 100) progress(100);
    out.ok = true;
    return out;
}

template <class F>
SpreadsheetRead guarded(F f) {
    try {
        return f();
    } catch (const Refused& e) {
        return refused(e.why);
    } catch (const std::bad_alloc&) {
        return refused(QStringLiteral("out of memory"));
    }
}

// --- .xls in a child process ----------------------------------------------------------
//
// FreeXL reads outside its buffers on some damaged files. It runs in a child
// of this process, with limits on processor time and memory, and hands back
// plain cells through a pipe; a child that crashes, runs out of a limit or
// answers nonsense means a refused file, and the program holding the user's
// week never meets the damage.

constexpr int kXlsChildSeconds = 20;             // wall time, the processor limit below it
constexpr qint64 kXlsChildMemory = 768LL << 20;  // above what the child had when it began
// The most bytes of serialized answer the parent accepts from the child.
constexpr qint64 kMaxXlsAnswerBytes = 256LL << 20;

// The child's answer: the read as plain data.
QByteArray packRead(const SpreadsheetRead& r) {
    // Order: ok, error, active sheet, sheet count; then, for each sheet, its name and cell count,
    // and for each cell its row, column, a tag (1 double, 2 text, 0 empty) and the value.
    // unpackRead reads the same order.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << r.ok << r.error << qint32(r.activeSheet) << quint32(r.sheets.size());
    for (const Sheet& sh : r.sheets) {
        out << sh.name << quint32(sh.cells.size());
        for (const Cell& c : sh.cells) {
            out << qint32(c.row) << qint32(c.col);
            if (const double* d = std::get_if<double>(&c.value))
                out << quint8(1) << *d;
            else if (const QString* t = std::get_if<QString>(&c.value))
                out << quint8(2) << *t;
            else
                out << quint8(0);
        }
    }
    return bytes;
}

SpreadsheetRead unpackRead(const QByteArray& bytes) {
    // Each count is bounded before its loop, each cell is checked for its tag and address, and
    // bytes left over refuse the answer.
    QDataStream in(bytes);
    SpreadsheetRead r;
    qint32 active = 0;
    quint32 sheets = 0;
    in >> r.ok >> r.error >> active >> sheets;
    if (in.status() != QDataStream::Ok || sheets > quint32(kMaxSpreadsheetSheets))
        refuse(QStringLiteral("no answer from the .xls reader"));
    qint64 cells = 0;
    for (quint32 k = 0; k < sheets; ++k) {
        Sheet sh;
        quint32 n = 0;
        in >> sh.name >> n;
        // The running total is checked before any of the sheet's cells are read, so a huge
        // declared count refuses at once.
        cells += n;
        if (in.status() != QDataStream::Ok || cells > kMaxSpreadsheetCells)
            refuse(QStringLiteral("no answer from the .xls reader"));
        for (quint32 i = 0; i < n; ++i) {
            qint32 row = 0, col = 0;
            quint8 type = 0;
            in >> row >> col >> type;
            CellValue value;
            if (type == 1) {
                double d = 0;
                in >> d;
                value = d;
            } else if (type == 2) {
                QString t;
                in >> t;
                value = std::move(t);
            }
            if (in.status() != QDataStream::Ok || row < 1 || col < 1 || row > kMaxSpreadsheetRow ||
                col > kMaxSpreadsheetColumn || type > 2)
                refuse(QStringLiteral("no answer from the .xls reader"));
            sh.set(row, col, std::move(value));
        }
        r.sheets.push_back(std::move(sh));
    }
    if (!in.atEnd()) refuse(QStringLiteral("no answer from the .xls reader"));
    r.activeSheet = active >= 0 && active < qint32(r.sheets.size()) ? active : 0;
    // A failed read from the child keeps its error and drops any sheets.
    if (!r.ok) r.sheets.clear();
    return r;
}

// The child's address space as it began, in bytes (0 when unknown).
qint64 addressSpaceNow() {
    char text[64] = {};
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    qint64 pages = 0;
    // The first field of statm is the total size in pages; e.g. "51200 ..." with 4096-byte pages
    // gives 209715200 bytes.
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) pages = pages * 10 + (text[i] - '0');
    return pages * ::sysconf(_SC_PAGESIZE);
}

XlsChildProgram& xlsChildProgram() {
    // By default readXls under guarded, so a refusal inside the child comes back as a failed read
    // with exit status 0, not as a crash.
    static XlsChildProgram program = [](const QString& path, const std::function<void(int)>& progress) {
        return guarded([&] { return readXls(path, progress); });
    };
    return program;
}

// Writes all of `bytes` to `fd`; false when the reader is gone.
bool writeAll(int fd, const char* bytes, qsizetype size) {
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size_t(size - done));
        // An interrupted write is retried; 0 or any other error ends the attempt.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Never returns: it ends with _exit, so the child runs none of the parent's exit handlers or
// static destructors. The exit status is 0 after a full answer and 3 when the answer could not be
// written.
[[noreturn]] void runXlsChild(const QString& path, int answer, int progress) {
    // A crash is told by the exit status, not on the program's error output.
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
    ::signal(SIGPIPE, SIG_IGN);
    // 15 seconds of processor time, 5 under the parent's 20-second wall clock, so a child busy on
    // the processor is ended by the kernel before the parent stops waiting.
    const rlimit cpu{rlim_t(kXlsChildSeconds - 5), rlim_t(kXlsChildSeconds - 5)};
    ::setrlimit(RLIMIT_CPU, &cpu);
    // No core file is written when the child crashes.
    const rlimit core{0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
    if (const qint64 now = addressSpaceNow(); now > 0) {
        // E.g. a child that began at 200 MiB may grow to 968 MiB; when statm cannot be read, no
        // memory limit is set.
        const rlimit memory{rlim_t(now + kXlsChildMemory), rlim_t(now + kXlsChildMemory)};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    // Progress is one byte per percent; a parent that stopped listening does not stop the read.
    const auto tell = [progress](int percent) {
        // The percent is 0 to 100, so it fits in one char.
        const char b = char(percent);
        if (progress >= 0) writeAll(progress, &b, 1);
    };
    const QByteArray bytes = packRead(xlsChildProgram()(path, tell));
    ::_exit(writeAll(answer, bytes.constData(), bytes.size()) ? 0 : 3);
}

// A child reading `path`, with the read ends of its answer pipe and (when
// asked) its progress pipe.
struct XlsChild {
    pid_t pid = -1;
    int answer = -1;
    // Stays -1 when no progress pipe was asked for.
    int progress = -1;
};

XlsChild startXlsChild(const QString& path, bool withProgress) {
    // Checked in the parent, so a missing or oversized file is refused before anything is forked.
    checkFile(path);
    int answer[2] = {-1, -1};
    int progress[2] = {-1, -1};
    const auto closeAll = [&] {
        for (int fd : {answer[0], answer[1], progress[0], progress[1]})
            if (fd >= 0) ::close(fd);
    };
    // Both pipes are close-on-exec; on any failure the descriptors already made are closed before
    // refusing.
    if (::pipe2(answer, O_CLOEXEC) != 0 || (withProgress && ::pipe2(progress, O_CLOEXEC) != 0)) {
        closeAll();
        refuse(QStringLiteral("cannot start the .xls reader"));
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        closeAll();
        refuse(QStringLiteral("cannot start the .xls reader"));
    }
    if (pid == 0) {
        ::close(answer[0]);
        if (progress[0] >= 0) ::close(progress[0]);
        runXlsChild(path, answer[1], progress[1]);
    }
    ::close(answer[1]);
    if (progress[1] >= 0) ::close(progress[1]);
    return {pid, answer[0], progress[0]};
}

// Reaps the child (killed first unless it answered whole) and makes its answer the read.
SpreadsheetRead endXlsChild(pid_t pid, bool answered, const QByteArray& bytes) {
    // A child that has not answered whole is killed first, so waitpid does not wait on one still
    // working.
    if (!answered) ::kill(pid, SIGKILL);
    int status = 0;
    // Retried on EINTR so an interrupted wait still reaps the child.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return guarded([&] {
        if (!answered) refuse(QStringLiteral("the .xls reader ran out of time or room"));
        // E.g. exit status 3 (the answer could not be written) reads "failed (3)", and a crash on
        // SIGSEGV reads "ended on signal 11".
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            refuse(WIFSIGNALED(status)
                       ? QStringLiteral("the .xls reader ended on signal %1").arg(WTERMSIG(status))
                       : QStringLiteral("the .xls reader failed (%1)").arg(WEXITSTATUS(status)));
        return unpackRead(bytes);
    });
}

// Takes what is in the (non-blocking) answer pipe; true once the child
// closed its end. `broken` is set when the pipe failed or the answer grew
// past its bound.
bool takeAnswer(int fd, QByteArray& bytes, bool& broken) {
    char buffer[65536];
    for (;;) {
        // Drains until the pipe is empty, which returns false without broken (EAGAIN), or closed,
        // which returns true (0).
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return true;
        if (n < 0) {
            broken = errno != EAGAIN && errno != EWOULDBLOCK;
            return false;
        }
        // Refused before appending, so the buffer never holds more than kMaxXlsAnswerBytes.
        if (bytes.size() + n > kMaxXlsAnswerBytes) {
            broken = true;
            return false;
        }
        bytes.append(buffer, n);
    }
}

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

SpreadsheetRead readXlsInChild(const QString& path) {
    // Blocks the calling thread for at most kXlsChildSeconds; each poll waits only for the time
    // left.
    const XlsChild child = startXlsChild(path, false);
    setNonBlocking(child.answer);
    QByteArray bytes;
    bool answered = false;  // the child closed its end: all it had to say is read
    bool broken = false;
    QElapsedTimer clock;
    clock.start();
    while (!answered && !broken) {
        const qint64 left = qint64(kXlsChildSeconds) * 1000 - clock.elapsed();
        if (left <= 0) break;
        pollfd wait{child.answer, POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        // 0 means the time ran out, and an error other than EINTR also stops waiting; either way
        // answered stays false and the child is killed.
        if (ready <= 0) break;
        answered = takeAnswer(child.answer, bytes, broken);
    }
    ::close(child.answer);
    return endXlsChild(child.pid, answered, bytes);
}

}  // namespace

SpreadsheetRead ReadXlsx(const QString& path) {
    // Read in this process.
    return guarded([&] { return readXlsx(path); });
}

SpreadsheetRead ReadXls(const QString& path) {
    // Read in a forked child; this call blocks until the child answers or its time runs out.
    return guarded([&] { return readXlsInChild(path); });
}

XlsChildProgram SetXlsChildProgram(XlsChildProgram program) {
    // Returns the program that was installed before, so a caller can put it back.
    std::swap(xlsChildProgram(), program);
    return program;
}

// --- A read that leaves the window free ---------------------------------------------

WorkbookRead::WorkbookRead(QObject* parent) : QObject(parent) {}

WorkbookRead::~WorkbookRead() {
    // A read still running is killed and reaped; finished is not emitted for it.
    cancel();
}

// Anything not recognised as .xls is read at once in this thread. An .xls gets a child with a
// progress pipe, watched by two socket notifiers and a single-shot deadline, and end() emits
// finished. If starting the child is refused, guarded returns the failed read and pid_ stays
// negative, so that read is emitted from here like the others.
void WorkbookRead::start(const QString& path) {
    SpreadsheetRead now;
    bool done = true;
    if (!isXlsFile(path)) {
        now = ReadSpreadsheet(path);
    } else {
        now = guarded([&] {
            const XlsChild child = startXlsChild(path, true);
            pid_ = child.pid;
            answerFd_ = child.answer;
            progressFd_ = child.progress;
            setNonBlocking(answerFd_);
            setNonBlocking(progressFd_);
            answerSeen_ = new QSocketNotifier(answerFd_, QSocketNotifier::Read, this);
            connect(answerSeen_, &QSocketNotifier::activated, this, &WorkbookRead::readAnswer);
            progressSeen_ = new QSocketNotifier(progressFd_, QSocketNotifier::Read, this);
            connect(progressSeen_, &QSocketNotifier::activated, this, &WorkbookRead::readProgress);
            deadline_ = new QTimer(this);
            deadline_->setSingleShot(true);
            // The deadline ends the read as unanswered: the child is killed and finished carries
            // the time-out error.
            connect(deadline_, &QTimer::timeout, this, [this] { end(false); });
            deadline_->start(kXlsChildSeconds * 1000);
            // Discarded: done is false on this path, so nothing is emitted here.
            return SpreadsheetRead{};
        });
        done = pid_ < 0;
    }
    // Told after the caller has connected, as for a child's answer.
    if (done) QTimer::singleShot(0, this, [this, now] { emit finished(now); });
}

void WorkbookRead::cancel() {
    // Without a running child there is nothing to stop.
    if (pid_ < 0) return;
    stopWatching();
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

// Drains the progress pipe and emits only the last percent it held; e.g. bytes 3, 4 and 5 read
// together emit 5 once.
void WorkbookRead::readProgress() {
    char buffer[256];
    ssize_t n = 0;
    int last = -1;
    while ((n = ::read(progressFd_, buffer, sizeof buffer)) > 0) last = buffer[n - 1];
    if (n == 0) {
        progressSeen_->setEnabled(false);  // the child is done talking
    }
    if (last >= 0) emit progress(last);
}

void WorkbookRead::readAnswer() {
    bool broken = false;
    // Any other outcome leaves the read waiting for the next notification or the deadline.
    if (takeAnswer(answerFd_, answer_, broken))
        end(true);
    else if (broken)
        end(false);
}

void WorkbookRead::end(bool answered) {
    if (answered) readProgress();  // what it told before its answer came in
    // pid_ is cleared before reaping, so cancel() or the destructor will not kill or reap the same
    // child again.
    const pid_t pid = pid_;
    pid_ = -1;
    // Stops the notifiers and the deadline before emitting, so neither can call end() a second
    // time.
    stopWatching();
    const SpreadsheetRead read = endXlsChild(pid, answered, answer_);
    answer_.clear();
    emit finished(read);
}

void WorkbookRead::stopWatching() {
    // Called from their own signals: they go once those returned.
    for (QSocketNotifier* n : {answerSeen_, progressSeen_})
        if (n) {
            // Disabled at once, so no further activation arrives before the deletion.
            n->setEnabled(false);
            n->deleteLater();
        }
    if (deadline_) {
        deadline_->stop();
        deadline_->deleteLater();
    }
    answerSeen_ = progressSeen_ = nullptr;
    deadline_ = nullptr;
    // The descriptors close now; the notifiers on them are already disabled.
    for (int* fd : {&answerFd_, &progressFd_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

// Picks the reader by the first bytes, not the name: a zip local file header (PK\x03\x04) is read
// as .xlsx, the compound-document signature as .xls. A file shorter than four bytes matches
// neither.
SpreadsheetRead ReadSpreadsheet(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return refused(QStringLiteral("cannot open the file"));
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith("PK\x03\x04")) return ReadXlsx(path);
    if (isXlsFile(path)) return ReadXls(path);
    return refused(QStringLiteral("neither an .xlsx nor an .xls file"));
}

// Scans from the last cell back, so when a sheet holds one address twice, the one later in cells
// is found; null when the address has no cell.
const CellValue* FindCell(const Sheet& sheet, int row, int col) {
    for (auto it = sheet.cells.rbegin(); it != sheet.cells.rend(); ++it)
        if (it->row == row && it->col == col) return &it->value;
    return nullptr;
}
