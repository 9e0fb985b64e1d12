#include "evaluation/DayReference.h"

#include <QDateTime>
#include <QFileInfo>

#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "evaluation/OptionStorage.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"

namespace {

const QString kInt = QStringLiteral("Int");
const QString kName = QStringLiteral("Name");

// The reference tables of the program folder, read again only when the DRIs
// table file changed (the start unpacks it).
const ReferenceTables& referenceTables() {
    static QString key;
    static ReferenceTables tables;
    const QFileInfo dris(DrisTableFile());
    const QString now = programConfig().programFolder + u'|' + QString::number(dris.size()) + u'|' +
                        QString::number(dris.lastModified().toMSecsSinceEpoch());
    if (now != key) {
        tables = LoadReferenceTables();
        key = now;
    }
    return tables;
}

int studentBandOf(const QString& caption) {
    return int(StudentBandCaptions().indexOf(caption.trimmed()));
}

}  // namespace

QStringList PersonKey(const PersonState& p) {
    const auto n = [](double v) { return QString::number(v); };
    switch (p.method) {
        case 1:
            return {n(1), p.sex1, n(p.age), n(p.activity1)};
        case 2: {
            QStringList k{n(2), n(p.ageGroup), p.sex2, n(p.activity2)};
            if (p.ageGroup <= 1) k << n(p.infantWeight.value_or(0));
            if (p.pregnancyBox) k << (p.lactating ? QStringLiteral("乳母") : n(p.stage));
            return k;
        }
        case 3:
            return {n(3), n(p.studentBand)};
        default:
            return {n(p.method)};
    }
}

std::optional<PersonState> DayOwnPerson(DbTable& ry, const QString& dayIni) {
    if (!ry.Active() || ry.IsEmpty() || !QFileInfo::exists(dayIni)) return std::nullopt;
    const IniFile day(dayIni);
    // Typed values belong to the record; the day has nothing else to offer.
    if (!day.readBool(QStringLiteral("Option"), QStringLiteral("AutoRNI"), true)) return std::nullopt;
    // The record holds the person of the dialog's last OK, under the method it
    // also made the default.
    const int recordMethod = ReadOptionInteger(QStringLiteral("参考摄入量方式"), kInt, 2);
    int method = day.readInteger(QStringLiteral("参考摄入量方式"), kInt, 0);
    if (method == 0) method = recordMethod;
    if (method < 1 || method > 3) return std::nullopt;

    bool ok = false;
    double infant = TextToFloat(ReadOptionString(QStringLiteral("小于1岁体重"), QStringLiteral("Float")), &ok);
    if (!ok) infant = 1.0;
    PersonState record;
    record.method = recordMethod;
    ShowPersonRecord(ry, record, infant);
    if (DbField* f = ry.FindField(QStringLiteral("年龄段")))
        if (const int b = studentBandOf(f->asString()); b >= 0) record.studentBand = b;

    PersonState p = record;
    p.method = method;
    LoadPersonStatus(dayIni, method, p);
    // The day's file keeps whole kilograms only; the record has the person's own.
    p.height = record.height;
    p.weight = record.weight;
    // Defaults copied into a day leave the infant's weight out: it is Options.ini's, as the record's.
    if (!day.hasKey(QStringLiteral("小于1岁体重"), QStringLiteral("Float"))) p.infantWeight = infant;
    if (method == 3)
        if (const int b = studentBandOf(day.readString(QStringLiteral("年龄段"), kName)); b >= 0) p.studentBand = b;
    if (PersonKey(p) == PersonKey(record)) return std::nullopt;
    return p;
}

DayReference ComputedDayReference(const PersonState& p, const QString& dayUnit) {
    const ReferenceTables& t = referenceTables();
    PersonState q = p;
    const double factor = EnergyUnitFactor(dayUnit);
    q.energyUnit = factor == EnergyUnitFactor(QStringLiteral("kJ")) ? 1
                   : factor == EnergyUnitFactor(QStringLiteral("Mj")) ? 2
                                                                       : 0;
    const ReferenceBoxes b = ComputeReferenceIntakes(q, t);
    DayReference d;
    d.ref.found = true;
    for (int k = 0; k < kReferenceBoxes; ++k)
        if (const std::optional<double> v = BoxValue(b.box[size_t(k)])) d.ref.values[size_t(k)] = *v;
    // The student table's energy is kcal whatever the unit.
    d.ref = ReferenceInEnergyUnit(d.ref, p.method == 3 ? QStringLiteral("Kcal") : dayUnit, dayUnit);
    if (b.record >= 1 && size_t(b.record) <= t.dris.size()) d.row = t.dris[size_t(b.record - 1)];
    return d;
}

DayReference ReadDayReference(DbTable& ry, bool labelMode, const QString& dayIni, const QString& dayUnit) {
    DayReference d;
    d.ref = ReadReferenceSet(ry, labelMode);
    if (labelMode) return d;
    if (d.ref.found)
        if (const std::optional<PersonState> own = DayOwnPerson(ry, dayIni)) return ComputedDayReference(*own, dayUnit);
    d.ref = ReferenceInEnergyUnit(d.ref, StoredReferenceEnergyUnit(), dayUnit);
    return d;
}

ReferenceSet ReadDayReferenceSet(DbTable& ry, bool labelMode, const QString& dayEnergyUnit) {
    return ReadDayReference(ry, labelMode, CurrentDayIniPath(), dayEnergyUnit).ref;
}
