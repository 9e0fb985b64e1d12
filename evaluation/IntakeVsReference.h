#pragma once
// The reference and upper-level columns of result page 0 and the
// carbohydrate target of page 3, from the person's stored reference values
// and the current row of the DRIs table.
#include <QString>
#include <QStringList>
#include <QVariantList>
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
    QString energyCaption;  // Label_Y1: the unit the energy reference is in
};

// personFile: SdbFile/RyRNI.dat exists; without it the reference and
// upper-level cells are emptied together. row: the current DRIs row (nullptr:
// none open). The energy of `ref` is in the day's unit already.
IntakeVsReferenceTexts ComputeIntakeVsReference(bool personFile, const ReferenceSet& ref, const DrisRow* row);

class DbTable;

// What the columns are computed from, as the tables hold it: the person file's
// presence, the mode, the energy units (of the stored reference and of the
// shown day), the person record (fields and raw values) and the DRIs row.
// Equal inputs give equal texts.
struct IntakeVsReferenceInputs {
    bool personFile = false;
    bool labelMode = false;
    QString storedUnit, dayUnit;
    bool personFound = false;
    QStringList personFields;
    QVariantList person;
    QStringList dayPerson;  // PersonKey of the day's own person; empty: the record's
    bool hasRow = false;
    QStringList drisFields;
    QVariantList dris;
    bool operator==(const IntakeVsReferenceInputs&) const = default;
};

// The texts of the last inputs; computed again only when the inputs differ.
// An entry changes no input, so the refresh after it computes nothing here.
class IntakeVsReferenceCache {
public:
    // Locates the person record in `ry` as ReadReferenceSet does (the cursor
    // moves there) and compares it and the current row of `rni` in place
    // with the last inputs. The energy goes from `storedUnit` into `dayUnit`
    // (not in label mode, whose NRV set is fixed). A day whose settings file
    // `dayIni` names another person is judged against that person's values
    // and DRIs row (DayReference.h).
    const IntakeVsReferenceTexts& texts(bool personFile, DbTable& ry, bool labelMode, DbTable& rni,
                                        const QString& storedUnit, const QString& dayUnit,
                                        const QString& dayIni = {});

private:
    bool same(bool personFile, DbTable& ry, bool labelMode, DbTable& rni, const QString& storedUnit,
              const QString& dayUnit, const QStringList& dayPerson);
    bool cached_ = false;
    IntakeVsReferenceInputs last_;
    IntakeVsReferenceTexts texts_;
};
