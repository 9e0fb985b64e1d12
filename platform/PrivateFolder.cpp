#include "platform/PrivateFolder.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/WriteFailure.h"

namespace {

bool lstatOf(const QString& path, struct stat& st) {
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool ownDir(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

bool IsPrivateFolder(const QString& path) {
    struct stat st {};
    return lstatOf(path, st) && ownDir(st) && (st.st_mode & 077) == 0;
}

bool MakePrivateFolder(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (!lstatOf(path, st)) {
        if (writeFailsAt(path)) return false;
        // mkdir applies the umask, which may only take bits away from 0700.
        if (::mkdir(p.constData(), 0700) != 0) return false;
        return true;
    }
    if (!S_ISDIR(st.st_mode)) return false;
    // Someone else's folder is left as it is; it still serves.
    if (ownDir(st) && (st.st_mode & 077) != 0) ::chmod(p.constData(), st.st_mode & 0700);
    return true;
}

void MatchFolderPrivacy(const QString& filePath) {
    if (!IsPrivateFolder(QFileInfo(filePath).absolutePath())) return;
    struct stat st {};
    if (!lstatOf(filePath, st) || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
    if ((st.st_mode & 077) != 0) ::chmod(QFile::encodeName(filePath).constData(), st.st_mode & 0600);
}

void ClosePrivateFolderFiles(const QString& folder) {
    if (!IsPrivateFolder(folder)) return;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        MatchFolderPrivacy(dir.filePath(name));
}

bool MakeOwnerWritableFolders(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    struct stat st {};
    // An existing folder is the user's to set; a link to a folder still serves.
    if (lstatOf(clean, st)) return QFileInfo(clean).isDir();
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !QFileInfo(parent).isDir() && !MakeOwnerWritableFolders(parent)) return false;
    // mkdir applies the umask, which may only take bits away from 0755.
    return ::mkdir(QFile::encodeName(clean).constData(), 0755) == 0 || QFileInfo(clean).isDir();
}

void DropOthersWrite(int fd) {
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 022) != 0) ::fchmod(fd, st.st_mode & 07755);
}

void DropOthersWrite(const QString& filePath) {
    struct stat st {};
    if (!lstatOf(filePath, st) || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
    if ((st.st_mode & 022) != 0) ::chmod(QFile::encodeName(filePath).constData(), st.st_mode & 07755);
}

bool IsLink(const QString& path) {
    struct stat st {};
    return lstatOf(path, st) && S_ISLNK(st.st_mode);
}

QString LinkOnTheWay(const QString& path, const QString& base) {
    auto below = [](const QString& p, const QString& b) { return !b.isEmpty() && p.startsWith(b + u'/'); };
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString p = QDir::cleanPath(path);
    const QString from = QDir::cleanPath(base);
    QString dir = below(p, home) ? home : below(p, from) ? from : QFileInfo(p).path();
    for (const QString& part : p.mid(dir.size() + 1).split(u'/', Qt::SkipEmptyParts)) {
        dir += u'/' + part;
        if (IsLink(dir)) return dir;
    }
    return {};
}

bool MoveScratchFileOver(const QString& from, const QString& to) {
    // One rename: the old file stays in place until the new one replaces it,
    // so a kill at any point leaves one or the other, never neither.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) return false;
    // A scratch file made with the process's umask becomes the user's alone.
    MatchFolderPrivacy(to);
    return true;
}
