// The eight quick-list files: the grid's rows and columns, adding a food to
// every list of its groups, deleting a name.
#include "plan/QuickLists.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/Unit_Pub_files.h"
#include "platform/TextCodec.h"
#include "platform/WriteFailure.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

class QuickListsTest : public ::testing::Test {
protected:
    TestFolder folder;

    // List k with `n` generated names, or the given lines (CRLF, GBK).
    void writeList(int k, const QStringList& lines) {
        QByteArray bytes;
        for (const QString& l : lines) bytes += toGbk(l) + "\r\n";
        folder.write(QString("SdbFile/QLr%1.txt").arg(k), bytes);
    }
    void writeCount(int k, int n) {
        QStringList lines;
        for (int i = 0; i < n; ++i) lines << QString("食物%1-%2").arg(k).arg(i);
        writeList(k, lines);
    }
    QByteArray bytes(int k) { return folder.read(QString("SdbFile/QLr%1.txt").arg(k)); }
    QStringList lines(int k) { return ReadQuickList(k).value_or(QStringList{"<missing>"}); }
};

TEST_F(QuickListsTest, RowsFollowTheLongestExistingList) {
    struct Case {
        std::array<int, 8> counts;  // -1: no file
        int rows;
    };
    const Case cases[] = {
        {{5, 31, 12, 0, 0, 0, 0, 0}, 31},
        {{5, 3, 12, 19, 0, 1, 2, 7}, 20},
        // A missing file neither hides the others nor makes the grid one row.
        {{5, 31, -1, 0, 0, 0, 0, -1}, 31},
        {{-1, -1, -1, -1, -1, -1, -1, -1}, 20},
    };
    for (const Case& c : cases) {
        for (int k = 1; k <= 8; ++k) {
            QFile::remove(folder.path(QString("SdbFile/QLr%1.txt").arg(k)));
            if (c.counts[size_t(k - 1)] >= 0) writeCount(k, c.counts[size_t(k - 1)]);
        }
        const QuickGrid g = LoadQuickGrid();
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(QuickListRows(), c.rows);
        for (int k = 1; k <= 8; ++k) {
            const int n = c.counts[size_t(k - 1)];
            ASSERT_EQ(g.columns[size_t(k - 1)].has_value(), n >= 0) << k;
            if (n > 0) {
                EXPECT_EQ(g.columns[size_t(k - 1)]->value(n - 1), QString("食物%1-%2").arg(k).arg(n - 1));
            }
        }
    }
}

// A list is read only within its bounds; beyond them (or when it is no plain
// file) it is refused, and adding a food leaves it exactly as it was.
TEST_F(QuickListsTest, ListsBeyondTheirBoundsAreRefusedAndNeverRewritten) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QuickListState state;
    };
    const QByteArray name = toGbk(u"小米\r\n");
    const Case cases[] = {
        {"lines at the bound", QByteArray("\r\n").repeated(kMaxQuickListLines), QuickListState::Read},
        {"one line more", QByteArray("\r\n").repeated(kMaxQuickListLines + 1), QuickListState::Refused},
        {"bytes at the bound", QByteArray(kMaxQuickListBytes - name.size(), 'x') + name, QuickListState::Read},
        {"one byte more", QByteArray(kMaxQuickListBytes - name.size() + 1, 'x') + name, QuickListState::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("SdbFile/QLr1.txt", c.bytes);
        EXPECT_EQ(LoadQuickListFile(1).state, c.state);
        EXPECT_EQ(LoadQuickGrid().states[0], c.state);
        EXPECT_EQ(AddToQuickLists("黍米", "谷类及制品", "").isEmpty(), c.state == QuickListState::Refused);
        if (c.state == QuickListState::Refused) {
            EXPECT_FALSE(ReadQuickList(1).has_value());
            EXPECT_EQ(bytes(1), c.bytes);
        }
    }
    // A link to a device never ends: refused without reading.
    QFile::remove(folder.path("SdbFile/QLr1.txt"));
    ASSERT_TRUE(QFile::link("/dev/zero", folder.path("SdbFile/QLr1.txt")));
    EXPECT_EQ(LoadQuickListFile(1).state, QuickListState::Refused);
    EXPECT_TRUE(AddToQuickLists("黍米", "谷类及制品", "").isEmpty());
    QFile::remove(folder.path("SdbFile/QLr1.txt"));
    EXPECT_EQ(LoadQuickListFile(1).state, QuickListState::Missing);
}

TEST_F(QuickListsTest, MissingFileMessages) {
    EXPECT_EQ(QuickListMissingText(1), "文件QLr1.txt丢失!");
    EXPECT_EQ(QuickListMissingText(2), "文件QLr2.txt没发现!");
    EXPECT_EQ(QuickListMissingText(8), "文件QLr8.txt丢失!");
}

TEST_F(QuickListsTest, FoodGoesToEveryListOfItsGroups) {
    for (int k = 1; k <= 8; ++k) writeList(k, {});
    writeList(4, {"萝卜"});
    EXPECT_EQ(AddToQuickLists("薯粉", "谷类及制品", "根菜类"), (QList<int>{1, 4}));
    EXPECT_EQ(lines(1), QStringList{"薯粉"});
    EXPECT_EQ(lines(4), (QStringList{"萝卜", "薯粉"}));
    EXPECT_EQ(bytes(4), toGbk(u"萝卜\r\n薯粉\r\n"));
    EXPECT_EQ(QuickListGroups("蔬菜类及其制品", "鲜豆类"), QList<int>{3});
    EXPECT_EQ(QuickListGroups("畜肉类及制品", "猪"), QList<int>{6});
    EXPECT_TRUE(QuickListGroups("蔬菜类及其制品", "其它").isEmpty());
    EXPECT_TRUE(AddToQuickLists("", "谷类及制品", "").isEmpty());
}

TEST_F(QuickListsTest, DuplicateInAnyLetterCaseLeavesTheFileByteIdentical) {
    // LF endings: a rewrite would turn them into CRLF.
    const QByteArray before = toGbk(u"Cola\n可乐\n");
    folder.write("SdbFile/QLr8.txt", before);
    for (const char* name : {"cola", "COLA", "可乐"}) {
        EXPECT_TRUE(AddToQuickLists(name, "饮料类", "碳酸饮料").isEmpty()) << name;
        EXPECT_EQ(bytes(8), before) << name;
    }
}

// A list that cannot be written (a full disk) keeps its old bytes, and the
// addition says so; the other list of the food's groups still takes it.
TEST_F(QuickListsTest, AdditionThatCannotBeWrittenSaysSoAndKeepsTheList) {
    ScriptedPrompter sp;
    writeList(1, {});
    writeList(4, {"萝卜"});
    const QByteArray before = bytes(4);
    setWriteFailureAt(QuickListPath(4));
    const QList<int> written = AddToQuickLists("薯粉", "谷类及制品", "根菜类");
    setWriteFailureAt({});
    EXPECT_EQ(written, QList<int>{1});
    EXPECT_EQ(bytes(4), before);
    EXPECT_EQ(sp.texts(), QStringList{DiskErrorText(QuickListPath(4), "磁盘已满。")});
}

TEST_F(QuickListsTest, MissingListIsNotCreatedByAnAddition) {
    writeList(1, {});
    EXPECT_EQ(AddToQuickLists("薯粉", "谷类及制品", "根菜类"), QList<int>{1});
    EXPECT_FALSE(QFile::exists(folder.path("SdbFile/QLr4.txt")));
}

TEST_F(QuickListsTest, DeleteTakesTheLineThatStillHoldsTheName) {
    writeList(3, {"番茄", "黄瓜", "茄子", "甜椒", "冬瓜"});
    // Row 3 counted from 0.
    EXPECT_EQ(DeleteQuickListName(3, 3, "甜椒"), QuickDeleteResult::Deleted);
    EXPECT_EQ(bytes(3), toGbk(u"番茄\r\n黄瓜\r\n茄子\r\n冬瓜\r\n"));
    // The file changed after the grid was filled: the name is found elsewhere.
    EXPECT_EQ(DeleteQuickListName(3, 0, "冬瓜"), QuickDeleteResult::Deleted);
    EXPECT_EQ(lines(3), (QStringList{"番茄", "黄瓜", "茄子"}));
    // Gone already, or an empty cell: nothing is deleted.
    const QByteArray now = bytes(3);
    EXPECT_EQ(DeleteQuickListName(3, 1, "冬瓜"), QuickDeleteResult::NotFound);
    EXPECT_EQ(DeleteQuickListName(3, 5, ""), QuickDeleteResult::NotFound);
    EXPECT_EQ(bytes(3), now);
    EXPECT_EQ(DeleteQuickListName(5, 0, "苹果"), QuickDeleteResult::Failed);  // no file
}

}  // namespace
