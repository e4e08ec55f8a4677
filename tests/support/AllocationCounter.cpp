#include "support/AllocationCounter.h"
#include "support/SanitizerAllocator.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int countingDepth = 0;
thread_local long allocationCount = 0;
thread_local long releaseCount = 0;

void noteAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocationCount;
}

void noteRelease (void* p) noexcept
{
    if (p != nullptr && countingDepth > 0)
        ++releaseCount;
}
} // namespace

namespace kellwyn::test
{
ScopedAllocationCounter::ScopedAllocationCounter()
    : allocationsAtStart (allocationCount), releasesAtStart (releaseCount)
{
    ++countingDepth;
}

ScopedAllocationCounter::~ScopedAllocationCounter() { --countingDepth; }
long ScopedAllocationCounter::allocations() const { return allocationCount - allocationsAtStart; }
long ScopedAllocationCounter::releases() const { return releaseCount - releasesAtStart; }
} // namespace kellwyn::test

// The C allocator is replaced too (the framework's HeapBlock uses malloc), through
// glibc's own entry points. Sanitizers install their own malloc, so there only
// operator new and delete are counted.

#if ! defined(KELLWYN_SANITIZER_ALLOCATOR)
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

// Resizing a block releases the old one and allocates the new one (either
// may be absent), so a grown array balances out when it is freed.
void* realloc (void* p, size_t size)
{
    noteRelease (p);
    if (p == nullptr || size != 0)
        noteAllocation();
    return __libc_realloc (p, size);
}

void free (void* p)
{
    noteRelease (p);
    __libc_free (p);
}
}

static void* allocate (std::size_t size)
{
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
    {
        noteAllocation();
        return p;
    }
    throw std::bad_alloc();
}

static void release (void* p) noexcept
{
    noteRelease (p);
    __libc_free (p);
}
#else
static void* allocate (std::size_t size)
{
    noteAllocation();
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

static void release (void* p) noexcept
{
    noteRelease (p);
    std::free (p);
}
#endif

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
