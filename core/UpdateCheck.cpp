#include "core/UpdateCheck.h"

#include <QRegularExpression>
#include <QUrl>

#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_settings.h"

UpdateServer ReadUpdateServer(int dataServer) {
    if (dataServer < 0 || dataServer > 2) dataServer = 0;
    const QString section = QStringLiteral("UpdateServer%1").arg(dataServer);
    UpdateServer s;
    s.host = ReadOptionString(section, QStringLiteral("Host")).trimmed();
    s.port = ReadOptionInteger(section, QStringLiteral("Port"), 21);
    s.folder = ReadOptionString(section, QStringLiteral("Folder")).trimmed();
    s.user = ReadOptionString(section, QStringLiteral("User")).trimmed();
    s.password = ReadOptionString(section, QStringLiteral("Password"));
    return s;
}

QString ReadDownloadPage() {
    const QString text = ReadOptionString(QStringLiteral("WebAddress"), QStringLiteral("Download")).trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return {};
    return url.toString();
}

std::optional<int> VersionFromListing(const QStringList& lines) {
    std::optional<QString> kept;
    for (const QString& line : lines) {
        // The owner and group fields may hold "_" as well: only the name counts.
        const QString t = line.trimmed();
        const qsizetype blank = t.lastIndexOf(QRegularExpression(QStringLiteral("\\s")));
        const QString name = t.mid(blank + 1);
        if (name.contains(QStringLiteral(".txt"))) kept = TextBetweenMarks(QStringLiteral("_"), name);
    }
    if (!kept || kept->isEmpty()) return std::nullopt;
    for (const QChar c : *kept)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    const int v = kept->toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

bool CheckNewVersion(int serverVersion, const QString& programVersion) {
    bool ok = false;
    const int own = programVersion.toInt(&ok);
    return ok && own < serverVersion;
}

UpdateCheckResult EvaluateListing(const FtpListingResult& listing, const QString& programVersion) {
    UpdateCheckResult r;
    r.failure = listing.failure;
    if (!listing.ok()) return r;
    const std::optional<int> v = VersionFromListing(listing.lines);
    if (!v) return r;
    r.serverVersion = *v;
    r.outcome = CheckNewVersion(*v, programVersion) ? UpdateCheckOutcome::Newer : UpdateCheckOutcome::NotNewer;
    return r;
}

// --- The check ---------------------------------------------------------------------------------

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent) {
    connect(&worker_, &FtpListingWorker::finished, this, [this](const FtpListingResult& listing) {
        running_.reset();
        emit checked(EvaluateListing(listing, runState().versionNumber));
    });
}

UpdateChecker::~UpdateChecker() {
    abort();
}

bool UpdateChecker::start(int dataServer) {
    if (worker_.running()) return false;
    const UpdateServer s = ReadUpdateServer(dataServer);
    if (s.host.isEmpty()) return false;
    FtpListingRequest r;
    r.host = s.host;
    r.port = s.port;
    r.folder = s.folder;
    r.user = s.user;
    r.password = s.password;
    r.connectTimeoutMs = connectTimeoutMs;
    r.totalTimeoutMs = totalTimeoutMs;
    if (!worker_.start(r)) return false;
    running_.emplace(BusyMark::UpdateCheck);
    return true;
}

bool UpdateChecker::running() const {
    return worker_.running();
}

void UpdateChecker::abort() {
    if (!worker_.running()) return;
    worker_.abortAndJoin();
    running_.reset();
}
