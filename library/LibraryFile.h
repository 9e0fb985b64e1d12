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
    DbTable t;
};
