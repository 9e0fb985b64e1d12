#pragma once
// A real FTP server on loopback for the update-check tests: Debian's
// pyftpdlib run by /usr/bin/python3 (tests/support/ftp_server.py). A missing
// module is a failure of the test, never a skip. The server serves a
// temporary folder that the test fills.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>
#include <memory>

#include "support/TestFolder.h"

class FtpTestServer {
public:
    static constexpr const char* kUser = "sotra";
    static constexpr const char* kPassword = "pw_4upd";

    // Starts the server; error() says why when port() is 0.
    explicit FtpTestServer(const QString& owner = QStringLiteral("owner")) {
        process_.setProgram(QStringLiteral("/usr/bin/python3"));
        process_.setArguments({TestFolder::sourcePath(QStringLiteral("tests/support/ftp_server.py")),
                               QStringLiteral("--root"), root_.path(), QStringLiteral("--user"),
                               QString::fromLatin1(kUser), QStringLiteral("--password"),
                               QString::fromLatin1(kPassword), QStringLiteral("--owner"), owner});
        process_.start();
        if (!process_.waitForStarted(5000)) {
            error_ = QStringLiteral("/usr/bin/python3 did not start");
            return;
        }
        while (!process_.canReadLine() && process_.state() == QProcess::Running) process_.waitForReadyRead(200);
        const QByteArray line = process_.readLine().trimmed();
        port_ = line.toInt();
        if (port_ == 0)
            error_ = QStringLiteral("no FTP server (is python3-pyftpdlib installed?): ") +
                     QString::fromLocal8Bit(line + process_.readAllStandardError());
    }
    ~FtpTestServer() {
        process_.closeWriteChannel();  // the server ends when its input closes
        if (!process_.waitForFinished(2000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }

    int port() const { return port_; }
    QString error() const { return error_; }
    // Puts an empty file into a folder below the served root.
    void addFile(const QString& folder, const QString& name) {
        QDir(root_.path()).mkpath(folder);
        QFile f(root_.path() + u'/' + folder + u'/' + name);
        f.open(QIODevice::WriteOnly);
    }
    void addFile(const QString& folder, const QString& name, const QByteArray& bytes) {
        QDir(root_.path()).mkpath(folder);
        QFile f(root_.path() + u'/' + folder + u'/' + name);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }

private:
    QTemporaryDir root_;
    QProcess process_;
    int port_ = 0;
    QString error_;
};

// A server that takes the connection and never says a word.
class SilentServer {
public:
    SilentServer() { server_.listen(QHostAddress::LocalHost); }
    int port() const { return server_.serverPort(); }
    bool connected() { return server_.hasPendingConnections() || server_.waitForNewConnection(0); }

private:
    QTcpServer server_;
};
