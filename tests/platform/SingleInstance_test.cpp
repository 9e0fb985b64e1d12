#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>

#include "platform/PrivateFolder.h"
#include "support/TestFolder.h"

TEST(SingleInstance, SecondStartReportsAndRaisesTheFirst) {
    TestFolder tf;
    SingleInstance first;
    SingleInstance second;
    ASSERT_EQ(first.lockPath(), second.lockPath());
    EXPECT_TRUE(first.lockPath().startsWith(tf.root()));

    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    EXPECT_FALSE(first.CheckPreviousInstance());
    EXPECT_EQ(first.state(), SingleInstance::State::Held);
    EXPECT_TRUE(second.CheckPreviousInstance());
    EXPECT_EQ(second.state(), SingleInstance::State::Free);
    EXPECT_TRUE(raised.wait(3000));
    EXPECT_EQ(raised.count(), 1);

    // Once the first ends, a new start takes over.
    first.DoneRunOnce();
    EXPECT_FALSE(second.CheckPreviousInstance());
    EXPECT_EQ(second.state(), SingleInstance::State::Held);
}

// The listening socket: this user's only, answered again and again, gone
// with the guard; a caller that sends nothing changes nothing.
TEST(SingleInstance, SocketAnswersEachLaterStartAndGoesWithTheGuard) {
    TestFolder tf;
    auto first = std::make_unique<SingleInstance>();
    QSignalSpy raised(first.get(), &SingleInstance::raiseRequested);
    ASSERT_FALSE(first->CheckPreviousInstance());
    const QByteArray socketPath = QFile::encodeName(first->serverName());
    struct stat st {};
    ASSERT_EQ(::lstat(socketPath.constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Listening before it has its name: nothing else is left beside it.
    EXPECT_EQ(QDir(QFileInfo(first->serverName()).absolutePath())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(first->serverName()).fileName()});

    {
        // Connects and leaves without a word.
        QLocalSocket silent;
        silent.connectToServer(first->serverName());
        ASSERT_TRUE(silent.waitForConnected(1000));
        silent.disconnectFromServer();
    }
    for (int i = 1; i <= 3; ++i) {
        SingleInstance later;
        EXPECT_TRUE(later.CheckPreviousInstance());
        ASSERT_TRUE(raised.count() >= i || raised.wait(3000));
        EXPECT_EQ(raised.count(), i);
    }
    first.reset();
    EXPECT_NE(::lstat(socketPath.constData(), &st), 0);
    SingleInstance next;
    EXPECT_FALSE(next.CheckPreviousInstance());
}

TEST(SingleInstance, GuardsOfDifferentUsersDoNotMeet) {
    QString pathA, nameA;
    SingleInstance* a = nullptr;
    TestFolder tfA;
    a = new SingleInstance;
    pathA = a->lockPath();
    nameA = a->serverName();
    EXPECT_FALSE(a->CheckPreviousInstance());
    {
        TestFolder tfB;  // another user's config folder
        SingleInstance b;
        EXPECT_NE(b.lockPath(), pathA);
        EXPECT_NE(b.serverName(), nameA);
        EXPECT_FALSE(b.CheckPreviousInstance());
    }
    delete a;
}

TEST(SingleInstance, StaleLockOfACrashedInstanceDoesNotBlock) {
    TestFolder tf;
    // A process id that certainly ran and is gone now.
    QProcess p;
    p.start(QStringLiteral("true"), {});
    ASSERT_TRUE(p.waitForStarted());
    const qint64 deadPid = p.processId();
    ASSERT_TRUE(p.waitForFinished());

    const QString lockPath = SingleInstance::defaultLockPath();
    tf.mkdir(QStringLiteral(".xdg/config/Sotra"));
    QFile f(lockPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(deadPid) + "\nSotra\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    f.close();

    SingleInstance guard;
    EXPECT_FALSE(guard.CheckPreviousInstance());
    EXPECT_EQ(guard.state(), SingleInstance::State::Held);
    SingleInstance later;
    EXPECT_TRUE(later.CheckPreviousInstance());
}

// Reset = 88 (the installer's first start, the restart after an update)
// never turns the guard off: the start takes it like any other, and while
// the ending instance still holds it, the start waits for it instead.
TEST(SingleInstance, ResetMarker88HandsOverAndKeepsTheGuard) {
    TestFolder tf;
    struct Case {
        QByteArray ini;
        bool handOver;
    };
    const Case cases[] = {
        {"[Option]\r\nReset=88\r\n", true},
        {"[option]\r\nreset = 88 \r\n", true},
        {"[Option]\r\nReset=\r\n", false},
        {"[Option]\r\nReset=888\r\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        tf.write(QStringLiteral("Options.ini"), c.ini);
        // Alone: it holds the guard, and a later start is reported.
        {
            SingleInstance start;
            start.InitRunOnce(tf.path(QStringLiteral("Options.ini")));
            EXPECT_EQ(start.handOver(), c.handOver) << c.ini.constData();
            EXPECT_FALSE(start.CheckPreviousInstance()) << c.ini.constData();
            EXPECT_EQ(start.state(), SingleInstance::State::Held) << c.ini.constData();
            SingleInstance later;
            EXPECT_TRUE(later.CheckPreviousInstance()) << c.ini.constData();
        }
        // Beside a copy that goes on running: reported like any second start.
        SingleInstance running;
        ASSERT_FALSE(running.CheckPreviousInstance());
        SingleInstance start;
        start.InitRunOnce(tf.path(QStringLiteral("Options.ini")));
        start.handOverWaitMs = 0;
        EXPECT_TRUE(start.CheckPreviousInstance()) << c.ini.constData();
        EXPECT_NE(start.state(), SingleInstance::State::Held) << c.ini.constData();
    }

    // The ending instance lets go while the hand-over waits (the release is
    // queued, so it runs only once the new start waits): the new start holds it.
    tf.write(QStringLiteral("Options.ini"), "[Option]\r\nReset=88\r\n");
    SingleInstance ending;
    ASSERT_FALSE(ending.CheckPreviousInstance());
    QSignalSpy raised(&ending, &SingleInstance::raiseRequested);
    SingleInstance next;
    next.InitRunOnce(tf.path(QStringLiteral("Options.ini")));
    QMetaObject::invokeMethod(&ending, [&ending] { ending.DoneRunOnce(); }, Qt::QueuedConnection);
    EXPECT_FALSE(next.CheckPreviousInstance());
    EXPECT_EQ(next.state(), SingleInstance::State::Held);
    EXPECT_EQ(raised.count(), 0);
    SingleInstance third;
    EXPECT_TRUE(third.CheckPreviousInstance());
}

TEST(SingleInstance, UnwritableLockFolderLetsTheProgramRun) {
    TestFolder tf;
    // The lock's folder is a plain file: no lock can be made.
    tf.write(QStringLiteral("blocked"), "x");
    SingleInstance guard(tf.path(QStringLiteral("blocked/Sotra.lock")));
    EXPECT_FALSE(guard.CheckPreviousInstance());
    EXPECT_NE(guard.state(), SingleInstance::State::Held);
}

// Another local user must not be able to take the socket's name first: it
// lives in a folder only this user can enter.
TEST(SingleInstance, SocketLivesWhereOnlyThisUserCanEnter) {
    TestFolder tf;
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QString privateRun = tf.mkdir("run-private");
    const QString openRun = tf.mkdir("run-open");
    ::chmod(QFile::encodeName(privateRun).constData(), 0700);
    ::chmod(QFile::encodeName(openRun).constData(), 0755);
    ASSERT_EQ(::symlink(QFile::encodeName(privateRun).constData(),
                        QFile::encodeName(tf.path("run-link")).constData()),
              0);
    const QString fallback = QFileInfo(SingleInstance::defaultLockPath()).absolutePath() + "/run";

    struct Case {
        const char* what;
        QString runtime;  // empty: unset
        QString folder;   // where the socket must be
    };
    const Case cases[] = {
        {"private runtime folder", privateRun, privateRun},
        {"runtime folder open to others", openRun, fallback},
        {"runtime folder behind a link", tf.path("run-link"), fallback},
        {"relative runtime folder", "run-private", fallback},
        {"no runtime folder", {}, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime));
        SingleInstance first, second;
        ASSERT_TRUE(first.serverName().startsWith(c.folder + "/")) << first.serverName().toStdString();
        EXPECT_TRUE(IsPrivateFolder(c.folder));
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        ASSERT_FALSE(first.CheckPreviousInstance());
        EXPECT_TRUE(QFileInfo::exists(first.serverName()));
        EXPECT_TRUE(second.CheckPreviousInstance());
        EXPECT_TRUE(raised.wait(3000));
    }
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

// The installer's side: taking a free guard asks nothing of anyone; a held
// one is asked to close (a separate request from "raise"), and the guard is
// the asker's once the holder let go.
TEST(SingleInstance, CloseRequestReachesTheHolderAndTryHoldAsksNothing) {
    TestFolder tf;
    SingleInstance holder;
    SingleInstance installer;
    QSignalSpy raised(&holder, &SingleInstance::raiseRequested);
    QSignalSpy closing(&holder, &SingleInstance::closeRequested);
    ASSERT_FALSE(holder.CheckPreviousInstance());

    EXPECT_FALSE(installer.TryHold());
    EXPECT_TRUE(installer.RequestClose());
    ASSERT_TRUE(closing.wait(3000));
    EXPECT_EQ(closing.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(raised.count(), 0);

    holder.DoneRunOnce();
    EXPECT_TRUE(installer.TryHold());
    EXPECT_EQ(installer.state(), SingleInstance::State::Held);
    // Now the installer holds it: a later start is refused and asks it to come forward.
    QSignalSpy installerRaised(&installer, &SingleInstance::raiseRequested);
    SingleInstance later;
    EXPECT_TRUE(later.CheckPreviousInstance());
    EXPECT_TRUE(installerRaised.wait(3000));
}
