#pragma once
// Restoring a whole archive below the program folder (start-up base data,
// diet data files, user food files, dish library files).
#include <QString>
#include <functional>

class TBackupFile;

// Restores every entry of archiveFile into programConfig().programFolder + sub
// with the given component; any failure gives false (the component has
// already reported its error; callers add their own message).
bool UnpackArchiveToFolder(TBackupFile& archive, const QString& archiveFile, const QString& sub);

// Makes `archive` restore only the entries whose lower-case file name
// `accepted` takes, each name once and none stored under "..": any other
// entry is skipped and sets `refused` (an archive from outside is not
// trusted). Sets the archive's OnRestoreFile.
void RestoreOnlyAcceptedEntries(TBackupFile& archive, std::function<bool(const QString& lowerName)> accepted,
                                bool& refused);
