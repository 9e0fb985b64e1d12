#pragma once
// Files of several workspaces put into Working/ as one step. They are made
// complete in a stage folder inside Working/ (one file system, closed to
// others like it); a marker written there then says the stage is complete,
// and the files are renamed over their places in Working/. A kill before the
// marker leaves Working/ as it was (the next start drops the stage); a kill
// after it is finished by the next start (FinishWorkspaceMove), which moves
// what is left. The change marks that belong to the new files travel in the
// marker and are written before it goes, so they change with the files.
#include <QList>
#include <QPair>
#include <QString>

class WorkspaceMove {
public:
    // A fresh, empty stage; a move a kill left complete is finished first.
    // ok() is false when the stage cannot be made.
    WorkspaceMove();
    // A stage that was not committed goes, and Working/ stays as it was.
    ~WorkspaceMove();
    WorkspaceMove(const WorkspaceMove&) = delete;
    WorkspaceMove& operator=(const WorkspaceMove&) = delete;

    bool ok() const { return ok_; }
    // The stage, relative to the program folder, for routines that take one
    // in place of "Working/".
    static QString folder();
    // `name` in the stage (absolute).
    QString path(const QString& name) const;

    // Moves every staged file over its namesake in Working/ and writes the
    // change marks (SaveAlter<n> := text). DbError, with nothing moved, when
    // a table is open on a file it would replace or the marker cannot be
    // written; DbError when a rename fails after that (the next start
    // finishes the move).
    void commit(const QList<QPair<int, QString>>& marks);

private:
    bool ok_ = false;
    bool committed_ = false;
};

// At start, before Working/ is read: finishes a move whose stage is complete
// and drops a stage that is not.
void FinishWorkspaceMove();
