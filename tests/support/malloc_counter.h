// Counts heap allocations at the C library's level (malloc, calloc, realloc,
// the aligned ones), so that SDL's, the drivers' and operator new's calls are
// all seen, and can make them fail. Linked only into programs that ask for
// it: it replaces malloc.
#pragma once

#include <cstdint>

namespace malloc_counter {

// Starts counting from zero.
void Start();
// Stops counting; the allocations made since Start.
int64_t Stop();

// Whose allocations fail (come back null, so that operator new throws
// std::bad_alloc) from now on: nobody's, every thread's but the caller's, or
// only the caller's.
enum class Failing { Nobody, OtherThreads, ThisThread };
void FailAllocations(Failing whose);
// The same, once those threads have made `spared` more allocations: a test
// fails each allocation of a piece of work in turn.
void FailAllocationsAfter(Failing whose, int64_t spared);

}  // namespace malloc_counter
