// Memory for a picture's pixels, on pages of 2 MB for all but small
// pictures: on a virtual machine the first touch of each 4 KB page can cost
// tens of microseconds, so that filling a fresh screen-sized picture cost more
// than decoding it. Pictures below 2 MB are packed side by side on shared
// large pages. The contents start undefined.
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
  size_t Bytes() const { return mapped_ != 0 ? mapped_ : shared_ != 0 ? shared_ : count_ * sizeof(uint32_t); }

 private:
  void Release();

  uint32_t* words_ = nullptr;
  size_t count_ = 0;
  size_t mapped_ = 0;  // length of its own mapping
  size_t shared_ = 0;  // length of its run on the shared large pages
};

}  // namespace platform_internal
