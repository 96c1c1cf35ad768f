// Decoding picture files into the kit's pixels, on the caller's thread or
// ahead of time on the kit's one worker thread.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>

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

// A file loaded again while its pictures live shares their pixels; the file's
// identity on disk tells a changed file from the same one.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;
  uint32_t key = 0;
  bool operator==(const FileIdentity&) const = default;
};

// False when there is no such file.
bool IdentityOf(const char* path, uint32_t key, FileIdentity* out);

// Starts decoding the file on the worker (the key colour is part of the
// identity). Nothing happens when it is already waiting or decoded.
void DecodeAhead(const char* path, const FileIdentity& identity);
// The file's pixels: what the worker decoded for this identity (waiting for
// it if it is still at work), else decoded now. Null when it cannot be read.
std::shared_ptr<Source> TakeDecoded(const char* path, const FileIdentity& identity);
// Stops the worker and drops whatever it decoded that nobody took.
void StopDecoding();

}  // namespace platform_internal
