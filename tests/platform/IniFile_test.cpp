/*
 * Tests IniFile, which reads and writes sectioned key=value settings files kept in GBK with CRLF
 * line ends, using temporary folders from TestFolder. The reading tests fix how section and key
 * names match without regard to case, how values are trimmed, and how integers and booleans are
 * parsed. The writing tests compare exact bytes to show that only the changed line moves, while
 * other lines, comments and line ends stay as they were. Further tests check that each object
 * keeps a snapshot until reload while a new object sees every outside change, that gathered
 * changes save in one step, and that failures, oversized files and kills leave the old file whole.
 * Some tests run this same binary again as a child process, chosen by an environment variable.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "platform/DurableFile.h"
#include "platform/TextCodec.h"
#include "support/KillChild.h"
#include "support/TestFolder.h"
#include "support/QStringPrinter.h"

namespace {

// Turns a UTF-8 literal into GBK bytes, so file contents can be written readably in the source and
// compared with the bytes IniFile stores.
QByteArray gbk(const char* utf8) {
    return toGbk(QString::fromUtf8(utf8));
}
// Short helper so non-ASCII section names, keys and values in the tables become QString from their
// UTF-8 bytes.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Gives marker bytes when the file cannot be opened, so a missing file compares unequal to any
// expected content instead of quietly matching empty bytes.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// Writing back unchanged values must leave the file identical, and a change followed by its undo
// must restore the exact bytes, so the writer cannot be normalising spacing, case or line ends
// anywhere in the file.
TEST(IniFile, ShippedOptionsIniRoundTripsByteForByte) {
    TestFolder t;
    const QByteArray shipped = readBytes(TestFolder::sourcePath("data/Options.ini"));
    ASSERT_FALSE(shipped.isEmpty());
    // GBK text with CRLF line ends only.
    EXPECT_EQ(toGbk(fromGbk(shipped)), shipped);
    // A GBK decode that met invalid bytes would produce the replacement character; none may
    // appear.
    EXPECT_FALSE(fromGbk(shipped).contains(QChar::ReplacementCharacter));
    // Every LF must belong to a CRLF pair, so the two counts are equal only when there are no bare
    // LF line ends.
    EXPECT_EQ(shipped.count('\n'), shipped.count("\r\n"));

    // t.write returns the full path of the file it wrote, which IniFile is then given.
    const QString path = t.write("Options.ini", shipped);
    IniFile ini(path);
    EXPECT_EQ(ini.readString(u("三餐能量比"), "EditSP"), u("30～35"));
    EXPECT_EQ(ini.readString(u("年龄段"), "Name"), u("18～"));

    // Writing back every value that is already there changes nothing.
    for (const QString& s : ini.sections())
        for (const QString& k : ini.keys(s))
            ASSERT_TRUE(ini.writeString(s, k, ini.readString(s, k))) << s.toStdString() << k.toStdString();
    // Compared as bytes on disk, so any change to spacing, order or encoding on a write-back would
    // show here.
    EXPECT_EQ(t.read("Options.ini"), shipped);

    // A change and its undo give the same bytes again; the change itself is GBK.
    ASSERT_TRUE(ini.writeString(u("性别"), "Name", u("女")));
    // The changed line stays under its existing section header with CRLF, and the match is made
    // against GBK bytes, so a UTF-8 write would fail.
    EXPECT_TRUE(t.read("Options.ini").contains(gbk("[性别]\r\nName=女\r\n")));
    ASSERT_TRUE(ini.writeString(u("性别"), "Name", u("男")));
    // Written as integers, 1 and then 0; the final 0 must give the same text the shipped file
    // holds, so the whole file matches again.
    ASSERT_TRUE(ini.writeInteger("Option", "SaveDefault", 1));
    ASSERT_TRUE(ini.writeInteger("Option", "SaveDefault", 0));
    EXPECT_EQ(t.read("Options.ini"), shipped);
}

TEST(IniFile, ProfileReadingRules) {
    TestFolder t;
    // The file mixes a comment line, a key before any section, keys differing only in case, padded
    // values, a line without '=', malformed numbers, a section repeated in other case, a padded
    // header and a last line with no line end.
    const QString path =
        t.write("a.ini", gbk("; comment\r\n"
                             "orphan=before any section\r\n"
                             "[Option]\r\n"
                             "  SaveDefault = 1 \r\n"
                             "savedefault=2\r\n"
                             "Name=\t  two words  \r\n"
                             "junk line without equals\r\n"
                             "Num=12abc\r\n"
                             "Neg=-5\r\n"
                             "Plus=+7\r\n"
                             "Big=99999999999\r\n"
                             "Frac=1.5\r\n"
                             "Empty=\r\n"
                             "Wide=\xe3\x80\x80x\xe3\x80\x80\r\n"  // ideographic spaces are text
                             "[性别]\r\n"
                             "Name=男\r\n"
                             "[option]\r\n"
                             "Later=x\r\n"
                             "SaveDefault=3\r\n"
                             "[  Spaced  ]\r\n"
                             "K=v"));  // unterminated last line
    // Const object: all reads here go through the snapshot loaded at construction.
    const IniFile ini(path);
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    } strings[] = {
        {"OPTION", "SAVEDEFAULT", "1"},   // names without case, first match wins
        {"option", "Later", "x"},         // a later section of the same name is searched too
        {"Option", "Name", "two words"},  // trimmed at both ends only
        {"Option", "Empty", ""},          // present but empty: not the default
        {"Option", "Missing", "<def>"},
        {"Nowhere", "Name", "<def>"},
        {"Option", "orphan", "<def>"},  // keys before the first section belong to none
        {"Option", "junk line without equals", "<def>"},
        {"性别", "NAME", "男"},
        {"Spaced", "k", "v"},
        {"Option", "Wide", "\xe3\x80\x80x\xe3\x80\x80"},
    };
    // A default of "<def>" tells an absent key apart from one present with an empty value.
    for (const auto& c : strings)
        EXPECT_EQ(ini.readString(u(c.section), u(c.key), "<def>"), u(c.want)) << c.section << "/" << c.key;

    struct IntCase {
        const char* key;
        int want;
    } ints[] = {{"SaveDefault", 1}, {"Num", 42},   {"Neg", -5},  {"Plus", 7},    {"Big", 42},
                {"Frac", 42},       {"Empty", 42}, {"Name", 42}, {"Missing", 42}};
    // Only whole signed integers that fit an int are taken: "12abc", "1.5", the empty value, text
    // and 99999999999 (beyond 2147483647) all give the default 42, while "+7" and "-5" parse.
    for (const auto& c : ints) EXPECT_EQ(ini.readInteger("Option", c.key, 42), c.want) << c.key;

    // Each name once, in order of first appearance and first spelling: "[option]" merges into
    // "Option", and "[  Spaced  ]" is listed trimmed.
    EXPECT_EQ(ini.sections(), (QStringList{"Option", u("性别"), "Spaced"}));
    // Keys of both same-name sections merge: the first spelling "SaveDefault" is kept, the
    // repeated ones are dropped, and "Later" from the second section comes last; the orphan key
    // and the line without '=' are not keys.
    EXPECT_EQ(ini.keys("OPTION"), (QStringList{"SaveDefault", "Name", "Num", "Neg", "Plus", "Big", "Frac",
                                               "Empty", "Wide", "Later"}));
}

TEST(IniFile, BooleansAreNonZeroIntegers) {
    TestFolder t;
    // Plain ASCII bytes need no GBK conversion, so the raw text is written directly.
    const QString path = t.write("b.ini", "[B]\r\none=1\r\nzero=0\r\ntwo=2\r\nword=True\r\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.readBool("B", "one", false));
    EXPECT_FALSE(ini.readBool("B", "zero", true));
    EXPECT_TRUE(ini.readBool("B", "two", false));
    // "True" is not an integer, so readBool falls back to whichever default is passed, as the next
    // line shows with true.
    EXPECT_FALSE(ini.readBool("B", "word", false));  // text is not a number: the default
    EXPECT_TRUE(ini.readBool("B", "word", true));
    ASSERT_TRUE(ini.writeBool("B", "zero", true));
    ASSERT_TRUE(ini.writeBool("B", "one", false));
    // writeBool stores 1 or 0 in the key's existing line, and the other lines keep their place.
    EXPECT_EQ(t.read("b.ini"), QByteArray("[B]\r\none=0\r\nzero=1\r\ntwo=2\r\nword=True\r\n"));
}

TEST(IniFile, MissingFileReadsEmptyAndFirstWriteCreatesIt) {
    TestFolder t;
    // No file exists yet; reads give defaults and no file is made by reading.
    IniFile ini(t.path("new.ini"));
    EXPECT_EQ(ini.readString("S", "k", "d"), "d");
    EXPECT_EQ(ini.readInteger("S", "k", 7), 7);
    EXPECT_TRUE(ini.sections().isEmpty());
    ASSERT_TRUE(ini.writeString(u("节"), "k", u("值")));
    ASSERT_TRUE(ini.writeInteger(u("节"), "n", -3));
    // The first write creates the file with its section header, and both keys follow in write
    // order, all CRLF and GBK.
    EXPECT_EQ(t.read("new.ini"), gbk("[节]\r\nk=值\r\nn=-3\r\n"));
    // No folder is made: a write below a missing folder fails.
    EXPECT_FALSE(IniFile(t.path("NoSuchFolder/x.ini")).writeString("S", "k", "v"));
}

// Each case starts from fixed bytes, makes one write and compares the whole file, so any line that
// moved or changed spelling fails.
TEST(IniFile, WritesKeepOtherLinesInPlace) {
    TestFolder t;
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        const char* value;
        QByteArray after;
    } cases[] = {
        {"new key after the last key of its section, before blank line and comment",
         "; head\r\n[A]\r\na=1\r\n; note\r\nx y\r\n\r\n[B]\r\nb=1\r\n", "a", "new", "2",
         "; head\r\n[A]\r\na=1\r\nnew=2\r\n; note\r\nx y\r\n\r\n[B]\r\nb=1\r\n"},
        {"new key into an empty section", "[A]\r\n[B]\r\nb=1\r\n", "A", "k", "v",
         "[A]\r\nk=v\r\n[B]\r\nb=1\r\n"},
        {"existing key keeps its spelling and position", "[A]\r\n  Key = old  \r\nz=1\r\n", "a", "KEY", "new",
         "[A]\r\nKey=new\r\nz=1\r\n"},
        {"first of two equal keys changes", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "3", "[A]\r\nk=3\r\nk=2\r\n"},
        {"new section at the end, unterminated last line closed", "[A]\r\na=1", "B", "b", "2",
         "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
        {"LF lines stay LF, new lines are CRLF", "[A]\na=1\n\n[B]\n", "A", "c", "3",
         "[A]\na=1\nc=3\r\n\n[B]\n"},
        {"same value written again: untouched", "[A]\r\nk = same   \r\n", "A", "k", "same",
         "[A]\r\nk = same   \r\n"},
    };
    // The same file is rewritten with each case's bytes before its write.
    for (const auto& c : cases) {
        const QString path = t.write("w.ini", c.before);
        // A new object per case, so nothing is carried over from the earlier case's snapshot.
        ASSERT_TRUE(IniFile(path).writeString(c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(t.read("w.ini"), c.after) << c.name;
    }
}

TEST(IniFile, EraseKeyAndSection) {
    TestFolder t;
    // The file holds "k" and "K" in one [A] and "k" again in a later "[a]", so erasing must match
    // key and section without case across both sections.
    const QString path = t.write("e.ini", "[A]\r\nk=1\r\n;c\r\nK=2\r\nm=3\r\n[B]\r\nx=1\r\n[a]\r\nk=4\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.eraseKey("a", "K"));  // every line of the key
    EXPECT_FALSE(ini.hasKey("A", "k"));
    // The comment line between the erased keys stays; the second section's header stays even when
    // its only key is gone.
    EXPECT_EQ(t.read("e.ini"), QByteArray("[A]\r\n;c\r\nm=3\r\n[B]\r\nx=1\r\n[a]\r\n"));
    // Removes both sections whose name matches without case, each header with all its lines,
    // leaving only [B].
    ASSERT_TRUE(ini.eraseSection("A"));  // both sections of the name, with their lines
    EXPECT_EQ(t.read("e.ini"), QByteArray("[B]\r\nx=1\r\n"));
    // Erasing a key or section that does not exist still succeeds and leaves the file bytes
    // unchanged.
    ASSERT_TRUE(ini.eraseKey("B", "none"));
    ASSERT_TRUE(ini.eraseSection("none"));
    EXPECT_EQ(t.read("e.ini"), QByteArray("[B]\r\nx=1\r\n"));
}

// Each refused value would break the line structure on reading back: a line break or NUL splits a
// line, ']' ends a header, '=' ends a key, and a leading '[' or ';' makes a header or comment.
TEST(IniFile, TextThatCannotBeStoredIsRefused) {
    TestFolder t;
    const QByteArray before("[A]\r\nk=1\r\n");
    const QString path = t.write("r.ini", before);
    IniFile ini(path);
    struct Case {
        const char* what;
        QString section, key, value;
    } cases[] = {
        {"CR in value", "A", "k", "a\rb"},
        {"LF in value", "A", "k", "a\nb"},
        {"NUL in value", "A", "k", QString("a") + QChar(0) + "b"},
        {"LF in key", "A", "k\nx", "v"},
        {"CR in section", "A\r", "k", "v"},
        {"']' in section", "A]x", "k", "v"},
        {"'=' in key", "A", "k=x", "v"},
        {"key starting with '['", "A", "[k", "v"},
        {"key starting with ';'", "A", ";k", "v"},
        {"empty key", "A", "  ", "v"},
        {"empty section", "", "k", "v"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.what;
        // A refusal must leave the file untouched and the object's snapshot unchanged.
        EXPECT_EQ(t.read("r.ini"), before) << c.what;
        EXPECT_EQ(ini.readString("A", "k"), "1") << c.what;
    }
}

TEST(IniFile, WriteIntoUnwritablePlaceReportsFailure) {
    TestFolder t;
    t.write("plainfile", "x");
    // One path lies below a plain file, the other under the kernel's proc filesystem; neither can
    // be created or read, so the read gives its default.
    QStringList targets{t.path("plainfile/Options.ini"), "/proc/sotra-ini-test.ini"};
    for (const QString& p : targets) {
        IniFile ini(p);
        EXPECT_FALSE(ini.writeString("A", "k", "v")) << p.toStdString();
        EXPECT_EQ(ini.readString("A", "k", "none"), "none") << p.toStdString();
    }

    // A folder without write permission; root may write anyway.
    const QString dir = t.mkdir("ro");
    const QString path = t.write("ro/o.ini", "[A]\r\nk=1\r\n");
    // The folder loses write permission while the file itself stays writable, so the expected
    // refusal shows a save needs to write in the folder.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    // Root passes permission checks, so the refusal is only checked for other users.
    if (geteuid() != 0) {
        IniFile ini(path);
        EXPECT_FALSE(ini.writeString("A", "k", "2"));
        EXPECT_EQ(ini.readString("A", "k"), "1");
        EXPECT_EQ(t.read("ro/o.ini"), QByteArray("[A]\r\nk=1\r\n"));
    }
    // Write permission comes back so TestFolder can remove the folder afterwards.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(IniFile, WritersNeverLoseEachOthersChanges) {
    TestFolder t;
    const QString path = t.path("s.ini");
    // Both objects load the still missing file at construction, before either writes.
    IniFile a(path), b(path);
    ASSERT_TRUE(a.writeString("S", "one", "1"));
    EXPECT_EQ(IniFile(path).readString("S", "one"), "1");  // a new reader sees it at once
    // b's write keeps "one", so a save builds on the file as it is on disk, not only on b's
    // snapshot.
    ASSERT_TRUE(b.writeString("S", "two", "2"));           // b loaded before a wrote
    const IniFile c(path);
    EXPECT_EQ(c.readString("S", "one"), "1");
    EXPECT_EQ(c.readString("S", "two"), "2");
    // a's own write did not reload what b wrote later; only reload brings "two" in.
    EXPECT_EQ(a.readString("S", "two", "stale"), "stale");  // a snapshot until reload
    a.reload();
    EXPECT_EQ(a.readString("S", "two"), "2");
}

// Files are kept parsed between readers; every way another program changes
// a file must still be seen by the next reader, at once.
TEST(IniFile, ChangesMadeBehindItsBackAreSeenAtOnce) {
    TestFolder t;
    const QString path = t.path("c.ini");
    // utimensat sets both access and modification time to the given value.
    const auto setMtime = [&](const struct timespec& when) {
        const struct timespec times[2] = {when, when};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* want;
    };
    const Case cases[] = {
        {"rewritten in place, same size", [&] { t.write("c.ini", "[A]\r\nk=2\r\n"); }, "2"},
        {"rewritten in place with its old time put back",
         [&] {
             // The old times are taken before the rewrite so they can be put back, making time and
             // size look unchanged.
             struct stat st {};
             ::stat(QFile::encodeName(path).constData(), &st);
             t.write("c.ini", "[A]\r\nk=3\r\n");
             setMtime(st.st_mtim);
         },
         "3"},
        {"replaced by another file",
         [&] {
             t.write("other.ini", "[A]\r\nk=4\r\n");
             // rename puts a different inode at the path while the size stays the same.
             ASSERT_EQ(::rename(QFile::encodeName(t.path("other.ini")).constData(),
                                QFile::encodeName(path).constData()),
                       0);
         },
         "4"},
        {"written by another object", [&] { ASSERT_TRUE(IniFile(path).writeString("A", "k", "5")); }, "5"},
        {"deleted", [&] { QFile::remove(path); }, "none"},
    };
    // Each case restores k=1 and reads it once through a new object, so the file is parsed and
    // kept before the change.
    for (const Case& c : cases) {
        t.write("c.ini", "[A]\r\nk=1\r\n");
        EXPECT_EQ(IniFile(path).readString("A", "k", "none"), "1") << c.what;
        c.change();
        EXPECT_EQ(IniFile(path).readString("A", "k", "none"), c.want) << c.what;
    }

    // A file old enough to be trusted by its stamp, then changed with the
    // stamp's time put back: the change time still tells.
    t.write("c.ini", "[A]\r\nk=1\r\n");
    // A time far in the past makes the file look settled by its modification time.
    struct timespec old {};
    old.tv_sec = 1000000000;
    setMtime(old);
    EXPECT_EQ(IniFile(path).readString("A", "k"), "1");
    t.write("c.ini", "[A]\r\nk=7\r\n");
    setMtime(old);
    // Writing updates the change time, which utimensat cannot set back, so the next reader still
    // sees 7.
    EXPECT_EQ(IniFile(path).readString("A", "k"), "7");
}

// A file with a line of 1 MB, read right after a write while its times are
// not yet trusted: the values before and after the long line read right, and
// a change of the same size far behind the long line is still seen.
TEST(IniFile, FileWithAMegabyteLineReadsRightAfterAWrite) {
    TestFolder t;
    const QString path = t.path("long.ini");
    // As long as the bound on a settings file allows.
    const QByteArray longValue(IniFile::kMaxBytes - 256, 'x');
    const QByteArray head = "[A]\r\nfirst=1\r\n[Junk]\r\nLine=" + longValue + "\r\n" + gbk("[B]\r\n名称=甲\r\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(head + "last=1\r\n");
    f.close();
    // The value is all 'x', so Latin-1 and GBK give the same text.
    EXPECT_EQ(IniFile(path).readString("Junk", "Line"), QString::fromLatin1(longValue));
    // The write comes right after the first read, while the file's times are recent.
    ASSERT_TRUE(IniFile(path).writeInteger("A", "first", 2));
    // Three new objects in a row, so values are checked both on a fresh parse and on any kept one.
    for (int i = 0; i < 3; ++i) {
        const IniFile ini(path);
        EXPECT_EQ(ini.readInteger("A", "first", 0), 2);
        EXPECT_EQ(ini.readString("B", u("名称")), u("甲"));
        EXPECT_EQ(ini.readInteger("B", "last", 0), 1);
        EXPECT_EQ(ini.readString("Junk", "Line").size(), longValue.size());
    }
    // Rewritten in place behind its back, same size, the change in its last bytes.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    QByteArray bytes = readBytes(path);
    ASSERT_TRUE(bytes.endsWith("last=1\r\n"));
    // The last three bytes are '1', CR and LF, so this turns "last=1" into "last=7" and keeps the
    // size.
    bytes[bytes.size() - 3] = '7';
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(bytes);
    f.close();
    // The modification time is put back after the in-place rewrite, so only the change time
    // reveals it.
    const struct timespec times[2] = {st.st_mtim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    EXPECT_EQ(IniFile(path).readInteger("B", "last", 0), 7);
    EXPECT_EQ(IniFile(path).readInteger("A", "first", 0), 2);
}

TEST(IniFile, NewFileInAPrivateFolderIsPrivate) {
    TestFolder t;
    const QString open = t.mkdir("open");
    const QString closed = t.mkdir("closed");
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0700), 0);
    // With umask 022 a new file in the open folder gets 0644, and in the 0700 folder only 0600.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(IniFile(open + "/a.ini").writeString("A", "k", "1"));
    ASSERT_TRUE(IniFile(closed + "/a.ini").writeString("A", "k", "1"));
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(open + "/a.ini").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(QFile::encodeName(closed + "/a.ini").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniFile, WriteFailureSeamKeepsFileAndObject) {
    TestFolder t;
    const QString path = t.write("o.ini", "[A]\r\nk=1\r\n");
    // A static seam: writes to this path fail until it is cleared with an empty path.
    IniFile::setWriteFailure(path);
    IniFile ini(path);
    EXPECT_FALSE(ini.writeString("A", "k", "2"));
    EXPECT_FALSE(ini.errorString().isEmpty());
    // A failed write keeps the object's old value as well as the file.
    EXPECT_EQ(ini.readString("A", "k"), "1");
    IniFile::setWriteFailure({});
    EXPECT_EQ(t.read("o.ini"), QByteArray("[A]\r\nk=1\r\n"));
    // Once the seam is cleared, the same object writes again without a reload.
    EXPECT_TRUE(ini.writeString("A", "k", "2"));
}

namespace {

// Gives 0 when the path cannot be stated.
ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// Changes gathered between beginChanges and saveChanges reach the file in
// one replace, build on each other, and none of them is kept when it fails;
// changes that cancel out leave the file alone.
TEST(IniFile, GatheredChangesSaveOnceOrNotAtAll) {
    TestFolder t;
    const QString path = t.write("o.ini", "[A]\r\nk=1\r\nj=2\r\n");
    IniFile ini(path);
    const ino_t before = inodeOf(path);

    // Erasing both keys and writing them back with the same values must cancel out.
    ASSERT_TRUE(ini.beginChanges());
    EXPECT_TRUE(ini.eraseKey("A", "k"));
    EXPECT_TRUE(ini.eraseKey("A", "j"));
    EXPECT_TRUE(ini.writeString("A", "k", "1"));
    EXPECT_TRUE(ini.writeString("A", "j", "2"));
    EXPECT_TRUE(ini.saveChanges());
    // The inode is unchanged, so the file was not replaced at all when the changes cancelled.
    EXPECT_EQ(inodeOf(path), before);

    ASSERT_TRUE(ini.beginChanges());
    EXPECT_TRUE(ini.writeString("A", "k", "5"));
    EXPECT_TRUE(ini.writeString("B", "x", "6"));
    // Gathered changes are not on disk before saveChanges.
    EXPECT_EQ(t.read("o.ini"), QByteArray("[A]\r\nk=1\r\nj=2\r\n"));
    IniFile::setWriteFailure(path);
    // A failed save drops every gathered change from the object too, so k reads 1 and section B is
    // gone.
    EXPECT_FALSE(ini.saveChanges());
    IniFile::setWriteFailure({});
    EXPECT_EQ(ini.readString("A", "k"), "1");
    EXPECT_FALSE(ini.hasSection("B"));
    EXPECT_EQ(t.read("o.ini"), QByteArray("[A]\r\nk=1\r\nj=2\r\n"));

    ASSERT_TRUE(ini.beginChanges());
    EXPECT_TRUE(ini.writeString("A", "k", "5"));
    EXPECT_TRUE(ini.writeString("B", "x", "6"));
    EXPECT_TRUE(ini.saveChanges());
    // The new section goes at the end and the changed key stays in its place.
    EXPECT_EQ(t.read("o.ini"), QByteArray("[A]\r\nk=5\r\nj=2\r\n[B]\r\nx=6\r\n"));
}

// A full disk for real: the child's file size limit (1 KB) lies below the
// settings file's size, so the kernel refuses the new bytes past it.
TEST(IniFile, FullDiskSaveFailsWithTheReasonAndKeepsTheOldFile) {
    static const char* const kChild = "SOTRA_INI_FULL_DISK_CHILD";
    if (qEnvironmentVariableIsSet(kChild)) {
        const QString path = qEnvironmentVariable(kChild) + "Options.ini";
        // The child may not write past 1024 bytes, so writing the larger settings file fails
        // partway through.
        limitFileSizeOfThisProcess(1024);
        IniFile ini(path);
        const QString before = ini.readString("Option", "SaveDefault");
        EXPECT_FALSE(ini.writeString("Option", "SaveDefault", "1"));
        // The error text is the one kept for a file that exceeds the allowed size.
        EXPECT_EQ(ini.errorString(), u("文件超出了允许的大小。"));
        EXPECT_EQ(ini.readString("Option", "SaveDefault"), before);
        EXPECT_EQ(IniFile(path).readString("Option", "SaveDefault"), before);
        return;
    }
    TestFolder t;
    const QByteArray shipped = readBytes(TestFolder::sourcePath("data/Options.ini"));
    // The file must be larger than the limit with room to spare, so the save cannot fit under it.
    ASSERT_GT(shipped.size(), 1024 + 256);
    t.write("Options.ini", shipped);
    // Runs this same test in a child process, with the folder passed through the environment
    // variable.
    const FinishedChildRun run =
        runChildToEnd(kChild, t.root(), "IniFile.FullDiskSaveFailsWithTheReasonAndKeepsTheOldFile");
    EXPECT_TRUE(run.passed) << run.out.constData();
    EXPECT_EQ(t.read("Options.ini"), shipped);
    // Hidden files are listed too, so anything left beside the file by the failed save would show.
    EXPECT_EQ(QDir(t.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"Options.ini"});
}

// Bounded like the list files: a file past the bound is neither read nor
// written over, and says why; one at the bound reads.
TEST(IniFile, OversizedFileIsRefusedUnread) {
    TestFolder t;
    QByteArray atBound = "[A]\r\nk=1\r\n;";
    // Padding makes the file exactly kMaxBytes long.
    atBound += QByteArray(IniFile::kMaxBytes - atBound.size(), 'x');
    const QString path = t.write("big.ini", atBound);
    EXPECT_EQ(IniFile(path).readString("A", "k"), "1");

    // One byte past the bound.
    const QByteArray over = atBound + "x";
    t.write("big.ini", over);
    IniFile ini(path);
    // The refusal comes at load, with its reason in errorString, and the contents are not read.
    EXPECT_FALSE(ini.reload());
    EXPECT_EQ(ini.errorString(), u("文件太大（超过 1 MB），不是设置文件，没有读取。"));
    EXPECT_EQ(ini.readString("A", "k", "def"), "def");
    // The file is not written over either; its bytes stay exactly as they were.
    EXPECT_FALSE(ini.writeString("A", "k", "2"));
    EXPECT_EQ(t.read("big.ini"), over);
}

// A kill at any step of a save leaves the old file or the new one, whole.
TEST(IniFile, SaveKilledAtAnyStepLeavesTheOldFileOrTheNew) {
    static const char* const kChild = "SOTRA_INI_KILL_CHILD";
    if (qEnvironmentVariableIsSet(kChild)) {
        armKillPoints();
        SetKillPointsInWrites(true);
        announceKillChildReady();
        EXPECT_TRUE(IniFile(qEnvironmentVariable(kChild) + "Options.ini").writeString("Option", "SaveDefault", "1"));
        return;
    }
    TestFolder t;
    const QByteArray shipped = readBytes(TestFolder::sourcePath("data/Options.ini"));
    QByteArray changed = shipped;
    // The expected new bytes differ only by SaveDefault's digit, so any other change would fail
    // the check.
    changed.replace("SaveDefault=0", "SaveDefault=1");
    ASSERT_NE(changed, shipped);
    sweepKillPoints(
        kChild, t.root(), "IniFile.SaveKilledAtAnyStepLeavesTheOldFileOrTheNew",
        [&] { t.write("Options.ini", shipped); },
        [&](const QString& step) { EXPECT_EQ(t.read("Options.ini"), step.contains("not yet renamed") ? shipped : changed); });
    EXPECT_EQ(t.read("Options.ini"), shipped);
    t.write("Options.ini", shipped);
    ASSERT_TRUE(runChildToKillPoint(kChild, t.root(), "IniFile.SaveKilledAtAnyStepLeavesTheOldFileOrTheNew", 0).ready);
    EXPECT_EQ(t.read("Options.ini"), changed);
}
