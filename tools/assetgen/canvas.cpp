/*
 * Draws into an in-memory RGBA picture and writes it out as PNG or JPEG. Every shape computes a
 * coverage value for each pixel, usually from a signed distance to its edge, and passes it to
 * blend_pixel. blend_pixel is the single source-over step that almost all drawing goes through.
 * Text is rendered white by SDL_ttf and used only as an alpha mask. Fonts are cached in a
 * process-wide map keyed by size and boldness, so start_fonts must run before any text and
 * stop_fonts closes them at the end. PNGs are assembled by hand with zlib, and JPEGs go through
 * SDL_image.
 */
#include "assetgen/canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace assetgen {

namespace {

// Fixed system paths. If a file is missing, the face fails to open and start_fonts returns false.
constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A function-local static, so the map exists on first use. It holds the open fonts until
// stop_fonts closes them.
std::map<std::pair<int, bool>, TTF_Font*>& font_cache() {
  static std::map<std::pair<int, bool>, TTF_Font*> cache;
  return cache;
}

// Opens each (size, bold) pair only once. A failed open is cached as nullptr, so later calls
// return null without trying again.
TTF_Font* font(int size, bool bold) {
  auto& cache = font_cache();
  const auto key = std::make_pair(size, bold);
  const auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  TTF_Font* const f = TTF_OpenFont(bold ? kFontBold : kFontRegular, size);
  cache[key] = f;
  return f;
}

// Rounds before clamping. For example, 255.6 becomes 256 and then 255, and -0.4 becomes 0.
uint8_t clamp_byte(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Coverage of a pixel by an edge at signed distance d (positive inside).
double edge_coverage(double d) { return std::clamp(d + 0.5, 0.0, 1.0); }

}  // namespace

// Clamps the alpha into range, so 300 becomes 255 and -5 becomes 0.
Rgba with_alpha(Rgba c, int alpha) {
  c.a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  return c;
}

// Interpolates each channel, alpha included, linearly. t is not clamped, but the results are, so t
// outside 0..1 saturates. For example, halfway between 0 and 255 gives 127.5, which rounds to 128.
Rgba mix(Rgba a, Rgba b, double t) {
  return Rgba{clamp_byte(a.r + (b.r - a.r) * t), clamp_byte(a.g + (b.g - a.g) * t),
              clamp_byte(a.b + (b.b - a.b) * t), clamp_byte(a.a + (b.a - a.a) * t)};
}

// Both targets keep c's alpha, so only the colour moves and the alpha term of mix leaves a
// unchanged.
Rgba lighten(Rgba c, double t) { return mix(c, Rgba{255, 255, 255, c.a}, t); }
Rgba darken(Rgba c, double t) { return mix(c, Rgba{0, 0, 0, c.a}, t); }

// Also opens both 12-point faces as a check that the font files load; font_has_glyphs relies on
// those faces.
bool start_fonts() {
  if (TTF_Init() != 0) return false;
  return font(12, false) != nullptr && font(12, true) != nullptr;
}

// Closes every cached font before TTF_Quit and empties the map, so a later font() call opens the
// face again rather than returning a closed one.
void stop_fonts() {
  for (auto& [key, f] : font_cache()) {
    if (f) TTF_CloseFont(f);
  }
  font_cache().clear();
  TTF_Quit();
}

// Returns 0 for an empty string without asking the font, and also returns 0 when measuring fails.
int text_width(const std::string& s, int size, bool bold) {
  int w = 0, h = 0;
  if (s.empty() || TTF_SizeUTF8(font(size, bold), s.c_str(), &w, &h) != 0) return 0;
  return w;
}

int text_height(int size, bool bold) { return TTF_FontHeight(font(size, bold)); }

// Checks each byte as a single code point, so the answer is only meaningful for ASCII. Returns
// false if the bold or regular 12-point face did not open.
bool font_has_glyphs(const std::string& s, bool bold) {
  TTF_Font* const f = font(12, bold);
  for (const char ch : s)
    if (f == nullptr || TTF_GlyphIsProvided32(f, static_cast<unsigned char>(ch)) == 0) return false;
  return true;
}

// Four bytes per pixel in R, G, B, A order, row after row. fill writes through set_pixel, so the
// initial colour is stored as given rather than blended.
Canvas::Canvas(int width, int height, Rgba fill_colour)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4) {
  fill(fill_colour);
}

// Out-of-range reads return kClear, so the blit loops see transparent pixels past the edges.
Rgba Canvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kClear;
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

// Replaces all four bytes with no blending; writes outside the canvas are dropped.
void Canvas::set_pixel(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

// Source-over with straight (not premultiplied) alpha: each colour channel is weighted by its
// alpha and divided by the result alpha oa, which is nonzero because sa > 0 here. Example:
// half-alpha white over opaque black gives sa = 0.5, da = 1, oa = 1, so each channel is 127.5,
// stored as 128, with alpha 255.
void Canvas::blend_pixel(int x, int y, Rgba c, double coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0) return;
  const double sa = c.a / 255.0 * std::min(coverage, 1.0);
  if (sa <= 0.0) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  const double da = p[3] / 255.0;
  const double oa = sa + da * (1.0 - sa);
  const auto channel = [&](uint8_t s, uint8_t d) {
    return clamp_byte((s * sa + d * da * (1.0 - sa)) / oa);
  };
  p[0] = channel(c.r, p[0]);
  p[1] = channel(c.g, p[1]);
  p[2] = channel(c.b, p[2]);
  p[3] = clamp_byte(oa * 255.0);
}

void Canvas::fill(Rgba c) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) set_pixel(x, y, c);
}

// Clips the rectangle to the canvas first; a w or h of zero or less draws nothing. It blends, so a
// translucent colour lets what is underneath show through.
void Canvas::fill_rect(int x, int y, int w, int h, Rgba c) {
  for (int yy = std::max(0, y); yy < std::min(height_, y + h); ++yy)
    for (int xx = std::max(0, x); xx < std::min(width_, x + w); ++xx) blend_pixel(xx, yy, c);
}

// The top and bottom bands span the full width, while the side bands cover only the rows between
// them. This way no corner pixel is blended twice, which would make translucent corners darker.
void Canvas::frame_rect(int x, int y, int w, int h, int t, Rgba c) {
  fill_rect(x, y, w, t, c);
  fill_rect(x, y + h - t, w, t, c);
  fill_rect(x, y + t, t, h - 2 * t, c);
  fill_rect(x + w - t, y + t, t, h - 2 * t, c);
}

// Caps r at half of each side. Each pixel centre is clamped into the rectangle shrunk by r, and
// the distance to that nearest point gives the signed edge distance. Pixels inside the shrunk part
// get d = r and full coverage. A radius of 4 on an 8 × 8 box gives a circle.
void Canvas::round_rect(int x, int y, int w, int h, int radius, Rgba c) {
  const double r = std::min({static_cast<double>(radius), w / 2.0, h / 2.0});
  for (int yy = std::max(0, y); yy < std::min(height_, y + h); ++yy) {
    for (int xx = std::max(0, x); xx < std::min(width_, x + w); ++xx) {
      const double px = xx + 0.5, py = yy + 0.5;
      const double cx = std::clamp(px, x + r, x + w - r);
      const double cy = std::clamp(py, y + r, y + h - r);
      const double d = r - std::hypot(px - cx, py - cy);
      blend_pixel(xx, yy, c, edge_coverage(d));
    }
  }
}

// Fills one row per line, with t running from 0 at the top to 1 at the bottom; a height of 1 uses
// only the top colour. Each row goes through fill_rect, so clipping applies.
void Canvas::gradient_rect(int x, int y, int w, int h, Rgba top, Rgba bottom) {
  for (int yy = 0; yy < h; ++yy) {
    const Rgba c = mix(top, bottom, h > 1 ? static_cast<double>(yy) / (h - 1) : 0.0);
    fill_rect(x, y + yy, w, 1, c);
  }
}

// The bounding box is widened by one pixel for the soft edge. The distance is approximated as the
// normalised radius times the smaller radius, which is exact for circles.
void Canvas::fill_ellipse(double cx, double cy, double rx, double ry, Rgba c) {
  const int x0 = static_cast<int>(std::floor(cx - rx - 1)), x1 = static_cast<int>(std::ceil(cx + rx + 1));
  const int y0 = static_cast<int>(std::floor(cy - ry - 1)), y1 = static_cast<int>(std::ceil(cy + ry + 1));
  const double r = std::min(rx, ry);
  for (int yy = std::max(0, y0); yy <= std::min(height_ - 1, y1); ++yy) {
    for (int xx = std::max(0, x0); xx <= std::min(width_ - 1, x1); ++xx) {
      const double dx = (xx + 0.5 - cx) / rx, dy = (yy + 0.5 - cy) / ry;
      const double d = (1.0 - std::sqrt(dx * dx + dy * dy)) * r;
      blend_pixel(xx, yy, c, edge_coverage(d));
    }
  }
}

void Canvas::fill_circle(double cx, double cy, double r, Rgba c) { fill_ellipse(cx, cy, r, r, c); }

// Takes the lower of the outer and inner edge coverages, so a pixel whose centre lies exactly on
// r_inner gets 0.5.
void Canvas::ring(double cx, double cy, double r_outer, double r_inner, Rgba c) {
  const int x0 = static_cast<int>(cx - r_outer - 1), x1 = static_cast<int>(cx + r_outer + 1);
  const int y0 = static_cast<int>(cy - r_outer - 1), y1 = static_cast<int>(cy + r_outer + 1);
  for (int yy = std::max(0, y0); yy <= std::min(height_ - 1, y1); ++yy) {
    for (int xx = std::max(0, x0); xx <= std::min(width_ - 1, x1); ++xx) {
      const double d = std::hypot(xx + 0.5 - cx, yy + 0.5 - cy);
      blend_pixel(xx, yy, c, std::min(edge_coverage(r_outer - d), edge_coverage(d - r_inner)));
    }
  }
}

// Coverage is (1 − d)^power, with d normalised to r. At half the radius with power 1.5 this gives
// about 0.354, and pixels at r or beyond are left untouched.
void Canvas::glow(double cx, double cy, double r, Rgba c, double power) {
  const int x0 = static_cast<int>(cx - r - 1), x1 = static_cast<int>(cx + r + 1);
  const int y0 = static_cast<int>(cy - r - 1), y1 = static_cast<int>(cy + r + 1);
  for (int yy = std::max(0, y0); yy <= std::min(height_ - 1, y1); ++yy) {
    for (int xx = std::max(0, x0); xx <= std::min(width_ - 1, x1); ++xx) {
      const double d = std::hypot(xx + 0.5 - cx, yy + 0.5 - cy) / r;
      if (d < 1.0) blend_pixel(xx, yy, c, std::pow(1.0 - d, power));
    }
  }
}

// Draws nothing for fewer than three points. Each pixel row collects up to 16 samples in hits, and
// blends with coverage hits/16.
void Canvas::fill_polygon(const std::vector<PointF>& pts, Rgba c) {
  if (pts.size() < 3) return;
  double miny = pts[0].y, maxy = pts[0].y;
  for (const PointF& p : pts) {
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  // Even-odd scanlines at 4 sub-rows and 4 sub-columns per pixel keep the
  // edges smooth at the cost of a few crossings per row.
  std::vector<int> hits(width_);
  std::vector<double> xs;
  for (int yy = std::max(0, static_cast<int>(miny) - 1); yy <= std::min(height_ - 1, static_cast<int>(maxy) + 1); ++yy) {
    std::fill(hits.begin(), hits.end(), 0);
    // lo and hi narrow the final blend pass to the columns that some span reached.
    int lo = width_, hi = -1;
    for (int sy = 0; sy < 4; ++sy) {
      const double py = yy + (sy + 0.5) / 4;
      xs.clear();
      // j trails i, so the last vertex pairs with the first and closes the outline. The strict
      // comparison counts a shared vertex only once and skips horizontal edges, so the division
      // never meets equal y values.
      for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        if ((pts[i].y > py) != (pts[j].y > py))
          xs.push_back((pts[j].x - pts[i].x) * (py - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x);
      }
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        // Sub-column centres at x + (s + 0.5) / 4 inside [xs[k], xs[k+1]).
        const int first = static_cast<int>(std::ceil(xs[k] * 4 - 0.5));
        // The last centre strictly before xs[k + 1]. For 3.0, 11.5 rounds up to 12, minus 1 gives
        // 11, whose centre is 2.875.
        const int last = static_cast<int>(std::ceil(xs[k + 1] * 4 - 0.5)) - 1;
        for (int sub = std::max(first, 0); sub <= std::min(last, width_ * 4 - 1); ++sub) {
          ++hits[sub / 4];
          lo = std::min(lo, sub / 4);
          hi = std::max(hi, sub / 4);
        }
      }
    }
    for (int xx = lo; xx <= hi; ++xx)
      if (hits[xx]) blend_pixel(xx, yy, c, hits[xx] / 16.0);
  }
}

// A zero-length line becomes a round dot w across. Otherwise it is a quad offset by half the width
// along the normal, with square ends that stop at the endpoints.
void Canvas::line(double x0, double y0, double x1, double y1, double w, Rgba c) {
  const double len = std::hypot(x1 - x0, y1 - y0);
  if (len <= 0.0) {
    fill_circle(x0, y0, w / 2, c);
    return;
  }
  const double nx = -(y1 - y0) / len * w / 2, ny = (x1 - x0) / len * w / 2;
  fill_polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c);
}

int Canvas::text(int x, int y, const std::string& s, const TextStyle& style) {
  if (s.empty()) return 0;
  // Counted before the font lookup, so a failed render still counts as a run.
  ++text_runs_;
  TTF_Font* const f = font(style.size, style.bold);
  if (!f) return 0;
  SDL_Surface* const rendered = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
  if (!rendered) return 0;
  // Converted to RGBA32 so that alpha is always the fourth byte of each pixel, which stamp reads
  // as coverage.
  SDL_Surface* const glyphs = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(rendered);
  if (!glyphs) return 0;
  const int w = glyphs->w;
  int left = x;
  if (style.align == Align::Centre) left = x - w / 2;
  if (style.align == Align::Right) left = x - w;
  const auto stamp = [&](int ox, int oy, Rgba colour) {
    const auto* rows = static_cast<const uint8_t*>(glyphs->pixels);
    for (int gy = 0; gy < glyphs->h; ++gy)
      for (int gx = 0; gx < glyphs->w; ++gx)
        blend_pixel(left + gx + ox, y + gy + oy, colour, rows[gy * glyphs->pitch + gx * 4 + 3] / 255.0);
  };
  // The eight neighbour offsets are drawn before the main stamp so the glyph colour lands on top.
  if (style.outline.a) {
    for (int oy = -1; oy <= 1; ++oy)
      for (int ox = -1; ox <= 1; ++ox)
        if (ox || oy) stamp(ox, oy, style.outline);
  }
  stamp(0, 0, style.colour);
  SDL_FreeSurface(glyphs);
  // The rendered width is returned whatever the alignment, so callers can advance by it.
  return w;
}

// Shrinks one point at a time and stops at 8 even if the text still does not fit. The height test
// allows 4 pixels of slack, so a 20-pixel box accepts a font height of 24.
int fit_size(const std::string& s, int w, int h, int size, bool bold) {
  while (size > 8 && (text_width(s, size, bold) > w || text_height(size, bold) > h + 4)) --size;
  return size;
}

void Canvas::text_fit(int x, int y, int w, int h, const std::string& s, TextStyle style) {
  style.size = fit_size(s, w, h, style.size, style.bold);
  const int th = text_height(style.size, style.bold);
  // Becomes negative by up to 4 pixels when fit_size used its slack, so the text can rise slightly
  // above y.
  const int ty = y + (h - th) / 2;
  // Picks the anchor that text() expects for each alignment.
  const int tx = style.align == Align::Centre ? x + w / 2 : style.align == Align::Right ? x + w : x;
  text(tx, ty, s, style);
}

void Canvas::text_squeezed(int x, int y, int w, int h, const std::string& s, TextStyle style) {
  // A width of 1 << 20 effectively removes the width limit, so only the height chooses the size.
  style.size = fit_size(s, 1 << 20, h, style.size, style.bold);
  // One pixel of outline on either side.
  const int natural = text_width(s, style.size, style.bold) + 2;
  Canvas line(natural, h);
  // Left-aligned at x = 1 so the left outline pixel lands in column 0. The width passed is the
  // measured width, so fitting again keeps the same size.
  line.text_fit(1, 0, natural - 2, h, s, TextStyle{style.size, style.bold, style.colour, style.outline, Align::Left});
  const int shown = std::min(natural, w);
  const int left = style.align == Align::Centre ? x + (w - shown) / 2 : style.align == Align::Right ? x + w - shown : x;
  if (shown == natural) blit(line, left, y);
  else blit_scaled(line, left, y, shown, h);
  // Passes the scratch canvas's runs up, so text drawn here is still counted.
  text_runs_ += line.text_runs_;
}

// Splits only on single spaces, so repeated spaces make empty words. A word wider than w still
// gets its own line. Once a line's bottom would pass max_y it is skipped, y keeps growing, and so
// every later line is skipped too.
void Canvas::text_block(int x, int y, int w, int max_y, const std::string& s, const TextStyle& style) {
  const int line_h = text_height(style.size, style.bold);
  std::string line_text;
  size_t pos = 0;
  const auto flush = [&]() {
    if (y + line_h <= max_y) text(x, y, line_text, style);
    y += line_h;
    line_text.clear();
  };
  while (pos < s.size()) {
    const size_t space = s.find(' ', pos);
    const std::string word = s.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
    pos = space == std::string::npos ? s.size() : space + 1;
    const std::string candidate = line_text.empty() ? word : line_text + " " + word;
    // The width test only applies when the line already holds a word, so a line is never flushed
    // empty.
    if (!line_text.empty() && text_width(candidate, style.size, style.bold) > w) {
      flush();
      line_text = word;
    } else {
      line_text = candidate;
    }
  }
  if (!line_text.empty()) flush();
}

// Fully transparent source pixels are skipped; all others blend with their own alpha.
void Canvas::blit(const Canvas& src, int x, int y) {
  for (int sy = 0; sy < src.height(); ++sy)
    for (int sx = 0; sx < src.width(); ++sx) {
      const Rgba c = src.pixel(sx, sy);
      if (c.a) blend_pixel(x + sx, y + sy, c);
    }
}

void Canvas::blit_scaled(const Canvas& src, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  // Box filter: each target pixel averages the source pixels it covers.
  for (int ty = 0; ty < h; ++ty) {
    // Integer division maps each target row to at least one source row. For example, squeezing 10
    // rows into 5 gives target row 2 the source rows 4 and 5.
    const int sy0 = ty * src.height() / h, sy1 = std::max(sy0 + 1, (ty + 1) * src.height() / h);
    for (int tx = 0; tx < w; ++tx) {
      const int sx0 = tx * src.width() / w, sx1 = std::max(sx0 + 1, (tx + 1) * src.width() / w);
      double r = 0, g = 0, b = 0, a = 0;
      int n = 0;
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx) {
          const Rgba c = src.pixel(sx, sy);
          // Colour sums are weighted by alpha so transparent pixels do not darken the average;
          // alpha itself is a plain mean over n.
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
          ++n;
        }
      // Skips spans with no alpha at all, which also keeps the divisions by a away from zero.
      if (a <= 0) continue;
      blend_pixel(x + tx, y + ty, Rgba{clamp_byte(r / a), clamp_byte(g / a), clamp_byte(b / a), clamp_byte(a / n)});
    }
  }
}

// Starts clear and copies each pixel with set_pixel, so alpha carries over exactly. The copy's
// text_runs_ starts at 0.
Canvas Canvas::mirrored() const {
  Canvas out(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.set_pixel(width_ - 1 - x, y, pixel(x, y));
  return out;
}

// RGBA rows without a filter, deflated at level 1: the game reads these files
// at every start and every match, and unfiltered level-1 data inflates several
// times faster than the usual filtered, harder-packed kind, for a few hundred
// kilobytes more on disk.
bool Canvas::save_png(const std::string& path) const {
  constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  constexpr int kLevel = 1;
  // Each row is followed in raw by one filter byte, so the raw size is (w × 4 + 1) × h.
  const size_t row_bytes = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> raw;
  raw.reserve((row_bytes + 1) * static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    raw.push_back(0);  // filter: none
    const uint8_t* row = pixels_.data() + static_cast<size_t>(y) * row_bytes;
    raw.insert(raw.end(), row, row + row_bytes);
  }
  // compressBound gives the worst-case size, so compress2 has room for any input; the buffer is
  // then trimmed to the real size.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), kLevel) != Z_OK) return false;
  packed.resize(packed_size);

  std::vector<uint8_t> out(kSignature, kSignature + sizeof kSignature);
  const auto put32 = [](std::vector<uint8_t>& to, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<uint8_t>(v >> shift));
  };
  const auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the chunk type and data, starting at type_at; it does not cover the length
    // field.
    put32(out, static_cast<uint32_t>(crc32(0, out.data() + type_at, static_cast<uInt>(out.size() - type_at))));
  };
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width_));
  put32(header, static_cast<uint32_t>(height_));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filter method 0, not interlaced
  chunk("IHDR", header);
  // The whole image goes into one IDAT chunk.
  chunk("IDAT", packed);
  chunk("IEND", {});
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Succeeds only when both the write and the close succeed, so a failure while flushing on close
  // is reported too.
  return std::fclose(f) == 0 && written;
}

bool Canvas::save_jpg(const std::string& path, int quality) const {
  // SDL wraps the pixel buffer in place and wants a non-const pointer. The surface is only read,
  // then converted.
  SDL_Surface* const s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(pixels_.data()), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  // JPEG has no alpha, so transparent pixels come out in whatever RGB values they store; a canvas
  // created clear writes black there.
  SDL_Surface* const opaque = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(s);
  if (!opaque) return false;
  const bool ok = IMG_SaveJPG(opaque, path.c_str(), quality) == 0;
  SDL_FreeSurface(opaque);
  return ok;
}

}  // namespace assetgen
