/*
 * Tests for draw_spell_effects, run on the headless backend so that every draw call lands in a log
 * the tests read back. SetUp puts a handle from handle_of(slot, index) into every image slot, so
 * each logged handle names the picture that was drawn. add_effect appends spell slots to a
 * player's effect list. Each test then draws and checks ops, handles and coordinates in the log,
 * or reads a pixel back. The log is cleared between steps, so each check sees only the calls from
 * the last draw.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "battle/card.h"
#include "battle/draw/battle_draw.h"
#include "battle/player.h"
#include "battle/spells/spell_families.h"
#include "battle/spells/spell_slot.h"
#include "platform/platform.h"
#include "draw_log.h"
#include "painted_picture.h"
#include "support/temp_dir.h"
#include "support/test_battle.h"

namespace {

using draw_log::drew;
using draw_log::handle_of;
using draw_log::stretched;

class SpellDrawTest : public ::testing::Test {
 protected:
  // edition_ is kept by reference, so the edition passed in (kFullEdition by default, or
  // kBaseEdition) must outlive the fixture.
  explicit SpellDrawTest(const Edition& edition = kFullEdition) : edition_(edition) {}

  void SetUp() override {
    // The headless backend is chosen before StartPlatform, so the platform starts on it and
    // headless::Log records the calls.
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
    game = std::make_unique<TestBattle>(edition_);
    // With draw_frame false, draw_spell_effects draws nothing, as the first test checks.
    game->draw_frame = true;
    // Every slot gets a distinct handle, so an image the code under test picks by slot and index
    // shows up in the log as that pair.
    for (int s = 0; s < 200; ++s)
      for (int i = 0; i < 100; ++i) game->images[s][i] = handle_of(s, i);
    game->image_counts[63] = 1;  // as the loader records it
    // Player k gets side k, and both effect lists start empty, so add_effect fills from index 0.
    for (int k = 0; k < 2; ++k) {
      player(k).side = k;
      player(k).effect_count = 0;
    }
    // Each test starts with an empty log.
    headless::ClearLog();
  }
  void TearDown() override {
    // The battle is released while the platform is still running, and only then is the platform
    // stopped.
    game.reset();
    StopPlatform();
  }
  Player& player(int k) { return game->players[k]; }

  // Appends at index effect_count and bumps the count; callers keep the count within
  // kEffectListSize. The returned reference points into the player's array, so tests can set
  // scratch fields before drawing.
  SpellSlot& add_effect(int k, int kind, int age, int frames_left) {
    Player& p = player(k);
    SpellSlot& entry = p.effect_list[p.effect_count++];
    construct_spell_slot(entry);
    entry.owner = &p;
    entry.kind = kind;
    entry.age = age;
    entry.frames_left = frames_left;
    return entry;
  }

  // Keeps the log's order, so the nth entry returned is the nth matching call; the orb test
  // compares positions index by index this way.
  std::vector<headless::LogEntry> calls(std::string_view op, int handle) const {
    std::vector<headless::LogEntry> out;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == op && e.handle == handle) out.push_back(e);
    return out;
  }
  // Counts entries of any op that use the handle.
  int count_handle(int handle) const {
    int n = 0;
    for (const headless::LogEntry& e : headless::Log()) n += e.handle == handle ? 1 : 0;
    return n;
  }

  std::unique_ptr<TestBattle> game;

 private:
  const Edition& edition_;
};

// ---- The effect list ---------------------------------------------------------------

TEST_F(SpellDrawTest, NothingIsDrawnOnUndrawnFrames) {
  add_effect(0, 12, 100, 200);
  game->draw_frame = false;
  draw_spell_effects(*game);
  EXPECT_TRUE(headless::Log().empty());
}

// 59999 frames / 60 = 999 seconds, so each of the three digits is 9. The name sits at (42, 84) and
// the digits at x 204, 220 and 236, 16 apart and 20 lower.
TEST_F(SpellDrawTest, ALongEffectShowsNineHundredNinetyNineSeconds) {
  add_effect(0, 5, 3, 59999);
  draw_spell_effects(*game);
  EXPECT_TRUE(drew("DrawImage", handle_of(75, 5), 42, 84));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 9), 204, 104));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 9), 220, 104));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 9), 236, 104));
}

// The right-hand list starts at x 547. Lines are 42 apart, so the third is at y 84 + 2 × 42 = 168
// and its digits at 188. With 59 frames the seconds are 0, so tens and units show 0 and nothing is
// drawn at the hundreds x, 709.
TEST_F(SpellDrawTest, UnderAMinuteShowsTwoZerosAndNoHundreds) {
  add_effect(1, 6, 3, 1000);
  add_effect(1, 7, 3, 1000);
  add_effect(1, 22, 3, 59);
  draw_spell_effects(*game);
  // Third line of the right-hand list.
  EXPECT_TRUE(drew("DrawImage", handle_of(75, 22), 547, 168));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 0), 725, 188));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 0), 741, 188));
  for (const headless::LogEntry& e : headless::Log()) EXPECT_FALSE(e.x == 709 && e.y == 188);
  // 1000 frames: 16 seconds, tens 1 and units 6.
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 1), 725, 104));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 6), 741, 104));
}

// The seconds go up at every full 60 frames; the hundreds show from 6000 on.
TEST_F(SpellDrawTest, SecondsDigitsTurnOverAtEveryFullMinuteOfFrames) {
  struct Case {
    int frames, hundreds, tens, units;  // hundreds -1: not drawn
  };
  // Traced: 599 / 60 = 9 gives 0 and 9; 5999 gives 99; 6000 gives 100, the first case with a
  // hundreds digit. A negative count is expected to show 0 0.
  for (const Case& c : {Case{0, -1, 0, 0}, Case{59, -1, 0, 0}, Case{60, -1, 0, 1}, Case{599, -1, 0, 9},
                        Case{600, -1, 1, 0}, Case{5999, -1, 9, 9}, Case{6000, 1, 0, 0}, Case{-5, -1, 0, 0}}) {
    SCOPED_TRACE(c.frames);
    headless::ClearLog();
    player(0).effect_count = 0;
    add_effect(0, 5, 3, c.frames);
    draw_spell_effects(*game);
    int at_hundreds = 0;
    // Counts entries of any op at the hundreds position, so a stray call there fails the check
    // too.
    for (const headless::LogEntry& e : headless::Log()) at_hundreds += e.x == 204 && e.y == 104 ? 1 : 0;
    EXPECT_EQ(at_hundreds, c.hundreds < 0 ? 0 : 1);
    if (c.hundreds >= 0) {
      EXPECT_TRUE(drew("DrawImage", handle_of(72, c.hundreds), 204, 104));
    }
    EXPECT_TRUE(drew("DrawImage", handle_of(72, c.tens), 220, 104));
    EXPECT_TRUE(drew("DrawImage", handle_of(72, c.units), 236, 104));
  }
}

// Player 1's effect is added first, yet player 0's list is expected first, each list in the order
// it was added.
TEST_F(SpellDrawTest, LeftListFirstThenRightListInListOrder) {
  add_effect(1, 2, 3, 600);
  add_effect(0, 1, 3, 600);
  add_effect(0, 3, 3, 600);
  draw_spell_effects(*game);
  std::vector<int> names;
  for (const headless::LogEntry& e : headless::Log())
    if (e.handle / 1000 == 100 + 75) names.push_back(e.handle % 1000);
  EXPECT_EQ(names, (std::vector<int>{1, 3, 2}));
}

TEST_F(SpellDrawTest, BossCardsHaveNoNamePictureSoOnlyTheirSecondsShow) {
  for (int i = 65; i < 82; ++i) game->images[75][i] = 0;  // the loader fills 0..64 and 82
  add_effect(0, 76, 3, 59999);
  draw_spell_effects(*game);
  EXPECT_TRUE(drew("DrawImage", 0, 42, 84));  // draws nothing
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 9), 236, 104));
}

// ---- Kinds with pictures of their own ------------------------------------------------

TEST_F(SpellDrawTest, HollinsUltimateDrawsTheCasterAndAGrowingEnergySquare) {
  // Cast by the right-hand player on the left: mirrored figure, centre 405.
  add_effect(0, 4, 5, 125);
  draw_spell_effects(*game);
  // The caster is the right-hand player, so the figure is mirrored. It is drawn at x 371 for a
  // centre of 405.
  EXPECT_TRUE(drew("DrawImageMirrored", handle_of(159, 0), 371, 429));
  // frames_left 125: m = 12, colour slot 63 + 12 % 7.
  EXPECT_TRUE(stretched(handle_of(68, 0), 405 - 20, 425, 405 + 20, 465));

  headless::ClearLog();
  player(0).effect_count = 0;
  add_effect(1, 4, 40, 59);  // frame (40 - 30) / 6 % 3 + 5 = 6; m = 5
  draw_spell_effects(*game);
  EXPECT_TRUE(drew("DrawImage", handle_of(159, 6), 242, 429));
  // Both squares are centred at y 445: 425 + 20 and 422 + 23. The x centre is 405 for the
  // left-list effect and 350 for the right-list one.
  EXPECT_TRUE(stretched(handle_of(68, 0), 350 - 23, 422, 350 + 23, 468));
}

TEST_F(SpellDrawTest, OrbsCircleTheCasterAndOneLightsPerChainStep) {
  add_effect(0, 8, 0, 600);
  player(0).chain = 9;
  draw_spell_effects(*game);
  // The caster is drawn at (280, 430). Orb 0 is expected 130 pixels below it.
  EXPECT_TRUE(drew("DrawImage", handle_of(161, 0), 280, 430));
  const auto orbs = calls("DrawImage", handle_of(161, 8));
  // Seven orbs. With chain 9 all seven are lit, and the lit picture is drawn at the same spots in
  // the same order.
  ASSERT_EQ(orbs.size(), 7u);
  // Orb 0 at the bottom of the circle, orb 1 ten frames further round.
  EXPECT_EQ(orbs[0].x, 280);
  EXPECT_EQ(orbs[0].y, 560);
  EXPECT_EQ(orbs[1].x, 358);
  EXPECT_EQ(orbs[1].y, 522);
  const auto lit = calls("DrawImage", handle_of(161, 9));
  ASSERT_EQ(lit.size(), 7u);
  for (size_t j = 0; j < 7; ++j) {
    EXPECT_EQ(lit[j].x, orbs[j].x);
    EXPECT_EQ(lit[j].y, orbs[j].y);
  }

  headless::ClearLog();
  player(0).effect_count = 0;
  add_effect(1, 8, 35, 600);  // frame 5
  player(1).chain = 0;
  draw_spell_effects(*game);
  EXPECT_TRUE(drew("DrawImageMirrored", handle_of(161, 5), 420, 430));
  EXPECT_EQ(calls("DrawImage", handle_of(161, 8)).size(), 7u);
  // With chain 0 no orb is lit.
  EXPECT_TRUE(calls("DrawImage", handle_of(161, 9)).empty());
}

TEST_F(SpellDrawTest, TheBeamGrowsHoldsItsWidthAndFades) {
  const int beam = handle_of(120, 4);
  add_effect(0, 12, 10, 300);
  draw_spell_effects(*game);
  // Half width grows by 8 per age step: age 10 gives 80, around centre x 147 of the left field,
  // spanning y 42 to 546.
  EXPECT_TRUE(stretched(beam, 147 - 80, 42, 147 + 80, 546));

  headless::ClearLog();
  game->players[0].effect_list[0].age = 100;
  draw_spell_effects(*game);
  EXPECT_TRUE(stretched(beam, 147 - 240, 42, 147 + 240, 546));  // 480 wide

  headless::ClearLog();
  player(0).effect_count = 0;
  // Age 340 is 10 past the fade start at 330: 240 − 8 × 10 = 160, around the right field's centre
  // at 652.
  add_effect(1, 12, 340, 20);
  draw_spell_effects(*game);
  EXPECT_TRUE(stretched(beam, 652 - 160, 42, 652 + 160, 546));
}

TEST_F(SpellDrawTest, TheBeamIsAddedWhollyFromAgeThirtyUntilItsFadeAtThreeHundredThirty) {
  // A plain grey beam picture, added onto black: each channel 200 x level / 255.
  const TempWorkDir dir;
  // Every pixel is 0xc8, 200 per channel, so the channel read back is 200 scaled by the beam's
  // level.
  game->images[120][4] = load_painted_picture("beam.png", 42, 42, [](int, int) { return 0xc8c8c8u; });
  ASSERT_GT(game->images[120][4], 0);
  struct Case {
    int32_t age;
    int level;
  };
  // Traced levels: age 29 gives 8 × 29 = 232; ages 30 to 329 give the full 255; age 330 gives 8 ×
  // (360 − 330) = 240.
  for (const Case k : {Case{29, 232}, Case{30, 255}, Case{329, 255}, Case{330, 240}}) {
    player(0).effect_count = 0;
    add_effect(0, 12, k.age, 300);
    ClearDrawTarget();
    draw_spell_effects(*game);
    PresentFrame();
    // For age 29 the expected value is 200 × 232 / 255 = 181. A tolerance of 1 allows for rounding
    // in the blend.
    EXPECT_NEAR(static_cast<int>(headless::PixelAt(147, 300) & 0xffu), 200 * k.level / 255, 1) << "age " << k.age;
  }
}

// A beam cast again while it runs lives past 360 frames: it stays at no
// width instead of turning inside out.
TEST_F(SpellDrawTest, AStackedBeamPastItsFadeKeepsNoWidth) {
  const int beam = handle_of(120, 4);
  for (const int age : {359, 360, 361, 400, 5000}) {
    SCOPED_TRACE(age);
    headless::ClearLog();
    player(0).effect_count = 0;
    add_effect(0, 12, age, 600);
    draw_spell_effects(*game);
    // Age 359 gives 8 × (360 − 359) = 8. From 360 on the half width stays 0.
    const int w = age < 360 ? 8 : 0;
    EXPECT_TRUE(stretched(beam, 147 - w, 42, 147 + w, 546));
  }
}

TEST_F(SpellDrawTest, TheStoredAttackGrowsWithTheCastersRows) {
  player(1).time = 14400;
  player(1).rows_cleared = 4;  // d = 2 * 4 * 3 = 24
  add_effect(0, 13, 50, 70);   // m = 7: colour slot 63
  draw_spell_effects(*game);
  // The list owner is player 0, so the caster is player 1. Its figure is mirrored at x 430 and the
  // square is centred at (491, 520). d = 24 is between 15 and 30, so picture 1 is used.
  EXPECT_TRUE(drew("DrawImageMirrored", handle_of(158, 1), 430, 435));
  EXPECT_TRUE(stretched(handle_of(63, 0), 491 - 24, 520 - 24, 491 + 24, 520 + 24));

  headless::ClearLog();
  player(0).effect_count = 0;
  player(0).time = 7200;
  // time 7200 counts as one minute: 1 × 10 × 3 = 30, so picture 2. The caster is now player 0,
  // unmirrored at x 280, with the square centred at x 309.
  player(0).rows_cleared = 10;  // d = 30
  add_effect(1, 13, 50, 70);
  draw_spell_effects(*game);
  EXPECT_TRUE(drew("DrawImage", handle_of(158, 2), 280, 435));
  EXPECT_TRUE(stretched(handle_of(63, 0), 309 - 30, 490, 309 + 30, 550));
}

// The picture follows d = minutes x rows x 3: the first below 15, the
// second below 30, the third from 30 on.
TEST_F(SpellDrawTest, TheStoredAttackPictureChangesAtFifteenAndThirty) {
  struct Case {
    int rows, picture;
  };
  // d is 12, 15, 27 and 30, on each side of the two thresholds.
  for (const Case& c : {Case{4, 0}, Case{5, 1}, Case{9, 1}, Case{10, 2}}) {
    SCOPED_TRACE(c.rows);
    headless::ClearLog();
    player(0).effect_count = 0;
    player(1).time = 7200;
    player(1).rows_cleared = c.rows;
    add_effect(0, 13, 50, 70);
    draw_spell_effects(*game);
    EXPECT_TRUE(drew("DrawImageMirrored", handle_of(158, c.picture), 430, 435));
    const int d = c.rows * 3;
    EXPECT_TRUE(stretched(handle_of(63, 0), 491 - d, 520 - d, 491 + d, 520 + d));
  }
}

TEST_F(SpellDrawTest, FallingDollsWearAFaintJoker) {
  for (int k = 0; k < 2; ++k) {
    Player& p = player(k);
    p.falling2_count = 2;
    p.falling2[0] = Card{};
    p.falling2[0].suit = 8;
    p.falling2[0].column = 2;
    p.falling2[0].row = 3;
    p.falling2[0].fall_offset = 5;
    p.falling2[1] = Card{};  // an empty record draws nothing
    // Both players get kind 29, so both fields draw their falling cards.
    add_effect(k, 29, 9, 600);
  }
  draw_spell_effects(*game);
  const auto jokers = calls("DrawImage", handle_of(44, 0));
  ASSERT_EQ(jokers.size(), 2u);
  // Column 2 gives x 126 on the left field and 632 on the right, 506 further on. Only two jokers
  // are drawn, one per field, because the second record in each field is empty.
  EXPECT_TRUE(drew("DrawImage", handle_of(44, 0), 126, 373));
  EXPECT_TRUE(drew("DrawImage", handle_of(44, 0), 632, 373));
}

TEST_F(SpellDrawTest, TheBlastWarningMarksBothFieldsForSixtyFourFrames) {
  Card& left = player(0).field[1][2];
  left.suit = 4;
  Card& right = player(1).field[0][0];
  right.suit = 8;
  right.fall_offset = 3;
  player(1).field[4][4].suit = 3;  // not a target
  // The warning frame f is age − 120, and the cell picture is f / 4: age 130 gives f = 10 and cell
  // 2; age 183 gives f = 63 and cell 15.
  add_effect(0, 33, 130, 600);     // f = 10: cell 2
  draw_spell_effects(*game);
  const int cell = handle_of(122, 2);
  // One effect in player 0's list marks targets in both fields, each with a 128-pixel square: the
  // suit-4 cell on the left and the suit-8 cell on the right. The suit-3 cell gets no mark, so
  // exactly two are drawn.
  EXPECT_TRUE(stretched(cell, 40, 377, 168, 505));
  EXPECT_TRUE(stretched(cell, 498, 458, 626, 586));
  EXPECT_EQ(calls("DrawImageStretched", cell).size(), 2u);

  // f = 63, the last warning frame: cell 15.
  headless::ClearLog();
  player(0).effect_list[0].age = 183;
  draw_spell_effects(*game);
  EXPECT_TRUE(stretched(handle_of(122, 15), 40, 377, 168, 505));
  EXPECT_EQ(calls("DrawImageStretched", handle_of(122, 15)).size(), 2u);

  headless::ClearLog();
  player(0).effect_list[0].age = 184;  // f = 64: the blast itself
  draw_spell_effects(*game);
  EXPECT_TRUE(calls("DrawImageStretched", handle_of(122, 0)).empty());
  EXPECT_TRUE(calls("DrawImageStretched", handle_of(122, 16)).empty());
  int blast_calls = 0;
  for (const headless::LogEntry& e : headless::Log()) blast_calls += e.handle / 1000 == 100 + 122 ? 1 : 0;
  // At f = 64 no picture from slot 122 is drawn at all.
  EXPECT_EQ(blast_calls, 0);
}

TEST_F(SpellDrawTest, TheDigCursorBobsFasterOnceItHasCleared) {
  SpellSlot& digging = add_effect(0, 36, 11, 600);
  digging.scratch_x = 2;
  digging.scratch_y = 3;
  SpellSlot& cleared = add_effect(1, 36, 8, 600);
  cleared.scratch_x = 2;
  cleared.scratch_y = 3;
  // charge 1 marks the cursor as having cleared. Both cursors sit at column 2, row 3 of their own
  // field.
  cleared.charge = 1;
  draw_spell_effects(*game);
  const int joker = handle_of(45, 0);
  EXPECT_TRUE(stretched(joker, 126, 356, 210, 440));  // b = 10 * 2
  EXPECT_TRUE(stretched(joker, 631, 352, 715, 436));  // b = 2 * 8
}

TEST_F(SpellDrawTest, TheFrogSinksAndHopsAcrossBothFields) {
  SpellSlot& sinking = add_effect(0, 48, 13, 600);
  sinking.scratch_x = 6;
  sinking.scratch_y = 2;
  SpellSlot& left = add_effect(0, 48, 3, 600);
  left.scratch_x = 1;
  left.charge = 1;
  SpellSlot& right = add_effect(0, 48, 5, 600);
  right.scratch_x = 7;
  right.scratch_y = 1;
  right.charge = 2;
  // State 3 draws no frog. The sinking frog, state 0 at age 13, uses picture 1, so exactly three
  // frogs are drawn in all.
  SpellSlot& idle = add_effect(0, 48, 5, 600);
  idle.charge = 3;
  draw_spell_effects(*game);
  EXPECT_TRUE(drew("DrawImage", handle_of(124, 1), 589, 388));
  EXPECT_TRUE(drew("DrawImage", handle_of(124, 0), 118, 504));
  EXPECT_TRUE(drew("DrawImage", handle_of(124, 0), 605, 462));
  EXPECT_EQ(calls("DrawImage", handle_of(124, 0)).size() + calls("DrawImage", handle_of(124, 1)).size(), 3u);
}

// Columns 0..4 are the left field, 5..9 the right one, 295 pixels further
// than the left field's columns would run on.
TEST_F(SpellDrawTest, TheFrogCrossesIntoTheRightFieldAtColumnFive) {
  struct Case {
    int state, column, x, y;
  };
  // Age 3: k = 2, picture 0; row 0.
  for (const Case& c : {Case{0, 4, 42 * 4 + 42, 464 + 8}, Case{0, 5, 42 * 5 + 337, 464 + 8},
                        Case{1, 4, 42 * 4 + 84 - 8, 504}, Case{1, 5, 42 * 5 + 84 - 8 + 295, 504},
                        Case{2, 4, 42 * 4 + 8, 504}, Case{2, 5, 42 * 5 + 8 + 295, 504}}) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << ", column " << c.column);
    headless::ClearLog();
    player(0).effect_count = 0;
    // charge holds the frog's state, scratch_x its column and scratch_y its row (here 0). Each
    // case redraws one frog alone.
    SpellSlot& frog = add_effect(0, 48, 3, 600);
    frog.scratch_x = c.column;
    frog.charge = c.state;
    draw_spell_effects(*game);
    const auto frogs = calls("DrawImage", handle_of(124, 0));
    ASSERT_EQ(frogs.size(), 1u);
    EXPECT_EQ(frogs[0].x, c.x);
    EXPECT_EQ(frogs[0].y, c.y);
  }
}

TEST_F(SpellDrawTest, TheColumnLimitLineSitsAtTheMarginWithTwoGlows) {
  // A margin of 2 on the right-hand player puts the line at (548, 147).
  player(1).overflow_margin = 2;
  add_effect(1, 64, 10, 600);
  draw_spell_effects(*game);
  const int line = handle_of(163, 0);
  EXPECT_TRUE(drew("DrawImage", line, 548, 147));
  EXPECT_TRUE(drew("DrawImage", line, 548, 146));
  EXPECT_TRUE(drew("DrawImage", line, 548, 149));
  // The line picture is drawn three times: once as the line and once for each glow, at 146 and 149
  // when the age is 10.
  EXPECT_EQ(count_handle(line), 3);

  // The glows swing over twelve steps of two ages: age 22 is the last step.
  headless::ClearLog();
  // At age 22 the glows sit at 152 and 143, 11 from each reference row.
  player(1).effect_list[0].age = 22;
  draw_spell_effects(*game);
  EXPECT_TRUE(drew("DrawImage", line, 548, 84 + 57 + 11));
  EXPECT_TRUE(drew("DrawImage", line, 548, 84 + 70 - 11));
}

TEST_F(SpellDrawTest, AFullListOfThirtyTwoDrawsEveryLine) {
  // Fills the list to exactly kEffectListSize, its capacity.
  for (int i = 0; i < kEffectListSize; ++i) add_effect(0, 20, 10, 600);
  draw_spell_effects(*game);
  EXPECT_EQ(count_handle(handle_of(75, 20)), kEffectListSize);
}

TEST_F(SpellDrawTest, OtherKindsDrawOnlyTheirListLine) {
  add_effect(0, 20, 10, 600);
  draw_spell_effects(*game);
  // 600 frames is 10 seconds, so there is no hundreds digit: three entries.
  EXPECT_EQ(headless::Log().size(), 3u);  // name, tens, units
}

TEST_F(SpellDrawTest, DrawingChangesNoStateAndDrawsNoRandomNumbers) {
  for (int kind : {4, 8, 12, 13, 29, 33, 36, 48, 64}) add_effect(0, kind, 5, 600);
  player(0).falling2_count = 1;
  player(0).falling2[0].suit = 8;
  // Copies the slots before drawing, so any change made by the draw would show in the comparison.
  const std::vector<SpellSlot> before(player(0).effect_list, player(0).effect_list + player(0).effect_count);
  SeedRandom(99);
  const auto expected = RandomUpTo(1000000);
  // The generator is reseeded with the same value. If drawing took a random number, the next value
  // would differ from expected.
  SeedRandom(99);
  draw_spell_effects(*game);
  EXPECT_EQ(RandomUpTo(1000000), expected);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(player(0).effect_list[i].age, before[i].age);
    EXPECT_EQ(player(0).effect_list[i].frames_left, before[i].frames_left);
  }
}

class BaseSpellDrawTest : public SpellDrawTest {
 protected:
  // kBaseEdition is a long-lived constant, which edition_ needs since it keeps only a reference.
  BaseSpellDrawTest() : SpellDrawTest(kBaseEdition) {}
};

TEST_F(BaseSpellDrawTest, TheBaseEditionHasNoColumnLimitLine) {
  add_effect(0, 64, 10, 600);
  draw_spell_effects(*game);
  // Kind 64 exists in both editions, but in the base edition only its list line is drawn.
  EXPECT_EQ(headless::Log().size(), 3u);  // only the list line
}

}  // namespace
