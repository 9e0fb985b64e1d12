/*
 * Builds fixtures for the menu transfer tests. writeDayFile fills a temporary folder with a dish
 * table and a food table, adds a settings file, and packs all three into one archive at the given
 * path. makeMenuDatabase creates the empty day, per-meal dish and ingredient tables, then fills
 * only the food name table. folderBytes takes a snapshot of a folder's files so a run's effect can
 * be compared byte for byte.
 */
#pragma once
// Fixtures of the menu database transfer: one-day diet files packed as a save
// packs them, and an empty menu database with its food name list.
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "core/TableLayouts.h"
#include "core/backup.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "reports/MenuTransfer.h"

namespace menu_fixture {

struct Food {
    QString name;
    double amount = 100;
    QMap<int, double> y;  // nutrient number -> value
};
struct Dish {
    QString meal, name;
    QList<Food> foods;
};

// A one-day diet file at path: the day's two tables and its settings file.
inline bool writeDayFile(const QString& path, const QList<Dish>& dishes) {
    // The temporary folder lives until the function returns, so the packer still finds the three
    // files.
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/temp_/");
    QDir().mkpath(folder);
    {
        DbTable m, s;
        applyLayout(m, WorkspaceDishTable());
        applyLayout(s, WorkspaceFoodTable());
        m.setFolder(folder);
        s.setFolder(folder);
        m.setTableName(QStringLiteral("Sotra_M.dat"));
        s.setTableName(QStringLiteral("Sotra_S.dat"));
        m.CreateTable();
        s.CreateTable();
        m.Open();
        s.Open();
        DbBulkWrite bm(m), bs(s);
        int link = 0;
        for (const Dish& d : dishes) {
            // Each dish gets its own key, k1, k2 and so on, and its food rows carry the same key.
            // For example, the second dish and all its foods share "k2".
            const QString key = QStringLiteral("k%1").arg(++link);
            m.Append();
            m.FieldByName(QStringLiteral("饭菜名称")).setAsString(d.name);
            m.FieldByName(QStringLiteral("餐别")).setAsString(d.meal);
            m.FieldByName(QStringLiteral("关联")).setAsString(key);
            m.Post();
            for (const Food& f : d.foods) {
                s.Append();
                s.FieldByName(QStringLiteral("Name")).setAsString(f.name);
                s.FieldByName(QStringLiteral("用量")).setAsFloat(f.amount);
                // Only the nutrients present in y are set. Other nutrient fields keep whatever the
                // table gives a new row.
                for (auto it = f.y.cbegin(); it != f.y.cend(); ++it)
                    s.FieldByName(nutrientFieldName(it.key())).setAsFloat(it.value());
                s.FieldByName(QStringLiteral("餐别")).setAsString(d.meal);
                s.FieldByName(QStringLiteral("关联")).setAsString(key);
                s.Post();
            }
        }
        bm.commit();
        bs.commit();
    }
    IniFile(folder + QStringLiteral("Sotra.ini")).writeString(QStringLiteral("性别"), QStringLiteral("Name"),
                                                             QStringLiteral("男"));
    // The archive's folder may not exist yet, so it is created before packing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    TBackupFile packer;
    packer.setSaveFileID(true);  // the file list, as a save writes it
    // The packer's result is returned, so a failed pack shows up as false.
    return packer.BackupFiles({folder + QStringLiteral("Sotra_M.dat"), folder + QStringLiteral("Sotra_S.dat"),
                               folder + QStringLiteral("Sotra.ini")},
                              path);
}

// Creates the table file from the layout's fields alone and adds no rows.
inline void createTable(const QString& folder, const QString& name, const TableLayout& layout) {
    DbTable t;
    t.setFolder(folder);
    t.setTableName(name);
    t.setFieldDefs(layout.fields);
    t.CreateTable();
}

// An empty menu database in folder; foodNames rows are {食物名称, SwName, 类别3}.
inline void makeMenuDatabase(const QString& folder, const QList<QStringList>& foodNames) {
    QDir().mkpath(folder);
    // Table names are appended straight to the folder, so it must end with a slash.
    const QString f = folder.endsWith(u'/') ? folder : folder + u'/';
    createTable(f, kMenuDayFile, MenuDayTable());
    // Index m runs over three meals. Each meal gets one dish table and one ingredient table, so
    // both file lists need at least three entries.
    for (int m = 0; m < 3; ++m) {
        createTable(f, MenuDishFiles()[size_t(m)], MenuDishTable());
        createTable(f, MenuIngredientFiles()[size_t(m)], MenuIngredientTable());
    }
    createTable(f, kMenuFoodNameFile, MenuFoodNameTable());
    DbTable t;
    t.setFolder(f);
    t.setTableName(kMenuFoodNameFile);
    t.Open();
    DbBulkWrite bulk(t);
    for (const QStringList& row : foodNames) {
        t.Append();
        // value() gives an empty string for a missing column, so a short row leaves those fields
        // empty.
        t.FieldByName(QStringLiteral("食物名称")).setAsString(row.value(0));
        t.FieldByName(QStringLiteral("SwName")).setAsString(row.value(1));
        t.FieldByName(QStringLiteral("类别3")).setAsString(row.value(2));
        t.Post();
    }
    bulk.commit();
}

// Every file of a folder (not below it) with its bytes.
inline QMap<QString, QByteArray> folderBytes(const QString& folder) {
    QMap<QString, QByteArray> out;
    // Hidden and system files are included, so nothing in the folder escapes the comparison.
    // Subfolders are not.
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(fi.absoluteFilePath());
        // A file that cannot be opened is left out of the map without notice.
        if (f.open(QIODevice::ReadOnly)) out[fi.fileName()] = f.readAll();
    }
    return out;
}

}  // namespace menu_fixture
