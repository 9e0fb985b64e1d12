/*
 * Runs the common end of an Excel export. The user picks a file under the program's UserFile/
 * folder, the workbook is built and written to that name, and it is then opened with the desktop's
 * program and followed by the completion notice.
 */
#include "reports/ui/WorkbookExport.h"

#include <QDir>
#include <QFileInfo>

#include "core/RunState.h"
#include "platform/Opener.h"
#include "platform/Prompter.h"
#include "reports/XlsxWriter.h"
#include "reports/ui/TForm_ExcelShow.h"

namespace {

// The file is an .xlsx workbook whatever the user typed after the name.
QString withXlsxSuffix(const QString& chosen) {
    // Example: "菜单.XLSX" is kept, while "菜单" becomes "菜单.xlsx" and "菜单.xls" becomes "菜单.xls.xlsx".
    return QFileInfo(chosen).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0
               ? chosen
               : chosen + QStringLiteral(".xlsx");
}

}  // namespace

bool ExportWorkbook(QWidget* parent, const QString& suggestedName, const std::function<Workbook()>& build) {
    const QString folder = programConfig().path(QStringLiteral("UserFile/"));
    QDir().mkpath(folder);
    const QString chosen = prompter().saveFileName(QStringLiteral("导出至Excel"), folder, suggestedName,
                                                   QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (chosen.isEmpty()) return false;
    const QString path = withXlsxSuffix(chosen);
    // build runs only after a name was chosen, so cancelling the dialog costs no workbook; an
    // empty reason from writeXlsx means success.
    const QString why = writeXlsx(build(), path);
    if (!why.isEmpty()) {
        prompter().message(QStringLiteral("提示"), QStringLiteral("导出Excel文件失败！\n") + why, MsgIcon::Critical,
                           MbOk, MbOk);
        return false;
    }
    opener().open(QFileInfo(path).absoluteFilePath());
    ShowExcelNotice(parent);
    return true;
}
