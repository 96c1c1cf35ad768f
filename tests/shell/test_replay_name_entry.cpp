// The replay name entry: its glyph grid, its keys and its drawing.
#include <gtest/gtest.h>

#include <vector>

#include "test_replay_fixtures.h"
#include "test_replay_menu_fixture.h"

namespace {

using namespace replay_fixture;
using namespace replay_menu_fixture;

// ---- The name entry's grid -------------------------------------------------

struct GridMove {
  // One grid case: the glyph the cursor starts on, the move, and the glyph it must end on, with
  // glyphs numbered row * 10 + column.
  int32_t from;
  GlyphMove move;
  int32_t to;
};

// Rows 3 and 6 hold only columns 0 to 5 and 76 is a blank, so a vertical move skips to the next
// row that has its column; for example Up from 6 wraps to 76, skips it and row 6, and lands on 56.
TEST(ReplayNameGrid, MovesPassOverTheHolesAndWrap) {
  const GridMove cases[] = {
      {0, GlyphMove::Up, 70},     // row 0 up wraps to row 7
      {6, GlyphMove::Up, 56},     // past the blank at 76 and the short row 6
      {56, GlyphMove::Down, 6},   // down into row 7 at column 6 goes on to row 0
      {27, GlyphMove::Down, 47},  // over the short row 3
      {47, GlyphMove::Up, 27},
      {57, GlyphMove::Down, 77},  // over the short row 6
      {77, GlyphMove::Up, 57},
      {35, GlyphMove::Down, 45},  // column 5 is in the short rows
      {45, GlyphMove::Up, 35},
      {30, GlyphMove::Left, 35},  // a short row wraps to its column 5
      {60, GlyphMove::Left, 65},
      {35, GlyphMove::Right, 30},  // and back round to its first glyph
      {65, GlyphMove::Right, 60},
      {77, GlyphMove::Left, 75},  // the blank is never a cursor position
      {75, GlyphMove::Right, 77},
      {0, GlyphMove::Left, 9},
      {9, GlyphMove::Right, 0},
      {79, GlyphMove::Down, 9},
      {9, GlyphMove::Up, 79},
      {78, GlyphMove::Up, 58},
      {12, GlyphMove::Down, 22},
  };
  // On failure the start glyph and the move's number identify the case.
  for (const GridMove& c : cases)
    EXPECT_EQ(move_glyph_cursor(c.from, c.move), c.to) << c.from << " move " << static_cast<int>(c.move);
}

// All 80 glyphs in all four directions, 320 moves, must land inside 0..79, off 76 and off columns
// 6 to 9 of rows 3 and 6.
TEST(ReplayNameGrid, NoMoveEverLandsOnAHole) {
  for (int32_t g = 0; g < 80; ++g) {
    for (const GlyphMove m : {GlyphMove::Up, GlyphMove::Down, GlyphMove::Left, GlyphMove::Right}) {
      const int32_t to = move_glyph_cursor(g, m);
      ASSERT_GE(to, 0);
      ASSERT_LT(to, 80);
      EXPECT_NE(to, 76);
      const int32_t row = to / 10, column = to % 10;
      EXPECT_FALSE((row == 3 || row == 6) && column >= 6) << g << " -> " << to;
    }
  }
}

// ---- The name entry ---------------------------------------------------------

class NameEntryTest : public ReplayMenuTest {
 protected:
  // Each test starts from slot 4 freshly captured from a recorded versus match, in the state the
  // next test checks.
  void SetUp() override {
    ReplayMenuTest::SetUp();
    make_menu_game();
    record_versus_match();
    capture_stage_into_replay(slot(4));
  }
};

TEST_F(NameEntryTest, CaptureLeavesABlankNameWithTheCursorOnEnd) {
  ReplaySlot& s = slot(4);
  // A captured name is eight blanks, with the grid cursor on 79 and 30 frames of input delay.
  for (const int32_t g : s.name) EXPECT_EQ(g, 76);
  EXPECT_EQ(s.name_cursor, 0);
  EXPECT_EQ(s.glyph_cursor, 79);
  EXPECT_EQ(s.input_delay, 30);
  EXPECT_EQ(s.stage_cursor, 1);
}

TEST_F(NameEntryTest, FirstActionComesOnTheThirtyFirstFrameAndMovesRepeatEveryEleven) {
  ReplaySlot& s = slot(4);
  // The 30 frames of delay swallow the held Up; the 31st acts.
  for (int f = 1; f <= 30; ++f) {
    name_frame(s, kPadUp);
    ASSERT_EQ(s.glyph_cursor, 79) << f;
  }
  name_frame(s, kPadUp);
  // Up from 79 skips row 6, which has no column 9, to 59, and the delay becomes 10.
  EXPECT_EQ(s.glyph_cursor, 59);
  EXPECT_EQ(s.input_delay, 10);
  for (int f = 1; f <= 10; ++f) name_frame(s, kPadUp);
  EXPECT_EQ(s.glyph_cursor, 59);
  name_frame(s, kPadUp);
  EXPECT_EQ(s.glyph_cursor, 49);
}

// Each decided glyph goes at name_cursor and advances it; the space 77 is stored as the blank 76.
TEST_F(NameEntryTest, TypingDeletingAndSpacing) {
  ReplaySlot& s = slot(4);
  s.glyph_cursor = 40;  // A
  EXPECT_FALSE(name_press(s, kPadDecide));
  EXPECT_EQ(sounds(), std::vector<int>{7});
  EXPECT_EQ(s.input_delay, 20);
  s.glyph_cursor = 11;  // b
  EXPECT_FALSE(name_press(s, kPadDecide));
  s.glyph_cursor = 77;  // space
  EXPECT_FALSE(name_press(s, kPadDecide));
  s.glyph_cursor = 3;
  EXPECT_FALSE(name_press(s, kPadDecide));
  EXPECT_EQ(s.name_cursor, 4);
  EXPECT_EQ(std::vector<int32_t>(s.name, s.name + 8), (std::vector<int32_t>{40, 11, 76, 3, 76, 76, 76, 76}));
  // Decide on 78 steps the name cursor back and blanks that place.
  s.glyph_cursor = 78;  // delete
  EXPECT_FALSE(name_press(s, kPadDecide));
  EXPECT_EQ(s.name_cursor, 3);
  EXPECT_EQ(s.name[3], 76);
  // Cancel does the same with sound 6 and leaves the grid cursor where it was.
  EXPECT_FALSE(name_press(s, kPadCancel));
  EXPECT_EQ(sounds(), std::vector<int>{6});
  EXPECT_EQ(s.name_cursor, 2);
  EXPECT_EQ(s.name[2], 76);
  EXPECT_EQ(s.glyph_cursor, 78);  // Cancel leaves the grid cursor
  // Pause puts the grid cursor on 79 and leaves the delay at 20.
  EXPECT_FALSE(name_press(s, kPadPause));
  EXPECT_EQ(s.glyph_cursor, 79);
  EXPECT_TRUE(s.input_delay == 20);
  // Decide on 79 ends the entry: it returns true and leaves one stage with the stage cursor back
  // at 0.
  EXPECT_TRUE(name_press(s, kPadDecide));
  EXPECT_EQ(s.stage_count, 1);
  EXPECT_EQ(s.stage_cursor, 0);
  EXPECT_EQ(std::vector<int32_t>(s.name, s.name + 8), (std::vector<int32_t>{40, 11, 76, 76, 76, 76, 76, 76}));
}

// At the first place there is nothing to delete, so neither key moves the cursor or writes.
TEST_F(NameEntryTest, DeleteAndCancelAtTheFirstPlaceStayThere) {
  ReplaySlot& s = slot(4);
  s.glyph_cursor = 78;
  name_press(s, kPadDecide);
  EXPECT_EQ(s.name_cursor, 0);
  name_press(s, kPadCancel);
  EXPECT_EQ(s.name_cursor, 0);
  for (const int32_t g : s.name) EXPECT_EQ(g, 76);
}

// Once eight glyphs fill the name, the next acting frame puts the grid cursor on 79 whatever key
// was held; after Cancel frees a place, Left from 79 moves normally to 78.
TEST_F(NameEntryTest, AFullNameKeepsTheCursorOnEndUntilCancelFreesIt) {
  ReplaySlot& s = slot(4);
  for (int i = 0; i < 8; ++i) {
    s.glyph_cursor = 40 + i;
    name_press(s, kPadDecide);
  }
  EXPECT_EQ(s.name_cursor, 8);
  EXPECT_EQ(s.glyph_cursor, 47);  // the last decided glyph, until the next acting frame
  name_press(s, kPadLeft);
  EXPECT_EQ(s.glyph_cursor, 79);
  name_press(s, kPadCancel);
  EXPECT_EQ(s.name_cursor, 7);
  EXPECT_EQ(s.name[7], 76);
  name_press(s, kPadLeft);
  EXPECT_EQ(s.glyph_cursor, 78);
}

// In one frame Decide types glyph 12 with sound 7, then Cancel removes it with sound 6.
TEST_F(NameEntryTest, DecideAndCancelTogetherBothAct) {
  ReplaySlot& s = slot(4);
  s.glyph_cursor = 12;
  name_press(s, kPadDecide | kPadCancel);
  EXPECT_EQ(sounds(), (std::vector<int>{7, 6}));
  EXPECT_EQ(s.name_cursor, 0);
  EXPECT_EQ(s.name[0], 76);
}

// Ending at once still saves a single stage, with the name all blanks.
TEST_F(NameEntryTest, EndAtOnceSavesABlankName) {
  ReplaySlot& s = slot(4);
  EXPECT_TRUE(name_press(s, kPadDecide));
  for (const int32_t g : s.name) EXPECT_EQ(g, 76);
  EXPECT_EQ(s.stage_count, 1);
}

TEST_F(NameEntryTest, DrawsNameDateAndGrid) {
  ReplaySlot& s = slot(4);
  s.year = 2031;
  s.month = 4;
  s.day = 9;
  s.name[0] = 40;
  s.name_cursor = 1;
  s.glyph_cursor = 33;
  headless::ClearLog();
  name_frame(s);
  // Name glyphs sit 20 apart from x 50 on y 75; the blank at the name cursor is drawn too.
  EXPECT_TRUE(drew(kGlyphHandle + 40, 50, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 76, 70, 75));
  // 31/04/09
  EXPECT_TRUE(drew(kGlyphHandle + 3, 250, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 1, 270, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 74, 290, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 0, 310, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 4, 330, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 74, 350, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 9, 390, 75));
  // Rows 1..7 from y 200 down, the digits below them at y 494.
  EXPECT_TRUE(drew(kGlyphHandle + 33, 340, 284));
  EXPECT_TRUE(drew(kGlyphHandle + 10, 250, 200));
  EXPECT_TRUE(drew(kGlyphHandle + 79, 520, 452));
  EXPECT_TRUE(drew(kGlyphHandle + 0, 250, 494));
  EXPECT_TRUE(drew(kGlyphHandle + 9, 520, 494));
  // With draw_frame off the frame still runs but draws no glyph.
  game->draw_frame = false;
  headless::ClearLog();
  name_frame(s);
  EXPECT_EQ(draws_of(kGlyphHandle + 33), 0);
}

}  // namespace
