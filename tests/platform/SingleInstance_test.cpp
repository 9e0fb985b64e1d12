#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>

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

TEST(SingleInstance, ResetMarker88TurnsTheGuardOff) {
    TestFolder tf;
    SingleInstance first;
    ASSERT_FALSE(first.CheckPreviousInstance());

    struct Case {
        QByteArray ini;
        bool off;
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
        SingleInstance second;
        second.InitRunOnce(tf.path(QStringLiteral("Options.ini")));
        EXPECT_EQ(second.state() == SingleInstance::State::Off, c.off) << c.ini.constData();
        EXPECT_EQ(second.CheckPreviousInstance(), !c.off) << c.ini.constData();
    }
}

TEST(SingleInstance, UnwritableLockFolderLetsTheProgramRun) {
    TestFolder tf;
    // The lock's folder is a plain file: no lock can be made.
    tf.write(QStringLiteral("blocked"), "x");
    SingleInstance guard(tf.path(QStringLiteral("blocked/Sotra.lock")));
    EXPECT_FALSE(guard.CheckPreviousInstance());
    EXPECT_NE(guard.state(), SingleInstance::State::Held);
}
