#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include "platform/IniFile.h"
#include "platform/PrivateFolder.h"

namespace {
// Requests are single lines over the socket.
constexpr char kRaiseRequest[] = "raise";
constexpr char kCloseRequest[] = "close";
// The answer to a close the user refused (the program stays).
constexpr char kCloseRefused[] = "kept";
constexpr int kConnectWaitMs = 1000;

// The socket address of a path; false when the path does not fit.
bool socketAddress(const QString& path, sockaddr_un& addr) {
    const QByteArray p = QFile::encodeName(path);
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (p.isEmpty() || size_t(p.size()) >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    return true;
}

// Sends one request line to the instance listening at path; waits at most
// kConnectWaitMs for the connection and the write. The connected socket, or
// -1 when the request could not be sent.
int sendRequestOn(const QString& path, const char* request) {
    sockaddr_un addr;
    if (!socketAddress(path, addr)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    if (rc < 0 && (errno == EINPROGRESS || errno == EAGAIN)) {
        pollfd p{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        rc = ::poll(&p, 1, kConnectWaitMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
                     err == 0
                 ? 0
                 : -1;
    }
    bool sent = false;
    if (rc == 0) {
        const QByteArray line = QByteArray(request) + '\n';
        pollfd p{fd, POLLOUT, 0};
        sent = ::poll(&p, 1, kConnectWaitMs) == 1 &&
               ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) == line.size();
    }
    if (!sent) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendRequest(const QString& path, const char* request) {
    const int fd = sendRequestOn(path, request);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}
}  // namespace

SingleInstance::SingleInstance(QObject* parent) : SingleInstance(defaultLockPath(), parent) {}

SingleInstance::SingleInstance(const QString& lockPath, QObject* parent)
    : QObject(parent), lockPath_(lockPath), serverName_(serverNameFor(lockPath)) {}

SingleInstance::~SingleInstance() {
    DoneRunOnce();
}

QString SingleInstance::defaultLockPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).absoluteFilePath(QStringLiteral("Sotra/Sotra.lock"));
}

QString SingleInstance::runtimeFolderFor(const QString& lockPath) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime)) return QDir(runtime).absolutePath();
    const QFileInfo lock(lockPath);
    const QString own = lock.absolutePath() + QStringLiteral("/run");
    QDir().mkpath(lock.absolutePath());
    if (MakePrivateFolder(own) && IsPrivateFolder(own)) return own;
    return {};
}

QString SingleInstance::serverNameFor(const QString& lockPath) {
    const QString folder = runtimeFolderFor(lockPath);
    if (folder.isEmpty()) return {};
    // One socket per lock file: tests and the installer may use other locks.
    const QByteArray key = QFileInfo(lockPath).absoluteFilePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20);
    return folder + QStringLiteral("/sotra-") + QString::fromLatin1(hash) + QStringLiteral(".sock");
}

void SingleInstance::InitRunOnce(const QString& optionsIniPath) {
    const IniFile ini(optionsIniPath);
    handOver_ = ini.readString(QStringLiteral("Option"), QStringLiteral("Reset")) == QLatin1String("88");
}

SingleInstance::State SingleInstance::state() const {
    if (off_) return State::Off;
    return held_ ? State::Held : State::Free;
}

bool SingleInstance::CheckPreviousInstance() {
    if (off_ || held_) return false;
    Lock lock = takeLock();
    if (lock == Lock::Busy && handOver_) {
        // The instance that handed over is still ending: its lock goes with it.
        const QDeadlineTimer deadline(handOverWaitMs);
        while (lock == Lock::Busy && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
            lock = takeLock();
        }
    }
    if (lock != Lock::Busy) return false;
    if (!serverName_.isEmpty()) sendRequest(serverName_, kRaiseRequest);
    return true;
}

bool SingleInstance::TryHold() {
    if (off_ || held_) return true;
    return takeLock() != Lock::Busy;
}

bool SingleInstance::RequestClose() {
    if (closeFd_ >= 0) ::close(closeFd_);
    // The connection stays open for the answer.
    closeFd_ = serverName_.isEmpty() ? -1 : sendRequestOn(serverName_, kCloseRequest);
    return closeFd_ >= 0;
}

void SingleInstance::WithdrawClose() {
    if (closeFd_ >= 0) ::close(closeFd_);
    closeFd_ = -1;
}

bool SingleInstance::CloseRefused() {
    if (closeFd_ < 0) return false;
    char buf[16];
    const ssize_t n = ::recv(closeFd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    // An answer, or the holder's end of the connection.
    ::close(closeFd_);
    closeFd_ = -1;
    return n > 0 && QByteArray(buf, int(n)).startsWith(kCloseRefused);
}

void SingleInstance::AnswerCloseRefused() {
    const QByteArray line = QByteArray(kCloseRefused) + '\n';
    for (const int fd : std::as_const(closeAskers_))
        ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    closeAskers_.clear();
}

SingleInstance::Lock SingleInstance::takeLock() {
    QDir().mkpath(QFileInfo(lockPath_).absolutePath());
    // An flock rather than a lock file with the owner's process id: the
    // system drops it when the holder ends, and taking it writes nothing, so
    // start-up does not wait for the disk (a lock file is synced).
    const int fd = ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Lock::Impossible;  // run unguarded
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = fd;
        held_ = true;
        // We hold the lock, so a socket file left behind is a crashed
        // instance's and may go. Without a socket the guard still
        // excludes; only raising the first window is lost.
        listen();
        return Lock::Taken;
    }
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? Lock::Busy : Lock::Impossible;
}

bool SingleInstance::listen() {
    sockaddr_un addr, bound;
    if (serverName_.isEmpty() || !socketAddress(serverName_, addr)) return false;
    // Bound under a name of its own and renamed in once it listens: a later
    // start that finds the name finds the holder listening behind it, never
    // a socket not yet listening (its request would be refused).
    const bool aside = socketAddress(serverName_ + QStringLiteral(".%1").arg(::getpid()), bound);
    if (!aside) bound = addr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    ::unlink(bound.sun_path);
    // Only this user may connect (the folder is private as well).
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
        ::chmod(bound.sun_path, 0600) != 0 || ::listen(fd, 8) != 0 ||
        (aside && ::rename(bound.sun_path, addr.sun_path) != 0)) {
        ::unlink(bound.sun_path);
        ::close(fd);
        return false;
    }
    serverFd_ = fd;
    server_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(server_, &QSocketNotifier::activated, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::onNewConnection() {
    for (;;) {
        const int client = ::accept4(serverFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) return;
        // The request is one short line; a caller that sends nothing is
        // dropped when it closes.
        auto* notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
        auto received = std::make_shared<QByteArray>();
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, client, received] {
            char buf[64];
            for (;;) {
                const ssize_t n = ::recv(client, buf, sizeof buf, 0);
                if (n > 0) {
                    if (received->size() < 256) received->append(buf, n);
                    for (qsizetype end = received->indexOf('\n'); end >= 0; end = received->indexOf('\n')) {
                        const QByteArray line = received->left(end);
                        received->remove(0, end + 1);
                        if (line == kRaiseRequest) {
                            emit raiseRequested();
                        } else if (line == kCloseRequest) {
                            if (!closeAskers_.contains(client)) closeAskers_.append(client);
                            emit closeRequested();
                        }
                    }
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
                // Out of the children first: DoneRunOnce closes the sockets
                // of those still there, and this one is closed now.
                notifier->setEnabled(false);
                notifier->setParent(nullptr);
                notifier->deleteLater();
                closeAskers_.removeAll(client);
                ::close(client);
                return;
            }
        });
    }
}

void SingleInstance::DoneRunOnce() {
    if (closeFd_ >= 0) {
        ::close(closeFd_);
        closeFd_ = -1;
    }
    closeAskers_.clear();
    if (server_) {
        // Callers still connected, then the listening socket; the name is
        // removed while the lock is still ours.
        for (QSocketNotifier* n : findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
            const int fd = int(n->socket());
            delete n;
            ::close(fd);
        }
        server_ = nullptr;
        serverFd_ = -1;
        ::unlink(QFile::encodeName(serverName_).constData());
    }
    if (lockFd_ >= 0) {
        // The file stays: removing it could let two starts lock two files.
        ::close(lockFd_);
        lockFd_ = -1;
    }
    held_ = false;
}
