// Memory for a picture's pixels. On a virtual machine the first touch of each
// 4 KB page can cost tens of microseconds, so that filling a fresh
// screen-sized picture cost more than decoding it: pictures from 32 KB up to
// (not including) 2 MB are packed side by side on shared pages of 2 MB, each
// brought in by one fault instead of 512. Smaller and larger ones come from
// the heap, as every picture does when the shared pages cannot be had (the
// system refuses their address space, or the process runs under an
// address-space limit). The contents start undefined.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform_internal {

class PixelMemory {
 public:
  PixelMemory() = default;
  explicit PixelMemory(size_t words);
  ~PixelMemory() { Release(); }
  PixelMemory(PixelMemory&& other) noexcept { *this = static_cast<PixelMemory&&>(other); }
  PixelMemory& operator=(PixelMemory&& other) noexcept;
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;

  uint32_t* get() const { return words_; }
  size_t words() const { return count_; }
  // What it holds of the process's memory.
  size_t Bytes() const { return shared_ != 0 ? shared_ : count_ * sizeof(uint32_t); }

 private:
  void Release();

  uint32_t* words_ = nullptr;
  size_t count_ = 0;
  size_t shared_ = 0;  // length of its run on the shared large pages
};

}  // namespace platform_internal
