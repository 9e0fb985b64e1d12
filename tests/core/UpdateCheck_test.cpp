// The update check: the version in a server listing, the compare, the
// server settings, and whole checks against a real FTP server on loopback.
#include <gtest/gtest.h>

#include <QTest>

#include "core/RunState.h"
#include "core/UpdateCheck.h"
#include "core/Unit_Pub_files.h"
#include "support/FtpTestServer.h"
#include "support/TestFolder.h"

namespace {

QString programVersion() {
    QString dotted, eight;
    GetFileVersionText(dotted, eight);
    return eight;
}

QString versionFile(const char* prefix, int v) {
    return QStringLiteral("%1_%2_.txt").arg(QLatin1String(prefix)).arg(v, 7, 10, QLatin1Char('0'));
}

}  // namespace

TEST(UpdateCheck, VersionFromListing) {
    const QString unix = QStringLiteral("-rw-r--r--   1 %1 %1   12 Jul 16 10:00 %2");
    struct Case {
        const char* what;
        QStringList lines;
        std::optional<int> version;
    };
    const Case cases[] = {
        {"the last .txt name counts",
         {unix.arg("ftp", "a_2070715_.txt"), unix.arg("ftp", "b_2070716_.txt"), unix.arg("ftp", "Sotra.exe")},
         2070716},
        {"an owner with _ is not the name", {unix.arg("web_2099999_x", "Sotra_2070716_.txt")}, 2070716},
        {"a line end of CR", {unix.arg("ftp", "Sotra_2070717_.txt") + "\r"}, 2070717},
        {"a DOS listing", {"07-16-20  10:00AM                   12 Sotra_2070718_.txt"}, 2070718},
        {"no .txt name", {unix.arg("ftp_1_", "Sotra_2070716_.exe")}, std::nullopt},
        {"nothing listed", {}, std::nullopt},
        {"a later .txt without marks decides", {unix.arg("ftp", "a_2070716_.txt"), unix.arg("ftp", "readme.txt")},
         std::nullopt},
        {"not a number", {unix.arg("ftp", "a_2.7.7_.txt")}, std::nullopt},
        {"negative", {unix.arg("ftp", "a_-2070716_.txt")}, std::nullopt},
        {"does not fit", {unix.arg("ftp", "a_99999999999_.txt")}, std::nullopt},
        {"empty between the marks", {unix.arg("ftp", "a__.txt")}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(VersionFromListing(c.lines), c.version) << c.what;
}

TEST(UpdateCheck, NewerOnlyAboveTheProgramsVersion) {
    EXPECT_TRUE(CheckNewVersion(2070717, QStringLiteral("02070716")));
    EXPECT_FALSE(CheckNewVersion(2070716, QStringLiteral("02070716")));
    EXPECT_FALSE(CheckNewVersion(2070715, QStringLiteral("02070716")));
    EXPECT_FALSE(CheckNewVersion(2070717, QString()));
}

TEST(UpdateCheck, ServerSettingsAndDownloadPage) {
    TestFolder tf;
    // Nothing configured: no host, anonymous, no page.
    UpdateServer none = ReadUpdateServer(2);
    EXPECT_TRUE(none.host.isEmpty());
    EXPECT_TRUE(none.user.isEmpty());
    EXPECT_EQ(none.port, 21);
    EXPECT_TRUE(ReadDownloadPage().isEmpty());

    tf.write("Options.ini",
             "[UpdateServer0]\r\nHost=a.example\r\n"
             "[UpdateServer2]\r\nHost= c.example \r\nPort=2121\r\nFolder=/up/v3\r\nUser=u\r\nPassword= p \r\n"
             "[WebAddress]\r\nDownload=https://example.org/get\r\n");
    const UpdateServer s = ReadUpdateServer(2);
    EXPECT_EQ(s.host, "c.example");
    EXPECT_EQ(s.port, 2121);
    EXPECT_EQ(s.folder, "/up/v3");
    EXPECT_EQ(s.user, "u");
    EXPECT_EQ(s.password, "p");  // the ini file trims values
    EXPECT_EQ(ReadUpdateServer(7).host, "a.example");
    EXPECT_EQ(ReadDownloadPage(), "https://example.org/get");

    for (const char* page : {"file:///usr/bin/xterm", "/opt/new/Sotra", "javascript:alert(1)", "https://", "ftp://x.example/"}) {
        tf.write("Options.ini", QByteArray("[WebAddress]\r\nDownload=") + page + "\r\n");
        EXPECT_TRUE(ReadDownloadPage().isEmpty()) << page;
    }
}

class UpdateCheckServer : public ::testing::Test {
protected:
    static inline std::unique_ptr<FtpTestServer> server;
    TestFolder tf;

    static void SetUpTestSuite() {
        // Every line of the listing names this owner.
        server = std::make_unique<FtpTestServer>(QStringLiteral("web_2099999_x"));
        if (server->port() == 0) return;
        const int own = programVersion().toInt();
        server->addFile("newer", versionFile("Sotra", own - 1));
        server->addFile("newer", versionFile("Sotra", own + 1));
        server->addFile("newer", "Sotra.exe");
        server->addFile("equal", versionFile("a", own - 1));
        server->addFile("equal", versionFile("b", own));
        server->addFile("absent", "Sotra.exe");
        server->addFile("deep/er", versionFile("Sotra", own + 2));
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        ASSERT_NE(server->port(), 0) << server->error().toStdString();
        programConfig().versionNumber = programVersion();
    }

    void configure(int port, const QString& folder, const QString& user = {}, const QString& password = {}) {
        tf.write("Options.ini", QStringLiteral("[UpdateServer1]\r\nHost=127.0.0.1\r\nPort=%1\r\nFolder=%2\r\n"
                                               "User=%3\r\nPassword=%4\r\n")
                                    .arg(port)
                                    .arg(folder, user, password)
                                    .toUtf8());
    }
    FtpListingRequest request(const QString& folder) const {
        FtpListingRequest r;
        r.host = QStringLiteral("127.0.0.1");
        r.port = server->port();
        r.folder = folder;
        return r;
    }
};

TEST_F(UpdateCheckServer, ChecksAgainstTheServer) {
    const int own = programVersion().toInt();
    const QString user = QString::fromLatin1(FtpTestServer::kUser);
    const QString password = QString::fromLatin1(FtpTestServer::kPassword);
    struct Case {
        const char* what;
        QString folder, user, password;
        UpdateCheckOutcome outcome;
        int version;
        FtpFailure failure;
    };
    const Case cases[] = {
        {"newer, with a login", "newer", user, password, UpdateCheckOutcome::Newer, own + 1, FtpFailure::None},
        {"equal, anonymous", "equal", "", "", UpdateCheckOutcome::NotNewer, own, FtpFailure::None},
        {"a folder two deep", "/deep/er/", "", "", UpdateCheckOutcome::Newer, own + 2, FtpFailure::None},
        {"no version file", "absent", user, password, UpdateCheckOutcome::Failed, 0, FtpFailure::None},
        {"wrong login", "newer", user, "wrong", UpdateCheckOutcome::Failed, 0, FtpFailure::Login},
        {"missing folder", "nosuch", user, password, UpdateCheckOutcome::Failed, 0, FtpFailure::Folder},
    };
    UpdateChecker checker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure(server->port(), c.folder, c.user, c.password);
        std::optional<UpdateCheckResult> got;
        QObject::connect(&checker, &UpdateChecker::checked, &checker,
                         [&got](const UpdateCheckResult& r) { got = r; }, Qt::SingleShotConnection);
        ASSERT_TRUE(checker.start(1));
        EXPECT_TRUE(isBusy(BusyMark::UpdateCheck));
        ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 10000));
        EXPECT_FALSE(isBusy(BusyMark::UpdateCheck));
        EXPECT_FALSE(checker.running());
        EXPECT_EQ(got->outcome, c.outcome);
        EXPECT_EQ(got->serverVersion, c.version);
        EXPECT_EQ(got->failure, c.failure);
    }
}

TEST_F(UpdateCheckServer, NoHostNoCheck) {
    UpdateChecker checker;
    EXPECT_FALSE(checker.start(1));
    configure(server->port(), "newer");
    EXPECT_FALSE(checker.start(0));  // server 0 has no host
    EXPECT_FALSE(isBusy(BusyMark::UpdateCheck));
}

TEST_F(UpdateCheckServer, ListingSizeIsCapped) {
    FtpListing listing;
    FtpListingRequest r = request("equal");
    EXPECT_TRUE(listing.run(r).ok());
    r.maxBytes = 60;  // shorter than one line
    const FtpListingResult big = listing.run(r);
    EXPECT_EQ(big.failure, FtpFailure::TooLarge);
    EXPECT_TRUE(big.lines.isEmpty());
}

TEST_F(UpdateCheckServer, BadAddressesAreRefusedBeforeConnecting) {
    FtpListing listing;
    for (const char* host : {"", "127.0.0.1/x", "user@127.0.0.1", "127.0.0.1 --", "ftp://127.0.0.1"}) {
        FtpListingRequest r = request("equal");
        r.host = QString::fromLatin1(host);
        EXPECT_EQ(listing.run(r).failure, FtpFailure::BadRequest) << host;
    }
    FtpListingRequest r = request("equal");
    r.port = 0;
    EXPECT_EQ(listing.run(r).failure, FtpFailure::BadRequest);
}

TEST(UpdateCheckSilentServer, AbortEndsTheCheckAtOnce) {
    TestFolder tf;
    SilentServer silent;
    tf.write("Options.ini", QStringLiteral("[UpdateServer0]\r\nHost=127.0.0.1\r\nPort=%1\r\n").arg(silent.port()).toUtf8());
    UpdateChecker checker;
    bool reported = false;
    QObject::connect(&checker, &UpdateChecker::checked, [&reported] { reported = true; });
    // Time-outs of a day: an abort that waited for them would never return.
    checker.connectTimeoutMs = checker.totalTimeoutMs = 24 * 3600 * 1000;
    ASSERT_TRUE(checker.start(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.connected(); }, 60000));
    EXPECT_TRUE(checker.running());
    checker.abort();
    EXPECT_FALSE(checker.running());
    EXPECT_FALSE(isBusy(BusyMark::UpdateCheck));
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}

TEST(UpdateCheckSilentServer, TimeOutEndsTheCheck) {
    TestFolder tf;
    SilentServer silent;
    tf.write("Options.ini", QStringLiteral("[UpdateServer0]\r\nHost=127.0.0.1\r\nPort=%1\r\n").arg(silent.port()).toUtf8());
    UpdateChecker checker;
    checker.connectTimeoutMs = checker.totalTimeoutMs = 300;
    std::optional<UpdateCheckResult> got;
    QObject::connect(&checker, &UpdateChecker::checked, [&got](const UpdateCheckResult& r) { got = r; });
    ASSERT_TRUE(checker.start(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 10000));
    EXPECT_EQ(got->outcome, UpdateCheckOutcome::Failed);
    EXPECT_EQ(got->failure, FtpFailure::Timeout);
    EXPECT_FALSE(isBusy(BusyMark::UpdateCheck));
}
