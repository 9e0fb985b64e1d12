#include "core/DietDataFiles.h"
#include "core/FieldKeys.h"
#include "core/backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/OldLayouts.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_archive.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/WorkspaceMove.h"
#include "core/Workspaces.h"
#include "platform/CommandGuard.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/DurableFile.h"
#include "platform/DbTableModel.h"
#include "platform/IniFile.h"
#include "platform/KillPoints.h"
#include "platform/LookupHold.h"
#include "platform/OwnFiles.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"
#include "platform/PrivateFolder.h"
#include "platform/WriteFailure.h"

namespace {

// The view while no window is registered: does nothing.
class SilentDataFileView final : public DataFileView {
public:
    void EnableSaveMenus(bool) override {}
    void CheckSaveMenu() override {}
    void SetRecentFilesMenu(const QStringList&) override {}
    void MakeFoodNameColumnEditable() override {}
    void ClearActiveControl() override {}
    void ResetResultPages() override {}
    void SetResultAreaSize() override {}
    void ShowIntakeVsReference() override {}
    void SelectAllDay(int) override {}
    bool SummaryCloseButtonShown() override { return false; }
    void CheckFirstRunSettings() override {}
};
SilentDataFileView g_silent;
DataFileView* g_view = nullptr;

const QString kPromptTitle = QStringLiteral("操作提示");
const QString kOpenItem = QStringLiteral("N_Open2");
// Bounds for what a received file may hold, far above what any real day or
// week reaches (a week of full days is a few MB unpacked).
constexpr qint64 kMaxIniBytes = IniFile::kMaxBytes;
constexpr qint64 kMaxEntryBytes = 32 * 1024 * 1024;
constexpr qint64 kMaxUnpackedBytes = 128 * 1024 * 1024;
constexpr qint64 kMaxTableRows = 100000;
const QString kDamaged = QStringLiteral("此文件已损坏,不能打开.（Error: 0101）");
const QString kDiskError = QStringLiteral("磁盘错误！");
const QString kNoOpenOnSummary = QStringLiteral("汇总页不能打开数据文件，请先选择要打开到的那一天。");

QString tempFolder() { return programConfig().path(QStringLiteral("Temp_/")); }
QString workingFolder() { return programConfig().path(QStringLiteral("Working/")); }

// A copy that did not work is said, with the reason.
bool copyOrSay(const QString& from, const QString& to) {
    QString why;
    if (CopyFileTo(from, to, &why)) return true;
    prompter().error(QString(), QStringLiteral("文件复制失败！\r") + why);
    return false;
}

// Moves a file of an unpack folder into place. That folder goes away
// afterwards, so a rename does what a copy would without writing the file
// again (its targets are scratch copies: MoveScratchFileOver); a copy where
// it cannot be renamed (another file system).
bool moveFileTo(const QString& from, const QString& to, QString* why = nullptr) {
    return MoveScratchFileOver(from, to) || CopyFileTo(from, to, why);
}

bool moveOrSay(const QString& from, const QString& to) {
    QString why;
    if (moveFileTo(from, to, &why)) return true;
    prompter().error(QString(), QStringLiteral("文件复制失败！\r") + why);
    return false;
}

QString existingIn(const QString& folder, const QString& name) {
    const QString p = FindPathNoCase(folder, name);
    return QFileInfo(p).isFile() ? p : QString();
}

// The path without its extension (the last ".x" of the file-name part).
QString withoutExtension(const QString& path) {
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? path : path.left(path.size() - (name.size() - dot));
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath() + u'/'; }

// The permission bits of a new file: 0666 less the umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Whether the user marked a file read-only: no write bit for our class.
bool readOnlyFile(const struct stat& st) {
    if (st.st_uid == ::geteuid()) return !(st.st_mode & S_IWUSR);
    if (st.st_gid == ::getegid()) return !(st.st_mode & S_IWGRP);
    return !(st.st_mode & S_IWOTH);
}

DbTable& shownDishTable() {
    return shownDay().onSummary() ? DataModule1()->DBTable_MCY7 : DataModule1()->DBTable_MCY0;
}
DbTable& shownFoodTable() {
    return shownDay().onSummary() ? DataModule1()->DBTable_CY7 : DataModule1()->DBTable_CY0;
}

void postPending(DbTable& t) {
    try {
        if (t.Active() && (t.State() == DbState::Edit || t.State() == DbState::Insert)) t.Post();
    } catch (const DbError&) {
        t.Cancel();
    }
}

void postWorkspaceEdits() {
    postPending(shownDishTable());
    postPending(shownFoodTable());
}

bool hasRows(DbTable& t) {
    try {
        return t.Active() && !t.IsEmpty();
    } catch (const DbError&) {
        return false;
    }
}

// Deletes the staging copies of a day save in Temp_/ (both prefixes).
void deleteSaveCopies() {
    TDataModule1* dm = DataModule1();
    dm->DBSave_MCY.Close();
    dm->DBSave_CY.Close();
    for (const QString& prefix : {QStringLiteral("Sotra"), QStringLiteral("Yybq")}) {
        for (const QString& s : {QStringLiteral("_M.dat"), QStringLiteral("_M.IDX"), QStringLiteral("_M.BLB"),
                                 QStringLiteral("_S.dat"), QStringLiteral("_S.IDX"), QStringLiteral(".ini")}) {
            // A journal left by a kill would be played into the next copy of that name.
            for (const QString& name : {prefix + s, prefix + s + QStringLiteral("-journal")}) {
                const QString p = existingIn(tempFolder(), name);
                if (!p.isEmpty()) QFile::remove(p);
            }
        }
    }
}

// Workspaces other than n that were opened from `file` ask for a name at
// their next save instead of writing over what n just saved there.
void askNameOfOthersSharing(const QString& file, int n) {
    const QString saved = QDir::cleanPath(QFileInfo(withoutExtension(file)).absoluteFilePath());
    for (int m = 0; m <= 7; ++m) {
        const QString& name = shownDay().dataFileNames[size_t(m)];
        if (m != n && !name.isEmpty() && QDir::cleanPath(QFileInfo(name).absoluteFilePath()) == saved)
            WriteDialogFlag(QStringLiteral("1"), m);
    }
}

// --- Received files --------------------------------------------------------------

// Whether an unpacked table has the fields the loading reads, matched as
// dbFieldIndex matches them (the first of a name, without letter case).
// Compared in place: a set of case-folded copies of the names cost more
// than the forty look-ups of a food table it served.
bool layoutFits(const QString& lowerName, const DbFieldList& layout) {
    // A received table's names are unique in any letter case (the import
    // refuses twins), so the field after the last one found, when its name
    // matches, is the one: our own layouts list the asked fields in order.
    int next = 0;
    auto find = [&layout, &next](const QString& name) -> const DbFieldDef* {
        const int i = next < layout.size() && layout[next].name.compare(name, Qt::CaseInsensitive) == 0
                          ? next
                          : dbFieldIndex(layout, name);
        if (i < 0) return nullptr;
        next = i + 1;
        return &layout[i];
    };
    auto hasField = [&find](const QString& name, bool numeric) {
        const DbFieldDef* f = find(name);
        if (!f) return false;
        return numeric ? (f->type == DbFieldType::Float || f->type == DbFieldType::Integer)
                       : f->type == DbFieldType::String;
    };
    if (lowerName.endsWith(QLatin1String("_m.dat"))) {
        return hasField(Field::DishName, false) && hasField(Field::Meal, false) &&
               hasField(Field::Amount, true) && hasField(Field::Link, false);
    }
    if (lowerName.endsWith(QLatin1String("_s.dat"))) {
        // Asked in the order of our food layout.
        if (!hasField(Field::Code, false) || !hasField(Field::Name, false) || !hasField(Field::Amount, true))
            return false;
        for (int n = 1; n <= 28; ++n)
            if (!hasField(nutrientFieldName(n), true)) return false;
        // The newer files' ten more nutrients, when they have the last one.
        if (find(QStringLiteral("y38")))
            for (int n = 29; n <= 38; ++n)
                if (!hasField(nutrientFieldName(n), true)) return false;
        for (const FieldKey f : {Field::Category, Field::Meal, Field::Link})
            if (!hasField(f, false)) return false;
        return true;
    }
    return true;  // the single table of the oldest files: only recognised
}

enum class Checked { Ok, Damaged, DiskError };

// Whether a new table file can be written into folder: tells a full disk
// from a damaged file when an import failed.
bool canWriteTables(const QString& folder) {
    const QString probe = folder + QStringLiteral("probe.dat");
    try {
        DbSession::createFile(probe, {DbFieldDef{QStringLiteral("x"), DbFieldType::Integer, 0}});
    } catch (const DbError&) {
        return false;
    }
    QFile::remove(probe);
    return true;
}

// The spelling the loading asks for (Sotra0_M.Dat, Sotra0.ini ...), so each
// look-up in the checked folder finds its file without listing the folder.
QString checkedName(const QString& name) {
    // The names of a real file, in ASCII, are read without the expression
    // (a fifth of a table's import each); anything else goes through it.
    const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        const QString lower = name.toLower();
        const bool sotra = lower.startsWith(QLatin1String("sotra"));
        QStringView rest = QStringView(lower).sliced(sotra ? 5 : lower.startsWith(QLatin1String("yybq")) ? 4 : 0);
        if (rest.size() < lower.size()) {
            QString out = sotra ? QStringLiteral("Sotra") : QStringLiteral("Yybq");
            if (!rest.isEmpty() && rest.front() >= u'0' && rest.front() <= u'7') {
                out += rest.front();
                rest = rest.sliced(1);
            }
            static const std::pair<QLatin1String, QLatin1String> kSuffixes[] = {
                {QLatin1String("_m.dat"), QLatin1String("_M.Dat")},
                {QLatin1String("_s.dat"), QLatin1String("_S.Dat")},
                {QLatin1String(".dat"), QLatin1String(".Dat")},
                {QLatin1String(".ini"), QLatin1String(".ini")}};
            for (const auto& [suffix, spelt] : kSuffixes)
                if (rest == suffix) return out + spelt;
        }
    }
    static const QRegularExpression re(QStringLiteral("^(sotra|yybq)([0-7]?)(_m\\.dat|_s\\.dat|\\.dat|\\.ini)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch()) return name;
    const QString suffix = m.captured(3).toLower();
    return (m.captured(1).toLower() == QLatin1String("sotra") ? QStringLiteral("Sotra") : QStringLiteral("Yybq")) +
           m.captured(2) +
           (suffix == QLatin1String("_m.dat")   ? QStringLiteral("_M.Dat")
            : suffix == QLatin1String("_s.dat") ? QStringLiteral("_S.Dat")
            : suffix == QLatin1String(".dat")   ? QStringLiteral(".Dat")
                                                : QStringLiteral(".ini"));
}

// The checked copy `name` (any letter case) in the checked folder, or empty:
// that folder holds each file under the spelling checkedName gives, so a
// look-up needs no listing of the folder, not even for a missing file.
QString checkedIn(const QString& source, const QString& name) {
    const QString p = source + checkedName(name);
    return QFileInfo(p).isFile() ? p : QString();
}

// Table bytes an import helper thread must have before it pays: below that,
// starting it and the threads' contention in the kernel (one folder's
// files, the address space) cost more processor time than it saves. A week
// of sixty foods a day (some 0.35 MB of tables) is imported on the calling
// thread alone; one of thousands a day (some 17 MB) on every processor.
constexpr qint64 kBytesPerImportHelper = 2 * 1024 * 1024;

// Helper threads for jobs of `bytes` in all: one per kBytesPerImportHelper,
// at most one per further processor this process may use.
int importHelpers(int count, qint64 bytes) {
    const qint64 worth = bytes / kBytesPerImportHelper;
    return int(std::min<qint64>({worth, qint64(count) - 1, qint64(std::max(1, QThread::idealThreadCount())) - 1}));
}

// Runs job(0) .. job(count - 1) on the calling thread and up to `helpers`
// more; the calling thread takes its share. A job must not throw.
void runSpread(int count, int helpers, const std::function<void(int)>& job) {
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++) job(i);
    };
    std::vector<std::thread> threads;
    threads.reserve(std::max(helpers, 0));
    for (int t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no thread to be had: the ones there do the rest
        }
    }
    work();
    for (std::thread& t : threads) t.join();
}

// Copies the unpacked entries (name -> bytes) into `clean`: every table
// through the defensive import with its layout and row count checked, the
// settings files as they are. Megabytes of tables are imported side by side
// (each import has its own connections and files); their outcomes are taken
// in the order of the names, so the first bad entry decides as if they had
// been taken one by one. Each day table's import also answers what
// MoveDayFromChecked asks of it (answers), on the connection that wrote it.
Checked checkUnpacked(const QHash<QString, QByteArray>& entries, const QString& clean, CheckedAnswers& answers) {
    // Private like the stage its files move into: they are made 0600 and
    // need no chmod there.
    if (!MakePrivateFolder(clean)) return Checked::DiskError;
    QStringList names = entries.keys();
    // What a stored path put into a folder below the unpack folder is not one of its files.
    names.removeIf([](const QString& name) { return name.contains(u'/'); });
    names.sort(Qt::CaseInsensitive);
    auto isTable = [](const QString& name) {
        return IsDataFileEntryName(name) && name.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive);
    };
    struct Import {
        const QByteArray* bytes = nullptr;
        QString source, target;
        std::optional<DbFileQuestion> question;
        DbFieldList layout;
        DbFileRows answer = DbFileRows::OtherLayout;
        std::exception_ptr failure;
    };
    std::vector<Import> imports;
    QHash<QString, int> importOf;
    qint64 tableBytes = 0;
    for (const QString& entry : names) {
        if (!isTable(entry)) continue;
        importOf.insert(entry, int(imports.size()));
        const QString name = checkedName(entry);
        Import job;
        job.bytes = &*entries.constFind(entry);
        tableBytes += job.bytes->size();
        job.source = entry;
        job.target = clean + name;
        if (name.endsWith(QLatin1String("_M.Dat")))
            job.question = CheckedDishQuestion();
        else if (name.endsWith(QLatin1String("_S.Dat")))
            job.question = CheckedFoodQuestion();
        imports.push_back(std::move(job));
    }
    // Each job reads its own question and writes only its own outcome. No two
    // jobs share a target: the unpack refused names that differ only in case.
    runSpread(int(imports.size()), importHelpers(int(imports.size()), tableBytes), [&imports](int i) {
        Import& job = imports[size_t(i)];
        try {
            job.layout = importTableData(*job.bytes, job.source, job.target, kMaxTableRows,
                                         job.question ? &*job.question : nullptr, &job.answer);
        } catch (...) {
            job.failure = std::current_exception();
        }
    });
    // The helper threads' connections went with them; this thread's would
    // hold the last table, and point at entries soon freed, until the next open.
    releaseKeptImportConnections();
    for (const Import& job : imports)
        if (job.question && !job.failure) answers.insert(QFileInfo(job.target).fileName(), job.answer);

    for (const QString& name : names) {
        const QString lower = name.toLower();
        if (!IsDataFileEntryName(name)) return Checked::Damaged;
        if (lower.endsWith(QLatin1String(".dat"))) {
            const Import& job = imports[size_t(importOf.value(name))];
            try {
                if (job.failure) std::rethrow_exception(job.failure);
                if (!layoutFits(lower, job.layout)) return Checked::Damaged;
            } catch (const DbError& e) {
                qWarning("%s", e.what());
                return canWriteTables(clean) ? Checked::Damaged : Checked::DiskError;
            }
        } else if (lower.endsWith(QLatin1String(".ini"))) {
            const QByteArray& bytes = *entries.constFind(name);
            if (bytes.size() > kMaxIniBytes) return Checked::Damaged;
            DurableOptions scratch;
            scratch.scratch = true;
            // What the private folder leaves of any mode: no umask to look up.
            scratch.mode = QFile::ReadOwner | QFile::WriteOwner;
            if (!WriteFileDurably(clean + checkedName(name), bytes, scratch)) return Checked::DiskError;
        }
        // .idx and .blb companions carry nothing our tables need.
    }
    return Checked::Ok;
}

// Whether the checked copies hold what the kind of file needs: one day its
// settings and both tables (or the single table of the oldest files); a
// week at least one such day, and every listed day complete.
bool holdsDays(const QString& source, int kind) {
    auto complete = [&](const QString& base) {
        if (checkedIn(source, base + QStringLiteral(".ini")).isEmpty()) return false;
        if (!checkedIn(source, base + QStringLiteral(".Dat")).isEmpty()) return true;
        return !checkedIn(source, base + QStringLiteral("_M.Dat")).isEmpty() &&
               !checkedIn(source, base + QStringLiteral("_S.Dat")).isEmpty();
    };
    if (kind == 1) return complete(programConfig().workspacePrefix());
    int days = 0;
    for (int n = 0; n <= 7; ++n) {
        const QString base = QStringLiteral("Sotra%1").arg(n);
        const bool listed = !checkedIn(source, base + QStringLiteral(".ini")).isEmpty() ||
                            !checkedIn(source, base + QStringLiteral("_M.Dat")).isEmpty() ||
                            !checkedIn(source, base + QStringLiteral("_S.Dat")).isEmpty();
        if (!listed) continue;
        if (!complete(base)) return false;
        ++days;
    }
    return days > 0;
}

}  // namespace

// Dish rows alone are no data: list mode makes a header dish per meal, which
// stays when its foods are deleted; nor is the grid's empty entry row.
bool DayHoldsFoods(int n) {
    const QString path = existingIn(
        workingFolder(), programConfig().workspacePrefix() + QString::number(n) + QStringLiteral("_s.dat"));
    if (path.isEmpty()) return false;
    try {
        DbTable t;
        t.setFolder(workingFolder());
        t.setTableName(QFileInfo(path).fileName());
        t.Open();
        t.setFilter(DbFilter::NotEqual(Field::Name, QVariant()));
        return t.RecordCount() > 0;
    } catch (const DbError&) {
        return true;
    }
}

namespace {

// Asks whether to save changed days first, naming each changed day that
// holds foods (a day whose foods were all deleted, or whose settings alone
// changed, has nothing to save); false when the user wanted a save that was
// not done (cancelled or failed): the caller then stops.
bool saveChangesFirst() {
    if (!AnyWorkspaceChanged()) return true;
    const bool week = ReadSaveMode().mode == 1 || programConfig().saveMode != 0;
    QList<int> days;
    for (int n = 0; n <= 6; ++n)
        if ((ReadSaveMode().mode == 1 || ReadSaveAlter(n) == 1) && DayHoldsFoods(n)) days << n;
    if (days.isEmpty()) return true;
    if (week) {
        if (prompter().message(kPromptTitle, QStringLiteral("一周数据已更改，是否保存？"), MsgIcon::Warning,
                               MbYes | MbNo, MbYes) != MbYes)
            return true;
        bool done = false;
        shownDay().currentDataFile.clear();
        SaveWeek(done);
        return done;
    }
    for (int n : days) {
        if (prompter().message(kPromptTitle, QStringLiteral("周%1数据已更改，是否保存？").arg(WeekdayChar(false, n)),
                               MsgIcon::Warning, MbYes | MbNo, MbYes) != MbYes)
            continue;
        bool done = false;
        // Only the shown day is shown again from its saved file.
        SaveDayByTab(n, done, n != shownDay().currentTab);
        if (!done) return false;
    }
    return true;
}

// Empties workspace n's tables in folder where they exist; DbError when that fails.
void emptyDay(int n, const QString& folder) {
    const QString name = programConfig().workspacePrefix() + QString::number(n);
    for (const char* suffix : {"_M.dat", "_s.dat"}) {
        const QString path = existingIn(folder, name + QLatin1String(suffix));
        if (path.isEmpty()) continue;
        DbTable t;
        t.setFolder(folder);
        t.setTableName(QFileInfo(path).fileName());
        t.EmptyTable();
    }
}

// Workspace n's tables that exist, as the stage's: empty ones of the same
// layouts (emptied), or copies (copied); DbError when that fails.
void stageDayTables(int n, const WorkspaceMove& stage, bool copied) {
    const QString name = programConfig().workspacePrefix() + QString::number(n);
    for (const char* suffix : {"_M.dat", "_s.dat"}) {
        const QString path = existingIn(workingFolder(), name + QLatin1String(suffix));
        if (path.isEmpty()) continue;
        const QString staged = stage.path(QFileInfo(path).fileName());
        QString why;
        if (copied) {
            if (!CopyFileTo(path, staged, &why)) throw DbError(why);
        } else {
            DbSession::createFile(staged, dbSession().acquireToRead(path)->layout());
        }
    }
}

// What staging a day's checked copies came to.
enum class DayStaged { Loaded, OldVersion, Failed };

// Day n staged from the checked copies of `base` in source: moved in as
// checked when it has today's layout (and is not appended), else its rows
// copied onto the stage's copies of the day's tables. A day of the oldest
// single-table layout is not loaded (OldVersion: its tables stay as they
// were); Failed when the load stopped (said already). The settings file is
// the caller's.
DayStaged stageDay(int n, const QString& base, bool weekDay, const QString& item, const QString& source,
                   const CheckedAnswers* answers, const WorkspaceMove& stage) {
    if (item != kAppendItem && checkedIn(source, base + QStringLiteral(".Dat")).isEmpty() &&
        MoveDayFromChecked(n, base, source, answers, WorkspaceMove::folder()))
        return DayStaged::Loaded;
    // The row copies work on the stage's copies of the day's tables.
    stageDayTables(n, stage, true);
    int code = 0;
    if (ConvertOldFormatDay(n, weekDay ? kSeveralDaysKind : kOneDayKind, code, source, WorkspaceMove::folder()))
        return code == 0 ? DayStaged::OldVersion : DayStaged::Failed;
    const bool loaded = LoadDayFromTemp(n, weekDay ? kWeekFileDay : item, source, WorkspaceMove::folder());
    // A day of a week loads what it can; a single day that failed is not opened (02101, said).
    return loaded || weekDay ? DayStaged::Loaded : DayStaged::Failed;
}

// The settings file of day n (checked copy at ini) into the stage under the
// name Working/ has for it; false when that failed (said).
bool stageDayIni(int n, const QString& ini, const WorkspaceMove& stage) {
    return moveOrSay(ini, stage.path(QFileInfo(DayIniPath(n)).fileName()));
}

// The days of a week file (checked copies in source) staged as the
// workspaces 0..7 are to be: a day the week holds from its copies, one it
// does not hold emptied. False when the open stopped (said already).
bool stageWeek(const QString& source, const QString& item, const CheckedAnswers& answers, WorkspaceMove& stage) {
    for (int n = 0; n <= 7; ++n) {
        const QString day = QStringLiteral("Sotra%1").arg(n);
        const QString ini = checkedIn(source, day + QStringLiteral(".ini"));
        if (ini.isEmpty() || checkedIn(source, day + QStringLiteral("_M.Dat")).isEmpty()) {
            // The week replaces every day: one it does not hold is emptied.
            stageDayTables(n, stage, false);
            continue;
        }
        const DayStaged staged = stageDay(n, day, true, item, source, &answers, stage);
        if (staged == DayStaged::Failed) return false;
        if (staged == DayStaged::OldVersion) {
            prompter().info(QString(), QStringLiteral("这是v1.6版本的数据文件，与当前版本不兼容。\r可先用v2.70版软件打开后"
                                                      "再保存一下，或许能修复兼容问题。"));
            // Nothing of such a day is loaded: it is emptied.
            CloseWorkTables();
            emptyDay(n, stage.path(QString()));
        }
        CloseWorkTables();
        if (!stageDayIni(n, ini, stage)) return false;
        KillPoint("week open: a day staged");
    }
    return true;
}

void closeSummaryTab(int tab) {
    if (workspaceView().TabCount() > 7 && workspaceHooks().CloseSummaryTab)
        workspaceHooks().CloseSummaryTab(tab, QString());
}

}  // namespace

DataFileView& dataFileView() { return g_view ? *g_view : g_silent; }
void setDataFileView(DataFileView* v) { g_view = v; }

QString DataFileExtension() {
    return programConfig().labelMode() ? QStringLiteral(".Ybq") : QStringLiteral(".Dtx");
}

QString DataFileFilter() {
    return programConfig().labelMode() ? QStringLiteral("数据文件(*.Ybq)") : QStringLiteral("数据文件(*.Dtx)");
}

QString DataFileFolder() {
    const QString remembered = ReadFielpath();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) return remembered;
    return programConfig().path(QStringLiteral("UserFile/"));
}

int DataFileKind(const QStringList& fileList) {
    const QString oneDay = programConfig().workspacePrefix().toLower() + QStringLiteral(".ini");
    for (const QString& line : fileList) {
        const QString path = line.section(u'\t', 0, 0).toLower();
        if (path.contains(oneDay)) return 1;
        for (int n = 0; n <= 6; ++n)
            if (path.contains(QStringLiteral("sotra%1.ini").arg(n))) return 2;
    }
    return 0;
}

bool IsDataFileEntryName(const QString& fileName) {
    static const QRegularExpression re(
        QStringLiteral("^(sotra|yybq)[0-7]?(_m\\.dat|_m\\.idx|_m\\.blb|_s\\.dat|_s\\.idx|\\.ini|\\.dat|\\.idx)$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(fileName).hasMatch();
}

// --- Opening -------------------------------------------------------------------------

ReceivedDataFile UnpackReceivedDataFile(TBackupFile& archive, const QString& path) {
    ReceivedDataFile r;
    EnsureSubfolder(QStringLiteral("Temp_"));
    r.folder = std::make_unique<QTemporaryDir>(tempFolder() + QStringLiteral("open-XXXXXX"));
    const QString unpackSub = QStringLiteral("Temp_/") + QFileInfo(r.folder->path()).fileName() + u'/';
    bool refused = false;
    const auto savedHook = archive.OnRestoreFile;
    RestoreOnlyAcceptedEntries(archive, IsDataFileEntryName, refused);
    // The archive's own box speaks English; the caller says it in Chinese.
    QuietArchiveErrors quiet(archive);
    // A received file inflates only as far as a real one could.
    archive.setRestoreLimits(kMaxEntryBytes, kMaxUnpackedBytes);
    // Unpacked into memory: the tables are read from there by their import,
    // and nothing is written to the disk only to be read again and removed.
    QHash<QString, QByteArray> entries;
    archive.setRestoreIntoMemory(&entries);
    const bool unpacked = r.folder->isValid() && UnpackArchiveToFolder(archive, path, unpackSub);
    archive.setRestoreIntoMemory(nullptr);
    const bool tooLarge = archive.LimitReached();
    archive.setRestoreLimits(-1, -1);
    archive.OnRestoreFile = savedHook;
    if (tooLarge) {
        r.status = ReceivedDataFile::TooLarge;
        return r;
    }
    if (!unpacked || refused) {
        r.status = ReceivedDataFile::NotUnpacked;
        r.archiveError = quiet.code();
        return r;
    }

    QString title;
    r.kind = archive.ReadArchiveInfo(path, r.fileList, title) ? DataFileKind(r.fileList) : 0;
    // The unpack left nothing on the disk: the checked copies go straight into
    // its private folder (one folder fewer to make and remove).
    r.source = r.folder->path() + u'/';
    const Checked checked =
        r.kind == 0 ? Checked::Damaged : checkUnpacked(entries, r.source, r.answers);
    // A file that lacks what a day needs would empty the day it is opened into.
    r.status = checked == Checked::DiskError                             ? ReceivedDataFile::DiskError
               : checked == Checked::Damaged || !holdsDays(r.source, r.kind) ? ReceivedDataFile::Damaged
                                                                         : ReceivedDataFile::Ok;
    return r;
}

CheckedDayLoad LoadCheckedDay(int n, const QString& item, const QString& source, const CheckedAnswers* answers,
                              const QList<QPair<int, QString>>& marks) {
    const QString ini = checkedIn(source, programConfig().workspacePrefix() + QStringLiteral(".ini"));
    // The day's tables and settings are staged and moved in together.
    WorkspaceMove stage;
    if (!stage.ok()) throw DbError(QStringLiteral("Working/: cannot make the stage"));
    const DayStaged staged = stageDay(n, programConfig().workspacePrefix(), false, item, source, answers, stage);
    DeleteOldFormatTemp(source, kOneDayKind);
    CloseWorkTables();
    // A failure so far (said already) leaves the day as it was.
    if (staged == DayStaged::Failed || !stageDayIni(n, ini, stage)) return CheckedDayLoad::Failed;
    KillPoint("day open: the day staged");
    stage.commit(marks);
    return staged == DayStaged::OldVersion ? CheckedDayLoad::OldVersion : CheckedDayLoad::Loaded;
}

bool OpenDataFile(const QString& path, const QString& item, int& saveMode) {
    std::optional<BusyScope> refreshOff;
    struct Done {
        std::optional<BusyScope>& refreshOff;
        // The refresh held while the grids were set up ends with the opening.
        HeldMarksEnd heldRefreshEnd{false};
        ~Done() {
            DayRowsRewritten();
            refreshOff.reset();
        }
    } done{refreshOff};
    const int t = shownDay().currentTab;
    const bool appending = item == kAppendItem;

    // Nothing of the workspace is touched until every entry has been checked.
    const ReceivedDataFile received = UnpackReceivedDataFile(DataModule1()->BackupFile1, path);
    const int kind = received.kind;
    const QString& source = received.source;
    switch (received.status) {
    case ReceivedDataFile::Ok:
        break;
    case ReceivedDataFile::TooLarge:
    case ReceivedDataFile::Damaged:
        prompter().warn(QString(), kDamaged);
        return false;
    case ReceivedDataFile::NotUnpacked:
        if (QFileInfo(path).isFile())
            prompter().error(QString(), QStringLiteral("无效的数据文件！ Error: 0102"));
        else
            prompter().warn(QString(), QStringLiteral("此文件不存在"));
        return false;
    case ReceivedDataFile::DiskError:
        prompter().error(QString(), kDiskError);
        return false;
    }
    if (kind == 2 && programConfig().labelMode()) {
        prompter().info(QString(),
                        QStringLiteral("这是一个包含多日的营养计算文件，不能在营养标签功能下打开。"));
        return false;
    }
    if (kind == 2 && AnyFilledDay() &&
        prompter().message(kPromptTitle,
                           QStringLiteral("  将打开一周计算数据，这会覆盖工作区中已存在的食物数据。\r  "
                                          "点击[确定]按钮覆盖；点击[取消]按钮放弃"),
                           MsgIcon::Warning, MbOk | MbCancel, MbCancel) != MbOk)
        return false;

    saveMode = kind == 2 ? 1 : 0;
    // A day's files, or a week's, move in as one step (WorkspaceMove), so a
    // failure or a kill leaves the day or the week as it was or as the file
    // has it.
    // fatal: the open stopped (said already); the file does not count as opened.
    bool fatal = false;
    int target = t;
    try {
        refreshOff.emplace(BusyMark::ResultRefresh);
        CloseWorkTables();

        if (kind == 1) {
            // A day saved from the summary (its Page is 7) opens as the summary.
            const QString ini = checkedIn(source, programConfig().workspacePrefix() + QStringLiteral(".ini"));
            const bool summary = !appending && !ini.isEmpty() &&
                                 IniFile(ini).readString(QStringLiteral("SotraOption"),
                                                         QStringLiteral("Page")) == QLatin1String("7");
            if ((!OptionsWorksIsOlderLayout() && !summary) || programConfig().labelMode()) {
                closeSummaryTab(t);
                workspaceView().SelectTab(t);
                shownDay().currentTab = t;
            } else {
                ShowSummaryTab(path);
                target = 7;
            }
            // The change mark moves in with the day: appended rows mark it
            // changed (as MarkDayChanged), an opened day unchanged.
            const QPair<int, QString> mark =
                appending ? qMakePair(programConfig().saveMode == 1 ? 10 : t, QStringLiteral("1"))
                          : qMakePair(ReadSaveMode().mode == 1 ? 10 : t, QStringLiteral("0"));
            const CheckedDayLoad loaded = LoadCheckedDay(target, item, source, &received.answers, {mark});
            if (loaded == CheckedDayLoad::OldVersion)
                prompter().info(QString(),
                                QStringLiteral("这是v1.6版本的数据文件，与当前版本不兼容。\r可先用v2.70版软件打开后再保存一"
                                               "下，或许能修复此兼容问题。"));
            fatal = loaded == CheckedDayLoad::Failed;
            if (!fatal) WriteDialogFlag(QStringLiteral("0"), t);
            if (!appending && !fatal) shownDay().dataFileNames[target] = withoutExtension(path);
        } else {
            CloseWorkTables();
            // The change flag moves in with the week: appended rows mark it
            // changed (as MarkDayChanged), a week opened unchanged.
            const int flagged = (appending ? programConfig().saveMode : ReadSaveMode().mode) == 1 ? 10 : t;
            // Asked before the stage: it moves the checked copies away.
            const bool withSummary = !checkedIn(source, QStringLiteral("Sotra7_S.Dat")).isEmpty();
            {
                WorkspaceMove stage;
                if (!stage.ok()) throw DbError(QStringLiteral("Working/: cannot make the stage"));
                fatal = !stageWeek(source, item, received.answers, stage);
                DeleteOldFormatTemp(source, kSeveralDaysKind);
                CloseWorkTables();
                // A failure so far (said already) leaves the week as it was.
                if (!fatal) stage.commit({{flagged, appending ? QStringLiteral("1") : QStringLiteral("0")}});
            }
            if (!fatal) {
                if (withSummary) {
                    if (workspaceView().TabCount() <= 7) workspaceView().AddSummaryTab();
                } else {
                    closeSummaryTab(shownDay().currentTab == 7 ? 0 : shownDay().currentTab);
                }
                CloseWorkTables();
                RememberFileNames(path, QString());
                shownDay().currentDataFile = path;
            }
        }
    } catch (const DbError& e) {
        showTableError(e.what());
        fatal = true;
    }
    if (fatal) {
        // The shown day again, as far as it is there.
        CloseWorkTables();
        ClearTempFiles();
        ShowCurrentWorkspace(0);
        return false;
    }

    // No pending events are let in half-way: they would paint the window once
    // before the open has shown the day, and once after. The showing reads
    // the day's and the program's settings files some thirty times, and
    // nothing but IniFile writes them meanwhile.
    {
        const LookupHold lookups;
        ShowCurrentWorkspace(1, false);
    }
    ClearTempFiles();
    if (shownDay().entryMode == ListMode) {
        ClearDayFilters();
    } else if (target != 7) {
        const LookupHold lookups;
        RefreshAllDay(0);
    }
    return true;
}

namespace {

// The day grids keep their rows while an open empties and refills the tables
// and switches filters: one reset at the end instead of dozens.
struct DayGridsHold {
    TDataModule1* dm = DataModule1();
    DbModelHold hold{dm ? &dm->DataSource_CY0 : nullptr, dm ? &dm->DataSource_MCY0 : nullptr,
                     dm ? &dm->DataSource_CY7 : nullptr, dm ? &dm->DataSource_MCY7 : nullptr};
};

}  // namespace

bool OpenDataFileFromMenu(const QString& path, const QString& item, bool add) {
    const DayGridsHold held;
    DataFileView& v = dataFileView();
    v.ResetResultPages();
    workspaceView().ShowLeftPage(0);
    v.EnableSaveMenus(true);
    const int m = programConfig().saveMode == 1 ? 1 : ReadOptionInteger(QStringLiteral("Option"),
                                                                    QStringLiteral("SaveDefault"), 0);
    bool loaded = false;
    if (!shownDay().onSummary()) {
        int mode = programConfig().saveMode;
        loaded = OpenDataFile(path, item, mode);
        if (loaded) programConfig().saveMode = mode;
    }
    if (m == 1) programConfig().saveMode = 1;
    v.SetResultAreaSize();
    if (!loaded) return false;
    WriteFielpath(folderOf(path));
    if (add) AddRecentFile(path);
    if (ReadSaveMode().mode == 0)
        WriteDialogFlag(QStringLiteral("0"), shownDay().currentTab);
    else
        WriteDialogFlag(programConfig().saveMode == 1 ? QStringLiteral("0") : QStringLiteral("1"), 10);
    return true;
}

namespace {

// The summary is built from the days and takes no file: an open chosen there
// would load nothing and say nothing.
bool refusedOnSummary() {
    if (!shownDay().onSummary()) return false;
    prompter().info(kPromptTitle, kNoOpenOnSummary);
    return true;
}

}  // namespace

void N_OpenClick(const QString& item) {
    if (refusedOnSummary()) return;
    const QString folder = DataFileFolder();
    dataFileView().MakeFoodNameColumnEditable();
    dataFileView().ClearActiveControl();
    const QString file = prompter().openFileName(QStringLiteral("打开数据文件"), folder, DataFileFilter());
    if (file.isEmpty()) return;
    if (!QFileInfo(file).isFile()) {
        prompter().error(QString(), QStringLiteral("文件不存在！请正确选择文件名后再打开。"));
        return;
    }
    // Opening replaces the day's rows: unsaved changes would be lost.
    if (item != kAppendItem && !saveChangesFirst()) return;
    OpenDataFileFromMenu(file, item, item == kOpenItem);
}

bool OpenDataFileAt(const QString& path) {
    if (path.isEmpty()) return true;
    dataFileView().MakeFoodNameColumnEditable();
    const DayGridsHold held;
    int mode = programConfig().saveMode;
    if (OpenDataFile(path, QString(), mode)) {
        programConfig().saveMode = mode;
        WriteFielpath(folderOf(path));
    }
    return true;
}

QStringList LoadRecentFilesMenu() {
    QStringList captions;
    const QStringList files = ReadRecentFiles();
    for (int i = 0; i < files.size(); ++i) captions << QStringLiteral("%1& %2").arg(i).arg(files[i]);
    return captions;
}

void PopupMenu_FilePopup() {
    dataFileView().CheckSaveMenu();
    dataFileView().SetRecentFilesMenu(LoadRecentFilesMenu());
}

void N_ReOpenClick(const QString& caption) {
    const qsizetype blank = caption.indexOf(u' ');
    if (blank < 0) return;
    if (refusedOnSummary()) return;
    if (!saveChangesFirst()) return;
    OpenDataFileFromMenu(caption.mid(blank + 1), kOpenItem, false);
}

// --- New -------------------------------------------------------------------------------

bool N_NewClick() {
    if (!saveChangesFirst()) return false;
    DataFileView& v = dataFileView();
    WorkspaceView& w = workspaceView();
    if (v.SummaryCloseButtonShown()) {
        w.ShowModeButtons(true);
        closeSummaryTab(0);
    }
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 10}) {
        WriteDialogFlag(QStringLiteral("1"), n);
        WriteSaveAlter(QStringLiteral("0"), n);
    }
    DataModule1()->DBTable_TempS.Close();
    CloseWorkTables();
    ClearTempFiles();
    ClearAndRemoveFolder(QStringLiteral("Working/"));
    WaitMs(1000);
    shownDay().currentTab = 0;
    if (!OpenDayTables(QStringLiteral("Working/"), programConfig().workspacePrefix() + QStringLiteral("0"))) return false;

    for (QString& name : shownDay().dataFileNames) name.clear();
    w.ClearResultPanels();
    w.ResetStatusTexts();
    v.EnableSaveMenus(false);
    v.ResetResultPages();
    w.BindGrids(false);
    w.FocusEntryGrid();
    w.SelectTab(0);
    if (programConfig().labelMode()) {
        w.ShowMealPressed(QStringLiteral("全日"));
        w.SelectMeal(QStringLiteral("全日"));
    } else {
        w.ShowMealPressed(QStringLiteral("早餐"));
        w.SelectMeal(QStringLiteral("早餐"));
    }
    v.ShowIntakeVsReference();
    if (w.EntryWindowOpen()) w.CloseEntryWindows();
    v.SetResultAreaSize();
    w.SetCaption(QFileInfo(shownDay().dataFileNames[0]).fileName() + programConfig().titleText);
    if (QFileInfo::exists(DayIniPath(0)))
        w.ApplyDayStatus(ShowDayStatus());
    else
        v.CheckFirstRunSettings();
    return true;
}

// --- Saving ----------------------------------------------------------------------------

bool PackDataFile(const QString& folder, const QString& name, const QString& kind, const QString& file,
                  int page) {
    TBackupFile& archive = DataModule1()->BackupFile1;
    const QString dir = programConfig().path(folder) + u'/';
    const bool floppy = file.startsWith(QLatin1String("A:"), Qt::CaseInsensitive);
    archive.setMaxSize(floppy ? 1430000 : 0);
    archive.setSaveFileID(true);

    QStringList list;
    auto add = [&](const QString& base, std::initializer_list<const char*> suffixes) {
        for (const char* s : suffixes) {
            const QString p = existingIn(dir, base + QLatin1String(s));
            if (!p.isEmpty()) list << p;
        }
    };
    if (kind != kWeekKind) {
        IniFile(dir + name + QStringLiteral(".ini"))
            .writeInteger(QStringLiteral("SotraOption"), QStringLiteral("Page"),
                          page >= 0 ? page : shownDay().currentTab);
        add(name, {"_M.Dat", "_M.Idx", "_M.BLB", "_S.Dat", "_S.Idx", ".ini"});
    } else {
        ClearDayFilters();
        for (int n = 0; n <= 7; ++n) {
            const QString base = name + QString::number(n);
            if (existingIn(dir, base + QStringLiteral(".ini")).isEmpty() &&
                existingIn(dir, base + QStringLiteral("_M.Dat")).isEmpty())
                continue;
            // A summary goes with the week only while its tab shows it.
            if (n == 7 && workspaceView().TabCount() <= 7) continue;
            if (!DayHasEntries(n)) continue;
            add(base, {"_M.Dat", "_M.Idx", "_M.BLB", "_s.Dat", "_s.Idx", ".ini"});
        }
        DayHasData(shownDay().currentTab);
    }

    QString target = file;
    if (QFileInfo(file).completeBaseName().isEmpty()) {
        const QDate d = QDate::currentDate();
        target = programConfig().path(QStringLiteral("UserFile/Data_%1%2%3").arg(d.year()).arg(d.month()).arg(d.day())) +
                 DataFileExtension();
        QDir().mkpath(programConfig().path(QStringLiteral("UserFile")));
    }
    target = QFileInfo(target).absoluteFilePath();
    // A link is written through to the file it names.
    if (const QFileInfo link(target); link.isSymLink())
        target =
            link.exists() ? link.canonicalFilePath() : QFileInfo(link.symLinkTarget()).absoluteFilePath();
    mode_t mode = newFileMode();
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            prompter().error(QString(), QStringLiteral("保存失败 Error: 0022"));
            return false;
        }
        if (readOnlyFile(st)) {
            prompter().error(
                QString(),
                QStringLiteral("文件“%1”是只读文件，不能保存。").arg(QDir::toNativeSeparators(target)));
            return false;
        }
        mode = st.st_mode & 07777;  // the replaced file keeps its permissions
    }
    RemoveArchiveSaveLeftovers(folderOf(target), QFileInfo(target).fileName());

    // The archive's own box speaks English and names no file: its error code
    // decides what is said below.
    QuietArchiveErrors quiet(archive);

    // Packed beside the target, which is replaced only by a complete archive.
    bool ok = false;
    try {
        QTemporaryFile tmp(OwnTemporaryTemplate(target));
        if (tmp.open()) {
            const QString tmpName = tmp.fileName();
            tmp.close();
            auto moveInto = [mode](const QString& from, const QString& to) {
                const QByteArray f = QFile::encodeName(from);
                return ::chmod(f.constData(), mode) == 0 &&
                       std::rename(f.constData(), QFile::encodeName(to).constData()) == 0;
            };
            ok = archive.BackupFiles(list, tmpName) && moveInto(tmpName, target);
            for (int volume = 2; volume <= 999; ++volume) {
                const QString ext = QStringLiteral(".%1").arg(volume, 3, 10, QLatin1Char('0'));
                if (!QFileInfo::exists(tmpName + ext)) break;
                if (ok)
                    ok = moveInto(tmpName + ext, target + ext);
                else
                    QFile::remove(tmpName + ext);
            }
        }
    } catch (const std::exception&) {
        prompter().error(QString(), kDiskError);
        return false;
    }
    if (!ok) {
        // The archive could not be written where the user wanted it (or its
        // file list not in the system's temporary folder): say why when the
        // folder tells, else a full disk as a rule.
        QString why = WhyNoFileIn(folderOf(target), QFileInfo(target).fileName());
        if (why.isEmpty() &&
            (quiet.code() == TBackupFile::errWriteArchive || quiet.code() == TBackupFile::errTempFile))
            why = WriteFailureReason(0);
        if (why.isEmpty())
            prompter().error(QString(), QStringLiteral("保存失败 Error: 0022"));
        else
            prompter().error(QString(), DiskErrorText(target, why));
        return false;
    }
    if (workspaceView().EntryWindowOpen()) workspaceView().CloseEntryWindows();
    return true;
}

bool SaveDay(const QString& file, const QString& kind, bool noReload, int n) {
    if (!DaysReadyToUse()) return false;
    WorkspaceView& w = workspaceView();
    TDataModule1* dm = DataModule1();
    RunState& rs = runState();
    const QString prefix = rs.config.workspacePrefix();
    QString target = file;
    if (QFileInfo(target).suffix().isEmpty()) target += DataFileExtension();

    // The day is copied meal by meal into staging tables in Temp_/ and packed
    // from there. The workspace is only read: a failure or a kill at any
    // point leaves it as it was. (Sorted by meal it comes back with the
    // reload of the saved file.)
    w.DisableWorkspaceControls();
    // The copy walks the day meal by meal through the meal buttons.
    const int modeShown = rs.shown.entryMode;
    const QString mealShown = rs.shown.currentMeal;
    ClearDayFilters();
    // Copies of an earlier save that did not finish are no use to this one.
    deleteSaveCopies();
    bool ok = false;
    bool said = false;
    try {
        BulkChange marks;
        ok = PrepareSaveCopies(QStringLiteral("Temp_/"), prefix) && CopyDayToTempByMeal(n, kind);
        dm->DBSave_MCY.Close();
        dm->DBSave_CY.Close();
        if (ok) {
            ok = copyOrSay(DayIniPath(n), tempFolder() + prefix + QStringLiteral(".ini"));
            said = !ok;
            // The snacks the shown day shows go with it: opened again it shows
            // them, wherever they were read from in this run.
            if (ok && n == rs.shown.currentTab && !rs.shown.onSummary()) {
                IniFile copy(tempFolder() + prefix + QStringLiteral(".ini"));
                for (int i = 0; i < 3 && ok; ++i)
                    ok = copy.writeInteger(QStringLiteral("SotraOption"), QStringLiteral("JC%1").arg(i + 1),
                                           rs.shown.snackButtonsShown[size_t(i)] ? 1 : 0);
                said = false;
            }
        }
        // The staging copies may have taken the day components to day n.
        if (n != rs.shown.currentTab && !rs.shown.onSummary())
            OpenDayTables(QStringLiteral("Working/"), prefix + QString::number(rs.shown.currentTab));
        if (ok) {
            ok = PackDataFile(QStringLiteral("Temp_"), prefix, kind, target, n);
            said = !ok;
        }
    } catch (const DbError& e) {
        dm->DBSave_MCY.Close();
        dm->DBSave_CY.Close();
        showTableError(e.what());
        ok = false;
        said = true;
    }
    if (!ok && !said) prompter().error(QString(), QStringLiteral("保存失败 Error: 0022"));
    // The copies are of no use after a failed save either, and on a full
    // disk they hold the space the next try needs.
    deleteSaveCopies();

    if (ok) askNameOfOthersSharing(target, n);

    if (ok && kind == kDayKind && !noReload) {
        BulkChange marks;
        OpenDataFileFromMenu(target, kOpenItem, true);
        dataFileView().SelectAllDay(rs.shown.onSummary() ? ReadDayWorks(7) : 1);
    } else if (!rs.shown.onSummary()) {
        // Not shown again from the file (a failed save, a meal, a save at
        // close): the day as the user left it, not at the copy's last meal.
        rs.shown.entryMode = modeShown;
        w.EntryModeChanged(modeShown);
        w.ShowMealPressed(mealShown);
        w.SelectMeal(mealShown);
    }
    w.EnableWorkspaceControls();
    // A file that was not written leaves the day marked as changed.
    if (ok) {
        WriteSaveAlter(QStringLiteral("0"), n);
        WriteDialogFlag(QStringLiteral("0"), n);
    }
    return ok;
}

void SaveDayToFile(const QString& name, int n, bool& done, bool noReload) {
    done = true;
    QString file;
    if (!name.isEmpty()) {
        file = name + (programConfig().labelMode() ? QStringLiteral(".Ybq") : QStringLiteral(".dtx"));
        // The file may carry the extension in another letter case.
        const QString existing = existingIn(folderOf(file), QFileInfo(file).fileName());
        if (!existing.isEmpty()) file = existing;
    }
    const int dialog = ReadDialogFlag(n);
    const bool firstSave = dialog == 1 || dialog == 111;
    if (firstSave || n == 7 || !QFileInfo(file).isFile()) {
        if (firstSave) postWorkspaceEdits();
        // Several days may be saved one after another: the dialog names its day.
        const QString day = WeekdayChar(false, n);
        const QString title = day.isEmpty() ? QStringLiteral("保存当日数据")
                                            : QStringLiteral("保存当日数据（周%1）").arg(day);
        file = prompter().saveFileName(title, DataFileFolder(), file, DataFileFilter());
        if (file.isEmpty()) {
            done = false;
            return;
        }
    }
    done = SaveDay(file, kDayKind, noReload, n);
    if (done) WriteFielpath(folderOf(file));
}

void SaveDayByTab(int n, bool& done, bool noReload) {
    SaveDayToFile(n >= 0 && n <= 7 ? shownDay().dataFileNames[n] : QString(), n, done, noReload);
}

void SaveWeek(bool& done) {
    workspaceView().ShowMealPressed(QStringLiteral("全日"));
    shownDay().currentMeal = QStringLiteral("全日");
    done = true;
    const int dialog = ReadDialogFlag(10);
    const bool ask = dialog == 1 || dialog == 111 || shownDay().currentDataFile.isEmpty();
    QString file = shownDay().currentDataFile;
    if (ask) {
        file = prompter().saveFileName(QStringLiteral("保存一周计算数据"), DataFileFolder(), QString(),
                                       DataFileFilter());
        if (file.isEmpty()) {
            done = false;
            return;
        }
        if (QFileInfo(file).suffix().isEmpty()) file += DataFileExtension();
    }
    if (!DaysReadyToUse() ||
        !PackDataFile(QStringLiteral("Working"), programConfig().workspacePrefix(), kWeekKind, file)) {
        done = false;
        return;
    }
    if (ask) {
        shownDay().currentDataFile = file;
        RememberFileNames(file, QString());
        workspaceView().SetCaption(QFileInfo(file).completeBaseName() + QStringLiteral(" -- ") +
                                   programConfig().titleText);
        WriteFielpath(folderOf(file));
        WriteDialogFlag(QStringLiteral("0"), 10);
        WriteSaveAlter(QStringLiteral("0"), 10);
    }
}

void N_Save1Click() {
    dataFileView().ClearActiveControl();
    shownDay().currentDataFile.clear();
    bool done = false;
    if (ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 0) != 0 ||
        programConfig().saveMode != 0) {
        SaveWeek(done);
        if (!done) return;
        for (int n = 0; n <= 6; ++n) {
            WriteDialogFlag(QStringLiteral("1"), n);
            WriteSaveAlter(QStringLiteral("0"), n);
        }
        WriteSaveAlter(QStringLiteral("0"), 10);
        WriteOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 1);
    } else {
        const int tab = shownDay().currentTab;
        SaveDayByTab(tab, done, false);
        if (!done) return;
        WriteDialogFlag(QStringLiteral("0"), tab);
        WriteSaveAlter(QStringLiteral("0"), tab);
        WriteOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 0);
    }
}

void N0_LSaveClick() {
    const QString kind =
        ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 0) != 0 ? kWeekKind : kDayKind;
    ClearDayFilters();
    workspaceView().ShowMealPressed(QStringLiteral("全日"));
    shownDay().currentMeal = QStringLiteral("全日");
    dataFileView().ClearActiveControl();
    if (!hasRows(shownDishTable())) return;
    postWorkspaceEdits();
    SaveAsDialog(shownDay().onSummary() ? 7 : shownDay().currentTab, kind);
}

void N_LSave2Click(const QString& item) {
    const bool mealItem = item == QStringLiteral("N_LSave2") || item == QStringLiteral("N1_LSave2") ||
                          item == QStringLiteral("N2_LSave2");
    const int tab = shownDay().currentTab;
    QString kind;
    if (mealItem) {
        kind = shownDay().currentMeal;
    } else if (programConfig().saveMode == 1) {
        kind = kDayKind;
        WriteSaveAlter(QStringLiteral("1"), tab);
    } else {
        // The week's change flag is reset by the week save once it is written.
        kind = kWeekKind;
    }
    if (!mealItem && shownDay().onSummary() &&
        ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 0) == 0)
        kind = kWeekKind;
    ClearDayFilters();
    workspaceView().ShowMealPressed(QStringLiteral("全日"));
    shownDay().currentMeal = QStringLiteral("全日");
    if (!hasRows(shownDishTable())) return;
    postWorkspaceEdits();
    SaveAsDialog(tab, kind);
}

void SaveAsDialog(int n, const QString& kind) {
    if (kind == kWeekKind) {
        WriteDialogFlag(QStringLiteral("1"), 10);
        bool done = false;
        SaveWeek(done);
        if (!done) return;
        WriteSaveAlter(QStringLiteral("0"), 10);
        for (int d = 0; d <= 7; ++d) {
            WriteSaveAlter(QStringLiteral("0"), d);
            WriteDialogFlag(QStringLiteral("1"), d);
        }
        return;
    }
    const QString file =
        prompter().saveFileName(kind + QStringLiteral("数据另存为..."), DataFileFolder(), QString(), DataFileFilter());
    if (file.isEmpty()) return;
    workspaceView().ShowLeftPage(0);
    if (SaveDay(file, kind, false, n)) WriteFielpath(folderOf(file));
}

// --- Names -----------------------------------------------------------------------------

bool RememberFileNames(const QString& path, const QString& listText) {
    const QString base = withoutExtension(path);
    bool any = false;
    for (int n = 0; n <= 7; ++n) {
        if (!listText.isEmpty()) {
            if (listText.contains(QStringLiteral("sotra%1.ini").arg(n), Qt::CaseInsensitive)) {
                shownDay().dataFileNames[n] = base;
                any = true;
            }
        } else {
            const bool has = !existingIn(workingFolder(), QStringLiteral("Sotra%1.ini").arg(n)).isEmpty();
            shownDay().dataFileNames[n] = has ? base : QString();
            any = any || has;
        }
    }
    return any;
}

void ShowSummaryTab(const QString& path) {
    WorkspaceView& w = workspaceView();
    if (w.TabCount() <= 7) w.AddSummaryTab();
    w.SelectTab(7);
    shownDay().currentTab = 7;
    shownDay().dataFileNames[7] = path;
    shownDay().summaryCaption = QFileInfo(path).fileName();
    w.SetCaption(QFileInfo(path).fileName());
}

void N_ResetClick() {
    const int answer = prompter().message(
        QStringLiteral("操作提示"),
        QStringLiteral("将还原‘保存’或‘打开’文件时的路径为初始路径（即：...\\UserFile）。\r\r建议：\r先点击 [取消] "
                       "按钮，记录一下当前在打开或保存文件时的路径及文件夹名称，然后再进行此操作。避免在路径变更后，找不到"
                       "以前所保存的数据文件。\r\r点击[确定]按钮，继续操作；点击[取消]则放弃。"),
        MsgIcon::Warning, MbOk | MbCancel, MbCancel);
    if (answer != MbOk) return;
    // The restart empties Working/: a changed day is offered for saving first.
    if (!saveChangesFirst()) return;
    WriteFielpath(programConfig().path(QStringLiteral("UserFile/")));
    WriteOptionString(QStringLiteral("Option"), QStringLiteral("Reset"), QStringLiteral("88"));
    programConfig().resetMarker = QStringLiteral("88");
    workspaceView().CloseMainWindow();
}
