#pragma once
// The dish library's Excel export as a plain-data workbook: the dishes the
// window shows, in its order, each a block of its ingredient rows, a "合计"
// row and a "100g含量" row, with the dish name merged over the block.
#include <QColor>
#include <QStringList>

#include "reports/Workbook.h"

class TDataModule1;

// Row colours of the "合计" and "100g含量" rows.
inline const QColor kDishTotalsFill{0xFE, 0xF5, 0xD3};
inline const QColor kDishPer100gFill{0xFE, 0xEE, 0xA3};

// The dishes of the library's dish table under its current filter, with
// their ingredient rows, read through readers of their own: the window's
// cursors and filters stay as they are. `nutrientTitles` are the column titles
// of Y02..Y29 (28 texts, as the window's nutrient panel shows them); the sheet
// is named by `category` (0..15, 16 for all dishes). Energy is written in
// `energyUnit`, the unit of its title.
Workbook BuildDishExcelWorkbook(TDataModule1& dm, const QStringList& nutrientTitles, int category,
                                const QString& energyUnit);
