#include "platform/blitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/internal.h"

namespace platform_internal {

namespace {

uint32_t* g_frame = nullptr;
int g_frame_pitch = 0;

constexpr uint32_t kOpaque = 0xff000000u;
// Opaque stretches and transparent gaps shorter than this are blended with
// their neighbours: one more span costs more than blending that many pixels.
constexpr int kMergeLength = 16;

// Div255(c * f) of both channels of a pair (bits 0-7 and 16-23) at once.
inline uint32_t ScalePair(uint32_t pair, uint32_t f) {
  const uint32_t x = pair * f;
  return ((x + 0x00010001u + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// s premultiplied with its alpha: s + d * (255 - alpha) / 255 per channel.
// The sum stays within a byte because each colour of s is at most its alpha.
inline uint32_t Blend(uint32_t s, uint32_t d) {
  const uint32_t keep = 255 - (s >> 24);
  const uint32_t rb = ScalePair(d & 0x00ff00ffu, keep);
  const uint32_t g = ScalePair((d >> 8) & 0xffu, keep);
  return kOpaque | ((s & 0x00ffffffu) + (rb | (g << 8)));
}

// s premultiplied with its alpha, added to d; each channel stops at 255.
inline uint32_t Add(uint32_t s, uint32_t d) {
  uint32_t rb = (s & 0x00ff00ffu) + (d & 0x00ff00ffu);
  uint32_t g = (s & 0x0000ff00u) + (d & 0x0000ff00u);
  rb |= (rb & 0x01000100u) - ((rb & 0x01000100u) >> 8);
  g |= (g & 0x00010000u) - ((g & 0x00010000u) >> 8);
  return kOpaque | (rb & 0x00ff00ffu) | (g & 0x0000ff00u);
}

template <bool kAdd>
inline void Mix(uint32_t* d, uint32_t s) {
  *d = kAdd ? Add(s, *d) : Blend(s, *d);
}

// Straight alpha to premultiplied.
inline uint32_t Premultiply(uint32_t s) {
  const uint32_t a = s >> 24;
  if (a == 255) return s;
  const uint32_t rb = ScalePair(s & 0x00ff00ffu, a);
  const uint32_t g = ScalePair((s >> 8) & 0xffu, a);
  return (a << 24) | rb | (g << 8);
}

// A picture drawn as it is, unscaled, mixes as SDL's own plain alpha blit
// does: each part rounded down by itself.
inline uint32_t BlendStraight(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  const uint32_t s1 = s & 0x00ff00ffu;
  uint32_t d1 = d & 0x00ff00ffu;
  d1 = (d1 + ((s1 - d1) * a >> 8)) & 0x00ff00ffu;
  const uint32_t s2 = s & 0x0000ff00u;
  uint32_t d2 = d & 0x0000ff00u;
  d2 = (d2 + ((s2 - d2) * a >> 8)) & 0x0000ff00u;
  return kOpaque | d1 | d2;
}

template <bool kAdd>
inline void MixStraight(uint32_t* d, uint32_t s) {
  const uint32_t a = s >> 24;
  if (a == 0) return;
  if (kAdd) {
    *d = Add(Premultiply(s), *d);
  } else {
    *d = a == 255 ? s : BlendStraight(s, *d);
  }
}

// Two pixels at a time, one 16-bit lane per channel: the same arithmetic as
// Blend and Add, in a form the compiler turns into vector instructions.
using Lanes = uint16_t __attribute__((vector_size(16)));
using Bytes = uint8_t __attribute__((vector_size(8)));

inline Lanes Widen(const uint32_t* p) {
  Bytes b;
  std::memcpy(&b, p, sizeof b);
  return __builtin_convertvector(b, Lanes);
}

inline void Narrow(Lanes v, uint32_t* p) {
  const Bytes b = __builtin_convertvector(v, Bytes);
  std::memcpy(p, &b, sizeof b);
}

template <bool kAdd>
inline void MixTwo(uint32_t* d, const uint32_t* s) {
  const Lanes sv = Widen(s);
  const Lanes dv = Widen(d);
  if (kAdd) {
    const Lanes sum = sv + dv;
    Narrow(sum > 255 ? 255 : sum, d);
    return;
  }
  const Lanes alpha = __builtin_shufflevector(sv, sv, 3, 3, 3, 3, 7, 7, 7, 7);
  const Lanes x = dv * (255 - alpha);
  Narrow(sv + ((x + 1 + (x >> 8)) >> 8), d);
}

// One span onto one row; `step` -1 reads the source backwards (mirrored).
template <bool kAdd, bool kStraight, int kStep>
void MixRun(uint32_t* d, const uint32_t* s, int n, bool opaque) {
  if (!kAdd && opaque) {
    if (kStep == 1) {
      std::memcpy(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
    } else {
      for (int i = 0; i < n; ++i) d[i] = s[i * kStep];
    }
    return;
  }
  int i = 0;
  if (!kStraight && kStep == 1) {
    for (; i + 2 <= n; i += 2) MixTwo<kAdd>(d + i, s + i);
  }
  for (; i < n; ++i) {
    if (kStraight) {
      MixStraight<kAdd>(d + i, s[i * kStep]);
    } else {
      Mix<kAdd>(d + i, s[i * kStep]);
    }
  }
}

template <int kStep>
void MixRun(bool add, bool straight, uint32_t* d, const uint32_t* s, int n, bool opaque) {
  if (straight) {
    if (add) {
      MixRun<true, true, kStep>(d, s, n, opaque);
    } else {
      MixRun<false, true, kStep>(d, s, n, opaque);
    }
  } else if (add) {
    MixRun<true, false, kStep>(d, s, n, opaque);
  } else {
    MixRun<false, false, kStep>(d, s, n, opaque);
  }
}

// A sampled pixel (stretched, turned): SDL's scaling blits mix exactly, from
// premultiplied colour, whatever the picture.
template <bool kAdd>
inline void MixSample(uint32_t* d, uint32_t s, bool straight) {
  if ((s >> 24) == 0) return;
  Mix<kAdd>(d, straight ? Premultiply(s) : s);
}

// Clips `dst` to the frame; false when nothing is left.
bool ClipToFrame(int x0, int y0, int x1, int y1, Rect* out) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, kFrameW);
  y1 = std::min(y1, kFrameH);
  if (x1 <= x0 || y1 <= y0) return false;
  *out = Rect{x0, y0, x1 - x0, y1 - y0};
  return true;
}

uint32_t* FrameRow(int y) { return g_frame + static_cast<ptrdiff_t>(y) * g_frame_pitch; }

enum class Kind : uint8_t { Clear, Opaque, Mixed };

Kind KindOf(const Layer& layer, uint32_t pixel) {
  if (layer.keyed) return (pixel & 0x00ffffffu) == layer.key ? Kind::Clear : Kind::Opaque;
  const uint32_t a = pixel >> 24;
  return a == 0 ? Kind::Clear : a == 255 ? Kind::Opaque : Kind::Mixed;
}

// A sampled pixel of a keyed layer that the key leaves out.
inline bool KeyedOut(const Layer& layer, uint32_t pixel) {
  return layer.keyed && (pixel & 0x00ffffffu) == layer.key;
}

struct RawRun {
  int x0;
  int x1;
  Kind kind;
};

}  // namespace

bool Shade::KeepsColours() const {
  return opacity == 255 && bright[0] == 255 && bright[1] == 255 && bright[2] == 255;
}

namespace {

// Kept between calls for its storage; the workers find spans of the pictures
// they decode while the frame's thread draws. A row has at most w runs: a
// picture cut again finds the room its first cut made.
std::vector<RawRun>& RawRuns() {
  thread_local std::vector<RawRun> raw;
  return raw;
}

}  // namespace

// The first touch of a thread's scratch registers its destructor with the C
// library, which takes memory and ends the process when none can be had.
void ReadySpanScratch() { RawRuns(); }

bool Layer::FindSpans(bool merge_gaps, size_t most) {
  spans.clear();
  row_first.assign(static_cast<size_t>(h) + 1, 0);
  std::vector<RawRun>& raw = RawRuns();
  raw.reserve(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    raw.clear();
    for (int x = 0; x < w;) {
      const Kind kind = KindOf(*this, row[x]);
      int end = x + 1;
      while (end < w && KindOf(*this, row[end]) == kind) ++end;
      raw.push_back(RawRun{x, end, kind});
      x = end;
    }
    if (merge_gaps && !keyed) {
      for (size_t i = 0; i < raw.size(); ++i) {
        RawRun& r = raw[i];
        const bool inner = i > 0 && i + 1 < raw.size();
        const bool short_run = r.x1 - r.x0 < kMergeLength;
        if (short_run && (r.kind == Kind::Opaque || (r.kind == Kind::Clear && inner))) r.kind = Kind::Mixed;
      }
    }
    for (const RawRun& r : raw) {
      if (r.kind == Kind::Clear) continue;
      const bool opaque = r.kind == Kind::Opaque;
      if (!opaque && spans.size() > row_first[static_cast<size_t>(y)] && !spans.back().opaque &&
          spans.back().x1 == r.x0) {
        spans.back().x1 = static_cast<uint16_t>(r.x1);
        continue;
      }
      if (spans.size() == most) return false;
      spans.push_back(Span{static_cast<uint16_t>(r.x0), static_cast<uint16_t>(r.x1), opaque});
    }
    row_first[static_cast<size_t>(y) + 1] = static_cast<uint32_t>(spans.size());
  }
  return true;
}

size_t Layer::Bytes() const {
  return spans.capacity() * sizeof(Span) + row_first.capacity() * sizeof(uint32_t);
}

namespace {

// floor(x / 255) for x up to 255 * 255, in every lane.
inline Lanes Div255(Lanes x) { return (x + 1 + (x >> 8)) >> 8; }
inline uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// One pixel shaded to premultiplied colour: brightness and opacity multiply
// with truncation, then the colour takes the new alpha (a factor of 255
// leaves a channel as it is, so there is no case for full values).
inline uint32_t ShadePixel(uint32_t p, uint32_t a, const platform_internal::Shade& shade) {
  a = Div255(a * shade.opacity);
  const uint32_t r = Div255(Div255(((p >> 16) & 0xffu) * shade.bright[0]) * a);
  const uint32_t g = Div255(Div255(((p >> 8) & 0xffu) * shade.bright[1]) * a);
  const uint32_t b = Div255(Div255((p & 0xffu) * shade.bright[2]) * a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// A row of straight-alpha pixels, two at a time: the same arithmetic as
// ShadePixel, with one 16-bit lane per channel (bytes B G R A in memory).
void ShadeRow(const uint32_t* from, uint32_t* to, int w, const platform_internal::Shade& shade) {
  const Lanes factor = {shade.bright[2], shade.bright[1], shade.bright[0], shade.opacity,
                        shade.bright[2], shade.bright[1], shade.bright[0], shade.opacity};
  const Lanes alpha_lanes = {0, 0, 0, 0xffff, 0, 0, 0, 0xffff};
  int x = 0;
  for (; x + 2 <= w; x += 2) {
    const Lanes shaded = Div255(Widen(from + x) * factor);
    const Lanes alpha = __builtin_shufflevector(shaded, shaded, 3, 3, 3, 3, 7, 7, 7, 7);
    const Lanes coloured = Div255(shaded * alpha);
    Narrow((coloured & ~alpha_lanes) | (shaded & alpha_lanes), to + x);
  }
  for (; x < w; ++x) to[x] = ShadePixel(from[x], from[x] >> 24, shade);
}

}  // namespace

void ShadedLayer::Shade(const uint32_t* source, int source_pitch, int w, int h,
                        const platform_internal::Shade& shade) {
  const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (storage.words() < size) storage = PixelMemory(size);
  for (int y = 0; y < h; ++y) {
    const uint32_t* from = source + static_cast<ptrdiff_t>(y) * source_pitch;
    uint32_t* to = storage.get() + static_cast<size_t>(y) * static_cast<size_t>(w);
    if (!shade.keyed) {
      ShadeRow(from, to, w, shade);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const uint32_t p = from[x];
      to[x] = ShadePixel(p, (p & 0x00ffffffu) == shade.key ? 0 : 255, shade);
    }
  }
  // The same picture shaded again for another draw state (a fade shades it
  // anew every frame) keeps to the spans' storage its first shading made, so
  // that no frame allocates: when the new spans do not fit, every row is one
  // mixed span, which draws the same pixels (a transparent pixel here carries
  // no colour, an opaque one covers what is under it).
  const bool again = layer.pixels == storage.get() && layer.w == w && layer.h == h;
  layer.pixels = storage.get();
  layer.pitch = w;
  layer.w = w;
  layer.h = h;
  if (!again) layer.spans.reserve(static_cast<size_t>(h));
  if (layer.FindSpans(true, again ? layer.spans.capacity() : SIZE_MAX)) return;
  layer.spans.clear();
  for (int y = 0; y < h; ++y) {
    layer.spans.push_back(Span{0, static_cast<uint16_t>(w), false});
    layer.row_first[static_cast<size_t>(y) + 1] = static_cast<uint32_t>(y + 1);
  }
}

void SetTargetFrame(uint32_t* pixels, int pitch_in_pixels) {
  g_frame = pixels;
  g_frame_pitch = pitch_in_pixels;
}

void BlitLayer(const Layer& layer, const Rect& src, int dx, int dy, bool mirrored, bool add) {
  Rect clip;
  if (g_frame == nullptr || !ClipToFrame(dx, dy, dx + src.w, dy + src.h, &clip)) return;
  // The part of each source row that lands inside the frame.
  const int sx0 = mirrored ? src.x + src.w - (clip.x + clip.w - dx) : src.x + (clip.x - dx);
  const int sx1 = sx0 + clip.w;
  const bool straight = !layer.premultiplied;
  for (int y = clip.y; y < clip.y + clip.h; ++y) {
    const int sy = src.y + (y - dy);
    const uint32_t* row = layer.pixels + static_cast<ptrdiff_t>(sy) * layer.pitch;
    uint32_t* out = FrameRow(y);
    const Span* first = layer.spans.data() + layer.row_first[static_cast<size_t>(sy)];
    const Span* last = layer.spans.data() + layer.row_first[static_cast<size_t>(sy) + 1];
    first = std::lower_bound(first, last, sx0, [](const Span& s, int x) { return s.x1 <= x; });
    for (const Span* s = first; s != last && s->x0 < sx1; ++s) {
      const int a = std::max<int>(s->x0, sx0);
      const int b = std::min<int>(s->x1, sx1);
      if (mirrored) {
        MixRun<-1>(add, straight, out + dx + (src.x + src.w - b), row + b - 1, b - a, s->opaque);
      } else {
        MixRun<1>(add, straight, out + dx + (a - src.x), row + a, b - a, s->opaque);
      }
    }
  }
}

namespace {

template <bool kAdd>
void StretchRows(const Layer& layer, const Rect& src, const Rect& dst, const Rect& clip, bool flip_x, bool flip_y) {
  const int64_t step_x = (static_cast<int64_t>(src.w) << 16) / dst.w;
  const int64_t step_y = (static_cast<int64_t>(src.h) << 16) / dst.h;
  for (int y = clip.y; y < clip.y + clip.h; ++y) {
    int sy = static_cast<int>((step_y / 2 + (y - dst.y) * step_y) >> 16);
    if (flip_y) sy = src.h - 1 - sy;
    const uint32_t* row = layer.pixels + static_cast<ptrdiff_t>(src.y + sy) * layer.pitch + src.x;
    uint32_t* out = FrameRow(y);
    int64_t pos = step_x / 2 + (clip.x - dst.x) * step_x;
    for (int x = clip.x; x < clip.x + clip.w; ++x, pos += step_x) {
      int sx = static_cast<int>(pos >> 16);
      if (flip_x) sx = src.w - 1 - sx;
      if (KeyedOut(layer, row[sx])) continue;
      MixSample<kAdd>(out + x, row[sx], !layer.premultiplied);
    }
  }
}

template <bool kAdd>
void RotateRows(const Layer& layer, const Rect& src, const Rect& clip, double cx, double cy, double cos_a,
                double sin_a, double scale) {
  constexpr double kOne = 65536.0;
  // Source position, in 16.16, of a frame pixel's centre: the inverse turn.
  const auto source_at = [&](double fx, double fy, int64_t* u, int64_t* v) {
    const double px = fx + 0.5 - cx;
    const double py = fy + 0.5 - cy;
    *u = std::llround(((px * cos_a + py * sin_a) / scale + src.w / 2.0) * kOne);
    *v = std::llround(((py * cos_a - px * sin_a) / scale + src.h / 2.0) * kOne);
  };
  const auto du = static_cast<int64_t>(std::llround(cos_a / scale * kOne));
  const auto dv = static_cast<int64_t>(std::llround(-sin_a / scale * kOne));
  const int64_t max_u = static_cast<int64_t>(src.w) << 16;
  const int64_t max_v = static_cast<int64_t>(src.h) << 16;
  for (int y = clip.y; y < clip.y + clip.h; ++y) {
    int64_t u = 0;
    int64_t v = 0;
    source_at(clip.x, y, &u, &v);
    uint32_t* out = FrameRow(y);
    for (int x = clip.x; x < clip.x + clip.w; ++x, u += du, v += dv) {
      if (u < 0 || v < 0 || u >= max_u || v >= max_v) continue;
      const uint32_t s = layer.pixels[static_cast<ptrdiff_t>(src.y + (v >> 16)) * layer.pitch + src.x + (u >> 16)];
      if (KeyedOut(layer, s)) continue;
      MixSample<kAdd>(out + x, s, !layer.premultiplied);
    }
  }
}

}  // namespace

void BlitLayerStretched(const Layer& layer, const Rect& src, const Rect& dst, bool flip_x, bool flip_y, bool add) {
  Rect clip;
  if (g_frame == nullptr || src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0 ||
      !ClipToFrame(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h, &clip)) {
    return;
  }
  if (add) {
    StretchRows<true>(layer, src, dst, clip, flip_x, flip_y);
  } else {
    StretchRows<false>(layer, src, dst, clip, flip_x, flip_y);
  }
}

void BlitLayerRotated(const Layer& layer, const Rect& src, double cx, double cy, double scale, double angle,
                      bool add) {
  if (g_frame == nullptr || src.w <= 0 || src.h <= 0 || !(scale > 0.0) || !std::isfinite(scale) ||
      !std::isfinite(angle) || !std::isfinite(cx) || !std::isfinite(cy)) {
    return;
  }
  const double cos_a = std::cos(angle);
  const double sin_a = std::sin(angle);
  const double w = src.w * scale;
  const double h = src.h * scale;
  const double half_w = (std::fabs(w * cos_a) + std::fabs(h * sin_a)) / 2.0;
  const double half_h = (std::fabs(w * sin_a) + std::fabs(h * cos_a)) / 2.0;
  // Far beyond the frame: nothing to draw (and no overflow below).
  if (cx + half_w < 0 || cy + half_h < 0 || cx - half_w > kFrameW || cy - half_h > kFrameH) return;
  Rect clip;
  if (!ClipToFrame(static_cast<int>(std::floor(cx - half_w)), static_cast<int>(std::floor(cy - half_h)),
                   static_cast<int>(std::ceil(cx + half_w)), static_cast<int>(std::ceil(cy + half_h)), &clip)) {
    return;
  }
  if (add) {
    RotateRows<true>(layer, src, clip, cx, cy, cos_a, sin_a, scale);
  } else {
    RotateRows<false>(layer, src, clip, cx, cy, cos_a, sin_a, scale);
  }
}

void FillRect(const Rect& rect, uint32_t colour, const Shade& shade) {
  Rect clip;
  if (g_frame == nullptr || !ClipToFrame(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, &clip)) return;
  uint32_t r = ((colour >> 16) & 0xffu) * shade.bright[0] / 255;
  uint32_t g = ((colour >> 8) & 0xffu) * shade.bright[1] / 255;
  uint32_t b = (colour & 0xffu) * shade.bright[2] / 255;
  const uint32_t a = shade.opacity;
  if (a < 255) {
    r = r * a / 255;
    g = g * a / 255;
    b = b * a / 255;
  }
  const uint32_t s = (a << 24) | (r << 16) | (g << 8) | b;
  for (int y = clip.y; y < clip.y + clip.h; ++y) {
    uint32_t* out = FrameRow(y) + clip.x;
    if (!shade.add && a == 255) {
      std::fill(out, out + clip.w, s);
    } else if (shade.add) {
      for (int x = 0; x < clip.w; ++x) Mix<true>(out + x, s);
    } else {
      for (int x = 0; x < clip.w; ++x) Mix<false>(out + x, s);
    }
  }
}

void ClearFrame() {
  if (g_frame == nullptr) return;
  for (int y = 0; y < kFrameH; ++y) std::fill(FrameRow(y), FrameRow(y) + kFrameW, kOpaque);
}

}  // namespace platform_internal
