#include "plan/FoodTableLoad.h"

#include <QFile>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_archive.h"
#include "core/Unit_Pub_settings.h"
#include "plan/FoodNutrients.h"
#include "platform/PathResolver.h"

namespace {

const QString kTemp = QStringLiteral("Temp_/");
const QString kFoodTable = QStringLiteral("Foods.dat");

// An archive of SdbFile/ in whatever letter case it was installed.
QString sdbArchive(const QString& name) {
    const QString found = FindPathNoCase(programConfig().programFolder, QStringLiteral("SdbFile/") + name);
    return found.isEmpty() ? programConfig().path(QStringLiteral("SdbFile/") + name) : found;
}

}  // namespace

bool UnpackBaseData() {
    TDataModule1* d = DataModule1();
    if (!d) return false;
    return UnpackArchiveToFolder(d->BackupFile1, sdbArchive(QStringLiteral("BaseData.pak")), kTemp);
}

QString FoodTablePath() {
    // Archives store lower-case names.
    return ResolvePath(programConfig().programFolder, kTemp + kFoodTable);
}

bool OpenUserFoodFile() {
    TDataModule1* d = DataModule1();
    if (!d) return false;
    DbTable& foods = d->DBTable_SWCF;
    foods.Close();
    // A stale copy of an earlier run must not stand in for the built-in data.
    for (QString stale = FindPathNoCase(programConfig().programFolder, kTemp + kFoodTable); !stale.isEmpty();
         stale = FindPathNoCase(programConfig().programFolder, kTemp + kFoodTable))
        if (!QFile::remove(stale)) return false;
    if (!UnpackArchiveToFolder(d->BackupFile1, sdbArchive(QStringLiteral("FoodData.pak")), kTemp))
        return false;
    applyLayout(foods, FoodCompositionTable());
    foods.setFolder(kTemp);
    foods.setTableName(kFoodTable);
    foods.clearFilter();
    if (!foods.Exists()) return false;
    try {
        foods.Open();
    } catch (const DbError&) {
        return false;
    }
    // The user's own foods ([SWCFPath] path) are merged by the food library
    // part; until then the table holds the built-in foods only.
    return true;
}

void LoadWorkingFoodNames() {
    LoadFoodNames(FoodTablePath());
}
