// Whether this build runs under a sanitizer with a memory map of its own: the
// address sanitizer's terabytes of shadow memory, the thread sanitizer's
// shadow and its own allocator. GCC says so with macros of its own, Clang
// only through __has_feature. The macros serve tests that are left out of
// such a build (those that set or measure memory limits); the constant serves
// code that only changes course under it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KVORN_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVORN_UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KVORN_UNDER_ADDRESS_SANITIZER
#define KVORN_UNDER_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define KVORN_UNDER_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KVORN_UNDER_THREAD_SANITIZER 1
#endif
#endif
#ifndef KVORN_UNDER_THREAD_SANITIZER
#define KVORN_UNDER_THREAD_SANITIZER 0
#endif

#define KVORN_UNDER_A_SANITIZERS_MEMORY_MAP (KVORN_UNDER_ADDRESS_SANITIZER || KVORN_UNDER_THREAD_SANITIZER)

inline constexpr bool kUnderASanitizersMemoryMap = KVORN_UNDER_A_SANITIZERS_MEMORY_MAP != 0;
