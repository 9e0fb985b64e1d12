/*
 * Fetches one folder listing from an FTP server through libcurl, which is opened at run time and
 * whose functions are looked up once into a shared table. FtpListing::run builds the URL from the
 * request, drives a single easy handle inside a multi handle in a poll loop until the transfer
 * ends or abort() is called from another thread. The multi handle is shared with abort() under
 * mutex_, so abort can wake the poll. The received bytes are decoded from GBK and split into
 * lines, and libcurl's result code is mapped to an FtpFailure. FtpListingWorker runs one listing
 * on its own std::thread and reports back by a queued call, with a generation counter that drops
 * reports of listings aborted meanwhile.
 */
#include "platform/FtpListing.h"

// libcurl is opened at the first check, not linked: its two dozen
// libraries would otherwise load with every start of the program.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>


#include <QByteArray>
#include <QUrl>

#include "platform/LoadedLibrary.h"
#include "platform/TextCodec.h"


namespace {

// Each pointer has the type of libcurl's own declaration; ok is what LoadedLibrary::ok() reports
// once all lookups were tried.
struct CurlApi {
    bool ok = false;
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
};

// The library's functions, or ok == false when it cannot be opened.
const CurlApi& curlApi() {
    // A function-local static, so the library is opened and looked up once, on the first call from
    // any thread.
    static const CurlApi api = [] {
        CurlApi a;
        LoadedLibrary lib("libcurl.so.4");
        lib.get(a.global_init, "curl_global_init");
        lib.get(a.easy_init, "curl_easy_init");
        lib.get(a.easy_setopt, "curl_easy_setopt");
        lib.get(a.easy_getinfo, "curl_easy_getinfo");
        lib.get(a.easy_cleanup, "curl_easy_cleanup");
        lib.get(a.easy_strerror, "curl_easy_strerror");
        lib.get(a.multi_init, "curl_multi_init");
        lib.get(a.multi_add_handle, "curl_multi_add_handle");
        lib.get(a.multi_remove_handle, "curl_multi_remove_handle");
        lib.get(a.multi_perform, "curl_multi_perform");
        lib.get(a.multi_poll, "curl_multi_poll");
        lib.get(a.multi_wakeup, "curl_multi_wakeup");
        lib.get(a.multi_info_read, "curl_multi_info_read");
        lib.get(a.multi_cleanup, "curl_multi_cleanup");
        a.ok = lib.ok();
        return a;
    }();
    return api;
}

}  // namespace

namespace {

// Collects the reply up to max bytes; tooLarge tells that this cap, not another write failure,
// stopped the transfer.
struct Sink {
    QByteArray bytes;
    qint64 max = 0;
    bool tooLarge = false;
};

// libcurl's write callback, handed size*count bytes per call. With max 1000, 900 bytes held and a
// chunk of 200, 1100 exceeds the cap: tooLarge is set and returning 0 ends the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (s->bytes.size() + qint64(n) > s->max) {
        s->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    s->bytes.append(data, qsizetype(n));
    return n;
}

// ftp://host:port/folder/ (the trailing "/" asks for a listing), or empty
// when the host is not a plain host name or address.
QByteArray listingUrl(const FtpListingRequest& r) {
    // Only letters, digits, '.', '-', ':' and brackets (for an IPv6 literal) pass, so no user
    // part, path or query can come in through the host.
    const QString host = r.host.trimmed();
    if (host.isEmpty() || r.port < 1 || r.port > 65535) return {};
    for (const QChar c : host)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':' || c == u'[' || c == u']'))
            return {};
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(host, QUrl::StrictMode);
    // In StrictMode QUrl leaves the host empty when it rejects it.
    if (url.host().isEmpty()) return {};
    url.setPort(r.port);
    QString path = QStringLiteral("/");
    // Empty parts are skipped: a folder "/pub//v2" gives the path "/pub/v2/".
    for (const QString& part : r.folder.split(u'/', Qt::SkipEmptyParts)) path += part + u'/';
    url.setPath(path, QUrl::DecodedMode);
    return url.isValid() ? url.toEncoded() : QByteArray();
}

// CURLE_WRITE_ERROR is refined in run by Sink::tooLarge.
FtpFailure failureOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return FtpFailure::None;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_WEIRD_SERVER_REPLY:
            return FtpFailure::Connect;
        case CURLE_LOGIN_DENIED:
            return FtpFailure::Login;
        case CURLE_REMOTE_ACCESS_DENIED:  // CWD refused; 530 there means not logged in
            return FtpFailure::Folder;
        case CURLE_OPERATION_TIMEDOUT:
            return FtpFailure::Timeout;
        case CURLE_WRITE_ERROR:
            return FtpFailure::TooLarge;
        default:
            return FtpFailure::Other;
    }
}

}  // namespace

// Blocks until the transfer ends, times out or abort() is called; every return path frees the
// handles it made.
FtpListingResult FtpListing::run(const FtpListingRequest& request) {
    FtpListingResult result;
    const QByteArray url = listingUrl(request);
    if (url.isEmpty()) {
        result.failure = FtpFailure::BadRequest;
        result.error = QStringLiteral("bad server address");
        return result;
    }
    if (!curlApi().ok) {
        result.failure = FtpFailure::Other;
        result.error = QStringLiteral("libcurl not available");
        return result;
    }
    CURL* easy = curlApi().easy_init();
    CURLM* multi = curlApi().multi_init();
    // Whichever of the two handles was made is freed before giving up.
    if (!easy || !multi) {
        if (easy) curlApi().easy_cleanup(easy);
        if (multi) curlApi().multi_cleanup(multi);
        result.failure = FtpFailure::Other;
        result.error = QStringLiteral("libcurl not available");
        return result;
    }

    Sink sink;
    sink.max = request.maxBytes;
    // Zeroed, so an empty first byte later means libcurl wrote no text and the code's generic text
    // is used.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    curlApi().easy_setopt(easy, CURLOPT_URL, url.constData());
    curlApi().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    // run works on a worker thread; this keeps libcurl from using signals for its timeouts.
    curlApi().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curlApi().easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
    curlApi().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curlApi().easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));
    // Also bounds the wait for the answer to QUIT when the connection closes.
    curlApi().easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(qMax(1, request.totalTimeoutMs / 1000)));
    // The data connection goes to the control connection's address, not to the one in the PASV
    // reply.
    curlApi().easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // One CWD per folder part, so a refused folder fails as CURLE_REMOTE_ACCESS_DENIED.
    curlApi().easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    curlApi().easy_setopt(easy, CURLOPT_TRANSFERTEXT, 1L);
    curlApi().easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    // A size the server announces above the cap fails early as CURLE_FILESIZE_EXCEEDED; collect
    // catches one it does not announce.
    curlApi().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));
    curlApi().easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curlApi().easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curlApi().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    // Given apart from the URL, so the password never appears in it.
    if (!request.user.isEmpty()) {
        curlApi().easy_setopt(easy, CURLOPT_USERNAME, user.constData());
        curlApi().easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    }
    // Published under the lock so abort() can wake this handle's poll.
    curlApi().multi_add_handle(multi, easy);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        multi_ = multi;
    }

    CURLcode code = CURLE_OK;
    bool done = false;
    // The loop leaves with done still false only when aborted_ was seen first.
    while (!aborted_) {
        int running = 0;
        if (curlApi().multi_perform(multi, &running) != CURLM_OK) {
            // Stands for a failure of the multi handle itself, which has no CURLcode.
            code = CURLE_FAILED_INIT;
            done = true;
            break;
        }
        if (running == 0) {
            int left = 0;
            // The DONE message carries the transfer's own result code.
            while (CURLMsg* m = curlApi().multi_info_read(multi, &left))
                if (m->msg == CURLMSG_DONE) code = m->data.result;
            done = true;
            break;
        }
        // abort() wakes this at once.
        curlApi().multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    {
        // Cleared before the handles are freed, so abort() never wakes a freed multi handle.
        std::lock_guard<std::mutex> lock(mutex_);
        multi_ = nullptr;
    }
    // The last FTP reply code, read before the handle is freed.
    long reply = 0;
    curlApi().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply);
    curlApi().multi_remove_handle(multi, easy);
    curlApi().easy_cleanup(easy);
    curlApi().multi_cleanup(multi);

    if (!done) {
        result.failure = FtpFailure::Aborted;
        result.error = QStringLiteral("aborted");
        return result;
    }
    result.failure = failureOf(code);
    // A 530 reply to CWD means the login was not accepted.
    if (code == CURLE_REMOTE_ACCESS_DENIED && reply == 530) result.failure = FtpFailure::Login;
    // A write error counts as TooLarge only when collect set the flag; any other stays Other.
    if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && sink.tooLarge))
        result.failure = FtpFailure::TooLarge;
    else if (code == CURLE_WRITE_ERROR)
        result.failure = FtpFailure::Other;
    if (!result.ok()) {
        // libcurl's detailed text when it wrote one, else the generic text of the code.
        result.error = QString::fromUtf8(errorText[0] ? errorText : curlApi().easy_strerror(code));
        return result;
    }
    // Names on the server may be GBK; the version part is ASCII either way.
    for (QString line : fromGbk(sink.bytes).split(u'\n', Qt::SkipEmptyParts)) {
        // FTP lines end in CRLF; the '\r' is dropped and empty lines are skipped.
        if (line.endsWith(u'\r')) line.chop(1);
        if (!line.isEmpty()) result.lines << line;
    }
    return result;
}

// May run on any thread; without the wakeup the loop would see the flag only after its poll of up
// to 1000 ms.
void FtpListing::abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    aborted_ = true;
    if (multi_) curlApi().multi_wakeup(static_cast<CURLM*>(multi_));
}

// --- Worker ----------------------------------------------------------------------------------

FtpListingWorker::FtpListingWorker(QObject* parent) : QObject(parent) {}

// Joins before the members go, since the thread uses this object.
FtpListingWorker::~FtpListingWorker() {
    abortAndJoin();
}

// One listing at a time: false while one runs.
bool FtpListingWorker::start(const FtpListingRequest& request) {
    if (running()) return false;
    // On this thread, before any listing thread uses the library; at the
    // first check rather than at start-up (it initialises the TLS library).
    static const bool initialised = curlApi().ok && curlApi().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    // The generation tags this listing's report, so abortAndJoin can make it void.
    const unsigned generation = ++generation_;
    listing_.reset();
    thread_ = std::thread([this, request, generation] {
        FtpListingResult result = listing_.run(request);
        // Queued: the report arrives on the thread that owns the worker. A
        // worker destroyed first takes the pending call with it.
        QMetaObject::invokeMethod(
            this,
            [this, generation, result] {
                // A report from before an abortAndJoin is dropped; otherwise the thread, which has
                // finished or is about to return, is joined so thread_ is free for the next start.
                if (generation != generation_) return;
                joinThread();
                emit finished(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// The generation is raised first, so a report already queued is ignored when it arrives.
void FtpListingWorker::abortAndJoin() {
    if (!thread_.joinable()) return;
    ++generation_;
    listing_.abort();
    joinThread();
}

void FtpListingWorker::joinThread() {
    if (thread_.joinable()) thread_.join();
}
