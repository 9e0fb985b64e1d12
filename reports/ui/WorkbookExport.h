#pragma once
// The end of every Excel export: the user names the file (the save dialog
// starts in UserFile/), the workbook is built and written, opened with the
// desktop's program, and the notice "操作完毕！" follows. A failed write says
// why and shows no notice.
#include <QString>
#include <functional>

#include "reports/Workbook.h"

class QWidget;

// `suggestedName` is the file name the dialog offers. True when the file was written.
bool ExportWorkbook(QWidget* parent, const QString& suggestedName, const std::function<Workbook()>& build);
