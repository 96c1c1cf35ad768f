#include "platform/pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform_internal {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;
// Pictures from this size on are cut from one stretch of address space in
// runs of granules of this size, packed end to end across large pages (at
// most a granule less one byte is lost to rounding); smaller ones come from
// the heap, whose pages are used again and again.
constexpr size_t kGranule = size_t{32} << 10;
// Address space only: pages are taken as pictures first touch them, and large
// pages no picture uses any more are handed back.
constexpr size_t kArenaBytes = size_t{1} << 30;
constexpr size_t kArenaGranules = kArenaBytes / kGranule;
constexpr size_t kGranulesPerPage = kLargePage / kGranule;

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// A mapping that starts on a large page boundary; the whole large pages in it
// are asked to be large (only advice: small pages still work).
void* MapAligned(size_t length, int extra_flags) {
  void* const raw =
      mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | extra_flags, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = RoundUp(start, kLargePage);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + length + kLargePage;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  void* const memory = reinterpret_cast<void*>(aligned);
  madvise(memory, length, MADV_HUGEPAGE);
  return memory;
}

// The stretch that pictures below a large page's size share, with one bit a
// granule. Decoding workers take and give runs as well as the frame.
class Arena {
 public:
  uint32_t* Take(size_t bytes) {
    const size_t n = RoundUp(bytes, kGranule) / kGranule;
    std::lock_guard lock(mutex_);
    if (base_ == nullptr) {
      base_ = static_cast<uint8_t*>(MapAligned(kArenaBytes, MAP_NORESERVE));
      if (base_ == nullptr) return nullptr;
      used_.assign(kArenaGranules, false);
    }
    // First fit: the pictures of one load sit side by side.
    size_t free_run = 0;
    for (size_t g = 0; g < kArenaGranules; ++g) {
      free_run = used_[g] ? 0 : free_run + 1;
      if (free_run < n) continue;
      const size_t first = g + 1 - n;
      for (size_t i = first; i <= g; ++i) used_[i] = true;
      return reinterpret_cast<uint32_t*>(base_ + first * kGranule);
    }
    return nullptr;
  }

  void Give(uint32_t* words, size_t bytes) {
    const size_t first = static_cast<size_t>(reinterpret_cast<uint8_t*>(words) - base_) / kGranule;
    const size_t n = RoundUp(bytes, kGranule) / kGranule;
    std::lock_guard lock(mutex_);
    for (size_t i = first; i < first + n; ++i) used_[i] = false;
    // Large pages left empty go back to the system.
    for (size_t page = first / kGranulesPerPage; page <= (first + n - 1) / kGranulesPerPage; ++page) {
      bool empty = true;
      for (size_t i = page * kGranulesPerPage; i < (page + 1) * kGranulesPerPage && empty; ++i) empty = !used_[i];
      if (empty) madvise(base_ + page * kLargePage, kLargePage, MADV_DONTNEED);
    }
  }

 private:
  std::mutex mutex_;
  uint8_t* base_ = nullptr;
  std::vector<bool> used_;
};

// Never destroyed: pictures held by other statics go back to it at exit.
Arena& SharedArena() {
  static Arena* const arena = new Arena;
  return *arena;
}

}  // namespace

PixelMemory::PixelMemory(size_t words) : count_(words) {
  const size_t bytes = words * sizeof(uint32_t);
  if (bytes >= kLargePage) {
    // Its own mapping, large pages for its whole large pages and small ones
    // for the rest, so nothing is lost to rounding.
    const size_t length = RoundUp(bytes, kGranule);
    if (void* memory = MapAligned(length, 0)) {
      words_ = static_cast<uint32_t*>(memory);
      mapped_ = length;
      return;
    }
  } else if (bytes >= kGranule) {
    if (uint32_t* shared = SharedArena().Take(bytes)) {
      words_ = shared;
      shared_ = RoundUp(bytes, kGranule);
      return;
    }
  }
  words_ = new uint32_t[words];
}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
  if (this == &other) return *this;
  Release();
  words_ = other.words_;
  count_ = other.count_;
  mapped_ = other.mapped_;
  shared_ = other.shared_;
  other.words_ = nullptr;
  other.count_ = 0;
  other.mapped_ = 0;
  other.shared_ = 0;
  return *this;
}

void PixelMemory::Release() {
  if (words_ == nullptr) return;
  if (mapped_ != 0) {
    munmap(words_, mapped_);
  } else if (shared_ != 0) {
    SharedArena().Give(words_, shared_);
  } else {
    delete[] words_;
  }
  words_ = nullptr;
}

}  // namespace platform_internal
