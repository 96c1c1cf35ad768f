// The kit's one JPEG decoder: SDL_image's JPEG loader, on a file already in
// memory, once the file's own frame header has shown a size that
// PictureSizeAllowed admits and grey or three-component colour, and its
// markers no more scans than an encoder writes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/picture_file.h"

namespace platform_internal {

// The most scans a JPEG may hold. A progressive file refines the whole
// picture once per scan, and an almost empty scan takes a few bytes: without
// a bound, a file of a few MB keeps the decoder busy for minutes. Encoders
// write about ten.
constexpr int kMostJpegScans = 100;

// False for a file that is no JPEG, is damaged past reading, declares no size
// or one PictureSizeAllowed refuses, holds more than kMostJpegScans scans, or
// is neither grey nor three-component colour. Four components (CMYK, or YCCK,
// as print software writes them) are refused rather than converted: the image
// library hands their ink bytes over as if they were colour and alpha, and a
// conversion built on that undocumented layout would turn silently wrong with
// another version of it; the game's pictures are colour or grey, and a
// refused picture shows nothing rather than the wrong thing.
// Throws std::bad_alloc when its pixels cannot be allocated.
bool ReadJpeg(const std::vector<uint8_t>& file, DecodedPicture* out);

}  // namespace platform_internal
