#include "platform/OwnFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kMark = QStringLiteral(".~sotra-");

// Each descriptor is closed when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool ownedByUs(const struct stat& st) {
    return st.st_uid == ::geteuid();
}

// The folder `name` inside `dir`, when it is a real folder of this user.
int openOwnFolderAt(int dir, const QString& name) {
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/')) return -1;
    const int fd =
        ::openat(dir, QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !ownedByUs(st))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The folder that holds the last of `parts` below `base`; -1 when a part
// on the way is missing, a link or not ours.
int openOwnParent(const QString& base, const QStringList& parts) {
    int dir = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (qsizetype i = 0; i + 1 < parts.size() && dir >= 0; ++i) {
        const int next = openOwnFolderAt(dir, parts[i]);
        ::close(dir);
        dir = next;
    }
    return dir;
}

// Calls `f` with the name of every entry of the open folder `dir`.
template <class F>
void forEachEntry(int dir, F&& f) {
    const int copy = ::dup(dir);
    if (copy < 0) return;
    DIR* d = ::fdopendir(copy);
    if (!d) {
        ::close(copy);
        return;
    }
    QList<QByteArray> names;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") names << name;
    }
    ::closedir(d);
    for (const QByteArray& name : names) f(name);
}

}  // namespace

QString OwnTemporaryTemplate(const QString& target) {
    const QFileInfo fi(target);
    const QString name = fi.fileName();
    // A hidden name stays as it is: the temporary of a temporary reads as
    // one of the first target.
    return fi.path() + u'/' + (name.startsWith(u'.') ? name : u'.' + name) + kMark + QStringLiteral("XXXXXX");
}

QString OwnTemporaryTarget(const QString& entry) {
    // After the mark: the writers' own suffixes, a temporary of the
    // temporary (".XXXXXX", marked or not) and volumes (".002").
    static const QRegularExpression ours(QStringLiteral(
        "^\\.(.+?)\\.~sotra-[A-Za-z0-9]{6}(?:\\.(?:~sotra-)?[A-Za-z0-9]{6}|\\.[0-9]{3}){0,3}$"));
    const QRegularExpressionMatch m = ours.match(entry);
    return m.hasMatch() ? m.captured(1) : QString();
}

void RemoveOwnTemporaries(const QString& folder, const std::function<bool(const QString&)>& wanted) {
    const Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) return;
    forEachEntry(dir.fd, [&](const QByteArray& raw) {
        if (!raw.startsWith('.') || !raw.contains("~sotra-")) return;
        const QString target = OwnTemporaryTarget(QFile::decodeName(raw));
        if (target.isEmpty() || (wanted && !wanted(target))) return;
        struct stat st {};
        if (::fstatat(dir.fd, raw.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            !ownedByUs(st))
            return;
        ::unlinkat(dir.fd, raw.constData(), 0);
    });
}

bool ClearOwnFolder(const QString& base, const QStringList& parts) {
    if (parts.isEmpty()) return false;
    const Fd parent(openOwnParent(base, parts));
    if (parent.fd < 0) return false;
    const QByteArray last = QFile::encodeName(parts.last());
    const Fd dir(openOwnFolderAt(parent.fd, parts.last()));
    if (dir.fd < 0) return false;
    forEachEntry(dir.fd, [&](const QByteArray& name) {
        struct stat st {};
        if (::fstatat(dir.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !ownedByUs(st)) return;
        // Plain files, and links as links: unlinkat never follows one.
        if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) ::unlinkat(dir.fd, name.constData(), 0);
    });
    // Fails, as it should, while anything stayed.
    ::unlinkat(parent.fd, last.constData(), AT_REMOVEDIR);
    return true;
}

bool RemoveOwnLink(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    return ::lstat(p.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ownedByUs(st) &&
           ::unlink(p.constData()) == 0;
}
