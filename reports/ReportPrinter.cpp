/*
 * Every preview, print and setup call goes through a Seam that starts out pointing at a headless
 * printer, which writes one stderr line and answers Cancelled; reportPrinter() reads the seam and
 * setReportPrinter() swaps it.
 */
#include "reports/ReportPrinter.h"

#include <cstdio>

#include "platform/Seam.h"

ReportPrinter::~ReportPrinter() = default;

namespace {

class HeadlessPrinter final : public ReportPrinter {
public:
    PrintOutcome preview(const Report& r) override { return say("preview", r.title); }
    PrintOutcome print(const Report& r) override { return say("print", r.title); }
    PrintOutcome setup() override { return say("printer setup", QString()); }

private:
    static PrintOutcome say(const char* what, const QString& title) {
        std::fprintf(stderr, "[%s] %s (no printer installed in this run)\n", what, qPrintable(title));
        return PrintOutcome::Cancelled;
    }
};

HeadlessPrinter g_headless;
// constinit makes the seam point at the headless printer before any dynamic initialization runs.
constinit Seam<ReportPrinter> g_seam(g_headless);

}  // namespace

ReportPrinter& reportPrinter() { return g_seam.get(); }

ReportPrinter* setReportPrinter(ReportPrinter* p) { return g_seam.set(p); }
