// What a frame should show, put together from the pictures' own pixels at the
// places the drawing rules give, and checked against the frame last presented
// on the headless platform. Pictures go over what is there by their alpha
// (times an opacity, for the half-opacity menus); a channel may differ from
// the presented one by the rounding of that mix.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assetgen/canvas.h"
#include "assetgen/manifest.h"
#include "platform/platform.h"
#include "support/painted_cells.h"

class ExpectedScreen {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  // A black frame, as a cleared one.
  ExpectedScreen() : pixels_(static_cast<size_t>(kWidth * kHeight), 0) {}
  // The frame last presented.
  static ExpectedScreen presented() {
    ExpectedScreen screen;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) screen.pixels_[index(x, y)] = headless::PixelAt(x, y);
    return screen;
  }

  uint32_t at(int x, int y) const { return pixels_[index(x, y)]; }

  // The picture with its top left corner at (x, y), at opacity / 255 of its
  // own alpha.
  void draw(const assetgen::Canvas& picture, int x, int y, int opacity = 255) {
    for (int v = 0; v < picture.height(); ++v)
      for (int u = 0; u < picture.width(); ++u) {
        if (!inside(x + u, y + v)) continue;
        const assetgen::Rgba p = picture.pixel(u, v);
        const int a = p.a * opacity / 255;
        if (a == 0) continue;
        uint32_t& out = pixels_[index(x + u, y + v)];
        const auto mix = [&](int source, int shift) {
          const int under = static_cast<int>((out >> shift) & 0xffu);
          return static_cast<uint32_t>((source * a + under * (255 - a) + 127) / 255) << shift;
        };
        out = mix(p.r, 16) | mix(p.g, 8) | mix(p.b, 0);
      }
  }
  // Every pixel of [x1, x2) x [y1, y2) in the colour 0xRRGGBB.
  void fill(int x1, int y1, int x2, int y2, uint32_t colour) {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x)
        if (inside(x, y)) pixels_[index(x, y)] = colour;
  }
  // The pixels of [x1, x2) x [y1, y2) as `from` has them.
  void copy(const ExpectedScreen& from, int x1, int y1, int x2, int y2) {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x)
        if (inside(x, y)) pixels_[index(x, y)] = from.at(x, y);
  }

  // Whether the frame last presented shows this one, each channel within
  // `tolerance`: by default the rounding of a mix, which the kit truncates in
  // each of its two products; 0 where nothing was mixed here.
  testing::AssertionResult shown(int tolerance = 2) const {
    constexpr int x1 = 0, y1 = 0, x2 = kWidth, y2 = kHeight;
    int wrong = 0;
    std::ostringstream first;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) {
        const uint32_t got = headless::PixelAt(x, y);
        const uint32_t want = at(x, y);
        bool near = true;
        for (const int shift : {16, 8, 0})
          near = near && std::abs(static_cast<int>((got >> shift) & 0xffu) - static_cast<int>((want >> shift) & 0xffu)) <=
                             tolerance;
        if (near) continue;
        if (++wrong <= 5) first << std::hex << " (" << std::dec << x << ", " << y << "): " << std::hex << got << " for "
                                << want << ";";
      }
    if (wrong == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " pixels differ, the first:" << first.str();
  }

 private:
  static size_t index(int x, int y) { return static_cast<size_t>(y * kWidth + x); }
  static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < kWidth && y < kHeight; }
  std::vector<uint32_t> pixels_;
};

// The cells of a stand-in picture file as the generator paints them, painted
// once per test program. The fonts the lettering needs are started here.
inline const std::vector<assetgen::Canvas>& stand_in_cells(const std::string& path) {
  static std::map<std::string, std::vector<assetgen::Canvas>> painted;
  static const bool fonts = assetgen::start_fonts();
  EXPECT_TRUE(fonts);
  const auto found = painted.find(path);
  if (found != painted.end()) return found->second;
  return painted.emplace(path, paint_cells(asset(path))).first->second;
}

// The cell of a picture file by the text it shows.
inline const assetgen::Canvas* stand_in_cell_labelled(const std::string& path, const std::string& label) {
  const assetgen::AssetSpec* const spec = assetgen::find_asset(path);
  if (spec == nullptr) return nullptr;
  for (size_t i = 0; i < spec->labels.size(); ++i)
    if (spec->labels[i] == label) return &stand_in_cells(path)[i];
  return nullptr;
}

// ---- The glyph sheet the names, dates and headers are spelt with ------------

// Its glyph codes: digits 0..9, a..z from 10, A..Z from 40, a space the blank
// of a name (76) and '-' the mark of a name never written (75).
inline std::vector<int32_t> glyph_codes(const std::string& text) {
  std::vector<int32_t> codes;
  for (const char ch : text) {
    if (ch >= '0' && ch <= '9') codes.push_back(ch - '0');
    if (ch >= 'a' && ch <= 'z') codes.push_back(10 + ch - 'a');
    if (ch >= 'A' && ch <= 'Z') codes.push_back(40 + ch - 'A');
    if (ch == ' ') codes.push_back(76);
    if (ch == '-') codes.push_back(75);
    if (ch == '!') codes.push_back(71);
    if (ch == '/') codes.push_back(74);
  }
  return codes;
}

// Two digits of a number, its tens and its ones.
inline std::string two_digits(int32_t value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// The menus draw a glyph plainly or at half opacity (128 / 255).
constexpr int kPlain = 255;
constexpr int kDimmed = 128;

inline void draw_glyph(ExpectedScreen& screen, int x, int y, int32_t code, int opacity = kPlain) {
  screen.draw(stand_in_cells("Data/Alpha.png")[static_cast<size_t>(code)], x, y, opacity);
}
// Glyphs `step` apart from x, each plain or dimmed as `opacity_of(i)` says.
template <typename OpacityOf>
void spell(ExpectedScreen& screen, int x, int y, int step, const std::vector<int32_t>& codes, OpacityOf opacity_of) {
  for (size_t i = 0; i < codes.size(); ++i)
    draw_glyph(screen, x + step * static_cast<int>(i), y, codes[i], opacity_of(static_cast<int>(i)));
}
inline void spell(ExpectedScreen& screen, int x, int y, int step, const std::string& text, int opacity = kPlain) {
  spell(screen, x, y, step, glyph_codes(text), [opacity](int) { return opacity; });
}
