#pragma once
// The main window's "从 Excel 中返回数据" (Excel2).
class TSotra30;

void InstallExcelImportUi(TSotra30& window);
