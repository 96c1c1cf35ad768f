// Whether this build runs under the address sanitizer: GCC says so with a
// macro of its own, Clang only through __has_feature. As a macro for what is
// left out of that build, and as a constant for what runs otherwise there.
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
