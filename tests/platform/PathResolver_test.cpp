#include "platform/PathResolver.h"

#include <gtest/gtest.h>

#include "support/TestFolder.h"

TEST(SplitStoredPath, WindowsAndUnixSeparators) {
    EXPECT_EQ(SplitStoredPath("C:\\a\\\\b/./c"), (QStringList{"C:", "a", "b", "c"}));
    EXPECT_EQ(SplitStoredPath("Temp_\\"), QStringList{"Temp_"});
    EXPECT_EQ(SplitStoredPath("..\\x"), (QStringList{"..", "x"}));
    EXPECT_TRUE(SplitStoredPath("").isEmpty());
}

TEST(StoredFileName, OnlyTheNamePart) {
    EXPECT_EQ(StoredFileName("..\\..\\evil.dat"), QStringLiteral("evil.dat"));
    EXPECT_EQ(StoredFileName("/etc/passwd"), QStringLiteral("passwd"));
    EXPECT_EQ(StoredFileName("Sotra0_M.Dat"), QStringLiteral("Sotra0_M.Dat"));
    EXPECT_EQ(StoredFileName("dir\\.."), QString());
    EXPECT_EQ(StoredFileName("dir\\"), QString());
    EXPECT_EQ(StoredFileName("."), QString());
}

TEST(FindPathNoCase, MatchesEveryPartWhateverTheCase) {
    TestFolder tf;
    tf.write("SdbFile/RyRNI.dat", "x");
    tf.mkdir("CYLib");
    EXPECT_EQ(FindPathNoCase(tf.root(), "sdbfile\\ryrni.DAT"), tf.path("SdbFile/RyRNI.dat"));
    EXPECT_EQ(FindPathNoCase(tf.root(), "SdbFile/RyRNI.dat"), tf.path("SdbFile/RyRNI.dat"));
    EXPECT_EQ(FindPathNoCase(tf.root(), "cylib\\"), tf.path("CYLib/"));
    EXPECT_EQ(FindPathNoCase(tf.path("SdbFile"), "RYRNI.DAT"), tf.path("SdbFile/RyRNI.dat"));
    EXPECT_EQ(FindPathNoCase(tf.root(), ""), tf.root());
    EXPECT_TRUE(FindPathNoCase(tf.root(), "SdbFile/missing.dat").isEmpty());
    EXPECT_TRUE(FindPathNoCase(tf.root(), "ryrni.dat/x").isEmpty());
}

TEST(FindPathNoCase, ExactMatchFirstThenCodePointOrder) {
    TestFolder tf;
    tf.write("d/a.dat", "lower");
    tf.write("d/A.dat", "upper");
    tf.write("d/A.DAT", "both");
    EXPECT_EQ(FindPathNoCase(tf.root(), "d/a.dat"), tf.path("d/a.dat"));
    EXPECT_EQ(FindPathNoCase(tf.root(), "d/A.DAT"), tf.path("d/A.DAT"));
    // No exact match: the smallest spelling, the same on every run.
    EXPECT_EQ(FindPathNoCase(tf.root(), "D/a.Dat"), tf.path("d/A.DAT"));
}

TEST(FindPathNoCase, NeverLeavesTheFolder) {
    TestFolder tf;
    tf.write("inner/x.dat", "x");
    tf.write("other.dat", "o");
    EXPECT_TRUE(FindPathNoCase(tf.path("inner"), "..\\other.dat").isEmpty());
    EXPECT_TRUE(ResolvePath(tf.path("inner"), "../other.dat").isEmpty());
    EXPECT_TRUE(FindPathNoCase(tf.root(), "inner/../other.dat").isEmpty());
}

TEST(ResolvePath, ExistingPartsTakeTheirDiskSpelling) {
    TestFolder tf;
    tf.mkdir("CYLib");
    EXPECT_EQ(ResolvePath(tf.root(), "cylib\\New.Dat"), tf.path("CYLib/New.Dat"));
    EXPECT_EQ(ResolvePath(tf.root(), "Temp_\\"), tf.path("Temp_/"));
    EXPECT_EQ(ResolvePath(tf.root(), "a/b/c.txt"), tf.path("a/b/c.txt"));
}
