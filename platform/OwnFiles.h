#pragma once
// Clean-ups that remove only what the program made.
//
// A temporary file written beside a file carries a marker no user gives a
// file (".<name>.~sotra-XXXXXX"), so what a killed write left is told apart
// from the user's own hidden files of a like name (".周.Dtx.backup"). A
// scratch folder is emptied only when it is a real folder of this user,
// reached without a link; only this user's files in it go. Any part of the
// program (the installer included) that removes what it made goes through
// these routines.
#include <QString>
#include <QStringList>
#include <functional>

// The QTemporaryFile template for a temporary file beside `target`
// (".<name>.~sotra-XXXXXX"; a hidden name keeps its one dot). A writer that
// picks its own temporary names puts six letters or digits for the Xs.
QString OwnTemporaryTemplate(const QString& target);

// The name of the file that `entry` (a file name) was the temporary of,
// without a leading dot, with what its writers add after the mark (a
// temporary of the temporary, volumes ".002"); empty when `entry` carries no
// mark.
QString OwnTemporaryTarget(const QString& entry);

// Removes from `folder` the temporaries that killed writes left: marked
// names whose target `wanted` accepts (every one when it is empty), plain
// files of this user; a link is never removed or followed.
void RemoveOwnTemporaries(const QString& folder,
                          const std::function<bool(const QString& target)>& wanted = {});

// Deletes the plain files of this user (a link as a link) in the folder
// `parts` below `base`, then the folder itself. The folder is entered only
// when each of `parts` is a real folder of this user: a link on the way is
// not followed and the routine does nothing. Sub-folders and other owners'
// files stay, and with them the folder. False when it was not entered.
bool ClearOwnFolder(const QString& base, const QStringList& parts);

// Removes `path` when it is a link of this user: the link only, never what
// it names. False when it is no such link or stays.
bool RemoveOwnLink(const QString& path);
