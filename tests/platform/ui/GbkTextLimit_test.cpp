// A text box that keeps no more GBK bytes than its field: a text of exactly
// the capacity is taken whole and nothing is said; one character more is cut
// at a character boundary and said once.
#include "platform/ui/GbkTextLimit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextEdit>

#include "support/QStringPrinter.h"

namespace {

TEST(GbkTextLimit, TakesTheCapacityWholeAndCutsWhatGoesBeyond) {
    const QString han15 = QStringLiteral("膳食营养计算软件宝塔参考摄入量");
    ASSERT_EQ(han15.size(), 15);
    struct Case {
        const char* what;
        QString typed;
        QString kept;
    } const cases[] = {
        {"15 汉字 in 30 bytes", han15, han15},
        {"30 letters", QString(30, u'a'), QString(30, u'a')},
        {"14 汉字 and 2 letters", han15.left(14) + QStringLiteral("ab"), han15.left(14) + QStringLiteral("ab")},
        {"16 汉字", han15 + QStringLiteral("表"), han15},
        {"14 汉字 and 3 letters", han15.left(14) + QStringLiteral("abc"), han15.left(14) + QStringLiteral("ab")},
        {"29 letters and a 汉字", QString(29, u'a') + QStringLiteral("表"), QString(29, u'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit line;
        QTextEdit memo;
        int cuts = 0;
        new GbkTextLimit(&line, 30, [&](int bytes) {
            EXPECT_EQ(bytes, 30);
            ++cuts;
        });
        new GbkTextLimit(&memo, 30, [&](int) { ++cuts; });
        line.insert(c.typed);
        memo.insertPlainText(c.typed);
        EXPECT_EQ(line.text(), c.kept);
        EXPECT_EQ(memo.toPlainText(), c.kept);
        EXPECT_EQ(cuts, c.kept == c.typed ? 0 : 2);
    }
}

}  // namespace
