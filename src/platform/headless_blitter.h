// The headless backend's direct blits: pictures the software renderer would
// copy unscaled go straight onto the frame, skipping their transparent runs.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform_internal {

struct Run {
  int x0 = 0;
  int x1 = 0;
};
// Neighbouring rows with the same runs share a band: a frame border costs a
// few blits for its whole height rather than one per row.
struct Band {
  int y0 = 0;
  int y1 = 0;
  size_t first = 0;  // runs[first, last)
  size_t last = 0;
};

// Transparent gaps narrower than this are blitted through: one more call
// costs more than the blitter spends on that many untouched pixels.
constexpr int kRunMergeGap = 32;

struct DirectSource {
  SDL_Surface* surface = nullptr;  // the texture's own pixels, or a mirrored copy
  std::vector<Run> runs;
  std::vector<Band> bands;
  std::vector<uint8_t> mirrored_pixels;  // owned pixels of a mirrored copy
  DirectSource() = default;
  DirectSource(const DirectSource&) = delete;
  DirectSource& operator=(const DirectSource&) = delete;
  ~DirectSource() {
    if (surface != nullptr) SDL_FreeSurface(surface);
  }
};

// A texture with the pixels its direct blits read.
struct DrawSource {
  SDL_Texture* texture = nullptr;
  std::unique_ptr<DirectSource> direct;
  std::unique_ptr<DirectSource> mirrored;  // made the first time it is drawn mirrored
  DrawSource() = default;
  DrawSource(const DrawSource&) = delete;
  DrawSource& operator=(const DrawSource&) = delete;
  ~DrawSource() {
    direct.reset();
    mirrored.reset();
    if (texture != nullptr) SDL_DestroyTexture(texture);
  }
};

// Makes a streaming texture over the surface's pixels, with its runs, when
// the headless backend can blit it directly; leaves `out` empty otherwise.
void MakeDirectSource(SDL_Surface* surface, DrawSource* out);
// The mirrored copy of a whole texture, made on first use; null on failure.
DirectSource* MirroredSource(DrawSource& source);
bool CanBlitDirectly(const DrawSource& source);
void BlitDirectly(const DirectSource& d, const SDL_Rect& src, int dx, int dy);

}  // namespace platform_internal
