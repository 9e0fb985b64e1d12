#pragma once
// A second component on one of the dish library's working files: it reads and
// writes the whole file while the window's component keeps its filter and its
// current row. It takes the window component's fields and file, or the layout
// and the working file's name when that component has none yet.
#include <QString>

#include "platform/DbTable.h"

struct TableLayout;

class LibraryFile {
public:
    LibraryFile(DbTable& like, const TableLayout& layout, const QString& fileName);
    // Whether the file holds a row under the filter other than the row with id `except`.
    bool holdsRow(const DbFilter& where, qint64 except = -1);
    DbTable t;
};

// The file id of the current row of a window's component; -1 for a row being
// inserted (not in the file yet) or none.
qint64 CurrentRowId(DbTable& t);
