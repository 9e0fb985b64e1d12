#pragma once
// The food composition table at start-up: the base-data archive unpacked
// into Temp_/, then the built-in food data unpacked there and opened as the
// data module's DBTable_SWCF, then the food name list rebuilt from it.
#include <QString>

// SdbFile/BaseData.pak restored into Temp_/ (the reference tables the
// program reads from there). False when the archive is missing or failed
// (the archive component has reported why).
bool UnpackBaseData();

// Temp_/Foods.dat below the program folder: the working food table.
QString FoodTablePath();

// Rebuilds the working food table from SdbFile/FoodData.pak and opens it as
// DBTable_SWCF with the food composition layout. A user food file named by
// [SWCFPath] path is not merged yet. False when the table could not be
// made or opened (then DBTable_SWCF stays closed).
bool OpenUserFoodFile();

// FoodNameList from the working food table.
void LoadWorkingFoodNames();
