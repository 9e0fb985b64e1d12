/*
 * Guards and moves the user's own foods: it checks names, edible parts and nutrient values against
 * plausible ranges, classifies a food table's field layout, unpacks a received archive into a
 * temporary folder under entry and size limits, and merges its rows into the working food table
 * with prompts for names already there. The working table Temp_/Foods.dat is rebuilt from the
 * built-in archive, or from files a job returned by UnpackBuiltInFoodsAhead has already unpacked
 * into a shared FoodsUnpackedAhead. Writing copies the rows carrying the user food code into a
 * fresh table, archives it beside the destination and moves it into place.
 */
#include "library/UserFoodFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_archive.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/backup.h"
#include "platform/DbTable.h"
#include "platform/DurableFile.h"
#include "platform/OwnFiles.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"

namespace {

const QString kTemp = QStringLiteral("Temp_/");
const QString kFoodTable = QStringLiteral("Foods.dat");
const QString kDataError = QStringLiteral("数据错误，打开文件失败. ");

// Shorthand for the UTF-8 literals that hold the Chinese texts.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// A field counts as a number when it is Float or Integer; an index out of range, such as -1 from a
// name that is not there, is not a number.
bool isNumber(const DbFieldList& layout, int i) {
    return i >= 0 && i < layout.size() &&
           (layout[i].type == DbFieldType::Float || layout[i].type == DbFieldType::Integer);
}
bool hasNumber(const DbFieldList& layout, const QString& name) {
    return isNumber(layout, dbFieldIndex(layout, name));
}
// A missing name gives -1 and so never counts as text.
bool hasText(const DbFieldList& layout, const QString& name) {
    const int i = dbFieldIndex(layout, name);
    return i >= 0 && layout[i].type == DbFieldType::String;
}
bool numbersAt(const DbFieldList& layout, int first, int last) {
    for (int i = first; i <= last; ++i)
        if (!isNumber(layout, i)) return false;
    return true;
}

// The nutrients the older layout with 性味 carries by name.
const QList<QPair<QString, QString>>& laterNutrients() {
    // Pairs are (field in the current layout, field in the older file); valuesOf takes the slot
    // from the digits after the first letter minus 29, e.g. Y37 goes to slot 37 − 29 = 8, the
    // ninth nutrient.
    static const QList<QPair<QString, QString>> m{
        {QStringLiteral("Y37"), QStringLiteral("Y56")},   {QStringLiteral("Y39"), s("维生素K")},
        {QStringLiteral("Y45"), s("泛酸")},               {QStringLiteral("Y65"), s("生物素")},
        {QStringLiteral("Y64"), s("食物胆碱")},           {QStringLiteral("Y66"), s("大豆异黄酮")},
    };
    return m;
}

// A null source field leaves the target field as it was.
void copyByPosition(DbTable& src, int first, DbTable& dst, int to, int count) {
    for (int k = 0; k < count; ++k) {
        DbField& f = src.Fields(first + k);
        if (!f.isNull()) dst.Fields(to + k).setAsFloat(f.asFloat());
    }
}

void copyNamed(DbTable& src, DbTable& dst, const QList<QPair<QString, QString>>& map) {
    // Unlike copyByPosition, a null source field is not skipped here: its asFloat value is
    // written.
    for (const auto& [to, from] : map) dst.FieldByName(to).setAsFloat(src.FieldByName(from).asFloat());
}

// The nutrient values (1..38) that a row of `layout` gives, as the merge
// writes them: nullopt where nothing is written.
using FoodValues = std::array<std::optional<double>, 38>;
// Slot k stands for target field 3 + k. Current files give all 38 by position from field 3; older
// layouts give the first eight by position (from 26 with 性味, from 25 without) and the rest by name
// through the column maps. Incompatible and invalid layouts give nothing.
FoodValues valuesOf(DbTable& src, FoodFileLayout layout) {
    FoodValues v;
    auto byPosition = [&](int first, int count) {
        for (int k = 0; k < count; ++k)
            if (const DbField& f = src.Fields(first + k); !f.isNull()) v[size_t(k)] = f.asFloat();
    };
    auto named = [&](const QList<QPair<QString, QString>>& map) {
        for (const auto& [to, from] : map) v[size_t(to.mid(1).toInt() - 29)] = src.FieldByName(from).asFloat();
    };
    switch (layout) {
        case FoodFileLayout::Current:
            byPosition(3, 38);
            break;
        case FoodFileLayout::OldWithTaste:
            byPosition(26, 8);
            named(OldFoodColumnMap());
            named(laterNutrients());
            break;
        case FoodFileLayout::Old:
            byPosition(25, 8);
            named(OldFoodColumnMap());
            break;
        case FoodFileLayout::Incompatible:
        case FoodFileLayout::Invalid:
            break;
    }
    return v;
}

// Tabs, newlines, line and paragraph separators and zero-width format characters all fall in these
// categories.
bool hasControl(QStringView text) {
    for (const QChar c : text) {
        switch (c.category()) {
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                return true;
            default:
                break;
        }
    }
    return false;
}

void copyTexts(DbTable& src, DbTable& dst, std::initializer_list<FieldKey> names) {
    for (const FieldKey n : names) dst.FieldByName(n).setAsString(src.FieldByName(n).asString());
}

// The archive is looked up ignoring case; when it is not found, the plain path is still returned,
// so callers test it with isFile.
QString builtInArchive() {
    const QString found = FindPathNoCase(programConfig().programFolder, QStringLiteral("SdbFile/FoodData.pak"));
    return found.isEmpty() ? programConfig().path(QStringLiteral("SdbFile/FoodData.pak")) : found;
}

// Only these four names, compared in lower case, count as entries a received archive may hold.
bool acceptedEntry(const QString& lowerName) {
    static const QSet<QString> names{QStringLiteral("tempfoodb.dat"), QStringLiteral("tempfoodb.idx"),
                                     QStringLiteral("userfdb.dat"), QStringLiteral("userfdb.idx")};
    return names.contains(lowerName);
}

}  // namespace

// --- What a food can hold ---------------------------------------------------------

double MaxFoodValue(int nutrient) {
    // Upper bounds per 100 g; a nutrient number outside 1..38 gets 0, so FoodValueFits accepts
    // only 0 for it.
    switch (nutrient) {
        case 2:  // energy, kcal
            return 1000;
        case 1: case 3: case 4: case 5: case 6:  // water, protein, fat, carbohydrate, fibre: g
            return 100;
        case 8: case 9: case 11: case 15: case 18: case 27: case 29: case 32: case 34: case 37:  // μg
            return 1e8;
        default:  // mg
            return nutrient >= 1 && nutrient <= 38 ? 1e5 : 0;
    }
}

bool FoodValueFits(int nutrient, double value) {
    // NaN and infinities fail isfinite; e.g. nutrient 3 at 120 is refused (limit 100), while
    // nutrient 7 at 120 is kept (limit 1e5).
    return std::isfinite(value) && value >= 0 && value <= MaxFoodValue(nutrient);
}

bool EdiblePartFits(const QString& sbs) {
    const QString t = sbs.trimmed();
    // An empty or blank edible part is accepted.
    if (t.isEmpty()) return true;
    bool ok = false;
    const double v = TextToFloat(t, &ok);
    // Text that is no number is no amount either; it was always kept.
    return !ok || (std::isfinite(v) && v >= 0 && v <= 100);
}

// Used for the code and the three group fields as well as the name.
bool FoodNameFits(const QString& name) { return !hasControl(name); }

QString FoodValueRefusedText(int nutrient) {
    return s("数值超出食物可能含有的范围（每100克0～%1），未采用。").arg(FloatToText(MaxFoodValue(nutrient)));
}

QString FoodNameRefusedText() { return s("食物名称不能含有换行、制表等控制字符，未采用。"); }

QString DefaultUserFoodFile() { return programConfig().path(s("UserFile/用户食物成分库.Cfk")); }

QString RememberedUserFoodFile() { return ReadOptionString(QStringLiteral("SWCFPath"), QStringLiteral("path")); }

bool RememberUserFoodFile(const QString& path) {
    return WriteOptionString(QStringLiteral("SWCFPath"), QStringLiteral("path"), path);
}

// --- Layouts ------------------------------------------------------------------------

FoodFileLayout ClassifyFoodLayout(const DbFieldList& layout) {
    // The six text fields must be strings. Without y01 the layout is current only if fields 3..40
    // are all numbers. With y01, Y56 without the Nature field is incompatible before anything else
    // is checked; otherwise every mapped old field must be numeric, and then files without Nature
    // need numbers at 25..32, those with it the later nutrients and numbers at 26..33.
    for (const FieldKey f : {Field::FoodCode, Field::FoodName, Field::EdiblePart, Field::Group1, Field::Group2, Field::Group3})
        if (!hasText(layout, f)) return FoodFileLayout::Invalid;
    if (dbFieldIndex(layout, QStringLiteral("y01")) < 0)
        return numbersAt(layout, 3, 40) ? FoodFileLayout::Current : FoodFileLayout::Invalid;
    const bool taste = dbFieldIndex(layout, Field::Nature) >= 0;
    const bool y56 = dbFieldIndex(layout, QStringLiteral("Y56")) >= 0;
    if (!taste && y56) return FoodFileLayout::Incompatible;
    for (const auto& m : OldFoodColumnMap())
        if (!hasNumber(layout, m.second)) return FoodFileLayout::Invalid;
    if (!taste) return numbersAt(layout, 25, 32) ? FoodFileLayout::Old : FoodFileLayout::Invalid;
    for (const auto& m : laterNutrients())
        if (!hasNumber(layout, m.second)) return FoodFileLayout::Invalid;
    return numbersAt(layout, 26, 33) ? FoodFileLayout::OldWithTaste : FoodFileLayout::Invalid;
}

const QList<QPair<QString, QString>>& OldFoodColumnMap() {
    static const QList<QPair<QString, QString>> m = [] {
        QList<QPair<QString, QString>> out;
        // Each pair is (target nutrient, source nutrient) turned into field names; e.g. {38, 44}
        // writes the source's field for 44 into the target's field for 38.
        const int pairs[][2] = {{40, 37}, {41, 38}, {42, 39}, {43, 40}, {46, 41}, {47, 42}, {44, 43},
                                {38, 44}, {48, 45}, {49, 46}, {50, 47}, {51, 48}, {52, 49}, {54, 50},
                                {56, 51}, {57, 52}, {58, 53}, {61, 54}, {55, 55}};
        for (const auto& p : pairs) out.append({nutrientFieldName(p[0]), nutrientFieldName(p[1])});
        return out;
    }();
    return m;
}

void MapOldFoodColumns(DbTable& src, DbTable& dst) { copyNamed(src, dst, OldFoodColumnMap()); }

// --- Reading a received file ----------------------------------------------------------

StagedUserFoods::~StagedUserFoods() = default;

// out.dir holds the temporary folder, so everything staged lives as long as out does. The table
// found is rewritten into checked/ by importTableFile under a row limit before its layout is
// classified.
StageResult StageUserFoodFile(const QString& file, StagedUserFoods& out) {
    if (file.isEmpty() || !QFileInfo(file).isFile()) return StageResult::Missing;
    EnsureSubfolder(QStringLiteral("Temp_"));
    out.dir = std::make_unique<QTemporaryDir>(programConfig().path(kTemp + QStringLiteral("cfk-XXXXXX")));
    // Reset first, so every early return leaves out with no table and an invalid layout.
    out.table.clear();
    out.layout = FoodFileLayout::Invalid;
    if (!out.dir->isValid()) return StageResult::Refused;
    const QString root = out.dir->path() + u'/';

    // Our own component, so a refusal here says nothing through the shared one.
    TBackupFile archive;
    // Errors stay silent, and a request for another disk cancels the restore.
    archive.OnError = [](TBackupFile&, int, const QString&) {};
    archive.OnNeedDisk = [](TBackupFile&, quint16, bool& cont) { cont = false; };
    bool refused = false;
    // refused is handed to this helper and is also set by the progress handler below; either way
    // the restore counts as refused.
    RestoreOnlyAcceptedEntries(archive, acceptedEntry, refused);
    archive.OnProgress = [&](TBackupFile& sender, const QString&, int, bool& cont) {
        // Once more than kMaxUserFoodFileBytes have been written, the restore stops and the file
        // is refused.
        if (sender.WrittenSize() > kMaxUserFoodFileBytes) {
            refused = true;
            cont = false;
        }
    };
    if (!archive.RestoreArchive(file, root + QStringLiteral("unpacked/")) || refused) return StageResult::Refused;

    // Directories, hidden and system entries are listed too, so that anything other than a plain
    // file refuses the whole archive.
    const QFileInfoList files =
        QDir(root + QStringLiteral("unpacked/")).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs |
                                                              QDir::NoDotAndDotDot);
    QString table;
    for (const QFileInfo& fi : files) {
        if (fi.isSymLink() || !fi.isFile()) return StageResult::Refused;
        const QString lower = fi.fileName().toLower();
        // An older file's table wins, as it always did.
        if (lower == kOldUserFoodTableFile || (lower == kUserFoodTableFile.toLower() && table.isEmpty()))
            table = fi.absoluteFilePath();
    }
    // An archive without a food table is staged with an empty table, and the caller merges
    // nothing.
    if (table.isEmpty()) return StageResult::Staged;  // nothing to merge
    if (!QDir().mkpath(root + QStringLiteral("checked"))) return StageResult::Refused;
    const QString checked = root + QStringLiteral("checked/") + QFileInfo(table).fileName();
    try {
        // A table importTableFile cannot read throws DbError and is refused like an invalid
        // layout.
        out.layout = ClassifyFoodLayout(importTableFile(table, checked, kMaxUserFoodRows));
    } catch (const DbError&) {
        return StageResult::Refused;
    }
    if (out.layout == FoodFileLayout::Invalid) return StageResult::Refused;
    out.table = checked;
    return StageResult::Staged;
}

// --- Merging ----------------------------------------------------------------------------

QStringList ListFoodNames(DbTable& table) {
    // Clears the table's filter as a side effect, so every row's name is listed.
    table.clearFilter();
    QStringList names;
    for (const QVariant& v : table.columnValues(Field::FoodName)) names << v.toString();
    return names;
}

bool UserFoodsFit(DbTable& source, FoodFileLayout layout) {
    // Walks the whole source before anything is written: each text field, the edible part and
    // every value the merge would write must fit, or the file is refused.
    for (source.First(); !source.Eof(); source.Next()) {
        if (source.FieldByName(Field::FoodName).isNull()) continue;  // merged as an empty row
        for (const FieldKey text : {Field::FoodCode, Field::FoodName, Field::Group1, Field::Group2, Field::Group3})
            if (!FoodNameFits(source.FieldByName(text).asString())) return false;
        if (!EdiblePartFits(source.FieldByName(Field::EdiblePart).asString())) return false;
        const FoodValues v = valuesOf(source, layout);
        for (int n = 1; n <= 38; ++n)
            if (v[size_t(n - 1)] && !FoodValueFits(n, *v[size_t(n - 1)])) return false;
    }
    return true;
}

// The existing names are taken once, before any row is added, so two rows of the source with the
// same new name are both appended without a prompt.
MergeResult MergeFoodTable(DbTable& source, DbTable& target, MergeMode mode, FoodFileLayout layout) {
    MergeResult r;
    if (layout == FoodFileLayout::Invalid) {
        prompter().error(QString(), kDataError);
        r.failed = true;
        return r;
    }
    const QSet<QString> names = [&] {
        const QStringList l = ListFoodNames(target);
        return QSet<QString>(l.begin(), l.end());
    }();
    bool skipAll = false, noWarnings = false, toldIncompatible = false;
    // Collects the appends into one bulk write, committed after the loop, even after a stop.
    DbBulkWrite bulk(target);
    for (source.First(); !source.Eof(); source.Next()) {
        DbField& nameField = source.FieldByName(Field::FoodName);
        const QString name = nameField.asString();
        // A new name is counted and written. In Append mode an existing name is never written: it
        // is skipped, skipped along with every later one, or the merge stops. In Open mode an
        // existing name raises a warning until 取消提示 is chosen and is written anyway, without being
        // counted.
        if (!names.contains(name)) {
            ++r.appended;
        } else if (mode == MergeMode::Append) {
            if (skipAll) continue;
            // Button 0 skips this food, 1 skips this one and every later duplicate silently, and 2
            // stops the merge.
            const int answer = prompter().choose(
                s("操作提示"), s("  食物“") + name + s("”已存在，点击下面按钮选择操作："), MsgIcon::Question,
                {s("不") + s("追加"), s("全不") + s("追加"), s("取消提示")}, 0);
            if (answer == 2) {
                r.stopped = true;
                break;
            }
            if (answer == 1) skipAll = true;
            continue;
        } else if (!noWarnings) {
            const int answer =
                prompter().choose(s("数据重复"), s("发现在食物成分库中“") + name + s("”重复存在，请及时修正此食物名称。"),
                                  MsgIcon::Warning, {s("确定"), s("取消提示")}, 0);
            if (answer == 1) noWarnings = true;
        }

        target.Append();
        // A row with a null name is still appended, as an empty row.
        if (!nameField.isNull()) {
            copyTexts(source, target, {Field::FoodCode, Field::FoodName, Field::EdiblePart});
            // valuesOf gives an incompatible layout no values, so only the texts are written,
            // after a single warning for the whole file.
            if (layout == FoodFileLayout::Incompatible) {
                // Every row of such a file is alike: one message says it.
                if (!toldIncompatible) prompter().warn(QString(), s("此版本数据不兼容，请与客服联系解决。"));
                toldIncompatible = true;
            }
            const FoodValues v = valuesOf(source, layout);
            for (int n = 1; n <= 38; ++n)
                if (v[size_t(n - 1)]) target.Fields(2 + n).setAsFloat(*v[size_t(n - 1)]);
            copyTexts(source, target, {Field::Group1, Field::Group2, Field::Group3});
        }
        target.Post();
    }
    bulk.commit();
    // The summary appears only in Append mode, when something was appended and the merge was not
    // stopped.
    if (mode == MergeMode::Append && r.appended > 0 && !r.stopped)
        prompter().info(QString(), s("追加完毕\r（%1个食物已追加）").arg(r.appended));
    return r;
}

// Copies current-layout rows by position (fields 3..40) and counts every row, empty ones included.
int CopyFoodRows(DbTable& source, DbTable& target) {
    int n = 0;
    DbBulkWrite bulk(target);
    for (source.First(); !source.Eof(); source.Next()) {
        target.Append();
        if (!source.FieldByName(Field::FoodName).isNull()) {
            copyTexts(source, target, {Field::FoodCode, Field::FoodName, Field::EdiblePart});
            copyByPosition(source, 3, target, 3, 38);
            copyTexts(source, target, {Field::Group1, Field::Group2, Field::Group3});
        }
        target.Post();
        ++n;
    }
    bulk.commit();
    return n;
}

// --- The working food table -----------------------------------------------------------

std::function<void()> UnpackBuiltInFoodsAhead(const std::shared_ptr<FoodsUnpackedAhead>& ahead) {
    // ok is false until the returned job succeeds, so placeUnpackedAhead refuses a folder whose
    // unpacking never ran or failed. If no folder can be made, an empty function is returned. The
    // job captures the shared pointer, keeping ahead alive while it runs.
    ahead->ok = false;
    if (!EnsureSubfolder(QStringLiteral("Temp_"))) return {};
    QTemporaryDir folder(programConfig().path(kTemp + QStringLiteral("foods-XXXXXX")));
    if (!folder.isValid()) return {};
    folder.setAutoRemove(false);  // the rebuild empties it, the run's clean-up at the latest
    ahead->folder = folder.path();
    return [ahead, archive = builtInArchive(), into = folder.path()] {
        TBackupFile unpack;
        unpack.OnError = [](TBackupFile&, int, const QString&) {};
        unpack.OnNeedDisk = [](TBackupFile&, quint16, bool& cont) { cont = false; };
        ahead->ok = QFileInfo(archive).isFile() && unpack.RestoreArchive(archive, into);
    };
}

namespace {

// Moves what was unpacked ahead into Temp_/, as unpacking there would have
// left it. False when nothing complete was there.
bool placeUnpackedAhead(const FoodsUnpackedAhead& ahead) {
    // Each file replaces any of the same name in Temp_/; at the first failed move the answer is
    // false, and the caller unpacks the built-in archive instead.
    if (ahead.folder.isEmpty() || !ahead.ok) return false;
    const QDir from(ahead.folder);
    const QStringList names = from.entryList(QDir::Files | QDir::Hidden | QDir::System);
    return !names.isEmpty() && std::all_of(names.begin(), names.end(), [&](const QString& name) {
        const QString to = programConfig().path(kTemp + name);
        return (!QFileInfo::exists(to) || QFile::remove(to)) && QFile::rename(from.filePath(name), to);
    });
}

}  // namespace

// Order matters: close the target, refuse while another component holds the old file, delete every
// case variant of it, place the new files, then apply the layout and open.
bool RebuildWorkingFoodTable(DbTable& target, const FoodsUnpackedAhead& ahead) {
    // Whatever happens below, the folder unpacked ahead is used once.
    const auto dropAhead = qScopeGuard([&ahead] {
        if (!ahead.folder.isEmpty()) QDir(ahead.folder).removeRecursively();
    });
    target.Close();
    // A component still open on the old file would go on reading it.
    if (TDataModule1* d = DataModule1())
        if (d->DBISAMSession1.isOpen(programConfig().path(kTemp + kFoodTable)) ||
            dbSession().isOpen(programConfig().path(kTemp + kFoodTable)))
            return false;
    // FindPathNoCase is asked again after each removal until no variant is left; a failed removal
    // returns, so the loop cannot repeat forever.
    for (QString stale = FindPathNoCase(programConfig().programFolder, kTemp + kFoodTable); !stale.isEmpty();
         stale = FindPathNoCase(programConfig().programFolder, kTemp + kFoodTable))
        if (!QFile::remove(stale)) return false;
    EnsureSubfolder(QStringLiteral("Temp_"));
    TBackupFile archive;
    if (placeUnpackedAhead(ahead)) {
        // Unpacked ahead: moved into place.
    } else if (!QFileInfo(builtInArchive()).isFile() ||
               !archive.RestoreArchive(builtInArchive(), programConfig().path(kTemp))) {
        prompter().warn(QString(), s("数据文件未找到"));
        return false;
    }
    // The layout is applied only after the files are in place; Exists then catches an archive that
    // lacked the table.
    applyLayout(target, FoodCompositionTable());
    target.setFolder(kTemp);
    target.setTableName(kFoodTable);
    target.clearFilter();
    if (!target.Exists()) {
        prompter().warn(QString(), s("数据文件未找到"));
        return false;
    }
    try {
        target.Open();
    } catch (const DbError&) {
        prompter().warn(QString(), s("数据文件打开失败，或丢失"));
        return false;
    }
    return true;
}

OpenUserFoodResult OpenUserFoodFile(const QString& file, DbTable& target, UserFoodMode mode,
                                    const FoodsUnpackedAhead& ahead) {
    OpenUserFoodResult r;
    // Open mode rebuilds the working table from the built-in foods and then merges; Append mode
    // only opens the existing working table if it is closed.
    if (mode == UserFoodMode::Open) {
        if (!RebuildWorkingFoodTable(target, ahead)) return r;
    } else if (!target.Active()) {
        applyLayout(target, FoodCompositionTable());
        target.setFolder(kTemp);
        target.setTableName(kFoodTable);
        try {
            target.Open();
        } catch (const DbError&) {
            prompter().warn(QString(), s("数据文件打开失败，或丢失"));
            return r;
        }
    }
    // Set before staging, so the caller knows the working table is usable even when the received
    // file is missing or refused.
    r.tableOpen = true;

    StagedUserFoods staged;
    switch (StageUserFoodFile(file, staged)) {
        case StageResult::Missing:
            return r;
        case StageResult::Refused:
            prompter().error(QString(), kDataError);
            r.refused = true;
            return r;
        case StageResult::Staged:
            break;
    }
    // No table was staged, so r.merge keeps its defaults.
    if (staged.table.isEmpty()) return r;
    DbTable source;
    source.setFolder(QFileInfo(staged.table).absolutePath());
    source.setTableName(QFileInfo(staged.table).fileName());
    source.Open();
    // The older file holds every food, so only rows with the user food code are read from it.
    if (QFileInfo(staged.table).fileName().toLower() == kOldUserFoodTableFile)
        source.setFilter(DbFilter::Equal(Field::FoodCode, kUserFoodCode));
    // The check covers the whole file before any row is merged, so a refusal leaves the working
    // table as it was.
    if (!UserFoodsFit(source, staged.layout)) {
        source.Close();
        prompter().error(QString(), kDataError);
        r.refused = true;
        return r;
    }
    r.merge = MergeFoodTable(source, target, mode == UserFoodMode::Open ? MergeMode::Open : MergeMode::Append,
                             staged.layout);
    source.Close();
    return r;
}

// --- Writing ------------------------------------------------------------------------------

bool WriteUserFoodFile(const QString& foodTable, const QString& path) {
    // The scratch table is built inside a block, so both components are gone before the archive
    // reads the scratch file.
    EnsureSubfolder(QStringLiteral("Temp_"));
    QTemporaryDir scratchDir(programConfig().path(kTemp + QStringLiteral("cfk-save-XXXXXX")));
    if (!scratchDir.isValid()) return false;
    const QString scratch = scratchDir.path() + u'/' + kUserFoodTableFile;
    {
        DbTable t;
        applyLayout(t, FoodEditorTable());
        t.setFolder(scratchDir.path());
        t.setTableName(kUserFoodTableFile);
        t.CreateTable();
        t.Open();
        DbTable foods;
        applyLayout(foods, FoodCompositionTable());
        foods.setFolder(QFileInfo(foodTable).absolutePath());
        foods.setTableName(QFileInfo(foodTable).fileName());
        foods.Open();
        // Only the rows carrying the user food code are saved.
        foods.setFilter(DbFilter::Equal(Field::FoodCode, kUserFoodCode));
        CopyFoodRows(foods, t);
    }

    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath())) return false;
    RemoveArchiveSaveLeftovers(target.absolutePath(), target.fileName());
    // The archive is written to a temporary file beside the destination and moved over it, so the
    // destination is replaced only by a complete archive.
    QTemporaryFile aside(OwnTemporaryTemplate(target.absoluteFilePath()));
    if (!aside.open()) return false;
    aside.close();
    TBackupFile archive;
    archive.OnError = [](TBackupFile&, int, const QString&) {};
    if (!archive.BackupFiles({scratch}, aside.fileName())) return false;
    if (!MoveFileDurably(aside.fileName(), target.absoluteFilePath())) return false;
    // The file now lives at the destination, so it is no longer removed when aside is destroyed.
    aside.setAutoRemove(false);
    return true;
}
