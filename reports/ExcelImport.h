#pragma once
// "从 Excel 中返回数据": a food list in the layout of the day's list-mode
// export read back into the current day workspace (day 0 when the summary is
// shown). The whole sheet is read and checked, and every food computed, before
// anything is written; then the day's rows and the settings they were
// computed under are written together, or nothing is.
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "reports/SpreadsheetReader.h"
#include "reports/Workbook.h"

// One row the import takes from the sheet.
struct ImportedItem {
    bool heading = false;  // a meal heading: one dish row of that meal
    QString meal;          // the heading's meal; for a food the current meal (empty above the first heading)
    QString name;          // a food: column 1's text
    std::optional<double> amount;  // a food: column 2; none when the cell is empty
};

struct ImportedList {
    bool ok = true;
    QString error;  // why the sheet was refused (for the log)
    std::vector<ImportedItem> items;
    // Grams per unit of the amounts: 1, or the unit our export names in the
    // amount column's title ("用量(斤)" 500) when the day was kept in another.
    int unitFactor = 1;
};

// Reads columns 1 and 2: row 3 only as a heading, then from row 4 down to the
// first row whose column 1 is empty or holds "总摄入量" or "平均摄入量". A
// text that holds a meal name is a heading (each meal named within its first
// 10 GBK bytes starts that meal; one named further on changes nothing); any
// other text is a food, and so is the exact name of a food of the
// composition table (`isFood`), even when it holds a meal name (午餐肉). An
// amount that is neither empty nor a number refuses the list. Amounts are
// grams unless row 1 titles column 2 "用量(kg)", "用量(两)" or "用量(斤)".
ImportedList ReadImportedFoodList(const Sheet& sheet,
                                  const std::function<bool(const QString&)>& isFood = {});

enum class ExcelImportOutcome {
    Cancelled,  // no file chosen
    Imported,
    NoFoods,    // the sheet lists no food: said so, nothing written
    Failed,     // "打开 Excel 文件失败" shown; the day and its settings as they were
};

// The file dialog of the command; empty when no file was chosen.
QString ChooseExcelImportFile();

// The chosen file copied into a private folder below Temp_/ to be read from
// there; the folder goes with the last copy of this. `copy` is empty when the
// file could not be taken ("打开 Excel 文件失败" shown).
struct ReceivedWorkbook {
    std::shared_ptr<QTemporaryDir> folder;
    QString copy;
};
ReceivedWorkbook ReceiveExcelFile(const QString& file);

// The rest of the command once the received copy of `file` is read: the
// check, the write (each amount in the day's weight unit; the day's files
// kept aside in the received folder until it succeeded), and the current
// day shown again.
ExcelImportOutcome ImportReadWorkbook(const QString& file, const ReceivedWorkbook& received,
                                      const SpreadsheetRead& book);

// The whole import of a file already chosen, its workbook read within the
// call (an .xls waits for its reader): for callers without a window.
ExcelImportOutcome ImportDayFromExcelFile(const QString& file);
