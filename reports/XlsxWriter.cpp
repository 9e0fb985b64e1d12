/*
 * Turns a plain-data Workbook into an .xlsx file. libxlsxwriter, opened by name at run time
 * through lxw(), writes every sheet into a temporary file beside the target. writeSheet lays down
 * column widths, row formats, merges and then cells, while Formats shares one library format per
 * distinct look. After the library closes the workbook, shortenSheetNumbers reopens the package
 * with minizip, shortens the numbers in the sheet parts and writes every entry back under the same
 * name. The temporary file is moved over the target only when no step gave a reason; otherwise it
 * is removed and the reason comes back wrapped by failed.
 */
#include "reports/XlsxWriter.h"

#include <unzip.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_numbers.h"
#include "platform/LoadedLibrary.h"
#include "platform/DurableFile.h"
#include "platform/OwnFiles.h"
#include "platform/WriteFailure.h"

namespace {

// libxlsxwriter is opened at the first export, not linked: it and the
// cryptography library it brings cost the start of the program several
// milliseconds before its first line runs.
struct LxwApi {
    // Holds what LoadedLibrary reports once every lookup below has been tried; writeXlsx checks it
    // before any pointer is called.
    bool ok = false;
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_validate_sheet_name) workbook_validate_sheet_name = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_font_size) format_set_font_size = nullptr;
    decltype(&::format_set_pattern) format_set_pattern = nullptr;
    decltype(&::format_set_bg_color) format_set_bg_color = nullptr;
    decltype(&::format_set_align) format_set_align = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::format_set_border) format_set_border = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_set_row) worksheet_set_row = nullptr;
    decltype(&::worksheet_merge_range) worksheet_merge_range = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_blank) worksheet_write_blank = nullptr;
};

// The library's functions, or ok == false when it cannot be opened.
const LxwApi& lxw() {
    // A function-local static, so the library is opened once, at the first call; a failed open
    // stays failed for the rest of the run.
    static const LxwApi api = [] {
        LxwApi a;
        LoadedLibrary lib("libxlsxwriter.so.4");
        lib.get(a.workbook_new, "workbook_new");
        lib.get(a.workbook_add_format, "workbook_add_format");
        lib.get(a.workbook_validate_sheet_name, "workbook_validate_sheet_name");
        lib.get(a.workbook_add_worksheet, "workbook_add_worksheet");
        lib.get(a.workbook_close, "workbook_close");
        lib.get(a.format_set_bold, "format_set_bold");
        lib.get(a.format_set_font_size, "format_set_font_size");
        lib.get(a.format_set_pattern, "format_set_pattern");
        lib.get(a.format_set_bg_color, "format_set_bg_color");
        lib.get(a.format_set_align, "format_set_align");
        lib.get(a.format_set_num_format, "format_set_num_format");
        lib.get(a.format_set_border, "format_set_border");
        lib.get(a.lxw_strerror, "lxw_strerror");
        lib.get(a.worksheet_set_column, "worksheet_set_column");
        lib.get(a.worksheet_set_row, "worksheet_set_row");
        lib.get(a.worksheet_merge_range, "worksheet_merge_range");
        lib.get(a.worksheet_write_number, "worksheet_write_number");
        lib.get(a.worksheet_write_string, "worksheet_write_string");
        lib.get(a.worksheet_write_blank, "worksheet_write_blank");
        a.ok = lib.ok();
        return a;
    }();
    return api;
}


QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The path is shown with the platform's separators; the reason is put into the fixed message after
// it.
QString failed(const QString& path, const QString& why) {
    return s("文件“%1”没有写成：%2").arg(QDir::toNativeSeparators(path), why);
}

// What a cell finally looks like: its row's format with the cell's own on top,
// as a row colour or row font in a sheet also covers the cells written later.
CellFormat effectiveFormat(const RowFormat* row, const CellFormat* cell) {
    // Bold adds up, while size and fill come from the row only where the cell sets none.
    // Alignment, number format and border come from the cell alone. For example, a bold row with a
    // fill and a cell of size 12 gives bold, 12 and the row's fill.
    CellFormat f = cell ? *cell : CellFormat{};
    if (row) {
        f.bold = f.bold || row->bold;
        if (f.fontSize <= 0) f.fontSize = row->fontSize;
        if (!f.fill) f.fill = row->fill;
    }
    return f;
}

// A default look needs no library format: Formats::get returns nullptr for it, and the cell takes
// the library's default.
bool isDefault(const CellFormat& f) {
    return f == CellFormat{};
}

lxw_color_t toLxw(const QColor& c) {
    // QColor::rgb() is 0xAARRGGBB; the mask drops alpha, so opaque red 0xFFFF0000 becomes
    // 0xFF0000.
    return static_cast<lxw_color_t>(c.rgb() & 0xFFFFFF);
}

// One libxlsxwriter format per distinct look; the workbook owns them.
class Formats {
public:
    explicit Formats(lxw_workbook* wb) : wb_(wb) {}

    // The key takes all six fields, with the fill as 24-bit RGB or -1 when there is none, so each
    // distinct look makes one format. The workbook owns the formats, so the pointers in made_ are
    // only good until workbook_close.
    lxw_format* get(const CellFormat& f) {
        if (isDefault(f)) return nullptr;
        const auto key = std::make_tuple(f.bold, f.fontSize, f.fill ? int(f.fill->rgb() & 0xFFFFFF) : -1,
                                         int(f.align), f.numberFormat, f.border);
        if (auto it = made_.find(key); it != made_.end()) return it->second;
        lxw_format* x = lxw().workbook_add_format(wb_);
        if (f.bold) lxw().format_set_bold(x);
        if (f.fontSize > 0) lxw().format_set_font_size(x, f.fontSize);
        if (f.fill) {
            lxw().format_set_pattern(x, LXW_PATTERN_SOLID);
            lxw().format_set_bg_color(x, toLxw(*f.fill));
        }
        // The first flag that matches wins: left, then right, then centre. AlignCenter masked here
        // leaves AlignHCenter.
        const Qt::Alignment h = f.align & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignLeft)
            lxw().format_set_align(x, LXW_ALIGN_LEFT);
        else if (h & Qt::AlignRight)
            lxw().format_set_align(x, LXW_ALIGN_RIGHT);
        else if (h & (Qt::AlignHCenter | Qt::AlignCenter))
            lxw().format_set_align(x, LXW_ALIGN_CENTER);
        // In the same way, top wins over vertical centre, and vertical centre wins over bottom.
        const Qt::Alignment v = f.align & Qt::AlignVertical_Mask;
        if (v & Qt::AlignTop)
            lxw().format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
        else if (v & Qt::AlignVCenter)
            lxw().format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
        else if (v & Qt::AlignBottom)
            lxw().format_set_align(x, LXW_ALIGN_VERTICAL_BOTTOM);
        if (!f.numberFormat.isEmpty()) lxw().format_set_num_format(x, f.numberFormat.toUtf8().constData());
        if (f.border) lxw().format_set_border(x, LXW_BORDER_THIN);
        made_.emplace(key, x);
        return x;
    }

private:
    lxw_workbook* wb_;
    std::map<std::tuple<bool, double, int, int, QString, bool>, lxw_format*> made_;
};

QString lxwReason(lxw_error e) {
    return QString::fromUtf8(lxw().lxw_strerror(e));
}

// Fills one worksheet; an empty text when every call succeeded.
QString writeSheet(lxw_worksheet* ws, const Sheet& sheet, Formats& formats) {
    // Widths are set in ascending column order, and 1-based columns become the library's 0-based
    // ones (column 1 to 0). A column below 1 is refused before the subtraction could wrap in the
    // unsigned lxw_col_t.
    for (const auto& [col, width] : sheet.columnWidths) {
        if (col < 1) return s("列号 %1 无效").arg(col);
        if (lxw_error e = lxw().worksheet_set_column(ws, lxw_col_t(col - 1), lxw_col_t(col - 1), width, nullptr))
            return lxwReason(e);
    }
    // A row with neither a height nor a look is skipped. A row with only a look keeps
    // LXW_DEF_ROW_HEIGHT, so only its look changes.
    for (const auto& [row, rf] : sheet.rows) {
        if (row < 1) return s("行号 %1 无效").arg(row);
        lxw_format* f = formats.get(effectiveFormat(&rf, nullptr));
        if (!rf.height && !f) continue;
        if (lxw_error e =
                lxw().worksheet_set_row(ws, lxw_row_t(row - 1), rf.height ? *rf.height : LXW_DEF_ROW_HEIGHT, f))
            return lxwReason(e);
    }

    // The last cell set at an address is the one written.
    std::map<std::pair<int, int>, const Cell*> at;
    // Keyed by (row, col), a later cell at the same address replaces the earlier pointer. The loop
    // below then writes in row-then-column order. The pointers into sheet.cells hold for the whole
    // call, since the sheet is const.
    for (const Cell& c : sheet.cells) {
        if (c.row < 1 || c.col < 1) return s("单元格 (%1, %2) 无效").arg(c.row).arg(c.col);
        at[{c.row, c.col}] = &c;
    }
    auto rowFormat = [&](int row) -> const RowFormat* {
        const auto it = sheet.rows.find(row);
        return it == sheet.rows.end() ? nullptr : &it->second;
    };

    // Merges first: they fill every cell of the block with the top-left cell's
    // look; the cells written after them put the values in.
    for (const Merge& m : sheet.merges) {
        // A block must start at row and column 1 or beyond and must not run backwards: rows 5 to
        // 3, for example, is refused.
        if (m.firstRow < 1 || m.firstCol < 1 || m.lastRow < m.firstRow || m.lastCol < m.firstCol)
            return s("合并区域 (%1, %2)–(%3, %4) 无效")
                .arg(m.firstRow)
                .arg(m.firstCol)
                .arg(m.lastRow)
                .arg(m.lastCol);
        // The block takes its top-left cell's look over that row's format, or the row's format
        // alone when no cell is set there. It is merged with an empty text, which the cell loop
        // then overwrites with the value.
        const auto it = at.find({m.firstRow, m.firstCol});
        const CellFormat look =
            effectiveFormat(rowFormat(m.firstRow), it == at.end() ? nullptr : &it->second->format);
        if (lxw_error e = lxw().worksheet_merge_range(ws, lxw_row_t(m.firstRow - 1), lxw_col_t(m.firstCol - 1),
                                                lxw_row_t(m.lastRow - 1), lxw_col_t(m.lastCol - 1), "",
                                                formats.get(look)))
            return lxwReason(e);
    }

    // A number is written as a number and a non-empty text as a string. An empty text or no value
    // is written as a blank only when it has a look; otherwise nothing is written at that address.
    for (const auto& [where, c] : at) {
        const lxw_row_t r = lxw_row_t(c->row - 1);
        const lxw_col_t col = lxw_col_t(c->col - 1);
        lxw_format* f = formats.get(effectiveFormat(rowFormat(c->row), &c->format));
        lxw_error e = LXW_NO_ERROR;
        if (const double* d = std::get_if<double>(&c->value)) {
            e = lxw().worksheet_write_number(ws, r, col, *d, f);
        } else if (const QString* t = std::get_if<QString>(&c->value); t && !t->isEmpty()) {
            e = lxw().worksheet_write_string(ws, r, col, t->toUtf8().constData(), f);
        } else if (f) {
            e = lxw().worksheet_write_blank(ws, r, col, f);
        }
        if (e) return lxwReason(e);
    }
    return {};
}

// A sheet's values at the 15 significant digits the program shows: the
// library prints 16, which puts 82.1 into the file as 82.09999999999999.
QByteArray shortNumbers(const QByteArray& xml) {
    // Each pass copies everything up to and including "<v>" and then the value: rewritten by
    // FloatToText when it parses as a finite double, kept byte for byte otherwise. Setting at =
    // end leaves "</v>" for the next copy. Once no "<v>"…"</v>" pair is left, the rest of the xml
    // is appended unchanged.
    QByteArray out;
    out.reserve(xml.size());
    qsizetype at = 0;
    for (;;) {
        const qsizetype v = xml.indexOf("<v>", at);
        const qsizetype end = v < 0 ? -1 : xml.indexOf("</v>", v + 3);
        if (end < 0) break;
        out += xml.mid(at, v + 3 - at);
        const QByteArray number = xml.mid(v + 3, end - v - 3);
        bool ok = false;
        const double d = number.toDouble(&ok);
        out += ok && std::isfinite(d) ? FloatToText(d).toLatin1() : number;
        at = end;
    }
    return out + xml.mid(at);
}

// Rewrites the package at `path` with shortNumbers applied to its sheets.
QString shortenSheetNumbers(const QString& path) {
    // The path in the file system's encoding, used for reading and then rewriting the same file.
    const QByteArray file = QFile::encodeName(path);
    std::vector<std::pair<QByteArray, QByteArray>> entries;
    unzFile in = unzOpen64(file.constData());
    if (!in) return s("文件不能重读。");
    bool ok = true;
    // Every entry is read whole into memory, in package order. Only the parts named
    // xl/worksheets/sheet….xml are changed; the others are kept as read.
    for (int r = unzGoToFirstFile(in); ok && r == UNZ_OK; r = unzGoToNextFile(in)) {
        char name[512];
        unz_file_info64 info{};
        ok = unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
             unzOpenCurrentFile(in) == UNZ_OK;
        if (!ok) break;
        // The size comes from the entry's header, and the read must return exactly that many
        // bytes.
        QByteArray data(qsizetype(info.uncompressed_size), Qt::Uninitialized);
        ok = unzReadCurrentFile(in, data.data(), unsigned(data.size())) == int(data.size());
        unzCloseCurrentFile(in);
        const QByteArray n(name);
        if (n.startsWith("xl/worksheets/sheet") && n.endsWith(".xml")) data = shortNumbers(data);
        entries.emplace_back(n, std::move(data));
    }
    unzClose(in);
    // The read is checked before zipOpen64 recreates the file, since creating it discards what
    // libxlsxwriter wrote.
    if (!ok) return s("文件不能重读。");
    // Reset so that a full disk hit while writing is told as such and not taken from an earlier
    // errno.
    errno = 0;
    zipFile out = zipOpen64(file.constData(), APPEND_STATUS_CREATE);
    if (!out) return s("文件不能写入。");
    for (const auto& [name, data] : entries) {
        zip_fileinfo zi{};
        // Once one entry fails, the && stops the calls for the entries after it, but zipClose
        // below still runs.
        ok = ok &&
             zipOpenNewFileInZip64(out, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(out, data.constData(), unsigned(data.size())) == ZIP_OK &&
             zipCloseFileInZip(out) == ZIP_OK;
    }
    // The handle is always closed, and its result joins the entries' result.
    ok = zipClose(out, nullptr) == ZIP_OK && ok;
    return ok ? QString() : (errno == ENOSPC ? s("磁盘已满。") : s("文件不能写入。"));
}

}  // namespace

QString writeXlsx(const Workbook& book, const QString& path) {
    // The folder, target kind and library are checked before any file is made.
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) return failed(path, s("文件夹不存在。"));
    if (target.isDir()) return failed(path, s("这是一个文件夹。"));
    if (!lxw().ok) return failed(path, s("找不到写 Excel 文件的程序库（libxlsxwriter）。"));

    // What an earlier write into this folder left when it was killed.
    RemoveLeftoverWrites(folder, QStringLiteral(".xlsx"));
    // A unique name beside the target, so the rename below never crosses a file system.
    QTemporaryFile temp(OwnTemporaryTemplate(target.absoluteFilePath()));
    // The file is opened to claim a unique name, then closed so libxlsxwriter can write that path.
    // temp keeps Qt's auto-removal for the early returns.
    if (!temp.open()) return failed(path, s("文件夹不能写入。"));
    const QString tempPath = temp.fileName();
    temp.close();

    lxw_workbook* wb = lxw().workbook_new(QFile::encodeName(tempPath).constData());
    if (!wb) return failed(path, s("内存不足。"));
    Formats formats(wb);
    QString why;
    // Empty names are numbered among the unnamed sheets only: "", "A", "" become Sheet1, A,
    // Sheet2.
    int unnamed = 0;
    for (const Sheet& sheet : book.sheets) {
        const QByteArray name =
            sheet.name.isEmpty() ? QByteArray("Sheet") + QByteArray::number(++unnamed) : sheet.name.toUtf8();
        // The first sheet that fails stops the loop; workbook_close below still runs to free wb.
        if (lxw_error e = lxw().workbook_validate_sheet_name(wb, name.constData())) {
            why = s("工作表名“%1”不能使用（%2）。").arg(sheet.name, lxwReason(e));
            break;
        }
        lxw_worksheet* ws = lxw().workbook_add_worksheet(wb, name.constData());
        if (!ws) {
            why = s("工作表“%1”不能建立。").arg(sheet.name);
            break;
        }
        why = writeSheet(ws, sheet, formats);
        if (!why.isEmpty()) {
            why = s("工作表“%1”：%2").arg(sheet.name, why);
            break;
        }
    }
    // An empty workbook is no valid file: give it one empty sheet.
    if (why.isEmpty() && book.sheets.empty() && !lxw().workbook_add_worksheet(wb, nullptr))
        why = s("工作表不能建立。");

    // errno is reset before the close and saved right after it, before another call can change it.
    errno = 0;
    const lxw_error closed = lxw().workbook_close(wb);  // frees wb whatever happens
    const int closeErrno = errno;
    // A failure at close is reported only when nothing failed earlier. For file and zip errors the
    // system's reason is used when errno was set (a full disk, for example), and the library's
    // text otherwise.
    if (why.isEmpty() && closed != LXW_NO_ERROR) {
        why =
            closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE ||
                    closed == LXW_ERROR_ZIP_FILE_OPERATION || closed == LXW_ERROR_ZIP_CLOSE
                ? (closeErrno != 0 ? WriteFailureReason(closeErrno) : s("文件不能写入（%1）。").arg(lxwReason(closed)))
                : lxwReason(closed);
    }
    // Runs only after a clean close, since it rereads the finished file.
    if (why.isEmpty()) why = shortenSheetNumbers(tempPath);
    // The full-disk seam: the data went nowhere.
    if (why.isEmpty() && writeFailsAt(tempPath)) why = WriteFailureReason(ENOSPC);
    // On any reason the half-built file goes, and the target is left as it was.
    if (!why.isEmpty()) {
        QFile::remove(tempPath);
        return failed(path, why);
    }

    // A document for the user, readable as any file the user saves, not the
    // temporary file's owner-only mode.
    const DurableWrite moved = MoveFileDurably(
        tempPath, target.absoluteFilePath(),
        {.mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther});
    // The move's own reason is passed on inside the message.
    if (!moved) return failed(path, s("不能替换原有文件：%1").arg(moved.reason));
    return {};
}
