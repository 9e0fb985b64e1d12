#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include "platform/IniFile.h"
#include "platform/PrivateFolder.h"

namespace {
constexpr char kRaiseRequest[] = "raise\n";
constexpr int kConnectWaitMs = 1000;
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
    off_ = ini.readString(QStringLiteral("Option"), QStringLiteral("Reset")) == QLatin1String("88");
}

SingleInstance::State SingleInstance::state() const {
    if (off_) return State::Off;
    return held_ ? State::Held : State::Free;
}

bool SingleInstance::CheckPreviousInstance() {
    if (off_ || held_) return false;
    QDir().mkpath(QFileInfo(lockPath_).absolutePath());
    // An flock rather than a lock file with the owner's process id: the
    // system drops it when the holder ends, and taking it writes nothing, so
    // start-up does not wait for the disk (a lock file is synced).
    const int fd = ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;  // no lock possible: run unguarded
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = fd;
        held_ = true;
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        // We hold the lock, so a socket file left behind is a crashed
        // instance's and may go. Without a socket the guard still
        // excludes; only raising the first window is lost.
        if (!serverName_.isEmpty()) {
            QLocalServer::removeServer(serverName_);
            connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
            server_->listen(serverName_);
        }
        return false;
    }
    const int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK) return false;  // no lock possible: run unguarded

    QLocalSocket socket;
    if (!serverName_.isEmpty()) socket.connectToServer(serverName_);
    if (!serverName_.isEmpty() && socket.waitForConnected(kConnectWaitMs)) {
        socket.write(kRaiseRequest);
        socket.waitForBytesWritten(kConnectWaitMs);
        socket.disconnectFromServer();
    }
    return true;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            const QByteArray data = s->readAll();
            if (data.contains(kRaiseRequest)) emit raiseRequested();
        });
        if (s->bytesAvailable() > 0 && s->readAll().contains(kRaiseRequest)) emit raiseRequested();
    }
}

void SingleInstance::DoneRunOnce() {
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    if (lockFd_ >= 0) {
        // The file stays: removing it could let two starts lock two files.
        ::close(lockFd_);
        lockFd_ = -1;
    }
    held_ = false;
}
