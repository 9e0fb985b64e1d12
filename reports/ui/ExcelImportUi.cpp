#include "reports/ui/ExcelImportUi.h"

#include <QAction>
#include <QProgressDialog>

#include "core/ui/TSotra30.h"
#include "platform/ui/Command.h"
#include "reports/ExcelImport.h"

namespace {

// Reads the received workbook while the window goes on: the command returns
// at once, a window-modal progress box tells how far the read is and offers
// 取消 (the reader's child is killed, nothing changes), and the import
// finishes as its own command once the read is in.
void readThenImport(TSotra30& window, const QString& file, const ReceivedWorkbook& received) {
    auto* box = new QProgressDialog(QStringLiteral("正在读取 Excel 文件……"), QStringLiteral("取消"), 0, 100, &window);
    box->setObjectName(QStringLiteral("ExcelImportProgress"));
    box->setWindowTitle(QStringLiteral("运行提示"));
    box->setWindowModality(Qt::WindowModal);
    box->setAutoReset(false);
    box->setAutoClose(false);
    box->setMinimumDuration(500);
    box->setValue(0);
    auto* read = new WorkbookRead(box);
    QObject::connect(read, &WorkbookRead::progress, box, &QProgressDialog::setValue);
    QObject::connect(box, &QProgressDialog::canceled, box, [box, read] {
        read->cancel();
        box->deleteLater();
    });
    connectCommand(read, &WorkbookRead::finished, box, [box, file, received](const SpreadsheetRead& book) {
        box->disconnect();
        box->hide();
        box->deleteLater();
        ImportReadWorkbook(file, received, book);
    });
    read->start(received.copy);
}

}  // namespace

void InstallExcelImportUi(TSotra30& window) {
    QAction* item = window.menuItem(QStringLiteral("Excel2"));
    if (!item) return;
    connectCommand(item, &QAction::triggered, &window, [&window] {
        // The foods are looked up in the food table that start-up loads late.
        window.FinishStart();
        const QString file = ChooseExcelImportFile();
        if (file.isEmpty()) return;
        const ReceivedWorkbook received = ReceiveExcelFile(file);
        if (!received.copy.isEmpty()) readThenImport(window, file, received);
    });
}
