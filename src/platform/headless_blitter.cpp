// The headless backend's direct blitter. Most of a frame's pictures are large
// and mostly transparent (frames, overlays), and the software renderer blends
// every one of their pixels. The headless backend blits them itself instead,
// through SDL's own blitter so every pixel comes out as the renderer's copy
// would make it, but only over the runs of each row that hold something visible.
#include "platform/headless_blitter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/internal.h"

namespace platform_internal {

namespace {

uint8_t AlphaAt(const SDL_Surface* s, int x, int y) {
  Uint32 pixel = 0;
  std::memcpy(&pixel, static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch + x * 4, 4);
  return static_cast<uint8_t>((pixel & s->format->Amask) >> s->format->Ashift);
}

void FindRuns(DirectSource* d) {
  const SDL_Surface* s = d->surface;
  std::vector<Run> row;
  for (int y = 0; y < s->h; ++y) {
    row.clear();
    for (int x = 0; x < s->w;) {
      if (AlphaAt(s, x, y) == 0) {
        ++x;
        continue;
      }
      int end = x + 1;
      while (end < s->w && AlphaAt(s, end, y) != 0) ++end;
      if (!row.empty() && x - row.back().x1 < kRunMergeGap) {
        row.back().x1 = end;
      } else {
        row.push_back(Run{x, end});
      }
      x = end;
    }
    const bool same_as_above =
        !d->bands.empty() && d->bands.back().y1 == y &&
        std::equal(row.begin(), row.end(), d->runs.begin() + static_cast<ptrdiff_t>(d->bands.back().first),
                   d->runs.begin() + static_cast<ptrdiff_t>(d->bands.back().last),
                   [](const Run& a, const Run& b) { return a.x0 == b.x0 && a.x1 == b.x1; });
    if (same_as_above) {
      d->bands.back().y1 = y + 1;
    } else if (!row.empty()) {
      const size_t first = d->runs.size();
      d->runs.insert(d->runs.end(), row.begin(), row.end());
      d->bands.push_back(Band{y, y + 1, first, d->runs.size()});
    }
  }
}

bool IsDirectFormat(Uint32 format) {
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888 ||
         format == SDL_PIXELFORMAT_RGBA8888 || format == SDL_PIXELFORMAT_BGRA8888;
}

}  // namespace

// The software renderer keeps a streaming texture's pixels in one place for
// the texture's life, so the direct blits read them there rather than hold a
// second copy of every picture. Nothing is made when the surface is not one the
// renderer would take as it is; the caller then makes a plain texture.
void MakeDirectSource(SDL_Surface* surface, DrawSource* out) {
  if (!IsHeadless() || surface->format->Amask == 0 || !IsDirectFormat(surface->format->format) ||
      SDL_HasColorKey(surface) == SDL_TRUE) {
    return;
  }
  SDL_Texture* texture = SDL_CreateTexture(Renderer(), surface->format->format, SDL_TEXTUREACCESS_STREAMING,
                                           surface->w, surface->h);
  if (texture == nullptr) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch) != 0 ||
      SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
    SDL_DestroyTexture(texture);
    return;
  }
  SDL_UnlockTexture(texture);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  auto direct = std::make_unique<DirectSource>();
  direct->surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, surface->w, surface->h, 32, pitch, surface->format->format);
  if (direct->surface == nullptr) {
    SDL_DestroyTexture(texture);
    return;
  }
  FindRuns(direct.get());
  out->texture = texture;
  out->direct = std::move(direct);
}

// The renderer flips a whole texture into a copy of the same format and
// blits that; a cell of a larger texture goes through a converted copy
// instead, whose blend rounds differently, so cells keep the renderer path.
DirectSource* MirroredSource(DrawSource& source) {
  if (source.mirrored) return source.mirrored.get();
  const SDL_Surface* s = source.direct->surface;
  auto mirrored = std::make_unique<DirectSource>();
  const size_t row_bytes = static_cast<size_t>(s->w) * 4;
  mirrored->mirrored_pixels.resize(row_bytes * static_cast<size_t>(s->h));
  for (int y = 0; y < s->h; ++y) {
    const auto* from = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    uint8_t* to = mirrored->mirrored_pixels.data() + row_bytes * static_cast<size_t>(y);
    for (int x = 0; x < s->w; ++x) std::memcpy(to + (s->w - 1 - x) * 4, from + x * 4, 4);
  }
  mirrored->surface = SDL_CreateRGBSurfaceWithFormatFrom(mirrored->mirrored_pixels.data(), s->w, s->h, 32,
                                                         static_cast<int>(row_bytes), s->format->format);
  if (mirrored->surface == nullptr) return nullptr;
  FindRuns(mirrored.get());
  source.mirrored = std::move(mirrored);
  return source.mirrored.get();
}

bool CanBlitDirectly(const DrawSource& source) {
  return g_fast_blits && source.direct && FrameSurface() != nullptr;
}

// Blits `src` (texture coordinates) with its top left at (dx, dy), as the
// renderer's unscaled copy would.
void BlitDirectly(const DirectSource& d, const SDL_Rect& src, int dx, int dy) {
  const int cx0 = std::max(dx, 0);
  const int cy0 = std::max(dy, 0);
  const int cx1 = std::min(dx + src.w, kFrameW);
  const int cy1 = std::min(dy + src.h, kFrameH);
  if (cx1 <= cx0 || cy1 <= cy0) return;
  const int sx0 = src.x + (cx0 - dx);
  const int sx1 = src.x + (cx1 - dx);
  const int sy0 = src.y + (cy0 - dy);
  const int sy1 = src.y + (cy1 - dy);
  // Whatever the renderer still holds must reach the frame first.
  SDL_RenderFlush(Renderer());
  // The settings ApplyDrawState gives the texture, so the blitter is the one
  // the renderer would pick; a fully transparent pixel leaves the frame as it
  // is under every one of them.
  const DrawState state = CurrentDrawState();
  SDL_SetSurfaceBlendMode(d.surface, state.blend_mode == 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(d.surface, static_cast<Uint8>(state.blend_mode == 0 ? 255 : state.blend_param));
  SDL_SetSurfaceColorMod(d.surface, state.bright[0], state.bright[1], state.bright[2]);
  auto band = std::lower_bound(d.bands.begin(), d.bands.end(), sy0,
                               [](const Band& b, int y) { return b.y1 <= y; });
  for (; band != d.bands.end() && band->y0 < sy1; ++band) {
    const int y0 = std::max(band->y0, sy0);
    const int y1 = std::min(band->y1, sy1);
    const auto runs_end = d.runs.begin() + static_cast<ptrdiff_t>(band->last);
    auto run = std::lower_bound(d.runs.begin() + static_cast<ptrdiff_t>(band->first), runs_end, sx0,
                                [](const Run& r, int x) { return r.x1 <= x; });
    for (; run != runs_end && run->x0 < sx1; ++run) {
      const int x0 = std::max(run->x0, sx0);
      const int x1 = std::min(run->x1, sx1);
      SDL_Rect from{x0, y0, x1 - x0, y1 - y0};
      SDL_Rect to{dx + (x0 - src.x), dy + (y0 - src.y), x1 - x0, y1 - y0};
      SDL_LowerBlit(d.surface, &from, FrameSurface(), &to);
    }
  }
}

}  // namespace platform_internal
