// A shown window's pixel buffer, mapped ahead, is wholly in memory before
// anything has painted into it, and the first paint keeps that buffer rather
// than making another.
#include "platform/ui/WindowBuffer.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

const QImage* bufferOf(QWidget& w) {
    QPaintDevice* d = w.backingStore() ? w.backingStore()->paintDevice() : nullptr;
    return d && d->devType() == QInternal::Image ? static_cast<const QImage*>(d) : nullptr;
}

// Pages of the image's bytes that are not in memory.
long pagesNotInMemory(const QImage& image) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(image.constBits());
    const std::uintptr_t from = first & ~(page - 1);
    const std::uintptr_t to = (first + static_cast<std::uintptr_t>(image.sizeInBytes()) + page - 1) & ~(page - 1);
    std::vector<unsigned char> in((to - from) / page);
    if (mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return -1;
    long out = 0;
    for (unsigned char c : in) out += (c & 1) ? 0 : 1;
    return out;
}

}  // namespace

TEST(WindowBuffer, TheShownWindowsPixelsAreInMemoryBeforeItsFirstPaint) {
    QWidget w;
    // Over 32 MiB of pixels: a block of its own from the system, untouched
    // until something writes to it, whatever the allocator kept from before.
    w.resize(3200, 3000);
    w.show();  // no event has run: nothing is painted yet
    if (!MapWindowBuffer(w)) GTEST_SKIP() << "this system does not map memory ahead";
    const QImage* image = bufferOf(w);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), w.size() * w.devicePixelRatio());
    EXPECT_EQ(pagesNotInMemory(*image), 0);

    const uchar* bits = image->constBits();
    w.repaint();
    ASSERT_NE(bufferOf(w), nullptr);
    EXPECT_EQ(bufferOf(w)->constBits(), bits);
}

TEST(WindowBuffer, AWindowNotYetShownOrAChildHasNoBufferToMap) {
    QWidget w;
    QWidget child(&w);
    EXPECT_FALSE(MapWindowBuffer(w));
    w.show();
    EXPECT_FALSE(MapWindowBuffer(child));
}
