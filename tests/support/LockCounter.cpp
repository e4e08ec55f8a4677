#include "support/LockCounter.h"
#include "support/SanitizerAllocator.h"

#include <pthread.h>

namespace
{
thread_local int countingDepth = 0;
thread_local long lockCount = 0;
} // namespace

namespace kellwyn::test
{
ScopedLockCounter::ScopedLockCounter()
    : locksAtStart (lockCount)
{
    ++countingDepth;
}

ScopedLockCounter::~ScopedLockCounter() { --countingDepth; }
long ScopedLockCounter::locks() const { return lockCount - locksAtStart; }
} // namespace kellwyn::test

// The program's definitions stand in front of glibc's for every caller, and
// hand over to glibc's own, which it also exports under second names.
#if ! defined(KELLWYN_SANITIZER_ALLOCATOR)
__asm__(".symver glibcMutexLock,__pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver glibcMutexTryLock,__pthread_mutex_trylock@GLIBC_2.2.5");

namespace
{
void noteLock() noexcept
{
    if (countingDepth > 0)
        ++lockCount;
}
} // namespace

extern "C"
{
int glibcMutexLock (pthread_mutex_t*);
int glibcMutexTryLock (pthread_mutex_t*);

int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    noteLock();
    return glibcMutexLock (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    noteLock();
    return glibcMutexTryLock (mutex);
}
}

bool kellwyn::test::ScopedLockCounter::isAvailable() { return true; }
#else
bool kellwyn::test::ScopedLockCounter::isAvailable()
{
    return false;
}
#endif
