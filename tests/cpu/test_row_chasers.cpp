#include <gtest/gtest.h>

#include <algorithm>

#include "cpu/row_chasers.h"
#include "row_routine_fixture.h"

namespace {

using Routine = void (*)(CpuController&);

// The row's cards stand from column 0 on: the first empty column.
int cards_before_first_gap(const std::vector<int>& row) {
  return static_cast<int>(std::count_if(row.begin(), row.end(), [](int n) { return n != 0; }));
}

class RowChaserTest : public cpu_test::RowRoutineFixture {
 protected:
  struct Outcome {
    uint8_t bits;
    bool drop;
  };
  Outcome run(Routine routine) {
    cpu().drop_request = true;  // a think frame starts without one
    p().input_bits = 0;
    routine(cpu());
    return {p().input_bits, cpu().drop_request};
  }
};

struct EmptyFieldCase {
  const char* slot;
  Routine routine;
  int card_column;
  uint8_t bits;
  bool drop;
};

TEST_F(RowChaserTest, OnAnEmptyFieldStraightChasersHeadForColumn0AndFlushChasersDoNothing) {
  const EmptyFieldCase cases[] = {
      {"18", cpu_place_18_straight, 3, kInputLeft, false},   {"18", cpu_place_18_straight, 0, 0, false},
      {"19", cpu_place_19_straight_b, 3, kInputLeft, false}, {"19", cpu_place_19_straight_b, 0, 0, true},
      {"20", cpu_place_20_straight_c, 3, kInputLeft, false}, {"20", cpu_place_20_straight_c, 0, 0, true},
      {"24", cpu_place_24_suit_pair, 3, 0, false},           {"25", cpu_place_25_suit_pair_b, 0, 0, false},
      {"26", cpu_place_26_suit_pair_c, 3, 0, false},
  };
  for (const EmptyFieldCase& c : cases) {
    clear_cards();
    fall(1, 6, c.card_column, 11, true);
    const Outcome got = run(c.routine);
    EXPECT_EQ(got.bits, c.bits) << "slot " << c.slot << ", column " << c.card_column;
    EXPECT_EQ(got.drop, c.drop) << "slot " << c.slot << ", column " << c.card_column;
  }
}

struct StraightRowCase {
  std::vector<int> row0;  // numbers from column 0; 0 is empty
  int card;
  bool accepted;  // into row 0's first empty column, else the row above
};

TEST_F(RowChaserTest, StraightChaserAcceptsACardThatExtendsTheRowsWindow) {
  const StraightRowCase cases[] = {
      // 4 5 7: the window 3..8 wants 3, 6 and 8.
      {{4, 5, 7, 0, 0}, 6, true},
      {{4, 5, 7, 0, 0}, 3, true},
      {{4, 5, 7, 0, 0}, 8, true},
      {{4, 5, 7, 0, 0}, 2, false},
      {{4, 5, 7, 0, 0}, 13, false},
      // Q K A: no plain window, the cyclic one wants 10, J, 2 and 3.
      {{12, 13, 1, 0, 0}, 10, true},
      {{12, 13, 1, 0, 0}, 11, true},
      {{12, 13, 1, 0, 0}, 2, true},
      {{12, 13, 1, 0, 0}, 3, true},
      {{12, 13, 1, 0, 0}, 4, false},
      {{12, 13, 1, 0, 0}, 9, false},
      // Two 9s: no window, but the pair takes any card.
      {{9, 9, 3, 4, 0}, 6, true},
      // 2 9 K: no window either way round; two empty cells take any card.
      {{2, 9, 13, 0, 0}, 6, true},
      // 2 9 K 7 and one empty cell: only a card whose number lies there.
      {{2, 9, 13, 7, 0}, 9, true},
      {{2, 9, 13, 7, 0}, 6, false},
      // 10 J K A: the cyclic window 10..A wants the queen alone.
      {{10, 11, 13, 1, 0}, 12, true},
      {{10, 11, 13, 1, 0}, 6, false},
      // 10 Q: the windows run from 8 up to the ace after the king.
      {{10, 12, 0, 0, 0}, 1, true},
      {{10, 12, 0, 0, 0}, 2, false},
      // 9 10 J K spans exactly four: the plain window 9..K wants the queen.
      {{9, 10, 11, 13, 0}, 12, true},
      // Two 9s rule the window out even where 3 4 alone would not want an
      // 8; the pair takes it.
      {{9, 9, 3, 4, 0}, 8, true},
      // A, 7, 9, K and one empty cell: no window; an ace finds its own number.
      {{1, 9, 13, 7, 0}, 1, true},
      // Two garbage cards are a pair as well (their shown number 15).
      {{kNumberGarbage, kNumberGarbage, 2, 9, 0}, 6, true},
  };
  for (const StraightRowCase& c : cases) {
    clear_cards();
    int column = 0;
    for (const int n : c.row0) {
      if (n != 0) put_field_card(column, 0, n == kNumberGarbage ? kSuitGarbage : 1 + column % 4, n);
      ++column;
    }
    const int first_empty = cards_before_first_gap(c.row0);
    // Standing over row 0's first empty column: accepted means a drop there,
    // declined means the blind take of row 1's first open column, column 0.
    fall(2, c.card, first_empty, 11, true);
    const Outcome got = run(cpu_place_19_straight_b);
    EXPECT_EQ(got.drop, c.accepted) << "card " << c.card << " over row starting " << c.row0[0];
    EXPECT_EQ(got.bits, c.accepted ? 0 : kInputLeft) << "card " << c.card << " over row starting " << c.row0[0];
  }
}

TEST_F(RowChaserTest, AfterADeclinedRowSlot18TakesTheNextRowBlindWhileSlot20AnalysesIt) {
  // Row 0 (4 5 7) declines a 2; row 1 holds only a 9 in column 0 and its
  // first open empty cell is column 1. Slot 18 takes it unseen; slot 20 finds
  // no window for a 2 there either and goes on to row 2's column 0.
  put_numbers(0, {4, 5, 7, 0, 0});
  put_field_card(0, 1, 1, 9);
  fall(3, 2, 1, 11, true);
  EXPECT_EQ(run(cpu_place_18_straight).bits, 0);
  const Outcome slot20 = run(cpu_place_20_straight_c);
  EXPECT_EQ(slot20.bits, kInputLeft);
  EXPECT_FALSE(slot20.drop);
}

TEST_F(RowChaserTest, StraightChaserTakesAnyRowWithTwoEmptyCellsFromHeight8) {
  // 4 5 7 and two empty cells, a king coming over column 3: below height 8
  // the row wants only 3, 6 or 8 and is declined; slot 19 takes row 1 blind,
  // and slot 20 finds row 1's four empty cells of use: column 1 either way,
  // left of the card. From height 8 on the two empty cells take the king in
  // column 3, for slot 20 too while no row has been declined. 4 5 7 8 with
  // one empty cell has no use for a king at any height.
  struct Case {
    const char* slot;
    Routine routine;
    std::vector<int> row0;
    int height;  // of the stack in column 0
    uint8_t bits;
    bool drop;
  };
  const Case cases[] = {
      {"19", cpu_place_19_straight_b, {4, 5, 7, 0, 0}, 7, kInputLeft, false},
      {"19", cpu_place_19_straight_b, {4, 5, 7, 0, 0}, 8, 0, true},
      {"20", cpu_place_20_straight_c, {4, 5, 7, 0, 0}, 7, kInputLeft, false},
      {"20", cpu_place_20_straight_c, {4, 5, 7, 0, 0}, 8, 0, true},
      {"19", cpu_place_19_straight_b, {4, 5, 7, 8, 0}, 8, kInputLeft, false},
  };
  for (const Case& c : cases) {
    clear_cards();
    put_numbers(0, c.row0);
    for (int row = 1; row <= c.height; ++row) put_field_card(0, row, 2, row);
    const int first_empty = cards_before_first_gap(c.row0);
    fall(3, 13, first_empty, 11, true);
    const Outcome got = run(c.routine);
    EXPECT_EQ(got.bits, c.bits) << "slot " << c.slot << ", height " << c.height << ", card over " << first_empty;
    EXPECT_EQ(got.drop, c.drop) << "slot " << c.slot << ", height " << c.height << ", card over " << first_empty;
  }
}

TEST_F(RowChaserTest, StrictStraightChaserStaysChoosyAfterADeclineOnlyBelowHeight4) {
  // Row 0 (4 5 7 8) wants only a 6 and declines a king. Row 1 holds 5 6 and
  // three empty cells; its window wants 2..9. Below height 4 it wants only
  // those and declines, and so does row 2 (a 6 over column 0), until the
  // empty row over column 0's stack, which wants every number: column 0, left
  // of the card. From height 4 on row 1's empty cells take the king in
  // column 2, where it stands.
  struct Case {
    int height;  // of the stack in column 0
    uint8_t bits;
    bool drop;
  };
  const Case cases[] = {{3, kInputLeft, false}, {4, 0, true}};
  for (const Case& c : cases) {
    clear_cards();
    put_numbers(0, {4, 5, 7, 8, 0});
    put_numbers(1, {5, 6, 0, 0, 0});
    for (int row = 2; row <= c.height; ++row) put_field_card(0, row, 1, 6);
    fall(3, 13, 2, 11, true);
    const Outcome got = run(cpu_place_20_straight_c);
    EXPECT_EQ(got.bits, c.bits) << "height " << c.height;
    EXPECT_EQ(got.drop, c.drop) << "height " << c.height;
  }
}

TEST_F(RowChaserTest, FlushChaserWantsARowOfItsSuitWhileTheStackIsLow) {
  struct Case {
    std::vector<int> row0;  // suits
    int card_suit;
    int extra_height;  // cards of the row's first suit stacked on column 0
    bool accepted;
  };
  const Case cases[] = {
      {{2, 2, 0, 0, 0}, 2, 0, true},
      {{2, 2, 0, 0, 0}, 3, 0, false},
      {{1, 2, 0, 0, 0}, 3, 0, true},   // mixed row: more than one empty cell
      {{1, 2, 1, 2, 0}, 3, 0, false},  // mixed row, one empty cell, no pair
      {{2, 2, 0, 0, 0}, 3, 8, true},   // high stack: any row with two empty cells
  };
  for (const Case& c : cases) {
    clear_cards();
    int column = 0;
    for (const int s : c.row0) {
      if (s != 0) put_field_card(column, 0, s, 1 + column);  // distinct numbers: no pair
      ++column;
    }
    for (int row = 1; row <= c.extra_height; ++row) put_field_card(0, row, c.row0[0], 13 - row);
    const int first_empty = c.row0[2] == 0 ? 2 : 4;
    fall(c.card_suit, 6, first_empty, 11, true);
    const Outcome got = run(cpu_place_25_suit_pair_b);
    EXPECT_EQ(got.drop, c.accepted) << "suit " << c.card_suit << ", height " << c.extra_height;
  }
}

TEST_F(RowChaserTest, StrictFlushChaserStaysChoosyAfterADeclineOnlyBelowHeight4) {
  // Row 0 shows four of suit 1 and declines a card of suit 2. Row 1 shows
  // suit 1 in columns 0..2 with two empty cells: below height 4 it wants
  // suit 1 too and declines, and no row above has a cell the card can
  // reach; from height 4 on its two empty cells take the card in column 3.
  struct Case {
    int height;  // of the stack in column 0
    bool drop;
  };
  const Case cases[] = {{3, false}, {4, true}};
  for (const Case& c : cases) {
    clear_cards();
    for (int row = 0; row <= c.height; ++row) put_field_card(0, row, 1, 1);
    for (int column = 1; column < 4; ++column) put_field_card(column, 0, 1, 1 + column);
    put_field_card(1, 1, 1, 2);
    put_field_card(2, 1, 1, 3);
    fall(2, 13, 3, 11, true);
    const Outcome got = run(cpu_place_26_suit_pair_c);
    EXPECT_EQ(got.drop, c.drop) << "height " << c.height;
    EXPECT_EQ(got.bits, 0) << "height " << c.height;
  }
}

}  // namespace
