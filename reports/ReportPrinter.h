#pragma once
// Every preview, print and printer setup of the program goes through the
// current ReportPrinter, as messages go through prompter(): the program
// installs the one with the print dialogs at start, tests install one that
// writes PDFs they read back. Windows build a Report and hand it over.
#include "reports/Report.h"

enum class PrintOutcome {
    Done,        // printed (to a printer or a file), previewed, or set up
    Cancelled,   // the user closed the dialog
    Failed,      // the printer refused; the user was told why
    NoPrinter,   // printer setup with no printer installed; the caller says so
};

class ReportPrinter {
public:
    virtual ~ReportPrinter();
    // Shows the report's pages until the user closes the preview (the
    // preview can print them too).
    virtual PrintOutcome preview(const Report& report) = 0;
    // Asks where to print (a printer, or a PDF file) and prints.
    virtual PrintOutcome print(const Report& report) = 0;
    // The printer setup dialog; the choice holds for later prints of this run.
    virtual PrintOutcome setup() = 0;
};

// The current printer. Without one installed a headless fallback prints a
// line to stderr and answers Cancelled.
ReportPrinter& reportPrinter();
// Installs p (not owned); nullptr restores the fallback. Returns the previous one.
ReportPrinter* setReportPrinter(ReportPrinter* p);
