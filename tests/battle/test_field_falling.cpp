#include <gtest/gtest.h>

#include <vector>

#include "test_field_support.h"

namespace {

using battle_test::BattleFixture;

class FallingTest : public BattleFixture {};

struct RowCrossing {
  int speed_level;
  int updates;  // until the card steps into the cell below
};

TEST_F(FallingTest, StepsDownAfterTheUpdatesTheOffsetFormulaGivesAtEachLevel) {
  // The offset reaches 0 (and the card steps) once timer x 42 < period.
  const RowCrossing cases[] = {{0, 83},  {1, 62},  {2, 51},  {3, 42},  {4, 42},  {5, 42},
                               {6, 36},  {7, 36},  {8, 30},  {9, 25},  {10, 20}, {11, 15},
                               {12, 12}, {13, 12}, {14, 12}, {-1, 12}};
  for (const RowCrossing& c : cases) {
    p().falling_count = 0;
    p().speed_level = c.speed_level;
    apply_fall_speed_level(p());
    const Card& card = add_falling(2, 6, p().fall_period);
    int updates = 0;
    while (card.row == 6 && updates < 200) {
      step();
      ++updates;
    }
    EXPECT_EQ(updates, c.updates) << "level " << c.speed_level;
    EXPECT_EQ(card.row, 5);
    EXPECT_EQ(card.fall_offset, kCellPixels);
    EXPECT_EQ(card.fall_timer, p().fall_period);
  }
}

TEST_F(FallingTest, EachSpeedLevelSetsItsPeriodAndGapOnThePlayerAndBothLists) {
  struct {
    int level;
    int period;
    int gap;
  } const cases[] = {
      {0, 84, 6},  {1, 63, 6},  {2, 52, 6},  {3, 42, 6},  {4, 42, 5},  {5, 42, 5},  {6, 36, 5},  {7, 36, 4},
      {8, 30, 4},  {9, 25, 4},  {10, 20, 4}, {11, 15, 4}, {12, 12, 4}, {13, 12, 3}, {14, 12, 2}, {-1, 12, 2},
  };
  for (const auto& c : cases) {
    p().falling_count = 0;
    p().falling2_count = 0;
    Card& card = add_falling(1, 6, 50);
    Card& held = p().falling2[p().falling2_count++];
    held = Card{};
    held.fall_period = 7;
    held.fall_timer = 5;
    p().speed_level = c.level;
    apply_fall_speed_level(p());
    EXPECT_EQ(p().fall_period, c.period) << "level " << c.level;
    EXPECT_EQ(p().spawn_gap, c.gap) << "level " << c.level;
    EXPECT_EQ(card.fall_period, c.period) << "level " << c.level;
    EXPECT_EQ(held.fall_period, c.period) << "level " << c.level;
    EXPECT_EQ(card.fall_timer, 50);  // the timers stay
    EXPECT_EQ(held.fall_timer, 5);
  }
}

TEST_F(FallingTest, DecideTakesAFifthOfThePeriodFromTheControlledCard) {
  Card& card = add_falling(1, 6, 84, true);
  p().input_bits = kInputDecide;
  p().repeat_timer = 0;  // no steering in the way
  const int offsets[] = {33, 25, 16, 8};  // timers 67, 50, 33, 16
  for (const int expected : offsets) {
    step();
    EXPECT_EQ(card.row, 6);
    EXPECT_EQ(card.fall_offset, expected);
  }
  step();  // timer -1: offset 0, the card steps down on the fifth update
  EXPECT_EQ(card.row, 5);
  EXPECT_EQ(card.fall_timer, 84);
}

struct FastFallCase {
  bool controlled;
  bool fast_fall_all;
  bool auto_drop;
  uint8_t bits;
  int timer_after;
};

TEST_F(FallingTest, FastFallReachesControlledCardOrEveryCardUnderTheEffect) {
  const FastFallCase cases[] = {
      {true, false, false, kInputDecide, 84 - 16 - 1},
      {false, false, false, kInputDecide, 84 - 1},
      {false, true, false, kInputDecide, 84 - 16 - 1},
      {true, true, false, kInputDecide, 84 - 16 - 1},  // once, not twice
      {true, false, true, 0, 84 - 16 - 1},             // auto drop counts as Decide
      {true, false, false, 0, 84 - 1},
  };
  for (const FastFallCase& c : cases) {
    p().falling_count = 0;
    p().fast_fall_all = c.fast_fall_all;
    p().auto_drop = c.auto_drop;
    p().input_bits = c.bits;
    p().repeat_timer = 0;
    const Card& card = add_falling(3, 8, 84, c.controlled);
    step();
    EXPECT_EQ(card.fall_timer, c.timer_after) << c.controlled << c.fast_fall_all << c.auto_drop;
  }
}

struct ChainCase {
  bool chain_frozen;
  bool chain_kept;
  int stock_before;
  int stock_after;
  int chain_after;
};

TEST_F(FallingTest, LandingOnTheBottomStoresTheCardPlaysTheSoundAndSpendsChainStock) {
  const ChainCase cases[] = {
      {false, false, 3, 2, 4},
      {false, false, 1, 0, 4},  // the last of the stock still keeps the chain
      {false, false, 0, 0, 0},
      {true, false, 0, 0, 4},
      {false, true, 3, 3, 4},
  };
  for (const ChainCase& c : cases) {
    p().falling_count = 0;
    p().field[0][0] = Card{};
    p().chain = 4;
    p().chain_stock = c.stock_before;
    p().chain_frozen = c.chain_frozen;
    p().chain_kept = c.chain_kept;
    headless::ClearLog();
    Card& card = add_falling(0, 0, 2, true, 3, 12);  // offset 1: one update to go
    card.variant = 6;
    step();
    ASSERT_EQ(p().falling_count, 0);
    const Card& cell = p().field[0][0];
    EXPECT_EQ(cell.suit, 3);
    EXPECT_EQ(cell.shown_suit, 3);
    EXPECT_EQ(cell.number, 12);
    EXPECT_EQ(cell.shown_number, 12);
    EXPECT_EQ(cell.variant, 6);
    EXPECT_EQ(cell.state, kCardInField);
    EXPECT_EQ(cell.fall_offset, 0);
    EXPECT_EQ(sounds(kSoundLand), 1);
    EXPECT_TRUE(p().card_landed);
    EXPECT_EQ(p().chain_stock, c.stock_after);
    EXPECT_EQ(p().chain, c.chain_after);
    EXPECT_FALSE(p().falling[0].controlled);  // the emptied record is cleared
  }
}

TEST_F(FallingTest, CardLandingOnASettlingCardTakesItsOffsetAndSettlesWithIt) {
  put_field_card(4, 0, 1, 7, 21);  // still settling
  p().field_settled = false;
  // At timer 20 the card's next offset is 19 * 42 / 84 = 9, below the 21 of
  // the card underneath as the map saw it.
  Card& card = add_falling(4, 1, 20);
  (void)card;
  step();
  ASSERT_EQ(p().falling_count, 0);
  EXPECT_EQ(p().field[4][0].fall_offset, 14);
  EXPECT_EQ(p().field[4][1].suit, 2);
  EXPECT_EQ(p().field[4][1].fall_offset, 21);
  // Both come to rest together: the lower one 7 px per update, the upper one
  // never lower than the lower one was at the start of the update.
  std::vector<std::pair<int, int>> seen;
  for (int i = 0; i < 3; ++i) {
    step();
    seen.emplace_back(p().field[4][0].fall_offset, p().field[4][1].fall_offset);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{7, 14}, {0, 7}, {0, 0}}));
  EXPECT_TRUE(p().field_settled);
}

TEST_F(FallingTest, CardCatchingUpRidesOnePixelAboveAndLandsTheUpdateAfter) {
  const Card& lower = add_falling(2, 0, 10);  // offset 5
  Card& upper = add_falling(2, 1, 2);         // offset 1: has caught up
  (void)lower;
  step();
  // Lower: timer 9, offset 4. Upper rides on the offset the map took: 5 + 1.
  ASSERT_EQ(p().falling_count, 2);
  EXPECT_EQ(upper.row, 1);
  EXPECT_EQ(upper.fall_offset, 6);
  int updates = 1;
  while (p().field[2][0].suit == kSuitEmpty && updates < 50) {
    step();
    ++updates;
  }
  // Lower lands when its timer reaches 1 (offset 0): 9 updates.
  EXPECT_EQ(updates, 9);
  ASSERT_EQ(p().falling_count, 1);
  EXPECT_EQ(p().falling[0].row, 1);
  // In the same update it rides on what the map held for the lower card: 1 + 1.
  EXPECT_EQ(p().falling[0].fall_offset, 2);
  step();
  EXPECT_EQ(p().falling_count, 0);
  EXPECT_EQ(p().field[2][1].suit, 2);
  EXPECT_EQ(p().field[2][1].fall_offset, 0);
  EXPECT_EQ(sounds(kSoundLand), 2);
}

TEST_F(FallingTest, VanishingCardLeavesTheFieldAsItWasButCountsAsALanding) {
  // A full bottom row that holds a pair, settled, waits for evaluation.
  const int numbers[] = {4, 4, 9, 11, 2};
  for (int c = 0; c < 5; ++c) put_field_card(c, 0, 1 + c % 4, numbers[c]);
  p().field_settled = true;
  game.frame = 1;
  p().chain = 0;
  p().chain_stock = 0;
  add_falling(1, 1, 1, false, kSuitVanishing, kNumberVanishing);
  step();
  EXPECT_EQ(p().falling_count, 0);
  EXPECT_EQ(p().field[1][1].suit, kSuitEmpty);
  EXPECT_EQ(p().field[1][1].shown_suit, kSuitEmpty);
  EXPECT_EQ(sounds(kSoundLand), 1);
  EXPECT_TRUE(p().card_landed);
  // The pair was scored by the landing: the chain went to 1 and the stock
  // it brought paid for this landing.
  EXPECT_EQ(p().chain, 1);
  EXPECT_EQ(p().chain_stock, 2);
}

TEST_F(FallingTest, StunStopsDescentAndSettlingButNotSteering) {
  put_field_card(0, 1, 1, 3, 0);  // over a hole: would drop if settling ran
  p().field_settled = true;
  p().stun_frames = 1;
  Card& card = add_falling(3, 7, 40, true);
  p().input_bits = kInputLeft;
  step();
  EXPECT_EQ(card.fall_timer, 40);
  EXPECT_EQ(card.fall_offset, 20);
  EXPECT_EQ(card.column, 2);
  EXPECT_EQ(sounds(kSoundMove), 1);
  EXPECT_EQ(p().field[0][1].suit, 1);
  EXPECT_EQ(p().field[0][1].fall_offset, 0);
  EXPECT_FALSE(p().field_settled);
}

TEST_F(FallingTest, StunnedCardStillLandsWhenItsOffsetIsUsedUp) {
  p().stun_frames = 5;
  add_falling(1, 0, 1);  // offset 0 already
  step();
  EXPECT_EQ(p().falling_count, 0);
  EXPECT_EQ(p().field[1][0].suit, 2);
}

TEST_F(FallingTest, FrozenListsNeitherMoveNorLand) {
  p().falling_frozen = true;
  const Card& card = add_falling(1, 0, 1);
  p().card_landed = true;
  step();
  EXPECT_FALSE(p().card_landed);
  EXPECT_EQ(p().falling_count, 1);
  EXPECT_EQ(card.fall_timer, 1);
}

TEST_F(FallingTest, CardWithoutAPeriodFallsAtThePlayersPace) {
  // A player without a pace of its own (never reset) lends the level-0 pace.
  struct {
    int player_period;
    int card_period;
    int offset;  // 9 x 42 / period
  } const cases[] = {{84, 84, 4}, {42, 42, 9}, {0, 84, 4}};
  for (const auto& c : cases) {
    p().falling_count = 0;
    p().spawning_enabled = false;  // the card keeps its own period
    Card& card = add_falling(2, 5, 10);
    card.fall_period = 0;
    p().fall_period = c.player_period;
    step();
    EXPECT_EQ(card.fall_period, c.card_period) << c.player_period;
    EXPECT_EQ(card.fall_timer, 9) << c.player_period;
    EXPECT_EQ(card.fall_offset, c.offset) << c.player_period;
  }
}

TEST_F(FallingTest, TimerAboveThePeriodIsCutToItFirst) {
  // timer, then timer and offset after one update at period 84
  const int cases[][3] = {{85, 83, 41}, {84, 83, 41}, {200, 83, 41}, {83, 82, 41}};
  for (const auto& c : cases) {
    p().falling_count = 0;
    const Card& card = add_falling(2, 5, c[0]);
    step();
    EXPECT_EQ(card.fall_timer, c[1]) << c[0];
    EXPECT_EQ(card.fall_offset, c[2]) << c[0];
  }
}

struct OrderCase {
  const char* what;
  int row[2];    // of the cards numbered 1 (column 0) and 2 (column 1), in list order
  int timer[2];
  int numbers_after[2];
  int row_after;  // of the card that ends up second
  int offset_after;
};

TEST_F(FallingTest, ListStaysOrderedLowestFirstAfterAStepDown) {
  const OrderCase cases[] = {
      // Steps into row 3 with offset 42, above the other card's 39.
      {"stepped down, yet above the card behind it", {4, 3}, {1, 80}, {2, 1}, 3, 42},
      // Both at row 3 with 59 x 42 / 84 = 29: neither is higher.
      {"cards level with each other", {3, 3}, {60, 60}, {1, 2}, 3, 29},
  };
  for (const OrderCase& c : cases) {
    p().falling_count = 0;
    add_falling(0, c.row[0], c.timer[0]).number = 1;
    add_falling(1, c.row[1], c.timer[1]).number = 2;
    step();
    EXPECT_EQ(p().falling[0].number, c.numbers_after[0]) << c.what;
    EXPECT_EQ(p().falling[1].number, c.numbers_after[1]) << c.what;
    EXPECT_EQ(p().falling[1].row, c.row_after) << c.what;
    EXPECT_EQ(p().falling[1].fall_offset, c.offset_after) << c.what;
  }
}

}  // namespace
