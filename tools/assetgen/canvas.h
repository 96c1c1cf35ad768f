// An RGBA picture in memory with the few drawing operations the stand-in
// art needs. Everything is computed in plain loops so that every run writes
// the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba rgb(uint32_t hex, uint8_t alpha = 255) {
  return Rgba{static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8),
              static_cast<uint8_t>(hex), alpha};
}
constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kWhite = rgb(0xFFFFFF);
// Opaque pictures never use pure black: black is the colour key of pictures
// drawn without alpha.
constexpr Rgba kInk = rgb(0x141418);

Rgba with_alpha(Rgba c, int alpha);
Rgba mix(Rgba a, Rgba b, double t);
Rgba lighten(Rgba c, double t);
Rgba darken(Rgba c, double t);

struct PointF {
  double x, y;
};

enum class Align { Left, Centre, Right };

struct TextStyle {
  int size = 20;
  bool bold = true;
  Rgba colour = kWhite;
  Rgba outline = kClear;  // drawn one pixel around the glyphs when opaque
  Align align = Align::Centre;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgba fill = kClear);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgba pixel(int x, int y) const;
  const std::vector<uint8_t>& bytes() const { return pixels_; }

  void set_pixel(int x, int y, Rgba c);
  // Source-over blend of c at the given coverage 0..1.
  void blend_pixel(int x, int y, Rgba c, double coverage = 1.0);

  void fill(Rgba c);
  void fill_rect(int x, int y, int w, int h, Rgba c);
  void frame_rect(int x, int y, int w, int h, int thickness, Rgba c);
  void round_rect(int x, int y, int w, int h, int radius, Rgba c);
  void gradient_rect(int x, int y, int w, int h, Rgba top, Rgba bottom);
  void fill_circle(double cx, double cy, double r, Rgba c);
  void ring(double cx, double cy, double r_outer, double r_inner, Rgba c);
  void fill_ellipse(double cx, double cy, double rx, double ry, Rgba c);
  // Alpha falls from the centre outwards: glows, orbs, sparks.
  void glow(double cx, double cy, double r, Rgba c, double power = 1.5);
  void fill_polygon(const std::vector<PointF>& points, Rgba c);
  void line(double x0, double y0, double x1, double y1, double width, Rgba c);

  // Text; returns the pixel width drawn. For Centre/Right x is the centre or
  // the right edge.
  int text(int x, int y, const std::string& s, const TextStyle& style);
  // Largest size (down to 8) at which s fits the box, drawn vertically centred.
  void text_fit(int x, int y, int w, int h, const std::string& s, TextStyle style);
  // Text at the largest size (down to 8) whose height fits the box, squeezed
  // across where it is wider, so that a set of one-letter keys keeps one
  // letter height whatever the letter's width.
  void text_squeezed(int x, int y, int w, int h, const std::string& s, TextStyle style);
  // Word-wrapped paragraph from (x, y) within width w; stops at max_y.
  void text_block(int x, int y, int w, int max_y, const std::string& s, const TextStyle& style);
  // Lettering reads backwards in pictures the game flips, so the checks of
  // those pictures need to know whether any was drawn.
  int text_runs() const { return text_runs_; }

  void blit(const Canvas& src, int x, int y);
  void blit_scaled(const Canvas& src, int x, int y, int w, int h);
  Canvas mirrored() const;

  bool save_png(const std::string& path) const;
  bool save_jpg(const std::string& path, int quality) const;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  int text_runs_ = 0;
};

// Pixel size of s in the given style (for layout).
int text_width(const std::string& s, int size, bool bold);
int text_height(int size, bool bold);
// The largest size, from `size` down to 8, at which s fits a w x h box.
int fit_size(const std::string& s, int w, int h, int size, bool bold);
// Whether the font draws every character of s (plain ASCII) itself, rather
// than as its box for a missing glyph.
bool font_has_glyphs(const std::string& s, bool bold);

bool start_fonts();
void stop_fonts();

}  // namespace assetgen
