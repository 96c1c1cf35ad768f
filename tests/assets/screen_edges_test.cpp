// Pictures the game draws near the screen's edges keep their ink a few
// pixels inside it at every place and size they are drawn, so that no word
// runs off the screen and no plate seems cut by its edge.
#ifdef KVORN_HAVE_ASSETGEN

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assetgen/canvas.h"
#include "assetgen/manifest.h"
#include "battle/assets.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "support/painted_cells.h"
#include "support/test_battle.h"

namespace {

using assetgen::AssetSpec;
using assetgen::Canvas;

constexpr int kScreenW = 800, kScreenH = 600;
// A plate whose rim lies on the screen's last column reads as cut off there.
constexpr int kEdgeMargin = 4;

// A rectangle, right and bottom edges excluded.
struct Box {
  int x0, y0, x1, y1;
};

// The columns and rows of a picture that hold any ink.
Box ink_of(const Canvas& c) {
  Box ink{c.width(), c.height(), 0, 0};
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.pixel(x, y).a) {
        ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x + 1), std::max(ink.y1, y + 1)};
      }
  return ink;
}

// The screen pixels a w x h picture's ink can reach when drawn into the
// rectangle `to`: picture column c covers the rectangle's columns from
// c x W / w up to (c + 1) x W / w, rows alike.
Box drawn_ink(const Box& ink, int w, int h, const Box& to) {
  const int wide = to.x1 - to.x0, high = to.y1 - to.y0;
  return {to.x0 + ink.x0 * wide / w, to.y0 + ink.y0 * high / h, to.x0 + (ink.x1 * wide + w - 1) / w,
          to.y0 + (ink.y1 * high + h - 1) / h};
}

void expect_inside_the_screen(const Box& d, const std::string& what) {
  EXPECT_GE(d.x0, kEdgeMargin) << what;
  EXPECT_LE(d.x1, kScreenW - kEdgeMargin) << what;
  EXPECT_GE(d.y0, kEdgeMargin) << what;
  EXPECT_LE(d.y1, kScreenH - kEdgeMargin) << what;
}

using AssetgenScreenEdges = PaintedCellsTest;

// The result scene draws WIN or LOSE for player 0 at (0, 200) and for
// player 1 at (540, 200), as they are.
struct Placement {
  const char* path;
  int x, y;
  const char* where;
};
constexpr Placement kPlates[] = {
    {"Data/WIN.png", 0, 200, "result: left WIN"},
    {"Data/WIN.png", 540, 200, "result: right WIN"},
    {"Data/LOSE.png", 0, 200, "result: left LOSE"},
    {"Data/LOSE.png", 540, 200, "result: right LOSE"},
};

TEST_F(AssetgenScreenEdges, ResultPlatesStayInsideTheScreen) {
  ASSERT_TRUE(fonts_);
  for (const Placement& p : kPlates) {
    const AssetSpec& spec = asset(p.path);
    const Canvas picture = paint_cells(spec)[0];
    const Box drawn = drawn_ink(ink_of(picture), spec.cell_w, spec.cell_h,
                                {p.x, p.y, p.x + spec.cell_w, p.y + spec.cell_h});
    expect_inside_the_screen(drawn, p.where);
  }
}

// A hand's banner rises, then grows as it fades until it goes: drawn by the
// game's own effect ring, on both sides, from the lowest and the highest
// field row, with a chain count so that the chain label is drawn too.
TEST_F(AssetgenScreenEdges, HandBannersStayInsideTheScreenWhileTheyGrowAndFade) {
  ASSERT_TRUE(fonts_);
  const AssetSpec& spec = asset("Data/pointtable.png");
  const std::vector<Canvas> cells = paint_cells(spec);
  constexpr int32_t kHandleBase = 7100;
  SelectBackend(Backend::Headless);
  ASSERT_EQ(StartPlatform(), 0);
  {
    TestBattle game;
    for (int32_t cell = 0; cell < spec.count; ++cell)
      game.images[image_slot(game.edition, kPicHandNames)][cell] = kHandleBase + cell;
    game.draw_frame = true;
    int stretched = 0;
    for (int32_t hand = 0; hand <= kEffectHandBannerLast; ++hand)
      for (const int32_t side : {0, 1})
        for (const int32_t row : {0, 11}) {
          clear_visual_effects(game);
          const VisualEffect& banner = start_visual_effect(game, hand, side, 2, row);
          while (banner.active) {
            headless::ClearLog();
            update_and_draw_visual_effects(game);
            for (const headless::LogEntry& e : headless::Log()) {
              const int32_t cell = e.handle - kHandleBase;
              if (cell < 0 || cell >= spec.count) continue;
              const bool stretch = e.op == "DrawImageStretched";
              if (!stretch && e.op != "DrawImage") continue;
              stretched += stretch ? 1 : 0;
              const Box to = stretch ? Box{e.x, e.y, e.a, e.b} : Box{e.x, e.y, e.x + spec.cell_w, e.y + spec.cell_h};
              expect_inside_the_screen(drawn_ink(ink_of(cells[cell]), spec.cell_w, spec.cell_h, to),
                                       "hand " + std::to_string(hand) + ", side " + std::to_string(side) +
                                           ", row " + std::to_string(row) + ", age " +
                                           std::to_string(banner.age) + ": " + spec.labels[cell]);
            }
          }
        }
    // Every banner is drawn grown from age 30 until it goes after age 60.
    EXPECT_EQ(stretched, (kEffectHandBannerLast + 1) * 2 * 2 * 31);
  }
  StopPlatform();
}

}  // namespace

#endif  // KVORN_HAVE_ASSETGEN
