/*
 * Reads and writes the settings dialog's values in Options.ini and in the per-day Working ini
 * files, and stores the person's reference intakes in the person table. The loaders fill
 * CalcSettings, PersonState and SystemSettings from ini keys or from the current person record.
 * WorkspaceSettingWrites turns an OptionState into one ordered key list plus the status texts.
 * SaveWorkspaceSettings writes such a list to a file, while PendingSettings only holds the lists
 * in memory and overlays them when a file is opened. A snapshot keeps the bytes of Options.ini and
 * the Sotra/Yybq day files, so they can later be restored or compared key by key to find the days
 * whose computation inputs changed.
 */
#include "evaluation/OptionStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_numbers.h"
#include "evaluation/IntakePages.h"
#include "evaluation/SettingsRecalc.h"
#include "platform/DurableFile.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/KillPoints.h"

namespace {

const QString kName = QStringLiteral("Name");
const QString kInt = QStringLiteral("Int");
const QString kOption = QStringLiteral("Option");
const QString kSotraOption = QStringLiteral("SotraOption");

QString boolText(bool b) {
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Keeps the text before the first ASCII space. "30～35 " becomes "30～35", and a text without a
// space is returned whole.
QString cutAtBlank(const QString& s) {
    const qsizetype i = s.indexOf(u' ');
    return i < 0 ? s : s.left(i);
}

}  // namespace

// The index is clamped to 0..3, so -1 gives g and 9 gives 斤. The order matches the stored 重量单位
// Int.
QString WeightUnitName(int i) {
    static const char* const n[] = {"g", "kg", "两", "斤"};
    return QString::fromUtf8(n[qBound(0, i, 3)]);
}

// The index is clamped to 0..2, so 5 gives Mj. The order matches the stored 能量单位 Int.
QString EnergyUnitName(int i) {
    static const char* const n[] = {"Kcal", "kJ", "Mj"};
    return QString::fromUtf8(n[qBound(0, i, 2)]);
}

// A spin value of 0 or below counts as one diner.
int SpinValueOrOne(int v) {
    return v < 1 ? 1 : v;
}

// --- Loading ---------------------------------------------------------------------------------------

QString DayRuleFile(bool dayEmpty) {
    // An empty shown day takes its rules from Options.ini, and any other day from the current
    // day's ini.
    return dayEmpty ? OptionsIniPath() : CurrentDayIniPath();
}

bool LoadCalcSettings(const QString& file, CalcSettings& c) {
    // A missing file returns false and leaves c untouched. Any text in 重量属性 other than 净重,
    // including an unknown one, means gross weight.
    if (!QFileInfo::exists(file)) return false;
    const IniFile ini(file);
    c.method = ini.readInteger(QStringLiteral("参考摄入量方式"), kInt, 2);
    c.weightUnit = qBound(0, ini.readInteger(QStringLiteral("重量单位"), kInt, 0), 3);
    c.energyUnit = qBound(0, ini.readInteger(QStringLiteral("能量单位"), kInt, 0), 2);
    c.gross =
        ini.readString(QStringLiteral("重量属性"), kName, QStringLiteral("净重")) != QStringLiteral("净重");
    const QString s = QStringLiteral("三餐能量比");
    c.editBF = ini.readString(s, QStringLiteral("EditBF"), QStringLiteral("25～30"));
    c.editLC = ini.readString(s, QStringLiteral("EditLC"), QStringLiteral("40"));
    c.editSP = ini.readString(s, QStringLiteral("EditSP"), QStringLiteral("30～35 "));
    // Extra meals are only switched on here. An absent key or a 0 leaves c.extraMeals[k] as the
    // caller set it.
    for (int k = 0; k < 3; ++k)
        if (ini.readInteger(kSotraOption, QStringLiteral("JC%1").arg(k + 1), 0) == 1) c.extraMeals[k] = true;
    // The correction always comes from Options.ini rather than from `file`. Any value other than 2
    // becomes 1.
    c.carbCorrection = ReadOptionInteger(QStringLiteral("修正碳水化合物"), kInt, 1) == 2 ? 2 : 1;
    c.autoRni = ini.readBool(kOption, QStringLiteral("AutoRNI"), true);
    return true;
}

bool LoadPersonStatus(const QString& file, int method, PersonState& p) {
    // A missing file gives false without touching p.
    return QFileInfo::exists(file) && LoadPersonStatus(IniFile(file), method, p);
}

// Only the given method's fields are read. Any other method leaves p unchanged and still returns
// true.
bool LoadPersonStatus(const IniFile& ini, int method, PersonState& p) {
    const QString activity = ini.readString(QStringLiteral("劳动强度"), kName);
    if (method == 2) {
        // Any sex text other than 女, including an empty one, is stored as 男.
        p.sex2 = ini.readString(QStringLiteral("性别"), kName, QStringLiteral("男")) == QStringLiteral("女")
                     ? QStringLiteral("女")
                     : QStringLiteral("男");
        p.diners2 = ini.readInteger(QStringLiteral("就餐人数"), kInt, 1);
        const int g = AgeGroupCaptions().indexOf(
            ini.readString(QStringLiteral("年龄段"), kName, QStringLiteral("18～")));
        // An age-group caption that is not in AgeGroupCaptions leaves p.ageGroup as it was.
        if (g >= 0) p.ageGroup = g;
        bool ok = false;
        const double w = TextToFloat(
            ini.readString(QStringLiteral("小于1岁体重"), QStringLiteral("Float"), QStringLiteral("1.0")),
            &ok);
        // A weight text that does not parse falls back to 1.0.
        p.infantWeight = ok ? w : 1.0;
        const int a = ActivityNames().indexOf(activity);
        // Method 2's activity index is one less than the ActivityNames index. Index 0 is not
        // accepted here, so it leaves activity2 unchanged.
        if (a >= 1) p.activity2 = a - 1;
        // Only the exact text True turns the box on. The stage and lactation are read only in that
        // case, so with the box off p.stage and p.lactating keep their previous values.
        if (ini.readString(QStringLiteral("孕妇Box"), kName) != QLatin1String("True")) {
            p.pregnancyBox = false;
        } else {
            p.pregnancyBox = true;
            const QString yq = ini.readString(QStringLiteral("孕妇"), QStringLiteral("YQ"));
            const int st =
                QStringList{QStringLiteral("早期"), QStringLiteral("中期"), QStringLiteral("晚期")}.indexOf(
                    yq);
            if (st >= 0) p.stage = st;
            p.lactating = ini.readString(QStringLiteral("乳母"), kName) == QLatin1String("True");
        }
    } else if (method == 1) {
        p.sex1 = ini.readString(QStringLiteral("性别"), kName, QStringLiteral("男"));
        p.age = ini.readInteger(QStringLiteral("年龄段"), kInt, 18);
        p.diners1 = ini.readInteger(QStringLiteral("就餐人数"), kInt, 1);
        // Method 1 uses ActivityNames indices directly, including index 0.
        const int a = ActivityNames().indexOf(activity);
        if (a >= 0) p.activity1 = a;
        // A missing key gives a height of 100 and a weight of 50.
        p.height = ini.readInteger(QStringLiteral("身高"), kInt, 100);
        p.weight = ini.readInteger(QStringLiteral("体重"), kInt, 50);
    }
    return true;
}

void ShowPersonRecord(DbTable& ry, PersonState& p, double infantWeightOfOptions) {
    // Fills p for methods 1 and 2 at once from the current record. An inactive or empty table
    // leaves p untouched, and a missing or null field keeps p's value.
    if (!ry.Active() || ry.IsEmpty()) return;
    const auto text = [&](const char* f) {
        DbField* x = ry.FindField(QString::fromUtf8(f));
        return x ? x->asString().trimmed() : QString();
    };
    const QString ageText = text("年龄");
    // The age text is parsed as a number for the ranges below but compared as text for the infant
    // groups. For example, "0.5" gives an age of 0 and group 1.
    const int age = int(TextToFloat(ageText));
    p.age = age;
    if (DbField* f = ry.FindField(QStringLiteral("人数")); f && !f->isNull())
        p.diners1 = p.diners2 = int(f->asInteger());
    const QString sex = text("性别");
    p.sex1 = sex == QStringLiteral("女") ? QStringLiteral("女") : QStringLiteral("男");
    p.sex2 = p.sex1;
    const int act = ActivityNames().indexOf(text("劳动强度"));
    if (act >= 0) {
        p.activity1 = act;
        // For method 2, indices 0 and 1 merge into 0 and the others shift down by one, so 3
        // becomes 2.
        p.activity2 = act <= 1 ? 0 : act - 1;
    }
    if (DbField* f = ry.FindField(QStringLiteral("身高")); f && !f->isNull()) p.height = int(f->asInteger());
    if (DbField* f = ry.FindField(QStringLiteral("体重")); f && !f->isNull()) p.weight = f->asFloat();
    // The age group of the DRIs page.
    int g = -1;
    if (ageText == QLatin1String("0"))
        g = 0;
    else if (ageText == QLatin1String("0.5"))
        g = 1;
    else if (age >= 1 && age <= 11)
        g = age + 1;
    else if (age >= 14 && age <= 17)
        g = 13;
    else if (age >= 18 && age <= 49)
        g = 14;
    else if (age >= 50 && age <= 64)
        g = 15;
    else if (age >= 65 && age <= 79)
        g = 16;
    else if (age >= 80)
        g = 17;
    if (g >= 0) p.ageGroup = g;
    // The infant groups take their weight from the caller's value.
    if (g == 0 || g == 1) p.infantWeight = infantWeightOfOptions;
    // A √ in either column sets the box. The stage comes from 孕期, and the lactation flag from 乳母.
    const bool pregnant = text("孕妇") == QStringLiteral("√");
    const bool lactating = text("乳母") == QStringLiteral("√");
    p.pregnancyBox = pregnant || lactating;
    if (p.pregnancyBox) {
        const int st =
            QStringList{QStringLiteral("早期"), QStringLiteral("中期"), QStringLiteral("晚期")}.indexOf(
                text("孕期"));
        if (st >= 0) p.stage = st;
        p.lactating = lactating;
    }
}

SystemSettings LoadSystemSettings() {
    SystemSettings s;
    // SaveDefault is narrowed to 0/1 and DataServer to 0/1/2, with unknown numbers falling back to
    // 0. WindowsOnOff defaults to on.
    s.window = ReadOptionInteger(kOption, QStringLiteral("Window"), 0) == 1;
    s.saveDefault = ReadOptionInteger(kOption, QStringLiteral("SaveDefault"), 0) == 1 ? 1 : 0;
    s.windowsOnOff = ReadOptionInteger(kOption, QStringLiteral("WindowsOnOff"), 1) != 0;
    s.upData = ReadOptionInteger(kOption, QStringLiteral("UpData"), 0) != 0;
    const int server = ReadOptionInteger(kOption, QStringLiteral("DataServer"), 0);
    s.server = server == 1 ? 1 : server == 2 ? 2 : 0;
    return s;
}

// --- Storing ---------------------------------------------------------------------------------------

WorkspaceWrites WorkspaceSettingWrites(const OptionState& s, int n, int summaryDays) {
    WorkspaceWrites w;
    const auto put = [&](const QString& section, const QString& key, const QString& value) {
        w.keys.push_back({section, key, value});
    };
    const PersonState& p = s.person;
    // Page and alter are written on every call, and Works holds the summary's day count on tab 7
    // and 10 on any other tab. settingValues ignores these three keys.
    put(kSotraOption, QStringLiteral("Page"), QString::number(n));
    put(kSotraOption, QStringLiteral("alter"), QStringLiteral("1"));
    put(kSotraOption, QStringLiteral("Works"), QString::number(n == 7 ? summaryDays : 10));
    // Every method writes its diners through this helper, so the status panel text always matches
    // the stored count.
    const auto diners = [&](int d) {
        put(QStringLiteral("就餐人数"), kInt, QString::number(d));
        w.status.statusPanel1 = QStringLiteral(" 就餐人数: ") + QString::number(d);
    };
    switch (s.calc.method) {
        case 1:
            diners(SpinValueOrOne(p.diners1));
            put(QStringLiteral("性别"), kName, p.sex1);
            // Method 1 stores the plain age under both the Int and the Name of 年龄段.
            put(QStringLiteral("年龄段"), kInt, QString::number(p.age));
            put(QStringLiteral("年龄段"), kName, QString::number(p.age));
            put(QStringLiteral("劳动强度"), kName, ActivityNames().value(p.activity1));
            // A missing height or weight is written as 0. The weight is truncated, so 62.8 becomes
            // 62.
            put(QStringLiteral("身高"), kInt, QString::number(p.height.value_or(0)));
            put(QStringLiteral("体重"), kInt, QString::number(int(p.weight.value_or(0))));
            put(QStringLiteral("体重评价"), kName, s.evaluation1);
            break;
        case 2: {
            diners(SpinValueOrOne(p.diners2));
            put(QStringLiteral("性别"), kName,
                p.sex2 == QStringLiteral("女") ? QStringLiteral("女") : QStringLiteral("男"));
            const QString caption = AgeGroupCaptions().value(p.ageGroup);
            // The Int key takes the caption's text before ～, so "18～" gives "18".
            put(QStringLiteral("年龄段"), kInt, TextBeforeMark(QStringLiteral("～"), caption));
            put(QStringLiteral("年龄段"), kName, caption);
            // Groups 0 and 1 need an infant weight. Without one, nothing is written and
            // infantWeightMissing tells the caller.
            if (p.ageGroup <= 1) {
                if (p.infantWeight)
                    put(QStringLiteral("小于1岁体重"), QStringLiteral("Float"), FloatToText(*p.infantWeight));
                else
                    w.infantWeightMissing = true;
            }
            // This maps activity2 back up by one into ActivityNames, the inverse of
            // LoadPersonStatus.
            put(QStringLiteral("劳动强度"), kName, ActivityNames().value(p.activity2 + 1));
            if (p.pregnancyBox) {
                put(QStringLiteral("孕妇Box"), kName, QStringLiteral("True"));
                static const char* const st[] = {"早期", "中期", "晚期"};
                // A lactating person stores 孕妇 YQ as 无. A stage outside 0..2 is also stored as 无.
                if (!p.lactating) {
                    put(QStringLiteral("孕妇"), QStringLiteral("YQ"),
                        p.stage >= 0 && p.stage <= 2 ? QString::fromUtf8(st[p.stage]) : QStringLiteral("无"));
                    put(QStringLiteral("乳母"), kName, QStringLiteral("False"));
                } else {
                    put(QStringLiteral("孕妇"), QStringLiteral("YQ"), QStringLiteral("无"));
                    put(QStringLiteral("乳母"), kName, QStringLiteral("True"));
                }
            } else {
                // With the box off only 孕妇Box is written, and any 孕妇 or 乳母 keys already in the
                // file stay as they are.
                put(QStringLiteral("孕妇Box"), kName, QStringLiteral("False"));
            }
            break;
        }
        case 3: {
            diners(SpinValueOrOne(p.diners3));
            // The band is clamped to 0..3, and its Int age is 7 + 3 × band, so band 2 gives 13.
            const int band = qBound(0, p.studentBand, 3);
            put(QStringLiteral("年龄段"), kInt, QString::number(7 + 3 * band));
            put(QStringLiteral("年龄段"), kName, StudentBandCaptions()[band]);
            break;
        }
        // Method 4 writes no person keys, only the units, rules and targets below.
        default:
            break;
    }
    const QString wu = WeightUnitName(s.calc.weightUnit);
    put(QStringLiteral("重量单位"), kName, wu);
    w.status.grid1Col1Title = QStringLiteral("用量(") + wu + u')';
    // Each unit is stored both by name and by index, and LoadCalcSettings reads the index.
    put(QStringLiteral("重量单位"), kInt, QString::number(s.calc.weightUnit));

    const QString eu = EnergyUnitName(s.calc.energyUnit);
    put(QStringLiteral("能量单位"), kName, eu);
    w.status.grid1Col2Title = QStringLiteral("能量(") + eu + u')';
    w.status.labelY1 = QStringLiteral("能 量 (") + eu + u')';
    w.status.panel2YB1 = QStringLiteral("能 量(") + eu + u')';
    put(QStringLiteral("能量单位"), kInt, QString::number(s.calc.energyUnit));

    const QString kind = s.calc.gross ? QStringLiteral("毛重") : QStringLiteral("净重");
    put(QStringLiteral("重量属性"), kName, kind);
    w.status.statusPanel0 = QStringLiteral(" 重量属性: ") + kind;

    put(QStringLiteral("参考摄入量方式"), kInt, QString::number(s.calc.method));
    put(QStringLiteral("修正碳水化合物"), kInt, QString::number(s.calc.carbCorrection));

    const QString shares = QStringLiteral("三餐能量比");
    put(shares, QStringLiteral("EditBF"), s.calc.editBF);
    put(shares, QStringLiteral("EditLC"), s.calc.editLC);
    put(shares, QStringLiteral("EditSP"), s.calc.editSP);
    // The target cells show only the text before the first blank, followed by " ％".
    w.status.ynb3 = cutAtBlank(s.calc.editBF) + QStringLiteral(" ％");
    w.status.ynb9 = cutAtBlank(s.calc.editLC) + QStringLiteral(" ％");
    w.status.ynb15 = cutAtBlank(s.calc.editSP) + QStringLiteral(" ％");
    put(kOption, QStringLiteral("AutoRNI"), boolText(s.calc.autoRni));
    return w;
}

namespace {

// Writes one key list into a file; Options.ini through the settings access.
bool writeKeys(const QString& file, const std::vector<SettingWrite>& keys) {
    // Options.ini goes through WriteOptionString instead of the IniFile. The first failed key
    // stops the loop, and the keys before it stay written.
    const bool options = file == OptionsIniPath();
    IniFile ini(file);
    for (const SettingWrite& k : keys) {
        const bool ok = options ? WriteOptionString(k.section, k.key, k.value)
                                : ini.writeString(k.section, k.key, k.value);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

SaveResult SaveWorkspaceSettings(const OptionState& s, int n, int target) {
    SaveResult r;
    // Target 2 writes Options.ini. Any other target writes day n's ini and then keeps the shown
    // snacks, but only after all keys were written.
    const QString file = target == 2 ? OptionsIniPath() : DayIniPath(n);
    const WorkspaceWrites w = WorkspaceSettingWrites(s, n);
    r.status = w.status;
    r.infantWeightMissing = w.infantWeightMissing;
    if (!writeKeys(file, w.keys) || (target != 2 && !KeepShownSnacks(n))) {
        r.ok = false;
        r.failedFile = file;
        return r;
    }
    // A day write also copies the correction into Options.ini. If that copy fails, failedFile
    // names Options.ini even though the day file was already written.
    if (target != 2 && !WriteOptionInteger(QStringLiteral("修正碳水化合物"), kInt, s.calc.carbCorrection)) {
        r.ok = false;
        r.failedFile = OptionsIniPath();
    }
    KillPoint("settings change: a settings file written");
    return r;
}

WorkspaceWrites PendingSettings::keep(const OptionState& s, int saveMode) {
    const int tab = shownDay().currentTab;
    WorkspaceWrites options = WorkspaceSettingWrites(s, tab);
    std::vector<SettingWrite>& o = keys_[OptionsIniPath()];
    o.insert(o.end(), options.keys.begin(), options.keys.end());
    for (int n : DaysOfSaveMode(saveMode == 1)) {
        const WorkspaceWrites day = WorkspaceSettingWrites(s, n);
        std::vector<SettingWrite>& d = keys_[DayIniPath(n)];
        d.insert(d.end(), day.keys.begin(), day.keys.end());
    }
    // A day's write puts the correction into Options.ini too.
    o.push_back({QStringLiteral("修正碳水化合物"), kInt, QString::number(s.calc.carbCorrection)});
    return options;
}

IniFile PendingSettings::file(const QString& path) const {
    IniFile ini(path);
    const auto it = keys_.find(path);
    // With no pending keys, or when beginChanges fails, the file is returned as it is on disk.
    if (it == keys_.end() || !ini.beginChanges()) return ini;
    // Changed in this object only: it is never saved.
    for (const SettingWrite& k : it->second) ini.writeString(k.section, k.key, k.value);
    return ini;
}

bool PendingSettings::exists(const QString& path) const {
    // A path with pending keys counts as existing even before it is on disk.
    return keys_.count(path) > 0 || QFileInfo::exists(path);
}

SaveResult SaveAllWorkspaceSettings(const OptionState& s, int saveMode) {
    const int tab = shownDay().currentTab;
    // Options.ini is written first. Each day is tried even after a failure, but only the first
    // failed file is reported.
    SaveResult r = SaveWorkspaceSettings(s, tab, 2);
    const auto day = [&](int n) {
        const SaveResult d = SaveWorkspaceSettings(s, n, 1);
        if (!d.ok && r.ok) {
            r.ok = false;
            r.failedFile = d.failedFile;
        }
    };
    for (int n : DaysOfSaveMode(saveMode == 1)) day(n);
    return r;
}

bool SaveExtraMeals(const OptionState& s, const QString& file) {
    // Nothing is written unless the extra meals changed. Then JC1..JC3 are all written as 1 or 0.
    if (!s.extraMealsChanged) return true;
    std::vector<SettingWrite> keys;
    for (int k = 0; k < 3; ++k)
        keys.push_back({kSotraOption, QStringLiteral("JC%1").arg(k + 1), boolText(s.calc.extraMeals[k])});
    return writeKeys(file, keys);
}

SystemSaveResult SaveSystemSettings(const OptionState& s) {
    SystemSaveResult r;
    // Without Options.ini nothing is written and the result is not ok.
    if (!QFileInfo::exists(OptionsIniPath())) {
        r.ok = false;
        return r;
    }
    const SystemSettings& y = s.system;
    bool ok = WriteOptionString(kOption, QStringLiteral("Window"), boolText(y.window));
    // Each write comes before `&& ok`, so it is still attempted after an earlier failure, and ok
    // stays false once anything failed.
    ok = WriteOptionInteger(kOption, QStringLiteral("WindowsOnOff"), y.windowsOnOff ? 1 : 0) && ok;
    r.saveMode = y.saveDefault;
    r.nLSave1Caption = y.saveDefault == 1 ? QStringLiteral("保存一周数据") : QStringLiteral("保存当日数据");
    r.statusPanel2 =
        y.saveDefault == 1 ? QStringLiteral("保存模式: 一周数据") : QStringLiteral("保存模式: 当日数据");
    ok = WriteOptionInteger(kOption, QStringLiteral("SaveDefault"), y.saveDefault) && ok;
    if (s.calc.method != 4) {
        // The day's change flag is left alone: a day changed since its last
        // save stays changed, and OK marks the day when it changed its settings.
        ok = SaveExtraMeals(s, OptionsIniPath()) && ok;
        r.extraMealsWritten = s.extraMealsChanged;
    }
    ok = WriteOptionString(kOption, QStringLiteral("UpData"), boolText(y.upData)) && ok;
    r.updateOn = y.upData;
    if (y.upData) {
        // DataServer is written only while updates are on and the server is 1 or 2. Server 0
        // leaves the stored value as it is.
        if (y.server == 1 || y.server == 2)
            ok = WriteOptionInteger(kOption, QStringLiteral("DataServer"), y.server) && ok;
        r.statusPanel3 = QStringLiteral(" 自动升级: 打开");
    } else {
        r.statusPanel3 = QStringLiteral(" 自动升级: 关闭");
    }
    const QString day = programConfig().path(QStringLiteral("Working/Sotra%1.ini").arg(shownDay().currentTab));
    // The shown day's Sotra file gets the same JC keys, but only when it exists.
    if (QFileInfo::exists(day)) ok = SaveExtraMeals(s, day) && ok;
    r.ok = ok;
    return r;
}

// --- Person record -------------------------------------------------------------------------------------

PersonSaveResult SavePersonIntakes(DbTable& ry, const PersonState& p, const QString& evaluation1,
                                   const std::optional<HeightWeightResult>& hw,
                                   const std::array<QString, kReferenceBoxes>& boxes) {
    // Writes the dialog's person fields and every reference box into the current record, then
    // returns the carbohydrate target texts for the stored age.
    PersonSaveResult r;
    // Every box is checked before the record is touched.
    r.badBox = FirstBadBox(boxes);
    if (r.badBox != 0) {
        r.ok = false;
        return r;
    }
    // The boxes are checked before this, so an invalid box reports badBox with no error text.
    if (!ry.Active() || ry.IsEmpty()) {
        r.ok = false;
        r.error = QStringLiteral("no person record");
        return r;
    }
    QString ageText;
    try {
        ry.Edit();
        const auto set = [&](const char* f, const QVariant& v) {
            if (DbField* x = ry.FindField(QString::fromUtf8(f))) x->setValue(v);
        };
        switch (p.method) {
            case 1:
                set("人数", SpinValueOrOne(p.diners1));
                set("性别", p.sex1);
                ageText = QString::number(p.age);
                set("年龄", ageText);
                set("劳动强度", ActivityNames().value(p.activity1));
                set("身高", p.height ? QVariant(*p.height) : QVariant());
                set("体重", p.weight ? QVariant(*p.weight) : QVariant());
                if (hw) {
                    set("BZTZ", hw->standardWeight);
                    if (hw->bmi) set("BMI", *hw->bmi);
                }
                set("健康评价", evaluation1);
                set("孕妇", QString());
                set("孕期", QString());
                set("乳母", QString());
                break;
            case 2: {
                // Method 2 stores the reference row chosen for the person. Pregnant or lactating
                // persons get the age 18 with 18～, and the others get the row's age and its
                // caption.
                const RniSelection sel = RniRowOfPerson(p);
                set("人数", SpinValueOrOne(p.diners2));
                set("性别", p.sex2);
                ageText = QStringLiteral("18");
                set("年龄", ageText);
                set("年龄段", QStringLiteral("18～"));
                set("孕妇", QString());
                set("孕期", QString());
                set("乳母", QString());
                if (p.pregnancyBox) {
                    if (!p.lactating) {
                        set("孕妇", QStringLiteral("√"));
                        set("孕期", sel.stage);
                    } else {
                        set("乳母", QStringLiteral("√"));
                    }
                } else {
                    ageText = FloatToText(sel.age);
                    set("年龄", ageText);
                    set("年龄段", ageText + QStringLiteral("～"));
                }
                set("劳动强度", sel.activity);
                break;
            }
            case 3: {
                const int band = qBound(0, p.studentBand, 3);
                set("人数", SpinValueOrOne(p.diners3));
                set("年龄段", StudentBandCaptions()[band]);
                ageText = QString::number(7 + 3 * band);
                set("年龄", ageText);
                break;
            }
            default:
                break;
        }
        // Box n goes to field index 15 + n - 1, so box 1 goes to field 15. Boxes beyond the
        // table's field count are skipped.
        const int first = 15;  // field 16 is the first value
        // The student table's energy is kcal whatever the dialog's unit.
        const QString energyUnit = p.method == 3 ? QStringLiteral("Kcal") : EnergyUnitName(p.energyUnit);
        for (int n = 1; n <= kReferenceBoxes && first + n - 1 < ry.FieldCount(); ++n) {
            // BoxValue is dereferenced without a check, because the boxes already passed
            // FirstBadBox at the start.
            double v = *BoxValue(boxes[n - 1]);
            // Energy in Mj is rounded to two decimals before storing, so 9.8765 becomes 9.88.
            if (n == 1 && energyUnit == u"Mj") v = RoundToDecimals(2, v);
            ry.Fields(first + n - 1).setAsFloat(v);
        }
        ry.Post();
        // Where the energy's unit is known: the record itself keeps no unit.
        if (p.method != 4) WriteStoredReferenceEnergyUnit(energyUnit);
    } catch (const DbError& e) {
        // A database error cancels an open edit or insert, so the record is not left pending. The
        // error text comes from the exception.
        if (ry.State() == DbState::Edit || ry.State() == DbState::Insert) ry.Cancel();
        r.ok = false;
        r.error = QString::fromUtf8(e.what());
        return r;
    }
    // Only methods 1–3 set an age text, so any other method falls back to the record's stored age
    // for the carbohydrate target.
    if (ageText.isEmpty()) {
        if (DbField* f = ry.FindField(QStringLiteral("年龄"))) ageText = f->asString().trimmed();
    }
    const CarbohydrateTargetTexts carb = CarbohydrateTarget(ageText, CarbohydrateTargetKey::PersonAge);
    r.sb9 = carb.caption;
    r.ysb9 = carb.value;
    return r;
}

std::optional<std::array<QString, kReferenceBoxes>> LoadStoredIntakes(DbTable& ry) {
    if (!ry.Active()) return std::nullopt;
    // Scans from the first record for the one named Names and reads its boxes from field 15 onward
    // as text. An inactive table or no such record gives nullopt. The cursor ends on the found
    // record or at the end.
    for (ry.First(); !ry.Eof(); ry.Next()) {
        if (ry.FieldByName(Field::Name).asString().trimmed() != QLatin1String("Names")) continue;
        std::array<QString, kReferenceBoxes> b;
        for (int n = 1; n <= kReferenceBoxes && 15 + n - 1 < ry.FieldCount(); ++n)
            b[n - 1] = FloatToText(ry.Fields(15 + n - 1).asFloat());
        return b;
    }
    return std::nullopt;
}

// --- Snapshot -------------------------------------------------------------------------------------------

namespace {

QStringList snapshotFiles() {
    // The snapshot covers Options.ini plus Sotra0..6 and Yybq0..6 in Working, 15 files in all.
    QStringList f{OptionsIniPath()};
    for (const char* prefix : {"Sotra", "Yybq"})
        for (int n = 0; n <= 6; ++n)
            f << programConfig().path(QStringLiteral("Working/%1%2.ini").arg(QLatin1String(prefix)).arg(n));
    return f;
}

// Holds the keys whose change forces a day's foods to be recomputed, compared field by field.
struct ComputationKeys {
    QString weightUnit, energyUnit, kind, diners, carb, method;
    bool operator==(const ComputationKeys&) const = default;
};

ComputationKeys keysOf(const IniFile& ini) {
    return {ini.readString(QStringLiteral("重量单位"), kName),
            ini.readString(QStringLiteral("能量单位"), kName),
            ini.readString(QStringLiteral("重量属性"), kName),
            ini.readString(QStringLiteral("就餐人数"), kInt),
            ini.readString(QStringLiteral("修正碳水化合物"), kInt),
            ini.readString(QStringLiteral("参考摄入量方式"), kInt)};
}

}  // namespace

SettingsSnapshot TakeSettingsSnapshot() {
    SettingsSnapshot s;
    for (const QString& path : snapshotFiles()) {
        QFile f(path);
        // A file that cannot be opened is recorded as absent, so a later restore removes it.
        if (f.open(QIODevice::ReadOnly))
            s.files[path] = f.readAll();
        else
            s.files[path] = std::nullopt;
    }
    return s;
}

bool RestoreSettingsSnapshot(const SettingsSnapshot& s) {
    QStringList all;
    for (const auto& f : s.files) all << f.first;
    return RestoreSettingsFiles(s, all);
}

bool RestoreSettingsFiles(const SettingsSnapshot& s, const QStringList& files) {
    bool ok = true;
    for (const auto& [path, bytes] : s.files) {
        if (!files.contains(path)) continue;
        // A file that was absent in the snapshot is removed if it exists now, and a failed removal
        // clears ok.
        if (!bytes) {
            if (QFileInfo::exists(path)) ok = QFile::remove(path) && ok;
            continue;
        }
        QFile cur(path);
        // A file whose bytes still match is skipped, so unchanged files are not rewritten.
        if (cur.open(QIODevice::ReadOnly) && cur.readAll() == *bytes) continue;
        cur.close();
        // Every listed file is tried. ok turns false at the first failure, but the loop continues.
        ok = WriteFileDurably(path, *bytes, {.ownerWritesOnly = true}).ok && ok;
    }
    return ok;
}

namespace {

// The keys of a file as the snapshot holds it (read through a scratch copy,
// so the same private-profile rules apply).
template <class F>
auto readThen(const std::optional<QByteArray>& bytes, F&& read) -> decltype(read(IniFile(QString()))) {
    // The snapshot bytes are written into a temporary directory and read with IniFile, so then and
    // now are parsed the same way. With no bytes or a failed copy, an IniFile on an empty path is
    // read instead.
    const QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("copy.ini"));
    if (!bytes || !scratch.isValid() || !WriteFileDurably(copy, *bytes, {.scratch = true})) return read(IniFile(QString()));
    return read(IniFile(copy));
}

std::optional<QByteArray> bytesOf(const SettingsSnapshot& s, const QString& path) {
    const auto it = s.files.find(path);
    // A path missing from the snapshot and a path recorded as absent both give nullopt.
    return it == s.files.end() ? std::nullopt : it->second;
}

}  // namespace

QString WeightUnitInSnapshot(const SettingsSnapshot& s, int n) {
    return readThen(bytesOf(s, DayIniPath(n)), [](const IniFile& i) {
        return i.readString(QStringLiteral("重量单位"), QStringLiteral("Name"));
    });
}

namespace {

// Every key of a settings file but the file's own bookkeeping, "section/key" → value.
std::map<QString, QString> settingValues(const IniFile& ini) {
    // Section and key names are lowercased, so a change of case does not count as a change. Values
    // are compared as read.
    std::map<QString, QString> v;
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section)) {
            // Page, alter and Works in SotraOption are skipped because WorkspaceSettingWrites
            // writes them on every save.
            if (section.compare(kSotraOption, Qt::CaseInsensitive) == 0 &&
                QStringList{QStringLiteral("Page"), QStringLiteral("alter"), QStringLiteral("Works")}.contains(
                    key, Qt::CaseInsensitive))
                continue;
            v[section.toLower() + u'/' + key.toLower()] = ini.readString(section, key);
        }
    return v;
}

}  // namespace

bool DaySettingsChangedSince(const SettingsSnapshot& s, int n) {
    const QString path = DayIniPath(n);
    const auto then = readThen(bytesOf(s, path), [](const IniFile& i) { return settingValues(i); });
    // True when any other key of day n's ini differs from the snapshot, including keys added or
    // removed.
    return settingValues(IniFile(path)) != then;
}

std::vector<int> DaysWithChangedComputation(const SettingsSnapshot& s) {
    const auto carb = [](const IniFile& ini) {
        return ini.readString(QStringLiteral("修正碳水化合物"), kInt);
    };
    // The correction is read from Options.ini by the computation.
    const bool carbChanged = readThen(bytesOf(s, OptionsIniPath()), carb) != carb(IniFile(OptionsIniPath()));
    std::vector<int> days;
    for (int n = 0; n <= 6; ++n) {
        const QString path = DayIniPath(n);
        const ComputationKeys then = readThen(bytesOf(s, path), [](const IniFile& i) { return keysOf(i); });
        // Otherwise a day is listed only when one of its computation keys differs. Days are listed
        // from 0 to 6 in order.
        if (carbChanged || !(keysOf(IniFile(path)) == then)) days.push_back(n);
    }
    return days;
}
