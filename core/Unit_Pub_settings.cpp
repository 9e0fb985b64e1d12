#include "core/Unit_Pub_settings.h"

#include <QFileInfo>
#include <QHash>

#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "platform/IniFile.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"
#include "platform/RegistryStore.h"

namespace {

const QString kSotraOption = QStringLiteral("SotraOption");

QString programFile(const QString& relative) {
    return ResolvePath(programConfig().programFolder, relative);
}

QString workspaceIni(const QString& prefix, int n) {
    return programFile(QStringLiteral("Working/%1%2.ini").arg(prefix).arg(n));
}

// The file whose snack keys follow the shown snacks when day n is shown (the
// snack buttons always read the diet prefix's file); empty for another day.
QString shownSnacksFile(int n) {
    const ShownDay& shown = shownDay();
    if (n != shown.currentTab || shown.onSummary()) return {};
    return workspaceIni(QStringLiteral("Sotra"), n);
}

bool writeShownSnacks(IniFile& ini) {
    bool ok = true;
    for (int i = 0; i < 3; ++i)
        ok = ini.writeInteger(kSotraOption, QStringLiteral("JC%1").arg(i + 1),
                              shownDay().snackButtonsShown[size_t(i)] ? 1 : 0) &&
             ok;
    return ok;
}

// Text before the first blank: the stored targets may carry trailing blanks.
QString cutAtBlank(const QString& s) {
    const qsizetype i = s.indexOf(u' ');
    return i < 0 ? s : s.left(i);
}

QString targetCaption(const QString& stored) {
    return cutAtBlank(stored) + QStringLiteral(" ％");
}

struct MealTargets {
    QString bf, lc, sp;
};

MealTargets readMealTargets(const IniFile& ini) {
    const QString s = QStringLiteral("三餐能量比");
    return {ini.readString(s, QStringLiteral("EditBF"), QStringLiteral("25～30")),
            ini.readString(s, QStringLiteral("EditLC"), QStringLiteral("40")),
            ini.readString(s, QStringLiteral("EditSP"), QStringLiteral("30～35"))};
}

QString readValue(const QString& iniPath, const char16_t* section, const char16_t* key, const QString& def) {
    return IniFile(iniPath).readString(QString::fromUtf16(section), QString::fromUtf16(key), def);
}

QString twoDigits(int i) {
    return i < 10 ? QStringLiteral("0%1").arg(i) : QString::number(i);
}

}  // namespace

// --- Options.ini ---------------------------------------------------------------

QString OptionsIniPath() {
    return programFile(QStringLiteral("Options.ini"));
}

namespace {

// What this run keeps of Options.ini in memory. The change flags (SaveAlter,
// Dialog) live here, and the file holds a copy: a file that cannot be written
// (read-only, full disk) must not make the close forget unsaved days. Any
// other key is kept here only while its last write failed, so the run goes on
// with the value it set and a later successful write hands it back to the file.
struct OptionsMemory {
    QString path;  // the Options.ini the values belong to
    QHash<QString, QString> values;
    bool warned = false;  // a failed write was reported
};

OptionsMemory& optionsMemory() {
    static OptionsMemory m;
    const QString path = OptionsIniPath();
    if (m.path != path) m = OptionsMemory{path, {}, false};
    return m;
}

// Blanks and tabs, as the file's reader trims them (an ideographic space stays).
QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
    return s.mid(b, e - b);
}

QString memoryKey(const QString& section, const QString& key) {
    return trimBlanks(section).toLower() + u'\n' + trimBlanks(key).toLower();
}

bool isChangeFlag(const QString& section, const QString& key) {
    if (trimBlanks(section).compare(kSotraOption, Qt::CaseInsensitive) != 0) return false;
    const QString k = trimBlanks(key);
    return k.startsWith(QStringLiteral("SaveAlter"), Qt::CaseInsensitive) ||
           k.startsWith(QStringLiteral("Dialog"), Qt::CaseInsensitive);
}

std::optional<QString> remembered(const QString& section, const QString& key) {
    const OptionsMemory& m = optionsMemory();
    const auto it = m.values.constFind(memoryKey(section, key));
    if (it == m.values.cend()) return std::nullopt;
    return *it;
}

}  // namespace

void ResetOptionsMemory() {
    optionsMemory() = OptionsMemory{OptionsIniPath(), {}, false};
}

namespace {

// What a write of `key` leaves in memory, and the one report of a failed write.
void keepWritten(const QString& section, const QString& key, const QString& value, bool written,
                 const IniFile& ini) {
    OptionsMemory& m = optionsMemory();
    const QString k = memoryKey(section, key);
    // A value the file can never hold is refused, not remembered.
    const bool storable =
        IniFile::isStorableSection(section) && IniFile::isStorableKey(key) && IniFile::isStorableValue(value);
    if (storable && (!written || isChangeFlag(section, key)))
        m.values.insert(k, trimBlanks(value));
    else
        m.values.remove(k);
    // Said once a run: the flags in memory keep the close asking anyway.
    if (!written && storable && !m.warned) {
        m.warned = true;
        prompter().warn(QStringLiteral("提示"),
                        QStringLiteral("设置文件无法写入：") + m.path + QStringLiteral("\r") +
                            ini.errorString() +
                            QStringLiteral("\r本次运行中的设置更改只保存在内存中，退出后不会保留；"
                                           "数据的更改标记仍然有效，退出时会提示保存。"));
    }
}

}  // namespace

bool WriteOptionString(const QString& section, const QString& key, const QString& value) {
    IniFile ini(OptionsIniPath());
    const bool written = ini.writeString(section, key, value);
    keepWritten(section, key, value, written, ini);
    return written;
}

bool WriteOptionStrings(const QString& section, const QList<QPair<QString, QString>>& values) {
    IniFile ini(OptionsIniPath());
    bool written = ini.beginChanges();
    for (const auto& [key, value] : values) written = ini.writeString(section, key, value) && written;
    written = written && ini.saveChanges();
    for (const auto& [key, value] : values) keepWritten(section, key, value, written, ini);
    return written;
}

QString ReadOptionString(const QString& section, const QString& key, const QString& def) {
    if (const auto v = remembered(section, key)) return *v;
    return IniFile(OptionsIniPath()).readString(section, key, def);
}

bool WriteOptionInteger(const QString& section, const QString& key, int value) {
    return WriteOptionString(section, key, QString::number(value));
}

int ReadOptionInteger(const QString& section, const QString& key, int def) {
    if (const auto v = remembered(section, key)) return IniFile::parseInteger(*v).value_or(def);
    return IniFile(OptionsIniPath()).readInteger(section, key, def);
}

bool WriteFielpath(const QString& folder) {
    return WriteOptionString(kSotraOption, QStringLiteral("Fielpath"), folder);
}

QString ReadFielpath() {
    return ReadOptionString(kSotraOption, QStringLiteral("Fielpath"));
}

bool WriteSaveAlter(const QString& text, int n) {
    return WriteOptionString(kSotraOption, QStringLiteral("SaveAlter%1").arg(n), text);
}

bool WriteSaveAlters(const QList<QPair<int, QString>>& flags) {
    QList<QPair<QString, QString>> values;
    for (const auto& [n, text] : flags) values.append({QStringLiteral("SaveAlter%1").arg(n), text});
    return WriteOptionStrings(kSotraOption, values);
}

int ReadSaveAlter(int n) {
    return ReadOptionInteger(kSotraOption, QStringLiteral("SaveAlter%1").arg(n), 111);
}

bool WriteDialogFlag(const QString& text, int n) {
    return WriteOptionString(kSotraOption, QStringLiteral("Dialog%1").arg(n), text);
}

int ReadDialogFlag(int n) {
    return ReadOptionInteger(kSotraOption, QStringLiteral("Dialog%1").arg(n), 111);
}

bool WriteButtonMov(bool firstButtonDown) {
    return WriteOptionInteger(QStringLiteral("ButtonMov"), QStringLiteral("Default1"),
                              firstButtonDown ? 1 : 0);
}

bool ReadButtonMov() {
    return ReadOptionInteger(QStringLiteral("ButtonMov"), QStringLiteral("Default1"), 1) != 0;
}

bool WriteMDbBox(int value) {
    return WriteOptionInteger(QStringLiteral("MDbBox"), QStringLiteral("MDBase"), value);
}

int ReadMDbBox() {
    return ReadOptionInteger(QStringLiteral("MDbBox"), QStringLiteral("MDBase"), 1);
}

SaveModeStatus ReadSaveMode() {
    SaveModeStatus s;
    s.mode = ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 0);
    if (s.mode == 0)
        s.statusPanel2 = QStringLiteral("保存模式: 当日数据");
    else if (s.mode == 1)
        s.statusPanel2 = QStringLiteral("保存模式: 一周数据");
    return s;
}

MarkDayChangedResult MarkDayChanged() {
    MarkDayChangedResult r;
    r.statusPanel2 = ReadSaveMode().statusPanel2;
    const int n = programConfig().saveMode == 1 ? 10 : shownDay().currentTab;
    r.saved = WriteSaveAlter(QStringLiteral("1"), n);
    return r;
}

// --- Workspace settings ----------------------------------------------------------

QString DayIniPath(int n) {
    return workspaceIni(programConfig().workspacePrefix(), n);
}

QString CurrentDayIniPath() {
    return DayIniPath(shownDay().currentTab);
}

int ReadDayWorks(int n) {
    // The summary is always Sotra7, so this reads the diet files in both modes.
    return IniFile(workspaceIni(QStringLiteral("Sotra"), n))
        .readInteger(kSotraOption, QStringLiteral("Works"), 11);
}

int ReadDayDiners(int n) {
    return IniFile(DayIniPath(n)).readInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 1);
}

DefaultDiners ReadDefaultDiners() {
    DefaultDiners d;
    d.diners = ReadOptionInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 1);
    const QString s = QStringLiteral("三餐能量比");
    const MealTargets t{ReadOptionString(s, QStringLiteral("EditBF"), QStringLiteral("25～30")),
                        ReadOptionString(s, QStringLiteral("EditLC"), QStringLiteral("40")),
                        ReadOptionString(s, QStringLiteral("EditSP"), QStringLiteral("30～35"))};
    d.ynb3 = targetCaption(t.bf);
    d.ynb9 = targetCaption(t.lc);
    d.ynb15 = targetCaption(t.sp);
    return d;
}

QString ReadAgeGroupName(const QString& iniPath) {
    return readValue(iniPath, u"年龄段", u"Name", {});
}
QString ReadAgeGroupInt(const QString& iniPath) {
    return readValue(iniPath, u"年龄段", u"Int", {});
}
QString ReadSex(const QString& iniPath) {
    return readValue(iniPath, u"性别", u"Name", QStringLiteral("男"));
}
QString ReadLabourIntensity(const QString& iniPath) {
    return readValue(iniPath, u"劳动强度", u"Name", QStringLiteral("轻体力"));
}
QString ReadPregnantFlag(const QString& iniPath) {
    return readValue(iniPath, u"孕妇Box", u"Name", QStringLiteral("False"));
}
QString ReadPregnancyStage(const QString& iniPath) {
    return readValue(iniPath, u"孕妇", u"YQ", QStringLiteral("无"));
}
QString ReadLactatingFlag(const QString& iniPath) {
    return readValue(iniPath, u"乳母", u"Name", QStringLiteral("False"));
}
QString ReadEnergyUnitName(const QString& iniPath) {
    return readValue(iniPath, u"能量单位", u"Name", {});
}
int ReadEnergyUnitNo(const QString& iniPath) {
    return IniFile(iniPath).readInteger(QStringLiteral("能量单位"), QStringLiteral("Int"), 0);
}
QString ReadWeightUnitName(const QString& iniPath) {
    return readValue(iniPath, u"重量单位", u"Name", {});
}
int ReadWeightUnitNo(const QString& iniPath) {
    return IniFile(iniPath).readInteger(QStringLiteral("重量单位"), QStringLiteral("Int"), -1);
}

QString ReadWeightKind(const QString& iniPath) {
    const IniFile ini(iniPath);
    QString kind = ini.readString(QStringLiteral("重量属性"), QStringLiteral("Name"));
    if (kind.isEmpty())
        kind = ini.readString(QStringLiteral("输入方式"), QStringLiteral("Name"), QStringLiteral("净重"));
    if (kind.isEmpty()) kind = QStringLiteral("净重");
    return kind;
}

namespace {

QString personsText(const QString& label, int n) {
    return n <= 0 ? label : label + u' ' + QString::number(n);
}

void setEnergyTitles(DayStatusTexts& t, const QString& unit) {
    t.grid1Col2Title = QStringLiteral("能量(") + unit + u')';
    t.labelY1 = QStringLiteral("能 量 (") + unit + u')';
    t.panel2YB1 = QStringLiteral("能 量(") + unit + u')';
}

// Panels 0 and 1 as a workspace's settings file gives them.
void setPersonPanels(DayStatusTexts& t, const QString& path, const IniFile& ini, bool summary) {
    if (summary)
        t.statusPanel1 = personsText(QStringLiteral(" 汇总人数:"),
                                     ini.readInteger(QStringLiteral("总人数"), QStringLiteral("HZRS"), 1));
    else
        t.statusPanel1 = personsText(QStringLiteral(" 就餐人数:"),
                                     ini.readInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 1));
    t.statusPanel0 = QStringLiteral(" 重量属性: ") + ReadWeightKind(path);
}

}  // namespace

DayStatusTexts ShowDayStatus() {
    DayStatusTexts t;
    const QString path = CurrentDayIniPath();
    IniFile ini(path);
    setPersonPanels(t, path, ini, shownDay().currentTab == 7);
    const MealTargets m = readMealTargets(ini);
    t.ynb3 = targetCaption(m.bf);
    t.ynb9 = targetCaption(m.lc);
    t.ynb15 = targetCaption(m.sp);
    t.grid1Col1Title = QStringLiteral("用量(") + WeightUnitAbbrev(ReadWeightUnitName(path)) + u')';
    setEnergyTitles(t, EnergyUnitAbbrev(ReadEnergyUnitName(path)));
    const QString mode = QStringLiteral("参考摄入量方式");
    if (ini.readInteger(mode, QStringLiteral("Int"), 0) == 0)
        t.saved =
            ini.writeInteger(mode, QStringLiteral("Int"), ReadOptionInteger(mode, QStringLiteral("Int"), 2));
    return t;
}

std::optional<DayStatusTexts> StartStatusTexts() {
    // The start reads the mode later (ReadStartupOptions): the prefix from the file.
    const bool label = ReadOptionInteger(QStringLiteral("参考摄入量方式"), QStringLiteral("Int"), 2) == 4;
    const QString day = workspaceIni(label ? QStringLiteral("Yybq") : QStringLiteral("Sotra"), 0);
    const bool asks = ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("WindowsOnOff"), 1) == 1;
    const bool own = !ReadWeightUnitName(day).isEmpty();
    if (!own && asks) return std::nullopt;
    const QString path = own ? day : OptionsIniPath();
    DayStatusTexts t;
    setPersonPanels(t, path, IniFile(path), false);
    return t;
}

DayStatusTexts CopyDefaultsToDay(int n) {
    DayStatusTexts t;
    const QString options = OptionsIniPath();
    IniFile day(DayIniPath(n));
    // All the keys in one replacement of the file: each write replaces it
    // durably, and a day with only some of its defaults would be half set.
    bool ok = day.beginChanges();
    const auto put = [&](const QString& section, const QString& key, const QString& value) {
        ok = day.writeString(section, key, value) && ok;
    };
    const QString name = QStringLiteral("Name");
    const QString intKey = QStringLiteral("Int");

    put(kSotraOption, QStringLiteral("Page"), QString::number(n));
    put(kSotraOption, QStringLiteral("alter"), QStringLiteral("1"));
    put(kSotraOption, QStringLiteral("Works"), QStringLiteral("10"));

    const DefaultDiners d = ReadDefaultDiners();
    t.ynb3 = d.ynb3;
    t.ynb9 = d.ynb9;
    t.ynb15 = d.ynb15;
    put(QStringLiteral("就餐人数"), intKey, QString::number(d.diners));
    t.statusPanel1 = QStringLiteral(" 就餐人数: ") + QString::number(d.diners);

    put(QStringLiteral("年龄段"), intKey, ReadAgeGroupInt(options));
    put(QStringLiteral("年龄段"), name, ReadAgeGroupName(options));
    put(QStringLiteral("性别"), name, ReadSex(options));
    put(QStringLiteral("劳动强度"), name, ReadLabourIntensity(options));
    const QString pregnant = ReadPregnantFlag(options);
    put(QStringLiteral("孕妇Box"), name, pregnant);
    if (pregnant == u"True") {
        if (ReadLactatingFlag(options) != u"True") {
            put(QStringLiteral("孕妇"), QStringLiteral("YQ"), ReadPregnancyStage(options));
            put(QStringLiteral("乳母"), name, QStringLiteral("False"));
        } else {
            put(QStringLiteral("乳母"), name, QStringLiteral("True"));
            put(QStringLiteral("孕妇"), QStringLiteral("YQ"), QString());
        }
    }

    const QString weightUnit = ReadWeightUnitName(options);
    put(QStringLiteral("重量单位"), intKey, QString::number(ReadWeightUnitNo(options)));
    put(QStringLiteral("重量单位"), name, weightUnit);
    t.grid1Col1Title = QStringLiteral("用量(") + weightUnit + u')';

    const QString energyUnit = ReadEnergyUnitName(options);
    put(QStringLiteral("能量单位"), intKey, QString::number(ReadEnergyUnitNo(options)));
    put(QStringLiteral("能量单位"), name, energyUnit);
    setEnergyTitles(t, energyUnit);

    const QString kind = ReadWeightKind(options);
    put(QStringLiteral("重量属性"), name, kind);
    t.statusPanel0 = QStringLiteral(" 重量属性: ") + kind;

    const QString mode = QStringLiteral("参考摄入量方式");
    put(mode, intKey, QString::number(ReadOptionInteger(mode, intKey, 2)));

    // The captions of the three target panels, cut at their first blank.
    const QString targets = QStringLiteral("三餐能量比");
    put(targets, QStringLiteral("EditBF"), cutAtBlank(t.ynb3));
    put(targets, QStringLiteral("EditLC"), cutAtBlank(t.ynb9));
    put(targets, QStringLiteral("EditSP"), cutAtBlank(t.ynb15));
    // The shown snacks in the same save when this file holds them.
    const bool snacksHere = shownSnacksFile(n) == day.path();
    if (snacksHere) ok = writeShownSnacks(day) && ok;
    ok = day.saveChanges() && ok;

    t.saved = (snacksHere || KeepShownSnacks(n)) && ok;
    return t;
}

bool KeepShownSnacks(int n) {
    const QString path = shownSnacksFile(n);
    if (path.isEmpty() || !QFileInfo::exists(path)) return true;
    // One write of the file, none when it already holds these values.
    IniFile ini(path);
    bool ok = ini.beginChanges();
    ok = writeShownSnacks(ini) && ok;
    return ini.saveChanges() && ok;
}

// --- Recent files ----------------------------------------------------------------

QString RecentFilesKey() {
    return programConfig().labelMode() ? QStringLiteral("Software\\MELVO\\Shell\\OpenFileList2")
                                  : QStringLiteral("Software\\MELVO\\Shell\\OpenFileList1");
}

bool AddRecentFile(const QString& path) {
    RegistryStore store;
    const QString key = RecentFilesKey();
    const QString defaultValue = QStringLiteral("(默认)");

    QStringList names = store.valueNames(key);
    names.removeIf([&](const QString& n) { return n.compare(defaultValue, Qt::CaseInsensitive) == 0; });
    if (names.size() > 20) names.removeAt(20);
    QStringList list;
    for (const QString& n : names) {
        const QString v = store.readString(key, n).value_or(QString());
        if (!v.isEmpty() && !list.contains(v, Qt::CaseInsensitive) &&
            v.compare(path, Qt::CaseInsensitive) != 0)
            list.append(v);
    }
    list.prepend(path);

    // Every old value goes, not only NamePath1..N: a value numbered beyond
    // the new length (left by a gap) would otherwise survive as a duplicate.
    // One save for the whole list.
    QList<std::pair<QString, QString>> values;
    for (qsizetype i = 1; i <= list.size(); ++i) {
        if (!QFileInfo::exists(list[i - 1])) continue;  // leaves its number unused
        values.append({QStringLiteral("NamePath") + twoDigits(int(i)), list[i - 1]});
    }
    return store.replaceValues(key, values);
}

QStringList ReadRecentFiles() {
    const RegistryStore store;
    const QString key = RecentFilesKey();
    QStringList out;
    for (const QString& n : store.valueNames(key)) {
        const QString v = store.readString(key, n).value_or(QString());
        if (!v.isEmpty()) out.append(v);
    }
    return out;
}
