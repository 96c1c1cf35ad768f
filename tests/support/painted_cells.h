// The stand-in pictures painted in memory, cell by cell, the way the
// generator paints them: tests read their pixels without writing files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assetgen/canvas.h"
#include "assetgen/manifest.h"

// The manifest's entry of a file; a test fails when there is none.
inline const assetgen::AssetSpec& asset(const std::string& path) {
  const assetgen::AssetSpec* const spec = assetgen::find_asset(path);
  EXPECT_NE(spec, nullptr) << path;
  static const assetgen::AssetSpec kNone{};
  return spec != nullptr ? *spec : kNone;
}

inline std::vector<assetgen::Canvas> paint_cells(const assetgen::AssetSpec& spec) {
  std::vector<assetgen::Canvas> cells;
  for (int cell = 0; cell < spec.count; ++cell) {
    assetgen::Canvas c(spec.cell_w, spec.cell_h);
    spec.paint(c, cell, spec.labels.empty() ? std::string() : spec.labels[cell]);
    cells.push_back(std::move(c));
  }
  return cells;
}

inline bool same_pixel(assetgen::Rgba a, assetgen::Rgba b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

inline bool same_picture(const assetgen::Canvas& a, const assetgen::Canvas& b) {
  return a.width() == b.width() && a.height() == b.height() && a.bytes() == b.bytes();
}

// Text is drawn with the generator's fonts, started once per suite.
class PaintedCellsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fonts_ = assetgen::start_fonts(); }
  static void TearDownTestSuite() {
    if (fonts_) assetgen::stop_fonts();
  }
  static inline bool fonts_ = false;
};
