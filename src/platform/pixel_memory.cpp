#include "platform/pixel_memory.h"

#include <sys/mman.h>
#include <sys/resource.h>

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
// Address space only: a large page is committed when a picture first lands
// on it, and its memory is handed back whenever no picture uses it.
constexpr size_t kArenaBytes = size_t{1} << 30;
constexpr size_t kArenaGranules = kArenaBytes / kGranule;
constexpr size_t kArenaPages = kArenaBytes / kLargePage;
constexpr size_t kGranulesPerPage = kLargePage / kGranule;

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// The stretch that pictures below a large page's size share, with one bit a
// granule. Decoding workers take and give runs as well as the frame.
class Arena {
 public:
  // Null when the stretch cannot be had. Under an address-space limit it
  // would come out of what the rest of the game may map, so it is not asked
  // for at all there.
  static Arena* Reserve() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) return nullptr;
    // Inaccessible until committed, so that only the large pages pictures
    // use count against a strict commit limit. One large page more than the
    // stretch, to start it on a large page boundary.
    void* const raw = mmap(nullptr, kArenaBytes + kLargePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = RoundUp(start, kLargePage);
    if (aligned > start) munmap(raw, aligned - start);
    munmap(reinterpret_cast<void*>(aligned + kArenaBytes), start + kLargePage - aligned);
    void* const base = reinterpret_cast<void*>(aligned);
    // Only advice: small pages still work.
    madvise(base, kArenaBytes, MADV_HUGEPAGE);
    return new Arena(static_cast<uint8_t*>(base));
  }

  // Null when no run is free or the system will not commit its pages (a
  // strict commit limit reached).
  uint32_t* Take(size_t bytes) {
    const size_t n = RoundUp(bytes, kGranule) / kGranule;
    std::lock_guard lock(mutex_);
    // First fit: the pictures of one load sit side by side.
    size_t free_run = 0;
    for (size_t g = 0; g < kArenaGranules; ++g) {
      free_run = used_[g] ? 0 : free_run + 1;
      if (free_run < n) continue;
      const size_t first = g + 1 - n;
      if (!Commit(first / kGranulesPerPage, g / kGranulesPerPage)) return nullptr;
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
    // The memory of large pages left empty goes back to the system; they
    // stay committed, since taking the access away again would not lower
    // the charge.
    for (size_t page = first / kGranulesPerPage; page <= (first + n - 1) / kGranulesPerPage; ++page) {
      bool empty = true;
      for (size_t i = page * kGranulesPerPage; i < (page + 1) * kGranulesPerPage && empty; ++i) empty = !used_[i];
      if (empty) madvise(base_ + page * kLargePage, kLargePage, MADV_DONTNEED);
    }
  }

 private:
  explicit Arena(uint8_t* base) : base_(base), used_(kArenaGranules, false), committed_(kArenaPages, false) {}

  bool Commit(size_t first_page, size_t last_page) {
    for (size_t page = first_page; page <= last_page; ++page) {
      if (committed_[page]) continue;
      if (mprotect(base_ + page * kLargePage, kLargePage, PROT_READ | PROT_WRITE) != 0) return false;
      committed_[page] = true;
    }
    return true;
  }

  std::mutex mutex_;
  uint8_t* const base_;
  std::vector<bool> used_;
  std::vector<bool> committed_;  // one a large page
};

// Asked for once: a refusal stands for the rest of the run. Never destroyed:
// pictures held by other statics go back to it at exit.
Arena* SharedArena() {
  static Arena* const arena = Arena::Reserve();
  return arena;
}

}  // namespace

PixelMemory::PixelMemory(size_t words) : count_(words) {
  const size_t bytes = words * sizeof(uint32_t);
  if (bytes >= kGranule && bytes < kLargePage) {
    if (Arena* const arena = SharedArena()) {
      if (uint32_t* const shared = arena->Take(bytes)) {
        words_ = shared;
        shared_ = RoundUp(bytes, kGranule);
        return;
      }
    }
  }
  words_ = new uint32_t[words];
}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
  if (this == &other) return *this;
  Release();
  words_ = other.words_;
  count_ = other.count_;
  shared_ = other.shared_;
  other.words_ = nullptr;
  other.count_ = 0;
  other.shared_ = 0;
  return *this;
}

void PixelMemory::Release() {
  if (words_ == nullptr) return;
  if (shared_ != 0) {
    SharedArena()->Give(words_, shared_);
  } else {
    delete[] words_;
  }
  words_ = nullptr;
}

}  // namespace platform_internal
