#pragma once
// Shared table routines: opening a data-module table at a folder, resetting
// the picker list and the category lookup in SWLBLast.Dat.
#include <QString>

class DbTable;

// Closes `table`, points it at folder + fileName (a relative folder is below
// the program folder) and, when the file exists, empties it first if asked and
// opens it. A failed open shows "数据文件打开失败，或丢失", a missing file
// "数据文件未找到" (warning); both return false with the table closed. An
// error while emptying raises DbError to the caller.
bool OpenTableAt(DbTable& table, const QString& folder, const QString& fileName, bool emptyFirst);

// Empties and opens SdbFile/ListCx.dat as `listCx`; on any error the table
// stays closed.
void ResetListCx(DbTable& listCx);

// 类别2 of the first row of SdbFile/SWLBLast.Dat whose 类别1 is `key`, empty
// when none; `table` is closed again (and its filter cleared) afterwards.
QString LookupSwlbLast(DbTable& table, const QString& key);
