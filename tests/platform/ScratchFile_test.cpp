#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "platform/PrivateFolder.h"
#include "support/TestFolder.h"

// A scratch copy moved into place replaces the old file or takes a free
// name, and leaves nothing beside it; a move that cannot happen keeps the
// old file.
TEST(ScratchFile, MovedOverTheOldFileOrIntoAFreeName) {
    TestFolder t;
    t.mkdir("Temp_/open-x");
    const QString old = t.write("Working/a.dat", "old");
    const struct {
        const char* target;
        bool exists;
    } cases[] = {{"Working/a.dat", true}, {"Working/b.dat", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const QString from = t.write("Temp_/open-x/new.dat", "new");
        ASSERT_EQ(QFileInfo::exists(t.path(c.target)), c.exists);
        EXPECT_TRUE(MoveScratchFileOver(from, t.path(c.target)));
        EXPECT_EQ(t.read(c.target), QByteArray("new"));
        EXPECT_FALSE(QFileInfo::exists(from));
        EXPECT_TRUE(QDir(t.path("Temp_/open-x")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
    EXPECT_FALSE(MoveScratchFileOver(t.path("Temp_/open-x/missing.dat"), old));
    EXPECT_EQ(t.read("Working/a.dat"), QByteArray("new"));
    EXPECT_TRUE(QDir(t.path("Temp_/open-x")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
