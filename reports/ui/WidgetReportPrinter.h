#pragma once
// The program's ReportPrinter: Qt's preview and print dialogs on one printer
// held for the whole run, so the printer setup's choice holds for every
// later print. A machine without a printer can still print to a PDF file.
// The printer is made at the first dialog: making it loads the print
// system's plugin and asks its server for printers, which the start of the
// program must not wait for.
#include <QPointer>
#include <QWidget>

#include <memory>

#include "reports/ReportPrinter.h"

class QPrinter;

class WidgetReportPrinter final : public ReportPrinter {
public:
    WidgetReportPrinter();
    ~WidgetReportPrinter() override;

    // The window the dialogs belong to (the active window when unset).
    void setParent(QWidget* parent) { parent_ = parent; }

    PrintOutcome preview(const Report& report) override;
    PrintOutcome print(const Report& report) override;
    PrintOutcome setup() override;

private:
    QWidget* dialogParent() const;
    QPrinter& printer();
    std::unique_ptr<QPrinter> printer_;
    QPointer<QWidget> parent_;
};
