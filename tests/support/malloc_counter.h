// Counts heap allocations at the C library's level (malloc, calloc, realloc,
// the aligned ones), so that SDL's, the drivers' and operator new's calls are
// all seen. Linked only into programs that ask for it: it replaces malloc.
#pragma once

#include <cstdint>

namespace malloc_counter {

// Starts counting from zero.
void Start();
// Stops counting; the allocations made since Start.
int64_t Stop();

}  // namespace malloc_counter
