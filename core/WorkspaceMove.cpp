#include "core/WorkspaceMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/DurableFile.h"
#include "platform/IniFile.h"
#include "platform/KillPoints.h"
#include "platform/PrivateFolder.h"

namespace {

// Inside Working/: its files are working copies like the rest (the tables'
// sync level, the folder's privacy), and Working/ is their one file system.
const QString kStage = QStringLiteral("Working/.stage/");
// Written last, into the stage: the stage is complete.
const QString kMarker = QStringLiteral(".complete");
const QString kMarks = QStringLiteral("Marks");

QString stageDir() { return programConfig().path(kStage); }
QString workingDir() { return programConfig().path(QStringLiteral("Working/")); }

// The staged files (the marker aside).
QStringList stagedFiles() {
    QStringList names = QDir(stageDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(kMarker);
    return names;
}

void dropStage() {
    ClearAndRemoveFolder(kStage);
}

// Moves what is left in a complete stage into Working/, writes the marks and
// removes the stage. Each step can be repeated, so a kill part-way leaves the
// rest for the next start.
bool finishMove() {
    const QString stage = stageDir();
    const QString working = workingDir();
    for (const QString& name : stagedFiles()) {
        // A journal of the replaced file would be played into the new one.
        QFile::remove(working + name + QStringLiteral("-journal"));
        // Renamed over the old file, which stays until then: Working/ never
        // lacks one of the day's files, even to a reader that does not
        // finish the move first. The staged files are on the disk already,
        // so the file system has nothing to write out for the rename.
        if (!MoveScratchFileOver(stage + name, working + name)) return false;
        KillPoint("workspace move: a staged file renamed in");
    }
    const IniFile marker(stage + kMarker);
    QList<QPair<int, QString>> flags;
    for (const QString& key : marker.keys(kMarks)) {
        bool number = false;
        const int n = key.toInt(&number);
        if (number) flags.append({n, marker.readString(kMarks, key)});
    }
    // One write of the settings for the whole week.
    if (!flags.isEmpty()) WriteSaveAlters(flags);
    KillPoint("workspace move: change marks written");
    QFile::remove(stage + kMarker);
    KillPoint("workspace move: marker removed");
    QDir().rmdir(stage);
    return true;
}

}  // namespace

void FinishWorkspaceMove() {
    const QFileInfo stage(stageDir());
    if (!stage.isDir() || stage.isSymLink()) return;
    if (!QFileInfo::exists(stageDir() + kMarker) || !finishMove()) dropStage();
}

WorkspaceMove::WorkspaceMove() {
    FinishWorkspaceMove();
    ok_ = EnsureSubfolder(QStringLiteral("Working")) && MakePrivateFolder(stageDir());
}

WorkspaceMove::~WorkspaceMove() {
    if (!committed_) dropStage();
}

QString WorkspaceMove::folder() { return kStage; }

QString WorkspaceMove::path(const QString& name) const { return stageDir() + name; }

void WorkspaceMove::commit(const QList<QPair<int, QString>>& marks) {
    const QString working = workingDir();
    const QStringList names = stagedFiles();
    // A table open on a replaced file would go on with the old one.
    for (const QString& name : names)
        if (dbSession().isOpen(working + name)) throw DbError(QStringLiteral("%1: table is in use").arg(working + name));
    // The marker says the stage is complete: what it stands for is on the disk first.
    QString why;
    if (!SyncFilesOf(stageDir(), &why)) throw DbError(why);
    IniFile marker(path(kMarker));
    bool written = marker.beginChanges() && marker.writeString(QStringLiteral("Move"), QStringLiteral("Files"),
                                                               QString::number(names.size()));
    for (const auto& [n, text] : marks) written = written && marker.writeString(kMarks, QString::number(n), text);
    if (!written || !marker.saveChanges()) throw DbError(QStringLiteral("%1: cannot write").arg(marker.path()));
    committed_ = true;
    KillPoint("workspace move: stage marked complete");
    if (!finishMove()) throw DbError(QStringLiteral("%1: cannot replace").arg(working));
}
