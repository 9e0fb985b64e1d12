#include "core/Unit_Pub_archive.h"

#include "core/RunState.h"
#include "core/backup.h"

bool UnpackArchiveToFolder(TBackupFile& archive, const QString& archiveFile, const QString& sub) {
    QString folder = sub;
    folder.replace(u'\\', u'/');  // callers may still spell folders the Windows way
    if (programConfig().programFolder.isEmpty()) return false;
    return archive.RestoreArchive(archiveFile, programConfig().programFolder + folder);
}
