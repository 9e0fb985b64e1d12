#pragma once
// Restoring a whole archive below the program folder (start-up base data,
// diet data files, user food files, dish library files).
#include <QString>

class TBackupFile;

// Restores every entry of archiveFile into programConfig().programFolder + sub
// with the given component; any failure gives false (the component has
// already reported its error; callers add their own message).
bool UnpackArchiveToFolder(TBackupFile& archive, const QString& archiveFile, const QString& sub);
