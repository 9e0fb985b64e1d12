#pragma once
// The removal of an installation: only what the installer wrote and nobody
// changed since (the manifest's sizes and hashes), the program's scratch
// folders, the registry values the installer wrote while they still hold its
// values, the desktop and menu files it wrote, and folders left empty. Links
// are never followed. Whatever stays is listed for the user.
#include <QString>
#include <QStringList>
#include <functional>

struct UninstallResult {
    bool ran = false;  // false: no Setup.log, nothing was touched
    QStringList kept;  // files that stay in the program folder, relative
};

class UninstallRun {
public:
    std::function<void(const QString& status, int percent)> OnProgress;

    // `folder`: the program folder P (absolute).
    UninstallResult run(const QString& folder);
};

// Folders the program fills while it runs; they hold nothing the user saved.
QStringList ScratchFolders();
