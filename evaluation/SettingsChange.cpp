#include "evaluation/SettingsChange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_settings.h"
#include "evaluation/SettingsRecalc.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/KillPoints.h"

namespace {

const QString kPath = QStringLiteral("Path");
const QString kBytes = QStringLiteral("Bytes");
const QString kAbsent = QStringLiteral("Absent");
const QString kRows = QStringLiteral("Rows");
const QString kChange = QStringLiteral("Change");
const QString kWritten = QStringLiteral("SettingsWritten");
const QString kDays = QStringLiteral("Days");
const QString kAsTheyAre = QStringLiteral("AsTheyAre");

// The food rows of the day whose settings file is `ini`
// (Working/Sotra3.ini -> Working/Sotra3_s.dat); empty for Options.ini.
QString rowsFileOf(const QString& ini) {
    if (ini == OptionsIniPath() || !ini.endsWith(QLatin1String(".ini"))) return {};
    return ini.chopped(4) + QStringLiteral("_s.dat");
}

// Empty when the day has no rows (or no table to hold them).
QByteArray rowsDigest(const QString& rowsFile) {
    if (rowsFile.isEmpty() || !QFileInfo::exists(rowsFile)) return {};
    try {
        return dbFileRowsDigest(rowsFile);
    } catch (const DbError&) {
        return {};
    }
}

QString relative(const QString& path) {
    return QDir(programConfig().programFolder).relativeFilePath(path);
}

QString section(int i) {
    return QStringLiteral("File%1").arg(i);
}

bool writeRecord(const SettingsSnapshot& before, const std::map<QString, QByteArray>& rows) {
    if (!EnsureSubfolder(QStringLiteral("Working/"))) return false;
    QFile::remove(SettingsChange::recordPath());
    IniFile rec(SettingsChange::recordPath());
    if (!rec.beginChanges()) return false;
    int i = 0;
    for (const auto& [path, bytes] : before.files) {
        const QString s = section(++i);
        rec.writeString(s, kPath, relative(path));
        if (bytes)
            rec.writeString(s, kBytes, QString::fromLatin1(bytes->toBase64()));
        else
            rec.writeString(s, kAbsent, QStringLiteral("1"));
        if (const auto it = rows.find(path); it != rows.end())
            rec.writeString(s, kRows, QString::fromLatin1(it->second.toHex()));
    }
    return rec.saveChanges();
}

// The record names `days` and says `flag`.
bool markRecord(const std::vector<int>& days, const QString& flag) {
    QStringList list;
    for (int n : days) list << QString::number(n);
    IniFile rec(SettingsChange::recordPath());
    if (!rec.beginChanges()) return false;
    rec.writeString(kChange, kDays, list.join(u','));
    rec.writeString(kChange, flag, QStringLiteral("1"));
    return rec.saveChanges();
}

bool readRecord(SettingsSnapshot& before, std::map<QString, QByteArray>& rows) {
    const IniFile rec(SettingsChange::recordPath());
    before.files.clear();
    rows.clear();
    for (int i = 1; rec.hasKey(section(i), kPath); ++i) {
        const QString s = section(i);
        const QString path = programConfig().path(rec.readString(s, kPath));
        if (rec.hasKey(s, kBytes))
            before.files[path] = QByteArray::fromBase64(rec.readString(s, kBytes).toLatin1());
        else if (rec.hasKey(s, kAbsent))
            before.files[path] = std::nullopt;
        else
            return false;
        if (rec.hasKey(s, kRows)) rows[path] = QByteArray::fromHex(rec.readString(s, kRows).toLatin1());
    }
    return !before.files.empty();
}

// The settings files of the days whose rows stand as they were; `anyRewritten`
// says whether some day's rows were rewritten.
QStringList filesOfDaysAsBefore(const std::map<QString, QByteArray>& rows, bool& anyRewritten) {
    anyRewritten = false;
    QStringList asBefore;
    for (const auto& [ini, digest] : rows) {
        if (rowsDigest(rowsFileOf(ini)) == digest)
            asBefore << ini;
        else
            anyRewritten = true;
    }
    return asBefore;
}

// See the header: the days whose rows stand as they were get their files
// back, all files when no day's rows were rewritten.
bool undo(const SettingsSnapshot& before, const std::map<QString, QByteArray>& rows) {
    bool anyRewritten = false;
    QStringList asBefore = filesOfDaysAsBefore(rows, anyRewritten);
    if (!anyRewritten) {
        asBefore.clear();
        for (const auto& f : before.files) asBefore << f.first;
    }
    return RestoreSettingsFiles(before, asBefore);
}

}  // namespace

QString SettingsChange::recordPath() {
    return programConfig().path(QStringLiteral("Working/SettingsChange.rec"));
}

SettingsChange::SettingsChange() {
    // What a change before this one left is finished first; a record that
    // stays would be lost under this change's own.
    try {
        FinishInterruptedSettingsChange();
        FinishInterruptedSettingsRecompute();
    } catch (const DbError&) {
        // Not recorded: the caller refuses the change.
    }
    if (QFileInfo::exists(recordPath())) return;
    before_ = TakeSettingsSnapshot();
    for (const auto& f : before_.files) {
        const QByteArray d = rowsDigest(rowsFileOf(f.first));
        if (!d.isEmpty()) rows_[f.first] = d;
    }
    recorded_ = writeRecord(before_, rows_);
    KillPoint("settings change: recorded");
}

SettingsChange::~SettingsChange() {
    if (!recorded_ || finished_) return;
    try {
        undoUnfinished();
    } catch (...) {
        // The record stays: the next start puts the files right.
    }
}

void SettingsChange::done() {
    if (!recorded_ || finished_) return;
    finished_ = true;
    QFile::remove(recordPath());
}

void SettingsChange::undoUnfinished() {
    if (!recorded_ || finished_) return;
    // Its days hold their own settings already; only their recompute ends it.
    if (asTheyAre_) return;
    bool anyRewritten = false;
    filesOfDaysAsBefore(rows_, anyRewritten);
    const std::vector<int> left = forward_ && anyRewritten ? daysNotRecomputed() : std::vector<int>{};
    // A file that could not be put back keeps the record for the next start.
    if (!undo(before_, rows_)) return;
    if (!left.empty() && markRecord(left, kAsTheyAre)) {
        days_ = left;
        asTheyAre_ = true;
        return;
    }
    finished_ = true;
    QFile::remove(recordPath());
}

bool SettingsChange::settingsWritten(const std::vector<int>& days) {
    if (!recorded_ || finished_ || forward_) return true;
    if (!markRecord(days, kWritten)) return false;
    days_ = days;
    forward_ = true;
    KillPoint("settings change: every settings file written");
    return true;
}

std::unique_ptr<SettingsChange> SettingsChange::interrupted() {
    const QString path = recordPath();
    if (!QFileInfo::exists(path) || IniFile(path).readString(kChange, kWritten) != QLatin1String("1"))
        return nullptr;
    std::unique_ptr<SettingsChange> c(new SettingsChange(Resumed{}));
    if (!readRecord(c->before_, c->rows_)) {
        // A record that cannot be read names nothing to finish.
        QFile::remove(path);
        return nullptr;
    }
    const IniFile rec(path);
    for (const QString& n : rec.readString(kChange, kDays).split(u',', Qt::SkipEmptyParts))
        c->days_.push_back(n.toInt());
    c->asTheyAre_ = rec.readString(kChange, kAsTheyAre) == QLatin1String("1");
    c->recorded_ = c->forward_ = true;
    return c;
}

std::vector<int> SettingsChange::daysNotRecomputed() const {
    // Edited or replaced since, they are still to be recomputed: their units are those of their rows.
    if (asTheyAre_) return days_;
    std::vector<int> left;
    for (int n : days_) {
        const auto it = rows_.find(DayIniPath(n));
        if (it == rows_.end() || rowsDigest(rowsFileOf(it->first)) == it->second) left.push_back(n);
    }
    return left;
}

QString DayRowsPath(int n) {
    return rowsFileOf(DayIniPath(n));
}

void FinishInterruptedSettingsChange() {
    if (!QFileInfo::exists(SettingsChange::recordPath())) return;
    // Its settings files are all new: the start finishes it once the food table is open.
    if (IniFile(SettingsChange::recordPath()).readString(kChange, kWritten) == QLatin1String("1")) return;
    SettingsSnapshot before;
    std::map<QString, QByteArray> rows;
    // A record that cannot be read names nothing to put back.
    if (readRecord(before, rows) && !undo(before, rows)) return;
    QFile::remove(SettingsChange::recordPath());
}
