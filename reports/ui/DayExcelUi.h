#pragma once
// "数据导出至 Excel " of the main window's File menu: the shown day (or the
// week summary) as a workbook the user names, opened with the desktop's
// program once it is completely written.
#include <QString>

class TSotra30;

// Connects Excel1 to ExportDayToExcel.
void InstallDayExcel(TSotra30& w);

// The whole export: the empty-day message, then the Excel exports' common
// end (save dialog, the workbook of the mode, write, the desktop's program
// and the notice; a write that fails is reported and shows no notice).
void ExportDayToExcel(TSotra30& w);

// The file name the save dialog proposes: the open data file's name, else
// the shown tab's caption, with ".xlsx".
QString DayExcelFileName(const QString& dataFile, const QString& tabCaption);
