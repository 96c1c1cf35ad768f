#include <gtest/gtest.h>

#include <cstdint>

#include "battle/match_reset.h"
#include "cpu/spell_rating.h"
#include "cpu_routine_fixture.h"

namespace {

using cpu_test::CpuRoutineFixture;

class SpellRatingTest : public CpuRoutineFixture {
 protected:
  int64_t rate(int kind) {
    give_card(0, kind, 1);
    return cpu_rate_spell(p().spell_slots[0]);
  }
  // A field card of player `owner`.
  void put(int owner, int column, int row, int suit, int number) {
    ::put_field_card(game.players[owner], column, row, suit, number);
  }
  void fill_player_rows(int owner, int rows) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < kFieldColumns; ++c) put(owner, c, r, 1 + (c + r) % 4, 1 + (c * 3 + r) % 13);
  }
};

struct RatingCase {
  int kind;
  int64_t rating;
};

TEST_F(SpellRatingTest, FieldShapesOfCasterAndOpponent) {
  // Caster: rows 0 and 1 full, row 2 one card short of full, a card in each
  // of rows 3 and 4, an empty row 5 and a card at row 6: height 5, two full
  // rows.
  fill_player_rows(0, 2);
  for (int c = 0; c < kFieldColumns - 1; ++c) put(0, c, 2, 2, 7 + c);
  for (int r = 3; r <= 4; ++r) put(0, r - 2, r, 2, 7);
  put(0, 4, 6, 3, 8);
  // Opponent: cards in rows 0..2 only: height 3.
  for (int r = 0; r <= 2; ++r) put(1, 0, r, 1, 9);
  const RatingCase cases[] = {
      {2, 10 * 3 - 60},          // 10 x height(opponent) - 60
      {47, -30},                 // the same formula
      {8, (5 - 2 - 6) * 100},    // (height - full rows - 6) x 100
      {12, 10 * 5 - 70},         // 10 x height(caster) - 70
      {23, 10 * 2 - 120},        // 10 x full rows - 120
      {28, -10},                 // the opponent is not higher
      {32, (5 - 2) * (5 - 2) * 10},
  };
  for (const RatingCase& c : cases) EXPECT_EQ(rate(c.kind), c.rating) << "kind " << c.kind;
  // The kinds that share a formula.
  for (const int kind : {2, 3, 7, 11, 21, 22, 26, 35, 37, 41, 43, 47})
    EXPECT_EQ(rate(kind), 10 * 3 - 60) << "kind " << kind;
  for (const int kind : {12, 27, 50, 63}) EXPECT_EQ(rate(kind), 10 * 5 - 70) << "kind " << kind;
  // The opponent as high as the caster, higher but below 8, then 8 and above.
  for (int r = 3; r <= 4; ++r) put(1, 0, r, 1, 9);
  EXPECT_EQ(rate(28), -10);
  for (int r = 5; r <= 6; ++r) put(1, 0, r, 1, 9);
  EXPECT_EQ(rate(28), -1);
  put(1, 0, 7, 1, 9);
  EXPECT_EQ(rate(28), (8 - 5) * 100);
  put(1, 0, 8, 1, 9);
  EXPECT_EQ(rate(28), (9 - 5) * 100);
}

TEST_F(SpellRatingTest, AllTwelveRowsFullCountElevenFullRows) {
  fill_player_rows(0, kFieldRows);
  EXPECT_EQ(full_rows(p()), 11);
  EXPECT_EQ(field_height(p()), 12);
  EXPECT_EQ(rate(23), 10 * 11 - 120);
}

TEST_F(SpellRatingTest, GarbageHeartsAndPairsCountedInTheFields) {
  // 35 garbage cards on the caster count once; the 36th is more than 35, so
  // ten times.
  for (int i = 0; i < 35; ++i) put(0, i % 5, i / 5, kSuitGarbage, kNumberGarbage);
  p().pending_rows = 4;
  p().rise_delay = 59;
  EXPECT_EQ(rate(6), 35 + 5 * 4 - 10);
  EXPECT_EQ(rate(31), 35 - 20);
  put(0, 0, 7, kSuitGarbage, kNumberGarbage);
  EXPECT_EQ(rate(6), 360 + 5 * 4 - 10);
  p().rise_delay = 60;  // rising rows count only while about to rise
  EXPECT_EQ(rate(6), 360 - 10);
  EXPECT_EQ(rate(31), 360 - 20);
  // Hearts (suit 4) and marked cards of both fields: 40 count once, 41 is
  // above 40.
  for (int c = 0; c < 5; ++c)
    for (int r = 8; r < 12; ++r) put(0, c, r, c % 2 == 0 ? 4 : kSuitMarked, 3);
  for (int i = 0; i < 20; ++i) put(1, i % 5, i / 5, i % 3 == 0 ? kSuitMarked : 4, 3);
  EXPECT_EQ(rate(33), 40 - 20);
  put(1, 0, 4, 4, 3);
  EXPECT_EQ(rate(33), 410 - 20);
}

TEST_F(SpellRatingTest, PairsScoreOfTheOpponent) {
  const int numbers[3][5] = {{3, 3, 3, 7, 9}, {5, 5, 15, 15, 1}, {13, 1, 13, 1, 6}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) put(1, c, r, numbers[r][c] == 15 ? kSuitGarbage : 1 + c % 4, numbers[r][c]);
  // Three 3s add 2 each, two 5s 1 each, and so do the two kings and the two
  // aces, the ends of the range; garbage numbers are no pair.
  EXPECT_EQ(rate(46), -4 + 6 + 2 + 2 + 2);
  // The top row counts too, and so does the last column: two 8s at the two
  // ends of row 11 add 1 each.
  const int top_row[5] = {8, 2, 4, 6, 8};
  for (int c = 0; c < 5; ++c) put(1, c, kFieldRows - 1, 1 + c % 4, top_row[c]);
  EXPECT_EQ(rate(46), -4 + 6 + 2 + 2 + 2 + 2);
}

TEST_F(SpellRatingTest, CountersOfCasterAndOpponent) {
  p().chain = 3;
  p().chain_stock = 4;
  p().gauge_level = 5;
  p().pending_rows = 3;
  p().rise_delay = 150;
  opponent().chain = 2;
  opponent().gauge_level = 2;
  opponent().falling_count = 0;
  opponent().pending_rows = 7;
  for (const int frames : {100, 250}) {
    SpellSlot& entry = p().effect_list[p().effect_count++];
    entry.kind = 60;
    entry.frames_left = frames;
  }
  // An entry past the count is not in the list.
  p().effect_list[p().effect_count].frames_left = 990;
  const RatingCase cases[] = {
      {13, 10},
      {15, 10 * (2 - 6)},
      {60, -40},
      {25, 10 * 2 + (10 - 4) * 3},
      {38, (10 - 4) * 3 * 10},
      {40, 10 * 3 * 3},
      {42, 350 / 10 - 10},
      {55, 10 - 150 / 60},
      {57, 3 - 5},
      // An empty opponent field has an empty open row, which rates 0.
      {0, -10},
      {52, 0 + 7 - 20},
      {16, 0},
  };
  for (const RatingCase& c : cases) EXPECT_EQ(rate(c.kind), c.rating) << "kind " << c.kind;
  p().pending_rows = 1;
  EXPECT_EQ(rate(55), 10 - 150 / 60);
  p().pending_rows = 0;
  EXPECT_EQ(rate(55), -10);
  p().gauge_level = 3;  // the smallest lead
  EXPECT_EQ(rate(40), 10);
  p().gauge_level = 2;
  EXPECT_EQ(rate(40), -10000);
}

TEST_F(SpellRatingTest, RowEvaluatorsOfTheCaster) {
  // A straight on the bottom row: 2000 points, attack base 2.
  const int numbers[5] = {4, 5, 6, 7, 8};
  for (int c = 0; c < 5; ++c) put(0, c, 0, 1 + c % 4, numbers[c]);
  p().gauge_level = 1;
  p().time = kMatchStartTime;
  EXPECT_EQ(rate(10), 2000 / 100 - 5 * (1 + 2));
  // (2 + chain 0 / 6) x (7200 / 7200 + 1) = 4: (4 - 2) squared x 100.
  EXPECT_EQ(rate(18), 400);
  p().chain = 12;  // (2 + 2) x 2 = 8
  EXPECT_EQ(rate(18), 3600);
  // Before the first 7200 frames the time factor is 1: (2 + 6 / 6) x 1 = 3
  // is one over 2; with no chain 2 is none over.
  p().time = kMatchStartTime - 1;
  p().chain = 6;
  EXPECT_EQ(rate(18), 100);
  p().chain = 0;
  EXPECT_EQ(rate(18), 0);
  // One pair with no chain is worth no attack: (0 - 2) counts as 0.
  p().chain = 0;
  put(0, 1, 0, 2, 4);
  EXPECT_EQ(rate(18), 0);
}

TEST_F(SpellRatingTest, OpenRowRatingsOfCasterAndOpponent) {
  // Opponent: a full bottom row of one pair (100 points); its open row 1
  // holds three 7s of three suits; two 9s fall; nothing is queued.
  const int pair_row[5] = {2, 2, 5, 8, 11};
  for (int c = 0; c < 5; ++c) put(1, c, 0, 1 + c % 4, pair_row[c]);
  for (int c = 0; c < 3; ++c) put(1, c, 1, 1 + c, 7);
  opponent().falling_count = 0;
  for (int i = 0; i < 2; ++i) ::add_falling(opponent(), 4, 9 + i, 4, 9);
  for (int slot = 0; slot < kQueueSlots; ++slot) opponent().queue[slot] = Card{};
  // Caster: its open row 0 holds two 4s; nothing falls or is queued.
  put(0, 0, 0, 1, 4);
  put(0, 1, 0, 2, 4);
  for (int slot = 0; slot < kQueueSlots; ++slot) p().queue[slot] = Card{};
  // (class constant + min(R, cap)) x Nr. The opponent, R 1, Nr 3: three 7s
  // with the two 9s a full house, (6 + 1) x 3 = 21; with one more wild card
  // four of a kind, (9 + 1) x 3 = 30; with the queue alone three of a kind,
  // (2 + 1) x 3 = 9. The caster, R 0, Nr 2: one pair rates 0; with one more
  // wild card three of a kind, (2 + 0) x 2 = 4.
  const RatingCase cases[] = {
      {0, 21 - 10},
      {1, 4 - 10},
      {5, 30 + 4 - 50},
      {17, 9 - 10},
      {20, 9},
      {61, 9},
      {52, 21 + 0 - 20},
      // Two falling cards; the pair row below the open row scores 100.
      {16, 10 * 2 - 100 / 100},
      {56, 19},
  };
  for (const RatingCase& c : cases) EXPECT_EQ(rate(c.kind), c.rating) << "kind " << c.kind;
}

TEST_F(SpellRatingTest, KindsWithoutAFormulaRateMinusOne) {
  for (const int kind : {4, 9, 30, 36, 45, 48, 51, 53, 58, 62, 64, 65, 81, 82, 200, -3})
    EXPECT_EQ(rate(kind), kNoRating) << "kind " << kind;
  for (int ultimate = 4; ultimate <= 64; ultimate += 5) EXPECT_EQ(rate(ultimate), kNoRating) << "kind " << ultimate;
  p().spell_slots[1].owner = nullptr;
  give_card(1, 13, 1);
  EXPECT_EQ(cpu_rate_spell(p().spell_slots[1]), kNoRating);
  // An owner without an opponent.
  p().others[0] = nullptr;
  EXPECT_EQ(rate(13), kNoRating);
}

TEST_F(SpellRatingTest, RatingChangesNoPlayerStateButTheScratchFields) {
  fill_player_rows(0, 3);
  fill_player_rows(1, 2);
  const int32_t pressure[2] = {p().pressure, opponent().pressure};
  const uint8_t flags = p().bonus_flags[15];
  for (const int kind : {0, 1, 5, 10, 16, 17, 18, 20, 52}) rate(kind);
  EXPECT_EQ(p().pressure, pressure[0]);
  EXPECT_EQ(opponent().pressure, pressure[1]);
  EXPECT_EQ(p().bonus_flags[15], flags);
  EXPECT_EQ(p().field[0][0].number, 1);
  EXPECT_EQ(opponent().field[4][1].number, 1 + (4 * 3 + 1) % 13);
}

class BaseSpellRatingTest : public CpuRoutineFixture {
 protected:
  BaseSpellRatingTest() : CpuRoutineFixture(kBaseEdition) {}
};

TEST_F(BaseSpellRatingTest, BaseEditionRatesItsKindsBelow48Only) {
  const RatingCase cases[] = {{47, -60}, {13, 10}, {12, -70}, {48, -1}, {50, -1}, {52, -1}, {63, -1}};
  for (const RatingCase& c : cases) {
    give_card(0, c.kind, 1);
    EXPECT_EQ(cpu_rate_spell(p().spell_slots[0]), c.rating) << "kind " << c.kind;
  }
}

}  // namespace
