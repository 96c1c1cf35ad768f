// What every picture decoder of the kit shares: the bounds a picture file is
// held to before any pixel memory is taken, and turning decoded rows into the
// kit's 0xAARRGGBB words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/blitter.h"
#include "platform/pixel_memory.h"

namespace platform_internal {

// The largest picture the game shows is the sheet of 65 spell explanations,
// 1250 x 1300 (1.6 million pixels); a screen is 800 x 600. Four Mi pixels
// (16 MiB of words) leaves room for richer art of the same sheets, and is
// all the memory a size declared in a file can make a decoder take.
constexpr uint64_t kMostPicturePixels = uint64_t{1} << 22;
// The widest and tallest picture: the game's own are at most 1,250 wide and
// 1,300 tall. The blitter keeps where a row's spans begin and end in 16 bits,
// so a wider picture cannot be drawn at all, and every row costs its spans'
// bookkeeping, so that the pixel cap laid out as one column (1 x 4 Mi) takes
// seconds and a hundred MB. 4,096 is twice the side of a square picture at
// the pixel cap and over three times the game's largest.
constexpr uint32_t kMostPictureSide = 4096;
static_assert(kMostPictureSide <= std::numeric_limits<decltype(Span::x1)>::max());
// Even an uncompressed 8-bit RGBA file of the largest picture allowed holds
// little more than 16 MiB; twice that admits any real picture and bounds what
// reading a file can hold.
constexpr size_t kMostPictureFileBytes = size_t{32} << 20;

struct DecodedPicture {
  int w = 0;
  int h = 0;
  bool has_alpha = false;  // otherwise the colour key stands for transparency
  PixelMemory pixels;      // w * h words, row by row
};

// Whether a picture of this declared size may be decoded: not empty, no
// side past kMostPictureSide, and within kMostPicturePixels.
inline bool PictureSizeAllowed(uint64_t w, uint64_t h) {
  return w > 0 && h > 0 && w <= kMostPictureSide && h <= kMostPictureSide && w <= kMostPicturePixels / h;
}

// Words decoded from bytes R G B A read as 0xAABBGGRR, turned in place: a
// copying loop given the same memory as source and target falls back from
// its vectorised path.
inline void RgbaToWords(uint32_t* words, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = words[i];
    words[i] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
  }
}

// Bytes R G B into opaque words.
inline void RgbToWords(const uint8_t* rgb, uint32_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = rgb + 3 * i;
    out[i] = 0xff000000u | (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
  }
}

}  // namespace platform_internal
