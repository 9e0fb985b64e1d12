// After the start-up heap is prepared, a block far over glibc's usual 128 KiB
// mmap threshold comes from the grown heap, and that heap is marked for huge
// pages. (A test process has allocated and freed much before it runs, so a
// small block may still come from older memory; the program's start has not.)
#include "platform/StartupHeap.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <memory>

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
