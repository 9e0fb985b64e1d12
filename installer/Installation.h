#pragma once
// The installation for one user: the rules of the wizard (earlier
// installation, install folder, volumes, status texts) and the run that puts
// the payload's files into the install folder and registers the program with
// the desktop (menu group, desktop link, file type) and the registry store.
//
// Safety: every script path stays inside the install folder; files the user
// changes are written only where missing; every file is written under a
// temporary name and renamed into place; a link found where a file or folder
// goes is replaced, never written through. A marker file stands in the folder
// while the run lasts, so a killed run is seen and the next run repairs it.
#include <QList>
#include <QStringList>
#include <QString>
#include <functional>

#include "installer/SetupFiles.h"

// --- Where things go ------------------------------------------------------------

struct DesktopPlaces {
    QString applications;  // $XDG_DATA_HOME/applications
    QString directories;   // $XDG_DATA_HOME/desktop-directories
    QString menus;         // $XDG_CONFIG_HOME/menus/applications-merged
    QString mimePackages;  // $XDG_DATA_HOME/mime/packages
    QString desktop;       // the user's desktop folder (may be missing)

    // From the environment, now. No trailing '/'.
    static DesktopPlaces current();
    // The files an installation writes here, by their fixed names (the
    // desktop link by [Form] desKtopLink): the only files outside the
    // install folder a manifest may name.
    QStringList ownFiles(const QString& desktopLink) const;
    // These folders and the parents an installation would make for them,
    // below the home or the XDG base folders; `missing` keeps those that do
    // not exist now.
    QStringList folders(bool missing) const;
};

// Ids of the desktop files the installation writes.
inline constexpr char kMenuId[] = "melvo-sotra";
inline constexpr char kUninstallMenuId[] = "melvo-sotra-uninstall";
inline constexpr char kAgreementMenuId[] = "melvo-sotra-agreement";
inline constexpr char kAgreementFile[] = "用户授权协议.txt";
inline constexpr char kUninstallFile[] = "Uninstall";

// Registry-store keys.
inline constexpr char kUninstallKey[] = "software\\microsoft\\windows\\currentversion\\uninstall\\Sotra";
inline constexpr char kPathKey[] = "Software\\MELVO\\Shell\\PathName";
inline constexpr char kSerialKey[] = "Software\\MELVO\\Shell\\Serial";
inline constexpr char kVersionKey[] = "Software\\MELVO\\Shell\\Version";

// --- Wizard rules ------------------------------------------------------------------

// An earlier installation as the registry store tells it (its folder must
// still hold the main program).
enum class EarlierInstall { None, Newer, Same, Older };  // relative to this setup
EarlierInstall FindEarlierInstallation(const SetupSettings& setup);
// The question for Newer (an older setup) and Same; empty for the others.
QString EarlierInstallQuestion(EarlierInstall kind, const QString& caption);

// A folder as the installation finds it. Links are looked for from the home
// folder down (from the folder's parent when it lies elsewhere), as the
// uninstaller opens it.
enum class FolderState {
    Missing,       // nothing there yet
    Empty,         // an empty folder
    Installation,  // a folder holding an installation (or an unfinished one)
    Other,         // anything else: the user's folder or file
    Link,          // a link, or reached through one
};
FolderState InstallFolderState(const QString& folder);

// [SetupDir] SetupPath with "~" as the home folder; absolute, trailing '/'.
QString DefaultInstallFolder(const SetupSettings& setup);

// The folder page's choice: the chosen folder + DirName. A folder on the
// desktop or outside the home folder is refused: the default below the home
// folder and a warning. So is a link or a folder reached through one (the
// folder as it is, and why), and a folder already holding someone else's
// files (see TypedInstallFolder).
struct FolderChoice {
    QString folder;  // trailing '/'
    QString warning;  // empty when accepted
};
FolderChoice ChooseInstallFolder(const QString& chosen, const QString& dirName);
// A folder typed into the path box: the install folder itself, relative to
// the home folder unless absolute ("~" is the home folder), under the same
// rules (below the home folder, not the home folder itself, not on the desktop).
// A folder that holds anything but an installation gets DirName added, with
// a warning saying so; when that one holds other files too, it is refused.
FolderChoice TypedInstallFolder(const QString& typed, const QString& dirName);

// Sizes in GB: one decimal from 10 GB, two below ("9.87 GB", "120.0 GB").
QString FormatGb(double gb);
// One row per mounted volume: mount point, size, free space; the volume
// holding `folder` is marked and carries the required and the left space.
struct VolumeRow {
    QString root, size, free, need, left;
    bool selected = false;
};
QList<VolumeRow> VolumeRows(const QString& folder, const QString& requiredMb);
// The same from given volumes (root, total and free bytes), for tests.
struct VolumeInfo {
    QString root;
    qint64 total = 0, free = 0;
};
QList<VolumeRow> VolumeRowsOf(const QList<VolumeInfo>& volumes, const QString& folder, const QString& requiredMb);

// The status text of a file: D + path, shortened when 46 characters or more.
QString StatusTextOf(const QString& folder, const QString& path);

// --- The run -------------------------------------------------------------------------

struct InstallRequest {
    QString payload;  // the archive of the payload
    QString folder;   // D: absolute, trailing '/'
    QList<ScriptLine> script;
    SetupSettings setup;
    bool desktopLink = true;
};

struct InstallResult {
    bool ok = false;
    bool stopped = false;  // AfterFile ended the run
    QString error;         // shown to the user when not ok
    // Desktop and menu files not written because their folder is a link or
    // reached through one (absolute paths).
    QStringList notWritten;
};

class InstallRun {
public:
    // Status text and progress (0..100) as the run goes.
    std::function<void(const QString& status, int percent)> OnProgress;
    // Called when the file of script line `line` is in place; false ends the
    // run right there, leaving the disk as a killed installer would.
    std::function<bool(int line)> AfterFile;

    InstallResult run(const InstallRequest& request);
};

// The first start: [Option] Reset = "88" in the installed Options.ini (the
// program runs its first-start steps; it takes its single-instance guard
// like every start), and the program started from its folder. False when it
// could not be started.
bool StartInstalledProgram(const QString& folder, const QString& fileName);

// The installer and uninstaller run as the user who uses the program: as
// root they print why on standard error and return true (the caller exits).
bool RefuseRoot(const char* program, const QString& why);
