/*
 * Runs Qt's print preview, print and printer-setup dialogs over one QPrinter that is made on first
 * use and kept by the object. The preview, print and setup calls all go through printer(), so
 * paper and printer choices made in any dialog stay for later calls. Rendering goes through
 * paintOn, which switches the printer to full-page mode and names the document before handing it
 * to renderReport.
 */
#include "reports/ui/WidgetReportPrinter.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/Prompter.h"

WidgetReportPrinter::WidgetReportPrinter() = default;

WidgetReportPrinter::~WidgetReportPrinter() = default;

QPrinter& WidgetReportPrinter::printer() {
    // HighResolution is chosen only at creation; every later call reuses this printer with
    // whatever the dialogs set on it.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

QWidget* WidgetReportPrinter::dialogParent() const {
    // The QPointer turns null if the set parent is destroyed, so the dialogs then fall back to the
    // active window.
    return parent_ ? parent_.data() : QApplication::activeWindow();
}

namespace {

// The report sets its own paper and margins; the printer's unprintable
// border must not shift them.
int paintOn(const Report& report, QPrinter& printer) {
    printer.setFullPage(true);
    // The report title becomes the print job's document name.
    printer.setDocName(report.title);
    return renderReport(report, printer);
}

}  // namespace

PrintOutcome WidgetReportPrinter::preview(const Report& report) {
    QPrintPreviewDialog dlg(&printer(), dialogParent());
    dlg.setWindowTitle(report.title.isEmpty() ? QStringLiteral("打印预览") : report.title);
    // The preview dialog asks for pages through this signal whenever it needs them; capturing
    // report by reference is valid because exec blocks inside this call.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&report](QPrinter* p) { paintOn(report, *p); });
    dlg.exec();
    // Preview always reports Done, whether or not anything was printed from it.
    return PrintOutcome::Done;
}

PrintOutcome WidgetReportPrinter::print(const Report& report) {
    QPrintDialog dlg(&printer(), dialogParent());
    dlg.setWindowTitle(QStringLiteral("打印"));
    if (dlg.exec() != QDialog::Accepted) return PrintOutcome::Cancelled;
    // printer_ was already made by printer() above. A count above zero from renderReport is
    // success; zero or less is reported, naming the output file when printing to file, else the
    // printer.
    if (paintOn(report, *printer_) > 0) return PrintOutcome::Done;
    const QString where = printer_->outputFileName().isEmpty() ? printer_->printerName()
                                                               : printer_->outputFileName();
    prompter().error(QStringLiteral("打印"), QStringLiteral("打印失败：%1").arg(where));
    return PrintOutcome::Failed;
}

PrintOutcome WidgetReportPrinter::setup() {
    // With no printers installed the setup dialog is not shown at all.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) return PrintOutcome::NoPrinter;
    QPrintDialog dlg(&printer(), dialogParent());
    dlg.setWindowTitle(QStringLiteral("打印设置"));
    return dlg.exec() == QDialog::Accepted ? PrintOutcome::Done : PrintOutcome::Cancelled;
}
