#pragma once
// The person a day is judged for. The person table keeps one record
// ("Names"): the person of the last settings dialog. A day's own settings
// file names the person it was planned for; when that person is another,
// the day is judged against the reference values that person gets, computed
// as the dialog's OK computes them. What the day's file does not hold
// (typed reference values, height and weight) comes from the record.
#include <QString>
#include <QStringList>
#include <optional>

#include "evaluation/IntakePages.h"
#include "evaluation/ReferenceIntakes.h"

class DbTable;

// The day's person when the settings file `dayIni` names another person than
// the record on which `ry` stands; nullopt when they are the same, when the
// day has no settings file and when its reference values were typed
// ("自动计算" off).
std::optional<PersonState> DayOwnPerson(DbTable& ry, const QString& dayIni);
// The method and the values of that method that choose the reference values.
QStringList PersonKey(const PersonState& p);

struct DayReference {
    ReferenceSet ref;            // energy in the day's unit
    std::optional<DrisRow> row;  // the person's DRIs row; unset: the stored person's (DBTable_RNI)
};
// The reference values of person `p` as the dialog's OK computes them, the
// energy in `dayUnit`.
DayReference ComputedDayReference(const PersonState& p, const QString& dayUnit);
// The day's reference values: the stored record's (its energy taken from the
// unit it was stored in), or those of the day's own person.
DayReference ReadDayReference(DbTable& ry, bool labelMode, const QString& dayIni, const QString& dayUnit);
// ReadDayReference of the shown day. In label mode the NRV set is fixed and
// taken as it is.
ReferenceSet ReadDayReferenceSet(DbTable& ry, bool labelMode, const QString& dayEnergyUnit);
