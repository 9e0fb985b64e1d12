#pragma once
#include <QString>

// The program folder: $SOTRA_HOME when set (tests, development), else the
// folder of the executable. Absolute, '/' separators, trailing '/'.
QString locateProgramFolder();
