#pragma once

namespace kellwyn::test
{
/** Counts heap allocations and releases made by the current thread while it
    lives (operator new/delete and, outside sanitizer builds, malloc/free). */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    long allocations() const;
    long releases() const;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    long allocationsAtStart, releasesAtStart;
};
} // namespace kellwyn::test
