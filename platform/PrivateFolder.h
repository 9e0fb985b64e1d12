#pragma once
// Folders that hold a user's day data (Working/, Temp_/, the unpack folders
// below it) are closed to other local users: folders 0700, files 0600.
#include <QString>

// Makes `path` (one level) with mode 0700, or closes an existing folder of
// this user that is open to group or others. False when it is missing and
// cannot be made, or when it is not a folder (a link to one included).
bool MakePrivateFolder(const QString& path);

// A real folder (not a link) owned by this user with no group or other access.
bool IsPrivateFolder(const QString& path);

// Gives a file mode 0600 when its folder is private: for files just created
// there (their mode came from the umask).
void MatchFolderPrivacy(const QString& filePath);

// Closes the plain files of a private folder of ours (one level): for folders
// that earlier runs left open.
void ClosePrivateFolderFiles(const QString& folder);

// Files and folders the program writes into the user's configuration and
// desktop folders: writable by the owner alone whatever the umask (a
// desktop entry's Exec line starts a program).
//
// Makes the missing folders of `path` with mode 0755 (existing ones stay
// as they are). False when it is missing and cannot be made.
bool MakeOwnerWritableFolders(const QString& path);
// Takes group and other write from the open file `fd` (before it is renamed into place).
void DropOthersWrite(int fd);
// The same for an existing file of this user.
void DropOthersWrite(const QString& filePath);

// Links, which the desktop files are never written through: the uninstaller
// follows none, so what went through one would stay behind.
//
// `path` is a link itself (whatever it points to, if anything).
bool IsLink(const QString& path);
// The first link on the way to `path`, `path` itself included, or empty.
// Looked for from the home folder down; for a path outside it, from `base`
// down when the path lies below `base`, else `path` alone (as the
// uninstaller opens a folder from its parent).
QString LinkOnTheWay(const QString& path, const QString& base = {});

// Moves the scratch file `from` over `to` (both below Working/ or Temp_/,
// one file system) in one rename, which replaces `to` whole or not at all.
// The moved file takes the privacy of its new folder (MatchFolderPrivacy).
// False, errno kept, when `from` was not moved.
bool MoveScratchFileOver(const QString& from, const QString& to);
