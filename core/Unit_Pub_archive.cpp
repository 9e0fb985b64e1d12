#include "core/Unit_Pub_archive.h"

#include <QFileInfo>
#include <QSet>

#include "core/RunState.h"
#include "core/backup.h"
#include "platform/PathResolver.h"

bool UnpackArchiveToFolder(TBackupFile& archive, const QString& archiveFile, const QString& sub) {
    QString folder = sub;
    folder.replace(u'\\', u'/');  // callers may still spell folders the Windows way
    if (programConfig().programFolder.isEmpty()) return false;
    return archive.RestoreArchive(archiveFile, programConfig().programFolder + folder);
}

void RestoreOnlyAcceptedEntries(TBackupFile& archive, std::function<bool(const QString& lowerName)> accepted,
                                bool& refused) {
    archive.OnRestoreFile = [accepted = std::move(accepted), &refused, seen = QSet<QString>()](
                                TBackupFile& sender, QString& target, int, bool& doRestore) mutable {
        const QString name = QFileInfo(target).fileName().toLower();
        if (SplitStoredPath(sender.CurrentFile()).contains(QStringLiteral("..")) || !accepted(name) ||
            seen.contains(name)) {
            refused = true;
            doRestore = false;
            return;
        }
        seen.insert(name);
    };
}
