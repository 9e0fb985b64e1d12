#pragma once
// The main window's report commands: the signature editor ("软件签名") and
// the printer setup ("打印设置"), wired by the program's setup.
class TSotra30;
class QString;

void InstallReportsUi(TSotra30& w);

// The printer setup as every window runs it; true when a printer was chosen.
// `noPrinter` is the window's own message when none is installed.
bool RunPrinterSetup(const QString& noPrinterTitle, const QString& noPrinter);
