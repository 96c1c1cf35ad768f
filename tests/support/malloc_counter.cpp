/*
 * Replaces the C library's allocation functions with ones that check shared atomic state, then
 * forward to glibc's own entry points. Each allocation first asks Refused whether it is to fail;
 * otherwise it is counted while counting is on. Start and Stop turn counting on and off, and
 * FailAllocationsAfter sets the failing mode, the asking thread and how many matching allocations
 * still pass. free is never refused or counted.
 */
#include "support/malloc_counter.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

// glibc's own entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_count{0};

// Nobody until a test asks, so every allocation before that succeeds.
std::atomic<malloc_counter::Failing> g_failing{malloc_counter::Failing::Nobody};
std::atomic<pthread_t> g_asked_by{};
std::atomic<int64_t> g_spared{0};

void Count() {
  if (g_counting.load(std::memory_order_relaxed)) g_count.fetch_add(1, std::memory_order_relaxed);
}

// Whether this allocation is to fail; counts it otherwise.
bool Refused() {
  const malloc_counter::Failing failing = g_failing.load(std::memory_order_relaxed);
  if (failing != malloc_counter::Failing::Nobody) {
    const bool asker = pthread_equal(pthread_self(), g_asked_by.load(std::memory_order_relaxed)) != 0;
    // A thread matches when it is the asker under ThisThread, or any other thread under
    // OtherThreads. With spared 2, the first two matching calls see 2 and 1 and pass, and the
    // third sees 0 and fails, as does every one after it.
    if (asker == (failing == malloc_counter::Failing::ThisThread) &&
        g_spared.fetch_sub(1, std::memory_order_relaxed) <= 0) {
      errno = ENOMEM;
      return true;
    }
  }
  // Refused allocations are not counted.
  Count();
  return false;
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  if (Refused()) return nullptr;
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  if (Refused()) return nullptr;
  return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
  if (Refused()) return nullptr;
  return __libc_realloc(p, size);
}

void* memalign(size_t alignment, size_t size) {
  if (Refused()) return nullptr;
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  if (Refused()) return nullptr;
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (Refused()) return 12;  // ENOMEM
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}

void free(void* p) { __libc_free(p); }

}  // extern "C"

namespace malloc_counter {

void Start() {
  // The count is reset before counting turns on.
  g_count.store(0);
  g_counting.store(true);
}

int64_t Stop() {
  g_counting.store(false);
  return g_count.load();
}

void FailAllocations(Failing whose) { FailAllocationsAfter(whose, 0); }

void FailAllocationsAfter(Failing whose, int64_t spared) {
  g_spared.store(spared);
  g_asked_by.store(pthread_self());
  g_failing.store(whose);
}

}  // namespace malloc_counter
