#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #include <sanitizer/allocator_interface.h>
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
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
} // namespace kellwyn::test
