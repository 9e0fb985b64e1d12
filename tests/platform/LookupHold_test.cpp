// Under a hold, settings files and paths are looked up on disk once; writes
// through IniFile still start from the disk, and the hold's end lets every
// change be seen again.
#include "platform/LookupHold.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/IniFile.h"
#include "platform/PathResolver.h"
#include "support/TestFolder.h"

namespace {

void renameFile(const QString& from, const QString& to) {
    ASSERT_TRUE(QFile::rename(from, to));
}

}  // namespace

TEST(LookupHold, AFileCheckedOnceIsNotLookedAtAgainUntilTheHoldEnds) {
    TestFolder t;
    const QString path = t.write("s.ini", "[A]\r\nk=1\r\n");
    {
        const LookupHold hold;
        EXPECT_EQ(IniFile(path).readString("A", "k"), "1");
        {
            const LookupHold inner;
            t.write("s.ini", "[A]\r\nk=2\r\n");  // behind the program's back
            EXPECT_EQ(IniFile(path).readString("A", "k"), "1");
        }
        EXPECT_EQ(IniFile(path).readString("A", "k"), "1");  // the outer hold still holds
    }
    EXPECT_EQ(IniFile(path).readString("A", "k"), "2");
}

TEST(LookupHold, AWriteStartsFromTheDiskAndIsSeenByLaterReaders) {
    TestFolder t;
    const QString path = t.write("s.ini", "[A]\r\nk=1\r\n");
    const QString other = t.write("o.ini", "[A]\r\nk=1\r\n");
    const LookupHold hold;
    EXPECT_EQ(IniFile(path).readString("A", "k"), "1");
    EXPECT_EQ(IniFile(other).readString("A", "k"), "1");
    t.write("s.ini", "[A]\r\nk=2\r\n");
    t.write("o.ini", "[A]\r\nk=2\r\n");
    ASSERT_TRUE(IniFile(path).writeString("A", "w", "3"));
    const IniFile s(path);
    EXPECT_EQ(s.readString("A", "k"), "2");  // the change on disk was not written over
    EXPECT_EQ(s.readString("A", "w"), "3");
    EXPECT_EQ(IniFile(other).readString("A", "k"), "1");  // still held
}

TEST(LookupHold, APathIsResolvedOnceUntilTheHoldEnds) {
    TestFolder t;
    t.write("Sub/Name.ini", "");
    {
        const LookupHold hold;
        EXPECT_EQ(ResolvePath(t.root(), "sub/name.ini"), t.path("Sub/Name.ini"));
        renameFile(t.path("Sub/Name.ini"), t.path("Sub/NAME.ini"));
        EXPECT_EQ(ResolvePath(t.root(), "sub/name.ini"), t.path("Sub/Name.ini"));
    }
    EXPECT_EQ(ResolvePath(t.root(), "sub/name.ini"), t.path("Sub/NAME.ini"));
}
