/*
 * Builds the texts of page 0's reference and upper-level columns and page 3's carbohydrate target,
 * and caches them. ComputeIntakeVsReference turns a reference set and a DRIs row into cell texts.
 * IntakeVsReferenceCache::texts works out the day's own person, then asks same() whether the
 * person file, mode, units, day person, raw person record and DRIs row all match the last pass. On
 * a match it returns the kept texts; otherwise it reads both tables, picks the reference set (the
 * day's person, a unit conversion, or label mode's fixed set), and recomputes. The cursor of `ry`
 * is left on the person record.
 */
#include "evaluation/IntakeVsReference.h"

#include "core/FieldKeys.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_numbers.h"
#include "evaluation/DayReference.h"
#include "platform/DbTable.h"

namespace {

const QString kDash = QStringLiteral("\uFF0D");

// Nutrient n (2..38) whose stored 0 shows as the dash.
bool zeroDash(int n) {
    // Nutrients whose reference value of 0 reads as "not given" rather than as a real zero.
    static const int rows[] = {5, 6, 7, 9, 10, 11, 15, 17, 18, 19, 25, 27, 29, 31, 32, 34, 35, 36, 37, 38};
    for (int r : rows)
        if (r == n) return true;
    return false;
}

// Upper-level field of nutrient n; nullptr for rows without one.
const char* upperField(int n) {
    switch (n) {
        case 8:
            return "维生素A(UL)";
        case 9:
            return "维生素D(UL)";
        case 10:
            return "维生素E(UL)";
        case 14:
            return "维生素B6(UL)";
        case 16:
            return "维生素C(UL)";
        case 18:
            return "叶酸(UL)";
        case 19:
            return "烟酸(UL)";
        case 20:
            return "钙(UL)";
        case 21:
            return "磷(UL)";
        case 26:
            return "铁(UL)";
        case 27:
            return "碘(UL)";
        case 28:
            return "锌(UL)";
        case 29:
            return "硒(UL)";
        case 30:
            return "铜(UL)";
        case 31:
            return "氟(UL)";
        case 33:
            return "锰(UL)";
        case 34:
            return "钼(UL)";
        case 35:
            return "烟酰胺(UL)";
        case 36:
            return "胆碱(UL)";
        case 38:
            return "大豆异黄酮(UL)";
        default:
            return nullptr;
    }
}

}  // namespace

IntakeVsReferenceTexts ComputeIntakeVsReference(bool personFile, const ReferenceSet& ref,
                                                const DrisRow* row) {
    IntakeVsReferenceTexts t;
    // Without the person file, every reference cell and every upper-level cell is set to an empty
    // text, not left unset, so all of them are cleared.
    if (!personFile) {
        // No person, no reference: an upper level beside an empty reference
        // cell would read as the person's.
        for (int n = 1; n <= kIntakeNutrients; ++n) {
            t.reference[size_t(n - 1)] = QString();
            if (upperField(n)) t.upper[size_t(n - 1)] = QString();
        }
    } else {
        // Every reference cell starts as the dash. Nutrient 1 never gets a value (reference index
        // k is nutrient k + 1), and nutrients with no stored value also keep the dash.
        for (auto& c : t.reference) c = kDash;
        for (int n = 2; n <= kIntakeNutrients; ++n) {
            const std::optional<double>& v = ref.values[size_t(n - 2)];
            if (!v) continue;
            QString text = FloatToText(*v);
            // For example, nutrient 9 with a stored 0 gets the dash here; the loop below then also
            // gives its upper-level cell the dash.
            if (zeroDash(n) && text == QLatin1String("0")) text = kDash;
            t.reference[size_t(n - 1)] = text;
        }
        // Upper levels are read only for rows that name a UL field and only when the DRIs row
        // holds that field; other upper cells stay unset and keep their text.
        if (row)
            for (int n = 1; n <= kIntakeNutrients; ++n)
                if (const char* f = upperField(n); f && row->values.contains(QString::fromUtf8(f)))
                    t.upper[size_t(n - 1)] = FloatToText((*row)[QString::fromUtf8(f)]);
    }
    // The carbohydrate target is computed even without the person file; with no DRIs row the age
    // is empty.
    const QString age = row ? row->age.trimmed() : QString();
    const CarbohydrateTargetTexts carb = CarbohydrateTarget(age, CarbohydrateTargetKey::AgeBand);
    t.sb9 = carb.caption;
    t.ysb9 = carb.value;
    // An upper level beside a dash reference would seem to belong to a value that is not there, so
    // it is dashed too. With no person file the references are empty rather than the dash, so this
    // never fires.
    for (int n = 1; n <= kIntakeNutrients; ++n)
        if (upperField(n) && t.reference[size_t(n - 1)] == kDash) t.upper[size_t(n - 1)] = kDash;
    return t;
}

namespace {

// Appends to the lists, so the caller passes empty ones. Names and values are kept by position,
// for sameRecord.
void readRecord(DbTable& t, QStringList& names, QVariantList& values) {
    const int n = t.FieldCount();
    names.reserve(n);
    values.reserve(n);
    for (int i = 0; i < n; ++i) {
        const DbField& f = t.Fields(i);
        names << f.name();
        values << f.value();
    }
}

bool sameRecord(DbTable& t, const QStringList& names, const QVariantList& values) {
    const int n = t.FieldCount();
    // A different field count or any field whose name or raw value differs at the same position
    // means the record changed.
    if (n != names.size()) return false;
    for (int i = 0; i < n; ++i) {
        const DbField& f = t.Fields(i);
        if (f.name() != names[i] || f.value() != values[i]) return false;
    }
    return true;
}

// Places `ry` on the person record as ReadReferenceSet does; false when it
// is not there (or the table fails).
bool locatePerson(DbTable& ry, bool labelMode) {
    if (!ry.Active()) return false;
    try {
        // The filter is cleared first, so the person is found even when the table was filtered.
        ry.clearFilter();
        return ry.Locate(Field::Name, ReferencePersonKey(labelMode));
    } catch (const DbError&) {
        return false;
    }
}

bool hasDrisRow(DbTable& rni) {
    return rni.Active() && !rni.IsEmpty();
}

}  // namespace

bool IntakeVsReferenceCache::same(bool personFile, DbTable& ry, bool labelMode, DbTable& rni,
                                  const QString& storedUnit, const QString& dayUnit, const QStringList& dayPerson) {
    const IntakeVsReferenceInputs& l = last_;
    // The cheap comparisons come first. Only when they all match are the tables touched.
    if (!cached_ || l.personFile != personFile || l.labelMode != labelMode || l.storedUnit != storedUnit ||
        l.dayUnit != dayUnit || l.dayPerson != dayPerson)
        return false;
    const bool found = locatePerson(ry, labelMode);
    // Both the presence and the full content of the person record must match, so an edited record
    // counts as a change.
    if (found != l.personFound || (found && !sameRecord(ry, l.personFields, l.person))) return false;
    const bool row = hasDrisRow(rni);
    return row == l.hasRow && (!row || sameRecord(rni, l.drisFields, l.dris));
}

const IntakeVsReferenceTexts& IntakeVsReferenceCache::texts(bool personFile, DbTable& ry, bool labelMode,
                                                            DbTable& rni, const QString& storedUnit,
                                                            const QString& dayUnit, const QString& dayIni) {
    std::optional<PersonState> own;
    // Label mode never looks for a day-specific person. A failed read leaves `own` empty, so the
    // day counts as using the record's person.
    if (!labelMode && locatePerson(ry, labelMode)) {
        try {
            own = DayOwnPerson(ry, dayIni);
        } catch (const DbError&) {
        }
    }
    const QStringList dayPerson = own ? PersonKey(*own) : QStringList();
    if (same(personFile, ry, labelMode, rni, storedUnit, dayUnit, dayPerson)) return texts_;
    IntakeVsReferenceInputs in;
    in.personFile = personFile;
    in.labelMode = labelMode;
    in.storedUnit = storedUnit;
    in.dayUnit = dayUnit;
    in.dayPerson = dayPerson;
    ReferenceSet ref;
    // The person is located again because same() may have returned early, before moving the
    // cursor.
    if (locatePerson(ry, labelMode)) {
        try {
            readRecord(ry, in.personFields, in.person);
            ref = ReadReferenceValues(ry);
            in.personFound = true;
        } catch (const DbError&) {
            // As ReadReferenceSet: no person values.
            in.personFields.clear();
            in.person.clear();
            ref = {};
        }
    }
    std::optional<DrisRow> row;
    if (hasDrisRow(rni)) {
        in.hasRow = true;
        readRecord(rni, in.drisFields, in.dris);
        row = ReadDrisRow(rni);
    }
    // A day with its own person takes that person's computed reference and, if it gives one, its
    // DRIs row. Otherwise the stored energy is converted into the day's unit, except in label
    // mode, whose set is used as stored.
    if (own && in.personFound) {
        const DayReference d = ComputedDayReference(*own, dayUnit);
        ref = d.ref;
        if (d.row) row = d.row;
    } else if (!labelMode) {
        ref = ReferenceInEnergyUnit(ref, storedUnit, dayUnit);
    }
    texts_ = ComputeIntakeVsReference(in.personFile, ref, row ? &*row : nullptr);
    // Only outside label mode does the energy caption get set. An empty day unit is shown as kcal.
    if (!labelMode)
        texts_.energyCaption =
            QStringLiteral("能 量 (") + EnergyUnitAbbrev(dayUnit.isEmpty() ? QStringLiteral("Kcal") : dayUnit) + u')';
    last_ = std::move(in);
    cached_ = true;
    return texts_;
}
