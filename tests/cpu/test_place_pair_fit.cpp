#include <gtest/gtest.h>

#include <string>

#include "cpu/place_pair_fit.h"
#include "cpu_routine_fixture.h"

namespace {

using cpu_test::CpuRoutineFixture;

constexpr int kCardRow = 9;

class PairFitTest : public CpuRoutineFixture {
 protected:
  Card& hold_card(int column, int number, bool controlled = true) {
    return add_falling(column, kCardRow, controlled, 2, number);
  }
};

struct PairFitCase {
  const char* what;
  int slot;
  int row0[5];
  int row1[5];
  int card_column;
  int card_number;
  bool controlled;
  int blocker_column;  // a second falling card beside the first, -1 none
  uint8_t bits;
  bool drop;
};

TEST_F(PairFitTest, LowestGapAndPairFitSteerCarefully) {
  const PairFitCase cases[] = {
      {"slot 0: the gap of the bottom row", 0, {2, 5, 0, 8, 11}, {}, 1, 7, true, -1, kInputRight, false},
      {"slot 0: at the gap", 0, {2, 5, 0, 8, 11}, {}, 2, 7, true, -1, 0, true},
      {"slot 0: blocked on the way", 0, {2, 5, 0, 8, 11}, {}, 1, 7, true, 2, 0, true},
      {"slot 0: no card in hand", 0, {2, 5, 0, 8, 11}, {}, 1, 7, false, -1, kInputDown, false},
      {"slot 1: no pair, gap skipped", 1, {2, 5, 0, 8, 11}, {}, 1, 7, true, -1, kInputLeft, false},
      {"slot 1: the card pairs the row", 1, {2, 5, 0, 8, 11}, {}, 1, 5, true, -1, kInputRight, false},
      {"slot 1: the row holds a pair", 1, {2, 2, 0, 8, 11}, {}, 1, 7, true, -1, kInputRight, false},
      {"slot 1: two garbage cards are a pair", 1, {15, 15, 0, 8, 11}, {}, 1, 7, true, -1, kInputRight, false},
      {"slot 1: one garbage card pairs nothing", 1, {15, 5, 0, 8, 11}, {}, 1, 7, true, -1, kInputLeft, false},
      {"slot 1: skipped gap never taken above", 1, {2, 5, 0, 8, 11}, {3, 4, 0, 6, 0}, 3, 7, true, -1,
       kInputRight, false},
      {"slot 1: skipped gap, pair above", 1, {2, 5, 0, 8, 11}, {3, 4, 0, 6, 0}, 3, 5, true, -1, kInputLeft,
       false},
      {"slot 1: at the target", 1, {2, 5, 0, 8, 11}, {}, 0, 7, true, -1, 0, true},
      {"slot 1: blocked on the way", 1, {2, 5, 0, 8, 11}, {}, 1, 7, true, 0, 0, true},
      {"slot 1: no card in hand keeps the request", 1, {2, 5, 0, 8, 11}, {}, 1, 7, false, -1, kInputDown, true},
  };
  for (const PairFitCase& c : cases) {
    clear_field();
    put_row(0, {c.row0[0], c.row0[1], c.row0[2], c.row0[3], c.row0[4]});
    put_row(1, {c.row1[0], c.row1[1], c.row1[2], c.row1[3], c.row1[4]});
    hold_card(c.card_column, c.card_number, c.controlled);
    if (c.blocker_column >= 0) hold_card(c.blocker_column, 1, false);
    cpu().drop_request = true;
    EXPECT_EQ(place(c.slot), c.bits) << c.what;
    EXPECT_EQ(cpu().drop_request, c.drop) << c.what;
  }
}

TEST_F(PairFitTest, StackPhaseKeepsColumnFourFreeUntilEightRowsThenPairFitUntilTheStackIsLow) {
  for (int c = 0; c < 4; ++c) put_column(c, 6);
  hold_card(2, 9);
  EXPECT_EQ(place(2), kInputLeft);  // row 7, column 0
  EXPECT_EQ(cpu().mode, kStackPhaseStack);
  for (int c = 0; c < 4; ++c) put_field_card(c, 7, 1, 12);
  EXPECT_EQ(place(2), kInputLeft);  // row 8, column 0; eight rows below it
  EXPECT_EQ(cpu().mode, kStackPhasePairFit);
  // Pair fit: the bottom row's four 12s take the card into column 4.
  EXPECT_EQ(place(2), kInputRight);
  EXPECT_EQ(cpu().mode, kStackPhasePairFit);  // height 7
  clear_field();
  for (int c = 0; c < 4; ++c) put_column(c, 4);
  hold_card(2, 9);
  p().chain = 1;
  EXPECT_EQ(place(2), kInputRight);
  EXPECT_EQ(cpu().mode, kStackPhasePairFit);  // a chain is running
  p().chain = 0;
  EXPECT_EQ(place(2), kInputRight);
  EXPECT_EQ(cpu().mode, kStackPhaseStack);  // height 4, no chain
  EXPECT_EQ(place(2), kInputLeft);          // stacking again: row 5, column 0
}

struct CalmStackCase {
  int slot;
  int height;  // of columns 0..3: the scratch height
  int chain;
  int mode_after;
};

TEST_F(PairFitTest, PairFitPhasesGoBackOnceTheStackIsBelowSixWithNoChain) {
  const CalmStackCase cases[] = {
      {2, 6, 0, kStackPhasePairFit}, {2, 5, 0, kStackPhaseStack}, {2, 5, 1, kStackPhasePairFit},
      {3, 6, 0, kRelaxedPhasePairFit}, {3, 5, 0, kRelaxedPhaseRelaxed}, {3, 5, 1, kRelaxedPhasePairFit},
  };
  for (const CalmStackCase& c : cases) {
    clear_field();
    for (int column = 0; column < 4; ++column) put_column(column, c.height);
    hold_card(2, 9);
    p().chain = c.chain;
    cpu().mode = 1;
    place(c.slot);
    EXPECT_EQ(cpu().mode, c.mode_after) << "slot " << c.slot << " height " << c.height << " chain " << c.chain;
  }
}

TEST_F(PairFitTest, RelaxedPhaseJudgesTwoGapRowsUntilTheDecidingRowIsEight) {
  put_row(0, {2, 5, 8, 0, 0});
  hold_card(2, 7);
  EXPECT_EQ(place(3), kInputLeft);  // no pair: column 3 dropped, row 1 from column 0
  EXPECT_EQ(cpu().mode, kRelaxedPhaseRelaxed);
  p().falling[0].shown_number = 5;
  EXPECT_EQ(place(3), kInputRight);  // pairs the 5: column 3
  clear_field();
  fill_rows(7);
  hold_card(2, 7);
  EXPECT_EQ(place(3), kInputLeft);  // row 7 decides
  EXPECT_EQ(cpu().mode, kRelaxedPhaseRelaxed);
  fill_rows(8);
  EXPECT_EQ(place(3), kInputLeft);  // row 8 decides
  EXPECT_EQ(cpu().mode, kRelaxedPhasePairFit);
  // Pair fit, thresholds of 2: row 8 of a stack of height 7 (no chain) keeps it.
  EXPECT_EQ(place(3), kInputLeft);
  EXPECT_EQ(cpu().mode, kRelaxedPhasePairFit);
  clear_field();
  put_row(0, {2, 5, 8, 0, 0});
  hold_card(2, 7);
  EXPECT_EQ(place(3), kInputRight);  // two gaps take column 3 at once
  EXPECT_EQ(cpu().mode, kRelaxedPhaseRelaxed);
}

TEST_F(PairFitTest, CursorPairFitPlansTheQueueHead) {
  put_row(0, {2, 5, 0, 8, 11});
  head(4, 5, true);
  EXPECT_EQ(place(4), kInputLeft);
  EXPECT_EQ(p().queue[1].plan_column, 2);
  head(4, 7, true);  // no pair: the gap is skipped, row 1 from column 0
  EXPECT_EQ(place(4), kInputLeft);
  EXPECT_EQ(p().queue[1].plan_column, 0);
  // A card in hand first gives control back to the cursor.
  hold_card(3, 5);
  head(4, 5, false);
  cpu().drop_request = true;
  EXPECT_EQ(place(4), kInputUp);
  EXPECT_FALSE(cpu().drop_request);
  EXPECT_EQ(p().queue[1].plan_column, 0);
  // The plan counts the falling cards as landed: a free-falling 9 closes the
  // gap, so even a 5 goes to row 1, column 0.
  clear_field();
  put_row(0, {2, 5, 0, 8, 11});
  hold_card(2, 9, false);
  head(4, 5, true);
  EXPECT_EQ(place(4), kInputLeft);
  EXPECT_EQ(p().queue[1].plan_column, 0);
  // The top row's last gap refused: the plan lies far past the right wall.
  clear_field();
  fill_rows(11);
  put_row(11, {2, 5, 0, 8, 11});
  head(4, 7, true);
  EXPECT_EQ(place(4), kInputRight);
  EXPECT_EQ(p().queue[1].plan_column, 20);
  // A lower row's refused gap leaves its column empty all the way up; the
  // top row, with that gap only, decides nothing either: just past the wall.
  clear_field();
  put_row(0, {2, 5, 0, 8, 11});
  for (int row = 1; row < 12; ++row) put_row(row, {1, 3, 0, 4, 6});
  head(4, 7, true);
  EXPECT_EQ(place(4), kInputRight);
  EXPECT_EQ(p().queue[1].plan_column, 5);
  // A refused gap in column 0: the next row's first allowed gap is column 2.
  clear_field();
  put_row(0, {0, 2, 5, 8, 11});
  put_row(1, {0, 3, 0, 0, 0});
  head(4, 7, true);
  EXPECT_EQ(place(4), kInputLeft);
  EXPECT_EQ(p().queue[1].plan_column, 2);
}

TEST_F(PairFitTest, CursorPhaseReleasesOverTheLowestGapButNotIntoANearlyFullColumn) {
  put_row(0, {1, 2, 0, 4, 5});
  head(4, 9, true);
  EXPECT_EQ(place(5), kInputLeft);
  head(2, 9, true);
  EXPECT_EQ(place(5), 0);
  EXPECT_TRUE(cpu().drop_request);
  EXPECT_EQ(cpu().mode, kCursorPhaseCursor);
  // Rows 0..10 full and a gap at row 11: column 2 holds a card at row 10.
  fill_rows(11);
  put_row(11, {1, 2, 0, 4, 5});
  EXPECT_EQ(place(5), 0);
  EXPECT_FALSE(cpu().drop_request);
  EXPECT_EQ(cpu().mode, kCursorPhaseTakeControl);
  // A gap at row 10 over a card at row 9: only row 10 counts, so it releases.
  clear_field();
  fill_rows(10);
  put_row(10, {1, 2, 0, 4, 5});
  cpu().mode = kCursorPhaseCursor;
  EXPECT_EQ(place(5), 0);
  EXPECT_TRUE(cpu().drop_request);
}

TEST_F(PairFitTest, CursorThenPairWalksItsPhases) {
  fill_rows(5);  // the lowest open row is row 5
  head(0, 9, true);
  EXPECT_EQ(place(5), 0);
  EXPECT_TRUE(cpu().drop_request);
  EXPECT_EQ(cpu().mode, kCursorPhaseTakeControl);
  hold_card(3, 9, false);
  EXPECT_EQ(place(5), kInputDown);
  EXPECT_FALSE(cpu().drop_request);
  EXPECT_EQ(cpu().mode, kCursorPhaseTakeControl);
  p().falling[0].controlled = true;
  EXPECT_EQ(place(5), 0);
  EXPECT_EQ(cpu().mode, kCursorPhasePairFit);
  // Pair fit steers plainly (row 5, column 0) and, with fewer than five
  // cards falling, goes back to the cursor.
  EXPECT_EQ(place(5), kInputLeft);
  EXPECT_EQ(cpu().mode, kCursorPhaseCursor);
  cpu().mode = kCursorPhasePairFit;
  for (int i = 0; i < 4; ++i) add_falling(i, 11);
  p().falling[0].column = 0;
  EXPECT_EQ(place(5), 0);
  EXPECT_TRUE(cpu().drop_request);
  EXPECT_EQ(cpu().mode, kCursorPhasePairFit);
  p().falling_count = 4;  // fewer than five: back to the cursor
  EXPECT_EQ(place(5), 0);
  EXPECT_TRUE(cpu().drop_request);
  EXPECT_EQ(cpu().mode, kCursorPhaseCursor);
}

TEST_F(PairFitTest, MoveOnlyNeverPressesDownOrDecide) {
  put_row(0, {2, 5, 0, 8, 11});
  hold_card(4, 5, false);
  EXPECT_EQ(place(8), kInputLeft);  // no look at control
  p().falling[0].column = 2;
  cpu().drop_request = true;
  EXPECT_EQ(place(8), 0);
  EXPECT_FALSE(cpu().drop_request);
  p().falling[0].column = 0;
  EXPECT_EQ(place(8), kInputRight);
  p().falling_count = 0;
  EXPECT_EQ(place(8), 0);  // nothing falls: nothing to move
}

}  // namespace
