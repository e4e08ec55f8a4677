#pragma once

#include "support/SanitizerAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(KELLWYN_SANITIZER_ALLOCATOR)
// Every sanitizer's run-time library has it; gcc installs no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
 #include <malloc.h>
#endif

namespace kellwyn::test
{
/** Bytes of heap the whole process has allocated and not yet released, from
    the allocator's own statistics (every thread's arena, large blocks
    included); a sanitizer's allocator reports its own count. */
inline std::size_t heapInUse()
{
#if defined(KELLWYN_SANITIZER_ALLOCATOR)
    return __sanitizer_get_current_allocated_bytes();
#else
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

/** How much heap the allocator itself may come to hold per thread, counted
    as in use, without any memory being kept by the program. glibc keeps up
    to seven freed blocks of each of its 64 smallest sizes (up to 1 KiB) per
    thread for that thread's next allocations, and its statistics count them
    as in use; in a long run these caches fill size by size. Nothing when
    they are off (GLIBC_TUNABLES=glibc.malloc.tcache_count=0, as the test
    command runs the unit tests) or a sanitizer counts the heap. */
inline std::size_t allocatorCachePerThread()
{
#if defined(KELLWYN_SANITIZER_ALLOCATOR)
    return 0;
#else
    const char* tunables = std::getenv ("GLIBC_TUNABLES");
    if (tunables != nullptr && std::strstr (tunables, "glibc.malloc.tcache_count=0") != nullptr)
        return 0;
    constexpr std::size_t blocksPerSize = 7, sizes = 64, smallest = 32, step = 16;
    return blocksPerSize * (sizes * smallest + step * sizes * (sizes - 1) / 2);
#endif
}
} // namespace kellwyn::test
