// Decoding picture files into the kit's pixels, on the caller's thread or
// ahead of time on the kit's worker.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ahead.h"
#include "platform/blitter.h"
#include "platform/pixel_memory.h"

namespace platform_internal {

// One decoded file, held once whatever number of pictures shows a part of it:
// 0xAARRGGBB words, straight alpha.
struct Source {
  int w = 0;
  int h = 0;
  bool has_alpha = false;  // otherwise the colour key stands for transparency
  uint32_t key = 0;        // the colour key when it was loaded
  uint32_t* pixels = nullptr;
  int pitch = 0;    // in pixels
  PixelMemory own;  // holds the pixels
  // Its own pixels, for draws that change no colour, and (without alpha) for
  // draws that only leave out the key colour; their spans are found when the
  // file is decoded, so a first draw costs no more than any other.
  Layer as_is;
  Layer keyed;
  Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  const uint32_t* Pixels() const { return pixels; }
  int Pitch() const { return pitch; }
};

// The identity of a picture file loaded with this colour key (0xRRGGBB).
bool PictureIdentity(const char* path, uint32_t key, FileIdentity* out);
// Starts decoding the file on the worker.
void DecodeAhead(const char* path, const FileIdentity& identity);
// The file's pixels: what the worker decoded for this identity (waiting for
// it if it is still at work), else decoded now. Null when it cannot be read,
// is refused (a name of neither PNG nor JPEG, a file or declared size past
// the bounds in picture_file.h) or its memory cannot be had.
std::shared_ptr<Source> TakeDecoded(const char* path, const FileIdentity& identity);

}  // namespace platform_internal
