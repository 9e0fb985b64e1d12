#pragma once
// The removal of an installation: only what the installer wrote and nobody
// changed since (the manifest's sizes and hashes), the program's scratch
// folders and files, the registry values the installer wrote while they
// still hold its values and those the program keeps for itself, the desktop
// and menu files it wrote (by their fixed names only), and folders left
// empty. Links are never followed at any level of a path: a link in the
// program folder stays as it is and is listed. Whatever stays is listed for
// the user; a file that cannot be removed is reported.
#include <QString>
#include <QStringList>
#include <functional>

struct UninstallResult {
    bool ran = false;    // false: no Setup.log, nothing was touched
    QStringList kept;    // files that stay in the program folder, relative (not the failed ones)
    QStringList links;   // links in the program folder, left as they are, relative
    QStringList failed;  // files that could not be removed, absolute
    // Desktop and menu files of the installation that stay, each with why.
    QStringList keptOutside;
};

class UninstallRun {
public:
    std::function<void(const QString& status, int percent)> OnProgress;

    // `folder`: the program folder P (absolute).
    UninstallResult run(const QString& folder);
};

// Folders the program fills while it runs; they hold nothing the user saved.
// Only when the install folder was the installation's own are they the
// program's, and then only the files of this user go from them, never
// through a link.
QStringList ScratchFolders();
// Files the program rewrites as it runs (the pickers' list), whatever they hold.
QStringList ScratchFiles();
// Registry keys the program writes for itself (its edition, the recent files).
QStringList ProgramRegistryKeys();
