// Whether the build runs under AddressSanitizer (GCC says so by a macro,
// clang through __has_feature), and poisoning of memory the program keeps
// but must not touch, which is then reported like freed memory.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TINTARA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINTARA_ASAN 1
#endif
#endif

#if defined(TINTARA_ASAN)
#include <sanitizer/asan_interface.h>
#define TINTARA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TINTARA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TINTARA_POISON(p, n) ((void)(p), (void)(n))
#define TINTARA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif
