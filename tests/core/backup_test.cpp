/*
 * Tests TBackupFile's archive format and restore rules against an independent parser and
 * hand-built archives. The container is little-endian: a length-prefixed title, total size and
 * file count, then entries of length-prefixed name, DOS time, the EC2 tag and signed chunk counts
 * (positive zlib, negative raw, 0 ends the entry), with a zero name length closing the archive and
 * a NEXT:DISK name ending a volume. Helpers make seeded random or compressible data, set file
 * times and list files below a folder; Builder writes malformed input byte by byte.
 * HostileArchive's restore checks that nothing lands outside box/t and that a failure reports
 * exactly one error.
 */
#include "core/backup.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QtEndian>

#include "core/Unit_Pub_archive.h"
#include "platform/TextCodec.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// Four little-endian bytes of v, the width of every integer field in the container.
QByteArray le32(qint32 v) {
    char b[4];
    qToLittleEndian<qint32>(v, b);
    return QByteArray(b, 4);
}

// Bytes from a seeded generator: the same seed gives the same data on each run, and deflate cannot
// shrink such data.
QByteArray randomBytes(int n, quint32 seed) {
    QRandomGenerator g(seed);
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char(g.generate() & 0xFF);
    return b;
}

// Table-like text that compresses well.
QByteArray rowsText(int n) {
    QByteArray b;
    // Rows are appended until n bytes are reached, then cut to exactly n, e.g. rowsText(16384)
    // fills one whole chunk.
    for (int i = 0; b.size() < n; ++i) b += "row " + QByteArray::number(i) + "\t米饭\t116.0\t2.6\t0.3\r\n";
    return b.left(n);
}

// Compresses at the given level, 1 by default, then shrinks the compressBound-sized buffer to the
// real output size.
QByteArray zlibOf(const QByteArray& raw, int level = 1) {
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(int(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
              uLong(raw.size()), level);
    out.resize(int(size));
    return out;
}

void setMTime(const QString& path, const QDateTime& t) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

// An independent reader of the container, for checking what the writer produced.
struct ParsedEntry {
    QByteArray name;
    qint32 dos = 0;
    QList<qint32> counts;   // chunk counts as stored
    QList<int> inputSizes;  // bytes each chunk stands for
    QByteArray data;
};
struct Parsed {
    bool ok = false;
    QByteArray title;
    qint32 total = 0, count = 0;
    QList<ParsedEntry> entries;
    QByteArray nextDisk;  // "NEXT:DISK002" when the volume continues
};

// ok is set only when every byte is used exactly; any short or bad field returns early with ok
// false and whatever was read so far.
Parsed parse(const QByteArray& a) {
    Parsed p;
    int pos = 0;
    auto need = [&](int n) { return pos + n <= a.size(); };
    auto i32 = [&]() {
        qint32 v = qFromLittleEndian<qint32>(a.constData() + pos);
        pos += 4;
        return v;
    };
    if (!need(4)) return p;
    const int tl = i32();
    if (tl < 0 || !need(tl + 8)) return p;
    p.title = a.mid(pos, tl);
    pos += tl;
    p.total = i32();
    p.count = i32();
    for (;;) {
        if (!need(4)) return p;
        const int nl = i32();
        if (nl == 0) break;
        if (nl < 0 || !need(nl)) return p;
        QByteArray name = a.mid(pos, nl);
        pos += nl;
        // A NEXT:DISK name ends this volume and must be its last bytes; it has no DOS time or tag.
        if (name.startsWith("NEXT:DISK")) {
            p.nextDisk = name;
            p.ok = pos == a.size();
            return p;
        }
        ParsedEntry e;
        e.name = name;
        // The DOS time comes first, so the tag is checked 4 bytes past the name.
        if (!need(8) || a.mid(pos + 4, 4) != QByteArray("EC2\0", 4)) return p;
        e.dos = i32();
        pos += 4;
        for (;;) {
            if (!need(4)) return p;
            const qint32 n = i32();
            if (n == 0) break;
            const int size = n > 0 ? n : -n;
            if (!need(size)) return p;
            e.counts << n;
            QByteArray chunk = a.mid(pos, size);
            pos += size;
            // Positive counts are zlib streams inflated into a 16384-byte buffer, so a chunk that
            // inflates larger fails the parse; negative counts are raw bytes.
            if (n > 0) {
                QByteArray out(16384, '\0');
                uLongf outLen = 16384;
                if (uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen,
                               reinterpret_cast<const Bytef*>(chunk.constData()), uLong(size)) != Z_OK)
                    return p;
                chunk = out.left(int(outLen));
            }
            e.inputSizes << int(chunk.size());
            e.data += chunk;
        }
        p.entries << e;
    }
    p.ok = pos == a.size();
    return p;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below root, relative; to prove a restore wrote nothing elsewhere.
QSet<QString> filesBelow(const QString& root) {
    QSet<QString> s;
    // Hidden and system files are included so a dot-file written by a restore is noticed.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) s.insert(QDir(root).relativeFilePath(it.next()));
    return s;
}

// Hand-made archives.
struct Builder {
    QByteArray b;
    // Title length and title, then total size and file count; the defaults give an empty title and
    // one file.
    Builder& header(const QByteArray& title = {}, qint32 total = 0, qint32 count = 1) {
        b += le32(qint32(title.size())) + title + le32(total) + le32(count);
        return *this;
    }
    // Name length and name, then the DOS time that precedes the tag.
    Builder& name(const QByteArray& n, qint32 dos = 0x50211234) {
        b += le32(qint32(n.size())) + n + le32(dos);
        return *this;
    }
    Builder& tag(const QByteArray& t = QByteArray("EC2\0", 4)) {
        b += t;
        return *this;
    }
    Builder& raw(const QByteArray& d) {
        // Raw chunk: negative count, then the bytes.
        b += le32(-qint32(d.size())) + d;
        return *this;
    }
    Builder& packed(const QByteArray& d) {
        const QByteArray z = zlibOf(d);
        b += le32(qint32(z.size())) + z;
        return *this;
    }
    Builder& i32(qint32 v) {
        b += le32(v);
        return *this;
    }
    // One complete entry: name, EC2 tag, one compressed chunk and the 0 that ends its chunks;
    // end() adds the zero name length that ends the archive.
    Builder& file(const QByteArray& n, const QByteArray& d) { return name(n).tag().packed(d).i32(0); }
    QByteArray end() const { return b + le32(0); }
};

class BackupTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter prompts;
    TBackupFile bf;
    QList<int> errors;

    void SetUp() override {
        // Errors are collected here in place of a prompt so tests can compare codes; tests that
        // want the prompt set OnError to null.
        bf.OnError = [this](TBackupFile&, int code, const QString&) { errors << code; };
    }
    QString pack(const QStringList& files, const QString& archive = "out/a.dtx") {
        const QString path = tf.path(archive);
        // The archive's folder is made first, since packing into a missing folder fails with
        // errWriteArchive.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(bf.BackupFiles(files, path)) << bf.ErrorCode();
        return path;
    }
};

TEST_F(BackupTest, OneDayDietFileHasListAndFiveEntries) {
    const QStringList names = {"Sotra_M.Dat", "Sotra_M.Idx", "Sotra_M.BLB",
                               "Sotra_S.Dat", "Sotra_S.Idx", "Sotra.ini"};
    QStringList specs;
    qint64 sizes = 0;
    for (const QString& n : names) {
        specs << tf.path("Temp_/" + n);
        // The .BLB file stays in the spec list but is never written, so five of the six names are
        // packed.
        if (n.endsWith(".BLB")) continue;  // usually missing
        // Sizes grow as 1000, 2000, 4000 and so on, so each entry's size field is distinct.
        const QByteArray d = rowsText(1000 + int(sizes));
        sizes += d.size();
        tf.write("Temp_/" + n, d);
    }
    // SaveFileID puts a FILE:LIST entry in front with one line per packed file.
    bf.setSaveFileID(true);
    const Parsed p = parse(readAll(pack(specs)));
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.entries.size(), 6);
    EXPECT_EQ(p.entries[0].name, "FILE:LIST");
    EXPECT_TRUE(p.title.isEmpty());
    EXPECT_EQ(p.count, 5);
    // The total counts the list's own bytes as well as the files.
    EXPECT_EQ(p.total, sizes + p.entries[0].data.size());

    // List lines: lower-case path, TAB, DOS age, "=", size, CR LF; entries in the same order.
    const QList<QByteArray> lines = p.entries[0].data.split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[5].isEmpty());
    for (int i = 0; i < 5; ++i) {
        const ParsedEntry& e = p.entries[i + 1];
        EXPECT_EQ(e.name, e.name.toLower());
        // i < 2 ? i : i + 1 skips the unwritten .BLB name; stored names are GBK, lower case, and
        // end with their folder.
        EXPECT_TRUE(e.name.endsWith("/temp_/" + toGbk(names[i < 2 ? i : i + 1].toLower())));
        EXPECT_EQ(lines[i],
                  e.name + '\t' + QByteArray::number(e.dos) + '=' + QByteArray::number(e.data.size()) + '\r');
        EXPECT_EQ(e.data, tf.read("Temp_/" + names[i < 2 ? i : i + 1]));
    }

    QStringList list;
    QString title = "x";
    // ReadArchiveInfo returns the list lines without their CR and sets the title from the archive,
    // empty here.
    ASSERT_TRUE(bf.ReadArchiveInfo(tf.path("out/a.dtx"), list, title));
    EXPECT_EQ(list.size(), 5);
    EXPECT_TRUE(list[4].endsWith("sotra.ini\t" + QString::number(p.entries[5].dos) + "=" +
                                 QString::number(p.entries[5].data.size())));
    EXPECT_TRUE(title.isEmpty());
    EXPECT_EQ(bf.FileCount(), 5);
    EXPECT_EQ(bf.TotalSize(), p.total);
}

TEST_F(BackupTest, ChunksHoldAtMost16384InputBytes) {
    tf.write("d/big.dat", rowsText(40000));
    const Parsed p = parse(readAll(pack({tf.path("d/big.dat")})));
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.entries.size(), 1);
    // 40000 bytes split as 16384 + 16384 + 7232.
    EXPECT_EQ(p.entries[0].inputSizes, (QList<int>{16384, 16384, 7232}));
    for (qint32 n : p.entries[0].counts) EXPECT_GT(n, 0);
    EXPECT_EQ(p.entries[0].data, tf.read("d/big.dat"));
}

TEST_F(BackupTest, IncompressibleChunksAreStoredRaw) {
    // Full chunks: deflate output grows past 16384 bytes. (A short last chunk
    // may still fit compressed, which the format allows.)
    tf.write("d/rnd.bin", randomBytes(3 * 16384, 7));
    const Parsed p = parse(readAll(pack({tf.path("d/rnd.bin")})));
    ASSERT_TRUE(p.ok);
    // Each full random chunk is stored raw with count -16384.
    EXPECT_EQ(p.entries[0].counts, (QList<qint32>{-16384, -16384, -16384}));
    EXPECT_EQ(p.entries[0].data, tf.read("d/rnd.bin"));
}

TEST_F(BackupTest, CompressionLevelsGiveTheirZlibStreams) {
    tf.write("d/t.txt", rowsText(20000));
    struct Case {
        TCompressionLevel level;
        int headerByte;  // second zlib header byte carries the level class
    } cases[] = {{clFastest, 0x01}, {clDefault, 0x9C}, {clMax, 0xDA}, {clNone, -1}};
    for (const Case& c : cases) {
        // The same archive path is rewritten for each level.
        bf.setCompressionLevel(c.level);
        const Parsed p = parse(readAll(pack({tf.path("d/t.txt")})));
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.entries[0].data, tf.read("d/t.txt"));
        const QByteArray a = readAll(tf.path("out/a.dtx"));
        if (c.headerByte < 0) {
            // Stored deflate blocks never fit into 16384 bytes: raw chunks.
            EXPECT_LT(p.entries[0].counts[0], 0);
        } else {
            // The zlib stream starts after the 4-byte tag and the 4-byte chunk count, hence the
            // tag's index plus 8.
            const int at = a.indexOf(QByteArray("EC2\0", 4)) + 8;
            EXPECT_EQ(quint8(a[at]), 0x78);
            EXPECT_EQ(quint8(a[at + 1]), c.headerByte) << c.level;
        }
    }
}

TEST_F(BackupTest, EmptyFileHasSegmentWithoutChunks) {
    tf.write("d/empty.ini", {});
    const QString a = pack({tf.path("d/empty.ini")});
    const Parsed p = parse(readAll(a));
    ASSERT_TRUE(p.ok);
    // An empty file keeps its EC2 segment and terminator but has no chunk, and restores as a
    // zero-length file.
    EXPECT_TRUE(p.entries[0].counts.isEmpty());
    ASSERT_TRUE(bf.RestoreArchive(a, tf.path("r")));
    EXPECT_TRUE(QFileInfo(tf.path("r/empty.ini")).isFile());
    EXPECT_EQ(QFileInfo(tf.path("r/empty.ini")).size(), 0);
}

TEST_F(BackupTest, VolumesSplitAtMaxSizeAndRestoreAsksForEachDisk) {
    const QByteArray data = randomBytes(3 * 1024 * 1024, 11);
    tf.write("d/big.bin", data);
    // 3 MiB of random data under a 1430000-byte limit needs three volumes: name, name.002 and
    // name.003.
    bf.setMaxSize(1430000);
    const QString a = pack({tf.path("d/big.bin")}, "vol/name");
    EXPECT_TRUE(QFileInfo(a).isFile());
    EXPECT_TRUE(QFileInfo(a + ".002").isFile());
    EXPECT_TRUE(QFileInfo(a + ".003").isFile());
    EXPECT_FALSE(QFileInfo(a + ".004").exists());
    for (const QString& v : {a, a + ".002", a + ".003"})
        EXPECT_LE(QFileInfo(v).size(), 1430000) << v.toStdString();
    const Parsed first = parse(readAll(a));
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.nextDisk, "NEXT:DISK002");
    EXPECT_TRUE(readAll(a + ".002").startsWith(QByteArray("EC2\0", 4)));
    // Packing asked for disks 2 and 3 through the prompter, with OK and Cancel.
    ASSERT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(prompts.shown[0].text, "Please insert disk 2 and click OK to continue.");
    EXPECT_EQ(prompts.shown[1].text, "Please insert disk 3 and click OK to continue.");
    EXPECT_EQ(prompts.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.shown[0].buttons, MbOk | MbCancel);

    // Restoring through OnNeedDisk.
    QList<int> asked;
    // On restore OnNeedDisk takes the prompt's place and is called once per further volume.
    bf.OnNeedDisk = [&](TBackupFile&, quint16 disk, bool&) { asked << disk; };
    ASSERT_TRUE(bf.RestoreArchive(a, tf.path("r")));
    EXPECT_EQ(asked, (QList<int>{2, 3}));
    EXPECT_EQ(readAll(tf.path("r/big.bin")), data);

    // Cancelling the second disk: false, no message, no half file.
    bf.OnNeedDisk = [&](TBackupFile&, quint16 disk, bool& cont) { cont = disk != 3; };
    errors.clear();
    EXPECT_FALSE(bf.RestoreArchive(a, tf.path("r2")));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(filesBelow(tf.path("r2")).isEmpty());
}

TEST_F(BackupTest, MissingVolumeIsAskedForAgainThenFails) {
    tf.write("d/big.bin", randomBytes(40000, 3));
    bf.setMaxSize(30000);
    const QString a = pack({tf.path("d/big.bin")}, "vol/x.dtx");
    // A name with an extension gets x.002, while the name without one above got name.002.
    ASSERT_TRUE(QFileInfo(tf.path("vol/x.002")).isFile());  // the extension is replaced
    QFile::remove(tf.path("vol/x.002"));
    int asks = 0;
    bf.OnNeedDisk = [&](TBackupFile&, quint16, bool&) { ++asks; };
    EXPECT_FALSE(bf.RestoreArchive(a, tf.path("r")));
    // The missing volume is asked for more than once before the restore gives up with
    // errReadArchive.
    EXPECT_GT(asks, 1);
    EXPECT_EQ(errors, QList<int>{TBackupFile::errReadArchive});
}

TEST_F(BackupTest, TinyMaxSizeStillProgresses) {
    const QByteArray data = randomBytes(50000, 5);
    tf.write("d/x.bin", data);
    // A 1000-byte limit is smaller than a full chunk, yet packing and restore still finish across
    // many volumes.
    bf.setMaxSize(1000);
    bf.OnNeedDisk = [](TBackupFile&, quint16, bool&) {};
    const QString a = pack({tf.path("d/x.bin")}, "vol/t");
    ASSERT_TRUE(bf.RestoreArchive(a, tf.path("r")));
    EXPECT_EQ(readAll(tf.path("r/x.bin")), data);
}

TEST_F(BackupTest, SegmentWithoutEc2TagIsInvalidArchiveType) {
    const QByteArray bytes = Builder().header().name("c:\\x\\a.dat").tag("EC3\0").raw("abc").i32(0).end();
    const QString a = tf.write("bad.dtx", bytes);
    // Without an OnError handler the error goes to the prompter as a critical OK box.
    bf.OnError = nullptr;
    EXPECT_FALSE(bf.RestoreArchive(a, tf.path("r")));
    EXPECT_EQ(bf.ErrorCode(), TBackupFile::errArchiveType);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, "Invalid archive type");
    EXPECT_EQ(prompts.shown[0].icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.shown[0].buttons, MbOk);
}

TEST_F(BackupTest, ErrorTexts) {
    const char* texts[] = {"",
                           "Cannot read file",
                           "Overwriting file failed",
                           "Cannot read archive",
                           "Cannot write to archive",
                           "Invalid archive type",
                           "Compression error",
                           "Cannot create temporary file to save the file IDs"};
    // ErrorText maps codes 1 to 7 to these texts; ReportError passes each code on to OnError.
    for (int code = 1; code <= 7; ++code) {
        EXPECT_EQ(TBackupFile::ErrorText(code), texts[code]);
        bf.ReportError(code);
    }
    EXPECT_EQ(errors, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(BackupTest, RestoreModes) {
    const QDateTime stored(QDate(2021, 3, 4), QTime(10, 20, 30));
    const QStringList names = {"missing.dat", "older.dat", "same.dat", "newer.dat"};
    QStringList specs;
    for (const QString& n : names) {
        // Each archived file holds "new " plus its name and carries the same time, stored.
        specs << tf.write("src/" + n, "new " + n.toUtf8());
        setMTime(tf.path("src/" + n), stored);
    }
    const QString a = pack(specs);
    struct Case {
        TRestoreMode mode;
        QStringList restored;
    } cases[] = {
        {rmAll, {"missing.dat", "older.dat", "same.dat", "newer.dat"}},
        {rmNoOverwrite, {"missing.dat"}},
        {rmNewer, {"missing.dat", "older.dat"}},
        {rmExisting, {"older.dat", "same.dat", "newer.dat"}},
        {rmExistingNewer, {"older.dat"}},
    };
    // rmNewer restores files that are missing or older than the archived copy; the Existing modes
    // skip missing files, so rmExistingNewer restores only older.dat.
    for (const Case& c : cases) {
        QDir(tf.path("t")).removeRecursively();
        // Target files: missing.dat absent, then older.dat, same.dat and newer.dat an hour before,
        // at, and an hour after stored.
        const QDateTime ages[] = {{}, stored.addSecs(-3600), stored, stored.addSecs(3600)};
        for (int i = 1; i < 4; ++i) {
            tf.write("t/" + names[i], "old");
            setMTime(tf.path("t/" + names[i]), ages[i]);
        }
        bf.setRestoreMode(c.mode);
        ASSERT_TRUE(bf.RestoreArchive(a, tf.path("t")));
        for (const QString& n : names) {
            const QByteArray got = tf.read("t/" + n);
            EXPECT_EQ(got == "new " + n.toUtf8(), c.restored.contains(n)) << c.mode << " " << n.toStdString();
        }
        // RestoredCount counts only the files actually written.
        EXPECT_EQ(bf.RestoredCount(), c.restored.size());
    }
}

TEST_F(BackupTest, RoundTripKeepsBytesAndTimes) {
    struct F {
        QString name;
        QByteArray data;
    } files[] = {
        {"Sotra0_M.Dat", rowsText(70000)},
        {"rand.bin", randomBytes(33000, 9)},
        {"empty.idx", {}},
        {QString::fromUtf8("早餐.ini"), "[Option]\r\nPage=3\r\n"},
        {"exact.bin", rowsText(16384)},
    };
    const QDateTime t0(QDate(2019, 12, 31), QTime(23, 59, 59));
    QStringList specs;
    for (int i = 0; i < 5; ++i) {
        specs << tf.write("src/" + files[i].name, files[i].data);
        // Each file is i days and i seconds older than t0, so odd seconds meet the two-second DOS
        // steps.
        setMTime(specs.last(), t0.addSecs(-i * 86401));
    }
    bf.setSaveFileID(true);
    const QString a = pack(specs);
    ASSERT_TRUE(bf.RestoreArchive(a, tf.path("r")));
    EXPECT_EQ(bf.RestoredCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const QString out = tf.path("r/" + files[i].name.toLower());  // stored names are lower case
        EXPECT_EQ(readAll(out), files[i].data) << i;
        const QDateTime want = t0.addSecs(-i * 86401);
        const qint64 diff = QFileInfo(out).lastModified().secsTo(want);
        EXPECT_TRUE(diff >= 0 && diff < 2) << i << " " << diff;  // DOS time: 2-second steps
    }
    // The FILE:LIST entry is read, not restored, so exactly the five data files appear.
    EXPECT_FALSE(QFileInfo(tf.path("r/file:list")).exists());
    EXPECT_EQ(filesBelow(tf.path("r")).size(), 5);
}

TEST_F(BackupTest, RestoreFullPathKeepsFoldersBelowTarget) {
    const QByteArray bytes = Builder()
                                 .header()
                                 .file("c:\\prog\\temp_\\a.dat", "A")
                                 .file("/home/u/sub/b.dat", "B")
                                 .file("./x/./c.dat", "C")
                                 .end();
    const QString a = tf.write("in.dtx", bytes);
    bf.setRestoreFullPath(true);
    // With full paths the drive letter and leading slash are dropped and . steps removed, keeping
    // the folders below r.
    ASSERT_TRUE(bf.RestoreArchive(a, tf.path("r")));
    EXPECT_EQ(tf.read("r/prog/temp_/a.dat"), "A");
    EXPECT_EQ(tf.read("r/home/u/sub/b.dat"), "B");
    EXPECT_EQ(tf.read("r/x/c.dat"), "C");
}

TEST_F(BackupTest, FileSpecsWithWildcardsAndSubfolders) {
    tf.write("p/A.DAT", "1");
    tf.write("p/b.dat", "2");
    tf.write("p/noext", "3");
    tf.write("p/c.txt", "4");
    tf.write("p/sub/D.Dat", "5");
    tf.write("p/sub/deeper/e.dat", "6");
    tf.write("p/.hidden.dat", "7");
    // A trailing /s also searches subfolders, deepest first; the patterns here match A.DAT and the
    // dot-file, b.dat is packed once although three specs can name it, and a folder spec packs
    // nothing.
    struct Case {
        QStringList specs;
        QStringList want;  // lower-case file names in packing order
    } cases[] = {
        {{"p/*.dat"}, {".hidden.dat", "a.dat", "b.dat"}},
        {{"p/*.dat /s"}, {"e.dat", "d.dat", ".hidden.dat", "a.dat", "b.dat"}},
        {{"p/*.* "}, {".hidden.dat", "a.dat", "b.dat", "c.txt", "noext"}},
        {{"p/B.DAT", "p/b.dat", "p/?.dat"}, {"b.dat", "a.dat"}},
        {{"p/sub"}, {}},  // a folder is not a file
    };
    for (const Case& c : cases) {
        QStringList specs;
        for (const QString& s : c.specs) specs << tf.path(s);
        const Parsed p = parse(readAll(pack(specs, "p/all.dat")));  // the archive never packs itself
        ASSERT_TRUE(p.ok);
        QStringList got;
        for (const auto& e : p.entries) got << QFileInfo(QString::fromUtf8(e.name)).fileName();
        EXPECT_EQ(got, c.want) << c.specs.join(',').toStdString();
        EXPECT_EQ(p.count, c.want.size());
    }
}

TEST_F(BackupTest, CancelledPackingKeepsTheOldArchive) {
    tf.write("d/big.dat", rowsText(100000));
    const QString a = tf.write("out/a.dtx", "previous archive");
    // Cancelling once a file passes 20 percent stops without an error and keeps the previous
    // archive's bytes.
    bf.OnProgress = [](TBackupFile&, const QString& name, int percent, bool& cont) {
        if (!name.isEmpty() && percent > 20) cont = false;
    };
    EXPECT_FALSE(bf.BackupFiles({tf.path("d/big.dat")}, a));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(readAll(a), "previous archive");
}

TEST_F(BackupTest, ProgressRunsFromZeroToHundred) {
    tf.write("d/big.dat", rowsText(100000));
    QList<int> seen;
    // Percentages are recorded for packing and then for restore; neither run may go backwards, and
    // both end at 100.
    bf.OnProgress = [&](TBackupFile&, const QString&, int percent, bool&) { seen << percent; };
    const QString a = pack({tf.path("d/big.dat")});
    ASSERT_GE(seen.size(), 3);
    EXPECT_EQ(seen.first(), 0);
    EXPECT_EQ(seen.last(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    seen.clear();
    ASSERT_TRUE(bf.RestoreArchive(a, tf.path("r")));
    EXPECT_EQ(seen.last(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(BackupTest, PackingAndRestoreFailures) {
    tf.write("d/a.dat", "x");
    // Archive folder missing.
    EXPECT_FALSE(bf.BackupFiles({tf.path("d/a.dat")}, tf.path("nofolder/a.dtx")));
    EXPECT_EQ(errors, QList<int>{TBackupFile::errWriteArchive});
    // A missing archive is false without a message.
    errors.clear();
    QStringList list{"stale"};
    QString title;
    // A missing archive fails without an error, and ReadArchiveInfo clears the caller's list.
    EXPECT_FALSE(bf.RestoreArchive(tf.path("none.dtx"), tf.path("r")));
    EXPECT_FALSE(bf.ReadArchiveInfo(tf.path("none.dtx"), list, title));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    // An empty target folder would write to the stored absolute paths: refused.
    const QString a = pack({tf.path("d/a.dat")});
    QFile::remove(tf.path("d/a.dat"));
    // The source is removed first so a write to its stored path would show; an empty target folder
    // is refused with errReadFile.
    EXPECT_FALSE(bf.RestoreArchive(a, QString()));
    EXPECT_EQ(errors, QList<int>{TBackupFile::errReadFile});
    EXPECT_FALSE(QFileInfo::exists(tf.path("d/a.dat")));
    // Version is fixed; incremental mode turns the archive flag on.
    bf.setVersion("9.99");
    EXPECT_EQ(bf.Version(), "5.10");
    bf.setSetArchiveFlag(false);
    // Switching to incremental mode sets the archive flag back on.
    bf.setBackupMode(bmIncremental);
    EXPECT_TRUE(bf.SetArchiveFlag());
}

TEST_F(BackupTest, ReadArchiveInfoWithTitleAndWithoutList) {
    tf.write("d/a.dat", "x");
    bf.setBackupTitle(QString::fromUtf8("Sotra 菜肴库文件"));
    const QString a = pack({tf.path("d/a.dat")});
    // The title is stored in GBK right after its 4-byte length.
    EXPECT_TRUE(readAll(a).mid(4).startsWith(toGbk(u"Sotra 菜肴库文件")));
    QStringList list{"stale"};
    QString title;
    // Without SaveFileID there is no list, so the stale entry is cleared and only the file count
    // is known.
    ASSERT_TRUE(bf.ReadArchiveInfo(a, list, title));
    EXPECT_EQ(title, QString::fromUtf8("Sotra 菜肴库文件"));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(bf.FileCount(), 1);
}

TEST_F(BackupTest, DosDateTime) {
    // Date word: (2020 - 1980) << 9 | 1 << 5 | 15 = 20527; time word: 10 << 11 | 20 << 5 | 31 / 2
    // = 21135, so 31 seconds reads back as 30.
    const QDateTime t(QDate(2020, 1, 15), QTime(10, 20, 31));
    const qint32 dos = TBackupFile::toDosDateTime(t);
    EXPECT_EQ(quint32(dos), (20527u << 16) | 21135u);
    EXPECT_EQ(TBackupFile::fromDosDateTime(dos), QDateTime(QDate(2020, 1, 15), QTime(10, 20, 30)));
    // A time before the DOS epoch comes back as the epoch's first moment.
    EXPECT_EQ(TBackupFile::fromDosDateTime(TBackupFile::toDosDateTime(QDateTime(QDate(1970, 1, 2), QTime()))),
              QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(TBackupFile::fromDosDateTime(0).isValid());   // month 0
    EXPECT_FALSE(TBackupFile::fromDosDateTime(-1).isValid());  // hour 31
}

TEST_F(BackupTest, UnpackArchiveToFolderRestoresBelowProgramFolder) {
    tf.write("d/Sotra_M.Dat", "rows");
    const QString a = pack({tf.path("d/Sotra_M.Dat")});
    // The folder is taken below the test folder root with a backslash separator; garbage and
    // missing archives give false.
    EXPECT_TRUE(UnpackArchiveToFolder(bf, a, "Temp_\\"));
    EXPECT_EQ(tf.read("Temp_/sotra_m.dat"), "rows");
    tf.write("bad.dtx", "garbage");
    EXPECT_FALSE(UnpackArchiveToFolder(bf, tf.path("bad.dtx"), "Temp_/"));
    EXPECT_FALSE(UnpackArchiveToFolder(bf, tf.path("none.dtx"), "Temp_/"));
}

// ---------------------------------------------------------------------------
// Hostile archives: each fails with its code, writes nothing outside the
// target folder and leaves no temporary files.

class HostileArchive : public BackupTest {
protected:
    // Restores bytes into box/t; returns the error code (0 = success).
    int restore(const QByteArray& bytes, bool fullPath = false) {
        const QString a = tf.write("box/in.dtx", bytes);
        // The file set taken before the restore catches any file created elsewhere, temporaries
        // included.
        const QSet<QString> before = filesBelow(tf.root());
        bf.setRestoreFullPath(fullPath);
        errors.clear();
        const bool ok = bf.RestoreArchive(a, tf.path("box/t"));
        QSet<QString> after = filesBelow(tf.root());
        QSet<QString> added = after - before;
        for (const QString& f : added) EXPECT_TRUE(f.startsWith("box/t/")) << f.toStdString();
        if (!ok) {
            EXPECT_EQ(errors.size(), 1);
        }
        // Success and a zero ErrorCode must agree.
        EXPECT_EQ(ok, bf.ErrorCode() == 0);
        return bf.ErrorCode();
    }
};

TEST_F(HostileArchive, NamesStayInsideTheTarget) {
    struct Case {
        QByteArray name;
        bool fullPath;
        int code;
        QString restoredAs;  // below box/t when code is 0
    } cases[] = {
        {"..\\..\\evil", false, 0, "evil"},
        {"../../evil", false, 0, "evil"},
        {"C:\\x\\..\\..\\evil", false, 0, "evil"},
        {"/tmp/evil", false, 0, "evil"},
        {"..", false, 5, {}},
        {".", false, 5, {}},
        {"dir/", false, 5, {}},
        {"a\\", false, 5, {}},
        {QByteArray("a\0b", 3), false, 5, {}},
        {"C:\\x\\..\\..\\evil", true, 5, {}},
        {"../evil", true, 5, {}},
        {"x/../../evil", true, 5, {}},
        {"c:\\", true, 5, {}},
        {"c:\\sub\\ok.dat", true, 0, "sub/ok.dat"},
    };
    // Without full paths only the last name part is kept, so every .. and drive prefix is dropped;
    // names with no file part or with a NUL byte give 5. With full paths any .. step or a bare
    // drive root gives 5, while c:\sub\ok.dat lands at sub/ok.dat.
    for (const Case& c : cases) {
        QDir(tf.path("box")).removeRecursively();
        const int code = restore(Builder().header().file(c.name, "payload").end(), c.fullPath);
        EXPECT_EQ(code, c.code) << c.name.toStdString();
        if (c.code == 0)
            EXPECT_EQ(tf.read("box/t/" + c.restoredAs), "payload") << c.name.toStdString();
        else
            EXPECT_TRUE(filesBelow(tf.path("box/t")).isEmpty()) << c.name.toStdString();
    }
}

TEST_F(HostileArchive, SymlinkInTargetIsNotFollowed) {
    const QString outside = tf.write("outside.dat", "keep");
    QDir().mkpath(tf.path("box/t/sub"));
    // evil.dat in the target links to a file outside and linkdir to a folder outside; both
    // restores fail with code 1 and write nothing through the links.
    ASSERT_TRUE(QFile::link(outside, tf.path("box/t/evil.dat")));
    ASSERT_TRUE(QFile::link(tf.path("elsewhere"), tf.path("box/t/linkdir")));
    QDir().mkpath(tf.path("elsewhere"));
    EXPECT_EQ(restore(Builder().header().file("evil.dat", "payload").end()), 1);
    EXPECT_EQ(restore(Builder().header().file("linkdir/x.dat", "payload").end(), true), 1);
    EXPECT_EQ(tf.read("outside.dat"), "keep");
    EXPECT_TRUE(filesBelow(tf.path("elsewhere")).isEmpty());
}

TEST_F(HostileArchive, ChunkCountsAndSizes) {
    // 20000 equal bytes compress to little but inflate past the 16384-byte chunk bound.
    const QByteArray big(20000, 'z');
    struct Case {
        const char* what;
        QByteArray bytes;
        int code;
    } cases[] = {
        {"count above 16384", Builder().header().name("a").tag().i32(16385).end(), 5},
        {"raw count below -16384", Builder().header().name("a").tag().i32(-16385).end(), 5},
        {"most negative count", Builder().header().name("a").tag().i32(INT32_MIN).end(), 5},
        {"zip bomb chunk", Builder().header().name("a").tag().packed(big).i32(0).end(), 6},
        {"not zlib", Builder().header().name("a").tag().i32(5).i32(0x12345678).i32(0).i32(0).end(), 6},
        {"count past the end", Builder().header().name("a").tag().i32(-100).raw("x").end(), 5},
        {"huge title length", le32(INT32_MAX) + QByteArray(64, 'x'), 3},
        {"negative title length", le32(-1) + QByteArray(64, 'x'), 3},
        {"huge name length", Builder().header().i32(INT32_MAX).end(), 5},
        {"negative name length", Builder().header().i32(-7).end(), 5},
        {"next disk outside an entry", Builder().header().i32(12).tag("NEXT:DISK002").end(), 5},
        {"next disk out of order",
         Builder().header().name("a").tag().i32(0).i32(12).tag("NEXT:DISK005").end(), 5},
        {"next disk not digits", Builder().header().name("a").tag().i32(0).i32(12).tag("NEXT:DISK0x2").end(),
         5},
        {"empty file", {}, 3},
    };
    // By ErrorText, 3 is cannot read archive, 5 invalid archive type and 6 compression error:
    // counts beyond 16384 either way, lengths past the data and misplaced or misnumbered NEXT:DISK
    // names give 5, chunks that overinflate or are not zlib give 6, and a bad title length or
    // empty file gives 3.
    for (const Case& c : cases) {
        QDir(tf.path("box")).removeRecursively();
        EXPECT_EQ(restore(c.bytes), c.code) << c.what;
        EXPECT_TRUE(filesBelow(tf.path("box/t")).isEmpty()) << c.what;
    }
    // The reader of the file list bounds its chunks the same way.
    QStringList list;
    QString title;
    const QString a =
        tf.write("box/l.dtx", Builder().header().name("FILE:LIST").tag().packed(big).i32(0).end());
    // ReadArchiveInfo applies the same chunk bound and gives 6; a lone huge title length gives 5
    // here, not 3.
    EXPECT_FALSE(bf.ReadArchiveInfo(a, list, title));
    EXPECT_EQ(bf.ErrorCode(), 6);
    tf.write("box/l.dtx", le32(INT32_MAX));
    EXPECT_FALSE(bf.ReadArchiveInfo(a, list, title));
    EXPECT_EQ(bf.ErrorCode(), 5);
}

// The owner's bounds on what a restore may write: per entry and in all.
TEST_F(HostileArchive, RestoreStopsAtTheOwnersBounds) {
    QStringList specs;
    // Three 20000-byte files: 60000 bytes in all.
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
        specs << tf.write(QStringLiteral("src/") + name, rowsText(20000));
    const QString a = pack(specs);
    struct Case {
        const char* what;
        qint64 perEntry, total;
        bool ok;
    } cases[] = {
        {"no bounds", -1, -1, true},
        {"entry at its bound", 20000, -1, true},
        {"entry one byte over", 19999, -1, false},
        {"all at the bound", -1, 60000, true},
        {"all one byte over", -1, 59999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(tf.path(QStringLiteral("r"))).removeRecursively();
        // -1 sets no bound; a bound equal to the data passes, while one byte less stops the
        // restore with LimitReached.
        bf.setRestoreLimits(c.perEntry, c.total);
        EXPECT_EQ(bf.RestoreArchive(a, tf.path(QStringLiteral("r"))), c.ok);
        EXPECT_EQ(bf.LimitReached(), !c.ok);
        EXPECT_LE(bf.WrittenSize(), c.ok ? 60000 : 59999);
        // An entry cut at the bound leaves no part of itself behind.
        if (!c.ok) {
            EXPECT_LT(QDir(tf.path(QStringLiteral("r"))).entryList(QDir::Files | QDir::Hidden).size(), 3);
        }
    }
    bf.setRestoreLimits(-1, -1);
}

TEST_F(HostileArchive, TruncatedAtEveryCut) {
    tf.write("d/a.dat", rowsText(3000));
    tf.write("d/b.bin", randomBytes(700, 1));
    bf.setSaveFileID(true);
    bf.setBackupTitle("T");
    const QByteArray full = readAll(pack({tf.path("d/a.dat"), tf.path("d/b.bin")}));
    // Title length field, the one-byte title T, then total and count: cuts below 13 bytes give 3,
    // the rest 5.
    const int headerSize = 4 + 1 + 8;
    // Every prefix of a valid archive is restored; entries finished before the cut may stay only
    // if they match their source.
    for (int cut = 0; cut < full.size(); ++cut) {
        QDir(tf.path("box")).removeRecursively();
        const int code = restore(full.left(cut));
        EXPECT_EQ(code, cut < headerSize ? 3 : 5) << cut;
        // Entries completed before the cut may stay; nothing half-written does.
        for (const QString& f : filesBelow(tf.path("box/t")))
            EXPECT_EQ(tf.read("box/t/" + f), tf.read("d/" + f)) << cut << " " << f.toStdString();
        QStringList list;
        QString title;
        bf.ReadArchiveInfo(tf.path("box/in.dtx"), list, title);  // must not crash
    }
    QDir(tf.path("box")).removeRecursively();
    // The uncut archive restores both files.
    EXPECT_EQ(restore(full), 0);
    EXPECT_EQ(filesBelow(tf.path("box/t")).size(), 2);
}

}  // namespace
