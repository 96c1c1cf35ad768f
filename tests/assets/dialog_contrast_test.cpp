// The save dialog's slot list and the name entry are drawn straight over the
// finished match, most of their letters at half opacity: every letter must
// still read against what lies round it when the fields under it are full.
#ifdef KVORN_HAVE_ASSETGEN

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assetgen/canvas.h"
#include "assetgen/manifest.h"
#include "support/painted_cells.h"

namespace {

using assetgen::Canvas;
using assetgen::Rgba;

using AssetgenDialogContrast = PaintedCellsTest;

// Bold lettering of this size reads at a contrast ratio of 3:1 against its
// background, the least that large text is given.
constexpr double kReadableContrast = 3.0;

// Lists and the entry grid draw the glyphs not under a cursor at 128 / 255.
constexpr double kDimmed = 128.0 / 255.0;
constexpr double kPlain = 1.0;

// A glyph cell is 30 x 42; names are spelt 20 apart in lines 32 apart, so a
// letter's share of its line is the 20 x 32 box in the middle of its cell.
constexpr int kCellW = 30, kCellH = 42, kStepW = 20, kLineH = 32;
constexpr int kBoxX = (kCellW - kStepW) / 2, kBoxY = (kCellH - kLineH) / 2;

// Relative luminance 0..1 of an sRGB colour, as contrast ratios take it.
double luminance(Rgba c) {
  const auto linear = [](uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(double lighter, double darker) { return (lighter + 0.05) / (darker + 0.05); }

// The stand-in backdrop with a card in every 42-pixel square of the screen,
// suits and numbers in turn, the squares starting at (dx, dy): the two full
// fields and queues of a finished match, spread under the whole dialog.
Canvas full_field(int dx, int dy) {
  Canvas screen(800, 600);
  asset("Data/Stage1and9.jpg").paint(screen, 0, "");
  std::vector<Canvas> suits;
  for (const char* path : {"Data/type1.png", "Data/type2.png", "Data/type3.png", "Data/type4.png"})
    suits.push_back(paint_cells(asset(path))[0]);
  const std::vector<Canvas> numbers = paint_cells(asset("Data/CardNumber.png"));
  int n = 0;
  for (int y = dy - 42; y < screen.height(); y += 42)
    for (int x = dx - 42; x < screen.width(); x += 42, ++n) {
      screen.blit(suits[n % 4], x, y);
      screen.blit(numbers[n % 13], x, y);
    }
  return screen;
}

struct PlacedGlyph {
  int32_t code;
  int x, y;
  double opacity;
};

// Glyphs read together: a name, a date, a header word, a row of the grid.
struct Line {
  std::string what;
  std::vector<PlacedGlyph> glyphs;
};

// Glyphs 20 apart from x, as names and dates are spelt.
Line spelt(std::string what, const std::vector<int32_t>& codes, int x, int y, double opacity) {
  Line line{std::move(what), {}};
  for (const int32_t code : codes) {
    line.glyphs.push_back({code, x, y, opacity});
    x += kStepW;
  }
  return line;
}

constexpr int32_t kSlash = 74, kNeverEntered = 75, kBlank = 76, kEnd = 79;
// A name with a blank in it and a slot's date (26/12/15), as a slot line shows them.
const std::vector<int32_t> kName{50, 31, 24, 27, 23, kBlank, 2, 6};
const std::vector<int32_t> kDate{2, 6, kSlash, 1, 2, kSlash, 1, 5};
const std::vector<int32_t> kUnwrittenName(8, kNeverEntered);
const std::vector<int32_t> kUnwrittenDate{0, 0, kSlash, 0, 0, kSlash, 0, 0};

// The save dialog's slot list: its header, then fifteen slot lines from y 75,
// 32 apart (names from x 50, dates from x 250), the line under the cursor
// plain; written and unwritten slots in turn.
std::vector<Line> save_list(int cursor_row) {
  std::vector<Line> lines{spelt("header", {57, 14, 25, 21, 10, 34}, 290, 0, kPlain),
                          spelt("header", {58, 10, 31, 14}, 430, 0, kPlain)};
  for (int row = 0; row < 15; ++row) {
    const double opacity = row == cursor_row ? kPlain : kDimmed;
    const int y = 75 + 32 * row;
    const std::string slot = "slot " + std::to_string(row);
    lines.push_back(spelt(slot + " name", row % 2 ? kName : kUnwrittenName, 50, y, opacity));
    lines.push_back(spelt(slot + " date", row % 2 ? kDate : kUnwrittenDate, 250, y, opacity));
  }
  return lines;
}

// The name entry: the name being entered at y 75 (the glyph at the name
// cursor plain), the slot's date, and the grid of all 80 glyphs, 30 apart
// from x 250, its rows 42 apart from y 200 with the digits below at y 494
// (the glyph under the grid cursor plain).
std::vector<Line> name_entry(int name_cursor, int32_t glyph_cursor) {
  Line name = spelt("name", kName, 50, 75, kDimmed);
  name.glyphs[name_cursor].opacity = kPlain;
  std::vector<Line> lines{name, spelt("date", kDate, 250, 75, kDimmed)};
  for (int row = 0; row < 8; ++row) {
    Line keys{"grid row " + std::to_string(row), {}};
    for (int column = 0; column < 10; ++column) {
      const int32_t code = row * 10 + column;
      keys.glyphs.push_back(
          {code, 250 + 30 * column, row == 0 ? 494 : 158 + 42 * row, code == glyph_cursor ? kPlain : kDimmed});
    }
    lines.push_back(keys);
  }
  return lines;
}

// Mean luminance of a line's ink, and of the rest of its letters' boxes two
// or more pixels away from any ink, on the screen with the dialog drawn.
struct LineLight {
  double ink = 0, around = 0;
  int inked = 0, rest = 0;
};

void measure(LineLight& light, const Canvas& screen, const Canvas& cell, int x, int y) {
  const auto is_ink = [&](int cx, int cy) {
    const Rgba p = cell.pixel(cx, cy);
    return p.a == 255 && luminance(p) >= 0.5;
  };
  const auto near_ink = [&](int cx, int cy) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (is_ink(cx + dx, cy + dy)) return true;
    return false;
  };
  bool any = false;
  for (int cy = 0; cy < kCellH && !any; ++cy)
    for (int cx = 0; cx < kCellW && !any; ++cx) any = is_ink(cx, cy);
  if (!any) return;  // a blank: nothing to read
  for (int cy = kBoxY; cy < kBoxY + kLineH; ++cy)
    for (int cx = kBoxX; cx < kBoxX + kStepW; ++cx) {
      const double l = luminance(screen.pixel(x + cx, y + cy));
      if (is_ink(cx, cy)) {
        light.ink += l;
        ++light.inked;
      } else if (!near_ink(cx, cy)) {
        light.around += l;
        ++light.rest;
      }
    }
}

struct Dialog {
  const char* what;
  std::vector<Line> lines;
};

// Where the cards lie under a line is a matter of the match: the contrast is
// taken over the cards shifted by a third of a card at a time, both ways.
constexpr int kFieldShifts[] = {0, 14, 28};

TEST_F(AssetgenDialogContrast, EveryLineOfTheDialogsReadsOverAFullField) {
  ASSERT_TRUE(fonts_);
  const std::vector<Canvas> cells = paint_cells(asset("Data/Alpha.png"));
  ASSERT_EQ(cells.size(), 80u);
  const Dialog dialogs[] = {
      {"slot list, cursor on the first slot", save_list(0)},
      {"slot list, cursor on the last slot", save_list(14)},
      {"name entry, cursor on END", name_entry(5, kEnd)},
      {"name entry, cursor on a letter", name_entry(0, 33)},
  };
  std::vector<Canvas> fields;
  for (const int dy : kFieldShifts)
    for (const int dx : kFieldShifts) fields.push_back(full_field(dx, dy));
  for (const Dialog& dialog : dialogs) {
    std::vector<LineLight> lights(dialog.lines.size());
    for (const Canvas& field : fields) {
      Canvas screen = field;
      for (const Line& line : dialog.lines)
        for (const PlacedGlyph& g : line.glyphs)
          for (int cy = 0; cy < kCellH; ++cy)
            for (int cx = 0; cx < kCellW; ++cx)
              screen.blend_pixel(g.x + cx, g.y + cy, cells[g.code].pixel(cx, cy), g.opacity);
      for (size_t i = 0; i < dialog.lines.size(); ++i)
        for (const PlacedGlyph& g : dialog.lines[i].glyphs) measure(lights[i], screen, cells[g.code], g.x, g.y);
    }
    for (size_t i = 0; i < dialog.lines.size(); ++i) {
      const LineLight& light = lights[i];
      const std::string& what = dialog.lines[i].what;
      ASSERT_GT(light.inked, 0) << dialog.what << ", " << what;
      ASSERT_GT(light.rest, 0) << dialog.what << ", " << what;
      const double ink = light.ink / light.inked, around = light.around / light.rest;
      const double ratio = contrast(std::max(ink, around), std::min(ink, around));
      EXPECT_GE(ratio, kReadableContrast) << dialog.what << ", " << what;
    }
  }
}

}  // namespace

#endif  // KVORN_HAVE_ASSETGEN
