#include "platform/pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform_internal {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;
// Pictures from this size on share large pages, cut in granules of this size
// (at most a granule less one byte is lost to rounding); smaller ones come
// from the heap, whose pages are used again and again.
constexpr size_t kGranule = size_t{64} << 10;
constexpr int kGranules = static_cast<int>(kLargePage / kGranule);  // 32: one bit each
static_assert(kGranules == 32);
// Emptied pages kept for the next pictures rather than handed back at once.
constexpr size_t kSpareChunks = 2;

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// A mapping that starts on a large page boundary; the whole large pages in it
// are asked to be large (only advice: small pages still work).
void* MapAligned(size_t length) {
  void* const raw = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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

// Large pages shared by the pictures below a large page's size, a run of
// granules each. Decoding workers take and free them as well as the frame.
class Chunks {
 public:
  uint32_t* Take(size_t bytes) {
    const int n = static_cast<int>(RoundUp(bytes, kGranule) / kGranule);
    const uint32_t run = n == kGranules ? ~0u : ((1u << n) - 1);
    std::lock_guard lock(mutex_);
    for (Chunk& c : chunks_) {
      for (int at = 0; at + n <= kGranules; ++at) {
        if ((c.used & (run << at)) != 0) continue;
        c.used |= run << at;
        return reinterpret_cast<uint32_t*>(c.base + static_cast<size_t>(at) * kGranule);
      }
    }
    auto* base = static_cast<uint8_t*>(MapAligned(kLargePage));
    if (base == nullptr) return nullptr;
    chunks_.push_back(Chunk{base, run});
    return reinterpret_cast<uint32_t*>(base);
  }

  void Give(uint32_t* words, size_t bytes) {
    const auto* at = reinterpret_cast<uint8_t*>(words);
    const int n = static_cast<int>(RoundUp(bytes, kGranule) / kGranule);
    const uint32_t run = n == kGranules ? ~0u : ((1u << n) - 1);
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < chunks_.size(); ++i) {
      Chunk& c = chunks_[i];
      if (at < c.base || at >= c.base + kLargePage) continue;
      c.used &= ~(run << ((at - c.base) / kGranule));
      if (c.used == 0 && EmptyChunks() > kSpareChunks) {
        munmap(c.base, kLargePage);
        chunks_.erase(chunks_.begin() + static_cast<long>(i));
      }
      return;
    }
  }

 private:
  struct Chunk {
    uint8_t* base;
    uint32_t used;  // granule i is taken when bit i is set
  };
  size_t EmptyChunks() const {
    size_t n = 0;
    for (const Chunk& c : chunks_) n += c.used == 0 ? 1 : 0;
    return n;
  }

  std::mutex mutex_;
  std::vector<Chunk> chunks_;
};

// Never destroyed: pictures held by other statics go back to it at exit.
Chunks& SharedChunks() {
  static Chunks* const chunks = new Chunks;
  return *chunks;
}

}  // namespace

PixelMemory::PixelMemory(size_t words) : count_(words) {
  const size_t bytes = words * sizeof(uint32_t);
  if (bytes >= kLargePage) {
    // Its own mapping, large pages for its whole large pages and small ones
    // for the rest, so nothing is lost to rounding.
    const size_t length = RoundUp(bytes, kGranule);
    if (void* memory = MapAligned(length)) {
      words_ = static_cast<uint32_t*>(memory);
      mapped_ = length;
      return;
    }
  } else if (bytes >= kGranule) {
    if (uint32_t* shared = SharedChunks().Take(bytes)) {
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
    SharedChunks().Give(words_, shared_);
  } else {
    delete[] words_;
  }
  words_ = nullptr;
}

}  // namespace platform_internal
