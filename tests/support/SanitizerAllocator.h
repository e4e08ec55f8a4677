#pragma once

// KELLWYN_SANITIZER_ALLOCATOR is defined when a sanitizer brings its own C
// allocator (gcc names a sanitizer with a macro, clang 14 only through
// __has_feature).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define KELLWYN_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define KELLWYN_SANITIZER_ALLOCATOR 1
 #endif
#endif
