#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/card.h"
#include "battle/draw/battle_draw.h"
#include "battle/player.h"
#include "battle/spells/spell_slot.h"
#include "platform/platform.h"
#include "draw_log.h"
#include "painted_picture.h"
#include "support/field_cards.h"
#include "support/temp_dir.h"
#include "support/test_battle.h"

namespace {

using draw_log::drew;
using draw_log::handle_of;

class BattleDrawTest : public ::testing::Test {
 protected:
  // The backend must be chosen before StartPlatform. A failed start ends SetUp before the battle
  // is built.
  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
    game = std::make_unique<TestBattle>(kFullEdition);
    game->draw_frame = true;
    game->scene = game->scene_id(Scene::Match);
    // 200 slots of 100 cells; handle_of spaces slots 1000 apart, so every (slot, cell) pair gets
    // its own handle.
    for (int s = 0; s < 200; ++s)
      for (int i = 0; i < 100; ++i) game->images[s][i] = handle_of(s, i);
    for (int s = 27; s <= 30; ++s) game->image_counts[s] = 2;
    game->image_counts[31] = 4;
    // Each test starts from an empty log, whatever platform start-up logged.
    headless::ClearLog();
  }
  // The battle is destroyed before the platform stops, while its calls still have a running
  // backend.
  void TearDown() override {
    game.reset();
    StopPlatform();
  }
  Player& player(int k) { return game->players[k]; }

  // Every helper card starts falling at its column and row. Tests that need a landed or queued
  // card change state afterwards.
  static Card card(int suit, int number, int column, int row) {
    Card c{};
    return set_card(c, column, row, suit, number, kCardFalling);
  }
  std::vector<headless::LogEntry> calls(const char* op) const {
    std::vector<headless::LogEntry> out;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == op) out.push_back(e);
    return out;
  }
  // DrawRectangle logs its colour in the handle field, so the colour is compared there.
  bool rect(uint32_t colour, int x1, int y1, int x2, int y2) const {
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "DrawRectangle" && e.handle == static_cast<int>(colour) && e.x == x1 && e.y == y1 && e.a == x2 &&
          e.b == y2)
        return true;
    return false;
  }

  std::unique_ptr<TestBattle> game;
};

TEST_F(BattleDrawTest, FieldCardsSitByColumnRowAndOffsetOnEachSide) {
  Card c = card(2, 7, 2, 3);
  c.fall_offset = 5;
  draw_field_card(player(0), c, 0);
  draw_field_card(player(1), c, 1);
  // x = 42 + 42c (side 1: 548 + 42c), y = 504 - 42r - offset; number over it.
  EXPECT_TRUE(drew("DrawImage", handle_of(28, 0), 126, 373));
  // Number 7 shows cell 6 of slot 50.
  EXPECT_TRUE(drew("DrawImage", handle_of(50, 6), 126, 373));
  EXPECT_TRUE(drew("DrawImage", handle_of(28, 0), 632, 373));
  // Each of the two draws advanced the counter by one.
  EXPECT_EQ(c.anim_counter, 2);
}

// The counter is bumped before the cell is chosen. A falling card at 8 becomes 9 and shows cell 0,
// at 9 becomes 10 and shows cell 1, and at 19 becomes 20 and shows cell 0 again. In-field and
// frozen cards stay on cell 0.
TEST_F(BattleDrawTest, FallingCardsAnimateAndLandedCardsStandStill) {
  struct Case {
    int32_t state;
    int32_t anim_before;
    int cell;
  };
  for (const Case k : {Case{kCardFalling, 8, 0}, Case{kCardFalling, 9, 1}, Case{kCardFalling, 19, 0},
                       Case{kCardInField, 9, 0}, Case{kCardFrozen, 15, 0}}) {
    headless::ClearLog();
    Card c = card(1, 1, 0, 0);
    c.state = k.state;
    c.anim_counter = k.anim_before;
    draw_field_card(player(0), c, 0);
    EXPECT_TRUE(drew("DrawImage", handle_of(27, k.cell), 42, 504)) << k.state << " " << k.anim_before;
  }
}

// Garbage picks its picture from variant 4, not from its number 15. The wild card in column 1
// lands at x 84 from slot 31.
TEST_F(BattleDrawTest, GarbageUsesTheVariantsPictureAndOtherSuitsTheirSlots) {
  Card garbage = card(kSuitGarbage, 15, 0, 0);
  garbage.variant = 4;
  draw_field_card(player(0), garbage, 0);
  EXPECT_TRUE(drew("DrawImage", handle_of(40, 0), 42, 504));
  Card wild = card(kSuitWild, 14, 1, 0);
  draw_field_card(player(0), wild, 0);
  EXPECT_TRUE(drew("DrawImage", handle_of(31, 0), 84, 504));
}

TEST_F(BattleDrawTest, ACardInTheTopRowIsCutAtTheFieldsTopLine) {
  // Row 11 puts the card's top at y 42 before the offset. Drawing from source row offset at y 42
  // drops the part that would rise above the field.
  for (const int32_t offset : {10, 0}) {  // 0: settled in row 11, still the 41 x 41 part
    headless::ClearLog();
    Card c = card(3, 2, 1, 11);
    c.fall_offset = offset;
    draw_field_card(player(0), c, 0);
    const auto parts = calls("DrawImagePart");
    // Two part draws replace both full draws, so the log holds no plain DrawImage.
    ASSERT_EQ(parts.size(), 2u) << offset;
    EXPECT_EQ(parts[0].handle, handle_of(29, 0)) << offset;
    EXPECT_EQ(parts[0].x, 84) << offset;
    EXPECT_EQ(parts[0].y, 42) << offset;
    EXPECT_EQ(parts[0].a, 0) << offset;       // source x
    EXPECT_EQ(parts[0].b, offset) << offset;  // source y: the offset
    EXPECT_TRUE(calls("DrawImage").empty()) << offset;
  }
}

// With shown_number 0 only the two rotated glow draws appear, and the counter stays at 0.
TEST_F(BattleDrawTest, AnUndrawableCardDrawsOnlyTheGlowWhenControlled) {
  Card hidden = card(2, 0, 0, 0);
  hidden.shown_number = 0;
  hidden.controlled = true;
  draw_field_card(player(0), hidden, 0);
  EXPECT_EQ(calls("DrawImageRotated").size(), 2u);
  EXPECT_TRUE(calls("DrawImage").empty());
  EXPECT_EQ(hidden.anim_counter, 0);

  headless::ClearLog();
  // A zero-initialised card draws nothing at all, glow included, even when controlled.
  Card empty{};
  empty.controlled = true;
  draw_field_card(player(0), empty, 0);
  EXPECT_TRUE(headless::Log().empty());
}

// Column 2, row 4 puts the card at (126, 336). Level 2 shows cell 1 of slot 113 at y 294. The bar
// lies one card below, at 378 to 383. Charge 30 of 60 colours 42 / 2 = 21 pixels pink, ending at
// 147.
TEST_F(BattleDrawTest, ControlledCardShowsTheChargeUnderIt) {
  Player& p = player(0);
  p.charge_level = 2;
  p.spell_slots[2].charge = 30;
  p.spell_slots[2].charge_need = 60;
  Card c = card(1, 5, 2, 4);
  c.controlled = true;
  draw_field_card(p, c, 0);
  // Card at (126, 336): label of level 2 one row up, then a full green bar
  // with half of it pink.
  EXPECT_TRUE(drew("DrawImage", handle_of(113, 1), 126, 294));
  EXPECT_TRUE(rect(kColourGreen, 126, 378, 168, 383));
  EXPECT_TRUE(rect(kColourPink, 126, 378, 147, 383));

  // Level 1 shows the first label cell.
  headless::ClearLog();
  p.charge_level = 1;
  draw_field_card(p, c, 0);
  EXPECT_TRUE(drew("DrawImage", handle_of(113, 0), 126, 294));
}

// The target is 42 x slot. Slot 2 moves 126 to 122, 4 toward 84. Slot 5 moves 200 to 204, 4 toward
// 210. Slot 3 stops on 126 rather than passing it. 600 in slot 11 ends at 504, and 100 in slot 4
// ends at 126.
TEST_F(BattleDrawTest, QueueCardsSlideFourPixelsAFrameTowardTheirSlot) {
  struct Case {
    int32_t slot;
    int32_t y_before;
    int32_t y_after;
  };
  for (const Case k : {Case{2, 126, 122}, Case{11, 504, 500}, Case{11, 600, 504}, Case{3, 128, 126},
                       Case{5, 200, 204}, Case{4, 100, 126}}) {
    Card c = card(4, 9, 0, 0);
    c.state = kCardInQueue;
    c.queue_y = k.y_before;
    draw_queue_card(*game, c, 0, k.slot);
    EXPECT_EQ(c.queue_y, k.y_after) << k.slot << " " << k.y_before;
    EXPECT_EQ(c.queue_target_y, 42 * k.slot);
  }
}

// In the column a card sits one card lower than its queue_y, here 168 + 42 = 210. Side 0 uses x
// 336 and side 1 uses x 423.
TEST_F(BattleDrawTest, QueueCardsInTheColumnAndGrowingIntoTheHeadBox) {
  Card low = card(4, 9, 0, 0);
  low.state = kCardInQueue;
  low.queue_y = 168;
  draw_queue_card(*game, low, 0, 4);
  EXPECT_TRUE(drew("DrawImage", handle_of(30, 0), 336, 210));
  draw_queue_card(*game, low, 1, 4);
  EXPECT_TRUE(drew("DrawImage", handle_of(30, 0), 423, 210));

  Card head = card(4, 9, 0, 0);
  head.state = kCardInQueue;
  head.queue_y = 42;
  draw_queue_card(*game, head, 0, 1);
  const auto stretched = calls("DrawImageStretched");
  ASSERT_FALSE(stretched.empty());
  // At y 42 the card fills the 84 x 84 head box.
  EXPECT_EQ(stretched[0].x, 294);
  EXPECT_EQ(stretched[0].y, 42);
  EXPECT_EQ(stretched[0].a, 378);
  EXPECT_EQ(stretched[0].b, 126);

  // A clip moves the left edge by c x (126 - y) / 42: 20 x 63 / 42 = 30.
  headless::ClearLog();
  // Before drawing, y slides 67 to 63 toward slot 1's 42 and the clip shrinks 24 to 20. These are
  // the values the shift formula uses.
  Card clipped = card(4, 9, 0, 0);
  clipped.state = kCardInQueue;
  clipped.queue_y = 67;
  clipped.queue_clip = 24;
  draw_queue_card(*game, clipped, 0, 1);
  const auto cut = calls("DrawImagePartStretched");
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(cut[0].x, 63 + 252 + 30);
  EXPECT_EQ(cut[0].y, 84);
  EXPECT_EQ(cut[0].a, 378);
  EXPECT_EQ(cut[0].b, 147);

  headless::ClearLog();
  // A card near slot 0 snaps to 0 and draws nothing at all.
  Card gone = card(4, 9, 0, 0);
  gone.queue_y = 2;
  draw_queue_card(*game, gone, 0, 0);
  EXPECT_EQ(gone.queue_y, 0);
  EXPECT_TRUE(headless::Log().empty());
}

// A card face whose every pixel tells where in the face it lies: red the
// column, green the row.
uint32_t FacePixel(int x, int y) {
  // Red is 6x + 3 and green is 6y + 3; for 0 to 41 both stay within a byte (at most 249) and
  // differ per column and row. Read-back pixels therefore show exactly which face pixel landed
  // where.
  return (static_cast<uint32_t>(x * 6 + 3) << 16) | (static_cast<uint32_t>(y * 6 + 3) << 8) | 0x40u;
}

// Face 42 x 42, one card's size, painted through load_painted_picture; it is -1 if the screenshot
// cannot be saved, hence the callers' > 0 checks.
int LoadPaintedFace(const std::string& path) { return load_painted_picture(path, 42, 42, FacePixel); }

// The face goes into slot 30 cell 0, the picture suit 4 uses. For y 20 and clip 8 on side 0, the
// drawn rectangle is x 310 to 378, y 42 to 82. Pixel (x, y) there must show face column (x - 310)
// / 2 and row 22 + (y - 42) / 2, the face's bottom 20 rows, each doubled.
TEST_F(BattleDrawTest, ASpawnedCardLeavesTheHeadBoxAsItsBottomRowsStretchedTwice) {
  const TempWorkDir dir;
  const int face = LoadPaintedFace("face.png");
  ASSERT_GT(face, 0);
  game->images[30][0] = face;
  struct Case {
    int side;
    int32_t y;     // queue_y as drawn
    int32_t clip;  // queue_clip as drawn
  };
  for (const Case k : {Case{0, 38, 0}, Case{1, 38, 0}, Case{0, 2, 0}, Case{0, 1, 0}, Case{1, 1, 0},
                       Case{0, 20, 8}, Case{1, 20, 8}, Case{0, 30, 41}, Case{1, 30, 41}}) {
    Card c = card(4, 9, 0, 0);
    c.state = kCardInQueue;
    c.queue_y = k.y + 4;       // slides 4 toward slot 0 first
    c.queue_clip = k.clip + 4;  // and the clip shrinks by 4
    ClearDrawTarget();
    draw_queue_card(*game, c, k.side, 0);
    PresentFrame();
    ASSERT_EQ(c.queue_y, k.y);
    // Side 0 from x 294 + 2c to 378, side 1 from 423 to 507 - 2c; y 42 to 2y + 42.
    const int x1 = k.side == 0 ? 294 + 2 * k.clip : 423;
    const int x2 = k.side == 0 ? 378 : 507 - 2 * k.clip;
    const int y2 = 2 * k.y + 42;
    int wrong = 0;
    for (int y = 42; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) {
        const uint32_t want = FacePixel((x - x1) / 2, 42 - k.y + (y - 42) / 2);
        // wrong++ < 3 caps the messages at three per case but keeps counting, so the EXPECT below
        // still fails on any mismatch.
        if (headless::PixelAt(x, y) != want && wrong++ < 3) {
          ADD_FAILURE() << "side " << k.side << " y " << k.y << " clip " << k.clip << ": pixel " << x << "," << y
                        << std::hex << " is " << headless::PixelAt(x, y) << ", want " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "side " << k.side << " y " << k.y << " clip " << k.clip;
    // The pixels just left, right, above and below the rectangle must stay black, so the stretch
    // spills nowhere.
    for (const auto& [x, y] : {std::pair{x1 - 1, 42}, std::pair{x2, 42}, std::pair{x1, 41}, std::pair{x1, y2}})
      EXPECT_EQ(headless::PixelAt(x, y), 0u) << "side " << k.side << " y " << k.y << " clip " << k.clip << " at "
                                            << x << "," << y;
  }
  // Cut away entirely.
  Card gone = card(4, 9, 0, 0);
  gone.state = kCardInQueue;
  gone.queue_y = 24;
  // The clip shrinks to 42 before drawing, so x1 = 294 + 84 = 378 meets x2 and no column is left
  // to draw.
  gone.queue_clip = 46;
  ClearDrawTarget();
  draw_queue_card(*game, gone, 0, 0);
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(378 - 1, 42), 0u);
}

// Pause drops the field card but still draws the frame pictures in slots 0 and 1 at the origin.
TEST_F(BattleDrawTest, PauseHidesTheCardsButKeepsTheFrame) {
  Player& p = player(0);
  p.field[1][0] = card(1, 3, 1, 0);
  p.field[1][0].state = kCardInField;
  draw_player_side(p);
  EXPECT_TRUE(drew("DrawImage", handle_of(27, 0), 84, 504));
  headless::ClearLog();
  game->scene = game->scene_id(Scene::Pause);
  draw_player_side(p);
  EXPECT_FALSE(drew("DrawImage", handle_of(27, 0), 84, 504));
  EXPECT_TRUE(drew("DrawImage", handle_of(0, 0), 0, 0));
  EXPECT_TRUE(drew("DrawImage", handle_of(1, 0), 0, 0));
}

TEST_F(BattleDrawTest, NothingIsDrawnOnUndrawnFrames) {
  game->draw_frame = false;
  draw_player_side(player(0));
  EXPECT_TRUE(headless::Log().empty());
}

// The tested values fit v = 10 x stock + timer / 10: stock 9 with timer 995 gives 90 + 99 = 189.
// Each band of 100 draws a full bar from x0 to x0 + 101, in the previous band's colour, plus a
// growing bar to x0 + (v mod 100) + 1. For 189 that is 52 + 89 + 1 = 142. A whole band counts as
// full, so v 100 fills grey to 153 instead of starting white.
TEST_F(BattleDrawTest, ChainCounterAndItsStockBarByBand) {
  struct Case {
    int side;
    int32_t stock;
    int32_t timer;
    uint32_t full;  // 0: no full bar
    uint32_t fill;  // 0: no growing bar
    int fill_to;
  };
  for (const Case k : {
           Case{0, 5, 0, 0, kColourGrey, 103},                  // v 50
           Case{0, 15, 0, kColourGrey, kColourWhite, 103},      // v 150
           Case{0, 45, 0, kColourDeepPink, kColourRed, 103},    // v 450
           Case{0, 60, 0, kColourRed, 0, 0},                    // v 600
           Case{1, 25, 0, kColourWhite, kColourPink, 603},      // v 250
           Case{1, 45, 0, kColourPink, 0, 0},                   // v 450: never beyond pink
           Case{0, 9, 995, kColourGrey, kColourWhite, 142},     // v 189
           Case{0, 10, 0, 0, kColourGrey, 153},                 // v 100: the first band full
           Case{0, 10, 10, kColourGrey, kColourWhite, 54},      // v 101
           Case{0, 20, 0, kColourGrey, kColourWhite, 153},      // v 200
           Case{0, 20, 10, kColourWhite, kColourPink, 54},      // v 201
       }) {
    headless::ClearLog();
    Player& p = player(k.side);
    p.chain = 1;
    p.chain_stock = k.stock;
    p.chain_timer = k.timer;
    draw_player_side(p);
    const int x0 = k.side == 0 ? 52 : 552;
    if (k.full != 0) {
      EXPECT_TRUE(rect(k.full, x0, 60, x0 + 101, 65)) << k.stock;
    }
    if (k.fill != 0) {
      EXPECT_TRUE(rect(k.fill, x0, 60, k.fill_to, 65)) << k.stock;
    }
    p.chain = 0;
  }
}

// Digits stand 8 apart, right-aligned to x 68. 105 draws 1, 0 and 5 at 52, 60 and 68, 7 draws only
// at 68 with no leading zero, and 10 fills 60 and 68. The C and N letter cells follow at 84 and
// 116.
TEST_F(BattleDrawTest, ChainDigitsAndLetters) {
  Player& p = player(0);
  p.chain = 105;
  draw_player_side(p);
  EXPECT_TRUE(drew("DrawImage", handle_of(51, 1), 52, 42));
  EXPECT_TRUE(drew("DrawImage", handle_of(51, 0), 60, 42));
  EXPECT_TRUE(drew("DrawImage", handle_of(51, 5), 68, 42));
  EXPECT_TRUE(drew("DrawImage", handle_of(51, 12), 84, 42));   // C
  EXPECT_TRUE(drew("DrawImage", handle_of(51, 23), 116, 42));  // N
  headless::ClearLog();
  p.chain = 7;
  draw_player_side(p);
  EXPECT_FALSE(drew("DrawImage", handle_of(51, 0), 60, 42));
  EXPECT_TRUE(drew("DrawImage", handle_of(51, 7), 68, 42));
  headless::ClearLog();
  p.chain = 10;
  draw_player_side(p);
  EXPECT_TRUE(drew("DrawImage", handle_of(51, 1), 60, 42));
  EXPECT_TRUE(drew("DrawImage", handle_of(51, 0), 68, 42));
}

// Side 1 shows the row count 12 on the upper line at y 134, and the delay on the line at y 168,
// with a slot 2 picture at 473 as well.
TEST_F(BattleDrawTest, RisingRowsAndTheirDelayInSeconds) {
  Player& p = player(1);
  p.pending_rows = 12;
  p.rise_delay = 754;  // 12.5 seconds
  draw_player_side(p);
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 1), 473, 134));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 2), 489, 134));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 1), 473, 168));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 2), 489, 168));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 5), 507, 168));
  EXPECT_TRUE(drew("DrawImage", handle_of(2, 0), 473, 168));

  // Rows waiting with no delay left blink in the alternate digits.
  headless::ClearLog();
  // With no delay left, frame 5 shows cell 13 and frame 10 shows cell 3, so the alternate digits
  // lie 10 cells on.
  p.rise_delay = 0;
  p.pending_rows = 3;
  game->frame = 5;
  draw_player_side(p);
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 13), 489, 134));
  headless::ClearLog();
  game->frame = 10;
  draw_player_side(p);
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 3), 489, 134));
}

// Level 3 draws slots 9, 10 and 20, and level 9 draws slots 15, 16 and 26: the picture, the part
// from the next slot, and the digit move together. The 260-high bar runs from 238 to 498; half of
// it ends at 498 - 130 = 368.
TEST_F(BattleDrawTest, GaugeFillAndChargeBar) {
  Player& p = player(0);
  p.gauge_level = 3;
  p.gauge_points = 1250;  // half of the 2500 that level 3 holds
  p.charge_level = 1;
  p.spell_slots[1].charge = 10;
  p.spell_slots[1].charge_need = 20;
  draw_player_side(p);
  EXPECT_TRUE(drew("DrawImage", handle_of(9, 0), 292, 478));
  EXPECT_TRUE(drew("DrawImagePart", handle_of(10, 0), 292, 523));
  EXPECT_TRUE(drew("DrawImage", handle_of(20, 0), 330, 530));
  EXPECT_TRUE(rect(kColourBlue, 289, 238, 300, 498));
  EXPECT_TRUE(rect(kColourGreen, 289, 368, 300, 498));

  // The top level, 9: its own picture, fill from the level-10 picture and digit.
  headless::ClearLog();
  p.gauge_level = 9;
  p.gauge_points = 2750;  // half of the 5500 that level 9 holds
  draw_player_side(p);
  EXPECT_TRUE(drew("DrawImage", handle_of(15, 0), 292, 478));
  EXPECT_TRUE(drew("DrawImagePart", handle_of(16, 0), 292, 523));
  EXPECT_TRUE(drew("DrawImage", handle_of(26, 0), 330, 530));
}

// Mode 1 stacks side 0's icons 30 apart upward from y 550, so three lives stop before 460.
TEST_F(BattleDrawTest, LivesAndScoreByMode) {
  Player& p = player(0);
  p.lives = 3;
  p.score = 1234567;
  p.continues = 12;
  game->mode = 1;
  draw_player_side(p);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(drew("DrawImage", handle_of(141, 0), 5, 550 - 30 * i));
  EXPECT_FALSE(drew("DrawImage", handle_of(141, 0), 5, 460));
  EXPECT_TRUE(drew("DrawImage", handle_of(51, 7), 200, 5));
  EXPECT_TRUE(drew("DrawImage", handle_of(51, 1), 104, 5));
  EXPECT_TRUE(drew("DrawImage", handle_of(51, 0), 72, 5));
  EXPECT_TRUE(drew("DrawImage", handle_of(51, 2), 216, 5));

  headless::ClearLog();
  // Mode 3 draws neither the life icons nor the 7 digit of the score.
  game->mode = 3;
  draw_player_side(p);
  EXPECT_FALSE(drew("DrawImage", handle_of(141, 0), 5, 550));
  EXPECT_FALSE(drew("DrawImage", handle_of(51, 7), 200, 5));

  headless::ClearLog();
  // Under the life gauge rule side 1's icon sits at (770, 520). hp 500 of 1000 draws the white bar
  // from 550 to 625.
  Player& q = player(1);
  q.life_gauge_rule = true;
  q.lives = 2;
  q.hp = 500;
  q.hp_max = 1000;
  draw_player_side(q);
  EXPECT_TRUE(drew("DrawImage", handle_of(141, 0), 770, 520));
  EXPECT_TRUE(rect(kColourWhite, 550, 11, 625, 16));

  // Nine lives, the most a player holds, show nine icons.
  headless::ClearLog();
  // Without the gauge rule side 1 lays its icons in a row at y 52, 30 apart from x 450, so the
  // ninth is at 690.
  game->mode = 1;
  q.life_gauge_rule = false;
  q.lives = 9;
  draw_player_side(q);
  int icons = 0;
  for (const headless::LogEntry& e : calls("DrawImage")) icons += e.handle == handle_of(141, 0) ? 1 : 0;
  EXPECT_EQ(icons, 9);
  EXPECT_TRUE(drew("DrawImage", handle_of(141, 0), 450 + 30 * 8, 52));
}

// The boss side skips the mirrored frame and its field cards, and draws the boss display instead.
// The time bar uses time mod 7200 over 50: 15000 leaves 600, 560 + 12 = 572. Boss card kind 70
// shows cell 70 of slot 77.
TEST_F(BattleDrawTest, BossSideShowsItsHitPointsAndTheBossDisplayOnly) {
  game->mode = 2;
  game->stage = 2;
  Player& boss = player(1);
  boss.boss_rule = true;
  boss.lives = 1;  // two lives lost: stage 2 starts with 3
  boss.hp = 250;
  boss.hp_max = 1000;
  boss.time = 7200 * 2 + 600;
  boss.boss_card_kind = 70;
  boss.field[0][0] = card(1, 3, 0, 0);
  draw_player_side(boss);
  EXPECT_TRUE(rect(kColourLightPink, 450, 42, 525, 47));
  EXPECT_FALSE(drew("DrawImageMirrored", handle_of(0, 0), 400, 0));
  EXPECT_FALSE(drew("DrawImage", handle_of(27, 0), 548, 504));
  EXPECT_TRUE(rect(kColourWhite, 560, 238, 572, 244));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 2), 748, 200));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 0), 732, 200));
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 0), 748, 277));  // 20 - 250 % 20 = 10
  EXPECT_TRUE(drew("DrawImage", handle_of(72, 1), 732, 277));
  EXPECT_TRUE(drew("DrawImage", handle_of(164, 3), 600, 282));
  EXPECT_TRUE(drew("DrawImage", handle_of(77, 70), 530, 415));
  EXPECT_TRUE(drew("DrawImage", handle_of(141, 0), 450, 50));

  // Five lives lost: deep pink. The time bar one update short of a full step.
  headless::ClearLog();
  game->stage = 6;
  // 7199 is the last value before the bar wraps, the widest it gets: 7199 / 50 = 143 pixels.
  boss.time = 7199;
  draw_player_side(boss);
  EXPECT_TRUE(rect(kColourDeepPink, 450, 42, 525, 47));
  EXPECT_TRUE(rect(kColourWhite, 560, 238, 560 + 7199 / 50, 244));
}

// Kind 12 shows cell 12 of slot 74 and cost 3 shows cell 3 of slot 73, both at (658, 564) on side
// 1.
TEST_F(BattleDrawTest, SpellIconsDimmedUntilAffordable) {
  Player& p = player(1);
  p.spell_slots[2].kind = 12;
  p.spell_slots[2].cost = 3;
  draw_player_side(p);
  EXPECT_TRUE(drew("DrawImage", handle_of(74, 12), 658, 564));
  EXPECT_TRUE(drew("DrawImage", handle_of(73, 3), 658, 564));

  // Half alpha below the cost; a gauge level equal to the cost shows it whole.
  const TempWorkDir dir;
  const int face = LoadPaintedFace("face.png");
  ASSERT_GT(face, 0);
  game->images[74][12] = face;
  const uint32_t f = FacePixel(20, 30);
  // Level 2 is below the cost, so each channel is scaled by 128 / 255. Level 3 equals the cost and
  // shows the face as loaded. The sample at (678, 594) is face pixel (20, 30).
  for (const int32_t level : {2, 3}) {
    p.gauge_level = level;
    ClearDrawTarget();
    draw_player_side(p);
    PresentFrame();
    for (const int shift : {16, 8, 0}) {
      const int full = static_cast<int>((f >> shift) & 0xffu);
      const int got = static_cast<int>((headless::PixelAt(658 + 20, 564 + 30) >> shift) & 0xffu);
      EXPECT_NEAR(got, level < 3 ? full * 128 / 255 : full, 1) << "level " << level << " channel " << shift;
    }
  }
}

// Side 1's head column 3 centres the glows at (694, 21). The log carries scale and angle x 1000 in
// a and b. At frame 70 the second glow's scale grows by 0.01 x 10.
TEST_F(BattleDrawTest, SpawnCursorGlowsOverTheHeadsColumn) {
  Player& p = player(1);
  p.cursor_ready = true;
  p.queue[1].spawn_column = 3;
  game->frame = 70;
  draw_player_side(p);
  const auto glows = calls("DrawImageRotated");
  ASSERT_EQ(glows.size(), 2u);
  EXPECT_EQ(glows[0].x, 694);
  EXPECT_EQ(glows[0].y, 21);
  EXPECT_EQ(glows[0].a, 1000);  // scale 1.0
  EXPECT_EQ(glows[0].b, 700);   // angle 0.70
  EXPECT_EQ(glows[1].a, 1100);  // scale 1.0 + 0.01 x 10
}

TEST_F(BattleDrawTest, ALeftCardInTheTopRowGlowsNarrowerBehind) {
  struct Case {
    int side;
    int32_t row;
    int32_t frame;
    int second_scale;  // x 1000
  };
  // Only side 0's row 11 shrinks the second glow: 0.85 + 0.005 x (frame mod 60).
  for (const Case k :
       {Case{0, 11, 70, 900}, Case{0, 11, 60, 850}, Case{1, 11, 70, 1100}, Case{0, 10, 70, 1100}}) {
    headless::ClearLog();
    game->frame = k.frame;
    Card c = card(1, 5, 2, k.row);
    c.controlled = true;
    draw_field_card(player(k.side), c, k.side);
    const auto glows = calls("DrawImageRotated");
    ASSERT_EQ(glows.size(), 2u) << k.side << " " << k.row << " " << k.frame;
    EXPECT_EQ(glows[0].a, 1000) << k.side << " " << k.row << " " << k.frame;
    EXPECT_EQ(glows[1].a, k.second_scale) << k.side << " " << k.row << " " << k.frame;
  }
}

// The face sits in slot 35 cell 0 for the disguised suit. The counter is bumped before the level
// is taken: 0 becomes 1, giving 127; 28 becomes 29, giving 99; 29 becomes 30, giving back 128. 58
// and 59 repeat this one period later.
TEST_F(BattleDrawTest, ADisguisedCardAddsItsFaceAtALevelFallingOverThirtyDraws) {
  const TempWorkDir dir;
  const int face = LoadPaintedFace("face.png");
  ASSERT_GT(face, 0);
  game->images[35][0] = face;
  struct Case {
    int32_t anim_before;  // the draw counts one more first
    int level;            // 128 - (anim_counter mod 30)
  };
  for (const Case k : {Case{0, 127}, Case{28, 99}, Case{29, 128}, Case{58, 99}, Case{59, 128}}) {
    Card c = card(kSuitDisguised, 15, 0, 0);
    c.state = kCardInField;
    c.anim_counter = k.anim_before;
    ClearDrawTarget();
    draw_field_card(player(0), c, 0);
    PresentFrame();
    // Added onto black: each channel of the face scaled by level / 255.
    const uint32_t f = FacePixel(20, 30);
    for (const int shift : {16, 8, 0}) {
      // The target is black after ClearDrawTarget, so the added face is just each channel x level
      // / 255, allowed 1 off for rounding.
      const int want = static_cast<int>((f >> shift) & 0xffu) * k.level / 255;
      const int got = static_cast<int>((headless::PixelAt(42 + 20, 504 + 30) >> shift) & 0xffu);
      EXPECT_NEAR(got, want, 1) << "anim " << k.anim_before << " channel " << shift;
    }
  }
}

}  // namespace

namespace {

// Runs without the fixture, so it starts and stops the platform itself. The battle sits in an
// inner scope and is gone before StopPlatform.
TEST(BattleDrawBaseEditionTest, ScoreInEveryModeAndRightLivesDownTheEdge) {
  SelectBackend(Backend::Headless);
  ASSERT_EQ(StartPlatform(), 0);
  {
    TestBattle game(kBaseEdition);
    game.draw_frame = true;
    game.scene = game.scene_id(Scene::Match);
    // The base table has the life icon and the small glyphs lower down.
    game.images[130][0] = 777;
    for (int i = 0; i < 10; ++i) game.images[48][i] = 800 + i;
    Player& p = game.players[1];
    p.lives = 2;
    p.score = 45;
    game.mode = 3;
    headless::ClearLog();
    draw_player_side(p);
    bool score = false, life = false;
    for (const headless::LogEntry& e : headless::Log()) {
      // Score 45 in mode 3 puts digit 5, handle 805, at (700, 5), while the life icon stays hidden
      // in that mode.
      if (e.op == "DrawImage" && e.handle == 805 && e.x == 700 && e.y == 5) score = true;
      if (e.op == "DrawImage" && e.handle == 777) life = true;
    }
    EXPECT_TRUE(score);
    EXPECT_FALSE(life);
    game.mode = 0;
    headless::ClearLog();
    draw_player_side(p);
    int lives_at_edge = 0;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "DrawImage" && e.handle == 777 && e.x == 765 && (e.y == 550 || e.y == 520)) ++lives_at_edge;
    EXPECT_EQ(lives_at_edge, 2);
  }
  StopPlatform();
}

}  // namespace
