#ifdef KVORN_HAVE_ASSETGEN

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assetgen/art.h"
#include "assetgen/canvas.h"
#include "assetgen/manifest.h"
#include "support/painted_cells.h"

namespace {

using assetgen::AssetSpec;
using assetgen::Canvas;

using AssetgenMirroredPictures = PaintedCellsTest;

TEST_F(AssetgenMirroredPictures, ExactlyThePicturesTheGameFlipsAreMarked) {
  std::vector<std::string> marked;
  for (const AssetSpec& spec : assetgen::asset_manifest())
    if (spec.drawn_mirrored) marked.push_back(spec.path);
  // Three battle frames, 13 cut-in name bases, 5 stream bodies, 8 flares,
  // 14 face frames, 11 message bubbles and the message tail.
  EXPECT_EQ(marked.size(), 3u + 13 + 5 + 8 + 14 + 11 + 1);
  for (const char* path : {"Data/waku.png", "Data/next.png", "Data/ChargeBer.png", "Data/Hollin_SDodai.png",
                           "Data3/Zenth_SDodai.png", "Data/Lunde_004.png", "Data/Final8.png", "Data/Pesk_013.png",
                           "Data/Wembra_000.png", "Data/Wembra_010.png", "Data/CanonBullet.png"}) {
    const AssetSpec* const spec = assetgen::find_asset(path);
    ASSERT_NE(spec, nullptr) << path;
    EXPECT_TRUE(spec->drawn_mirrored) << path;
  }
  // Drawn the right way round on both sides: these keep their lettering.
  for (const char* path : {"Data/Hollin_Face.png", "Data/Hollin_SName.png", "Data/HollinStand.png"}) {
    const AssetSpec* const spec = assetgen::find_asset(path);
    ASSERT_NE(spec, nullptr) << path;
    EXPECT_FALSE(spec->drawn_mirrored) << path;
  }
}

TEST_F(AssetgenMirroredPictures, FlippedPicturesCarryNoLettering) {
  ASSERT_TRUE(fonts_);
  // The count sees lettering at all: the title has exactly one line of it.
  const AssetSpec* const title = assetgen::find_asset("Data/Title.png");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(paint_cells(*title).front().text_runs(), 1);
  int checked = 0;
  for (const AssetSpec& spec : assetgen::asset_manifest()) {
    if (!spec.drawn_mirrored) continue;
    const std::vector<Canvas> cells = paint_cells(spec);
    for (size_t cell = 0; cell < cells.size(); ++cell) {
      EXPECT_EQ(cells[cell].text_runs(), 0) << spec.path << " cell " << cell;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 55);
}

TEST_F(AssetgenMirroredPictures, FrameMarkersLookTheSameFlipped) {
  const AssetSpec* const spec = assetgen::find_asset("Data/waku.png");
  ASSERT_NE(spec, nullptr);
  const Canvas frame = paint_cells(*spec).front();
  for (const assetgen::MarkBox& box : assetgen::kFrameMarks) {
    int inked = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) {
        const int twin = 2 * box.x + box.w - 1 - x;
        ASSERT_TRUE(same_pixel(frame.pixel(x, y), frame.pixel(twin, y)))
            << "marker at " << box.x << "," << box.y << ": pixel " << x << "," << y;
        inked += frame.pixel(x, y).a ? 1 : 0;
      }
    // A marker, not an empty box: at least a fifth of the box is inked.
    EXPECT_GE(inked * 5, box.w * box.h) << "marker at " << box.x << "," << box.y;
  }
}

TEST_F(AssetgenMirroredPictures, FrameWindowsStayClear) {
  struct Window {
    const char* path;
    int x, y, w, h;
  };
  // The field, the queue head card, the queue column below it, and the gauge
  // between the queue column's borders.
  static constexpr Window kWindows[] = {{"Data/waku.png", 42, 42, 210, 504},
                                        {"Data/waku.png", 296, 42, 82, 76},
                                        {"Data/waku.png", 336, 118, 42, 356},
                                        {"Data/waku.png", 292, 477, 88, 71}};
  for (const Window& w : kWindows) {
    const AssetSpec* const spec = assetgen::find_asset(w.path);
    ASSERT_NE(spec, nullptr) << w.path;
    const Canvas picture = paint_cells(*spec).front();
    int inked = 0;
    for (int y = w.y; y < w.y + w.h; ++y)
      for (int x = w.x; x < w.x + w.w; ++x) inked += picture.pixel(x, y).a ? 1 : 0;
    EXPECT_EQ(inked, 0) << w.path << " window at " << w.x << "," << w.y;
  }
}

}  // namespace

#endif  // KVORN_HAVE_ASSETGEN
