#include "platform/pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace platform_internal {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;
// From here a picture takes whole large pages: at worst it holds twice its
// size, which the pictures of this size (screen backgrounds, portraits,
// sheets) are few enough to afford.
constexpr size_t kLargeFrom = size_t{1} << 20;

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// Large pages need an aligned start: the mapping is made one page longer and
// trimmed at both ends.
void* MapLarge(size_t length) {
  void* const raw = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = RoundUp(start, kLargePage);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + length + kLargePage;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  void* const memory = reinterpret_cast<void*>(aligned);
  madvise(memory, length, MADV_HUGEPAGE);  // only advice: small pages still work
  return memory;
}

}  // namespace

PixelMemory::PixelMemory(size_t words) : count_(words) {
  const size_t bytes = words * sizeof(uint32_t);
  if (bytes >= kLargeFrom) {
    const size_t length = RoundUp(bytes, kLargePage);
    if (void* memory = MapLarge(length)) {
      words_ = static_cast<uint32_t*>(memory);
      mapped_ = length;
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
  other.words_ = nullptr;
  other.count_ = 0;
  other.mapped_ = 0;
  return *this;
}

void PixelMemory::Release() {
  if (words_ == nullptr) return;
  if (mapped_ != 0) {
    munmap(words_, mapped_);
  } else {
    delete[] words_;
  }
  words_ = nullptr;
}

}  // namespace platform_internal
