#pragma once
// Layouts of the tables that several parts of the program share: the fields
// a created table gets, and the fields a component exposes whatever the file
// holds (readers find fields by name; positional copies use field numbers).
#include <QStringList>

#include "platform/DbTable.h"
#include "platform/DbTypes.h"

struct TableLayout {
    DbFieldList fields;   // as the program creates the table
    QStringList exposed;  // the component's fields; empty: whatever the file holds
};

// Points `table` at a layout (closes it).
void applyLayout(DbTable& table, const TableLayout& layout);

// "Y01".."Y38" style nutrient column names.
QString nutrientFieldName(int n);

// Workspace food table <prefix><n>_s.dat: 44 fields, all exposed.
const TableLayout& WorkspaceFoodTable();
// Workspace dish table <prefix><n>_M.dat: 5 fields, the first four exposed.
const TableLayout& WorkspaceDishTable();
// The staging copy of a day's dish table: 餐别 of 7 characters.
const TableLayout& WorkspaceDishStagingTable();
// Food composition table as the program reads it: 46 fields.
const TableLayout& FoodCompositionTable();
// The copies the food library editor creates (all fields exposed).
const TableLayout& FoodEditorTable();
// SdbFile/ListCx.dat: 8 fields, 0..6 exposed.
const TableLayout& ListCxTable();
// SdbFile/UserCYName.Dat as created (the shipped file has 类别 of 20).
const TableLayout& UserCYNameTable();
// SdbFile/Foodrank.dat and SdbFile/SWLBLast.Dat (shipped only).
const TableLayout& FoodrankTable();
const TableLayout& SwlbLastTable();
// CYLib/CYPrintEdit.DAT: the shipped layout; exposes Name, 用量, Y01..Y27.
const TableLayout& CYPrintEditTable();
// Dish library: dishes (46 fields).
const TableLayout& CYBaseMTable();
// Ingredients as the conversion creates them, and as shipped; field numbers
// follow the file.
const TableLayout& CYBaseSTable();
const TableLayout& CYBaseSShippedTable();
// Texts and picture: as OpenCyBaseT creates it, as the conversion creates it,
// as shipped. Readers find these fields by name.
const TableLayout& CYBaseTTable();
const TableLayout& CYBaseTConversionTable();
const TableLayout& CYBaseTShippedTable();

// Copies the fields of src's current row into dst's row being edited, field
// number by field number, for numbers 0..count-1 (count < 0: as many as both
// have). Empty fields are not copied (they stay as they are in dst).
void CopyFieldsByPosition(DbTable& src, DbTable& dst, int count = -1);
// Appends every row of src's view (from its first row) to dst, copied by
// position as above, in one transaction. Returns the number of rows.
int AppendRowsByPosition(DbTable& src, DbTable& dst, int count = -1);
