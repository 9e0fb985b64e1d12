/*
 * Implements a ReportPrinter whose preview() and print() both go through write(), which renders
 * the report with writeReportPdf and records a Job only when that succeeds. setup() answers from a
 * queue and counts its calls. Construction installs the printer and destruction restores the
 * previous one.
 */
#include "ScriptedReportPrinter.h"

ScriptedReportPrinter::ScriptedReportPrinter() : previous_(setReportPrinter(this)) {}

ScriptedReportPrinter::~ScriptedReportPrinter() { setReportPrinter(previous_); }

PrintOutcome ScriptedReportPrinter::write(const QString& kind, const Report& report, const QString& path) {
    const ReportWriteResult res = writeReportPdf(report, path);
    // A failed write adds no job.
    if (!res.ok) return PrintOutcome::Failed;
    jobs.push_back({kind, report.title, res.pages, path, report});
    return PrintOutcome::Done;
}

PrintOutcome ScriptedReportPrinter::preview(const Report& report) {
    // Numbered by jobs so far: after two jobs the next preview is preview-3.pdf; a failed write
    // adds no job, so a retry reuses the name.
    return write(QStringLiteral("preview"), report,
                 dir_.filePath(QStringLiteral("preview-%1.pdf").arg(jobs.size() + 1)));
}

PrintOutcome ScriptedReportPrinter::print(const Report& report) {
    // Checked before any file is written.
    if (cancelPrint) return PrintOutcome::Cancelled;
    const QString path =
        printTo.isEmpty() ? dir_.filePath(QStringLiteral("print-%1.pdf").arg(jobs.size() + 1)) : printTo;
    return write(QStringLiteral("print"), report, path);
}

PrintOutcome ScriptedReportPrinter::setup() {
    ++setups;
    if (setupAnswers.empty()) return PrintOutcome::Done;
    const PrintOutcome o = setupAnswers.front();
    setupAnswers.pop_front();
    return o;
}

const ScriptedReportPrinter::Job* ScriptedReportPrinter::last(const QString& kind) const {
    // Searched from the back, so the newest job of that kind wins.
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}
