#pragma once
// The dish nutrition sheet as a report: JIS B5 portrait with the editor's
// margins; the title with the date line, the column header between dashed
// rules, one line per marked dish, and at the foot of every page the extra
// foods and the note when they are on.
#include "reports/DishSheet.h"
#include "reports/Report.h"

// Heights of the foot blocks, in mm: the extra foods (206 screen pixels);
// the note below them, or alone.
inline constexpr double kSheetExtraFoodsHeightMm = 206 * 25.4 / 96;
inline constexpr double kSheetNoteBelowExtraHeightMm = 44.5;
inline constexpr double kSheetNoteAloneHeightMm = 48.2;

Report BuildDishSheetReport(const DishSheetContent& content);
