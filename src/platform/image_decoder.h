// Decoding picture files into the kit's pixels, on the caller's thread or
// ahead of time on the kit's worker.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/ahead.h"
#include "platform/blitter.h"

namespace platform_internal {

// One decoded file, held once whatever number of pictures shows a part of it.
struct Source {
  SDL_Surface* surface = nullptr;  // ARGB8888, straight alpha
  bool has_alpha = false;          // otherwise the colour key stands for transparency
  uint32_t key = 0;                // the colour key when it was loaded
  Layer as_is;                     // its own pixels, for draws that change no colour
  bool as_is_ready = false;
  Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source() {
    if (surface != nullptr) SDL_FreeSurface(surface);
  }
  const uint32_t* Pixels() const { return static_cast<const uint32_t*>(surface->pixels); }
  int Pitch() const { return surface->pitch / 4; }
};

// The identity of a picture file loaded with this colour key (0xRRGGBB).
bool PictureIdentity(const char* path, uint32_t key, FileIdentity* out);
// Starts decoding the file on the worker.
void DecodeAhead(const char* path, const FileIdentity& identity);
// The file's pixels: what the worker decoded for this identity (waiting for
// it if it is still at work), else decoded now. Null when it cannot be read.
std::shared_ptr<Source> TakeDecoded(const char* path, const FileIdentity& identity);

}  // namespace platform_internal
