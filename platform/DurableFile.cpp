#include "platform/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "platform/KillPoints.h"
#include "platform/OwnFiles.h"
#include "platform/PrivateFolder.h"
#include "platform/WriteFailure.h"

namespace {

std::atomic<bool> g_killPoints{false};

// ".<name>.~sotra-XXXXXX" beside the target (OwnTemporaryTemplate).
constexpr int kTempNameExtra = 15;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// The process's umask, read without changing it (umask() itself sets it,
// which would race with files other threads create meanwhile).
mode_t currentUmask() {
    mode_t mask = 022;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return mask;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return mask;
    buf[n] = '\0';
    const QByteArray status(buf, n);
    const qsizetype at = status.indexOf("\nUmask:");
    if (at < 0) return mask;
    bool ok = false;
    const uint m = status.mid(at + 7, status.indexOf('\n', at + 1) - at - 7).trimmed().toUInt(&ok, 8);
    return ok ? mode_t(m & 0777) : mask;
}

// The file a write of `path` replaces: a link is followed to its final file.
QString finalTarget(const QString& path) {
    QFileInfo fi(path);
    int depth = 128;
    while (fi.isSymLink() && --depth > 0) fi.setFile(fi.symLinkTarget());
    return depth > 0 ? fi.filePath() : path;
}

QString randomTag() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i) tag += QLatin1Char(kChars[QRandomGenerator::global()->bounded(62)]);
    return tag;
}

// Makes the rename itself survive a power cut. Best effort: the new file is
// complete and in place whatever this returns.
void syncFolder(const QString& folder) {
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

mode_t modeBits(QFileDevice::Permissions p) {
    static constexpr std::pair<QFileDevice::Permission, mode_t> kBits[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
        {QFileDevice::ReadGroup, 0040}, {QFileDevice::WriteGroup, 0020}, {QFileDevice::ExeGroup, 0010},
        {QFileDevice::ReadOther, 0004}, {QFileDevice::WriteOther, 0002}, {QFileDevice::ExeOther, 0001}};
    mode_t mode = 0;
    for (const auto& [flag, bit] : kBits)
        if (p.testFlag(flag)) mode |= bit;
    return mode;
}

// The mode the finished file takes (see the header).
mode_t finalMode(const QString& target, const DurableOptions& options) {
    struct stat old {};
    mode_t mode = 0;
    if (options.mode)
        mode = modeBits(*options.mode);
    else if (::stat(encoded(target).constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    else
        mode = 0666 & ~currentUmask();
    if (options.ownerWritesOnly) mode &= ~mode_t(022);
    if (IsPrivateFolder(QFileInfo(target).absolutePath())) mode &= 0700;
    return mode;
}

// Renames `temp` to `target` unless something stands there: 0, or the error
// number. A file system without the atomic flag gets a hard link, which
// fails as well when the name is taken.
int renameNoReplace(const QString& temp, const QString& target) {
    const QByteArray from = encoded(temp), to = encoded(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(from.constData(), to.constData()) != 0) return errno;
    ::unlink(from.constData());
    return 0;
}

// Syncs the complete temporary file open at `fd`, gives it its mode, closes
// it and renames it over `target`: 0, or the error number of the failed step
// (the temporary file stays for the caller to remove).
int finishInto(int fd, const QString& temp, const QString& target, const DurableOptions& options) {
    // The bytes reach the disk before the name does: a power cut after the
    // rename never finds the new name over a file cut short.
    if (!options.scratch && ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    if (g_killPoints.load(std::memory_order_relaxed)) KillPoint("a file written aside, not yet renamed in");
    // Opened up only now: until here it is a temporary a later run may remove.
    if (::fchmod(fd, finalMode(target, options)) != 0) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    if (::close(fd) != 0) return errno;
    if (options.newOnly) {
        if (const int e = renameNoReplace(temp, target)) return e;
    } else if (::rename(encoded(temp).constData(), encoded(target).constData()) != 0) {
        return errno;
    }
    if (!options.scratch) syncFolder(QFileInfo(target).absolutePath());
    return 0;
}

}  // namespace

DurableWrite MoveFileDurably(const QString& written, const QString& path, const DurableOptions& options) {
    const QString target = finalTarget(path);
    int e = writeFailsAt(target) ? ENOSPC : 0;
    if (!e) {
        const int fd = ::open(encoded(written).constData(), O_RDONLY | O_CLOEXEC);
        e = fd < 0 ? errno : finishInto(fd, written, target, options);
    }
    if (!e) return {true, {}};
    ::unlink(encoded(written).constData());
    return {false, WriteFailureReason(e)};
}

bool SyncFilesOf(const QString& folder, QString* why) {
    // One sync of the file system covers every file of the folder and its
    // names: measured cheaper in processor time than a sync of each file
    // and then of the folder (the week open: 32 against 41-46 ms).
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    if (!synced && why) *why = folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return synced;
}

QString WhyNoFileCanBeWritten(const QString& folder, const QString& name) {
    if (encoded(name).size() + kTempNameExtra > NAME_MAX) return WriteFailureReason(ENAMETOOLONG);
    const QByteArray probe = encoded(folder + QStringLiteral("/.sotra-probe-%1").arg(::getpid()));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? QString() : WriteFailureReason(errno);
    ::close(fd);
    ::unlink(probe.constData());
    return {};
}

void SetKillPointsInWrites(bool on) {
    g_killPoints.store(on);
}

void RemoveLeftoverTemporaries(const QString& path) {
    const QFileInfo target(path);
    const QString name = target.fileName();
    const QStringView bare = name.startsWith(u'.') ? QStringView(name).sliced(1) : QStringView(name);
    RemoveOwnTemporaries(target.absolutePath(), [&](const QString& of) { return of == bare; });
}

DurableWrite WriteFileDurably(const QString& path, QByteArrayView bytes, const DurableOptions& options) {
    DurableFile f(path, options);
    if (!f.open()) return {false, f.reason()};
    if (!bytes.isEmpty() && f.write(bytes.data(), bytes.size()) != bytes.size()) return {false, f.reason()};
    if (!f.commit()) return {false, f.reason()};
    return {true, {}};
}

DurableFile::DurableFile(const QString& path, const DurableOptions& options) : path_(path), options_(options) {}

DurableFile::~DurableFile() {
    cancel();
}

void DurableFile::fail(int errorNumber) {
    failed_ = true;
    reason_ = WriteFailureReason(errorNumber);
    setErrorString(reason_);
}

bool DurableFile::open(OpenMode mode) {
    if (isOpen() || (mode & ~(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) ||
        !(mode & QIODevice::WriteOnly)) {
        reason_ = WriteFailureReason(EINVAL);
        return false;
    }
    failed_ = false;
    written_ = 0;
    reason_.clear();
    target_ = options_.newOnly ? path_ : finalTarget(path_);
    const QFileInfo fi(target_);
    seamFull_ = writeFailsAt(target_);
    if (!seamFull_) {
        if (fi.isDir()) {
            fail(EISDIR);
            return false;
        }
        if (options_.newOnly && (fi.exists() || fi.isSymLink())) {
            fail(EEXIST);
            return false;
        }
        // Like any editor: a file its owner made read-only is not replaced.
        if (fi.exists() && ::access(encoded(target_).constData(), W_OK) != 0) {
            fail(errno);
            return false;
        }
        const QByteArray name = encoded(fi.fileName());
        if (name.isEmpty() || name.size() + kTempNameExtra > NAME_MAX) {
            fail(name.isEmpty() ? ENOENT : ENAMETOOLONG);
            return false;
        }
        // Made 0600 and opened up only once complete (commit).
        for (int tries = 0; fd_ < 0 && tries < 64; ++tries) {
            temp_ = OwnTemporaryTemplate(fi.absoluteFilePath()).chopped(6) + randomTag();
            fd_ = ::open(encoded(temp_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) {
            temp_.clear();
            fail(errno);
            return false;
        }
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 DurableFile::writeData(const char* data, qint64 len) {
    if (failed_) return -1;
    if (seamFull_) {
        fail(ENOSPC);
        return -1;
    }
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = ::write(fd_, data + done, size_t(len - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return -1;
        }
        if (n == 0) {
            fail(ENOSPC);
            return -1;
        }
        done += n;
    }
    written_ += done;
    return done;
}

bool DurableFile::commit() {
    if (!isOpen()) {
        if (reason_.isEmpty()) reason_ = WriteFailureReason(EBADF);
        return false;
    }
    if (seamFull_ && !failed_) fail(ENOSPC);
    if (failed_) {
        cancel();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (const int e = finishInto(fd, temp_, target_, options_)) {
        fail(e);
        cancel();
        return false;
    }
    temp_.clear();
    QIODevice::close();
    return true;
}

void DurableFile::cancel() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(encoded(temp_).constData());
    temp_.clear();
    if (isOpen()) QIODevice::close();
}

void DurableFile::close() {
    cancel();
}
