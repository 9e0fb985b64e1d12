#include "installer/Uninstallation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <utility>

#include "core/Unit_Pub_files.h"
#include "installer/Installation.h"
#include "installer/SetupFiles.h"
#include "platform/BoundedFile.h"
#include "platform/IniFile.h"
#include "platform/PrivateFolder.h"
#include "platform/Prompter.h"
#include "platform/RegistryStore.h"
#include "platform/WriteFailure.h"

namespace {
QByteArray native(const QString& p) {
    return QFile::encodeName(p);
}

// An open folder, closed when it goes.
class OpenFolder {
public:
    OpenFolder() = default;
    explicit OpenFolder(int fd) : fd_(fd) {}
    OpenFolder(OpenFolder&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    OpenFolder& operator=(OpenFolder&& o) noexcept {
        if (this != &o) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    ~OpenFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

enum class Kind { Missing, Link, Folder, File };

Kind kindAt(int dirFd, const QString& name) {
    struct stat st {};
    if (::fstatat(dirFd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Missing;
    if (S_ISLNK(st.st_mode)) return Kind::Link;
    return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::File;
}

// The folder `rel` below the open folder `from`, opened one part at a time
// and never through a link: none when a part is missing, no folder or a link.
OpenFolder openBelow(int from, const QString& rel) {
    OpenFolder cur(::fcntl(from, F_DUPFD_CLOEXEC, 0));
    for (const QString& part : rel.split(u'/', Qt::SkipEmptyParts)) {
        if (!cur) break;
        cur = OpenFolder(::openat(cur.fd(), native(part).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return cur;
}

// An absolute folder, opened without following a link below the home folder
// (below its own parent when it lies elsewhere).
OpenFolder openFolderNoLinks(const QString& folder) {
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString f = QDir::cleanPath(folder);
    const QString base = f.startsWith(home + u'/') ? home : QFileInfo(f).path();
    const OpenFolder root(::open(native(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root) return {};
    return openBelow(root.fd(), f.mid(base.size() + 1));
}

QStringList entriesOf(int dirFd) {
    QStringList names;
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) ::close(fd);
        return names;
    }
    while (dirent* e = ::readdir(d)) {
        const QByteArray n(e->d_name);
        if (n != "." && n != "..") names << QFile::decodeName(n);
    }
    ::closedir(d);
    names.sort();
    return names;
}

QString folderOf(const QString& rel) {
    return rel.contains(u'/') ? rel.section(u'/', 0, -2) : QString();
}

// Removals by an open folder and a name, so no link on the way is followed;
// a link is removed as a link. What cannot be removed is said and noted.
struct Remover {
    QStringList failed;

    bool removeFile(int dirFd, const QString& name, const QString& shown) {
        if (!writeFailsAt(shown) && (::unlinkat(dirFd, native(name).constData(), 0) == 0 || errno == ENOENT))
            return true;
        failed << shown;
        prompter().error(QStringLiteral("软件卸载"), QStringLiteral("删除 ") + shown + QStringLiteral(" 文件失败!"));
        return false;
    }

    // Empties one of the program's scratch folders the way the program's own
    // clean-up does: this user's plain files, and links as links; the folder
    // is entered only when it is a real folder of this user, sub-folders and
    // other owners' files stay (and with them the folder).
    void clearOwnFolder(int dirFd, const QString& rel, const QString& shown) {
        const OpenFolder dir = openBelow(dirFd, rel);
        struct stat st {};
        if (!dir || ::fstat(dir.fd(), &st) != 0 || st.st_uid != ::geteuid()) return;
        for (const QString& n : entriesOf(dir.fd())) {
            struct stat e {};
            if (::fstatat(dir.fd(), native(n).constData(), &e, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(e.st_mode) ||
                e.st_uid != ::geteuid())
                continue;
            removeFile(dir.fd(), n, shown + u'/' + n);
        }
        if (const OpenFolder parent = openBelow(dirFd, folderOf(rel)))
            ::unlinkat(parent.fd(), native(rel.section(u'/', -1)).constData(), AT_REMOVEDIR);
    }

    // Removes the plain file `name` when it still holds what was recorded.
    bool removeIfUnchanged(int dirFd, const QString& name, const QString& shown, const ManifestFile& recorded) {
        const int fd = ::openat(dirFd, native(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        const auto now = DescribeOpenFile(fd, shown, recorded.path);
        ::close(fd);
        return now && DescriptionMatches(*now, recorded) && removeFile(dirFd, name, shown);
    }
};

// Files and links below an open folder, relative; links are not entered.
void listBelow(int dirFd, const QString& prefix, QStringList& files, QStringList& links) {
    for (const QString& n : entriesOf(dirFd)) {
        switch (kindAt(dirFd, n)) {
            case Kind::Link:
                links << prefix + n;
                break;
            case Kind::Folder:
                if (const OpenFolder sub = openBelow(dirFd, n)) listBelow(sub.fd(), prefix + n + u'/', files, links);
                break;
            case Kind::File:
                files << prefix + n;
                break;
            case Kind::Missing:
                break;
        }
    }
}

void runTool(const QString& tool, const QString& folder) {
    if (!DesktopToolsRun()) return;
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty() || !QFileInfo(folder).isDir()) return;
    QProcess p;
    p.start(exe, {folder});
    p.waitForFinished(20000);
}
}  // namespace

QStringList ScratchFolders() {
    // Sub-folders before their folder.
    return {QStringLiteral("Working"),       QStringLiteral("Temp_"),         QStringLiteral("UpDate/Skins"),
            QStringLiteral("UpDate/Backup"), QStringLiteral("UpDate/UpTemp"), QStringLiteral("UpDate")};
}

QStringList ScratchFiles() {
    return {QStringLiteral("SdbFile/ListCx.dat")};
}

QStringList ProgramRegistryKeys() {
    return {QStringLiteral("Software\\MELVO\\Shell\\Edition"), QStringLiteral("Software\\MELVO\\Shell\\OpenFileList1"),
            QStringLiteral("Software\\MELVO\\Shell\\OpenFileList2")};
}

namespace {

// The installed files, as the script lists them, while they hold what was
// installed. Returns the folders the script names, to go when left empty.
QStringList removeInstalledFiles(const OpenFolder& root, const QString& P, const QList<ScriptLine>& lines,
                                 const InstallManifest& manifest, Remover& remover,
                                 const std::function<void(const QString&, int)>& progress) {
    QStringList folders;
    for (int i = 0; i < lines.size(); ++i) {
        const QString rel = ConfinedPath(lines[i].path);
        if (rel.isEmpty()) continue;
        for (QString sub = folderOf(rel); !sub.isEmpty(); sub = folderOf(sub))
            if (!folders.contains(sub)) folders << sub;
        const ManifestFile* m = manifest.find(rel);
        // Script and settings go with the records, last.
        if (!m || rel == QLatin1String(kScriptName) || rel == QLatin1String(kSetupIniName)) continue;
        const OpenFolder dir = openBelow(root.fd(), folderOf(rel));
        if (dir && remover.removeIfUnchanged(dir.fd(), rel.section(u'/', -1), P + rel, *m)) {
            progress(QStringLiteral("删除文件: ") + rel, i + 5);
            WaitMs(50);
        }
    }
    return folders;
}

// The program's scratch folders and files (only in a folder that was the
// installation's own), then every folder left empty.
void removeScratchAndEmptyFolders(const OpenFolder& root, const QString& P, QStringList folders, bool ownFolder,
                                  Remover& remover) {
    if (ownFolder)
        for (const QString& s : ScratchFolders()) remover.clearOwnFolder(root.fd(), s, P + s);
    for (const QString& s : ScratchFiles())
        if (const OpenFolder dir = openBelow(root.fd(), folderOf(s)); dir && kindAt(dir.fd(), s.section(u'/', -1)) == Kind::File)
            remover.removeFile(dir.fd(), s.section(u'/', -1), P + s);
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
    for (const QString& f : std::as_const(folders))
        if (const OpenFolder parent = openBelow(root.fd(), folderOf(f)))
            ::unlinkat(parent.fd(), native(f.section(u'/', -1)).constData(), AT_REMOVEDIR);
}

// The shared registrations (registry values, menus, desktop link, file type)
// are this installation's while the registry names its folder as the
// installed one (or names none): a later installation elsewhere took them over.
bool registeredHere(const QString& P) {
    const QString path = RegistryStore().readString(kPathKey, QStringLiteral("Path")).value_or(QString());
    return path.isEmpty() || QDir::cleanPath(path) == QDir::cleanPath(P);
}

// Registry values the installer wrote, while they hold what it wrote, and
// the keys the program keeps for itself.
void clearRegistry(const InstallManifest& manifest, const QString& P, Remover& remover) {
    RegistryStore reg;
    QStringList keys;
    for (const ManifestValue& v : manifest.values) {
        if (reg.readString(v.key, v.name) == std::optional<QString>(v.value)) reg.deleteValue(v.key, v.name);
        if (!keys.contains(v.key, Qt::CaseInsensitive)) keys << v.key;
    }
    // The program writes its folder at each start, in its own spelling.
    const QString path = reg.readString(kPathKey, QStringLiteral("Path")).value_or(QString());
    if (!path.isEmpty() && QDir::cleanPath(path) == QDir::cleanPath(P)) reg.deleteValue(kPathKey, QStringLiteral("Path"));
    for (const QString& k : ProgramRegistryKeys()) reg.deleteKey(k);
    for (const QString& k : std::as_const(keys))
        if (reg.keyExists(k) && reg.valueNames(k).isEmpty()) reg.deleteKey(k);
    // An empty store goes, and the program's settings folder when nothing is left in it.
    const QFileInfo store(reg.filePath());
    if (IniFile(reg.filePath()).sections().isEmpty())
        if (const OpenFolder dir = openFolderNoLinks(store.path());
            dir && kindAt(dir.fd(), store.fileName()) == Kind::File && remover.removeFile(dir.fd(), store.fileName(), reg.filePath()))
            if (const OpenFolder parent = openFolderNoLinks(QFileInfo(store.path()).path()))
                ::unlinkat(parent.fd(), native(QFileInfo(store.path()).fileName()).constData(), AT_REMOVEDIR);
}

// Desktop link, menu group and file type: only the installer's own files,
// by their fixed names, while they hold what it wrote. What stays is named
// with why.
QStringList removeDesktopFiles(const InstallManifest& manifest, const QStringList& own, bool ours, Remover& remover) {
    QStringList kept;
    for (const ManifestFile& f : manifest.files) {
        if (!QDir::isAbsolutePath(f.path) || !own.contains(f.path)) continue;
        const QString folder = QFileInfo(f.path).path(), name = QFileInfo(f.path).fileName();
        const OpenFolder dir = openFolderNoLinks(folder);
        if (!dir) {
            if (!LinkOnTheWay(folder).isEmpty())
                kept << f.path + QStringLiteral("（所在文件夹是链接，未跟随）");
            continue;
        }
        if (kindAt(dir.fd(), name) == Kind::Missing) continue;
        if (!ours)
            kept << f.path + QStringLiteral("（属于后来安装的另一份Sotra）");
        else if (!remover.removeIfUnchanged(dir.fd(), name, f.path, f) && kindAt(dir.fd(), name) != Kind::Missing &&
                 !remover.failed.contains(f.path))
            kept << f.path + QStringLiteral("（安装后已被修改）");
    }
    return kept;
}

// The caches update-mime-database makes from the packages.
bool isMimeCache(const QString& name) {
    static const QStringList caches = {"aliases", "generic-icons", "globs",   "globs2",  "icons",        "magic",
                                       "mime.cache", "subclasses", "treemagic", "types", "version", "XMLnamespaces"};
    return caches.contains(name);
}

// The mime folder the installation made, when nothing but the caches made
// from its own package is left in it (no other package, no file of the
// user's): those caches, then the folder.
bool removeMadeMimeFolder(const QString& mime, Remover& remover) {
    const OpenFolder dir = openFolderNoLinks(mime);
    if (!dir) return false;
    const QString type = MimeTypeOf(QStringLiteral("Software\\MELVO"), QStringLiteral(".Dtx"));
    const QString media = type.section(u'/', 0, 0), own = type.section(u'/', 1) + QStringLiteral(".xml");
    const OpenFolder mediaDir = openBelow(dir.fd(), media);
    const OpenFolder packages = openBelow(dir.fd(), QStringLiteral("packages"));
    for (const QString& n : entriesOf(dir.fd())) {
        const Kind k = kindAt(dir.fd(), n);
        const bool generated =
            (k == Kind::File && isMimeCache(n)) ||
            (k == Kind::Folder && n == u"packages" && packages && entriesOf(packages.fd()).isEmpty()) ||
            (k == Kind::Folder && n == media && mediaDir && entriesOf(mediaDir.fd()) == QStringList{own} &&
             kindAt(mediaDir.fd(), own) == Kind::File);
        if (!generated) return false;
    }
    if (mediaDir && kindAt(mediaDir.fd(), own) == Kind::File) remover.removeFile(mediaDir.fd(), own, mime + u'/' + media + u'/' + own);
    for (const QString& n : entriesOf(dir.fd()))
        if (kindAt(dir.fd(), n) == Kind::File) remover.removeFile(dir.fd(), n, mime + u'/' + n);
        else ::unlinkat(dir.fd(), native(n).constData(), AT_REMOVEDIR);
    return true;
}

// The folders the installation made for them go when nothing else is in
// them; the caches the desktop tools keep there are made from those files,
// and a cache the installation's files brought about goes with them.
void removeMadeDesktopFolders(const InstallManifest& manifest, const DesktopPlaces& places, Remover& remover) {
    const QStringList mayMake = places.folders(false);
    QStringList made;
    for (const QString& d : manifest.folders)
        if (mayMake.contains(d)) made << d;
    const QString mime = QFileInfo(places.mimePackages).path();
    if (!(made.contains(mime) && removeMadeMimeFolder(mime, remover)))
        runTool(QStringLiteral("update-mime-database"), mime);
    runTool(QStringLiteral("update-desktop-database"), places.applications);
    QStringList caches = manifest.madeCaches;
    if (made.contains(places.applications)) caches << places.applications + QStringLiteral("/mimeinfo.cache");
    for (const QString& c : std::as_const(caches))
        if (c == places.applications + QStringLiteral("/mimeinfo.cache"))
            if (const OpenFolder apps = openFolderNoLinks(places.applications);
                apps && kindAt(apps.fd(), QStringLiteral("mimeinfo.cache")) == Kind::File)
                remover.removeFile(apps.fd(), QStringLiteral("mimeinfo.cache"), c);
    std::sort(made.begin(), made.end(), [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
    for (const QString& d : std::as_const(made))
        if (const OpenFolder parent = openFolderNoLinks(QFileInfo(d).path()))
            ::unlinkat(parent.fd(), native(QFileInfo(d).fileName()).constData(), AT_REMOVEDIR);
}

void removeOwnRecords(const OpenFolder& root, const QString& P, const InstallManifest& manifest, Remover& remover) {
    for (const char* name : {kScriptName, kSetupIniName})
        if (const ManifestFile* f = manifest.find(QLatin1String(name)))
            remover.removeIfUnchanged(root.fd(), QLatin1String(name), P + QLatin1String(name), *f);
    for (const char* own : {kManifestName, kPartialMarkName})
        if (kindAt(root.fd(), QLatin1String(own)) == Kind::File)
            remover.removeFile(root.fd(), QLatin1String(own), P + QLatin1String(own));
}

}  // namespace

UninstallResult UninstallRun::run(const QString& folder) {
    UninstallResult result;
    const QString P = QDir::cleanPath(folder) + u'/';
    const std::function<void(const QString&, int)> progress = [this](const QString& s, int pct) {
        if (OnProgress) OnProgress(s, qBound(0, pct, 100));
    };
    progress(QStringLiteral("删除文件..."), 0);
    const BoundedRead script = ReadFileBounded(P + QLatin1String(kScriptName), 1 << 20);
    if (script.status != BoundedReadStatus::Ok) return result;
    // The folder the user chose; below it nothing is followed.
    const OpenFolder root(::open(native(QDir::cleanPath(folder)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root) return result;
    result.ran = true;
    const InstallManifest manifest = ReadInstalledRecords(P);
    // The files outside that may be ours, named before Setup.ini goes.
    const QStringList own = DesktopPlaces::current().ownFiles(
        IniFile(P + QLatin1String(kSetupIniName)).readString(QStringLiteral("Form"), QStringLiteral("desKtopLink")));
    Remover remover;
    const bool ours = registeredHere(P);

    const QList<ScriptLine> lines = ReadInstallScript(script.bytes);
    const QStringList folders = removeInstalledFiles(root, P, lines, manifest, remover, progress);
    progress(QStringLiteral("删除文件夹"), qMin(int(lines.size()) + 5, 89));
    removeScratchAndEmptyFolders(root, P, folders, manifest.ownFolder, remover);
    progress(QStringLiteral("清除注册表信息..."), 90);
    WaitMs(50);
    if (ours) clearRegistry(manifest, P, remover);
    progress(QStringLiteral("删除桌面程序图标..."), 93);
    WaitMs(100);
    const DesktopPlaces places = DesktopPlaces::current();
    result.keptOutside = removeDesktopFiles(manifest, own, ours, remover);
    progress(QStringLiteral("删除菜单中的程序群组..."), 95);
    WaitMs(100);
    removeMadeDesktopFolders(manifest, places, remover);

    // Our own records last, and only when everything went: otherwise they
    // let a second uninstall (or a repair) know what is still ours. The
    // folder goes when nothing else is left.
    progress(QStringLiteral("删除文件夹"), 98);
    if (remover.failed.isEmpty()) removeOwnRecords(root, P, manifest, remover);
    listBelow(root.fd(), QString(), result.kept, result.links);
    result.failed = remover.failed;
    // Not the user's: what failed is said apart, the records are ours.
    result.kept.removeIf([&](const QString& rel) {
        return result.failed.contains(P + rel) || rel == QLatin1String(kManifestName) ||
               rel == QLatin1String(kPartialMarkName) || rel == QLatin1String(kScriptName) ||
               rel == QLatin1String(kSetupIniName);
    });
    ::rmdir(native(QDir::cleanPath(folder)).constData());
    progress(QString(), 100);
    return result;
}
