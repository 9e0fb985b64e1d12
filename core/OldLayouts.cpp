#include "core/OldLayouts.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "platform/DbFilter.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/KillPoints.h"
#include "platform/PathResolver.h"
#include "platform/PrivateFolder.h"
#include "platform/Prompter.h"

namespace {

QString workingFolder() { return programConfig().path(QStringLiteral("Working/")); }
// Where the day's tables go (Working/ or a stage), absolute.
QString targetFolder(const QString& target) { return programConfig().path(target); }
QString tempFolder() { return programConfig().path(QStringLiteral("Temp_/")); }

QString withSlash(QString folder) {
    folder.replace(u'\\', u'/');
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    return folder;
}

// The existing file `name` in `folder` whatever its letter case; empty when none.
QString findIn(const QString& folder, const QString& name) {
    const QString p = FindPathNoCase(withSlash(folder), name);
    return QFileInfo(p).isFile() ? p : QString();
}

// Points `table` at an existing file and opens it; false (closed) on failure.
bool openFile(DbTable& table, const QString& path, const TableLayout* layout) {
    table.Close();
    if (path.isEmpty()) return false;
    if (layout)
        applyLayout(table, *layout);
    else
        table.setPersistentFields({});
    const QFileInfo fi(path);
    table.setFolder(fi.absolutePath() + u'/');
    table.setTableName(fi.fileName());
    try {
        table.Open();
        return true;
    } catch (const DbError&) {
        table.Close();
        return false;
    }
}

// Copies the companions of a table (name + each suffix) that exist.
void copyTableFiles(const QString& source, const QString& base, const QString& target, const QString& targetBase,
                    std::initializer_list<const char*> suffixes) {
    for (const char* s : suffixes) {
        const QString from = findIn(source, base + QLatin1String(s));
        if (from.isEmpty()) continue;
        QString why;
        if (!CopyFileTo(from, targetFolder(target) + targetBase + QLatin1String(s), &why))
            prompter().error(QString(), QStringLiteral("文件复制失败！\r") + why);
    }
}

// Opens the checked copy at path with every field it holds; false (closed)
// unless they are exactly `want`.
bool openWithLayout(DbTable& t, const QString& path, const DbFieldList& want, const DbFilter& filter) {
    t.setFilter(filter);
    if (!openFile(t, path, nullptr)) return false;
    bool same = t.FieldCount() == want.size();
    for (int i = 0; same && i < t.FieldCount(); ++i) same = t.Fields(i).def() == want[i];
    if (!same) t.Close();
    return same;
}

// Moves a table file that no component has open over `to` in one step.
void moveTableFile(const QString& from, const QString& to) {
    if (dbSession().isOpen(from) || dbSession().isOpen(to))
        throw DbError(QStringLiteral("%1: table is in use").arg(to));
    // A journal of the replaced file would be played into the new one.
    QFile::remove(to + QStringLiteral("-journal"));
    if (!MoveScratchFileOver(from, to)) throw DbError(QStringLiteral("%1: cannot replace").arg(to));
    KillPoint("day open: a table moved in");
}

void setIfPresent(DbTable& dst, const QString& field, const QVariant& v) {
    if (!v.isNull()) dst.FieldByName(field).setValue(v);
}

}  // namespace

QString CurrentMealName(const QString& stored) {
    return stored == QStringLiteral("加餐") ? QStringLiteral("午加餐") : stored;
}

int OldNutrientTarget(int oldColumn) {
    // Old order: water, energy, protein, fat, carbohydrate, fibre, cholesterol,
    // vitamin A, B1, B2, B6, B12, folate, niacin, C, E, Ca, P, K, Na, Mg, Fe,
    // Zn, Se, Cu, Mn, I, D.
    static const int map[29] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  12, 13, 14, 15, 18, 19,
                                16, 10, 20, 21, 22, 23, 24, 26, 28, 29, 30, 33, 27, 9};
    return oldColumn >= 1 && oldColumn <= 28 ? map[oldColumn] : 0;
}

bool OptionsWorksIsOlderLayout() {
    return ReadOptionInteger(QStringLiteral("SotraOption"), QStringLiteral("Works"), 11) <= 9;
}

bool OpenConversionTargets(const QString& programFolder, const QString& item, int n, const QString& target) {
    const QString work = withSlash(programFolder) + target;
    const QString name = programConfig().workspacePrefix() + QString::number(n);
    TDataModule1* dm = DataModule1();
    bool ok = true;
    bool marked = false;
    auto pointAt = [&](DbTable& t, const QString& file, const TableLayout& layout, const QString& failText) {
        const QString path = findIn(work, file);
        if (path.isEmpty()) return;
        t.Close();
        applyLayout(t, layout);
        t.setFolder(work);
        t.setTableName(QFileInfo(path).fileName());
        try {
            // The rows go only when the new ones come, in the same transaction
            // (LoadDayFromTemp); until then the day stays as it was.
            if (item == kAppendItem) {
                if (!marked) MarkDayChanged();
                marked = true;
            }
            t.Open();
        } catch (const DbError&) {
            t.Close();
            prompter().info(QString(), failText);
            ok = false;
        }
    };
    pointAt(dm->DBSave_CY, name + QStringLiteral("_s.Dat"), WorkspaceFoodTable(),
           QStringLiteral("旧库文件转换更新时，打开临时辅库失败."));
    pointAt(dm->DBSave_MCY, name + QStringLiteral("_M.Dat"), WorkspaceDishStagingTable(),
           QStringLiteral("旧库文件转换更新时，打开临时主库失败."));
    return ok;
}

bool ConvertOldFormatDay(int n, const QString& kind, int& code, const QString& item, const QString& source,
                         const QString& target) {
    const QString prefix = programConfig().workspacePrefix();
    if (!OpenDayTables(target, prefix + QString::number(n))) return false;
    CloseWorkTables();
    OpenConversionTargets(programConfig().programFolder, item, n, target);

    TDataModule1* dm = DataModule1();
    auto fatal = [&](int c, const QString& text) {
        // -1: a fatal error without a number of its own.
        code = c ? c : -1;
        prompter().error(QString(), text);
        // The normal close: changed days are offered for saving, then the clean-up.
        workspaceView().RequestClose();
        return true;
    };
    if (kind == kOneDayKind) {
        const QString old = findIn(source, prefix + QStringLiteral(".Dat"));
        if (!old.isEmpty()) {
            if (openFile(dm->DBTable_OldYy, old, nullptr)) return true;
            return fatal(10, QStringLiteral("文件错误，请重新运行软件！ Error: 00101"));
        }
        const QString dishes = findIn(source, prefix + QStringLiteral("_M.Dat"));
        if (!dishes.isEmpty() && !openFile(dm->DBTable_MCY0, dishes, &WorkspaceDishTable()))
            return fatal(11, QStringLiteral("文件错误，请重新运行软件！ Error: 0103"));
        return false;
    }
    const QString day = prefix + QString::number(n);
    const QString old = findIn(source, day + QStringLiteral(".Dat"));
    if (old.isEmpty()) return false;
    if (!openFile(dm->DBTable_OldYy, old, nullptr))
        return fatal(0, QStringLiteral("文件错误，请重新运行软件！ Error: 00103"));
    if (!openFile(dm->DBTable_MCY0, findIn(source, day + QStringLiteral("_M.Dat")), &WorkspaceDishTable()))
        return fatal(0, QStringLiteral("文件错误，请重新运行软件！ Error: 00104"));
    return true;
}

void CopyDishRowsToSave(bool replaceRows) {
    TDataModule1* dm = DataModule1();
    DbTable& src = dm->DBTable_MCY0;
    DbTable& dst = dm->DBSave_MCY;
    DbBulkWrite bulk(dst);
    if (replaceRows) dst.EmptyTable();
    src.First();
    while (!src.Eof()) {
        dst.Append();
        for (int i = 0; i < 4; ++i) {
            QVariant v = src.Fields(i).value();
            if (i == 1 && !v.isNull()) v = CurrentMealName(v.toString());
            if (!v.isNull()) dst.Fields(i).setValue(v);
        }
        dst.Post();
        src.Next();
    }
    bulk.commit();
}

bool ConvertOldFoodColumns(int n, const QString& kind, const QString& source, bool& failed, const QString& target) {
    failed = false;
    const bool week = kind == kWeekFileDay;
    const bool replaceRows = kind != kAppendItem;
    const QString prefix = programConfig().workspacePrefix();
    const QString base = week ? prefix + QString::number(n) : prefix;
    const QString targetName = prefix + QString::number(n) + QStringLiteral("_s.Dat");
    TDataModule1* dm = DataModule1();
    DbTable& src = dm->DBTable_TempS;
    DbTable& dst = dm->DBSave_CY;

    if (!openFile(src, findIn(source, base + QStringLiteral("_S.Dat")), nullptr)) {
        prompter().error(QString(), QStringLiteral("文件打开错误(Error 013)"));
        failed = true;
        return false;
    }
    QString targetPath = findIn(targetFolder(target), targetName);
    if (targetPath.isEmpty()) targetPath = targetFolder(target) + targetName;
    if (!openFile(dst, targetPath, &WorkspaceFoodTable())) {
        src.Close();
        prompter().error(QString(), week ? QStringLiteral("文件打开错误(Error 011)\r") + targetName
                                         : QStringLiteral("文件打开错误(Error 012)"));
        failed = true;
        return false;
    }
    if (src.FindField(QStringLiteral("Y38"))) return true;

    // The oldest food tables: 28 nutrients in another order.
    DbBulkWrite bulk(dst);
    if (replaceRows) dst.EmptyTable();
    src.First();
    while (!src.Eof()) {
        dst.Append();
        for (const FieldKey f : {Field::Code, Field::Name, Field::Amount}) {
            const QString name = f;
            if (DbField* s = src.FindField(name)) setIfPresent(dst, name, s->value());
        }
        for (int old = 1; old <= 28; ++old) {
            if (DbField* s = src.FindField(nutrientFieldName(old)))
                setIfPresent(dst, nutrientFieldName(OldNutrientTarget(old)), s->value());
        }
        if (DbField* s = src.FindField(Field::Category)) setIfPresent(dst, Field::Category, s->value());
        if (DbField* s = src.FindField(Field::Meal)) {
            const QVariant v = s->value();
            if (!v.isNull()) dst.FieldByName(Field::Meal).setAsString(CurrentMealName(v.toString()));
        }
        if (DbField* s = src.FindField(Field::Link)) setIfPresent(dst, Field::Link, s->value());
        dst.Post();
        src.Next();
    }
    bulk.commit();
    src.Close();
    return false;
}

bool LoadDayFromTemp(int n, const QString& kind, const QString& source, const QString& target) {
    workspaceView().DisableWorkspaceControls();
    const bool week = kind == kWeekFileDay;
    const QString prefix = programConfig().workspacePrefix();
    const QString day = prefix + QString::number(n);
    const QString base = week ? day : prefix;
    TDataModule1* dm = DataModule1();
    const bool replaceRows = kind != kAppendItem;
    bool result = false;

    auto finish = [&] {
        // The sources live in the unpack folder, which goes away afterwards.
        dm->DBTable_MCY0.Close();
        dm->DBTable_CY0.Close();
        dm->DBTable_TempS.Close();
        workspaceView().EnableWorkspaceControls();
        return result;
    };

    try {
        if (!findIn(targetFolder(target), day + QStringLiteral("_M.Dat")).isEmpty()) {
            if (!openFile(dm->DBTable_MCY0, findIn(source, base + QStringLiteral("_M.Dat")), &WorkspaceDishTable())) {
                if (!week)
                    prompter().error(QString(),
                                     QStringLiteral("文件打开错误(该文件可能不存在或损坏) Error: 02101"));
                return finish();
            }
            result = true;
            dm->DBTable_MCY0.clearFilter();
            CopyDishRowsToSave(replaceRows);
        } else {
            copyTableFiles(source, base, target, day, {"_M.Dat", "_M.Idx", "_M.BLB"});
        }

        bool failed = false;
        if (ConvertOldFoodColumns(n, kind, source, failed, target) && !failed) {
            if (!findIn(targetFolder(target), day + QStringLiteral("_s.Dat")).isEmpty()) {
                DbTable& src = dm->DBTable_CY0;
                if (!openFile(src, findIn(source, base + QStringLiteral("_S.Dat")), &WorkspaceFoodTable()))
                    return finish();
                result = true;
                src.clearFilter();
                DbTable& dst = dm->DBSave_CY;
                DbBulkWrite bulk(dst);
                if (replaceRows) dst.EmptyTable();
                src.First();
                while (!src.Eof()) {
                    // Rows without a food or a meal belong nowhere.
                    if (!src.FieldByName(Field::Name).asString().isEmpty() &&
                        !src.FieldByName(Field::Meal).asString().isEmpty()) {
                        dst.Append();
                        CopyFieldsByPosition(src, dst, 44);
                        dst.Post();
                    }
                    src.Next();
                }
                bulk.commit();
                dst.Close();
            } else {
                copyTableFiles(source, base, target, day, {"_S.Dat", "_S.Idx"});
            }
        }
    } catch (const DbError&) {
        prompter().error(QString(), QStringLiteral("文件打开错误(该文件可能不存在或损坏) Error: 02101"));
        result = false;
    }
    return finish();
}

DbFileQuestion CheckedDishQuestion() {
    // Dishes keep their four fields with today's meal name.
    return {WorkspaceDishTable().fields,
            DbFilter::Equal(Field::Meal, QStringLiteral("加餐")) || DbFilter::NotEqual(Field::DishMark, QVariant())};
}

DbFileQuestion CheckedFoodQuestion() {
    // Foods without a name or a meal go.
    return {WorkspaceFoodTable().fields, DbFilter::Equal(Field::Name, QVariant()) || DbFilter::Equal(Field::Meal, QVariant())};
}

bool MoveDayFromChecked(int n, const QString& base, const QString& source, const CheckedAnswers* answers,
                        const QString& target) {
    const QString dishPath = findIn(source, base + QStringLiteral("_M.Dat"));
    const QString foodPath = findIn(source, base + QStringLiteral("_S.Dat"));
    if (dishPath.isEmpty() || foodPath.isEmpty()) return false;
    const QString day = programConfig().workspacePrefix() + QString::number(n);
    // The spelling Working/ has, so that a move from a stage replaces it.
    const QString folder = targetFolder(target);
    auto targetOf = [&](const char* suffix) {
        const QString found = findIn(workingFolder(), day + QLatin1String(suffix));
        return folder + (found.isEmpty() ? day + QLatin1String(suffix) : QFileInfo(found).fileName());
    };
    const QString dishTarget = targetOf("_M.dat");
    const QString foodTarget = targetOf("_s.dat");
    if (dbSession().isOpen(dishTarget) || dbSession().isOpen(foodTarget)) return false;
    // What the row copy would change.
    const DbFileQuestion dishFix = CheckedDishQuestion();
    const DbFileQuestion foodFix = CheckedFoodQuestion();
    // Asked of the files first: a day saved by this version needs no fix-up,
    // and then no component is opened on its tables. The unpacking may have
    // asked already, as it wrote the file.
    auto ask = [answers](const QString& path, const DbFileQuestion& q) {
        if (answers) {
            const auto known = answers->constFind(QFileInfo(path).fileName());
            if (known != answers->cend()) return *known;
        }
        return dbFileRowsMatching(path, q.layout, q.filter);
    };
    DbFileRows dishRows, foodRows;
    try {
        dishRows = ask(dishPath, dishFix);
        foodRows = ask(foodPath, foodFix);
    } catch (const DbError&) {
        return false;
    }
    if (dishRows == DbFileRows::OtherLayout || foodRows == DbFileRows::OtherLayout) return false;
    if (dishRows == DbFileRows::SomeMatch || foodRows == DbFileRows::SomeMatch) {
        DbTable dishes, foods;
        if (!openWithLayout(dishes, dishPath, dishFix.layout, dishFix.filter) ||
            !openWithLayout(foods, foodPath, foodFix.layout, foodFix.filter))
            return false;
        {
            DbBulkWrite bulk(dishes);
            for (int left = dishes.RecordCount(); left > 0 && !dishes.IsEmpty(); --left) {
                dishes.First();
                dishes.Edit();
                dishes.FieldByName(Field::Meal).setAsString(CurrentMealName(dishes.FieldByName(Field::Meal).asString()));
                dishes.FieldByName(Field::DishMark).setValue(QVariant());
                dishes.Post();
            }
            bulk.commit();
        }
        {
            DbBulkWrite bulk(foods);
            for (int left = foods.RecordCount(); left > 0 && !foods.IsEmpty(); --left) {
                foods.First();
                foods.Delete();
            }
            bulk.commit();
        }
    }
    moveTableFile(dishPath, dishTarget);
    moveTableFile(foodPath, foodTarget);
    return true;
}

void DeleteOldFormatTemp(const QString& folder, const QString& kind) {
    TDataModule1* dm = DataModule1();
    dm->DBTable_OldYy.Close();
    const QString prefix = programConfig().workspacePrefix();
    QSet<QString> wanted;
    auto remove = [&](const QString& base) {
        for (const char* s : {".dat", ".idx", ".blb"}) wanted.insert(base.toLower() + QLatin1String(s));
    };
    if (kind == kOneDayKind) {
        remove(prefix);
    } else {
        for (int n = 0; n <= 7; ++n) remove(prefix + QString::number(n));
    }
    // Every spelling that differs only in letter case; one listing of the folder.
    const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QString& h : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (wanted.contains(h.toLower())) QFile::remove(dir + h);
}

void ClearTempFiles() {
    const QString temp = tempFolder();
    TDataModule1* dm = DataModule1();
    if (dm) {
        // A component still open on a deleted file would hand its stale
        // connection to the next table created under that name.
        for (DbTable* t : {&dm->DBSave_MCY, &dm->DBSave_CY, &dm->DBTable_TempM, &dm->DBTable_TempS,
                           &dm->DBTable_OldYy}) {
            if (t->Active() && QFileInfo(t->filePath()).absolutePath() + u'/' == QFileInfo(temp).absoluteFilePath() + u'/')
                t->Close();
        }
    }
    const QString prefix = programConfig().workspacePrefix();
    QStringList names;
    auto day = [&](const QString& b) {
        names << b + QStringLiteral("_M.Dat") << b + QStringLiteral("_M.Idx") << b + QStringLiteral("_m.blb")
              << b + QStringLiteral("_s.Dat") << b + QStringLiteral("_s.Idx") << b + QStringLiteral(".ini");
    };
    for (int n = 0; n <= 7; ++n) day(prefix + QString::number(n));
    day(prefix);
    names << prefix + QStringLiteral(".Dat") << prefix + QStringLiteral(".Idx") << QStringLiteral("CyLBID.lbs")
          << QStringLiteral("CyButton.lbs");
    // Every spelling that differs only in letter case; one listing of the folder.
    QSet<QString> wanted;
    for (const QString& name : names) wanted.insert(name.toLower());
    const QStringList present = QDir(temp).entryList(QDir::Files | QDir::Hidden);
    for (const QString& h : present)
        if (wanted.contains(h.toLower())) QFile::remove(temp + h);
}
