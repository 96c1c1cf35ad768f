/*
 * Tests for the field and the falling-card lists. They cover how the occupancy map is rebuilt, how
 * field cards settle, how falling cards are steered and how control passes between them, how
 * entries are removed, slots opened and secondary cards merged, and how control is taken from the
 * cursor. Each test sets up player state through the BattleFixture helpers, then calls step() or a
 * single list function and checks the fields it changed. Loops over cases share one fixture, so
 * each case first clears the counts, cells and flags it relies on.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "test_field_support.h"

namespace {

using battle_test::BattleFixture;

class FieldTest : public BattleFixture {};

// A falling card inside a taken cell is raised one row and the cell above is marked reserved. A
// card already in the top row stays there. The wall column counts as occupied in every row
// although no card is put there.
TEST_F(FieldTest, OccupancyMapRaisesCardsOutOfTakenCellsAndWallsColumnFive) {
  put_field_card(0, 0, 1, 2, 5);
  put_field_card(2, 11);
  put_field_card(3, 11);
  put_field_card(4, 10);
  put_field_card(4, 11);
  // Timer 60 gives 60 x 42 / 84 = 30 as the offset that the reserved cell in row 1 receives.
  const Card& raised = add_falling(0, 0, 60);  // offset 30, inside a field card
  const Card& top = add_falling(2, 11, 84);
  const Card& shared = add_falling(4, 10, 84);  // raised through row 10 into row 11
  // This secondary-list card is built by hand with a fixed offset of 17 rather than a timer, so
  // its map offset can be checked directly.
  Card& secondary = p().falling2[p().falling2_count++];
  secondary.suit = secondary.shown_suit = 4;
  secondary.column = 3;
  secondary.row = 11;
  secondary.fall_offset = 17;

  rebuild_occupancy_map(p());

  EXPECT_EQ(raised.row, 1);
  EXPECT_EQ(p().occupied[0][0], 1);
  EXPECT_EQ(p().reserved[0][0], 0);
  // The field card's own settle offset of 5 goes into the map for its cell.
  EXPECT_EQ(p().cell_y_offsets[0][0], 5);
  EXPECT_EQ(p().occupied[0][1], 1);
  EXPECT_EQ(p().reserved[0][1], 1);
  EXPECT_EQ(p().cell_y_offsets[0][1], 30);
  EXPECT_EQ(top.row, 11);  // the raising stops at the top row
  EXPECT_EQ(shared.row, 11);
  // Timer 84 gives the full 42 px offset for the top card, which stays in row 11.
  EXPECT_EQ(p().cell_y_offsets[2][11], 42);
  EXPECT_EQ(secondary.row, 11);
  // The secondary card sits in a taken top cell but is not marked reserved there, yet its offset
  // of 17 still reaches the map.
  EXPECT_EQ(p().reserved[3][11], 0);
  EXPECT_EQ(p().cell_y_offsets[3][11], 17);
  EXPECT_EQ(p().occupied[1][0], 0);
  EXPECT_EQ(p().cell_y_offsets[1][0], 0);
  for (int r = 0; r < kFieldRows; ++r) EXPECT_EQ(p().occupied[kWallColumn][r], 1) << r;
}

// Garbage starting in row 2 over two empty rows takes 12 updates. On each row step the offset
// jumps to 42 and drops by 7 in the same update, giving 35. It then falls 7 per update to 7, and
// the next update steps it down again. field_settled turns true only on the last update.
TEST_F(FieldTest, FieldCardsSettleSevenPixelsPerUpdate) {
  // Frozen garbage: its picture and its frozen state live in the variant.
  constexpr int kFrozenGarbage = 8;
  // The variant must survive every row step along with the suit and number.
  put_field_card(1, 2, kSuitGarbage, kNumberGarbage, 0).variant = kFrozenGarbage;
  p().field_settled = false;
  const std::vector<std::pair<int, int>> expected = {{1, 35}, {1, 28}, {1, 21}, {1, 14}, {1, 7}, {0, 42},
                                                     {0, 35}, {0, 28}, {0, 21}, {0, 14}, {0, 7}, {0, 0}};
  for (size_t u = 0; u < expected.size(); ++u) {
    // While the field is unsettled, settling runs on every frame whatever the frame number.
    game.frame = static_cast<int32_t>(u + 1);
    step();
    const auto [row, offset] = expected[u];
    ASSERT_EQ(p().field[1][row].suit, kSuitGarbage) << "update " << u + 1;
    EXPECT_EQ(p().field[1][row].number, kNumberGarbage);
    EXPECT_EQ(p().field[1][row].variant, kFrozenGarbage) << "update " << u + 1;
    EXPECT_EQ(p().field[1][row].fall_offset, offset) << "update " << u + 1;
    // The cell the card left above must be emptied on each step down.
    EXPECT_EQ(p().field[1][row + 1].suit, kSuitEmpty);
    EXPECT_EQ(p().field_settled, u + 1 == expected.size()) << "update " << u + 1;
  }
}

// Both cards of the stack step down in the same update with the same offset of 35. The upper card
// does not wait for the lower one to finish.
TEST_F(FieldTest, AStackAboveAHoleMovesDownTogether) {
  put_field_card(0, 2, 1, 3, 0);
  put_field_card(0, 3, 2, 4, 0);
  step();
  EXPECT_EQ(p().field[0][1].number, 3);
  EXPECT_EQ(p().field[0][1].fall_offset, 35);
  EXPECT_EQ(p().field[0][2].number, 4);
  EXPECT_EQ(p().field[0][2].fall_offset, 35);
  EXPECT_EQ(p().field[0][3].suit, kSuitEmpty);
  EXPECT_EQ(p().field[0][3].fall_offset, 0);
}

// With the field marked settled, frames 1 and 2 leave the offset at 14. Frame 3 rescans and lowers
// it to 7, and settling then continues on frame 4 although 4 is not divisible by three.
TEST_F(FieldTest, SettledFieldIsRescannedOnlyOnFramesDivisibleByThree) {
  put_field_card(2, 0, 1, 1, 14);
  p().field_settled = true;
  const int frames[] = {1, 2, 3, 4};
  const int offsets[] = {14, 14, 7, 0};
  for (int k = 0; k < 4; ++k) {
    game.frame = frames[k];
    step();
    EXPECT_EQ(p().field[2][0].fall_offset, offsets[k]) << "frame " << frames[k];
  }
}

// One steering case: input bits, repeat timer before, starting column, optional blocking field
// card, and the expected column, move-sound count and repeat timer after.
struct SteerCase {
  uint8_t bits;
  int repeat_timer;
  int column;
  int blocker;  // field card beside the card, -1 none
  int column_after;
  int move_sounds;
  int repeat_after;
};

TEST_F(FieldTest, SteeringMovesIntoFreeCellsAndSetsTheRepeatTimer) {
  // A move into a free cell plays one sound and sets the timer to 5. A blocked move, or one at
  // column 0 or 4, also sets the timer to 5 but plays no sound. Left and Right together move left.
  // With no bits a timer of -1 stays -1. A timer of 0 holds the move back and stays 0.
  const SteerCase cases[] = {
      {kInputLeft, -1, 2, -1, 1, 1, 5},  {kInputLeft, -1, 2, 1, 2, 0, 5},
      {kInputLeft, -1, 0, -1, 0, 0, 5},  {kInputLeft, -1, 1, -1, 0, 1, 5},
      {kInputRight, -1, 3, -1, 4, 1, 5},
      {kInputRight, -1, 4, -1, 4, 0, 5}, {kInputRight, -1, 2, 3, 2, 0, 5},
      {kInputLeft | kInputRight, -1, 2, -1, 1, 1, 5},
      {0, -1, 2, -1, 2, 0, -1},          {kInputLeft, 0, 2, -1, 2, 0, 0},
  };
  for (const SteerCase& c : cases) {
    // Clears row 0 in every column, so the previous case's blocker cannot stay.
    for (int col = 0; col < kFieldColumns; ++col) p().field[col][0] = Card{};
    p().falling_count = 0;
    if (c.blocker >= 0) put_field_card(c.blocker, 0);
    p().input_bits = c.bits;
    p().repeat_timer = c.repeat_timer;
    headless::ClearLog();
    const Card& card = add_falling(c.column, 0, 84, true);
    step();
    EXPECT_EQ(card.column, c.column_after) << int(c.bits) << " from " << c.column;
    EXPECT_EQ(sounds(kSoundMove), c.move_sounds) << int(c.bits) << " from " << c.column;
    EXPECT_EQ(p().repeat_timer, c.repeat_after) << int(c.bits) << " from " << c.column;
    // controlled_cell holds the column from before the move, which is the starting column even
    // when the card moved.
    EXPECT_EQ(p().controlled_cell[0], c.column);  // taken before the move
    EXPECT_EQ(p().controlled_cell[1], 0);
  }
}

struct SwitchCase {
  uint8_t bits;
  int controlled_before;
  int controlled_after;  // -1 none
  bool cursor_ready;
};

// The cards are added in rows 2, 5 and 8, so Up passes control to the next index and Down to the
// previous one. Every case plays one switch sound and sets the repeat timer to 10, even when
// control stays on the lowest card.
TEST_F(FieldTest, UpAndDownHandControlAlongTheList) {
  const SwitchCase cases[] = {
      {kInputUp, 1, 2, false},
      {kInputUp, 2, -1, true},  // the top card gives control up to the cursor
      {kInputDown, 1, 0, false},
      {kInputDown, 0, 0, false},  // the lowest card keeps it
  };
  for (const SwitchCase& c : cases) {
    p().falling_count = 0;
    p().cursor_ready = false;
    p().input_bits = c.bits;
    p().repeat_timer = -1;
    headless::ClearLog();
    add_falling(0, 2, 84, c.controlled_before == 0);
    add_falling(1, 5, 84, c.controlled_before == 1);
    add_falling(2, 8, 84, c.controlled_before == 2);
    step();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p().falling[i].controlled, i == c.controlled_after) << i;
    EXPECT_EQ(p().cursor_ready, c.cursor_ready);
    EXPECT_EQ(sounds(kSoundSwitch), 1);
    EXPECT_EQ(p().repeat_timer, 10);
  }
}

// Left moves the low card and Up then passes control to the high card within one update. Only one
// move sound is played, since the high card is not steered.
TEST_F(FieldTest, SidewaysAndUpActInTheSameUpdate) {
  const Card& low = add_falling(2, 3, 84, true);
  const Card& high = add_falling(4, 9, 84);
  p().input_bits = kInputLeft | kInputUp;
  step();
  EXPECT_EQ(low.column, 1);
  EXPECT_FALSE(low.controlled);
  EXPECT_TRUE(high.controlled);
  EXPECT_EQ(sounds(kSoundMove), 1);
  EXPECT_EQ(sounds(kSoundSwitch), 1);
  EXPECT_EQ(p().repeat_timer, 10);
  EXPECT_EQ(p().controlled_cell[0], 4);  // the new card was processed after
  EXPECT_EQ(p().controlled_cell[1], 9);
}

// Under mirror_control the opponent's Left steers this player's card. The move sets
// opponent_repeat_timer to 10 and leaves the player's own timer at 0.
TEST_F(FieldTest, MirroredControlFollowsTheOpponentsSidewaysBits) {
  const Card& card = add_falling(2, 6, 84, true);
  p().mirror_control = true;
  p().repeat_timer = 0;
  opponent().input_bits = kInputLeft;
  step();
  EXPECT_EQ(card.column, 1);
  EXPECT_EQ(p().opponent_repeat_timer, 10);
  EXPECT_EQ(p().repeat_timer, 0);
  step();  // the mirrored timer now holds it back
  EXPECT_EQ(card.column, 1);
}

// Under the boss rule the opponent's Decide bits are rewritten to Left, and the card moves left
// although this player's own bits say Right.
TEST_F(FieldTest, MirroredControlUnderTheBossRuleRewritesTheOpponentsInput) {
  const Card& card = add_falling(2, 6, 84, true);
  p().mirror_control = true;
  p().boss_rule = true;
  p().repeat_timer = 0;
  p().input_bits = kInputRight;
  opponent().input_bits = kInputDecide;
  step();
  EXPECT_EQ(opponent().input_bits, kInputLeft);
  EXPECT_EQ(card.column, 1);
}

struct RemoveCase {
  int count;
  int index;
  int controlled;
  int controlled_after;  // -1 none
  bool cursor_ready;
  int decide_repeat_timer;
};

TEST_F(FieldTest, RemovingAFallingCardPassesControlOnAndClosesTheGap) {
  // Removing the controlled card passes control to the card that shifts into its index. Removing
  // the last of two or more leaves no controlled card, readies the cursor and sets
  // decide_repeat_timer to 10. Removing the only card leaves the cursor unready.
  const RemoveCase cases[] = {
      {3, 1, 1, 1, false, 0},   // the card behind moves into its place
      {3, 2, 2, -1, true, 10},  // the last of several: back to the cursor
      {1, 0, 0, -1, false, 0},  // the only card: the player update readies the cursor
      {3, 0, 2, 1, false, 0},
      {2, 1, 1, -1, true, 10},  // the second of two counts as the last of several
  };
  for (const RemoveCase& c : cases) {
    p().falling_count = 0;
    p().cursor_ready = false;
    p().decide_repeat_timer = 0;
    // Numbers 1, 2, 3 by index identify each card after the list closes the gap.
    for (int i = 0; i < c.count; ++i) add_falling(i, 4 + i, 84, i == c.controlled, 1, 1 + i);
    remove_falling_card(p(), c.index);
    ASSERT_EQ(p().falling_count, c.count - 1);
    for (int i = 0; i < c.count - 1; ++i) {
      // Entries at or after the removed index hold the number of the card one place behind.
      EXPECT_EQ(p().falling[i].number, 1 + i + (i >= c.index ? 1 : 0));
      EXPECT_EQ(p().falling[i].controlled, i == c.controlled_after) << i;
    }
    // The slot freed at the end is reset to an empty card.
    EXPECT_EQ(p().falling[c.count - 1].suit, kSuitEmpty);
    EXPECT_EQ(p().falling[c.count - 1].number, 0);
    EXPECT_EQ(p().cursor_ready, c.cursor_ready);
    EXPECT_EQ(p().decide_repeat_timer, c.decide_repeat_timer);
  }
}

// Index -1 and an index equal to the count both leave the list, control and cursor untouched.
TEST_F(FieldTest, RemovingPastEitherEndOfTheListChangesNothing) {
  for (const int index : {-1, 2}) {
    p().falling_count = 0;
    p().cursor_ready = false;
    add_falling(0, 4, 84, false, 1, 1);
    add_falling(1, 5, 84, true, 1, 2);
    remove_falling_card(p(), index);
    EXPECT_EQ(p().falling_count, 2) << index;
    EXPECT_EQ(p().falling[0].number, 1) << index;
    EXPECT_EQ(p().falling[1].number, 2) << index;
    EXPECT_TRUE(p().falling[1].controlled) << index;
    EXPECT_FALSE(p().cursor_ready) << index;
  }
}

// In the secondary list, removing the controlled last card hands control to index 0 and does not
// ready the cursor.
TEST_F(FieldTest, RemovingTheLastSecondaryCardHandsControlToTheFirst) {
  for (int i = 0; i < 3; ++i) {
    Card& c = p().falling2[p().falling2_count++];
    c.suit = 1;
    c.number = 1 + i;
    c.controlled = i == 2;
  }
  remove_secondary_falling_card(p(), 2);
  EXPECT_EQ(p().falling2_count, 2);
  EXPECT_TRUE(p().falling2[0].controlled);
  EXPECT_FALSE(p().falling2[1].controlled);
  EXPECT_FALSE(p().cursor_ready);
}

TEST_F(FieldTest, OpeningASlotMovesTheRestBackAndRefusesAFullList) {
  for (int i = 0; i < 3; ++i) add_falling(i, 4, 84, false, 1, 1 + i);
  // Opening slot 1 shifts entries 1 and 2 back by one and raises the count to 4.
  ASSERT_TRUE(open_falling_slot(p(), 1));
  EXPECT_EQ(p().falling_count, 4);
  const int numbers[] = {1, 2, 2, 3};  // slot 1 keeps its old card until written
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p().falling[i].number, numbers[i]) << i;

  p().falling_count = kFallingCapacity;
  // At capacity the call returns false and neither the count nor any entry changes.
  EXPECT_FALSE(open_falling_slot(p(), 0));
  EXPECT_EQ(p().falling_count, kFallingCapacity);
  EXPECT_EQ(p().falling[1].number, 2);
}

// Appends a reset secondary card of suit 3 with the given row and number, so merge order can be
// read from the numbers.
void add_secondary(Player& q, int row, int number) {
  Card& c = q.falling2[q.falling2_count++];
  c = Card{};
  c.suit = c.shown_suit = 3;
  c.row = row;
  c.number = number;
}

TEST_F(FieldTest, MergeSortsSecondaryCardsInByRow) {
  add_falling(0, 2, 84, false, 1, 1);
  add_falling(1, 5, 84, false, 1, 2);
  add_falling(2, 9, 84, false, 1, 3);
  const int rows[] = {1, 5, 6, 11, 10};
  for (int s = 0; s < 5; ++s) add_secondary(p(), rows[s], 11 + s);
  merge_secondary_falling_list(p());
  // Equal rows go behind; a card appended at the end is compared with the next
  // secondary card, which may go in front of it.
  const int numbers[] = {11, 1, 2, 12, 13, 3, 15, 14};
  // Row 1 (11) goes in front of everything. Row 5 (12) goes behind the existing row-5 card 2. Row
  // 11 (14) is appended past row 9, and row 10 (15) is then placed in front of it. The secondary
  // list is emptied.
  ASSERT_EQ(p().falling_count, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p().falling[i].number, numbers[i]) << i;
  EXPECT_EQ(p().falling2_count, 0);
}

// With two free slots, only the first two secondary cards (21, 22) are appended at the end. The
// other two move to the front of the secondary list.
TEST_F(FieldTest, MergeKeepsWhatDoesNotFitInTheSecondaryList) {
  for (int i = 0; i < kFallingCapacity - 2; ++i) add_falling(i % 5, 0, 84, false, 1, 1);
  for (int s = 0; s < 4; ++s) add_secondary(p(), 11, 21 + s);
  merge_secondary_falling_list(p());
  EXPECT_EQ(p().falling_count, kFallingCapacity);
  EXPECT_EQ(p().falling[kFallingCapacity - 2].number, 21);
  EXPECT_EQ(p().falling[kFallingCapacity - 1].number, 22);
  ASSERT_EQ(p().falling2_count, 2);
  EXPECT_EQ(p().falling2[0].number, 23);
  EXPECT_EQ(p().falling2[1].number, 24);
}

// Of the cards in rows 2 and 7, control goes to the one in row 7 at index 1. The cursor stops
// being ready, the repeat timer becomes 10 and one switch sound plays.
TEST_F(FieldTest, DownOnTheCursorTakesTheHighestCard) {
  p().cursor_ready = true;
  add_falling(0, 2, 84);
  add_falling(3, 7, 84);
  take_control_from_cursor(p());
  EXPECT_FALSE(p().cursor_ready);
  EXPECT_FALSE(p().falling[0].controlled);
  EXPECT_TRUE(p().falling[1].controlled);
  EXPECT_EQ(p().repeat_timer, 10);
  EXPECT_EQ(sounds(kSoundSwitch), 1);
}

// With an empty list no slot becomes controlled and the cursor stays ready. The switch sound and
// the timer of 10 still happen.
TEST_F(FieldTest, DownOnTheCursorWithNothingFallingOnlySoundsAndWaits) {
  p().cursor_ready = true;
  Card& before = p().falling[kFallingCapacity - 1];
  before.controlled = false;
  take_control_from_cursor(p());
  EXPECT_TRUE(p().cursor_ready);
  EXPECT_EQ(p().falling_count, 0);
  for (int i = 0; i < kFallingCapacity; ++i) ASSERT_FALSE(p().falling[i].controlled) << i;
  EXPECT_EQ(p().repeat_timer, 10);
  EXPECT_EQ(sounds(kSoundSwitch), 1);
}

}  // namespace
