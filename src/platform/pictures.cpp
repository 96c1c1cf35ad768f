// Pictures and drawing: the picture table, loading, and every drawing
// operation, done by the software blitter on the 800 x 600 frame that both
// backends show.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/blitter.h"
#include "platform/image_decoder.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

using platform_internal::FileIdentity;
using platform_internal::PictureIdentity;
using platform_internal::Layer;
using platform_internal::Rect;
using platform_internal::Shade;
using platform_internal::ShadedLayer;
using platform_internal::Source;

// Draw state, persistent until changed.
int g_blend_mode = 0;
int g_blend_param = 255;
uint8_t g_bright[3] = {255, 255, 255};
uint32_t g_colour_key = 0;  // 0xRRGGBB

// Shaded copies are kept while they fit in this many bytes; past it the ones
// not drawn for longest go first.
constexpr size_t kShadedBudget = size_t{64} << 20;

struct Picture {
  std::shared_ptr<Source> source;
  Rect rect;  // the picture's part of its source
  // The picture shaded for the draw state it was last drawn with.
  std::unique_ptr<ShadedLayer> shaded;
  Shade shade;
  uint64_t last_drawn = 0;
};
std::unordered_map<int, Picture> g_pictures;
int g_next_handle = 1;
size_t g_shaded_bytes = 0;
uint64_t g_draw_count = 0;  // advances with every shaded draw, for the budget's order

// A file loaded again shares the pixels of its earlier load: while pictures
// of it live, and after the last one went until a file that must be read
// from disk comes (a rematch loads the same characters again), or for as long
// as the files no picture shows fit in kKeptBudget. Peak memory matters more
// than a second read, so that budget is none. The file's identity on disk
// tells a changed file from the same one.
struct CachedFile {
  FileIdentity identity;
  std::shared_ptr<Source> source;
  uint64_t last_loaded = 0;
};
std::map<std::string, CachedFile> g_loaded_files;
uint64_t g_load_count = 0;  // advances with every load, for the budget's order
constexpr size_t kKeptBudget = 0;

int Clamp255(int v) { return std::clamp(v, 0, 255); }

bool Running() { return platform_internal::FrameSurface() != nullptr; }

Picture* FindPicture(int handle) {
  if (handle <= 0 || !Running()) return nullptr;
  const auto it = g_pictures.find(handle);
  return it == g_pictures.end() ? nullptr : &it->second;
}

// Its handle, or -1 (missing) when the table has no room for it.
int AddPicture(const std::shared_ptr<Source>& source, const Rect& rect) {
  try {
    g_pictures[g_next_handle] = Picture{source, rect, nullptr, Shade{}, 0};
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return g_next_handle++;
}

size_t SourceBytes(const Source& s) {
  return static_cast<size_t>(s.w) * static_cast<size_t>(s.h) * sizeof(uint32_t) + s.as_is.Bytes() + s.keyed.Bytes();
}

// Only the cache holds it (a picture the worker is freeing still counts).
bool Unused(const CachedFile& f) { return f.source && f.source.use_count() == 1; }

// Lets go of the files no picture shows, loaded longest ago, until the rest
// fit in the budget.
void KeepFilesBudget() {
  size_t kept = 0;
  for (const auto& [path, f] : g_loaded_files) {
    if (Unused(f)) kept += SourceBytes(*f.source);
  }
  while (kept > kKeptBudget) {
    CachedFile* oldest = nullptr;
    for (auto& [path, f] : g_loaded_files) {
      if (Unused(f) && (oldest == nullptr || f.last_loaded < oldest->last_loaded)) oldest = &f;
    }
    if (oldest == nullptr) return;
    kept -= SourceBytes(*oldest->source);
    platform_internal::FreeLater(std::move(oldest->source));
    oldest->source.reset();
  }
}

// Loads a file, or finds it already loaded.
std::shared_ptr<Source> LoadSourceOrThrow(const char* path) {
  FileIdentity identity;
  if (!PictureIdentity(path, g_colour_key, &identity)) return nullptr;
  CachedFile& cached = g_loaded_files[path];
  cached.last_loaded = ++g_load_count;
  if (cached.identity == identity && cached.source) return cached.source;
  if (cached.source) platform_internal::FreeLater(std::move(cached.source));
  KeepFilesBudget();  // before the new pixels take their memory
  cached.identity = identity;
  cached.source = platform_internal::TakeDecoded(path, identity);
  return cached.source;
}

// A picture whose memory cannot be had, down to its entry in the table of
// files, is missing like one that cannot be read.
std::shared_ptr<Source> LoadSource(const char* path) {
  if (path == nullptr || !Running()) return nullptr;
  try {
    return LoadSourceOrThrow(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Shade CurrentShade(const Source& source, int trans) {
  Shade shade = platform_internal::DrawShade();
  shade.keyed = trans != 0 && !source.has_alpha;
  shade.key = shade.keyed ? source.key : 0;
  return shade;
}

// Frees the shaded copies drawn longest ago until the budget holds again;
// the ones of the current frame stay.
void KeepShadedBudget(const Picture* keep) {
  while (g_shaded_bytes > kShadedBudget) {
    Picture* oldest = nullptr;
    for (auto& [handle, p] : g_pictures) {
      if (p.shaded && &p != keep && (oldest == nullptr || p.last_drawn < oldest->last_drawn)) oldest = &p;
    }
    if (oldest == nullptr) return;
    g_shaded_bytes -= oldest->shaded->Bytes();
    oldest->shaded.reset();
  }
}


// What a draw of the picture blends, and the picture's rectangle in it; null
// when the memory to shade it cannot be had: the picture then draws nothing
// this time, as a missing one does, and is shaded afresh at its next draw.
const Layer* LayerFor(Picture& p, int trans, Rect* rect) {
  Source& source = *p.source;
  const Shade shade = CurrentShade(source, trans);
  if (shade.KeepsColours()) {
    *rect = p.rect;
    return shade.keyed ? &source.keyed : &source.as_is;
  }
  p.last_drawn = ++g_draw_count;
  if (!p.shaded || !(p.shade == shade)) {
    const size_t before = p.shaded ? p.shaded->Bytes() : 0;
    try {
      if (!p.shaded) p.shaded = std::make_unique<ShadedLayer>();
      const uint32_t* first = source.Pixels() + static_cast<ptrdiff_t>(p.rect.y) * source.Pitch() + p.rect.x;
      p.shaded->Shade(first, source.Pitch(), p.rect.w, p.rect.h, shade);
    } catch (const std::bad_alloc&) {
      g_shaded_bytes -= before;
      p.shaded.reset();
      return nullptr;
    }
    p.shade = shade;
    g_shaded_bytes += p.shaded->Bytes() - before;
    KeepShadedBudget(&p);
  }
  *rect = Rect{0, 0, p.rect.w, p.rect.h};
  return &p.shaded->layer;
}

bool Adds() { return g_blend_mode == 2; }

bool PartInside(const Picture& p, int x, int y, int w, int h) {
  return w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= p.rect.w && y + h <= p.rect.h;
}

// `part` (in the picture's own coordinates) fills the rectangle; a reversed
// rectangle flips it along that axis.
void StretchPart(Picture& p, const Rect& part, int x1, int y1, int x2, int y2, int trans) {
  const bool flip_x = x2 < x1;
  const bool flip_y = y2 < y1;
  if (flip_x) std::swap(x1, x2);
  if (flip_y) std::swap(y1, y2);
  if (x2 == x1 || y2 == y1) return;
  Rect src;
  const Layer* layer = LayerFor(p, trans, &src);
  if (layer == nullptr) return;
  platform_internal::BlitLayerStretched(*layer, Rect{src.x + part.x, src.y + part.y, part.w, part.h},
                                        Rect{x1, y1, x2 - x1, y2 - y1}, flip_x, flip_y, Adds());
}

}  // namespace

namespace platform_internal {

void StopPictures() {
  g_pictures.clear();
  g_loaded_files.clear();
  g_shaded_bytes = 0;
}

Shade DrawShade() {
  Shade shade;
  shade.add = g_blend_mode == 2;
  shade.opacity = static_cast<uint8_t>(g_blend_mode == 0 ? 255 : g_blend_param);
  std::copy(g_bright, g_bright + 3, shade.bright);
  return shade;
}

}  // namespace platform_internal

// ---- Pictures ---------------------------------------------------------------

void PrefetchImageFile(const char* path) {
  FileIdentity identity;
  if (path == nullptr || !Running() || !PictureIdentity(path, g_colour_key, &identity)) return;
  try {
    const auto cached = g_loaded_files.find(path);
    if (cached != g_loaded_files.end() && cached->second.identity == identity && cached->second.source) return;
  } catch (const std::bad_alloc&) {
    return;  // only a head start: the load decodes it itself
  }
  platform_internal::DecodeAhead(path, identity);
}

void ForgetPrefetchedImage(const char* path) {
  if (path != nullptr) platform_internal::ForgetMade(path);
}

int LoadImageFile(const char* path) {
  const auto source = LoadSource(path);
  const int handle = source ? AddPicture(source, Rect{0, 0, source->w, source->h}) : -1;
  platform_internal::Record("LoadImageFile", handle, handle != -1 ? source->w : 0, handle != -1 ? source->h : 0, 0, 0);
  return handle;
}

int LoadImageGrid(const char* path, int count, int across, int down, int cell_w, int cell_h,
                  int* handles) {
  const auto source = LoadSource(path);
  platform_internal::Record("LoadImageGrid", source ? g_next_handle : -1, count, across, cell_w,
                            cell_h);
  if (!source || count <= 0 || across <= 0 || down <= 0 || cell_w <= 0 || cell_h <= 0 ||
      count > across * down || handles == nullptr) {
    return -1;
  }
  const int w = source->w;
  const int h = source->h;
  for (int i = 0; i < count; ++i) {
    // A cell reaching past the picture keeps only its part inside it.
    const int x = (i % across) * cell_w;
    const int y = (i / across) * cell_h;
    const Rect cell{std::min(x, w), std::min(y, h), std::clamp(w - x, 0, cell_w), std::clamp(h - y, 0, cell_h)};
    handles[i] = AddPicture(source, cell);
  }
  return 0;
}

int DeriveSubImage(int x, int y, int w, int h, int source) {
  const Picture* p = FindPicture(source);
  if (p == nullptr || !PartInside(*p, x, y, w, h)) return -1;
  const auto shared = p->source;
  return AddPicture(shared, Rect{p->rect.x + x, p->rect.y + y, w, h});
}

int DeleteImage(int handle) {
  const auto it = g_pictures.find(handle);
  if (it == g_pictures.end()) return -1;
  if (it->second.shaded) g_shaded_bytes -= it->second.shaded->Bytes();
  // Its pixels may be the last of a large file: freed off the frame.
  platform_internal::FreeLaterIfPossible(it->second);
  g_pictures.erase(it);
  return 0;
}

void DeleteAllImages() {
  // One by one, so the worker can decode the next files in between.
  for (auto& [handle, p] : g_pictures) platform_internal::FreeLaterIfPossible(p);
  g_pictures.clear();
  // Everything is read afresh.
  for (auto& [path, f] : g_loaded_files) {
    if (f.source) platform_internal::FreeLater(std::move(f.source));
  }
  g_loaded_files.clear();
  g_shaded_bytes = 0;
}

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
  g_colour_key = (static_cast<uint32_t>(Clamp255(r)) << 16) | (static_cast<uint32_t>(Clamp255(g)) << 8) |
                 static_cast<uint32_t>(Clamp255(b));
}

void ClearDrawTarget() { platform_internal::ClearFrame(); }

void DrawImage(int x, int y, int handle, int trans) {
  platform_internal::Record("DrawImage", handle, x, y, trans, 0);
  Picture* p = FindPicture(handle);
  if (p == nullptr) return;
  Rect src;
  if (const Layer* layer = LayerFor(*p, trans, &src)) platform_internal::BlitLayer(*layer, src, x, y, false, Adds());
}

void DrawImageMirrored(int x, int y, int handle, int trans) {
  platform_internal::Record("DrawImageMirrored", handle, x, y, trans, 0);
  Picture* p = FindPicture(handle);
  if (p == nullptr) return;
  Rect src;
  if (const Layer* layer = LayerFor(*p, trans, &src)) platform_internal::BlitLayer(*layer, src, x, y, true, Adds());
}

void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int trans) {
  platform_internal::Record("DrawImageStretched", handle, x1, y1, x2, y2);
  Picture* p = FindPicture(handle);
  if (p == nullptr) return;
  StretchPart(*p, Rect{0, 0, p->rect.w, p->rect.h}, x1, y1, x2, y2, trans);
}

void DrawImagePartStretched(int x1, int y1, int x2, int y2, int sx, int sy, int w, int h, int handle, int trans) {
  platform_internal::Record("DrawImagePartStretched", handle, x1, y1, x2, y2);
  Picture* p = FindPicture(handle);
  // A part reaching outside the picture draws nothing, as a sub-picture of it
  // could not be made.
  if (p == nullptr || !PartInside(*p, sx, sy, w, h)) return;
  StretchPart(*p, Rect{sx, sy, w, h}, x1, y1, x2, y2, trans);
}

void DrawImageRotated(int cx, int cy, double scale, double angle, int handle, int trans) {
  platform_internal::Record("DrawImageRotated", handle, cx, cy, static_cast<int>(scale * 1000.0),
                            static_cast<int>(angle * 1000.0));
  Picture* p = FindPicture(handle);
  if (p == nullptr || !(scale > 0.0) || !std::isfinite(angle)) return;
  Rect src;
  if (const Layer* layer = LayerFor(*p, trans, &src))
    platform_internal::BlitLayerRotated(*layer, src, cx, cy, scale, angle, Adds());
}

void DrawImagePart(int dx, int dy, int sx, int sy, int w, int h, int handle, int trans) {
  platform_internal::Record("DrawImagePart", handle, dx, dy, sx, sy);
  Picture* p = FindPicture(handle);
  if (p == nullptr || w <= 0 || h <= 0) return;
  // Keep the source inside the picture; the destination moves with the cut.
  const int x0 = std::max(sx, 0);
  const int y0 = std::max(sy, 0);
  const int x1 = std::min(sx + w, p->rect.w);
  const int y1 = std::min(sy + h, p->rect.h);
  if (x1 <= x0 || y1 <= y0) return;
  Rect src;
  const Layer* layer = LayerFor(*p, trans, &src);
  if (layer == nullptr) return;
  const Rect part{src.x + x0, src.y + y0, x1 - x0, y1 - y0};
  platform_internal::BlitLayer(*layer, part, dx + (x0 - sx), dy + (y0 - sy), false, Adds());
}

void DrawRectangle(int x1, int y1, int x2, int y2, uint32_t colour, int fill) {
  platform_internal::Record("DrawRectangle", static_cast<int>(colour & 0xffffffu), x1, y1, x2, y2);
  if (!Running()) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 == x1 || y2 == y1) return;
  const Shade shade = platform_internal::DrawShade();
  if (fill != 0) {
    platform_internal::FillRect(Rect{x1, y1, x2 - x1, y2 - y1}, colour, shade);
    return;
  }
  // A one-pixel outline inside the rectangle, each pixel drawn once.
  const int w = x2 - x1;
  const int h = y2 - y1;
  platform_internal::FillRect(Rect{x1, y1, w, 1}, colour, shade);
  if (h > 1) platform_internal::FillRect(Rect{x1, y2 - 1, w, 1}, colour, shade);
  if (h > 2) {
    platform_internal::FillRect(Rect{x1, y1 + 1, 1, h - 2}, colour, shade);
    if (w > 1) platform_internal::FillRect(Rect{x2 - 1, y1 + 1, 1, h - 2}, colour, shade);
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

std::vector<std::string> PicturesAskedAhead() { return platform_internal::AskedAhead(platform_internal::Made::Picture); }

bool SaveScreenshot(const std::string& path) {
  if (platform_internal::PresentedSurface() == nullptr) return false;
  return IMG_SavePNG(platform_internal::PresentedSurface(), path.c_str()) == 0;
}

uint32_t PixelAt(int x, int y) {
  const SDL_Surface* s = platform_internal::PresentedSurface();
  if (s == nullptr || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
  uint32_t pixel = 0;
  std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, 4);
  return pixel & 0xffffffu;  // ARGB8888: the low 24 bits are RRGGBB
}

}  // namespace headless
