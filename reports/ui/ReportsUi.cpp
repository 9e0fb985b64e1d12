/*
 * Installs the main window's signature-editor and printer-setup commands, and runs the printer
 * setup, which warns with the calling window's own text when no printer is installed.
 */
#include "reports/ui/ReportsUi.h"

#include <QAction>
#include <QString>

#include "core/ui/TSotra30.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/TForm_RJQM.h"

bool RunPrinterSetup(const QString& noPrinterTitle, const QString& noPrinter) {
    // Only NoPrinter shows a message. Cancelled and Failed return false silently, and the final
    // return covers a value outside the listed cases.
    switch (reportPrinter().setup()) {
        case PrintOutcome::Done:
            return true;
        case PrintOutcome::NoPrinter:
            prompter().warn(noPrinterTitle, noPrinter);
            return false;
        case PrintOutcome::Cancelled:
        case PrintOutcome::Failed:
            return false;
    }
    return false;
}

void InstallReportsUi(TSotra30& w) {
    // A menu item that is missing is skipped, and its command is never connected.
    if (QAction* a = w.menuItem(QStringLiteral("N_QM")))
        connectCommand(a, &QAction::triggered, &w, [&w] { RunSignatureEditor(&w); });
    if (QAction* a = w.menuItem(QStringLiteral("N_PrintSet")))
        connectCommand(a, &QAction::triggered, &w, [] {
            RunPrinterSetup(QStringLiteral("打印机错误"),
                            QStringLiteral("没有发现默认打印机，请添加打印机后再使用本功能。"));
        });
}
