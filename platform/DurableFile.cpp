#include "platform/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "platform/PrivateFolder.h"
#include "platform/WriteFailure.h"

namespace {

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

}  // namespace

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
    reason_.clear();
    target_ = finalTarget(path_);
    const QFileInfo fi(target_);
    seamFull_ = writeFailsAt(target_);
    if (!seamFull_) {
        if (fi.isDir()) {
            fail(EISDIR);
            return false;
        }
        // Like any editor: a file its owner made read-only is not replaced.
        if (fi.exists() && ::access(encoded(target_).constData(), W_OK) != 0) {
            fail(errno);
            return false;
        }
        const QByteArray name = encoded(fi.fileName());
        if (name.isEmpty() || name.size() + 8 > NAME_MAX) {
            fail(name.isEmpty() ? ENOENT : ENAMETOOLONG);
            return false;
        }
        // Made 0600 and opened up only once complete (commit).
        for (int tries = 0; fd_ < 0 && tries < 64; ++tries) {
            temp_ = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + u'.' + randomTag();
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
    struct stat old {};
    mode_t mode = 0;
    if (::stat(encoded(target_).constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    else
        mode = 0666 & ~currentUmask();
    if (options_.ownerWritesOnly) mode &= ~mode_t(022);
    const QString folder = QFileInfo(target_).absolutePath();
    if (IsPrivateFolder(folder)) mode &= 0600;
    // The bytes reach the disk before the name does: a power cut after the
    // rename never finds the new name over a file cut short.
    if ((!options_.scratch && ::fsync(fd_) != 0) || ::fchmod(fd_, mode) != 0) {
        fail(errno);
        cancel();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        fail(errno);
        cancel();
        return false;
    }
    if (::rename(encoded(temp_).constData(), encoded(target_).constData()) != 0) {
        fail(errno);
        cancel();
        return false;
    }
    temp_.clear();
    QIODevice::close();
    if (!options_.scratch) syncFolder(folder);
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
