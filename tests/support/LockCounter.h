#pragma once

namespace kellwyn::test
{
/** Counts the mutexes the current thread locks while it lives (every
    pthread_mutex_lock and pthread_mutex_trylock: the framework's critical
    sections and the standard library's mutexes alike). Sanitizer builds
    intercept these calls themselves: there nothing is counted, and
    isAvailable() says so. */
class ScopedLockCounter
{
public:
    ScopedLockCounter();
    ~ScopedLockCounter();

    long locks() const;
    static bool isAvailable();

    ScopedLockCounter (const ScopedLockCounter&) = delete;
    ScopedLockCounter& operator= (const ScopedLockCounter&) = delete;

private:
    long locksAtStart;
};
} // namespace kellwyn::test
