#pragma once
// Reading a received workbook into the plain-data sheets of Workbook.h:
// .xlsx through minizip (zip entries only, found through the central
// directory) and QXmlStreamReader, .xls through FreeXL in a short-lived child
// process with limits on time and memory (a crash or a limit refuses the
// file). Only values are read (numbers and texts, by cell address); formats
// stay empty.
//
// Every size is checked against a bound before anything is allocated or
// inflated, and every read stops at its bound. A workbook that breaks a bound
// or its format (a damaged or truncated zip, entries outside a workbook's
// folders, a relationship leading out of the package, a DTD or entity in its
// XML, malformed XML, a sheet beyond the cell bound) is refused as a whole:
// the caller gets no sheets, only the reason.
#include <sys/types.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QSocketNotifier;
class QTimer;

#include "reports/Workbook.h"

// Bounds of a workbook we read.
inline constexpr qint64 kMaxSpreadsheetFileBytes = 64LL << 20;
inline constexpr qint64 kMaxXlsxEntryBytes = 32LL << 20;  // one part, inflated
inline constexpr qint64 kMaxXlsxTotalBytes = 96LL << 20;  // all parts read, inflated
inline constexpr int kMaxXlsxEntries = 4096;
inline constexpr int kMaxSpreadsheetSheets = 256;
inline constexpr qint64 kMaxSpreadsheetCells = 500000;  // filled cells, whole workbook
inline constexpr qint64 kMaxSharedStrings = 1000000;
// Cells within the sheets' dimensions of an .xls, filled or not.
inline constexpr qint64 kMaxXlsCellSlots = 4000000;
inline constexpr int kMaxSpreadsheetRow = 1048576;
inline constexpr int kMaxSpreadsheetColumn = 16384;

struct SpreadsheetRead {
    bool ok = false;
    QString error;              // why it was refused (for the log; not shown as is)
    std::vector<Sheet> sheets;  // in workbook order; cells in reading order
    int activeSheet = 0;        // index into sheets: the sheet the workbook opens on
};

SpreadsheetRead ReadXlsx(const QString& path);
SpreadsheetRead ReadXls(const QString& path);
// Either of the two, chosen by the file's first bytes (a zip or a compound
// document), whatever its name says.
SpreadsheetRead ReadSpreadsheet(const QString& path);

// The value of (row, col) of a sheet read; the last one when a sheet names a
// cell twice. Empty when the cell has no value.
const CellValue* FindCell(const Sheet& sheet, int row, int col);

// What the .xls reader's child runs: FreeXL's read of `path`, telling its
// progress in percent. A seam for tests, which put a child that hangs in its
// place; returns the one it replaces.
using XlsChildProgram = SpreadsheetRead (*)(const QString& path,
                                            const std::function<void(int percent)>& progress);
XlsChildProgram SetXlsChildProgram(XlsChildProgram program);

// ReadSpreadsheet for a window that stays responsive: an .xls is read in its
// child while the event loop runs (its pipes watched, its time limit a
// timer), with its progress told as it comes; an .xlsx is read at once.
// `finished` comes once, always after start() returned; never after cancel().
class WorkbookRead : public QObject {
    Q_OBJECT
public:
    explicit WorkbookRead(QObject* parent = nullptr);
    ~WorkbookRead() override;  // cancels a read still running

    void start(const QString& path);
    // Kills the child and waits for it to end.
    void cancel();

signals:
    void progress(int percent);
    void finished(const SpreadsheetRead& read);

private:
    void readProgress();
    void readAnswer();
    void end(bool answered);
    void stopWatching();

    pid_t pid_ = -1;
    int answerFd_ = -1;
    int progressFd_ = -1;
    QByteArray answer_;
    QSocketNotifier* answerSeen_ = nullptr;
    QSocketNotifier* progressSeen_ = nullptr;
    QTimer* deadline_ = nullptr;
};
