#pragma once
// A ReportPrinter for tests: every preview and print is written as a PDF the
// test reads back (pdftotext & co.), and the jobs are recorded in order.
// Installs itself; the previous printer comes back on destruction.
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <vector>

#include "reports/ReportPrinter.h"

class ScriptedReportPrinter final : public ReportPrinter {
public:
    ScriptedReportPrinter();
    ~ScriptedReportPrinter() override;
    ScriptedReportPrinter(const ScriptedReportPrinter&) = delete;
    ScriptedReportPrinter& operator=(const ScriptedReportPrinter&) = delete;

    struct Job {
        QString kind;     // "preview" or "print"
        QString title;    // the report's title
        int pages = 0;    // pages painted
        QString pdf;      // the PDF the pages went to
        Report report;    // the report as the window built it
    };
    std::vector<Job> jobs;

    // The file the next print writes ("print to this PDF"); empty: a file
    // of the printer's own folder.
    QString printTo;
    // The print dialog is cancelled (nothing written, no job).
    bool cancelPrint = false;
    // Printer setup: the answers in order (Done without one); how often shown.
    std::deque<PrintOutcome> setupAnswers;
    int setups = 0;

    PrintOutcome preview(const Report& report) override;
    PrintOutcome print(const Report& report) override;
    PrintOutcome setup() override;

    // The last job of a kind; nullptr when none.
    const Job* last(const QString& kind) const;

private:
    PrintOutcome write(const QString& kind, const Report& report, const QString& path);
    QTemporaryDir dir_;
    ReportPrinter* previous_;
};
