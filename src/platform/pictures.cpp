// Pictures and drawing: the picture table, loading, and every drawing
// operation through the backend's SDL_Renderer (a window renderer scaled to
// the 800 x 600 frame, or a software renderer over the headless frame).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/headless_blitter.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

using platform_internal::DirectSource;
using platform_internal::DrawSource;

// Draw state, persistent until changed.
int g_blend_mode = 0;
int g_blend_param = 255;
uint8_t g_bright[3] = {255, 255, 255};
SDL_Color g_colour_key = {0, 0, 0, 255};

// Pictures. Cells of one file share its textures.
struct TextureSet {
  DrawSource plain;
  DrawSource keyed;  // only for pictures without alpha
};
struct Picture {
  std::shared_ptr<TextureSet> textures;
  SDL_Rect rect{};  // the picture's part of the textures
};
std::unordered_map<int, Picture> g_pictures;
int g_next_handle = 1;

int Clamp255(int v) { return std::clamp(v, 0, 255); }

SDL_Renderer* Renderer() { return platform_internal::Renderer(); }

const Picture* FindPicture(int handle) {
  if (handle <= 0 || Renderer() == nullptr) return nullptr;
  const auto it = g_pictures.find(handle);
  return it == g_pictures.end() ? nullptr : &it->second;
}

DrawSource& SourceFor(const Picture& p, int trans) {
  if (trans != 0 && p.textures->keyed.texture != nullptr) return p.textures->keyed;
  return p.textures->plain;
}

SDL_Texture* TextureFor(const Picture& p, int trans) { return SourceFor(p, trans).texture; }

int AddPicture(const std::shared_ptr<TextureSet>& textures, const SDL_Rect& rect) {
  const int handle = g_next_handle++;
  g_pictures[handle] = Picture{textures, rect};
  return handle;
}

// Loads a file into textures; the size of the whole picture goes to w, h.
std::shared_ptr<TextureSet> LoadTextures(const char* path, int* w, int* h) {
  if (path == nullptr || Renderer() == nullptr) return nullptr;
  SDL_Surface* surface = IMG_Load(path);
  if (surface == nullptr) return nullptr;
  auto set = std::make_shared<TextureSet>();
  const bool has_alpha = surface->format->Amask != 0 || SDL_HasColorKey(surface) == SDL_TRUE;
  MakeDirectSource(surface, &set->plain);
  if (set->plain.texture == nullptr) set->plain.texture = SDL_CreateTextureFromSurface(Renderer(), surface);
  if (!has_alpha && set->plain.texture != nullptr) {
    SDL_Surface* keyed = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (keyed != nullptr) {
      SDL_SetColorKey(keyed, SDL_TRUE,
                      SDL_MapRGB(keyed->format, g_colour_key.r, g_colour_key.g, g_colour_key.b));
      // Made from the key the way the renderer makes its texture: converting
      // turns the keyed colour into transparent pixels.
      SDL_Surface* alpha = SDL_ConvertSurfaceFormat(keyed, SDL_PIXELFORMAT_ARGB8888, 0);
      if (alpha != nullptr) {
        SDL_SetColorKey(alpha, SDL_FALSE, 0);
        MakeDirectSource(alpha, &set->keyed);
        SDL_FreeSurface(alpha);
      }
      if (set->keyed.texture == nullptr) set->keyed.texture = SDL_CreateTextureFromSurface(Renderer(), keyed);
      SDL_FreeSurface(keyed);
    }
  }
  *w = surface->w;
  *h = surface->h;
  SDL_FreeSurface(surface);
  if (set->plain.texture == nullptr) return nullptr;
  return set;
}

void Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double degrees,
          SDL_RendererFlip flip) {
  platform_internal::ApplyDrawState(texture);
  SDL_RenderCopyExF(Renderer(), texture, &src, &dst, degrees, nullptr, flip);
}

}  // namespace

namespace platform_internal {

bool g_fast_blits = true;

DrawState CurrentDrawState() {
  return DrawState{g_blend_mode, g_blend_param, {g_bright[0], g_bright[1], g_bright[2]}};
}

void StopPictures() { g_pictures.clear(); }

void ApplyDrawState(SDL_Texture* texture) {
  SDL_SetTextureBlendMode(texture, g_blend_mode == 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(g_blend_mode == 0 ? 255 : g_blend_param));
  SDL_SetTextureColorMod(texture, g_bright[0], g_bright[1], g_bright[2]);
}

}  // namespace platform_internal

// ---- Pictures ---------------------------------------------------------------

int LoadImageFile(const char* path) {
  int w = 0;
  int h = 0;
  const auto textures = LoadTextures(path, &w, &h);
  platform_internal::Record("LoadImageFile", textures ? g_next_handle : -1, w, h, 0, 0);
  if (!textures) return -1;
  return AddPicture(textures, SDL_Rect{0, 0, w, h});
}

int LoadImageGrid(const char* path, int count, int across, int down, int cell_w, int cell_h,
                  int* handles) {
  int w = 0;
  int h = 0;
  const auto textures = LoadTextures(path, &w, &h);
  platform_internal::Record("LoadImageGrid", textures ? g_next_handle : -1, count, across, cell_w,
                            cell_h);
  if (!textures || count <= 0 || across <= 0 || down <= 0 || cell_w <= 0 || cell_h <= 0 ||
      count > across * down || handles == nullptr) {
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    const SDL_Rect cell{(i % across) * cell_w, (i / across) * cell_h, cell_w, cell_h};
    handles[i] = AddPicture(textures, cell);
  }
  return 0;
}

int DeriveSubImage(int x, int y, int w, int h, int source) {
  const Picture* p = FindPicture(source);
  if (p == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > p->rect.w || y + h > p->rect.h) {
    return -1;
  }
  const SDL_Rect rect{p->rect.x + x, p->rect.y + y, w, h};
  const auto textures = p->textures;
  return AddPicture(textures, rect);
}

int DeleteImage(int handle) {
  return g_pictures.erase(handle) != 0 ? 0 : -1;
}

void DeleteAllImages() { g_pictures.clear(); }

bool GetImageSize(int handle, int* w, int* h) {
  const Picture* p = FindPicture(handle);
  if (p == nullptr) return false;
  if (w != nullptr) *w = p->rect.w;
  if (h != nullptr) *h = p->rect.h;
  return true;
}

// ---- Drawing ----------------------------------------------------------------

void SetDrawTarget(int) {
  // Only the back buffer is ever drawn to.
}

void SetColourKey(int r, int g, int b) {
  g_colour_key = SDL_Color{static_cast<Uint8>(Clamp255(r)), static_cast<Uint8>(Clamp255(g)),
                           static_cast<Uint8>(Clamp255(b)), 255};
}

void ClearDrawTarget() {
  if (Renderer() == nullptr) return;
  SDL_SetRenderDrawBlendMode(Renderer(), SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(Renderer(), 0, 0, 0, 255);
  SDL_RenderClear(Renderer());
}

void PresentFrame() {
  if (Renderer() == nullptr) return;
  if (platform_internal::IsHeadless()) {
    SDL_RenderFlush(Renderer());
    // Presenting is a copy: a pixel whose alpha a blend left below 255 must
    // not mix with what an earlier frame showed there.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(platform_internal::FrameSurface(), &mode);
    SDL_SetSurfaceBlendMode(platform_internal::FrameSurface(), SDL_BLENDMODE_NONE);
    SDL_BlitSurface(platform_internal::FrameSurface(), nullptr, platform_internal::PresentedSurface(), nullptr);
    SDL_SetSurfaceBlendMode(platform_internal::FrameSurface(), mode);
    platform_internal::Record("PresentFrame", 0, 0, 0, 0, 0);
    return;
  }
  SDL_RenderPresent(Renderer());
}

void DrawImage(int x, int y, int handle, int trans) {
  platform_internal::Record("DrawImage", handle, x, y, trans, 0);
  const Picture* p = FindPicture(handle);
  if (p == nullptr) return;
  const DrawSource& source = SourceFor(*p, trans);
  if (CanBlitDirectly(source)) {
    BlitDirectly(*source.direct, p->rect, x, y);
    return;
  }
  const SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(p->rect.w),
                      static_cast<float>(p->rect.h)};
  Copy(source.texture, p->rect, dst, 0.0, SDL_FLIP_NONE);
}

void DrawImageMirrored(int x, int y, int handle, int trans) {
  platform_internal::Record("DrawImageMirrored", handle, x, y, trans, 0);
  const Picture* p = FindPicture(handle);
  if (p == nullptr) return;
  DrawSource& source = SourceFor(*p, trans);
  if (CanBlitDirectly(source) && p->rect.x == 0 && p->rect.y == 0 && p->rect.w == source.direct->surface->w &&
      p->rect.h == source.direct->surface->h) {
    if (const DirectSource* mirrored = MirroredSource(source)) {
      BlitDirectly(*mirrored, p->rect, x, y);
      return;
    }
  }
  const SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(p->rect.w),
                      static_cast<float>(p->rect.h)};
  Copy(source.texture, p->rect, dst, 0.0, SDL_FLIP_HORIZONTAL);
}

void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int trans) {
  platform_internal::Record("DrawImageStretched", handle, x1, y1, x2, y2);
  const Picture* p = FindPicture(handle);
  if (p == nullptr) return;
  // A reversed rectangle draws the picture flipped along that axis.
  int flip = SDL_FLIP_NONE;
  if (x2 < x1) {
    std::swap(x1, x2);
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (y2 < y1) {
    std::swap(y1, y2);
    flip |= SDL_FLIP_VERTICAL;
  }
  if (x2 == x1 || y2 == y1) return;
  const SDL_FRect dst{static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2 - x1),
                      static_cast<float>(y2 - y1)};
  Copy(TextureFor(*p, trans), p->rect, dst, 0.0, static_cast<SDL_RendererFlip>(flip));
}

void DrawImageRotated(int cx, int cy, double scale, double angle, int handle, int trans) {
  platform_internal::Record("DrawImageRotated", handle, cx, cy, static_cast<int>(scale * 1000.0),
                            static_cast<int>(angle * 1000.0));
  const Picture* p = FindPicture(handle);
  if (p == nullptr || !(scale > 0.0) || !std::isfinite(angle)) return;
  const double w = p->rect.w * scale;
  const double h = p->rect.h * scale;
  const SDL_FRect dst{static_cast<float>(cx - w / 2.0), static_cast<float>(cy - h / 2.0),
                      static_cast<float>(w), static_cast<float>(h)};
  Copy(TextureFor(*p, trans), p->rect, dst, angle * 180.0 / M_PI, SDL_FLIP_NONE);
}

void DrawImagePart(int dx, int dy, int sx, int sy, int w, int h, int handle, int trans) {
  platform_internal::Record("DrawImagePart", handle, dx, dy, sx, sy);
  const Picture* p = FindPicture(handle);
  if (p == nullptr || w <= 0 || h <= 0) return;
  // Keep the source inside the picture; the destination moves with the cut.
  int x0 = std::max(sx, 0);
  int y0 = std::max(sy, 0);
  const int x1 = std::min(sx + w, p->rect.w);
  const int y1 = std::min(sy + h, p->rect.h);
  if (x1 <= x0 || y1 <= y0) return;
  const SDL_Rect src{p->rect.x + x0, p->rect.y + y0, x1 - x0, y1 - y0};
  const DrawSource& source = SourceFor(*p, trans);
  if (CanBlitDirectly(source)) {
    BlitDirectly(*source.direct, src, dx + (x0 - sx), dy + (y0 - sy));
    return;
  }
  const SDL_FRect dst{static_cast<float>(dx + (x0 - sx)), static_cast<float>(dy + (y0 - sy)),
                      static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
  Copy(TextureFor(*p, trans), src, dst, 0.0, SDL_FLIP_NONE);
}

void DrawRectangle(int x1, int y1, int x2, int y2, uint32_t colour, int fill) {
  platform_internal::Record("DrawRectangle", static_cast<int>(colour & 0xffffffu), x1, y1, x2, y2);
  if (Renderer() == nullptr) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 == x1 || y2 == y1) return;
  const int r = static_cast<int>((colour >> 16) & 0xffu) * g_bright[0] / 255;
  const int g = static_cast<int>((colour >> 8) & 0xffu) * g_bright[1] / 255;
  const int b = static_cast<int>(colour & 0xffu) * g_bright[2] / 255;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  int alpha = 255;
  if (g_blend_mode == 1) {
    mode = SDL_BLENDMODE_BLEND;
    alpha = g_blend_param;
  } else if (g_blend_mode == 2) {
    mode = SDL_BLENDMODE_ADD;
    alpha = g_blend_param;
  }
  SDL_SetRenderDrawBlendMode(Renderer(), mode);
  SDL_SetRenderDrawColor(Renderer(), static_cast<Uint8>(r), static_cast<Uint8>(g),
                         static_cast<Uint8>(b), static_cast<Uint8>(alpha));
  const SDL_Rect rect{x1, y1, x2 - x1, y2 - y1};
  if (fill != 0) {
    SDL_RenderFillRect(Renderer(), &rect);
  } else {
    SDL_RenderDrawRect(Renderer(), &rect);
  }
}

void SetBlendMode(int mode, int param) {
  g_blend_mode = (mode == 1 || mode == 2) ? mode : 0;
  g_blend_param = Clamp255(param);
}

void SetDrawBrightness(int r, int g, int b) {
  g_bright[0] = static_cast<uint8_t>(Clamp255(r));
  g_bright[1] = static_cast<uint8_t>(Clamp255(g));
  g_bright[2] = static_cast<uint8_t>(Clamp255(b));
}

// ---- Headless hooks ---------------------------------------------------------

namespace headless {

bool SaveScreenshot(const std::string& path) {
  if (platform_internal::PresentedSurface() == nullptr) return false;
  return IMG_SavePNG(platform_internal::PresentedSurface(), path.c_str()) == 0;
}
void SetFastBlits(bool on) { platform_internal::g_fast_blits = on; }

uint32_t PixelAt(int x, int y) {
  const SDL_Surface* s = platform_internal::PresentedSurface();
  if (s == nullptr || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
  uint32_t pixel = 0;
  std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, 4);
  return pixel & 0xffffffu;  // ARGB8888: the low 24 bits are RRGGBB
}

}  // namespace headless
