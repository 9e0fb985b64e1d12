// The program's own preview and print dialogs (the printer the program
// installs at start), driven as a user drives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include "support/ModalDriver.h"
#include "reports/ui/WidgetReportPrinter.h"
#include "support/PdfProbe.h"
#include "support/TestFolder.h"

namespace {

Report threePages() {
    Report r;
    r.title = QStringLiteral("测试报表");
    for (int i = 0; i < 80; ++i) {
        ReportBand b;
        b.heightMm = 10;
        b.items.push_back(ReportItem::textAt({0, 0, 80, 10}, QStringLiteral("行%1").arg(i), reportFont("", 9)));
        r.details.push_back(b);
    }
    return r;
}

// Whether the print system's plugin is mapped into this process: making a
// QPrinter loads it (and asks the print server for its printers).
bool printPluginLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/printsupport/");
}

// The program makes its report printer at start; the printer itself waits
// for the first dialog.
TEST(PrintDialogs, ThePrinterIsMadeAtTheFirstDialogNotAtStart) {
    if (printPluginLoaded()) GTEST_SKIP() << "an earlier test of this process made a printer";
    QWidget owner;
    WidgetReportPrinter printer;
    EXPECT_FALSE(printPluginLoaded());
    ModalDriver<QPrintPreviewDialog> driver(&owner, [](QPrintPreviewDialog& d) { d.reject(); });
    EXPECT_EQ(printer.preview(threePages()), PrintOutcome::Done);
    EXPECT_TRUE(driver.seen());
    EXPECT_TRUE(printPluginLoaded());
}

TEST(PrintDialogs, PreviewShowsTheReportsPages) {
    QWidget owner;
    WidgetReportPrinter printer;
    int pages = -1;
    ModalDriver<QPrintPreviewDialog> driver(&owner, [&](QPrintPreviewDialog& d) {
        auto* view = d.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(view, nullptr);
        view->updatePreview();
        pages = view->pageCount();
        d.reject();
    });
    EXPECT_EQ(printer.preview(threePages()), PrintOutcome::Done);
    EXPECT_TRUE(driver.seen());
    EXPECT_EQ(pages, 3);
}

TEST(PrintDialogs, PrintToAPdfFileAndTheChoiceHoldsForTheNextPrint) {
    TestFolder tf;
    QWidget owner;
    WidgetReportPrinter printer;
    const QString pdf = tf.path("printed.pdf");
    {
        ModalDriver<QPrintDialog> driver(&owner, [&](QPrintDialog& d) {
            // The dialog's own controls: "Print to File (PDF)" and the file's name.
            auto* printers = d.findChild<QComboBox*>("printers");
            auto* file = d.findChild<QLineEdit*>("filename");
            ASSERT_TRUE(printers && file);
            printers->setCurrentIndex(printers->count() - 1);
            file->setText(pdf);
            d.accept();
        });
        EXPECT_EQ(printer.print(threePages()), PrintOutcome::Done);
        EXPECT_TRUE(driver.seen());
    }
    PdfInfo info = pdfInfo(pdf);
    ASSERT_TRUE(info.ok) << info.error.toStdString();
    EXPECT_EQ(info.pages, 3);
    ASSERT_EQ(info.pageSizesPt.size(), 3u);
    EXPECT_NEAR(info.pageSizesPt[0].width(), 595.3, 1);
    EXPECT_TRUE(pdfText(pdf).contains("行79"));
    ASSERT_TRUE(QFile::remove(pdf));

    QString kept;
    {
        ModalDriver<QPrintDialog> driver(&owner, [&](QPrintDialog& d) {
            kept = d.printer()->outputFileName();
            d.accept();
        });
        EXPECT_EQ(printer.print(threePages()), PrintOutcome::Done);
    }
    EXPECT_EQ(kept, pdf);
    EXPECT_EQ(pdfInfo(pdf).pages, 3);

    ModalDriver<QPrintDialog> cancel(&owner, [&](QPrintDialog& d) { d.reject(); });
    EXPECT_EQ(printer.print(threePages()), PrintOutcome::Cancelled);
}

}  // namespace
