#pragma once
// The reference and upper-level columns of result page 0 and the
// carbohydrate target of page 3, from the person's stored reference values
// and the current row of the DRIs table.
#include <QString>
#include <array>
#include <optional>

#include "evaluation/IntakePages.h"
#include "evaluation/ReferenceIntakes.h"

struct IntakeVsReferenceTexts {
    // FPanel_YC1..38 (index n - 1); unset: the cell keeps its text.
    std::array<std::optional<QString>, kIntakeNutrients> reference{};
    // FPanel_YU<n> for the rows with an upper level; unset: kept.
    std::array<std::optional<QString>, kIntakeNutrients> upper{};
    QString sb9, ysb9;  // FPanel_SB9, FPanel_YSB9
};

// personFile: SdbFile/RyRNI.dat exists. row: the current DRIs row (nullptr: none open).
IntakeVsReferenceTexts ComputeIntakeVsReference(bool personFile, const ReferenceSet& ref, const DrisRow* row);
