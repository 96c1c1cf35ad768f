// A PNG reader for the usual kind of picture: 8 bits per channel, RGB or
// RGBA, not interlaced. It writes the kit's 0xAARRGGBB words in one pass, with
// no cleared surface and no format conversion after it, which is most of what
// decoding a large picture through SDL costs.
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
  Other,   // not a PNG of that kind (or one with a colour key of its own): read it another way
  Broken,  // a PNG of that kind whose data cannot be read
};

PngRead ReadPng(const std::string& path, PngPixels* out);

}  // namespace platform_internal
