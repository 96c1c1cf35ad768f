// The kit's one PNG decoder, libspng on a file already in memory: every
// colour type and bit depth, interlaced or not, with a colour key of its own
// or not, into 0xAARRGGBB words. The usual kind of picture (8 bits per
// channel, RGB or RGBA, not interlaced, no colour key) is decoded row by row
// right into its words, with no cleared surface and no conversion after it,
// which is most of what decoding a large picture costs otherwise.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/picture_file.h"

namespace platform_internal {

// Which way the usual kind of picture goes; every other kind is decoded
// whole to 8-bit RGBA whatever is asked.
enum class PngPath { Fastest, General };

// False for a file that is no PNG, is damaged, declares a size that
// PictureSizeAllowed refuses or holds more side data than is kept. Throws
// std::bad_alloc when its pixels cannot be allocated.
bool ReadPng(const std::vector<uint8_t>& file, DecodedPicture* out, PngPath path = PngPath::Fastest);

}  // namespace platform_internal
