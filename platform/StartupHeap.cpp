#include "platform/StartupHeap.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SOTRA_OWN_ALLOCATOR 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SOTRA_OWN_ALLOCATOR 1
#endif
#endif

namespace {
bool gInForce = false;
[[maybe_unused]] bool gMarked = false;
}  // namespace

bool PrepareStartupHeap() {
#if defined(__GLIBC__) && !defined(SOTRA_OWN_ALLOCATOR)
    // Once until its end: a second growth would find the first one's free
    // top and only move the break past it.
    if (gInForce) return gMarked;
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    constexpr std::size_t kGrowth = std::size_t(24) << 20;
    // Until EndStartupHeap: blocks up to 32 MiB come from the heap, as
    // glibc's own threshold rises to once such blocks have been freed; the
    // heap keeps up to 64 MiB free, so the grown part stays; it grows in
    // 1 MiB steps.
    if (mallopt(M_MMAP_THRESHOLD, 32 << 20) != 1 || mallopt(M_TRIM_THRESHOLD, 64 << 20) != 1 ||
        mallopt(M_TOP_PAD, 1 << 20) != 1)
        return false;
    gInForce = true;
    // The break one page short of a 2 MiB boundary: the heap's own header
    // lands on that page, and the range past the boundary is untouched when
    // it is marked (a range already touched keeps its small pages).
    const auto now = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t start = (now + page + kHuge - 1) & ~(kHuge - 1);
    if (sbrk(static_cast<intptr_t>(start - page - now)) == reinterpret_cast<void*>(-1)) return false;
    void* volatile grown = std::malloc(kGrowth);
    std::free(grown);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (end <= start) return false;
    gMarked = madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) == 0;
    return gMarked;
#else
    return false;
#endif
}

bool EndStartupHeap() {
#if defined(__GLIBC__) && !defined(SOTRA_OWN_ALLOCATOR)
    if (!gInForce) return true;
    gInForce = gMarked = false;
    // Keeping the trim threshold for the week open's connections (it once
    // did) made no measured difference to the open, in time or processor
    // time, and kept the freed memory: all three go back.
    constexpr int kDefault = 128 << 10;
    const bool set = mallopt(M_MMAP_THRESHOLD, kDefault) == 1 && mallopt(M_TRIM_THRESHOLD, kDefault) == 1 &&
                     mallopt(M_TOP_PAD, kDefault) == 1;
    // What the start left free at the heap's top goes back now, not at some later free.
    malloc_trim(0);
    return set;
#else
    return true;
#endif
}

bool StartupHeapInForce() { return gInForce; }
