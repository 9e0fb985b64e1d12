#pragma once
// A detailed listing (LIST) of one folder of an FTP server, fetched with
// libcurl. FtpListing::run blocks its thread; abort() from any other thread
// ends it at once. FtpListingWorker runs one listing in a thread of its own
// and reports on the thread that started it through a queued call.
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

struct FtpListingRequest {
    QString host;  // name or address; nothing else (no scheme, user or path)
    int port = 21;
    QString folder;  // below the login folder; "" = the login folder itself
    QString user;    // empty: anonymous
    QString password;
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 30000;
    qint64 maxBytes = 256 * 1024;  // a longer listing is refused
};

enum class FtpFailure { None, BadRequest, Connect, Login, Folder, Timeout, TooLarge, Aborted, Other };

struct FtpListingResult {
    FtpFailure failure = FtpFailure::None;
    QStringList lines;  // without line ends
    // libcurl's text for the failure; never holds the password.
    QString error;
    bool ok() const { return failure == FtpFailure::None; }
};

class FtpListing {
public:
    FtpListingResult run(const FtpListingRequest& request);
    // Ends a running or the next run with FtpFailure::Aborted.
    void abort();
    // Before a new run on the same object.
    void reset() { aborted_ = false; }

private:
    std::mutex mutex_;
    void* multi_ = nullptr;  // the running transfer's multi handle, under mutex_
    std::atomic<bool> aborted_{false};
};

class FtpListingWorker : public QObject {
    Q_OBJECT
public:
    explicit FtpListingWorker(QObject* parent = nullptr);
    ~FtpListingWorker() override;  // aborts and joins

    // false while a listing runs.
    bool start(const FtpListingRequest& request);
    bool running() const { return thread_.joinable(); }
    // Aborts a running listing and waits for its thread; no finished() then.
    void abortAndJoin();

signals:
    void finished(const FtpListingResult& result);

private:
    void joinThread();

    FtpListing listing_;
    std::thread thread_;
    unsigned generation_ = 0;  // a report of an aborted run is dropped
};
