#include "library/LibraryFile.h"

#include "core/DataModule.h"
#include "core/TableLayouts.h"

LibraryFile::LibraryFile(DbTable& like, const TableLayout& layout, const QString& fileName)
    : t(nullptr, &DataModule1()->DBISAMSession1) {
    if (like.fieldDefs().isEmpty()) {
        applyLayout(t, layout);
    } else {
        t.setFieldDefs(like.fieldDefs());
        t.setPersistentFields(like.persistentFields());
    }
    const bool pointed = !like.tableName().isEmpty();
    t.setFolder(pointed ? like.folder() : QStringLiteral("Working/"));
    t.setTableName(pointed ? like.tableName() : fileName);
    if (t.Exists()) t.Open();
}
