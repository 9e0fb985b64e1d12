#include "platform/ui/WindowBuffer.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels answer EINVAL
#endif

bool MapWindowBuffer(QWidget& window) {
    QBackingStore* store = window.isWindow() ? window.backingStore() : nullptr;
    if (!store) return false;
    // The size the first paint asks for, so that paint keeps this buffer.
    store->resize(window.size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image) return false;
    const auto* image = static_cast<const QImage*>(device);
    if (image->isNull()) return false;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(image->constBits());
    const std::uintptr_t from = first & ~(page - 1);
    const std::uintptr_t to = (first + static_cast<std::uintptr_t>(image->sizeInBytes()) + page - 1) & ~(page - 1);
    // Mapped writable without a byte changed: what is there stays.
    return madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
}
