// A PNG reader for the usual kind of picture: 8 bits per channel, RGB or
// RGBA, not interlaced, decoded by libspng row by row. It writes the kit's
// 0xAARRGGBB words in one pass, with no cleared surface and no format
// conversion after it, which is most of what decoding a large picture through
// SDL costs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pixel_memory.h"

namespace platform_internal {

struct PngPixels {
  int w = 0;
  int h = 0;
  bool has_alpha = false;
  PixelMemory pixels;  // w * h words, row by row
};

enum class PngRead {
  Done,
  Other,   // not a PNG of that kind (or one with a colour key of its own, or more text or
           // colour profile than is kept): read it another way
  Broken,  // a PNG whose data cannot be read, or whose header claims a size no picture has
};

PngRead ReadPng(const std::string& path, PngPixels* out);

}  // namespace platform_internal
