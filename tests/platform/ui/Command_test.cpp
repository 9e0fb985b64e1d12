// A command connected with connectCommand reports its error and the sender
// goes on working; the handler gets the signal's arguments when it takes them.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <new>

#include "platform/DbTypes.h"
#include "platform/ui/Command.h"
#include "tests/support/ScriptedPrompter.h"

TEST(ConnectCommand, ErrorsBecomeMessagesAndTheNextCommandRuns) {
    ScriptedPrompter p;
    QAction a;
    int runs = 0;
    bool fail = true;
    connectCommand(&a, &QAction::triggered, &a, [&] {
        ++runs;
        if (fail) throw DbError(QStringLiteral("disk full"));
    });
    a.trigger();
    ASSERT_EQ(p.shown.size(), 1);
    EXPECT_EQ(p.shown[0].text, QStringLiteral("磁盘错误！"));
    fail = false;
    a.trigger();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(p.shown.size(), 1);

    QAction b;
    connectCommand(&b, &QAction::triggered, &b, [] { throw std::bad_alloc(); });
    b.trigger();
    ASSERT_EQ(p.shown.size(), 2);
    EXPECT_EQ(p.shown[1].text, QStringLiteral("操作未完成！"));
}

TEST(ConnectCommand, HandlerTakesTheSignalArguments) {
    ScriptedPrompter p;
    QComboBox box;
    box.addItems({QStringLiteral("a"), QStringLiteral("b")});
    int seen = -1;
    connectCommand(&box, &QComboBox::currentIndexChanged, &box, [&](int i) { seen = i; });
    box.setCurrentIndex(1);
    EXPECT_EQ(seen, 1);
}
