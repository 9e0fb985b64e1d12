#pragma once
// The online update check without widgets: the server settings, the version
// read from the server's folder listing, the compare with the program's
// version, and UpdateChecker, which runs one check in a worker thread and
// keeps the update-check busy mark while it does.
//
// Nothing of a server is built into the program: each of the three servers
// (DataServer 0..2) is a section [UpdateServer<d>] of Options.ini with the
// keys Host, Port (21), Folder, User and Password; an empty user logs in
// anonymously, an empty host means no check. The download page that the
// upgrade command opens is [WebAddress] Download (empty: none).
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/BusyMarks.h"
#include "platform/FtpListing.h"

struct UpdateServer {
    QString host;
    int port = 21;
    QString folder;
    QString user;
    QString password;
};

// Server d (outside 0..2: server 0) from Options.ini.
UpdateServer ReadUpdateServer(int dataServer);
// [WebAddress] Download when it is an http or https address with a host;
// empty otherwise (nothing else is handed to the desktop).
QString ReadDownloadPage();

// The version named by the listing: the file name is the last field of a
// line; of the names holding ".txt" the last one counts, and its text
// between the first and the second "_" is the version. Nothing when there
// is no such name or the text is not a whole number that fits an int.
std::optional<int> VersionFromListing(const QStringList& lines);
// Whether the server's version is newer than the program's 8-digit version
// ("02070716").
bool CheckNewVersion(int serverVersion, const QString& programVersion);

enum class UpdateCheckOutcome { Newer, NotNewer, Failed };
struct UpdateCheckResult {
    UpdateCheckOutcome outcome = UpdateCheckOutcome::Failed;
    int serverVersion = 0;
    FtpFailure failure = FtpFailure::None;  // of the listing
};
UpdateCheckResult EvaluateListing(const FtpListingResult& listing, const QString& programVersion);

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit UpdateChecker(QObject* parent = nullptr);
    ~UpdateChecker() override;

    // Starts the check of server d; false when one runs already or the
    // server has no host.
    bool start(int dataServer);
    bool running() const;
    // Ends a running check at once and waits for its thread; no checked().
    void abort();

    // Time-outs of the connection and of the whole check; tests shorten them.
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 30000;

signals:
    void checked(const UpdateCheckResult& result);

private:
    FtpListingWorker worker_;
    std::optional<BusyScope> running_;  // the update-check mark while the worker runs
};
