// The update check as the user meets it in the program's window: the check
// after start against a real FTP server on loopback, the update prompt, the
// "升级" button, the update window, the status-bar pop-up, closing while a
// check hangs, and a binary with no server or login in it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "core/ui/UpdateUi.h"
#include "platform/Opener.h"
#include "support/FtpTestServer.h"
#include "support/ModalDriver.h"
#include "support/ProgramWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"
#include "support/RecordingOpener.h"

namespace {

// A radio button takes clicks on its mark and caption, not the whole row.
void clickRadio(QAbstractButton* b) {
    // Clicking at x = 6, halfway down, lands on the indicator at the left edge, which is part of
    // the button's clickable area however wide the button is drawn.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Keeps only the second form that GetFileVersionText fills in and drops the dotted one;
// SetUpTestSuite reads it as an integer to name version files relative to the program's own
// number.
QString programVersion() {
    QString dotted, eight;
    GetFileVersionText(dotted, eight);
    return eight;
}

// Written under [WebAddress] Download by the tests that need a page, and expected back unchanged
// in the recording opener's list.
const QString kPage = QStringLiteral("https://example.org/sotra/download");

}  // namespace

// Each test gets its own test folder, scripted prompter, recording opener and data module, while
// one FTP server serves the whole suite; checks counts UpdateChecker::checked signals from start()
// on.
class UpdateRoad : public ::testing::Test {
protected:
    // Created once in SetUpTestSuite and reset in TearDownTestSuite, so the folders added there
    // are shared by every test in the suite.
    static inline std::unique_ptr<FtpTestServer> server;
    TestFolder tf;
    ScriptedPrompter sp;
    RecordingOpener rec;
    TDataModule1 dm;
    std::unique_ptr<TSotra30> w;
    int checks = 0;

    // Three folders are prepared. For own = 100, "newer" gets Sotra_101_.txt, "equal" gets
    // Sotra_100_.txt, and "absent" gets only Sotra.exe. If the server could not open a port (port
    // 0), nothing is added, and SetUp then fails each test with the server's error text.
    static void SetUpTestSuite() {
        server = std::make_unique<FtpTestServer>(QStringLiteral("ftp_9999999_"));
        if (server->port() == 0) return;
        const int own = programVersion().toInt();
        server->addFile("newer", QStringLiteral("Sotra_%1_.txt").arg(own + 1));
        server->addFile("equal", QStringLiteral("Sotra_%1_.txt").arg(own));
        server->addFile("absent", "Sotra.exe");
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        // ASSERT in SetUp keeps the test body from running against a server that never started or
        // a folder without base data.
        ASSERT_NE(server->port(), 0) << server->error().toStdString();
        ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
    }
    void TearDown() override {
        // The window is closed through CloseMainWindow before it is destroyed. The posted deferred
        // deletes are then delivered, so objects queued with deleteLater are gone before the next
        // test builds its own window.
        if (w) w->CloseMainWindow();
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // [Option] keys ("UpData=1") and the chosen server, before the window starts.
    void options(const QStringList& option, int port, const QString& folder, const QString& password = {}) {
        // The key is the text before the first '='. The value is everything after it, because
        // section() with no end index runs to the last field. So "UpData=1" writes key UpData with
        // value 1 into [Option].
        for (const QString& kv : option)
            ASSERT_TRUE(WriteOptionString("Option", kv.section(u'=', 0, 0), kv.section(u'=', 1)));
        setServer(port, folder, password);
    }
    void setServer(int port, const QString& folder, const QString& password = {}) {
        // The section follows the current DataServer option, with 0 if it is unset; DataServer 2
        // sends these keys to [UpdateServer2]. A later change of DataServer therefore points the
        // program at a different section.
        const QString s = QStringLiteral("UpdateServer%1").arg(ReadOptionInteger("Option", "DataServer", 0));
        WriteOptionString(s, "Host", "127.0.0.1");
        WriteOptionInteger(s, "Port", port);
        WriteOptionString(s, "Folder", folder);
        // The user name is written only together with a non-empty password, so an empty password
        // leaves both User and Password blank.
        WriteOptionString(s, "User", password.isEmpty() ? QString() : QString::fromLatin1(FtpTestServer::kUser));
        WriteOptionString(s, "Password", password);
    }
    void start() {
        // The counter is connected only after the window exists, so a checked signal sent during
        // construction would not be counted.
        w = makeProgramWindow();
        ASSERT_NE(w, nullptr);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QObject::connect(&ui().checker, &UpdateChecker::checked, w.get(), [this] { ++checks; });
    }
    // The UpdateUi child is found by object name and dereferenced without a null check, so this
    // may only be called after start().
    UpdateUi& ui() { return *w->findChild<UpdateUi*>(QStringLiteral("UpdateUi")); }
    QString panel3() { return w->statusPanelText(3); }
    // The timer as it would fire two seconds later.
    void fireTimerSoon() {
        // The test checks that the timer is armed with its 2000 ms interval, then cuts it to 1 ms.
        // Changing the interval of an active QTimer restarts it, so it fires on an early pass of
        // the event loop.
        ASSERT_TRUE(w->Timer_FTP->isActive());
        EXPECT_EQ(w->Timer_FTP->interval(), 2000);
        w->Timer_FTP->setInterval(1);
    }
    // This processes events for up to ten seconds until the counter reaches n; callers pass the
    // count taken before the step, plus one.
    bool waitForChecks(int n) { return QTest::qWaitFor([&] { return checks >= n; }, 10000); }
    void settle() {
        // Three passes let work that one pass posts, such as a queued image change after a prompt,
        // run before the assertions read the state.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
};

// With update on and a newer file on the server, the timer fires and the prompt appears exactly
// once. Answer 0 sends kPage to the opener. The image moves from 13 to 14 on the window and on the
// button, the busy mark clears, and the timer is not armed again.
TEST_F(UpdateRoad, NewerVersionOpensTheDownloadPage) {
    options({"UpData=1"}, server->port(), "newer", QString::fromLatin1(FtpTestServer::kPassword));
    WriteOptionString("WebAddress", "Download", kPage);
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(panel3(), " 自动升级: 打开");
    EXPECT_EQ(w->UpdateButtonImage(), 13);

    sp.buttonAnswers = {0};  // 立即升级
    ASSERT_NO_FATAL_FAILURE(fireTimerSoon());
    // The failure message joins every text the prompter showed, so an unexpected box appears in
    // the log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rec.opened.isEmpty(); }, 10000)) << sp.texts().join('|').toStdString();
    EXPECT_EQ(rec.opened, QStringList{kPage});
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].title, "升级提示");
    EXPECT_EQ(sp.shown[0].text, " 发现新版本，要升级吗？");
    EXPECT_EQ(sp.shown[0].captions, (QStringList{"立即升级", "下次再说"}));
    EXPECT_EQ(w->UpdateButtonImage(), 14);
    EXPECT_EQ(w->ToolButton_UpData->property("imageIndex").toInt(), 14);
    EXPECT_FALSE(isBusy(BusyMark::UpdateCheck));
    EXPECT_FALSE(w->Timer_FTP->isActive());  // once per start

    // Later the user presses "升级": the page again, no further check.
    QTest::mouseClick(w->ToolButton_UpData, Qt::LeftButton);
    // After the click settles, a second kPage is recorded, while the shown boxes and the checks
    // both stay at 1.
    settle();
    EXPECT_EQ(rec.opened, (QStringList{kPage, kPage}));
    EXPECT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(checks, 1);
}

// One window runs five checks in a row, changing only folder and login between them. Each case
// sets the image first so its outcome can be seen. In this table only "equal" moves 14 to 13.
// "Newer" answered 下次再说 ends at 13. A missing file, a wrong login or a missing folder leaves the
// image as it was.
TEST_F(UpdateRoad, OutcomesOnTheButton) {
    options({"UpData=1"}, server->port(), "equal");
    ASSERT_NO_FATAL_FAILURE(start());
    const QString password = QString::fromLatin1(FtpTestServer::kPassword);
    struct Case {
        const char* what;
        const char* folder;
        QString password;
        int before, after;
        bool prompt;
    };
    const Case cases[] = {
        {"equal version", "equal", "", 14, 13, false},
        {"newer version, 下次再说", "newer", password, 13, 13, true},
        {"no version file", "absent", "", 14, 14, false},
        {"wrong login", "newer", "wrong", 14, 14, false},
        {"missing folder", "nosuch", password, 13, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setServer(server->port(), c.folder, c.password);
        ui().SetButtonImage(c.before);
        sp.shown.clear();
        sp.buttonAnswers = {1};  // 下次再说
        const int n = checks;
        // The timer is re-armed with its real interval so that fireTimerSoon's own checks hold for
        // every case; the first test shows the timer stopped after a check.
        w->Timer_FTP->setInterval(2000);
        w->Timer_FTP->start();
        ASSERT_NO_FATAL_FAILURE(fireTimerSoon());
        // The wait is on the checked count rather than on a prompt, so cases that show no box are
        // also finished before the assertions run.
        ASSERT_TRUE(waitForChecks(n + 1));
        if (c.prompt) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !sp.shown.isEmpty(); }, 2000));
        }
        settle();
        EXPECT_EQ(sp.shown.size(), c.prompt ? 1 : 0) << sp.texts().join('|').toStdString();
        EXPECT_EQ(w->UpdateButtonImage(), c.after);
        // 下次再说 sets the window's number; the button follows on screen.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return w->ToolButton_UpData->property("imageIndex").toInt() == c.after; }, 2000));
        // The busy mark must be clear after every outcome, including failed logins and missing
        // folders.
        EXPECT_FALSE(isBusy(BusyMark::UpdateCheck));
    }
    EXPECT_TRUE(rec.opened.isEmpty());
}

// The Reset=88 option is set alongside UpData=1; the silent server would record any connection
// attempt.
TEST_F(UpdateRoad, RestartStartRunsNoCheck) {
    SilentServer silent;
    options({"UpData=1", "Reset=88"}, silent.port(), "");
    ASSERT_NO_FATAL_FAILURE(start());
    // The timer's handler has run once it fired: a check would be running now.
    QSignalSpy fired(w->Timer_FTP, &QTimer::timeout);
    ASSERT_NO_FATAL_FAILURE(fireTimerSoon());
    // The spy was connected after the window's own timeout slot, so by the time the spy records
    // the signal the handler has run. The running checker, the silent server and the busy mark
    // then show that no check began.
    ASSERT_TRUE(fired.wait(5000));
    EXPECT_FALSE(w->Timer_FTP->isActive());
    EXPECT_FALSE(ui().checker.running());
    EXPECT_FALSE(silent.connected());
    EXPECT_FALSE(isBusy(BusyMark::UpdateCheck));
}

// In the shipped settings update is off. Before clicking 升级 and answering the first box, each case
// resets UpData to 0, the panel text, the timer and the image.
TEST_F(UpdateRoad, UpgradeButtonWhileUpdateIsOff) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(panel3(), " 自动升级: 关闭");
    struct Case {
        const char* what;
        int answer;  // 打开, 不打开, 放弃
        int imageBefore;
        int upData, imageAfter;
        const char* panel;
        bool timer;
        int boxes;
    };
    // In this table 放弃 (2) changes nothing. 不打开 (1) keeps UpData at 0 but sets the image to 13. 打开
    // (0) stores UpData 1, sets the panel and shows a second box. The timer is re-armed only when
    // the image was already 14.
    const Case cases[] = {
        {"放弃", 2, 14, 0, 14, " 自动升级: 关闭", false, 1},
        {"不打开", 1, 14, 0, 13, " 自动升级: 关闭", false, 1},
        {"打开, nothing found yet: a restart checks", 0, 13, 1, 13, " 自动升级: 打开", false, 2},
        {"打开 after a newer version was found", 0, 14, 1, 14, " 自动升级: 打开", true, 2},
        {"打开 with no server set", 0, 13, 1, 13, " 自动升级: 打开", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The no-server case is recognised by its description text and blanks Host in the current
        // server section; every other case writes loopback.
        const bool noServer = QLatin1String(c.what).contains(QLatin1String("no server"));
        WriteOptionString(QStringLiteral("UpdateServer%1").arg(ReadOptionInteger("Option", "DataServer", 0)), "Host",
                          noServer ? "" : "127.0.0.1");
        WriteOptionInteger("Option", "UpData", 0);
        w->SetStatusPanel(3, " 自动升级: 关闭");
        w->Timer_FTP->stop();
        ui().SetButtonImage(c.imageBefore);
        sp.shown.clear();
        sp.buttonAnswers = {c.answer};
        QTest::mouseClick(w->ToolButton_UpData, Qt::LeftButton);
        // The count is asserted before sp.shown[0] and sp.shown[1] are indexed.
        ASSERT_EQ(sp.shown.size(), c.boxes);
        EXPECT_EQ(sp.shown[0].text, "没有打开自动升级，要打开吗？");
        EXPECT_EQ(sp.shown[0].captions, (QStringList{"打开", "不打开", "放弃"}));
        if (c.boxes == 2) {
            EXPECT_EQ(sp.shown[1].text, QString(noServer ? "自动升级已打开，但没有设定升级服务器，不会检查新版本。\n"
                                                         : "自动升级已打开。须重启软件，若有新版本则有升级提示。\n") +
                                            "要关闭升级，可点击主窗口下边的“自动升级”选择关闭。");
        }
        EXPECT_EQ(ReadOptionInteger("Option", "UpData", -1), c.upData);
        EXPECT_EQ(w->UpdateButtonImage(), c.imageAfter);
        EXPECT_EQ(panel3(), c.panel);
        EXPECT_EQ(w->Timer_FTP->isActive(), c.timer);
    }

    // Now on, and nothing new known: the update window only says so.
    w->Timer_FTP->start();
    // With the image at 13 and the timer running, the click opens TForm_Upshow. The callback finds
    // the timer stopped, no upgrade button and both labels filled, then presses 取消; nothing is
    // opened.
    ui().SetButtonImage(13);
    bool seen = false;
    ModalDriver<TForm_Upshow> modal1(w.get(), [&](TForm_Upshow& fWindow) {
        TForm_Upshow* f = &fWindow;
        seen = true;
        EXPECT_FALSE(w->Timer_FTP->isActive());
        EXPECT_FALSE(f->ImageBtn1->isVisible());
        EXPECT_EQ(f->ImageBtn2->text(), "取消");
        EXPECT_FALSE(f->Label1->text().isEmpty());
        EXPECT_FALSE(f->Label2->text().isEmpty());
        f->ImageBtn2->click();
    });
    QTest::mouseClick(w->ToolButton_UpData, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(rec.opened.isEmpty());
}

// The window is built directly, with no download page stored. Its top panel says so, and its
// buttons read 升级 and 放弃.
TEST_F(UpdateRoad, UpdateWindowWithoutADownloadPage) {
    ASSERT_NO_FATAL_FAILURE(start());
    ui().SetButtonImage(14);
    TForm_Upshow f(*w);
    f.show();
    settle();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.Panel_Top->text().contains("没有设置新版本的下载页面"));
    EXPECT_EQ(f.ImageBtn1->text(), "升级");
    EXPECT_EQ(f.ImageBtn2->text(), "放弃");
    EXPECT_TRUE(rec.opened.isEmpty());

    // A page that is no web address is never handed to the desktop.
    WriteOptionString("WebAddress", "Download", "file:///usr/bin/xterm");
    f.ImageBtn1->click();
    EXPECT_TRUE(rec.opened.isEmpty());
    EXPECT_TRUE(f.isVisible());

    WriteOptionString("WebAddress", "Download", kPage);
    // The address written after the window was built is the one opened, so ImageBtn1 reads the
    // option when it is clicked. On success the window hides with result Accepted.
    f.ImageBtn1->click();
    EXPECT_EQ(rec.opened, QStringList{kPage});
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// Only Host differs between the two cases, and it alone picks Label1's text; neither case shows
// the upgrade button.
TEST_F(UpdateRoad, UpdateWindowSaysWhenNoServerIsSet) {
    struct Case {
        const char* what;
        bool server;
        const char* label1;
    } const cases[] = {
        {"no server", false, "没有设置升级服务器，无法检查是否有新版本。"},
        {"server set", true, "目前没有发现新版本。"},
    };
    // Port 0 and an empty folder are written. Host is rewritten per case below, in the section
    // picked by the current DataServer.
    options({"UpData=1"}, 0, "");
    const QString section = QStringLiteral("UpdateServer%1").arg(ReadOptionInteger("Option", "DataServer", 0));
    ASSERT_NO_FATAL_FAILURE(start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteOptionString(section, "Host", c.server ? "127.0.0.1" : "");
        QString shown;
        bool upgrade = true;
        ModalDriver<TForm_Upshow> modal2(w.get(), [&](TForm_Upshow& fWindow) {
            TForm_Upshow* f = &fWindow;
            shown = f->Label1->text();
            upgrade = f->ImageBtn1->isVisible();
            f->ImageBtn2->click();
        });
        QTest::mouseClick(w->ToolButton_UpData, Qt::LeftButton);
        EXPECT_EQ(shown, QString::fromUtf8(c.label1));
        EXPECT_FALSE(upgrade);
    }
}

TEST_F(UpdateRoad, StatusBarPopUpsEndWholeOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(start());
    const QRect screen = w->screen()->availableGeometry();
    // Main windows partly above and partly below the screen.
    const int tops[] = {37 - w->height(), screen.bottom() - 100};
    for (int top : tops) {
        w->move(screen.left() + 10, top);
        settle();
        for (int panel = 0; panel <= 3; ++panel) {
            SCOPED_TRACE(testing::Message() << "top " << top << ", panel " << panel);
            QRect at;
            QString title;
            // The zero-delay shot runs inside the modal loop that the panel click starts, so
            // activeModalWidget is the pop-up. The shot waits for Timer_JSszON to stop, then
            // records the frame and title and closes the pop-up so that mouseClick returns.
            QTimer::singleShot(0, [&] {
                auto* p = qobject_cast<SlidingPopup*>(QApplication::activeModalWidget());
                ASSERT_NE(p, nullptr);
                // Where the slide in ends.
                ASSERT_TRUE(QTest::qWaitFor([p] { return !p->Timer_JSszON->isActive(); }, 10000));
                at = p->frameGeometry();
                title = p->windowTitle();
                p->findChild<QPushButton*>("fcImageBtn_Del")->click();
            });
            QTest::mouseClick(w->StatusBarPro1->panel(panel), Qt::LeftButton);
            EXPECT_TRUE(screen.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "×" << at.height();
            if (panel == 3) {
                EXPECT_EQ(title, "自动升级设置");
            }
        }
    }
}

TEST_F(UpdateRoad, PopupSwitchesOnAndChoosesTheServer) {
    // The shipped settings: DataServer 2 (服务器Ⅲ), update off.
    ASSERT_EQ(ReadOptionInteger("Option", "DataServer", -1), 2);
    ASSERT_NO_FATAL_FAILURE(start());
    setServer(server->port(), "newer", QString::fromLatin1(FtpTestServer::kPassword));

    bool seen = false;
    ModalDriver<TForm_Option_UPData> modal3(w.get(), [&](TForm_Option_UPData& pWindow) {
        TForm_Option_UPData* p = &pWindow;
        seen = true;
        EXPECT_EQ(p->windowTitle(), "自动升级设置");
        // Id 1 is checked at first and every server button is disabled; checking id 0 enables
        // them.
        EXPECT_EQ(p->RadioGroup2->checkedId(), 1);
        EXPECT_TRUE(p->Server[2]->isChecked());
        for (QAbstractButton* b : p->Server) EXPECT_FALSE(b->isEnabled());
        clickRadio(p->RadioGroup2->button(0));
        for (QAbstractButton* b : p->Server) EXPECT_TRUE(b->isEnabled());
        clickRadio(p->Server[0]);
        QTest::mouseClick(p->fcImageBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(w->StatusBarPro1->panel(3), Qt::LeftButton);
    ASSERT_TRUE(seen);
    EXPECT_EQ(ReadOptionInteger("Option", "DataServer", -1), 2);  // 服务器Ⅰ keeps 服务器Ⅲ
    // Saving with 打开 stores UpData 1 and updates the panel. The following fireTimerSoon asserts
    // the timer is active, so the save itself armed it.
    EXPECT_EQ(ReadOptionInteger("Option", "UpData", -1), 1);
    EXPECT_EQ(panel3(), " 自动升级: 打开");

    // The check two seconds later, against 服务器Ⅲ, without a restart.
    sp.buttonAnswers = {1};  // 下次再说
    ASSERT_NO_FATAL_FAILURE(fireTimerSoon());
    ASSERT_TRUE(waitForChecks(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sp.shown.isEmpty(); }, 2000));
    EXPECT_TRUE(sp.showedText("发现新版本"));

    // 放弃 stores nothing; then 关闭 with 服务器Ⅱ.
    ModalDriver<TForm_Option_UPData> modal4(w.get(), [&](TForm_Option_UPData& pWindow) {
        TForm_Option_UPData* p = &pWindow;
        // After the earlier save the dialog opens with id 0 checked. Choosing id 1 and then
        // leaving through fcImageBtn_Del leaves UpData at 1.
        EXPECT_EQ(p->RadioGroup2->checkedId(), 0);
        clickRadio(p->RadioGroup2->button(1));
        QTest::mouseClick(p->fcImageBtn_Del, Qt::LeftButton);
    });
    QTest::mouseClick(w->StatusBarPro1->panel(3), Qt::LeftButton);
    EXPECT_EQ(ReadOptionInteger("Option", "UpData", -1), 1);
    // Setting 14 here lets the next save show that turning update off resets the image to 13.
    ui().SetButtonImage(14);
    ModalDriver<TForm_Option_UPData> modal5(w.get(), [&](TForm_Option_UPData& pWindow) {
        TForm_Option_UPData* p = &pWindow;
        // Server[1] is picked while id 0 is still checked, then id 1. This time DataServer becomes
        // 1, while the earlier save with 打开 kept 2.
        clickRadio(p->Server[1]);
        clickRadio(p->RadioGroup2->button(1));
        QTest::mouseClick(p->fcImageBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(w->StatusBarPro1->panel(3), Qt::LeftButton);
    EXPECT_EQ(ReadOptionInteger("Option", "UpData", -1), 0);
    EXPECT_EQ(ReadOptionInteger("Option", "DataServer", -1), 1);
    EXPECT_EQ(panel3(), " 自动升级: 关闭");
    EXPECT_EQ(w->UpdateButtonImage(), 13);

    // The other panels still open their own pop-ups.
    bool other = false;
    // Panel 2 must open its own pop-up, named Form_Option_SaveMode. It is closed through its own
    // fcImageBtn_Del so the click returns.
    QTimer::singleShot(0, [&] {
        QWidget* m = QApplication::activeModalWidget();
        other = m && m->objectName() == "Form_Option_SaveMode";
        if (m) m->findChild<QPushButton*>("fcImageBtn_Del")->click();
    });
    QTest::mouseClick(w->StatusBarPro1->panel(2), Qt::LeftButton);
    EXPECT_TRUE(other);
}

TEST_F(UpdateRoad, ClosingWhileTheServerNeverAnswers) {
    // SilentServer's connected() reports whether a client connected; the update server section
    // points at its port.
    SilentServer silent;
    options({"UpData=1"}, silent.port(), "");
    ASSERT_NO_FATAL_FAILURE(start());
    // Time-outs of a day: a close that waited for the check would never end.
    ui().checker.connectTimeoutMs = ui().checker.totalTimeoutMs = 24 * 3600 * 1000;
    ASSERT_NO_FATAL_FAILURE(fireTimerSoon());
    // This waits up to a minute for the client to connect, so the check is in progress, and marked
    // busy, when the close is tried.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.connected(); }, 60000));
    ASSERT_TRUE(isBusy(BusyMark::UpdateCheck));

    sp.buttonAnswers = {0};  // 稍后退出
    // Answer 0 cancels the close. close() returns false, and the check and its box are left in
    // place.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(ui().checker.running());
    EXPECT_TRUE(sp.showedText("正在升级验证中，建议稍后再退出。"));

    sp.buttonAnswers = {1};  // 继续退出
    // Answer 1 lets the close go ahead. The check stops without ever sending checked, so the
    // counter stays at 0 and the busy mark clears.
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(ui().checker.running());
    EXPECT_FALSE(isBusy(BusyMark::UpdateCheck));
    EXPECT_EQ(checks, 0);
}

// Runs of at least four printable ASCII characters, as `strings` finds
// them, read with a step of 1 (Latin-1 and UTF-8 literals) or of 2 from an
// even or odd offset (QStringLiteral's UTF-16). Only runs that hold one of
// the lower-case needles are kept.
static QStringList textRuns(const QByteArray& bytes, int step, int offset, const std::vector<std::string>& needles) {
    // For example, QStringLiteral("Host") is stored as 48 00 6F 00 73 00 74 00. With step 2 from
    // offset 0 this reads H, o, s, t, each followed by a zero, giving the run "Host"; offset 1
    // reads only the zeros.
    QStringList kept;
    std::string run, lower;
    auto flush = [&] {
        // Shorter runs are dropped. A run is lower-cased only for matching, so the needles must be
        // lower case, and the kept text keeps its original case.
        if (run.size() >= 4) {
            lower.resize(run.size());
            std::transform(run.begin(), run.end(), lower.begin(), [](char c) { return char(std::tolower(c)); });
            for (const std::string& n : needles)
                if (lower.find(n) != std::string::npos) {
                    kept << QString::fromLatin1(run.data(), qsizetype(run.size()));
                    break;
                }
        }
        run.clear();
    };
    // The bound i + step <= size keeps bytes[i + 1] inside the array when the step is 2.
    for (qsizetype i = offset; i + step <= bytes.size(); i += step) {
        const char c = bytes[i];
        if (c >= 0x20 && c < 0x7f && (step == 1 || bytes[i + 1] == 0))
            run.push_back(c);
        else
            flush();
    }
    // A run that reaches the end of the data is flushed here, since no unprintable byte follows
    // it.
    flush();
    return kept;
}

TEST(UpdateBinary, HoldsNoServerOrLogin) {
    // SOTRA_BINARY_DIR must be supplied at build time; this test needs no window or server.
    QFile f(QStringLiteral(SOTRA_BINARY_DIR "/Sotra"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the program is not built";
    const QByteArray bytes = f.readAll();
    const std::vector<std::string> needles{"ftp", "@", "=", "updateserver", "password"};
    const QString all = (textRuns(bytes, 1, 0, needles) + textRuns(bytes, 2, 0, needles) +
                         textRuns(bytes, 2, 1, needles))
                            .join(u'\n');

    // The keys the settings are read by are there; no server, address or login is.
    EXPECT_TRUE(all.contains("UpdateServer"));
    EXPECT_TRUE(all.contains("Password"));
    const QRegularExpression forbidden[] = {
        QRegularExpression(QStringLiteral("ftp://"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("\\bftp[0-9]*\\.[a-z0-9-]+\\.[a-z]{2,}"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("[a-z0-9._-]+@[a-z0-9-]+(\\.[a-z0-9-]+)*\\.[a-z]{2,}"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("(User|Password|Host)=\\S"), QRegularExpression::CaseInsensitiveOption),
    };
    for (const QRegularExpression& re : forbidden) {
        const QRegularExpressionMatch m = re.match(all);
        // captured() puts the first matching text into the failure message.
        EXPECT_FALSE(m.hasMatch()) << re.pattern().toStdString() << ": " << m.captured().toStdString();
    }
}
