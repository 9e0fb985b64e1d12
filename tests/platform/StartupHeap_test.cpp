// After the start-up heap is prepared, a block far over glibc's usual 128 KiB
// mmap threshold comes from the grown heap, and that heap is marked for huge
// pages. (A test process has allocated and freed much before it runs, so a
// small block may still come from older memory; the program's start has not.)
// Its end gives such blocks their own mappings again. The test main runs the
// program's bootstrap: SQLite keeps no memory statistics.
#include "platform/StartupHeap.h"

#include <malloc.h>
#include <sqlite3.h>

#include "platform/Bootstrap.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The VmFlags line of the mapping that holds `p`, from /proc/self/smaps.
QString flagsOfMappingHolding(const void* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return {};
    bool inside = false;
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        bool lowOk = false, highOk = false;
        if (dash > 0 && space > dash) {
            const auto low = line.left(dash).toULongLong(&lowOk, 16);
            const auto high = line.mid(dash + 1, space - dash - 1).toULongLong(&highOk, 16);
            if (lowOk && highOk) {
                inside = low <= at && at < high;
                continue;
            }
        }
        if (inside && line.startsWith("VmFlags:")) return QString::fromLatin1(line).trimmed();
    }
    return {};
}

#if defined(__GLIBC__)
// Whether a block of `size` bytes, or one larger than all the free memory the
// heap holds (so no free chunk can serve it), got a mapping of its own.
[[maybe_unused]] bool mappedAlone(std::size_t size) {
    const std::size_t before = mallinfo2().hblks;
    void* volatile block = std::malloc(size);
    const bool alone = mallinfo2().hblks > before;
    std::free(block);
    return alone;
}
[[maybe_unused]] std::size_t overAllFreeMemory() { return mallinfo2().fordblks + (std::size_t(1) << 20); }
#endif

}  // namespace

TEST(StartupHeap, TheStartAllocatesFromAHeapMarkedForHugePages) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the C library's heap is not in use";
#else
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage")))
        GTEST_SKIP() << "this system has no transparent huge pages";
    ASSERT_TRUE(PrepareStartupHeap());
    constexpr std::size_t size = std::size_t(16) << 20;
    const auto block = std::make_unique<char[]>(size);
    // Its middle: the heap's first page, which may hold the block's start, keeps small pages.
    const QString flags = flagsOfMappingHolding(block.get() + size / 2);
    ASSERT_FALSE(flags.isEmpty());
    EXPECT_TRUE(flags.split(u' ').contains(QStringLiteral("hg"))) << flags.toStdString();
#endif
}

TEST(StartupHeap, ItsSettingsEndWithTheStart) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the C library's heap is not in use";
#else
    PrepareStartupHeap();
    ASSERT_TRUE(StartupHeapInForce());
    constexpr std::size_t kStartThreshold = std::size_t(32) << 20;
    std::size_t size = overAllFreeMemory();
    ASSERT_LT(size, kStartThreshold) << "the test process holds too much free memory";
    EXPECT_FALSE(mappedAlone(size));
    EXPECT_TRUE(EndStartupHeap());
    EXPECT_FALSE(StartupHeapInForce());
    size = overAllFreeMemory();
    ASSERT_LT(size, kStartThreshold) << "the test process holds too much free memory";
    EXPECT_TRUE(mappedAlone(size));
    EXPECT_TRUE(EndStartupHeap()) << "a second end changes nothing";
#endif
}

TEST(Bootstrap, TheTestMainTookTheProgramsSettings) {
    EXPECT_TRUE(LastBootstrap().sqliteSettings);
    // Without the setting SQLite counts every allocation it makes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES(randomblob(100000));", nullptr, nullptr, nullptr);
    sqlite3_int64 used = -1, peak = -1;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &peak, 0);
    sqlite3_close(db);
    EXPECT_EQ(used, 0);
}

// A connection holds the pages it has read, not a block of 20 pages (87 KB)
// taken at its first read and kept until it closes: the program keeps a
// score of connections open, most on files of a few pages.
TEST(Bootstrap, AConnectionHoldsOnlyThePagesItRead) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the C library's heap is not in use";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("t.dat")));
    constexpr int kConnections = 16;
    std::vector<sqlite3*> dbs(kConnections, nullptr);
    const auto inUse = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
    const std::size_t before = inUse();
    for (sqlite3*& db : dbs) {
        ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS t(a); SELECT * FROM t", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    const std::size_t each = (inUse() - before) / kConnections;
    for (sqlite3* db : dbs) sqlite3_close(db);
    EXPECT_LT(each, std::size_t(64) << 10);
#endif
}

