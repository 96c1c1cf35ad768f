// Whether this build runs under the address sanitizer: GCC says so with a
// macro of its own, Clang only through __has_feature. The macro serves tests
// that are left out of such a build; the constant serves code that only
// changes course under it.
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

inline constexpr bool kUnderAddressSanitizer = KVORN_UNDER_ADDRESS_SANITIZER != 0;
