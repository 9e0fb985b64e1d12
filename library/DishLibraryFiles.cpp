/*
 * Opens, saves and merges dish library files (.Cys archives) against the working copy in Working/.
 * Opening unpacks a received archive into a temporary folder, copies and classifies each table,
 * rebuilds the dish table and converts older ingredient and text tables to today's layout, and
 * only then swaps the files into Working/ through FileSwap, so a bad file leaves the working copy
 * as it was. Saving stages the whole library (and, when asked, the shown view) into fresh tables,
 * keeps only dishes with ingredients, packs the archive, swaps CYLib/ and SdbFile/UserCYName.Dat,
 * renames the archive into place and copies CYLib/ back into Working/. Both swaps close the data
 * module's library tables first and reopen them afterwards, whether the swap succeeded or not.
 * Merging appends the dishes of an appended library into one working category under new link keys.
 */
#include "library/DishLibraryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <optional>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/OldLayouts.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_archive.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/backup.h"
#include "library/DishLibrary.h"
#include "library/LibraryFile.h"
#include "platform/BoundedFile.h"
#include "platform/DbTable.h"
#include "platform/DurableFile.h"
#include "platform/IniFile.h"
#include "platform/OwnFiles.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"
#include "platform/TextCodec.h"
#include "platform/WriteFailure.h"

namespace {

// Turns a UTF-8 literal into a QString; the literals written with plain quotes go through it,
// while QStringLiteral covers the rest.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Folders relative to the program folder, each with its trailing slash, so a file name can be
// appended directly.
const QString kTemp = QStringLiteral("Temp_/");
const QString kWorking = QStringLiteral("Working/");
const QString kCYLib = QStringLiteral("CYLib/");
const QString kCategoryFile = QStringLiteral("CyButton.lbs");
const QString kOldCategoryFile = QStringLiteral("CyLBID.lbs");
// A category file is a few hundred bytes.
constexpr qint64 kMaxCategoryFileBytes = 64 * 1024;

const QString kBadFile =
    QStringLiteral("打开的数据文件有错误，或打开的是一个旧版数据，\r这将会导致软件运行异常，解决方法请咨询客服。");
const QString kTooOld = QStringLiteral(
    "此菜肴数据版本是v2.5系列的，已经不提供兼容了。\r建议先用v2.65版本的软件打开后再保存，方可用新版本打开此数据。");
const QString kSaveFailed = QStringLiteral("保存失败 Erroe: 1013");

TDataModule1& dm() { return *DataModule1(); }

// Finds an existing file whatever its letter case; for a file that does not exist yet it falls
// back to the plain resolved path, so the result also serves as the place to create or replace
// one.
QString programPath(const QString& relative) {
    const QString found = FindPathNoCase(programConfig().programFolder, relative);
    return found.isEmpty() ? ResolvePath(programConfig().programFolder, relative) : found;
}

// Float and Integer count as numbers, String and Memo as text; a field missing from the layout is
// neither, so both checks reject it.
bool isNumber(const DbFieldList& layout, const QString& name) {
    const int i = dbFieldIndex(layout, name);
    return i >= 0 && (layout[i].type == DbFieldType::Float || layout[i].type == DbFieldType::Integer);
}
bool isText(const DbFieldList& layout, const QString& name) {
    const int i = dbFieldIndex(layout, name);
    return i >= 0 && (layout[i].type == DbFieldType::String || layout[i].type == DbFieldType::Memo);
}
// A field the copy reads when present: absent, or of the kind asked.
bool numberOrAbsent(const DbFieldList& layout, const QString& name) {
    return dbFieldIndex(layout, name) < 0 || isNumber(layout, name);
}
bool textOrAbsent(const DbFieldList& layout, const QString& name) {
    return dbFieldIndex(layout, name) < 0 || isText(layout, name);
}

// src field index -> dst field index, by name (fields dst lacks are left out).
struct ColumnMap {
    // Pairs of (source index, destination index), in the source's field order.
    QList<QPair<int, int>> pairs;
    // `skip` is compared with the lower-cased source name, so its entries must be written in lower
    // case, as "cxbj" is at each call.
    ColumnMap(DbTable& src, DbTable& dst, const QSet<QString>& skip = {}) {
        for (int i = 0; i < src.FieldCount(); ++i) {
            const QString n = src.Fields(i).name();
            if (skip.contains(n.toLower())) continue;
            if (DbField* f = dst.FindField(n)) pairs.append({i, f->index()});
        }
    }
    // Copies the values of a source row (as rowValues gives them) that are not empty.
    void copy(const std::vector<QVariant>& row, DbTable& dst) const {
        for (const auto& [from, to] : pairs) {
            const QVariant& v = row[size_t(from)];
            // A null value is not written, so the destination field keeps whatever Append gave it.
            if (!v.isNull()) dst.Fields(to).setValue(v);
        }
    }
};

// Closing first lets the same table object be pointed at another file; the cleared filter means it
// shows all its rows once opened.
void openAt(DbTable& t, const QString& folder, const QString& name) {
    t.Close();
    t.setFolder(folder);
    t.setTableName(name);
    t.clearFilter();
    t.Open();
}

// Creates a table file of the given layout in folder and opens it; the persistent field list is
// emptied so the new field definitions alone decide the fields.
void createAt(DbTable& t, const QString& folder, const QString& name, const DbFieldList& layout) {
    t.Close();
    t.setFolder(folder);
    t.setTableName(name);
    t.setFieldDefs(layout);
    t.setPersistentFields({});
    t.CreateTable();
    t.Open();
}

// Posts a pending insert or edit so that a later read of the table's file, or a close, includes
// it.
void postPending(DbTable& t) {
    if (t.Active() && t.State() != DbState::Browse) t.Post();
}

// Closes the six library tables of the data module; this has to happen before their files in
// Working/ are replaced.
void closeLibraryTables() {
    TDataModule1& d = dm();
    for (DbTable* t : {&d.DBTable_CyBaseT, &d.DBTable_CyBaseS, &d.DBTable_CyBaseM, &d.DBTable_TempM,
                       &d.DBTable_TempS, &d.DBTable_TempT})
        t->Close();
}

// Writes a category file with the given captions for sections 1.. (at most 16).
bool writeCategoryFile(const QString& path, const QStringList& captions) {
    // An INI text: a [CYButton] header, then sections [1]..[16] with one Caption line each; a list
    // of 10 captions gives sections 11..16 empty captions, and captions past the 16th are not
    // written.
    QString content = QStringLiteral("[CYButton]\r\n\r\n");
    for (int i = 1; i <= 16; ++i) {
        QString caption = i <= captions.size() ? captions[i - 1] : QString();
        // CR, LF and NUL are removed so a caption cannot end its line early and start a key or
        // section of its own.
        caption.remove(u'\r').remove(u'\n').remove(QChar(0));
        content += QStringLiteral("[%1]\r\nCaption=%2\r\n").arg(i).arg(caption.trimmed());
    }
    // Encoded as GBK and written through WriteFileDurably; the result is only whether that write
    // succeeded.
    return WriteFileDurably(path, toGbk(content)).ok;
}

// --- Moving files into place with a way back ---------------------------------------

// Replaces target files by new ones: each old file is renamed aside first, so
// that a failure (or rollback) renames them back. commit() drops the old files.
class FileSwap {
public:
    // An object left without commit() undoes its replacements when it goes out of scope, so an
    // early return or an exception brings the old files back.
    ~FileSwap() { rollback(); }
    // from: the new file; folder + name: the place (an existing file whose
    // name differs in letter case is the one replaced).
    bool replace(const QString& from, const QString& folder, const QString& name) {
        // The target's path as it exists (any letter case), or the resolved path of a new file; an
        // unresolvable path or one writeFailsAt rejects stops before anything is touched.
        const QString existing = FindPathNoCase(programConfig().programFolder, folder + name);
        const QString to = existing.isEmpty() ? ResolvePath(programConfig().programFolder, folder + name) : existing;
        if (to.isEmpty() || writeFailsAt(to)) return false;
        Item item{to, {}};
        if (!existing.isEmpty()) {
            // A second name for the old file: the rename below replaces it in
            // one step, so a kill leaves the old file or the new one, whole.
            item.aside = QFileInfo(to).absolutePath() + QStringLiteral("/.") + QFileInfo(to).fileName() +
                         QStringLiteral(".old");
            // A leftover aside of the same name is removed first so the hard link can be made;
            // when ::link fails, a copy serves as the aside instead.
            QFile::remove(item.aside);
            if (::link(QFile::encodeName(to).constData(), QFile::encodeName(item.aside).constData()) != 0 &&
                !CopyFileTo(to, item.aside))
                return false;
        }
        // On a failed move the aside is dropped and the item is not recorded, so rollback does not
        // touch this target.
        if (!move(from, to)) {
            if (!item.aside.isEmpty()) QFile::remove(item.aside);
            return false;
        }
        done_.append(item);
        return true;
    }
    // Meant for the point where every replacement succeeded: the asides are deleted and rollback()
    // then has nothing left to undo.
    void commit() {
        for (const Item& i : done_)
            if (!i.aside.isEmpty()) QFile::remove(i.aside);
        done_.clear();
    }
    // Undoes in reverse order: a target that had no old file is deleted, any other gets its aside
    // renamed back over it.
    void rollback() {
        for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
            if (it->aside.isEmpty())
                QFile::remove(it->to);
            else
                move(it->aside, it->to);
        }
        done_.clear();
    }

private:
    // to is the replaced path; aside is the hidden ".name.old" beside it, empty when there was no
    // old file.
    struct Item {
        QString to, aside;
    };
    static bool move(const QString& from, const QString& to) {
        // Returns false only when both the rename and the copy-and-remove fail; a copied file
        // whose source cannot be removed also counts as a failure.
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
        // Another file system: an atomic copy, then drop the source.
        return CopyFileTo(from, to) && QFile::remove(from);
    }
    QList<Item> done_;
};

// --- Reading a received file ------------------------------------------------------

bool acceptedEntry(const QString& lower) {
    // Lower-case names, so the caller must lower-case the entry name before asking: the .dat and
    // .idx files of the three tables, the text table's .blb and the two category files.
    static const QSet<QString> names{
        QStringLiteral("cybasem.dat"), QStringLiteral("cybasem.idx"), QStringLiteral("cybases.dat"),
        QStringLiteral("cybases.idx"), QStringLiteral("cybaset.dat"), QStringLiteral("cybaset.idx"),
        QStringLiteral("cybaset.blb"), QStringLiteral("cylbid.lbs"),  QStringLiteral("cybutton.lbs")};
    return names.contains(lower);
}

// Unpacks `file` into folder: listed entries only, each once, within the bounds.
bool unpackLibrary(const QString& file, const QString& folder) {
    if (!QFileInfo(file).isFile()) return false;
    // The restore is rejected as a whole when RestoreArchive fails, when
    // RestoreOnlyAcceptedEntries reports a refused entry, or when the size limits set below are
    // reached.
    TBackupFile archive;
    // Errors go to an empty callback and are judged from RestoreArchive's result; a request for
    // another disk is answered by stopping.
    archive.OnError = [](TBackupFile&, int, const QString&) {};
    archive.OnNeedDisk = [](TBackupFile&, quint16, bool& cont) { cont = false; };
    archive.setRestoreLimits(kMaxDishLibraryBytes, kMaxDishLibraryBytes);
    bool refused = false;
    RestoreOnlyAcceptedEntries(archive, acceptedEntry, refused);
    if (!archive.RestoreArchive(file, folder) || refused || archive.LimitReached()) return false;
    // After restoring, the folder may hold only plain files: a symbolic link or a subfolder fails
    // the unpack, so later steps never follow a link out of it.
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : files)
        if (fi.isSymLink() || !fi.isFile()) return false;
    return true;
}

enum class Import { Missing, Refused, Ok };
// Looks the table up whatever its letter case; importTableFile writes a checked copy to checked +
// name, capped at kMaxDishLibraryRows rows, and returns the copy's layout. Any DbError becomes
// Refused, an absent file Missing.
Import importTable(const QString& unpacked, const QString& name, const QString& checked, DbFieldList& layout) {
    const QString src = FindPathNoCase(unpacked, name);
    if (src.isEmpty()) return Import::Missing;
    try {
        layout = importTableFile(src, checked + name, kMaxDishLibraryRows);
    } catch (const DbError&) {
        return Import::Refused;
    }
    return Import::Ok;
}

// The captions a received file carries: CyButton.lbs, else the older
// CyLBID.lbs (line k = category k); nullopt-like false when it has neither.
bool receivedCaptions(const QString& unpacked, QStringList& captions, bool& bad) {
    // Both outputs start cleared so a false return leaves no captions from an earlier call.
    bad = false;
    captions.clear();
    // Reports whether the file exists; a file that exists but is too large or unreadable sets
    // `bad`, and the caller then returns false.
    auto read = [&](const QString& name, QByteArray& bytes) {
        const QString p = FindPathNoCase(unpacked, name);
        if (p.isEmpty()) return false;
        const BoundedRead r = ReadFileBounded(p, kMaxCategoryFileBytes);
        if (r.status != BoundedReadStatus::Ok) bad = true;
        bytes = r.bytes;
        return true;
    };
    QByteArray bytes;
    if (read(kCategoryFile, bytes)) {
        if (bad) return false;
        // The bounded read only screens the file; the captions themselves come from the INI file,
        // one entry per section 1..16 in section order.
        const IniFile ini(FindPathNoCase(unpacked, kCategoryFile));
        for (int i = 1; i <= 16; ++i) captions << ini.readString(QString::number(i), QStringLiteral("Caption"));
        return true;
    }
    if (read(kOldCategoryFile, bytes)) {
        if (bad) return false;
        // The old file is decoded as GBK, one caption per line; the empty piece after a final line
        // feed is dropped, at most 16 lines are taken, and trimmed() also removes a CR left before
        // each LF.
        QStringList lines = fromGbk(bytes).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        for (int k = 0; k < lines.size() && k < 16; ++k) captions << lines[k].trimmed();
        return true;
    }
    return false;
}

// A name as a message can show it: each character that is no part of one
// line of text (line feed, NUL, direction mark) as its code, "[U+202E]".
QString shownName(const QString& name) {
    QString out;
    // Each character is tested on its own; a character outside the basic plane is two QChars and,
    // if rejected, shows as two codes.
    for (const QChar c : name)
        out += DishNameFits(QString(c))
                   ? QString(c)
                   : QStringLiteral("[U+%1]").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return out;
}

// The first dish name of the received tables, or dish of a link key, that is
// not one line of text; empty when every one fits.
QString unfitDishName(const QString& checked, bool withTexts) {
    // The dish table is checked by name and link key, the ingredient table by link key, and the
    // text table only when it was imported.
    QList<QPair<QString, QStringList>> tables{{QStringLiteral("CYBaseM.dat"), {Field::Name, Field::Link}},
                                              {QStringLiteral("CYBaseS.dat"), {Field::Link}}};
    if (withTexts) tables.append({QStringLiteral("CYBaseT.dat"), {Field::Link}});
    DbTable t;
    for (const auto& [table, fields] : tables) {
        openAt(t, checked, table);
        for (const QString& field : fields) {
            // A table without the field is passed over, not failed.
            if (!t.FindField(field)) continue;
            for (const QVariant& v : t.columnValues(field)) {
                QString name = v.toString();
                if (DishNameFits(name)) continue;
                // A link key is the category number followed by the name.
                if (field == Field::Link) {
                    // Example: link key "12Fish\n" gives "Fish\n", so the message shows the dish
                    // name without its category number.
                    qsizetype digits = 0;
                    while (digits < name.size() && name[digits].isDigit()) ++digits;
                    name.remove(0, digits);
                }
                return name;
            }
        }
    }
    return {};
}

// Dish rows with a name, by name (current layout) or through the column map.
// The 28 nutrient columns of an older row into today's 38, by the column map;
// the nutrients the older layout had no column for are 0.
void copyOldNutrients(DbTable& src, const std::vector<QVariant>& values, DbTable& dst) {
    // Nutrients 1..8 are copied from the same-named fields, older columns 9..28 go through
    // OldDishColumnMap to their new places, and 11, 17 and 25 are set to 0 afterwards.
    for (int k = 1; k <= 8; ++k)
        if (const QVariant& x = values[size_t(src.FieldByName(nutrientFieldName(k)).index())]; !x.isNull())
            dst.FieldByName(nutrientFieldName(k)).setValue(x);
    for (const auto& [to, from] : OldDishColumnMap())
        dst.FieldByName(to).setAsFloat(values[size_t(src.FieldByName(from).index())].toDouble());
    for (int k : {11, 17, 25}) dst.FieldByName(nutrientFieldName(k)).setAsFloat(0);
}

// Each row of src handed to `convert`, which writes dst's rows, all in one
// bulk write with the progress bar stepping along.
template <class Convert>
void convertRows(DbTable& src, DbTable& dst, ProgressSink* progress, Convert convert) {
    // commit() is reached only when every row converted without throwing.
    DbBulkWrite bulk(dst);
    // The progress bar counts source rows, including rows that convert passes over.
    const int n = src.RecordCount();
    if (progress) progress->setMaximum(n);
    for (int row = 0; row < n; ++row) {
        const std::vector<QVariant>& values = src.rowValues(row);
        if (progress) progress->setPosition(row + 1);
        convert(values);
    }
    bulk.commit();
}

// The fields of `keys` that src has and the row holds a value for.
void copyPresent(DbTable& src, const std::vector<QVariant>& values, DbTable& dst, std::initializer_list<FieldKey> keys) {
    // Fields the source lacks, or holds null for in this row, are left as Append set them.
    for (const FieldKey f : keys)
        if (DbField* from = src.FindField(f); from && !values[size_t(from->index())].isNull())
            dst.FieldByName(f).setValue(values[size_t(from->index())]);
}

void buildDishTable(DbTable& src, DbTable& dst, DishTableVersion v, ProgressSink* progress) {
    // cxbj, the search mark, is left out of the copy, so a received library opens with no dishes
    // marked.
    const ColumnMap same(src, dst, {QStringLiteral("cxbj")});
    convertRows(src, dst, progress, [&](const std::vector<QVariant>& values) {
        const int nameAt = src.FindField(Field::Name)->index();
        // Rows without a name are dropped; this is the only row filter for dishes.
        if (values[size_t(nameAt)].toString().isEmpty()) return;
        dst.Append();
        // The current layout copies every same-named field; an Old28 table copies the listed
        // fields and converts its 28 nutrients.
        if (v == DishTableVersion::Current) {
            same.copy(values, dst);
        } else {
            copyPresent(src, values, dst,
                        {Field::Name, Field::Category, Field::Link, Field::Margin, Field::SalePrice, Field::PrintMark});
            copyOldNutrients(src, values, dst);
        }
        dst.Post();
    });
}

// Used only for Old28 ingredient tables; every source row is kept, with or without an ingredient
// name.
void convertIngredients(DbTable& src, DbTable& dst, ProgressSink* progress) {
    convertRows(src, dst, progress, [&](const std::vector<QVariant>& values) {
        dst.Append();
        copyPresent(src, values, dst,
                    {Field::Code, Field::Ingredient, Field::Amount, Field::UnitPrice, Field::Link, Field::Group3,
                     Field::Category});
        copyOldNutrients(src, values, dst);
        dst.Post();
    });
}

void convertTexts(DbTable& src, DbTable& dst, ProgressSink* progress) {
    // Pairs of (new field, old field); every value is carried over as a string, and the old "补益功效"
    // column feeds EffectLine.
    static const QList<QPair<QString, QString>> map{
        {Field::Link, Field::Link}, {Field::AuxiliaryLine, Field::Auxiliary}, {Field::Taste, Field::Taste},
        {Field::FeaturesLine, Field::Features}, {Field::Method, Field::Method}, {Field::Nature, Field::Nature},
        {Field::EffectLine, s("补益功效")}, {Field::Suits, Field::Suits}, {Field::Avoid, Field::Avoid}, {Field::Label, Field::Label}};
    convertRows(src, dst, progress, [&](const std::vector<QVariant>& values) {
        dst.Append();
        for (const auto& [to, from] : map)
            if (DbField* f = src.FindField(from); f && !values[size_t(f->index())].isNull())
                dst.FieldByName(to).setAsString(values[size_t(f->index())].toString());
        dst.Post();
    });
}

// Ingredient and link must be text; code, group and category must be text when present and, in the
// current layout, must be present; amount and unit price must be numbers when present.
bool ingredientLayoutFits(const DbFieldList& l, DishTableVersion v) {
    for (const FieldKey f : {Field::Code, Field::Ingredient, Field::Link, Field::Group3, Field::Category})
        if (!textOrAbsent(l, f)) return false;
    if (!isText(l, Field::Ingredient) || !isText(l, Field::Link)) return false;
    if (v == DishTableVersion::Current)
        for (const FieldKey f : {Field::Code, Field::Group3, Field::Category})
            if (!isText(l, f)) return false;
    return numberOrAbsent(l, Field::Amount) && numberOrAbsent(l, Field::UnitPrice);
}

}  // namespace

// --- File names ----------------------------------------------------------------------

QString DishLibraryFilter() { return s("数据文件(*.Cys)"); }

// The library remembered in [CYBase] CyDBName while that file still exists, else the default user
// library under UserFile/.
QString InitialDishLibraryFile() {
    const QString remembered = ReadOptionString(QStringLiteral("CYBase"), QStringLiteral("CyDBName"));
    if (!remembered.isEmpty() && QFileInfo(remembered).isFile()) return remembered;
    return programConfig().path(s("UserFile/用户菜肴库.Cys"));
}

// Folder of the remembered library while it still exists, else UserFile/; the open dialog starts
// there.
QString DishLibraryFolder() {
    const QString remembered = ReadOptionString(QStringLiteral("CYBase"), QStringLiteral("CyDBName"));
    const QString folder = remembered.isEmpty() ? QString() : QFileInfo(remembered).absolutePath();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return programConfig().path(QStringLiteral("UserFile"));
}

QString NewDishLibraryFile() { return programConfig().path(s("UserFile/新建菜肴库.Cys")); }

// --- Layouts and conversion -------------------------------------------------------------

DishTableVersion ClassifyDishTable(const DbFieldList& l, bool isIngredient) {
    // The last nutrient column tells the version: y28 without y38 is the 28-column layout, y38 the
    // current one.
    const bool y28 = dbFieldIndex(l, QStringLiteral("y28")) >= 0;
    const bool y38 = dbFieldIndex(l, QStringLiteral("y38")) >= 0;
    if (!y28) {
        // Too old only when it is a table of that kind at all.
        const bool kind = isIngredient ? isText(l, Field::Ingredient) : isText(l, Field::Name);
        return kind && isText(l, Field::Link) ? DishTableVersion::TooOld : DishTableVersion::Invalid;
    }
    const DishTableVersion v = y38 ? DishTableVersion::Current : DishTableVersion::Old28;
    // Example: a dish table with y28 and y38 must hold nutrients 1..38 as numbers; one of them
    // stored as text makes it Invalid.
    for (int k = 1; k <= (y38 ? 38 : 28); ++k)
        if (!isNumber(l, nutrientFieldName(k))) return DishTableVersion::Invalid;
    if (isIngredient) return ingredientLayoutFits(l, v) ? v : DishTableVersion::Invalid;
    if (!isText(l, Field::Name) || !isText(l, Field::Link) || !isText(l, Field::Category)) return DishTableVersion::Invalid;
    // Optional fields may be absent but, when present, must be of the expected kind: Total and
    // Margin numbers, SalePrice and the two marks text.
    if (!numberOrAbsent(l, Field::Total) || !numberOrAbsent(l, Field::Margin) || !textOrAbsent(l, Field::SalePrice) ||
        !textOrAbsent(l, Field::PrintMark) || !textOrAbsent(l, Field::SearchMark))
        return DishTableVersion::Invalid;
    return v;
}

bool TextTableNeedsConversion(const DbFieldList& l, bool& valid) {
    // `valid` reports only whether the link key is text; conversion is needed when the
    // AuxiliaryLine field is missing.
    valid = isText(l, Field::Link);
    return dbFieldIndex(l, Field::AuxiliaryLine) < 0;
}

const QList<QPair<QString, QString>>& OldDishColumnMap() {
    // Built once on first use. Each pair is (new nutrient field, old column name) with the old
    // name padded to two digits: old column 9 gives source "y09" and target
    // nutrientFieldName(OldNutrientTarget(9)).
    static const QList<QPair<QString, QString>> m = [] {
        QList<QPair<QString, QString>> out;
        for (int old = 9; old <= 28; ++old)
            out.append({nutrientFieldName(OldNutrientTarget(old)), QStringLiteral("y%1").arg(old, 2, 10, QLatin1Char('0'))});
        return out;
    }();
    return m;
}

// --- Open ---------------------------------------------------------------------------------

bool OpenNeedsSaveQuestion(int changeState, const QString& mode) {
    // Only opening a library in place of the current one, while it is marked changed, asks about
    // saving; appending never does.
    return mode == kOpenLibraryMode && changeState == kLibraryChanged;
}

OpenDishLibraryResult OpenDishLibrary(const QString& mode, ProgressSink* progress) {
    // An empty file name means the dialog was cancelled; the result is returned as constructed and
    // nothing is touched.
    const QString file = prompter().openFileName(mode + s("菜肴库文件"), DishLibraryFolder(), DishLibraryFilter());
    if (file.isEmpty()) return {};
    return OpenDishLibraryFile(file, mode, progress);
}

bool OpenAppendLibraryTables() {
    TDataModule1& d = dm();
    // Both appended tables are checked for before any table is reopened, so a missing file leaves
    // the current tables as they were.
    if (FindPathNoCase(programConfig().programFolder, kWorking + QStringLiteral("TempCYBaseS.Dat")).isEmpty()) {
        prompter().warn(QString(), s("辅库文件 TempCYBaseS 丢失"));
        return false;
    }
    if (FindPathNoCase(programConfig().programFolder, kWorking + QStringLiteral("TempCYBaseM.Dat")).isEmpty()) {
        prompter().warn(QString(), s("主库文件 TempCYBaseM 丢失"));
        return false;
    }
    try {
        openAt(d.DBTable_CyBaseS, kWorking, QStringLiteral("TempCYBaseS.Dat"));
        openAt(d.DBTable_CyBaseM, kWorking, QStringLiteral("TempCYBaseM.Dat"));
        // The text table is optional: it is opened only when its file exists and filtered only
        // when open.
        d.DBTable_CyBaseT.Close();
        d.DBTable_CyBaseT.setFolder(kWorking);
        d.DBTable_CyBaseT.setTableName(QStringLiteral("TempCYBaseT.Dat"));
        if (d.DBTable_CyBaseT.Exists()) d.DBTable_CyBaseT.Open();
        // The ingredient and text views follow the link key of DBTable_CyBaseM's current row.
        const QString link = d.DBTable_CyBaseM.FieldByName(Field::Link).asString();
        d.DBTable_CyBaseS.setFilter(DbFilter::Equal(Field::Link, link));
        if (d.DBTable_CyBaseT.Active()) d.DBTable_CyBaseT.setFilter(DbFilter::Equal(Field::Link, link));
    } catch (const DbError&) {
        prompter().warn(QString(), s("数据文件打开失败，或丢失"));
        return false;
    }
    return true;
}

namespace {

// Shown from here to the end of the scope.
class ProgressShown {
public:
    // A null sink makes the guard do nothing.
    explicit ProgressShown(ProgressSink* p) : p_(p) {
        if (p_) p_->setVisible(true);
    }
    ~ProgressShown() {
        if (p_) p_->setVisible(false);
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    ProgressSink* p_;
};

// Where a received library is taken apart: as unpacked, its tables copied
// in and checked, and the tables built of today's layout.
struct ReceivedFolders {
    // All three folders lie under the temporary folder of one open, each with a trailing slash so
    // table names append directly.
    explicit ReceivedFolders(const QString& root)
        : unpacked(root + QStringLiteral("/unpacked/")),
          checked(root + QStringLiteral("/checked/")),
          built(root + QStringLiteral("/new/")) {}
    QString unpacked, checked, built;
};

// What the received file holds, once every part of it passed its checks.
struct ReceivedLibrary {
    // Invalid and Missing are only starting values; checkReceivedLibrary hands out a
    // ReceivedLibrary only after importReceivedTables has set them.
    DishTableVersion dishes = DishTableVersion::Invalid;
    DishTableVersion ingredients = DishTableVersion::Invalid;
    Import texts = Import::Missing;
    // True when the text table has the older layout and must be rebuilt.
    bool convertTexts = false;
    // False when the archive carried neither category file; Working/ then keeps its own captions.
    bool hasCaptions = false;
    QStringList captions;
};

using FileMoves = QList<QPair<QString, QString>>;  // (built file, name in Working/)

// The dishes or the ingredients: copied in, then of a version this program reads.
std::optional<DishTableVersion> importDishTable(const ReceivedFolders& at, const QString& name, bool ingredients,
                                                const char* failure) {
    // `failure` is the message for a missing, unreadable or unusable table; a too-old table gets
    // its own message instead.
    DbFieldList layout;
    if (importTable(at.unpacked, name, at.checked, layout) != Import::Ok) {
        prompter().warn(QString(), s(failure));
        return std::nullopt;
    }
    const DishTableVersion v = ClassifyDishTable(layout, ingredients);
    if (v == DishTableVersion::TooOld) {
        prompter().info(QString(), kTooOld);
        return std::nullopt;
    }
    if (v == DishTableVersion::Invalid) {
        prompter().warn(QString(), s(failure));
        return std::nullopt;
    }
    return v;
}

bool importReceivedTables(const ReceivedFolders& at, ReceivedLibrary& r) {
    // Dishes and ingredients are required and checked in that order, so only the first failing
    // table is reported.
    const std::optional<DishTableVersion> dishes =
        importDishTable(at, QStringLiteral("CYBaseM.dat"), false, "_TempM 临时库打开失败");
    if (!dishes) return false;
    const std::optional<DishTableVersion> ingredients =
        importDishTable(at, QStringLiteral("CYBaseS.dat"), true, "_TempS 临时库打开失败");
    if (!ingredients) return false;
    r.dishes = *dishes;
    r.ingredients = *ingredients;
    DbFieldList textLayout;
    // The text table may be absent; TextTableNeedsConversion runs only for an imported one, so for
    // a missing table textsValid stays true.
    r.texts = importTable(at.unpacked, QStringLiteral("CYBaseT.dat"), at.checked, textLayout);
    bool textsValid = true;
    r.convertTexts = r.texts == Import::Ok && TextTableNeedsConversion(textLayout, textsValid);
    if (r.texts == Import::Refused || !textsValid) {
        prompter().warn(QString(), s("_TempT 临时库打开失败"));
        return false;
    }
    return true;
}

// Each name is one line of the name lists and one cell of the grids.
bool receivedNamesFit(const ReceivedFolders& at, const ReceivedLibrary& r) {
    QString unfit;
    try {
        // A DbError while reading the checked copies shows the bad-file message.
        unfit = unfitDishName(at.checked, r.texts == Import::Ok);
    } catch (const DbError&) {
        prompter().error(QString(), kBadFile);
        return false;
    }
    if (!unfit.isEmpty()) {
        prompter().error(QString(),
                         s("菜肴“%1”的名称含有换行、制表等控制字符，\r打开文件失败。").arg(shownName(unfit)));
        return false;
    }
    return true;
}

std::optional<ReceivedLibrary> checkReceivedLibrary(const ReceivedFolders& at) {
    ReceivedLibrary r;
    // Tables first, then names, then captions; each step shows its own message and the first
    // failure ends the open.
    if (!importReceivedTables(at, r) || !receivedNamesFit(at, r)) return std::nullopt;
    bool badCaptions = false;
    // An oversized or unreadable category file fails the open, while an absent one only leaves
    // hasCaptions false.
    r.hasCaptions = receivedCaptions(at.unpacked, r.captions, badCaptions);
    if (badCaptions) {
        prompter().error(QString(), kBadFile);
        return std::nullopt;
    }
    return r;
}

// The new working copy, built aside; the files it moves into Working/ under `prefix`.
std::optional<FileMoves> buildWorkingCopy(const ReceivedFolders& at, const ReceivedLibrary& r, bool append,
                                          ProgressSink* progress) {
    // Append mode builds the TempCYBase* files beside the working library instead of replacing it.
    const QString prefix = append ? QStringLiteral("TempCYBase") : QStringLiteral("CYBase");
    FileMoves moves;
    try {
        DbTable src, dst;
        openAt(src, at.checked, QStringLiteral("CYBaseM.dat"));
        // The dish table is always rebuilt, whatever its version, which drops nameless dishes and
        // the search marks.
        createAt(dst, at.built, QStringLiteral("CYBaseM.dat"), CYBaseMTable().fields);
        buildDishTable(src, dst, r.dishes, progress);
        moves.append({at.built + QStringLiteral("CYBaseM.dat"), prefix + QStringLiteral("M.Dat")});

        if (r.ingredients == DishTableVersion::Old28) {
            openAt(src, at.checked, QStringLiteral("CYBaseS.dat"));
            createAt(dst, at.built, QStringLiteral("CYBaseS.dat"), CYBaseSTable().fields);
            convertIngredients(src, dst, progress);
            moves.append({at.built + QStringLiteral("CYBaseS.dat"), prefix + QStringLiteral("S.Dat")});
        } else {
            // A current-layout ingredient table moves as its checked copy, unchanged.
            moves.append({at.checked + QStringLiteral("CYBaseS.dat"), prefix + QStringLiteral("S.Dat")});
        }
        if (r.texts == Import::Ok) {
            if (r.convertTexts) {
                openAt(src, at.checked, QStringLiteral("CYBaseT.dat"));
                createAt(dst, at.built, QStringLiteral("CYBaseT.dat"), CYBaseTConversionTable().fields);
                convertTexts(src, dst, progress);
                moves.append({at.built + QStringLiteral("CYBaseT.dat"), prefix + QStringLiteral("T.Dat")});
            } else {
                moves.append({at.checked + QStringLiteral("CYBaseT.dat"), prefix + QStringLiteral("T.Dat")});
            }
        }
        // Both tables are closed before the moves so the built files are released.
        src.Close();
        dst.Close();
    } catch (const DbError&) {
        prompter().error(QString(), kBadFile);
        return std::nullopt;
    }
    if (r.hasCaptions) {
        if (!writeCategoryFile(at.built + kCategoryFile, r.captions)) {
            prompter().error(QString(), kBadFile);
            return std::nullopt;
        }
        // The captions were rewritten by writeCategoryFile rather than moved, so an old CyLBID.lbs
        // arrives as CyButton.lbs; in append mode the file becomes TempCyButton.lbs.
        moves.append({at.built + kCategoryFile, (append ? QStringLiteral("Temp") : QString()) + kCategoryFile});
    }
    return moves;
}

void reopenLibraryTables(bool append) {
    if (append)
        OpenAppendLibraryTables();
    else
        OpenCyWorkTables();
}

// Swaps the files of Working/ with the library tables closed; all of them or none.
bool swapIntoWorking(const FileMoves& moves, bool append) {
    // Every table is closed before the first replacement and reopened on every path out, success
    // or failure.
    closeLibraryTables();
    if (!EnsureSubfolder(QStringLiteral("Working"))) {
        reopenLibraryTables(append);
        prompter().error(QString(), kBadFile);
        return false;
    }
    FileSwap swap;
    for (const auto& [from, name] : moves) {
        // A file still open in either session is not replaced; that, or a failed replace, rolls
        // back the files this swap already replaced.
        if (dm().DBISAMSession1.isOpen(programPath(kWorking + name)) ||
            dbSession().isOpen(programPath(kWorking + name)) || !swap.replace(from, kWorking, name)) {
            swap.rollback();
            reopenLibraryTables(append);
            prompter().error(QString(), s("文件复制失败！\r") + QDir::toNativeSeparators(programPath(kWorking + name)));
            return false;
        }
    }
    swap.commit();
    reopenLibraryTables(append);
    return true;
}

}  // namespace

OpenDishLibraryResult OpenDishLibraryFile(const QString& file, const QString& mode, ProgressSink* progress) {
    OpenDishLibraryResult result;
    // Any mode other than kAppendLibraryMode replaces the working library.
    const bool append = mode == kAppendLibraryMode;
    RunState& rs = runState();
    const ProgressShown shown(progress);

    EnsureSubfolder(QStringLiteral("Temp_"));
    // The temporary folder lies under Temp_/ and is removed, with whatever is left in it, when
    // `dir` goes out of scope, after the files have moved out.
    QTemporaryDir dir(rs.config.path(kTemp + QStringLiteral("cys-XXXXXX")));
    const ReceivedFolders at(dir.path());
    // Unpacking, then creating checked/ and new/; the first failure shows the bad-file message and
    // returns the result as constructed.
    if (!dir.isValid() || !unpackLibrary(file, at.unpacked) || !QDir().mkpath(at.checked) || !QDir().mkpath(at.built)) {
        prompter().error(QString(), kBadFile);
        return result;
    }
    const std::optional<ReceivedLibrary> received = checkReceivedLibrary(at);
    if (!received) return result;
    const std::optional<FileMoves> moves = buildWorkingCopy(at, *received, append, progress);
    // Working/ is touched only here, after every check and conversion succeeded.
    if (!moves || !swapIntoWorking(*moves, append)) return result;
    result.opened = true;
    result.file = file;
    return result;
}

// --- Category upkeep at the window's start ----------------------------------------------

bool OpenLibraryTablesAt(const QString& folder, ProgressSink* progress) {
    TDataModule1& d = dm();
    RunState& rs = runState();
    DbTable &m = d.DBTable_CyBaseM, &ingredients = d.DBTable_CyBaseS;
    try {
        openAt(ingredients, folder, QStringLiteral("CYBaseS.Dat"));
        openAt(m, folder, QStringLiteral("CYBaseM.Dat"));
    } catch (const DbError&) {
        return false;  // the working copy's opening reports missing tables
    }
    OpenCyBaseT(folder);

    const QString captionsFile = ResolvePath(rs.config.programFolder, folder + kCategoryFile);
    // When the folder has no CyButton.lbs, one is made from the folder's captions (CyLBID.lbs), or
    // from the default list when those are missing, bad or all empty.
    if (FindPathNoCase(rs.config.programFolder, folder + kCategoryFile).isEmpty() && !captionsFile.isEmpty()) {
        QStringList captions;
        bool bad = false;
        if (!receivedCaptions(rs.config.path(folder), captions, bad) || bad ||
            std::all_of(captions.begin(), captions.end(), [](const QString& c) { return c.isEmpty(); }))
            DefaultCategoryList(captions);
        writeCategoryFile(captionsFile, captions);
    }
    // The captions are read back from the file, so index p below is the section number minus one:
    // section 1 is category 0.
    const IniFile ini(programPath(folder + kCategoryFile));
    QStringList captions;
    for (int i = 1; i <= 16; ++i) captions << ini.readString(QString::number(i), QStringLiteral("Caption"));

    bool changed = false;
    // Hides the progress sink on every way out of the function.
    struct Restore {
        ProgressSink* p;
        ~Restore() {
            if (p) p->setVisible(false);
        }
    } restore{progress};
    const int n = m.RecordCount();
    if (progress) {
        progress->setMaximum(n);
        progress->setVisible(true);
    }
    // Converts dishes whose category is still a caption: category "Soups" with captions[2] ==
    // "Soups" gets category "2" and link key "2" + name. Numbers 0..15, empty categories and
    // captions not in the file are left as they are.
    for (m.First(); !m.Eof(); m.Next()) {
        if (progress) progress->setPosition(m.RecNo());
        const QString category = m.FieldByName(Field::Category).asString().trimmed();
        bool number = false;
        const int c = category.toInt(&number);
        if ((number && c >= 0 && c <= 15) || category.isEmpty()) continue;
        const int p = int(captions.indexOf(category));
        if (p < 0) continue;
        // The ingredient rows are relinked first; when that fails the loop stops and this dish
        // keeps its old category and link key.
        if (!d.RelinkDishRows(m, ingredients, p)) break;
        m.Edit();
        m.FieldByName(Field::Category).setAsString(QString::number(p));
        m.FieldByName(Field::Link).setAsString(QString::number(p) + m.FieldByName(Field::Name).asString());
        m.Post();
        changed = true;
    }
    // True when at least one dish was renumbered.
    return changed;
}

// --- Save ----------------------------------------------------------------------------------

namespace {

struct StagedLibrary {
    QString folder;       // absolute, trailing '/'
    QStringList tables;   // CYBaseM.dat, CYBaseS.dat, CYBaseT.dat (when the working copy has one)
    QStringList categoryFiles;
    // Dishes actually kept, counted by stageLibrary.
    int dishes = 0;
};

// One dish with its rows into the staging tables (only with a name, a link
// key and at least one ingredient).
struct Stager {
    DbTable& m;
    DbTable* names;  // UserCYName.Dat, or none
    DbTable &sOut, *tOut, &mOut;
    const QHash<QString, QList<int>>& ingredientsByLink;
    const QHash<QString, QList<int>>& textsByLink;
    DbTable &sIn, *tIn;
    const ColumnMap &mMap, &sMap;

    // Reads dish `row` of m as filtered; its ingredient rows come from ingredientsByLink and only
    // those naming an ingredient are written. The dish row, its text rows and its name row follow
    // only when at least one ingredient was written.
    bool StageDishForSave(int row) {
        const std::vector<QVariant> dish = m.rowValues(row);
        const QString name = dish[size_t(m.FieldByName(Field::Name).index())].toString();
        const QString link = dish[size_t(m.FieldByName(Field::Link).index())].toString();
        if (name.isEmpty() || link.isEmpty()) return false;
        bool any = false;
        const int foodAt = sIn.FieldByName(Field::Ingredient).index();
        for (int i : ingredientsByLink.value(link)) {
            const std::vector<QVariant>& v = sIn.rowValues(i);
            if (v[size_t(foodAt)].toString().isEmpty()) continue;
            sOut.Append();
            sMap.copy(v, sOut);
            sOut.Post();
            any = true;
        }
        // A dish that is not kept leaves no text row behind.
        if (!any) return false;
        // Every text row under the link key is copied, not just the first.
        if (tIn && tOut)
            for (int t : textsByLink.value(link)) CopyDishTextFields(tIn->rowValues(t));
        mOut.Append();
        mMap.copy(dish, mOut);
        mOut.Post();
        // The name table gets the name, category and, when the dish table has it, the total of
        // each kept dish.
        if (names) {
            names->Append();
            names->FieldByName(Field::Name).setValue(dish[size_t(m.FieldByName(Field::Name).index())]);
            names->FieldByName(Field::Category).setValue(dish[size_t(m.FieldByName(Field::Category).index())]);
            if (DbField* total = m.FindField(Field::Total))
                names->FieldByName(Field::Total).setValue(dish[size_t(total->index())]);
            names->Post();
        }
        return true;
    }

    // The text fields a saved library keeps.
    void CopyDishTextFields(const std::vector<QVariant>& v) {
        tOut->Append();
        // Fields missing from either table, or null in the row, are skipped.
        for (const FieldKey f : {Field::Link, Field::AuxiliaryLine, Field::Taste, Field::FeaturesLine, Field::Method, Field::Nature, Field::Effect, Field::EffectLine, Field::Suits, Field::Avoid}) {
            DbField* from = tIn->FindField(f);
            DbField* to = tOut->FindField(f);
            if (from && to && !v[size_t(from->index())].isNull()) to->setValue(v[size_t(from->index())]);
        }
        tOut->Post();
    }
};

// Groups row positions by link key, leaving out rows with an empty key. Example: links "1A", "",
// "1A" give {"1A": [0, 2]}.
QHash<QString, QList<int>> rowsByLink(DbTable& t) {
    QHash<QString, QList<int>> out;
    const QVariantList links = t.columnValues(Field::Link);
    for (int i = 0; i < links.size(); ++i) {
        const QString l = links[i].toString();
        if (!l.isEmpty()) out[l].append(i);
    }
    return out;
}

// Stages the working library (dishes of dishFilter's view) into folder.
StagedLibrary stageLibrary(const QString& folder, const DbFilter& dishFilter, bool withNames,
                           ProgressSink* progress) {
    StagedLibrary st;
    st.folder = folder;
    DbSession* session = &dm().DBISAMSession1;
    // Fresh tables on the data module's session, so the window's tables keep their cursor and
    // filter; only m gets dishFilter, so a view stages just the shown dishes while every
    // ingredient and text row can still be looked up.
    DbTable m(nullptr, session), sIn(nullptr, session), tIn(nullptr, session);
    openAt(m, kWorking, QStringLiteral("CYBaseM.dat"));
    m.setFilter(dishFilter);
    openAt(sIn, kWorking, QStringLiteral("CYBaseS.dat"));
    tIn.setFolder(kWorking);
    tIn.setTableName(QStringLiteral("CYBaseT.dat"));
    const bool hasTexts = tIn.Exists();
    if (hasTexts) tIn.Open();

    DbTable mOut, sOut, tOut, names;
    // The output tables take the file layouts of the working tables, so a saved library keeps the
    // working copy's layout.
    createAt(mOut, folder, QStringLiteral("CYBaseM.dat"), m.fileLayout());
    createAt(sOut, folder, QStringLiteral("CYBaseS.dat"), sIn.fileLayout());
    st.tables << QStringLiteral("CYBaseM.dat") << QStringLiteral("CYBaseS.dat");
    if (hasTexts) {
        createAt(tOut, folder, QStringLiteral("CYBaseT.dat"), tIn.fileLayout());
        st.tables << QStringLiteral("CYBaseT.dat");
    }
    if (withNames) createAt(names, folder, QStringLiteral("UserCYName.Dat"), UserCYNameTable().fields);

    const QHash<QString, QList<int>> ingredients = rowsByLink(sIn);
    const QHash<QString, QList<int>> texts = hasTexts ? rowsByLink(tIn) : QHash<QString, QList<int>>{};
    const ColumnMap mMap(m, mOut), sMap(sIn, sOut);
    Stager stager{m,     withNames ? &names : nullptr, sOut, hasTexts ? &tOut : nullptr, mOut, ingredients, texts,
                  sIn,   hasTexts ? &tIn : nullptr,    mMap, sMap};
    {
        // The bulk writes end inside this scope, before the tables are closed below.
        DbBulkWrite bm(mOut), bs(sOut);
        std::unique_ptr<DbBulkWrite> bt, bn;
        if (hasTexts) bt = std::make_unique<DbBulkWrite>(tOut);
        if (withNames) bn = std::make_unique<DbBulkWrite>(names);
        const int n = m.RecordCount();
        if (progress) progress->setMaximum(n);
        for (int row = 0; row < n; ++row) {
            if (stager.StageDishForSave(row)) ++st.dishes;
            if (progress) progress->setPosition(row + 1);
        }
        if (bn) bn->commit();
        if (bt) bt->commit();
        bs.commit();
        bm.commit();
    }
    for (DbTable* t : {&m, &sIn, &tIn, &mOut, &sOut, &tOut, &names}) t->Close();

    // Both category files are copied when present; a failed copy throws DbError, which
    // SaveDishLibrary reports as a staging failure.
    for (const QString& c : {kOldCategoryFile, kCategoryFile}) {
        const QString p = FindPathNoCase(programConfig().programFolder, kWorking + c);
        if (p.isEmpty()) continue;
        QString why;
        if (!CopyFileTo(p, folder + c, &why)) throw DbError(why);
        st.categoryFiles << c;
    }
    return st;
}

// The staged tables come first in the archive, then the category files.
bool packLibrary(const StagedLibrary& st, const QString& archiveFile) {
    QStringList files;
    for (const QString& t : st.tables) files << st.folder + t;
    for (const QString& c : st.categoryFiles) files << st.folder + c;
    return PackDishLibrary(files, archiveFile);
}

void saveFailed(const QString& why) {
    prompter().message(QStringLiteral("提示"), kSaveFailed + u'\r' + why, MsgIcon::Warning, MbOk, MbOk);
}

}  // namespace

// Every file is stored (bmAll) at the fastest compression; errors go to an empty callback, so the
// result is only BackupFiles' return value.
bool PackDishLibrary(const QStringList& files, const QString& archiveFile) {
    TBackupFile archive;
    archive.setBackupTitle(kDishLibraryTitle);
    archive.setBackupMode(bmAll);
    archive.setCompressionLevel(clFastest);
    archive.setRestoreFullPath(false);
    archive.setSaveFileID(true);
    archive.OnError = [](TBackupFile&, int, const QString&) {};
    return archive.BackupFiles(files, archiveFile);
}

QStringList DishesWithoutIngredients() {
    TDataModule1& d = dm();
    // Pending edits are posted first so rows still being typed are counted.
    for (DbTable* t : {&d.DBTable_CyBaseT, &d.DBTable_CyBaseS, &d.DBTable_CyBaseM}) postPending(*t);
    LibraryFile dishes(d.DBTable_CyBaseM, CYBaseMTable(), QStringLiteral("CYBaseM.dat"));
    LibraryFile ingredients(d.DBTable_CyBaseS, CYBaseSTable(), QStringLiteral("CYBaseS.dat"));
    QSet<QString> withFood;
    // A link has food when any of its ingredient rows names an ingredient; with the ingredient
    // table inactive the set stays empty and every dish with a name and link is listed.
    if (ingredients.t.Active()) {
        const QVariantList links = ingredients.t.columnValues(Field::Link);
        const QVariantList foods = ingredients.t.columnValues(Field::Ingredient);
        for (int i = 0; i < links.size(); ++i)
            if (!foods[i].toString().isEmpty()) withFood.insert(links[i].toString());
    }
    QStringList out;
    if (!dishes.t.Active()) return out;
    const QVariantList names = dishes.t.columnValues(Field::Name);
    const QVariantList links = dishes.t.columnValues(Field::Link);
    const QVariantList categories = dishes.t.columnValues(Field::Category);
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i].toString(), link = links[i].toString();
        if (name.isEmpty() || link.isEmpty() || withFood.contains(link)) continue;
        // The category caption, when there is one, follows the name in full-width parentheses:
        // name（caption）.
        const QString caption = CategoryCaptionOf(categories[i].toString());
        out << (caption.isEmpty() ? name : name + QStringLiteral("（") + caption + QStringLiteral("）"));
    }
    return out;
}

bool ConfirmDishesWithoutIngredients() {
    const QStringList lost = DishesWithoutIngredients();
    if (lost.isEmpty()) return true;
    // At most ten names are listed; 13 dishes, for example, list ten names and a closing line with
    // the count 13.
    constexpr int kListed = 10;
    QString list = QStringList(lost.mid(0, kListed)).join(u'\r');
    if (lost.size() > kListed) list += s("\r……共 %1 个菜肴").arg(lost.size());
    // True only when the first button is chosen.
    return prompter().choose(s("操作提示"),
                             s("以下菜肴还没有主料，保存时不会保留：\r") + list +
                                 s("\r\r点击“继续”保存其余菜肴，点击“取消”返回录入主料。"),
                             MsgIcon::Warning, {s("继续"), s("取消")}, 1) == 0;
}

bool SaveDishLibrary(const QString& file, bool currentViewOnly, ProgressSink* progress) {
    TDataModule1& d = dm();
    RunState& rs = runState();
    const QString unchanged = s("菜肴库没有改变。");
    const ProgressShown progressShown(progress);
    // Pending edits are posted so the staged files include them.
    for (DbTable* t : {&d.DBTable_CyBaseT, &d.DBTable_CyBaseS, &d.DBTable_CyBaseM}) postPending(*t);
    // The dish view's filter is captured before the tables are closed; it decides which dishes a
    // view-only save packs.
    const DbFilter view = d.DBTable_CyBaseM.Active() ? d.DBTable_CyBaseM.filter() : DbFilter();
    // Whether the name table must be reopened after the swap.
    const bool namesWereOpen = d.DBTable_CYName.Active();

    const QFileInfo target(file);
    if (file.isEmpty() || !QDir().mkpath(target.absolutePath())) {
        saveFailed(s("文件“%1”不能写入。").arg(QDir::toNativeSeparators(file)) + unchanged);
        return false;
    }
    RemoveArchiveSaveLeftovers(target.absolutePath(), target.fileName());
    EnsureSubfolder(QStringLiteral("Temp_"));
    // A save killed earlier in this run left its staging folder.
    RemoveLeftoverTempFolders(QStringLiteral("cyssave"));
    QTemporaryDir dir(rs.config.path(kTemp + QStringLiteral("cyssave-XXXXXX")));
    // The archive is written to a temporary file made from the target's path and renamed over the
    // target at the end; its auto-removal deletes it on every failure before that.
    QTemporaryFile packed(OwnTemporaryTemplate(target.absoluteFilePath()));
    StagedLibrary all, shown;
    try {
        if (!dir.isValid() || !QDir().mkpath(dir.path() + QStringLiteral("/all")) ||
            !QDir().mkpath(dir.path() + QStringLiteral("/view")))
            throw DbError(QStringLiteral("staging folder"));
        // The full library is always staged, even for a view-only save, because CYLib/ and the
        // name table are replaced from it.
        all = stageLibrary(dir.path() + QStringLiteral("/all/"), DbFilter(), true, progress);
        if (currentViewOnly) shown = stageLibrary(dir.path() + QStringLiteral("/view/"), view, false, progress);
    } catch (const DbError&) {
        saveFailed(s("整理菜肴数据时出错（工作副本不能读取，或磁盘已满不能写入）。") + unchanged);
        return false;
    }
    // The file is opened only to create it and is closed again; packLibrary writes to it by name.
    if (!packed.open()) {
        saveFailed(DiskErrorText(file) + unchanged);
        return false;
    }
    packed.close();
    // A view-only save packs the view's staging, but the swap below still installs the full
    // staging.
    if (!packLibrary(currentViewOnly ? shown : all, packed.fileName())) {
        saveFailed(DiskErrorText(file) + unchanged);
        return false;
    }

    // CYLib/ and the dish names, then the file itself; each step can be undone until the end.
    d.DBTable_CYName.Close();
    closeLibraryTables();
    FileSwap swap;
    // Each step runs only while the previous ones succeeded; any failure rolls back the replaced
    // files and reopens the tables.
    bool swapped = EnsureSubfolder(QStringLiteral("CYLib")) && EnsureSubfolder(QStringLiteral("SdbFile"));
    for (const QString& t : all.tables + all.categoryFiles)
        swapped = swapped && swap.replace(all.folder + t, kCYLib, t);
    // UserCYName.Dat exists only in the full staging, which is why it comes from `all`.
    swapped = swapped && swap.replace(all.folder + QStringLiteral("UserCYName.Dat"), QStringLiteral("SdbFile/"),
                                      QStringLiteral("UserCYName.Dat"));
    if (!swapped) {
        swap.rollback();
        OpenCyWorkTables();
        if (namesWereOpen) OpenUserCYName();
        saveFailed(s("文件夹 CYLib 中的菜肴库不能替换。") + unchanged);
        return false;
    }
    // The archive is renamed in one step; std::rename does not cross file systems, so the
    // temporary file must lie on the target's. A failure here also rolls back CYLib/ and the name
    // table.
    if (writeFailsAt(target.absoluteFilePath()) ||
        std::rename(QFile::encodeName(packed.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        swap.rollback();
        OpenCyWorkTables();
        if (namesWereOpen) OpenUserCYName();
        saveFailed(s("文件“%1”不能替换。").arg(QDir::toNativeSeparators(file)) + unchanged);
        return false;
    }
    // From here the renamed file is the target and must not be auto-removed; commit then drops the
    // old CYLib/ files.
    packed.setAutoRemove(false);
    swap.commit();

    // The working copy follows the cleaned library.
    bool refreshed = EnsureSubfolder(QStringLiteral("Working"));
    // The working copy gets the CYLib/ tables just written, without the dishes the save left out;
    // a failed copy only warns below, since the library file itself is saved.
    for (const QString& t : all.tables) {
        QString why;
        refreshed = refreshed && CopyFileTo(programPath(kCYLib + t), programPath(kWorking + t), &why);
    }
    OpenCyWorkTables();
    if (namesWereOpen) OpenUserCYName();
    // A file of the shown dishes only is an export, not the library's file.
    if (!currentViewOnly)
        WriteOptionString(QStringLiteral("CYBase"), QStringLiteral("CyDBName"), target.absoluteFilePath());
    if (!refreshed)
        prompter().warn(QString(), s("菜肴库已保存，但工作副本没有更新，请重新打开菜肴库。"));
    return true;
}

QString SaveDishLibraryAs(bool currentViewOnly, ProgressSink* progress) {
    QString file = prompter().saveFileName(s("保存菜肴文件"), programConfig().path(QStringLiteral("UserFile")), QString(),
                                           DishLibraryFilter());
    TDataModule1& d = dm();
    // A cancelled dialog also cancels any pending edit of the three tables.
    if (file.isEmpty()) {
        for (DbTable* t : {&d.DBTable_CyBaseT, &d.DBTable_CyBaseS, &d.DBTable_CyBaseM})
            if (t->Active() && t->State() != DbState::Browse) t->Cancel();
        return {};
    }
    // A name without a suffix gets .Cys: "menu" becomes "menu.Cys", while "menu.old" is kept as
    // typed.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".Cys");
    if (!EnsureSubfolder(QStringLiteral("Temp_"))) return {};
    // The file name comes back only when the save succeeded, else an empty string.
    return SaveDishLibrary(file, currentViewOnly, progress) ? file : QString();
}

// --- New library ----------------------------------------------------------------------------

QString StartNewDishLibrary() {
    // Resets the captions in Working/ and returns the default name for the new library; the dish
    // tables are not touched here.
    EnsureSubfolder(QStringLiteral("Working"));
    ResetCategoryCaptions(kWorking);
    return NewDishLibraryFile();
}

// --- AppendLibrary merge ----------------------------------------------------------------------

MergeAppendResult MergeAppendCategory(int appendCategory, const QString& targetCaption, ProgressSink* progress) {
    MergeAppendResult r;
    // The target caption must name a category, else an empty result comes back before any table is
    // opened.
    const int n = CategoryIndexOf(targetCaption);
    if (n < 0) return r;
    TDataModule1& d = dm();
    // On every way out the progress sink is hidden and the data module's Temp tables, used here as
    // outputs, are closed.
    struct End {
        ProgressSink* p;
        TDataModule1& d;
        ~End() {
            if (p) p->setVisible(false);
            for (DbTable* t : {&d.DBTable_TempM, &d.DBTable_TempS, &d.DBTable_TempT}) t->Close();
        }
    } end{progress, d};

    DbSession* session = &d.DBISAMSession1;
    DbTable m(nullptr, session), sIn(nullptr, session), tIn(nullptr, session);
    openAt(m, kWorking, QStringLiteral("TempCYBaseM.Dat"));
    // A category below 16 takes only that category of the appended library; 16 or more takes all
    // its dishes.
    if (appendCategory < 16) m.setFilter(DbFilter::Equal(Field::Category, QString::number(appendCategory)));
    openAt(sIn, kWorking, QStringLiteral("TempCYBaseS.Dat"));
    tIn.setFolder(kWorking);
    tIn.setTableName(QStringLiteral("TempCYBaseT.Dat"));
    if (tIn.Exists()) tIn.Open();

    DbTable &mOut = d.DBTable_TempM, &sOut = d.DBTable_TempS, &tOut = d.DBTable_TempT;
    // The outputs are the working library's own files, opened through the data module's Temp
    // tables.
    openAt(sOut, kWorking, QStringLiteral("CYBaseS.Dat"));
    tOut.Close();
    tOut.setFolder(kWorking);
    tOut.setTableName(QStringLiteral("CYBaseT.Dat"));
    // A text table is created in Working/ only when the appended library has one and the working
    // copy has none.
    if (tIn.Active()) {
        if (!tOut.Exists()) {
            tOut.setFieldDefs(CYBaseTTable().fields);
            tOut.CreateTable();
        }
        tOut.Open();
    }
    openAt(mOut, kWorking, QStringLiteral("CYBaseM.Dat"));
    const QString number = QString::number(n);
    // The names already in the target category are gathered through a filter, which is cleared
    // again before anything is appended.
    mOut.setFilter(DbFilter::Equal(Field::Category, number));
    QSet<QString> names;
    for (const QVariant& v : mOut.columnValues(Field::Name)) names.insert(v.toString());
    mOut.clearFilter();

    const QHash<QString, QList<int>> ingredients = rowsByLink(sIn);
    const QHash<QString, QList<int>> texts = tIn.Active() ? rowsByLink(tIn) : QHash<QString, QList<int>>{};
    // cxbj is left out, so appended dishes carry no search mark.
    const ColumnMap mMap(m, mOut, {QStringLiteral("cxbj")}), sMap(sIn, sOut);
    std::unique_ptr<ColumnMap> tMap;
    if (tIn.Active()) tMap = std::make_unique<ColumnMap>(tIn, tOut);
    const int nameAt = m.FieldByName(Field::Name).index(), linkAt = m.FieldByName(Field::Link).index();
    const int foodAt = sIn.FieldByName(Field::Ingredient).index();

    DbBulkWrite bm(mOut), bs(sOut);
    std::unique_ptr<DbBulkWrite> bt;
    if (tOut.Active()) bt = std::make_unique<DbBulkWrite>(tOut);
    bool skipAll = false;
    const int count = m.RecordCount();
    if (progress) {
        progress->setMaximum(count);
        progress->setVisible(true);
    }
    for (int row = 0; row < count; ++row) {
        if (progress) progress->setPosition(row + 1);
        const std::vector<QVariant> dish = m.rowValues(row);
        const QString name = dish[size_t(nameAt)].toString();
        const QString link = dish[size_t(linkAt)].toString();
        // For a name already in the target, answer 0 skips this dish, 1 skips it and every later
        // duplicate without asking, any other answer stops; rows appended before the stop are
        // still committed below.
        if (names.contains(name)) {
            if (skipAll) continue;
            const int answer = prompter().choose(s("操作提示"), s("  菜肴“") + name + s("”已存在，点击下面按钮选择操作"),
                                                 MsgIcon::Question, {s("不追加"), s("自动追加"), s("取消")}, 0);
            if (answer == 1) skipAll = true;
            if (answer == 0 || answer == 1) continue;
            r.cancelled = true;
            break;
        }
        // Example: target category 2 and dish "Tofu" give link key "2Tofu" for the dish, its
        // ingredients and its text row.
        const QString newLink = number + name;
        for (int i : ingredients.value(link)) {
            const std::vector<QVariant>& v = sIn.rowValues(i);
            // Ingredient rows without an ingredient name are not carried over.
            if (v[size_t(foodAt)].toString().isEmpty()) continue;
            sOut.Append();
            sMap.copy(v, sOut);
            sOut.FieldByName(Field::Link).setAsString(newLink);
            sOut.FieldByName(Field::Category).setAsString(number);
            sOut.Post();
        }
        // Only the first text row of the source link is copied.
        if (tMap && !texts.value(link).isEmpty()) {
            tOut.Append();
            tMap->copy(tIn.rowValues(texts.value(link).first()), tOut);
            tOut.FieldByName(Field::Link).setAsString(newLink);
            tOut.Post();
        }
        if (name.isEmpty()) continue;
        mOut.Append();
        mMap.copy(dish, mOut);
        mOut.FieldByName(Field::Link).setAsString(newLink);
        mOut.FieldByName(Field::Category).setAsString(number);
        mOut.Post();
        // A second dish of that name in the same source category would share the link key.
        names.insert(name);
        ++r.appended;
    }
    if (bt) bt->commit();
    bs.commit();
    bm.commit();
    // The count message appears only when at least one dish was appended, including after a cancel
    // that followed some appends.
    if (r.appended > 0) prompter().info(QString(), s("追加完毕\r(%1个菜肴已追加)").arg(r.appended));
    return r;
}
