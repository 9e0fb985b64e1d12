/*
 * Installs the program into a folder of its own below the user's home folder. The folder-choice
 * functions sort candidate folders with InstallFolderState and steer users away from links, the
 * desktop and folders holding other files; VolumeRows shows disk space for the chosen folder.
 * InstallRun::run first checks the script against the payload, then writes a partial marker,
 * unpacks the files, and writes the uninstall values, desktop menu entries and file-type
 * registration. Each write is appended to the marker as soon as it succeeds, so an unfinished run
 * can be undone as what it wrote. A successful run ends by writing the manifest, which merges in
 * earlier runs' records, and then removes the marker.
 */
#include "installer/Installation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>
#include <cstdio>

#include "core/Unit_Pub_files.h"
#include "core/backup.h"
#include "platform/BoundedFile.h"
#include "platform/DurableFile.h"
#include "platform/IniFile.h"
#include "platform/PrivateFolder.h"
#include "platform/Prompter.h"
#include "platform/RegistryStore.h"

namespace {
// Appends a slash only when one is missing, so callers can join file names directly:
// "/home/a/Sotra" becomes "/home/a/Sotra/".
QString withSlash(QString p) {
    if (!p.endsWith(u'/')) p += u'/';
    return p;
}

// XDG_CONFIG_HOME is used only when it is set and absolute; a relative value is ignored, as the
// XDG base directory rules require, and ~/.config is used instead.
QString configHome() {
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) home = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(home);
}

bool exists(const QString& path) {
    // Uses lstat, so a dangling or any other symbolic link counts as existing, unlike
    // QFileInfo::exists, which follows the link.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Makes the folders of `rel` below `root` one by one; a link met on the way
// is removed and replaced by a real folder, so nothing is written through it.
bool makeFoldersBelow(const QString& root, const QString& rel) {
    QString dir = QDir::cleanPath(root);
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        dir += u'/' + part;
        // A link is deleted rather than followed; if it cannot be deleted, the whole chain fails
        // before anything is created beyond it.
        if (IsLink(dir) && !QFile::remove(dir)) return false;
        if (!exists(dir) && !QDir().mkdir(dir)) return false;
        // After mkdir, a path that is still not a folder (for example a plain file of that name)
        // fails the chain.
        if (!QFileInfo(dir).isDir()) return false;
    }
    return true;
}

// Value escapes of the Desktop Entry string type.
QString entryString(const QString& s) {
    // The backslash is escaped first so the backslashes added by the later escapes are not
    // doubled: a name "a<newline>b" becomes "a\nb".
    QString out = s;
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n"));
    out.replace(u'\r', QStringLiteral("\\r")).replace(u'\t', QStringLiteral("\\t"));
    return out;
}

// The Exec value goes through DesktopExecArgument because that key has its own quoting rules; Name
// and Path only need the plain string escapes.
QString programEntry(const QString& name, const QString& program, const QString& folder) {
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=") + entryString(name) +
           QStringLiteral("\nExec=") + DesktopExecArgument(program) + QStringLiteral("\nPath=") +
           entryString(folder) + QStringLiteral("\nTerminal=false\nCategories=Education;Science;\n");
}

// A link at the target is removed first, so the durable write creates a real file with the given
// mode instead of writing through the link.
bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions perms) {
    if (IsLink(path) && !QFile::remove(path)) return false;
    if (!MakeOwnerWritableFolders(QFileInfo(path).absolutePath())) return false;
    return WriteFileDurably(path, bytes, {.mode = perms}).ok;
}

// kPlain is owner read/write plus group and other read (0644); kProgram adds execute for all three
// (0755).
constexpr auto kPlain = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther;
constexpr auto kProgram = kPlain | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// Runs only when DesktopToolsRun allows it and the tool is found on PATH. It waits at most 20 s,
// and its exit status is ignored, so a missing or failing tool never fails the install.
void runTool(const QString& tool, const QString& folder) {
    if (!DesktopToolsRun()) return;
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) return;
    QProcess p;
    p.start(exe, {folder});
    p.waitForFinished(20000);
}
}  // namespace

// --- Where things go ----------------------------------------------------------------

DesktopPlaces DesktopPlaces::current() {
    // Data places come from XdgDataHome and menus from the config home; the desktop falls back to
    // ~/Desktop when Qt reports no desktop location.
    DesktopPlaces p;
    const QString data = XdgDataHome();
    p.applications = data + QStringLiteral("/applications");
    p.directories = data + QStringLiteral("/desktop-directories");
    p.mimePackages = data + QStringLiteral("/mime/packages");
    p.menus = configHome() + QStringLiteral("/menus/applications-merged");
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) desktop = QDir::homePath() + QStringLiteral("/Desktop");
    p.desktop = QDir::cleanPath(desktop);
    return p;
}

// Lists the fixed files an installation may create outside its folder (menu entries, directory,
// menu, file-type entry and MIME package), plus the desktop link when its name is acceptable.
QStringList DesktopPlaces::ownFiles(const QString& desktopLink) const {
    const QString id = AssociationId(QStringLiteral("Software\\MELVO"), QStringLiteral(".Dtx"));
    QStringList out = {applications + u'/' + kMenuId + QStringLiteral(".desktop"),
                       applications + u'/' + kUninstallMenuId + QStringLiteral(".desktop"),
                       applications + u'/' + kAgreementMenuId + QStringLiteral(".desktop"),
                       applications + u'/' + id + QStringLiteral(".desktop"),
                       directories + u'/' + kMenuId + QStringLiteral(".directory"),
                       menus + u'/' + kMenuId + QStringLiteral(".menu"),
                       mimePackages + u'/' + id + QStringLiteral(".xml")};
    // Leading slashes and backslashes are stripped; the link is listed only if what remains is a
    // bare, non-hidden name ending in .desktop. So "/Sotra.desktop" gives desktop +
    // "/Sotra.desktop", while "a/b.desktop" is dropped.
    QString link = desktopLink;
    while (link.startsWith(u'\\') || link.startsWith(u'/')) link.remove(0, 1);
    if (link.endsWith(QStringLiteral(".desktop")) && !link.startsWith(u'.') && !link.contains(u'/') &&
        !link.contains(u'\\'))
        out << desktop + u'/' + link;
    return out;
}

// Walks each place upward until it reaches the home folder, which is never included, or leaves
// both home and the place's base. With missing set, the walk stops at the first existing folder.
// Example: for ~/.local/share/applications, with ~/.local present and share absent, it yields
// .../applications and ~/.local/share.
QStringList DesktopPlaces::folders(bool missing) const {
    const QString home = QDir::cleanPath(QDir::homePath());
    auto below = [](const QString& p, const QString& base) { return p == base || p.startsWith(base + u'/'); };
    QStringList out;
    auto chain = [&](QString d, const QString& base) {
        for (; d != home && (below(d, home) || below(d, base)); d = QFileInfo(d).path()) {
            if (missing && exists(d)) break;
            if (!out.contains(d)) out << d;
        }
    };
    const QString data = XdgDataHome();
    // The three data places are bounded by the data home, which may lie outside the home folder.
    for (const QString& p : {applications, directories, mimePackages}) chain(p, data);
    // The menus folder is configHome/menus/applications-merged, so its grandparent, the config
    // home, is the bound.
    chain(menus, QFileInfo(QFileInfo(menus).path()).path());
    return out;
}

// --- Wizard rules --------------------------------------------------------------------

EarlierInstall FindEarlierInstallation(const SetupSettings& setup) {
    // Reports None when the stored serial or path is empty, or when the main file is gone from the
    // recorded folder. Otherwise it compares the serials as numbers; a non-numeric serial converts
    // to 0. For example, a stored 120 against a new 118 gives Newer.
    const RegistryStore reg;
    const QString installed = reg.readString(kSerialKey, QStringLiteral("Serial")).value_or(QString());
    const QString path = reg.readString(kPathKey, QStringLiteral("Path")).value_or(QString());
    if (installed.isEmpty() || path.isEmpty() || !QFileInfo::exists(withSlash(path) + setup.fileName))
        return EarlierInstall::None;
    const qlonglong was = installed.toLongLong(), now = setup.serial.toLongLong();
    if (was > now) return EarlierInstall::Newer;
    if (was == now) return EarlierInstall::Same;
    return EarlierInstall::Older;
}

// Only Newer and Same produce a question; every other kind yields an empty string.
QString EarlierInstallQuestion(EarlierInstall kind, const QString& caption) {
    switch (kind) {
        case EarlierInstall::Newer:
            return QStringLiteral("您正在安装的是一个旧版本，要继续安装吗？\n\n    按 [Yes] 按钮继续安装；按 [No] 结束\n");
        case EarlierInstall::Same:
            return caption + QStringLiteral("已经安装，要再次安装吗？\n\n"
                                            "若选择再次安装，请注意备份原软件中的数据资料，以免丢失宝贵数据。\n"
                                            "备份方法：退出本安装程序，运行Sotra，点击窗口顶行“文件”菜\n"
                                            "单，选择“另存为”保存数据到U盘，或其它熟悉的文件夹中。\n\n"
                                            "    按 [Yes] 按钮再次安装；按 [No] 结束\n");
        default:
            return {};
    }
}

// A leading "~" is expanded. A relative path is put under the home folder, and dirName replaces it
// when dirName is set. For example, setupPath "abc" with dirName "X" gives ~/X/, and with an empty
// dirName gives ~/abc/.
QString DefaultInstallFolder(const SetupSettings& setup) {
    QString p = setup.setupPath;
    if (p == u"~" || p.startsWith(QStringLiteral("~/"))) p = QDir::homePath() + p.mid(1);
    if (!QDir::isAbsolutePath(p)) p = QDir::homePath() + u'/' + (setup.dirName.isEmpty() ? p : setup.dirName);
    return withSlash(QDir::cleanPath(p));
}

namespace {
// Requires a slash after the base, so "/home/ab" is not below "/home/a".
bool isBelow(const QString& p, const QString& base) {
    return p == base || p.startsWith(base + u'/');
}

// The refusal of a folder outside the home folder or on the desktop: the
// default below the home folder and the warning.
FolderChoice refusedFolder(const QString& home, const QString& dirName) {
    // Returns the default folder ~/dirName/ together with the warning shown to the user.
    return {withSlash(home + u'/' + dirName),
            QStringLiteral("Sotra不支持这种桌面安装方式！\n建议安装到主文件夹（") + home + QStringLiteral("）中。")};
}

QString linkWarning(const QString& folder) {
    return QStringLiteral("安装文件夹 ") + folder +
           QStringLiteral(" 是一个链接，或位于链接的文件夹中。Sotra 不通过链接安装，请选择其它文件夹。");
}

// A folder below the home folder, held to what may become the install
// folder: not a link, and the program's own (DirName added to someone
// else's folder).
FolderChoice ownFolderChoice(const QString& c, const QString& dirName) {
    // A link keeps the folder and warns. A folder with other files tries dirName inside it: a link
    // there, a foreign folder there, or no dirName gives a warning, and otherwise the inner folder
    // is proposed with a note. Missing, empty and existing-installation folders pass silently.
    switch (InstallFolderState(c)) {
        case FolderState::Link:
            return {withSlash(c), linkWarning(c)};
        case FolderState::Other: {
            const QString inside = QDir::cleanPath(c + u'/' + dirName);
            const FolderState s = InstallFolderState(inside);
            if (s == FolderState::Link) return {withSlash(c), linkWarning(inside)};
            if (s == FolderState::Other || dirName.isEmpty())
                return {withSlash(c), QStringLiteral("文件夹 ") + c + QStringLiteral(" 和 ") + inside +
                                          QStringLiteral(" 中已有其它文件。请选择一个新的或空的文件夹。")};
            return {withSlash(inside), QStringLiteral("文件夹 ") + c + QStringLiteral(" 中已有其它文件，Sotra 将安装到其中的文件夹 ") +
                                           inside + QStringLiteral(" 中。")};
        }
        default:
            return {withSlash(c), {}};
    }
}
}  // namespace

// The checks run in order: link first, so a link is never reported as Missing or Empty, then
// existence by lstat. Hidden entries count, so a folder holding only dotfiles is Other. A marker
// file counts only when it is a regular file, not a link.
FolderState InstallFolderState(const QString& folder) {
    const QString f = QDir::cleanPath(folder);
    if (!LinkOnTheWay(f).isEmpty()) return FolderState::Link;
    if (!exists(f)) return FolderState::Missing;
    const QFileInfo fi(f);
    if (!fi.isDir()) return FolderState::Other;
    const QStringList names = QDir(f).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (names.isEmpty()) return FolderState::Empty;
    for (const char* mark : {kManifestName, kPartialMarkName}) {
        const QFileInfo m(f + u'/' + QLatin1String(mark));
        if (m.isFile() && !m.isSymLink()) return FolderState::Installation;
    }
    return FolderState::Other;
}

// A relative choice is resolved against the current directory. Anything outside home, or on the
// desktop, is refused. Otherwise dirName is appended: picking ~/apps with dirName "Sotra" checks
// ~/apps/Sotra.
FolderChoice ChooseInstallFolder(const QString& chosen, const QString& dirName) {
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString desktop = DesktopPlaces::current().desktop;
    const QString c = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    if (!isBelow(c, home) || isBelow(c, desktop)) return refusedFolder(home, dirName);
    return ownFolderChoice(QDir::cleanPath(c + u'/' + dirName), dirName);
}

// Typed text is trimmed, "~" is expanded, and it is resolved against the home folder. An empty
// entry, the home folder itself, or anything outside home or on the desktop is refused. Unlike a
// picked folder, dirName is not appended here.
FolderChoice TypedInstallFolder(const QString& typed, const QString& dirName) {
    const QString home = QDir::cleanPath(QDir::homePath());
    QString t = typed.trimmed();
    if (t == u"~" || t.startsWith(QStringLiteral("~/"))) t = home + t.mid(1);
    // Relative to the home folder, never to wherever the installer was started.
    const QString c = QDir::cleanPath(QDir::isAbsolutePath(t) ? t : home + u'/' + t);
    if (!t.isEmpty() && c != home && isBelow(c, home) && !isBelow(c, DesktopPlaces::current().desktop))
        return ownFolderChoice(c, dirName);
    return refusedFolder(home, dirName);
}

// One decimal place from 10 GB up, two below: 9.5 gives "9.50 GB" and 123.456 gives "123.5 GB".
QString FormatGb(double gb) {
    return QString::number(gb, 'f', gb >= 10 ? 1 : 2) + QStringLiteral(" GB");
}

QList<VolumeRow> VolumeRowsOf(const QList<VolumeInfo>& volumes, const QString& folder, const QString& requiredMb) {
    // The volume of the folder: the longest mount point it lies below.
    const QString f = QDir::cleanPath(folder);
    qsizetype best = -1;
    for (qsizetype i = 0; i < volumes.size(); ++i) {
        const QString r = QDir::cleanPath(volumes[i].root);
        // The root "/" contains every folder, and the longest containing root wins: for
        // /home/a/Sotra with roots "/" and "/home", "/home" is chosen.
        const bool below = r == u"/" || f == r || f.startsWith(r + u'/');
        if (below && (best < 0 || r.size() > QDir::cleanPath(volumes[best].root).size())) best = i;
    }
    // Binary gigabytes: byte counts are divided by 1024³.
    constexpr double kGb = 1024.0 * 1024.0 * 1024.0;
    QList<VolumeRow> rows;
    for (qsizetype i = 0; i < volumes.size(); ++i) {
        const VolumeInfo& v = volumes[i];
        VolumeRow row;
        row.root = v.root;
        if (v.total > 0) row.size = FormatGb(v.total / kGb);
        if (v.free > 0) row.free = FormatGb(v.free / kGb);
        // Only the selected volume's row gets the need and left texts, each with a leading space;
        // left is the free space less 0.019 GB.
        if (i == best) {
            row.selected = true;
            row.need = u' ' + requiredMb + QStringLiteral(" MB");
            if (v.free > 0) row.left = u' ' + FormatGb(v.free / kGb - 0.019);
        }
        rows.append(row);
    }
    return rows;
}

QList<VolumeRow> VolumeRows(const QString& folder, const QString& requiredMb) {
    QList<VolumeInfo> volumes;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        // Volumes that are invalid, not ready, or report no total size are left out of the rows.
        if (!s.isValid() || !s.isReady() || s.bytesTotal() <= 0) continue;
        volumes.append({s.rootPath(), s.bytesTotal(), s.bytesAvailable()});
    }
    return VolumeRowsOf(volumes, folder, requiredMb);
}

QString StatusTextOf(const QString& folder, const QString& path) {
    // A combined text shorter than 46 characters is shown whole; otherwise the folder is cut to
    // its first 17 characters, followed by ".../" and the full path.
    if ((folder + path).size() < 46) return folder + path;
    return folder.left(17) + QStringLiteral(".../") + path;
}

// --- The run ---------------------------------------------------------------------------

namespace {
// What the user is told when unpacking the payload failed.
QString RestoreFailureText(int code, const QString& file) {
    // The three archive-reading codes mean the installer itself is damaged; any other code is
    // reported as a write failure naming the file.
    switch (code) {
        case TBackupFile::errCompression:
        case TBackupFile::errArchiveType:
        case TBackupFile::errReadArchive:
            return QStringLiteral("安装程序已损坏，所带的文件无法解开。请重新获取安装程序后再安装。");
        default:
            return QStringLiteral("安装文件写入失败: 无法写入 ") + file +
                   QStringLiteral("\n磁盘空间可能已满，或没有写入权限。安装没有完成，请腾出空间后重新安装。");
    }
}
// Shared state of one run, passed through each step: the request, the callbacks, the manifest
// growing as writes succeed, and the open marker.
struct RunRecord {
    const InstallRequest& req;
    InstallRun& run;
    InstallManifest manifest;       // what this run wrote
    QStringList written;            // script paths written, to describe afterwards
    QSet<QString> keptUserFiles;    // user files left as they were
    QStringList notWritten;         // outside files whose folder is reached through a link
    QString error;
    QFile* mark = nullptr;          // this run's marker, open for appending

    void progress(const QString& status, int percent) {
        // Percentages are clamped to 0..100 before reaching the callback.
        if (run.OnProgress) run.OnProgress(status, qBound(0, percent, 100));
    }
    // Adds records to the marker as soon as they are true, so an unfinished
    // run is undone as what it wrote. Best effort: what it misses is only
    // treated more carefully.
    void note(const InstallManifest& records) {
        // Does nothing when the marker could not be opened; the write result is not checked.
        if (!mark || !mark->isOpen()) return;
        mark->write(records.recordLines());
        mark->flush();
    }
    void noteFile(const ManifestFile& f) {
        InstallManifest one;
        one.files << f;
        note(one);
    }
    void recordOutside(const QString& path) {
        // Only a file that DescribeFile can describe enters the manifest and marker.
        if (auto f = DescribeFile(path, path)) {
            manifest.files.append(*f);
            noteFile(*f);
        }
    }
    bool writeOutside(const QString& path, const QByteArray& bytes, QFileDevice::Permissions perms) {
        // When the file's folder is reached through a link, nothing is written. The path goes to
        // notWritten and true is returned, so the run continues.
        if (!LinkOnTheWay(QFileInfo(path).path()).isEmpty()) {
            notWritten << path;
            return true;
        }
        if (!writeFile(path, bytes, perms)) {
            error = QStringLiteral("写入 ") + path + QStringLiteral(" 失败");
            return false;
        }
        recordOutside(path);
        return true;
    }
    bool writeValue(const QString& key, const QString& name, const QString& value) {
        RegistryStore reg;
        // The value enters the manifest and marker only after the registry write succeeded.
        if (!reg.writeString(key, name, value)) {
            error = QStringLiteral("写入注册信息失败");
            return false;
        }
        manifest.values.append({key, name, value});
        InstallManifest one;
        one.values << manifest.values.last();
        note(one);
        return true;
    }
};
// Every line checked before anything is written: a path leading out of the
// folder or a file the payload lacks refuses the whole installation.
struct CheckedScript {
    QHash<QString, int> lineOfEntry;  // payload entry name -> script line
    QStringList paths;                // each line's path below the folder
    QString error;
};

// Two passes. First, every script line needs a confined path, a name and a type; the error uses
// the 1-based line number. Then every entry name must appear in the archive's listing. Duplicate
// entry names keep the later line, since insert replaces.
CheckedScript CheckScript(const InstallRequest& req) {
    CheckedScript c;
    for (int i = 0; i < req.script.size(); ++i) {
        const ScriptLine& l = req.script[i];
        const QString rel = ConfinedPath(l.path);
        if (rel.isEmpty() || l.name.isEmpty() || l.type.isEmpty()) {
            c.error = QStringLiteral("安装脚本第 %1 行无效: ").arg(i + 1) + l.name + u' ' + l.type + u' ' + l.path;
            return c;
        }
        c.paths.append(rel);
        c.lineOfEntry.insert(PayloadEntryName(l.name, l.type), i);
    }
    TBackupFile info;
    // Errors are silenced; a failed read shows in the return value instead.
    info.OnError = [](TBackupFile&, int, const QString&) {};
    QStringList list;
    QString title;
    if (!info.ReadArchiveInfo(req.payload, list, title)) {
        c.error = QStringLiteral("安装程序已损坏，无法读取所带的文件。");
        return c;
    }
    QSet<QString> carried;
    // The key of each listed entry is the last '/' segment of its first tab-separated field.
    for (const QString& line : list) carried.insert(line.section(u'\t', 0, 0).section(u'/', -1));
    for (auto it = c.lineOfEntry.cbegin(); it != c.lineOfEntry.cend(); ++it)
        if (!carried.contains(it.key())) {
            const ScriptLine& l = req.script[it.value()];
            c.error = QStringLiteral("安装程序已损坏，缺少文件: ") + l.name + u' ' + l.type;
            return c;
        }
    return c;
}

// The files, in the payload's order (the script's). `landedBefore` lists what
// an unfinished earlier run put in place; `mark` is this run's marker.
struct PayloadOutcome {
    bool stopped = false;
    QString error;
};

// The archive calls OnRestoreFile before writing each entry, so an entry is finished only when the
// next callback starts or RestoreArchive returns. pending carries the line in between.
PayloadOutcome RestorePayload(RunRecord& st, const CheckedScript& script, const QString& D,
                              const InstallManifest& landedBefore) {
    const InstallRequest& req = st.req;
    const QStringList& paths = script.paths;
    TBackupFile pak;
    pak.setRestoreMode(rmAll);
    pak.OnError = [](TBackupFile&, int, const QString&) {};
    int pending = -1;  // the line whose file is being written
    bool stop = false;
    auto landed = [&](int line) {
        if (line < 0) return;
        // A program file is made runnable only once it is whole and in place.
        if (req.script[line].type.compare(QStringLiteral("exename"), Qt::CaseInsensitive) == 0)
            QFile::setPermissions(D + paths[line], kProgram);
        // Each landed file is described and appended to the marker at once, so an interrupted run
        // still knows it.
        if (auto f = DescribeFile(D + paths[line], paths[line])) st.noteFile(*f);
    };
    auto finished = [&](int line) {
        // AfterFile is asked once per line; a false answer sets stop, and every later entry is
        // skipped.
        if (line >= 0 && !stop && st.run.AfterFile && !st.run.AfterFile(line)) stop = true;
    };
    pak.OnRestoreFile = [&](TBackupFile&, QString& target, int, bool& doRestore) {
        landed(pending);  // the previous entry is in place by now
        finished(pending);
        pending = -1;
        const auto it = script.lineOfEntry.constFind(QFileInfo(target).fileName());
        // Entries the script does not name are not written, and neither is anything after a stop.
        if (stop || it == script.lineOfEntry.cend()) {
            doRestore = false;
            return;
        }
        const int i = it.value();
        const QString rel = paths[i];
        st.progress(StatusTextOf(D, rel), i + 5);
        WaitMs(50);
        // The folder part of the relative path: "data/x.db" gives "data"; a path without a slash
        // needs no folders.
        const QString sub = rel.contains(u'/') ? rel.section(u'/', 0, -2) : QString();
        if (!sub.isEmpty() && !makeFoldersBelow(D, sub)) {
            // EnsureSubFolder: the line is skipped.
            prompter().error(QStringLiteral("安装"), QStringLiteral("创建文件夹 ") + sub + QStringLiteral(" 失败"));
            doRestore = false;
            return;
        }
        const QString to = D + rel;
        if (IsLink(to)) QFile::remove(to);  // replaced, never written through
        // A user file is kept, unless an unfinished run of the installer put
        // it there and nobody changed it since.
        const ManifestFile* byInstaller = landedBefore.find(rel);
        // An existing user data file is left alone unless the earlier unfinished run wrote it and
        // it still matches that record. A kept file counts as finished at once because nothing
        // will be written.
        if (IsUserDataPath(rel) && exists(to) && !(byInstaller && FileMatches(to, *byInstaller))) {
            st.keptUserFiles.insert(rel);
            doRestore = false;
            finished(i);
            return;
        }
        // The archive's target is redirected to the confined path from the script.
        target = to;
        doRestore = true;
        pending = i;
        st.written.append(rel);
    };
    const bool restored = pak.RestoreArchive(req.payload, D);
    // Only a successful restore finishes the last entry. On failure, pending still names the file
    // being written, which the error text uses.
    if (restored) {
        landed(pending);
        finished(pending);
    }
    PayloadOutcome out;
    // A stop requested through AfterFile takes precedence over a restore failure.
    if (stop) {
        out.stopped = true;
        out.error = QStringLiteral("安装未完成");
    } else if (!restored) {
        out.error = RestoreFailureText(pak.ErrorCode(), pending >= 0 ? D + paths[pending] : D);
    }
    return out;
}

bool WriteUninstallEntry(RunRecord& st, const QString& D) {
    st.progress(QStringLiteral("创建反安装程序..."), 87);
    // The && chain stops at the first failed value; writeValue has already set st.error.
    return st.writeValue(kUninstallKey, QStringLiteral("displayname"), QStringLiteral("Sotra")) &&
           st.writeValue(kUninstallKey, QStringLiteral("Publisher"), QStringLiteral("Sotra")) &&
           st.writeValue(kUninstallKey, QStringLiteral("DisplayVersion"), DisplayVersionOf(st.req.setup.serial)) &&
           st.writeValue(kUninstallKey, QStringLiteral("URLInfoAbout"), QString()) &&
           st.writeValue(kUninstallKey, QStringLiteral("uninstallstring"), D + QLatin1String(kUninstallFile));
}

// The desktop link (only when wanted and the user has a desktop folder) and
// the program group: a menu of its own with three entries.
bool WriteDesktopEntries(RunRecord& st, const QString& D, const DesktopPlaces& places) {
    const InstallRequest& req = st.req;
    const QString caption = req.setup.caption;
    const QByteArray mainEntry = programEntry(caption, D + req.setup.fileName, D).toUtf8();
    st.progress(QStringLiteral("创建桌面快捷方式"), 88);
    QString linkName = req.setup.desktopLink;
    while (linkName.startsWith(u'\\') || linkName.startsWith(u'/')) linkName.remove(0, 1);
    // The link is written only when wanted, when its name is non-empty after stripping leading
    // separators and has no '/', and when the desktop folder exists. Skipping it is not a failure.
    if (req.desktopLink && !linkName.isEmpty() && !linkName.contains(u'/') && QFileInfo(places.desktop).isDir() &&
        !st.writeOutside(places.desktop + u'/' + linkName, mainEntry, kProgram))
        return false;
    st.progress(QStringLiteral("创建桌面快捷方式"), 90);

    st.progress(QStringLiteral("创建程序群组..."), 90);
    const QString apps = places.applications + u'/';
    const QString agreement = D + QString::fromUtf8(kAgreementFile);
    // Desktop menu readers take the document by its root element and fetch no
    // DTD, so the type is named without an external address.
    const QString group =
        QStringLiteral("<!DOCTYPE Menu>\n"
                       "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>%1</Name>\n"
                       "    <Directory>%1.directory</Directory>\n    <Include>\n"
                       "      <Filename>%1.desktop</Filename>\n      <Filename>%2.desktop</Filename>\n"
                       "      <Filename>%3.desktop</Filename>\n    </Include>\n  </Menu>\n</Menu>\n")
            .arg(QLatin1String(kMenuId), QLatin1String(kUninstallMenuId), QLatin1String(kAgreementMenuId));
    // Each entry is written in turn; the first failure ends the chain with st.error set, or a link
    // on the way just lists the file in notWritten.
    const bool groupOk =
        st.writeOutside(apps + kMenuId + QStringLiteral(".desktop"), mainEntry, kPlain) &&
        st.writeOutside(apps + kUninstallMenuId + QStringLiteral(".desktop"),
                        programEntry(QStringLiteral("卸载") + caption, D + QLatin1String(kUninstallFile), D).toUtf8(),
                        kPlain) &&
        st.writeOutside(apps + kAgreementMenuId + QStringLiteral(".desktop"),
                        (QStringLiteral("[Desktop Entry]\nType=Link\nName=用户授权协议\nURL=") +
                         entryString(QUrl::fromLocalFile(agreement).toString(QUrl::FullyEncoded)) + u'\n')
                            .toUtf8(),
                        kPlain) &&
        st.writeOutside(places.directories + u'/' + kMenuId + QStringLiteral(".directory"),
                        (QStringLiteral("[Desktop Entry]\nType=Directory\nName=") + entryString(caption) + u'\n').toUtf8(),
                        kPlain) &&
        st.writeOutside(places.menus + u'/' + kMenuId + QStringLiteral(".menu"), group.toUtf8(), kPlain);
    if (!groupOk) return false;
    st.progress(QStringLiteral("创建程序群组..."), 95);
    return true;
}

// The file type (as the program itself registers it at start) and the
// installed version.
bool WriteRegistration(RunRecord& st, const QString& D, const DesktopPlaces& places) {
    st.progress(QStringLiteral("写入注册信息"), 95);
    const QString typeKey = QStringLiteral("Software\\MELVO");
    const QString id = AssociationId(typeKey, QStringLiteral(".Dtx"));
    const QStringList typeFiles = {places.applications + u'/' + id + QStringLiteral(".desktop"),
                                   places.mimePackages + u'/' + id + QStringLiteral(".xml")};
    QStringList throughLink;
    // RegisterFileAssociation reports the files it left unwritten because of a link; those go to
    // notWritten.
    if (!RegisterFileAssociation(QStringLiteral(".Dtx"), typeKey, QStringLiteral("Sotra"), 0, D + st.req.setup.fileName,
                                 &throughLink)) {
        st.error = QStringLiteral("写入注册信息失败");
        return false;
    }
    st.notWritten << throughLink;
    // The type files are recorded only when none went through a link. The path, serial and version
    // written next are what FindEarlierInstallation reads.
    if (throughLink.isEmpty())
        for (const QString& p : typeFiles) st.recordOutside(p);
    return st.writeValue(kPathKey, QStringLiteral("Path"), D) &&
           st.writeValue(kSerialKey, QStringLiteral("Serial"), st.req.setup.serial) &&
           st.writeValue(kVersionKey, QStringLiteral("Version"), st.req.setup.version);
}

// This run's files and values, and what earlier runs wrote that this one left
// alone (kept user files, a desktop link not wanted now).
InstallManifest MergedManifest(const RunRecord& st, InstallManifest old) {
    InstallManifest m = st.manifest;
    // Earlier records of files this run wrote again are dropped, so this run's descriptions win;
    // the rest of the old records are then merged in.
    old.files.removeIf([&](const ManifestFile& f) { return st.written.contains(f.path); });
    m.merge(old);
    return m;
}
}  // namespace

InstallResult InstallRun::run(const InstallRequest& req) {
    InstallResult result;
    RunRecord st{req, *this, {}, {}, {}, {}, {}, nullptr};
    // D is the cleaned folder with a trailing slash, to which relative paths and file names are
    // appended.
    const QString D = withSlash(QDir::cleanPath(req.folder));
    const QString mainFile = req.setup.fileName;
    // A relative folder would land below wherever the installer was started
    // and leave relative paths in every desktop file.
    if (!QDir::isAbsolutePath(req.folder)) {
        result.error = QStringLiteral("安装文件夹必须是完整的路径: ") + req.folder;
        return result;
    }

    // The script and payload are checked before anything is written, so a bad installer changes
    // nothing.
    st.progress(StatusTextOf(D, mainFile), 1);
    const CheckedScript script = CheckScript(req);
    if (!script.error.isEmpty()) {
        result.error = script.error;
        return result;
    }

    // The install folder is the program's own: never a link or reached
    // through one, never a folder holding someone else's files.
    const FolderState state = InstallFolderState(D);
    if (state == FolderState::Link) {
        result.error = linkWarning(QDir::cleanPath(D));
        return result;
    }
    if (state == FolderState::Other) {
        result.error = QStringLiteral("安装文件夹 ") + D + QStringLiteral(" 中已有其它文件，没有安装。请选择一个新的或空的文件夹。");
        return result;
    }
    // EnsureMainFolder
    if (state == FolderState::Missing) {
        st.progress(QStringLiteral("安装主程序文件"), 1);
        if (!QDir().mkpath(D)) {
            result.error = QStringLiteral("创建主文件夹 ") + D + QStringLiteral(" 失败");
            return result;
        }
    }
    // The marker of an unfinished run lists what that run wrote, so a repair
    // knows those files for the installer's (a user file there may be one of
    // them) and an uninstall removes them. Carried over while this run is
    // unfinished too.
    const QString markPath = D + QLatin1String(kPartialMarkName);
    InstallManifest landedBefore = ReadPartialMark(markPath);
    InstallManifest old;
    if (const BoundedRead r = ReadFileBounded(D + QLatin1String(kManifestName), 16 << 20);
        r.status == BoundedReadStatus::Ok)
        old = InstallManifest::parse(r.bytes).value_or(InstallManifest{});
    // The folder counts as the program's own if an earlier record says so, or if it was missing or
    // empty at the start, since other and link states have already returned.
    landedBefore.ownFolder = landedBefore.ownFolder || old.ownFolder || state != FolderState::Installation;
    st.manifest.ownFolder = landedBefore.ownFolder;
    // The marker is rewritten with its head plus the earlier unfinished run's records, so those
    // stay known if this run is interrupted too.
    if (!writeFile(markPath, kPartialMarkHead + landedBefore.recordLines(), kPlain)) {
        result.error = QStringLiteral("创建主文件夹 ") + D + QStringLiteral(" 失败");
        return result;
    }
    QFile markFile(markPath);
    // If appending cannot open, st.mark stays null and later records reach only the in-memory
    // manifest.
    if (markFile.open(QIODevice::Append)) st.mark = &markFile;
    // Files from an unfinished earlier run join the old records, so the final manifest still lists
    // them.
    old.merge(landedBefore);

    const PayloadOutcome files = RestorePayload(st, script, D, landedBefore);
    if (!files.error.isEmpty()) {
        result.stopped = files.stopped;
        result.error = files.error;
        return result;
    }
    // The manifest gets each written file's final description; the marker already received them
    // one by one.
    for (const QString& rel : std::as_const(st.written))
        if (auto f = DescribeFile(D + rel, rel)) st.manifest.files.append(*f);

    if (!WriteUninstallEntry(st, D)) {
        result.error = st.error;
        return result;
    }
    const DesktopPlaces places = DesktopPlaces::current();
    // Folders missing before the desktop writes; after those writes, each that now exists was made
    // by this run.
    const QStringList missingFolders = places.folders(true);
    const QString desktopCache = places.applications + QStringLiteral("/mimeinfo.cache");
    const bool hadDesktopCache = exists(desktopCache);
    const bool registered = WriteDesktopEntries(st, D, places) && WriteRegistration(st, D, places);
    // The desktop database tool runs only after every entry and registration succeeded.
    if (registered) runTool(QStringLiteral("update-desktop-database"), places.applications);
    // Also when unfinished: these are the run's to undo.
    InstallManifest made;
    // Made folders and the new cache are recorded even when registration failed, so an uninstall
    // removes them.
    for (const QString& d : missingFolders)
        if (exists(d)) made.folders << d;
    // The cache counts as made only if it did not exist before and its path has no link on the
    // way.
    if (!hadDesktopCache && exists(desktopCache) && LinkOnTheWay(desktopCache).isEmpty()) made.madeCaches << desktopCache;
    st.manifest.merge(made);
    st.note(made);
    result.notWritten = st.notWritten;
    if (!registered) {
        result.error = st.error;
        return result;
    }

    const InstallManifest m = MergedManifest(st, old);
    // The manifest is written before the marker is removed. If this write fails, the marker stays
    // and the run counts as unfinished.
    if (!writeFile(D + QLatin1String(kManifestName), m.toBytes(), kPlain)) {
        result.error = QStringLiteral("写入 ") + D + QLatin1String(kManifestName) + QStringLiteral(" 失败");
        return result;
    }
    markFile.close();
    QFile::remove(markPath);
    st.progress(QString(), 100);
    result.ok = true;
    return result;
}

// Sets Option/Reset in the folder's Options.ini, then starts the program detached in its folder.
// It returns whether the start succeeded, not how the program ran.
bool StartInstalledProgram(const QString& folder, const QString& fileName) {
    const QString D = withSlash(folder);
    IniFile options(D + QStringLiteral("Options.ini"));
    options.writeString(QStringLiteral("Option"), QStringLiteral("Reset"), QStringLiteral("88"));
    QProcess p;
    p.setProgram(D + fileName);
    p.setWorkingDirectory(D);
    // The installed program uses its own folder, whatever a developer's
    // override says.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // SOTRA_HOME is removed from the child's environment so it cannot redirect the program away
    // from its install folder.
    env.remove(QStringLiteral("SOTRA_HOME"));
    p.setProcessEnvironment(env);
    return p.startDetached();
}

// Returns true, after printing the reason to stderr, only when the effective user is root;
// otherwise it prints nothing and returns false.
bool RefuseRoot(const char* program, const QString& why) {
    if (::geteuid() != 0) return false;
    std::fprintf(stderr, "%s: %s\n", program, why.toUtf8().constData());
    return true;
}
