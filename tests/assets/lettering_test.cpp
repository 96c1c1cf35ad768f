// Lettering that the game shows one cell at a time, or cell beside cell, must
// read as one lettering: the same letter height across a sheet of keys, the
// same text size across lines shown in turn at one place.
#ifdef KVORN_HAVE_ASSETGEN

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assetgen/canvas.h"
#include "assetgen/manifest.h"
#include "shell/replay_store.h"
#include "support/painted_cells.h"

namespace {

using assetgen::AssetSpec;
using assetgen::Canvas;
using assetgen::Rgba;

using AssetgenLettering = PaintedCellsTest;

// The white ink of a letter; the outline round it and the keys are dark.
bool white_ink(Rgba p) { return p.a >= 128 && p.r >= 150 && p.g >= 150 && p.b >= 150; }

// The first and last rows of white ink within columns [x0, x1), or {-1, -1}.
std::pair<int, int> ink_rows(const Canvas& c, int x0, int x1) {
  int top = -1, bottom = -1;
  for (int y = 0; y < c.height(); ++y)
    for (int x = x0; x < x1; ++x)
      if (white_ink(c.pixel(x, y))) {
        if (top < 0) top = y;
        bottom = y;
      }
  return {top, bottom};
}

// The columns of the first letter: from the first column of white ink to the
// next column without any.
std::pair<int, int> first_letter_columns(const Canvas& c) {
  int x0 = 0;
  while (x0 < c.width() && ink_rows(c, x0, x0 + 1).first < 0) ++x0;
  int x1 = x0;
  while (x1 < c.width() && ink_rows(c, x1, x1 + 1).first >= 0) ++x1;
  return {x0, x1};
}

// Capitals that sit flat on the baseline and reach the cap height flat: in
// one font at one size they share their first and last rows of ink.
constexpr const char* kFlatCapitals = "BDEFHIKLMNRXZ";

struct KeySheet {
  const char* path;
  int first_capital;  // the cell of A; the capitals follow in order
};
constexpr KeySheet kKeySheets[] = {
    {"Data/Alpha.png", 40},      // name entry, ranking and replay names
    {"Data/sp_number.png", 10},  // scores, chain counter
};

TEST_F(AssetgenLettering, WideAndNarrowCapitalsOfAKeySheetStandOneHeight) {
  ASSERT_TRUE(fonts_);
  for (const KeySheet& sheet : kKeySheets) {
    const AssetSpec& spec = asset(sheet.path);
    const std::vector<Canvas> cells = paint_cells(spec);
    const std::pair<int, int> first = ink_rows(cells[sheet.first_capital + ('H' - 'A')], 0, spec.cell_w);
    ASSERT_GE(first.first, 0) << sheet.path;
    for (const char* letter = kFlatCapitals; *letter; ++letter) {
      const Canvas& cell = cells[sheet.first_capital + (*letter - 'A')];
      EXPECT_EQ(ink_rows(cell, 0, spec.cell_w), first) << sheet.path << ": " << *letter << " against H";
    }
  }
}

// Every cell of the name sheet shows letters of the generator's font (never
// the box it draws for one it lacks) or nothing at all: the blank that a
// name stores for an empty place draws nothing, and so do the cells made to
// look like it, so a blank name is blank in the replay list and the ranking
// rather than a row of boxes.
TEST_F(AssetgenLettering, NameGlyphsAreLettersOfTheFontOrNothing) {
  ASSERT_TRUE(fonts_);
  const AssetSpec& spec = asset("Data/Alpha.png");
  const std::vector<Canvas> cells = paint_cells(spec);
  ASSERT_EQ(cells.size(), 80u);
  const auto inked = [](const Canvas& c) {
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) n += c.pixel(x, y).a ? 1 : 0;
    return n;
  };
  for (size_t code = 0; code < cells.size(); ++code) {
    const std::string& label = spec.labels[code];
    if (label.empty()) {
      EXPECT_EQ(inked(cells[code]), 0) << "glyph " << code << " shows a mark where it stands for nothing";
    } else {
      EXPECT_TRUE(assetgen::font_has_glyphs(label, true)) << "glyph " << code << ": \"" << label << "\"";
      EXPECT_GT(inked(cells[code]), 0) << "glyph " << code << ": \"" << label << "\"";
    }
  }
  EXPECT_EQ(inked(cells[kNameGlyphBlank]), 0);
}

// The replay list stands its name lines 32 apart and the keys are drawn at
// half opacity: keys taller than that would overlap their neighbours.
TEST_F(AssetgenLettering, NameKeysFitTheReplayListsLinePitch) {
  ASSERT_TRUE(fonts_);
  const std::vector<Canvas> cells = paint_cells(asset("Data/Alpha.png"));
  for (size_t glyph = 0; glyph < cells.size(); ++glyph) {
    int top = -1, bottom = -1;
    for (int y = 0; y < cells[glyph].height(); ++y)
      for (int x = 0; x < cells[glyph].width(); ++x)
        if (cells[glyph].pixel(x, y).a) {
          if (top < 0) top = y;
          bottom = y;
        }
    EXPECT_LE(bottom - top + 1, 32) << "glyph " << glyph;
  }
}

// Help lines the title and the options show one at a time under a moving
// cursor: one text size, so the tallest letters of every line start on one
// row (each line holds a letter with an ascender).
constexpr const char* kHelpSheets[] = {"Data3/title_exp.png", "Data/title_exp.png", "Data/config_exp.png"};

TEST_F(AssetgenLettering, HelpLinesShownInTurnShareOneSize) {
  ASSERT_TRUE(fonts_);
  for (const char* path : kHelpSheets) {
    const AssetSpec& spec = asset(path);
    const std::vector<Canvas> cells = paint_cells(spec);
    const int top = ink_rows(cells[0], 0, spec.cell_w).first;
    ASSERT_GE(top, 0) << path;
    for (size_t cell = 1; cell < cells.size(); ++cell)
      EXPECT_EQ(ink_rows(cells[cell], 0, spec.cell_w).first, top) << path << ": \"" << spec.labels[cell] << "\"";
  }
}

// The stage bonus tally stacks its lines into one panel: below the heading
// every line that opens with a flat capital starts it on the same rows.
TEST_F(AssetgenLettering, StageBonusLinesShareOneSize) {
  ASSERT_TRUE(fonts_);
  std::pair<int, int> rows{-1, -1};
  std::string first_label;
  for (const char* path : {"Data3/bonus.png", "Data/bonus.png", "Data/bonus2.png"}) {
    const AssetSpec& spec = asset(path);
    const std::vector<Canvas> cells = paint_cells(spec);
    for (size_t cell = 0; cell < cells.size(); ++cell) {
      const std::string& label = spec.labels[cell];
      if (label.empty() || label.starts_with("STAGE") || std::string("TNLRFEHP").find(label[0]) == std::string::npos)
        continue;
      const auto [x0, x1] = first_letter_columns(cells[cell]);
      const std::pair<int, int> letter = ink_rows(cells[cell], x0, x1);
      if (first_label.empty()) {
        rows = letter;
        first_label = label;
      }
      EXPECT_EQ(letter, rows) << path << ": \"" << label << "\" against \"" << first_label << "\"";
    }
  }
  EXPECT_FALSE(first_label.empty());
}

// A hand's banner shows the chain label 20 rows below the hand's name, both
// from one sheet (the label is its cell 17), and the count's 16 x 32 digits
// from (104, 35): the label's letters meet neither.
TEST_F(AssetgenLettering, ChainLabelClearsTheHandNameAndTheCount) {
  ASSERT_TRUE(fonts_);
  constexpr int kChainLabel = 17;
  constexpr int kLabelDrop = 20;
  const std::vector<Canvas> cells = paint_cells(asset("Data/pointtable.png"));
  ASSERT_EQ(cells.size(), 18u);
  const Canvas& label = cells[kChainLabel];
  for (int hand = 0; hand < kChainLabel; ++hand) {
    int met = 0;
    for (int y = kLabelDrop; y < label.height(); ++y)
      for (int x = 0; x < label.width(); ++x)
        met += cells[hand].pixel(x, y).a && label.pixel(x, y - kLabelDrop).a ? 1 : 0;
    EXPECT_EQ(met, 0) << "hand " << hand;
  }
  int under_digits = 0;
  for (int y = 35 - kLabelDrop; y < label.height(); ++y)
    for (int x = 104; x < label.width(); ++x) under_digits += label.pixel(x, y).a ? 1 : 0;
  EXPECT_EQ(under_digits, 0);
}

// The cut-in stripes scroll by as copies 800 apart: the picture repeats
// within itself with a period dividing 800, so no name is cut at the seam.
TEST_F(AssetgenLettering, CutInStripesRepeatAcrossTheirSeam) {
  ASSERT_TRUE(fonts_);
  for (const AssetSpec& spec : assetgen::asset_manifest()) {
    if (!spec.path.ends_with("_GSCA.png")) continue;
    const Canvas stripe = paint_cells(spec)[0];
    const auto same_column = [&](int x, int other) {
      for (int y = 0; y < stripe.height(); ++y)
        if (!same_pixel(stripe.pixel(x, y), stripe.pixel(other % stripe.width(), y))) return false;
      return true;
    };
    int period = 0;
    for (int p = 1; p < stripe.width() && period == 0; ++p) {
      if (stripe.width() % p != 0) continue;
      bool repeats = true;
      for (int x = 0; x < stripe.width() && repeats; ++x) repeats = same_column(x, x + p);
      if (repeats) period = p;
    }
    EXPECT_GT(period, 0) << spec.path << " is cut where one copy meets the next";
    // Two copies of the name at least, or the period is just the whole width.
    EXPECT_LE(period, stripe.width() / 2) << spec.path;
  }
}

}  // namespace

#endif  // KVORN_HAVE_ASSETGEN
