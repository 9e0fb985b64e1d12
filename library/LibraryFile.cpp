/*
 * Opens a second component on a window component's working file, copying that component's fields
 * or else applying the layout, so that whole-file checks can filter it without moving the window's
 * filter or current row.
 */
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
    // When the file does not exist, t stays closed and holdsRow answers false for every filter.
    if (t.Exists()) t.Open();
}

bool LibraryFile::holdsRow(const DbFilter& where, qint64 except) {
    if (!t.Active()) return false;
    t.setFilter(where);
    for (qint64 id : t.viewIds())
        if (id != except) return true;
    return false;
}

qint64 CurrentRowId(DbTable& t) {
    if (!t.Active() || t.State() == DbState::Insert) return -1;
    const int row = t.currentRow();
    const auto& ids = t.viewIds();
    // A row outside the view, such as -1 for an empty view, gives -1 rather than indexing past the
    // ids.
    return row >= 0 && size_t(row) < ids.size() ? ids[size_t(row)] : -1;
}
