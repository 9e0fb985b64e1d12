#pragma once
// The text files that installer and uninstaller share: the install script
// (Setup.log: one line per installed file, "name type path", fields split by
// single blanks) and the setup settings (Setup.ini), plus the manifest that
// records what an installation wrote (Setup.manifest: sizes and hashes of
// the files, the registry values), so the uninstaller removes only that.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// --- Install script ----------------------------------------------------------

struct ScriptLine {
    QString name;  // payload entry: the characters before the first blank
    QString type;  // the word after that blank, up to the next blank
    QString path;  // the rest of the line, relative to the install folder
};

// Splits one line; nullopt when it has fewer than two blanks. Two blanks in
// a row give an empty type (which no payload entry has).
std::optional<ScriptLine> ParseScriptLine(const QString& line);
// The lines of a script file (GBK, CR LF or LF); empty lines are passed over.
QList<ScriptLine> ReadInstallScript(const QByteArray& bytes);
QByteArray WriteInstallScript(const QList<ScriptLine>& lines);

// The payload entry holding a line's file: "name.type" in lower case (names
// and types match without regard to case).
QString PayloadEntryName(const QString& name, const QString& type);

// A script path made safe: '\' read as '/', relative, without empty, "." or
// ".." parts, drive letters or control characters. Empty when refused.
QString ConfinedPath(const QString& path);

// Files the user changes after installing (settings, dish library, quick
// lists, recent foods, the person table, the user's folder): written only
// where none exists yet, so a re-install keeps them.
bool IsUserDataPath(const QString& confinedPath);

// --- Setup settings ------------------------------------------------------------

struct SetupSettings {
    QString caption;      // [Form] Caption
    QString serial;       // [Form] Serial, 8 digits
    QString version;      // [Form] Version
    QString agreement;    // [Form] SQXY: title of the agreement page
    QString desktopLink;  // [Form] desKtopLink: file name of the desktop link
    QString dirName;      // [SetupDir] DirName
    QString setupPath;    // [SetupDir] SetupPath ("~/" is the home folder)
    QString fileName;     // [Run] FileName: the main program
    QString requiredMb;   // [Run] RJSize

    static SetupSettings read(const QString& iniPath);
};

// "02070716" -> "2.7.7.16": two digits per version part. Any other stamp is
// returned as it is.
QString DisplayVersionOf(const QString& serial);

// --- Manifest --------------------------------------------------------------------

struct ManifestFile {
    QString path;  // relative to the install folder, or absolute outside it
    qint64 size = 0;
    QByteArray sha256;  // hex
    // For the settings file: SHA-256 (hex) of its settings without the keys
    // the program keeps its own state in (SettingsDigest); empty otherwise.
    QByteArray settings;
};
struct ManifestValue {
    QString key, name, value;
};
struct InstallManifest {
    QList<ManifestFile> files;
    QList<ManifestValue> values;
    // Folders outside the install folder that the installation made.
    QStringList folders;
    // Caches the desktop tools made beside the installation's files where
    // there were none (absolute paths).
    QStringList madeCaches;
    // The install folder was the installation's own (made by it, or empty
    // when it began), so the program's scratch folders in it hold only what
    // the program made.
    bool ownFolder = false;

    const ManifestFile* find(const QString& path) const;
    QByteArray toBytes() const;
    // The records without the manifest's first line, as an unfinished run
    // appends them to its marker.
    QByteArray recordLines() const;
    // Adds what `other` holds and this lacks.
    void merge(const InstallManifest& other);
    // nullopt when the text is not a manifest.
    static std::optional<InstallManifest> parse(const QByteArray& bytes);
};

inline constexpr char kManifestName[] = "Setup.manifest";
inline constexpr char kScriptName[] = "Setup.log";
inline constexpr char kSetupIniName[] = "Setup.ini";
// Present while an installation runs: a killed run leaves it, and the next
// run repairs the installation.
inline constexpr char kPartialMarkName[] = "Setup.partial";
inline constexpr char kPartialMarkHead[] = "installing\n";
// What an unfinished run wrote, from its marker (the head, then manifest
// records); empty when there is none. A line cut short is dropped.
InstallManifest ReadPartialMark(const QString& markPath);
// The manifest of an installation and, when a run did not finish, what that
// run wrote: what its uninstall may remove.
InstallManifest ReadInstalledRecords(const QString& folder);

// Size and hash of a plain file (a link is none); nullopt otherwise. The
// settings file (Options.ini) also gets its settings' digest.
std::optional<ManifestFile> DescribeFile(const QString& absolutePath, const QString& recordedPath);
// The same of a file already opened (without following a link); `fd` stays open.
std::optional<ManifestFile> DescribeOpenFile(int fd, const QString& absolutePath, const QString& recordedPath);
// The settings of an INI file as a digest, leaving out what the program
// writes of its own accord: the restart marker, the change flags, the last
// folder, the window's place and the food-source page's shares. Two files
// that differ only there, or in layout, give the same digest.
QByteArray SettingsDigest(const QString& iniPath);
// The file is a plain file (not a link) holding exactly what was recorded,
// or, for the settings file, the same settings.
bool FileMatches(const QString& absolutePath, const ManifestFile& recorded);
bool DescriptionMatches(const ManifestFile& now, const ManifestFile& recorded);
