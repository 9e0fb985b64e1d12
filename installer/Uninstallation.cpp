#include "installer/Uninstallation.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "core/Unit_Pub_files.h"
#include "installer/Installation.h"
#include "installer/SetupFiles.h"
#include "platform/BoundedFile.h"
#include "platform/RegistryStore.h"

namespace {
QByteArray native(const QString& p) {
    return QFile::encodeName(p);
}

// Removes a folder and what it holds; links inside are removed as links,
// their targets untouched.
void removeTree(const QString& path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(native(path).constData());
        return;
    }
    if (DIR* d = ::opendir(native(path).constData())) {
        QStringList names;
        while (dirent* e = ::readdir(d)) {
            const QByteArray n(e->d_name);
            if (n != "." && n != "..") names << QFile::decodeName(n);
        }
        ::closedir(d);
        for (const QString& n : names) removeTree(path + u'/' + n);
    }
    ::rmdir(native(path).constData());
}

// Files below `root`, relative, without entering linked folders.
QStringList filesBelow(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next().mid(root.size());
    out.sort();
    return out;
}

void runTool(const QString& tool, const QString& folder) {
    if (qEnvironmentVariableIsSet("SOTRA_TESTING")) return;
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty() || !QFileInfo(folder).isDir()) return;
    QProcess p;
    p.start(exe, {folder});
    p.waitForFinished(20000);
}
}  // namespace

QStringList ScratchFolders() {
    return {QStringLiteral("Working"), QStringLiteral("Temp_"), QStringLiteral("Temps"), QStringLiteral("UpDate")};
}

UninstallResult UninstallRun::run(const QString& folder) {
    UninstallResult result;
    const QString P = folder.endsWith(u'/') ? folder : folder + u'/';
    auto progress = [&](const QString& s, int pct) {
        if (OnProgress) OnProgress(s, qBound(0, pct, 100));
    };
    progress(QStringLiteral("删除文件..."), 0);
    const BoundedRead script = ReadFileBounded(P + QLatin1String(kScriptName), 1 << 20);
    if (script.status != BoundedReadStatus::Ok) return result;
    result.ran = true;
    const BoundedRead manifestFile = ReadFileBounded(P + QLatin1String(kManifestName), 16 << 20);
    // Without a manifest nothing is known to be ours and unchanged.
    const InstallManifest manifest = manifestFile.status == BoundedReadStatus::Ok
                                         ? InstallManifest::parse(manifestFile.bytes).value_or(InstallManifest{})
                                         : InstallManifest{};

    // The installed files, as the script lists them.
    const QList<ScriptLine> lines = ReadInstallScript(script.bytes);
    QStringList folders;
    for (int i = 0; i < lines.size(); ++i) {
        const QString rel = ConfinedPath(lines[i].path);
        if (rel.isEmpty()) continue;
        for (QString sub = rel.section(u'/', 0, -2); !sub.isEmpty(); sub = sub.section(u'/', 0, -2)) {
            if (!folders.contains(sub)) folders << sub;
            if (!sub.contains(u'/')) break;
        }
        const ManifestFile* m = manifest.find(rel);
        if (m && FileMatches(P + rel, *m)) {
            progress(QStringLiteral("删除文件: ") + rel, i + 5);
            QFile::remove(P + rel);
            WaitMs(50);
        }
    }

    // The program's scratch folders, then every folder left empty.
    progress(QStringLiteral("删除文件夹"), qMin(int(lines.size()) + 5, 89));
    for (const QString& s : ScratchFolders()) removeTree(P + s);
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
    for (const QString& f : std::as_const(folders)) ::rmdir(native(P + f).constData());

    // Registry values the installer wrote, while they hold what it wrote.
    progress(QStringLiteral("清除注册表信息..."), 90);
    WaitMs(50);
    RegistryStore reg;
    QStringList keys;
    for (const ManifestValue& v : manifest.values) {
        if (reg.readString(v.key, v.name) == std::optional<QString>(v.value)) reg.deleteValue(v.key, v.name);
        if (!keys.contains(v.key, Qt::CaseInsensitive)) keys << v.key;
    }
    for (const QString& k : std::as_const(keys))
        if (reg.keyExists(k) && reg.valueNames(k).isEmpty()) reg.deleteKey(k);

    // Desktop link, menu group and file type: only files in their own
    // places that still hold what the installer wrote.
    progress(QStringLiteral("删除桌面程序图标..."), 93);
    WaitMs(100);
    const DesktopPlaces places = DesktopPlaces::current();
    for (const ManifestFile& f : manifest.files)
        if (QDir::isAbsolutePath(f.path) && places.holds(f.path) && FileMatches(f.path, f)) QFile::remove(f.path);
    progress(QStringLiteral("删除菜单中的程序群组..."), 95);
    WaitMs(100);
    runTool(QStringLiteral("update-desktop-database"), places.applications);
    runTool(QStringLiteral("update-mime-database"), QFileInfo(places.mimePackages).path());

    // Our own records last; the folder goes when nothing else is left.
    progress(QStringLiteral("删除文件夹"), 98);
    QFile::remove(P + QLatin1String(kManifestName));
    QFile::remove(P + QLatin1String(kPartialMarkName));
    result.kept = filesBelow(P);
    ::rmdir(native(P).constData());
    progress(QString(), 100);
    return result;
}
