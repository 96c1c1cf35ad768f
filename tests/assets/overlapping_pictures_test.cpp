// Where the game draws one picture over another, or past the screen's edge,
// the stand-in pictures leave those pixels clear, so no text is cut.
#ifdef KVORN_HAVE_ASSETGEN

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "assetgen/canvas.h"
#include "assetgen/manifest.h"
#include "shell/replay_menus.h"
#include "shell/replay_store.h"
#include "support/painted_cells.h"

namespace {

using assetgen::AssetSpec;
using assetgen::Canvas;

using AssetgenOverlappingPictures = PaintedCellsTest;

// Screen rectangle, right and bottom edges excluded.
struct Area {
  int x0, y0, x1, y1;
};
constexpr Area kPastRightEdge{800, 0, 1600, 600};

struct Overlap {
  const char* path;
  int x, y;       // where the game draws every cell of the picture
  int rows;       // rows of the cell it draws (a part of the picture), 0 for all
  Area covered;   // what lies over it, or the screen's edge
  const char* where;
};

// Cells and positions as the scenes draw them: explanations 250 x 100,
// name plates, handicap and charge pictures, the result scene's WIN and LOSE
// (260 wide at x 0 and 540, y 200) and stage bonus tallies (210 wide at x 42
// and 548, lines from y 42), the base edition's name column (210 x 50 cells
// at x 295 from y 45) and the full edition's grid (its first column at x 304).
constexpr Overlap kOverlaps[] = {
    {"Data3/NewCharaName.png", 40, 0, 0, {50, 50, 300, 150}, "pause: left name plate, first explanation"},
    {"Data3/NewCharaName.png", 440, 0, 0, {505, 50, 755, 150}, "pause: right name plate, first explanation"},
    {"Data3/NewCharaName.png", 7, 20, 0, {50, 70, 300, 170}, "select: left name plate, full spell list"},
    {"Data3/NewCharaName.png", 503, 20, 0, {505, 70, 755, 170}, "select: right name plate, full spell list"},
    {"Data/LName.png", 7, 20, 0, {295, 45, 505, 545}, "base select: left name plate, name column"},
    {"Data/LName.png", 7, 20, 0, {50, 70, 300, 170}, "base select: left name plate, full spell list"},
    {"Data/LName.png", 503, 20, 0, kPastRightEdge, "base select: right name plate, screen edge"},
    {"Data/HandicapLv.png", 0, 520, 0, {50, 450, 300, 550}, "pause: left handicap, last explanation"},
    {"Data/HandicapLv.png", 650, 520, 0, {505, 450, 755, 550}, "pause: right handicap, last explanation"},
    {"Data/HandicapLv.png", 650, 520, 0, kPastRightEdge, "pause: right handicap, screen edge"},
    {"Data/HandicapLv.png", 650, 500, 0, kPastRightEdge, "select: right player ready, screen edge"},
    {"Data/HandicapLv.png", 15, 390, 0, {40, 450, 340, 550}, "select: handicap level, its explanation"},
    {"Data/ChargeTypeSelect1.png", 15, 390, 0, {40, 450, 340, 550}, "select: charge type, its explanation"},
    {"Data/HandicapExp.png", 40, 450, 0, {295, 45, 505, 545}, "base select: handicap explanation, name column"},
    {"Data/ChargeTypeSetsumei.png", 40, 450, 0, {295, 45, 505, 545}, "base select: charge explanation, name column"},
    {"Data/HandicapExp.png", 525, 450, 0, kPastRightEdge, "select: right handicap explanation, screen edge"},
    {"Data/SpellExp.png", 75, 360, 30, {295, 45, 505, 545}, "base select: short spell list, name column"},
    {"Data/SpellExp.png", 50, 70, 0, {295, 45, 505, 545}, "base select: full spell list, name column"},
    {"Data3/SpellExp.png", 75, 360, 30, {304, 10, 368, 550}, "select: short spell list, grid"},
    {"Data3/ExSpellExp.png", 505, 50, 0, {505, 150, 755, 250}, "pause: boss card, the next explanation"},
    {"Data/SystemMenu.png", 200, 200, 0, {0, 200, 260, 320}, "continue prompt: left WIN or LOSE"},
    {"Data/SystemMenu.png", 200, 200, 0, {540, 200, 800, 320}, "continue prompt: right WIN or LOSE"},
    {"Data/SystemMenu.png", 200, 300, 0, {42, 42, 252, 600}, "versus menu: left stage bonus"},
    {"Data/SystemMenu.png", 200, 300, 0, {548, 42, 758, 600}, "versus menu: right stage bonus"},
    {"Data/SystemMenu2.png", 200, 200, 0, {42, 42, 252, 600}, "save dialog: left stage bonus"},
    {"Data/SystemMenu2.png", 200, 200, 0, {548, 42, 758, 600}, "save dialog: right stage bonus"},
    // A value's last digit ends at x + 170 of the tally; the boss display's
    // digits (16 x 32) stand at x 732 and 748, y 200 and 277.
    {"Data/WIN.png", 0, 200, 0, {42, 42, 212, 600}, "result: left WIN, stage bonus values"},
    {"Data/WIN.png", 540, 200, 0, {732, 200, 764, 232}, "Extra result: boss WIN, stage digits"},
    {"Data/WIN.png", 540, 200, 0, {732, 277, 764, 309}, "Extra result: boss WIN, seconds digits"},
    // The active spell list: names 42 apart at x 42 (547 on the right), each
    // line's seconds drawn at x 204..252 (709..757), 20 to 52 rows down.
    {"Data3/spell_name.png", 42, 84, 0, {204, 104, 252, 136}, "spell list: a name, its own seconds"},
    {"Data3/spell_name.png", 42, 126, 0, {204, 104, 252, 136}, "spell list: a name, the seconds above it"},
    {"Data/spell_name.png", 547, 84, 0, {709, 104, 757, 136}, "base spell list: a name, its own seconds"},
    {"Data/spell_name.png", 547, 126, 0, {709, 104, 757, 136}, "base spell list: a name, the seconds above it"},
    {"Data/spell_name2.png", 42, 84, 0, {204, 104, 252, 136}, "spell list: quick clear, its own seconds"},
    // The match intro: the caution strips (64 high, scrolled across at y 100
    // and 300) over the falling-cards banner and Ready (both at y 200), Ready
    // sliding in over the banner.
    {"Data/Rakka.png", 0, 200, 0, {0, 300, 800, 364}, "intro: falling-cards banner, lower caution strip"},
    {"Data/Ready.png", 0, 200, 0, {0, 300, 800, 364}, "intro: Ready, lower caution strip"},
    {"Data/Rakka.png", 0, 200, 0, {0, 250, 800, 300}, "intro: falling-cards banner, Ready over it"},
};

TEST_F(AssetgenOverlappingPictures, PicturesStayClearWhereTheGameDrawsOverThem) {
  ASSERT_TRUE(fonts_);
  for (const Overlap& o : kOverlaps) {
    const AssetSpec* const spec = assetgen::find_asset(o.path);
    ASSERT_NE(spec, nullptr) << o.path;
    const std::vector<Canvas> cells = paint_cells(*spec);
    const int rows = o.rows > 0 ? o.rows : spec->cell_h;
    int checked = 0;
    for (size_t cell = 0; cell < cells.size(); ++cell) {
      int inked = 0;
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < spec->cell_w; ++x) {
          const int sx = o.x + x, sy = o.y + y;
          if (sx < o.covered.x0 || sx >= o.covered.x1 || sy < o.covered.y0 || sy >= o.covered.y1) continue;
          ++checked;
          inked += cells[cell].pixel(x, y).a ? 1 : 0;
        }
      EXPECT_EQ(inked, 0) << o.where << ": " << o.path << " cell " << cell;
    }
    // Every case meets the picture; otherwise it would check nothing.
    EXPECT_GT(checked, 0) << o.where;
  }
}

// The entry grid draws all 80 glyphs, but the cursor stops only where the
// name entry lets it: the cells it never reaches look like the blank of a
// name, and every cell it reaches shows something else.
TEST_F(AssetgenOverlappingPictures, GridCellsTheCursorNeverReachesShowTheBlank) {
  ASSERT_TRUE(fonts_);
  std::set<int32_t> reached{kNameGlyphEnd};
  std::vector<int32_t> open{kNameGlyphEnd};
  while (!open.empty()) {
    const int32_t glyph = open.back();
    open.pop_back();
    for (const GlyphMove move : {GlyphMove::Up, GlyphMove::Down, GlyphMove::Left, GlyphMove::Right})
      if (reached.insert(move_glyph_cursor(glyph, move)).second) open.push_back(move_glyph_cursor(glyph, move));
  }
  // Rows 3 and 6 end at column 5, and the blank is not a key of the grid.
  EXPECT_EQ(reached.size(), 80u - 8 - 1);
  const AssetSpec* const spec = assetgen::find_asset("Data/Alpha.png");
  ASSERT_NE(spec, nullptr);
  const std::vector<Canvas> cells = paint_cells(*spec);
  const Canvas& blank = cells[kNameGlyphBlank];
  for (int32_t glyph = 0; glyph < 80; ++glyph) {
    if (reached.count(glyph))
      EXPECT_FALSE(same_picture(cells[glyph], blank)) << "glyph " << glyph << " looks blank";
    else
      EXPECT_TRUE(same_picture(cells[glyph], blank)) << "glyph " << glyph << " shows what cannot be chosen";
  }
}

}  // namespace

#endif  // KVORN_HAVE_ASSETGEN
