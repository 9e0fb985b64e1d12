#pragma once
// Writes a plain-data Workbook as an .xlsx file with libxlsxwriter. The file is
// built under a temporary name in the target folder and renamed over the
// target only when complete, so a failed write leaves an existing file as it was.
#include <QString>

#include "reports/Workbook.h"

// Empty when the file was written; otherwise a text that says why not (in the
// program's language, with the library's reason where it gives one).
[[nodiscard]] QString writeXlsx(const Workbook& book, const QString& path);
