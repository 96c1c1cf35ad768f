// Memory for a picture's pixels. Large pictures get pages of 2 MB: on a
// virtual machine the first touch of each small page can cost tens of
// microseconds, so that filling a fresh screen-sized picture cost more than
// decoding it. The contents start undefined.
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
  // What it holds of the process's memory, large pages counted whole.
  size_t Bytes() const { return mapped_ != 0 ? mapped_ : count_ * sizeof(uint32_t); }

 private:
  void Release();

  uint32_t* words_ = nullptr;
  size_t count_ = 0;
  size_t mapped_ = 0;  // length of its own mapping, 0 when from the heap
};

}  // namespace platform_internal
