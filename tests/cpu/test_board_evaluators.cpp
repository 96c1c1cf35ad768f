/*
 * Tests of the CPU's board evaluators on player 0 of the fixture. They cover the scratch field,
 * which compacts each field column downward and can drop falling cards on top. They cover the
 * points and attack of the first scoring full row, and the three raters of the lowest open row
 * against falling and queued cards. Table-driven tests clear the field, the falling list and the
 * queue before each case, because the fixture's helpers only add cards. One test snapshots both
 * players byte for byte to show the evaluators leave the battle state alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "battle/hand.h"
#include "cpu/board_evaluators.h"
#include "cpu/scratch_field.h"
#include "cpu_test_support.h"

namespace {

using cpu_test::CpuFixture;

class ScratchFieldTest : public CpuFixture {};

// Cards at rows 0 and 5 of column 2 end up in scratch rows 0 and 1. The scratch height is the
// highest occupied scratch row, so the two cards of column 2 give 1, not 2.
TEST_F(ScratchFieldTest, ColumnsAreCompactedAndCopiesKeepTheirOwnRow) {
  put_field_card(2, 0, 1, 4);
  put_field_card(2, 5, 3, 11);
  put_field_card(0, 0, 2, 7);
  build_scratch_field(p());
  EXPECT_EQ(p().scratch[2][0].shown_number, 4);
  EXPECT_EQ(p().scratch[2][1].shown_number, 11);
  EXPECT_EQ(p().scratch[2][1].suit, 3);
  EXPECT_EQ(p().scratch[2][1].row, 5) << "a copy is whole";
  EXPECT_EQ(p().scratch[2][2].suit, kSuitEmpty);
  EXPECT_EQ(p().scratch[0][0].shown_number, 7);
  EXPECT_EQ(p().scratch_height, 1);
}

// Column 4 is full and column 0 is one short, so kFieldRows is the room a column has. A falling
// card drops into its column only while there is room.
TEST_F(ScratchFieldTest, FallingCardsLandOnTopOfTheirCompactedColumnUnlessItIsFull) {
  for (int row = 0; row < kFieldRows; ++row) put_field_card(4, row, 1, 2);
  put_field_card(1, 3, 2, 6);
  add_falling(4, 11, true, 3, 8);   // first: its column is full
  add_falling(1, 9, false, 4, 10);  // on the one card of column 1, at row 1
  add_falling(1, 10, false, 4, 12);
  for (int row = 0; row < kFieldRows - 1; ++row) put_field_card(0, row, 1, 4);
  add_falling(0, 11, false, 2, 3);  // eleven cards leave room for one more

  // The first falling card belongs to the full column 4 and is not dropped in. That leaves column
  // 1 with its single card.
  build_scratch_field_with_first_falling(p());
  EXPECT_EQ(p().scratch[4][11].shown_number, 2) << "the full column keeps its own top card";
  EXPECT_EQ(p().scratch[1][1].suit, kSuitEmpty);
  EXPECT_EQ(p().scratch_height, 11);

  // Falling cards land in list order: the row-9 card goes to scratch row 1 and the row-10 card to
  // row 2. Column 0's eleventh slot takes its card.
  build_scratch_field_with_falling(p());
  EXPECT_EQ(p().scratch[1][1].shown_number, 10);
  EXPECT_EQ(p().scratch[1][1].row, 9);
  EXPECT_EQ(p().scratch[1][2].shown_number, 12);
  EXPECT_EQ(p().scratch[1][3].suit, kSuitEmpty);
  EXPECT_EQ(p().scratch[0][11].shown_number, 3);

  // Rebuilt from scratch every time: the falling cards are gone again.
  build_scratch_field(p());
  EXPECT_EQ(p().scratch[1][1].suit, kSuitEmpty);
}

// Five field cards give height 4. Each dropped falling card raises it by one: 5 with the first
// card only, 6 with both.
TEST_F(ScratchFieldTest, HeightCountsTheFallingCardsDroppedIn) {
  for (int row = 0; row < 5; ++row) put_field_card(3, row);
  add_falling(3, 9);
  add_falling(3, 10);
  build_scratch_field(p());
  EXPECT_EQ(p().scratch_height, 4);
  build_scratch_field_with_first_falling(p());
  EXPECT_EQ(p().scratch_height, 5);
  build_scratch_field_with_falling(p());
  EXPECT_EQ(p().scratch_height, 6);
  // A lone falling card is the first one.
  p().falling_count = 1;
  build_scratch_field_with_first_falling(p());
  EXPECT_EQ(p().scratch_height, 5);
}

class RowEvaluatorTest : public CpuFixture {};

// One case: its name for failure messages, a lay-out applied to the fresh fixture, and the
// expected points.
struct RowPointsCase {
  const char* name;
  std::function<void(RowEvaluatorTest&)> lay_out;
  int points;
};

// The cases score a pair 100, two pair 1000 and three of a kind 1500, and count only the lowest
// full row that makes a hand. In "the gaps of the field close first", the card at (3, 6) compacts
// down into row 0's gap. Row 0 then reads 5, 5, 9, 9, 13: two pair, 1000.
TEST_F(RowEvaluatorTest, PointsOfTheFirstScoringFullRow) {
  const RowPointsCase cases[] = {
      {"bottom row not full",
       [](RowEvaluatorTest& t) {
         t.put_field_row(0, {{1, 5}, {2, 5}, {3, 9}, {0, 0}, {4, 13}});
         for (int row = 1; row < 4; ++row) t.put_field_card(0, row, 1, 5);
       },
       0},
      {"a falling card completes the pair row",
       [](RowEvaluatorTest& t) {
         t.put_field_row(0, {{1, 5}, {2, 5}, {3, 9}, {0, 0}, {4, 13}});
         t.add_falling(3, 7, true, 1, 2);
       },
       100},
      {"a blocker row is passed over",
       [](RowEvaluatorTest& t) {
         t.put_field_row(0, {{1, 5}, {2, 5}, {kSuitBlocker, 15}, {3, 9}, {4, 13}});
         t.put_field_row(1, {{1, 8}, {2, 8}, {3, 8}, {4, 2}, {1, 13}});
       },
       1500},
      {"a row without a hand is passed over",
       [](RowEvaluatorTest& t) {
         t.fill_rows(1);
         t.put_field_row(1, {{1, 3}, {2, 3}, {3, 10}, {4, 10}, {1, 13}});
       },
       1000},
      {"a wild card keeps its points",
       [](RowEvaluatorTest& t) { t.put_field_row(0, {{1, 2}, {2, 5}, {kSuitWild, 15}, {3, 9}, {4, 13}}); },
       100},
      {"only the first scoring row counts",
       [](RowEvaluatorTest& t) {
         t.put_field_row(0, {{1, 3}, {2, 3}, {3, 10}, {4, 9}, {1, 13}});
         t.put_field_row(1, {{1, 1}, {1, 10}, {1, 11}, {1, 12}, {1, 13}});
       },
       100},
      {"the gaps of the field close first",
       [](RowEvaluatorTest& t) {
         t.put_field_row(0, {{1, 5}, {2, 5}, {3, 9}, {0, 0}, {4, 13}});
         t.put_field_card(3, 6, 2, 9);
       },
       1000},
  };
  // Each case starts from an empty field and falling list. Without this, cards from earlier cases
  // would stay in the rows.
  for (const RowPointsCase& c : cases) {
    for (int column = 0; column < kFieldColumns; ++column)
      for (int row = 0; row < kFieldRows; ++row) p().field[column][row] = Card{};
    p().falling_count = 0;
    c.lay_out(*this);
    EXPECT_EQ(cpu_eval_row_points(p()), c.points) << c.name;
  }
}

// Chain and match time for the straight in row 0, and the attack expected from them.
struct AttackCase {
  int chain;
  int time;
  int attack;
};

TEST_F(RowEvaluatorTest, AttackGrowsWithChainAndMatchTime) {
  // A straight: attack base 2.
  put_field_row(0, {{1, 3}, {2, 4}, {3, 5}, {4, 6}, {1, 7}});
  // The cases fit a bonus of one per six chain steps and a factor of one plus one per 7200 time
  // units. For example, chain 13 adds 2 to the base of 2, and time 21600 gives 3 + 1, so 4 x 4 =
  // 16.
  const AttackCase cases[] = {
      {0, 7200, 4},    // (2 + 0) x (1 + 1)
      {6, 7199, 3},    // (2 + 1) x (0 + 1)
      {13, 21600, 16}, // (2 + 2) x (3 + 1)
      {5, 14399, 4},   // (2 + 0) x (1 + 1): chain 5 adds nothing
  };
  for (const AttackCase& c : cases) {
    p().chain = c.chain;
    p().time = c.time;
    EXPECT_EQ(cpu_eval_row_attack(p()), c.attack) << c.chain << " " << c.time;
  }
  // A flush has attack base 0: only the chain gives it attack.
  put_field_row(0, {{1, 2}, {1, 4}, {1, 6}, {1, 9}, {1, 12}});
  p().chain = 12;
  p().time = 7200;
  // Chain 12 adds 2 to the flush's base of 0, and time 7200 doubles it: 4.
  EXPECT_EQ(cpu_eval_row_attack(p()), 4);
  // A second suit breaks the flush, and five distinct numbers make no other hand.
  put_field_row(0, {{1, 2}, {2, 4}, {1, 6}, {1, 9}, {1, 12}});
  EXPECT_EQ(cpu_eval_row_attack(p()), 0) << "no hand, no attack whatever the chain";
}

TEST_F(RowEvaluatorTest, EvaluatorsChangeNothingButTheScratchField) {
  // A royal straight flush, whose real scoring would move pressure, score,
  // gauge, chain and stage-bonus flags.
  put_field_row(0, {{1, 1}, {1, 10}, {1, 11}, {1, 12}, {0, 0}});
  add_falling(4, 6, true, 1, 13);
  put_queue_card(1, 2, 7);
  p().chain = 3;
  p().time = 9000;
  update_map();
  // Raw byte copies, so the later memcmp catches any changed byte, padding included.
  Player before;
  std::memcpy(static_cast<void*>(&before), &p(), sizeof(Player));
  Player opponent_before;
  std::memcpy(static_cast<void*>(&opponent_before), &opponent(), sizeof(Player));
  // The field is compared cell by cell as well, so a failure names the cell that changed.
  Card field_before[kFieldColumns][kFieldRows];
  for (int c = 0; c < kFieldColumns; ++c)
    for (int r = 0; r < kFieldRows; ++r) field_before[c][r] = p().field[c][r];
  const Card falling_before = p().falling[0];

  // The falling 13 drops into column 3's gap and completes 1, 10, 11, 12, 13 of suit 1.
  EXPECT_EQ(cpu_eval_row_points(p()), 54500);
  // Base 10; chain 3 adds nothing, and time 9000 gives a factor of 2.
  EXPECT_EQ(cpu_eval_row_attack(p()), (10 + 0) * 2);
  cpu_eval_open_row(p());
  cpu_eval_open_row_plus_one(p());
  cpu_eval_queue_hand(p());

  // The scratch height is taken from after the calls, so it is the one field allowed to differ.
  before.scratch_height = p().scratch_height;
  EXPECT_EQ(std::memcmp(&before, &p(), sizeof(Player)), 0);
  EXPECT_EQ(std::memcmp(&opponent_before, &opponent(), sizeof(Player)), 0);
  for (int c = 0; c < kFieldColumns; ++c)
    for (int r = 0; r < kFieldRows; ++r)
      EXPECT_EQ(std::memcmp(&field_before[c][r], &p().field[c][r], sizeof(Card)), 0) << c << "," << r;
  EXPECT_EQ(std::memcmp(&falling_before, &p().falling[0], sizeof(Card)), 0);
}

class OpenRowRaterTest : public CpuFixture {};

// A case of the open-row raters. Unlisted row cells are zero and stay empty. The three last fields
// are the expected results of the open-row, open-row-plus-one and queue-hand raters.
struct RaterCase {
  const char* name;
  int open_row;  // rows below it are filled
  int row[kFieldColumns][2];
  int falling[2][2];  // (suit, number); suit 0 = none
  int queue[3][2];    // slots 1..3
  int open;
  int plus_one;
  int queue_hand;
};

// Each expectation is written as (a value for the hand class plus a bonus that grows with the open
// row) times the number of cards already in the open row. For example, "full house" has four row
// cards at row 11, so the open rating is (6 + 3) x 4 = 36.
TEST_F(OpenRowRaterTest, RatesTheLowestOpenRowWithTheComingCards) {
  const RaterCase cases[] = {
      {"a pair alone rates nothing", 0, {{1, 5}, {2, 5}}, {}, {}, 0, (2 + 0) * 2, 0},
      {"three of a kind with a queued card", 3, {{1, 5}, {2, 5}}, {}, {{3, 5}}, (2 + 1) * 2, (9 + 3) * 2,
       (2 + 1) * 2},
      {"royal straight flush chance", 2, {{1, 10}, {1, 11}}, {{1, 1}}, {{1, 12}, {1, 13}}, (28 + 2) * 2,
       (28 + 2) * 2, (2 + 1) * 2},
      {"straight chance when the ace is of another suit", 2, {{1, 10}, {1, 11}}, {{2, 1}}, {{1, 12}, {1, 13}},
       (8 + 1) * 2, (28 + 2) * 2, (2 + 1) * 2},
      {"flush counts only the flush suit", 0, {{3, 3}, {3, 7}, {3, 9}}, {}, {{3, 3}, {4, 3}}, (3 + 0) * 3,
       (5 + 0) * 3, (3 + 0) * 3},
      {"garbage rules the flush out", 0, {{3, 3}, {3, 7}, {5, 15}}, {}, {{3, 3}, {4, 3}}, (2 + 0) * 3,
       (9 + 0) * 3, (2 + 0) * 3},
      {"a wild card in the row", 0, {{kSuitWild, 15}, {2, 8}}, {}, {{2, 8}, {1, 8}}, (5 + 0) * 2, (19 + 0) * 2,
       (5 + 0) * 2},
      {"a wild card in the row fills a straight", 0, {{kSuitWild, 15}, {1, 5}, {2, 6}}, {}, {{3, 7}, {4, 8}},
       (8 + 0) * 3, (8 + 0) * 3, (8 + 0) * 3},
      {"five of one number rates as the flush five", 0, {{1, 5}, {2, 5}, {3, 5}}, {}, {{4, 5}, {1, 5}},
       (24 + 0) * 3, (24 + 0) * 3, (24 + 0) * 3},
      // Open row 11: every class's cap on R applies.
      {"four of one number in any suits rates as the flush four", 11, {{1, 5}, {2, 5}, {3, 5}}, {}, {{4, 5}},
       (19 + 8) * 3, (19 + 8) * 3, (19 + 8) * 3},
      {"full house", 11, {{1, 5}, {2, 5}, {3, 9}, {4, 9}}, {}, {{1, 9}}, (6 + 3) * 4, (9 + 5) * 4, (6 + 3) * 4},
      {"five of a kind with two wild cards to come", 11, {{1, 5}, {2, 5}, {3, 5}}, {},
       {{kSuitWild, 15}, {kSuitWild, 15}}, (12 + 6) * 3, (12 + 6) * 3, (12 + 6) * 3},
      {"flush two pair", 11, {{1, 5}, {1, 5}, {1, 9}}, {}, {{1, 9}}, (4 + 2) * 3, (15 + 7) * 3, (4 + 2) * 3},
      {"a row of one wild card flushes in the suit of the coming pair", 0, {{kSuitWild, 15}}, {}, {{3, 5}, {3, 5}},
       (5 + 0) * 1, (19 + 0) * 1, (5 + 0) * 1},
      {"a lone wild card with nothing coming rates as a flush", 0, {{kSuitWild, 15}}, {}, {}, (2 + 0) * 1,
       (2 + 0) * 1, (2 + 0) * 1},
      {"an empty open row rates nothing", 1, {}, {{1, 5}}, {{1, 5}, {2, 5}, {kSuitWild, 15}}, 0, 0, 0},
      {"a full field rates nothing", kFieldRows, {}, {}, {{1, 5}, {2, 5}}, 0, 0, 0},
  };
  for (const RaterCase& c : cases) {
    for (int column = 0; column < kFieldColumns; ++column)
      for (int row = 0; row < kFieldRows; ++row) p().field[column][row] = Card{};
    for (int slot = 0; slot < kQueueSlots; ++slot) p().queue[slot] = Card{};
    p().falling_count = 0;
    // The rows below the open row are filled with cards that make no hand. An open row of
    // kFieldRows fills the whole field, so no row is laid.
    fill_rows(c.open_row);
    if (c.open_row < kFieldRows) put_field_row(c.open_row, c.row);
    // Every falling card the case gives goes to the same column and row; only the case's suit and
    // number vary.
    for (const auto& f : c.falling)
      if (f[0] != kSuitEmpty) add_falling(3, 10, false, f[0], f[1]);
    // Case entries 0 to 2 go to queue slots 1 to 3.
    for (int k = 0; k < 3; ++k)
      if (c.queue[k][0] != kSuitEmpty) put_queue_card(1 + k, c.queue[k][0], c.queue[k][1]);
    EXPECT_EQ(cpu_eval_open_row(p()), c.open) << c.name;
    EXPECT_EQ(cpu_eval_open_row_plus_one(p()), c.plus_one) << c.name;
    EXPECT_EQ(cpu_eval_queue_hand(p()), c.queue_hand) << c.name;
  }
}

TEST_F(OpenRowRaterTest, ReadsShownFieldsAndOnlyQueueSlotsOneToEight) {
  // Shown as three fives, though the rules see other cards.
  put_field_card(0, 0, 1, 5);
  // The rules see a 9, but the shown number reads 5.
  Card& disguised = put_field_card(1, 0, 2, 9);
  disguised.shown_number = 5;
  // Slot 9 holds a five that must not count. Slot 8 adds the second five to the row's shown 5, 5
  // pair.
  put_queue_card(9, 3, 5);  // beyond slot 8: not coming
  put_queue_card(8, 4, 5);
  // Three fives are shown in all, rating (2 + 0) x 2 for the two row cards.
  EXPECT_EQ(cpu_eval_open_row(p()), (2 + 0) * 2);
  // With slot 8 a six, only the pair remains, and a pair alone rates nothing.
  put_queue_card(8, 4, 6);
  EXPECT_EQ(cpu_eval_open_row(p()), 0);
}

}  // namespace
