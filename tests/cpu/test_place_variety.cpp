#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "cpu/place_variety.h"
#include "cpu/row_scan.h"
#include "cpu_routine_fixture.h"

namespace {

using cpu_test::CpuRoutineFixture;

constexpr int kCardRow = 9;
constexpr int kTowerNumber = 12;

class VarietyTest : public CpuRoutineFixture {
 protected:
  // Column 0 grows to `height` (the scratch height) on top of its row-0 card.
  void tower(int height) {
    for (int r = 1; r <= height; ++r) put_field_card(0, r, 1 + r % 4, kTowerNumber);
  }
  Card& hold_card(int column, int number, bool controlled = true, int row = kCardRow) {
    return add_falling(column, row, controlled, 2, number);
  }
  // The column slot 7 plans for a queue head of `number` over the field.
  int planned_column(int number) {
    p().falling_count = 0;
    head(0, number);
    place(7);
    return p().queue[1].plan_column;
  }
};

struct VarietyCase {
  const char* what;
  int row[5];
  int height;
  int number;
  bool takes;
};

TEST_F(VarietyTest, VarietyRuleByNumbersInTheRowAndStackHeight) {
  const VarietyCase cases[] = {
      // One number (or none) once the stack is four high: always.
      {"one number, height 4", {7, 7, 7, 0, 0}, 4, 2, true},
      {"one card, height 5", {7, 0, 0, 0, 0}, 5, 2, true},
      {"empty row, height 4", {0, 0, 0, 0, 0}, 4, 2, true},
      {"garbage only, height 4", {15, 15, 15, 0, 0}, 4, 2, true},
      // Two numbers high up, or three and more: gaps and the pair test.
      {"two numbers, height 8, one gap, a pair", {4, 4, 9, 9, 0}, 8, 5, true},
      {"two numbers, height 8, three gaps", {4, 9, 0, 0, 0}, 8, 5, true},
      {"three numbers, height 2, two gaps", {4, 9, 11, 0, 0}, 2, 5, true},
      {"four numbers, one gap, no pair", {4, 9, 11, 6, 0}, 2, 5, false},
      {"four numbers, one gap, the card pairs", {4, 9, 11, 6, 0}, 2, 6, true},
      {"three numbers, one gap, a pair", {4, 4, 9, 11, 0}, 0, 5, true},
      // Otherwise only a card of a number the row holds.
      {"two numbers, height 7, no match", {4, 4, 9, 9, 0}, 7, 5, false},
      {"two numbers, height 7, a match", {4, 4, 9, 9, 0}, 7, 9, true},
      {"one number, height 3, no match", {7, 7, 7, 0, 0}, 3, 2, false},
      {"one number, height 3, a match", {7, 7, 7, 0, 0}, 3, 7, true},
      {"two numbers, height 2, a match", {4, 9, 0, 0, 0}, 2, 4, true},
      {"two numbers, height 2, no match", {4, 9, 0, 0, 0}, 2, 5, false},
      {"empty row, height 0", {0, 0, 0, 0, 0}, 0, 5, false},
  };
  const bool allowed[kFieldColumns] = {true, true, true, true, true};
  for (const VarietyCase& c : cases) {
    for (int column = 0; column < kFieldColumns; ++column) {
      Card& cell = p().scratch[column][0];
      cell = Card{};
      if (c.row[column] != 0) {
        cell.shown_suit = cell.suit = 1 + column % 4;
        cell.shown_number = cell.number = c.row[column];
      }
    }
    const RowCensus census = census_scratch_row(p(), 0, allowed);
    EXPECT_EQ(variety_rule_takes(census, c.height, c.number), c.takes) << c.what;
  }
}

// What the routines aim at: slot 7 plans it for the queue head; the others
// steer a card in hand from `from` (Left, Right, or nothing at the target).
struct Aim {
  int slot7;
  uint8_t slot6, slot9, slot10, slot11;
};

class VarietyAimTest : public VarietyTest {
 protected:
  void expect_aims(int number, const Aim& aim, const char* what, int from = 2) {
    EXPECT_EQ(planned_column(number), aim.slot7) << what << ": slot 7";
    const std::pair<int, uint8_t> steered[] = {{6, aim.slot6}, {9, aim.slot9}, {10, aim.slot10}, {11, aim.slot11}};
    for (const auto& [slot, bits] : steered) {
      p().falling_count = 0;
      hold_card(from, number);
      cpu().mode = 0;
      EXPECT_EQ(place(slot), bits) << what << ": slot " << slot;
    }
  }
};

TEST_F(VarietyAimTest, OneNumberRowOnAStackOfFiveIsTakenByAllFive) {
  put_row(0, {7, 7, 7, 0, 0});
  tower(5);
  const uint8_t right = kInputRight;
  expect_aims(2, {3, right, right, right, right}, "three 7s");
}

TEST_F(VarietyAimTest, TwoNumbersOnALowStackTakeOnlyTheirOwnNumbers) {
  put_row(0, {4, 9, 0, 0, 0});
  tower(2);
  const uint8_t left = kInputLeft;
  expect_aims(4, {2, 0, 0, 0, 0}, "a 4");
  expect_aims(9, {2, 0, 0, 0, 0}, "a 9");
  // A 12 fails row 0 and pairs the tower's 12 in row 1, column 1.
  expect_aims(12, {1, left, left, left, left}, "a 12");
  // A 5 fits nowhere: column 0, except in slots 9 and 10, which take the
  // next row with an allowed gap outright: column 1.
  expect_aims(5, {0, left, 0, 0, left}, "a 5", 1);
}

TEST_F(VarietyAimTest, TwoNumbersHighUpAreJudgedByThePairTest) {
  put_row(0, {4, 4, 9, 9, 0});
  tower(9);
  // Slot 6 (low phase) passes the one-gap row over and takes row 1.
  const uint8_t right = kInputRight;
  const uint8_t left = kInputLeft;
  expect_aims(5, {4, left, right, right, right}, "height 9");
  clear_field();
  put_row(0, {4, 4, 9, 9, 0});
  tower(7);
  // At height 7 the 5 fails row 0; row 1 holds only the tower's 12: one
  // number at height 7 takes column 1.
  expect_aims(5, {1, left, left, left, left}, "height 7");
}

TEST_F(VarietyAimTest, EveryGapRuleDropsColumnsWithAGapInAnyLowerRow) {
  put_row(0, {1, 2, 3, 4, 0});
  put_row(1, {5, 5, 6, 0, 0});
  put_row(2, {8, 8, 8, 0, 0});
  // Row 0 fails (no pair), row 1 fails (two numbers, no 8). Slot 7 drops
  // only row 0's gap and takes column 3 of row 2; slot 11 has dropped
  // columns 3 and 4 by then and aims at column 0.
  EXPECT_EQ(planned_column(8), 3);
  hold_card(2, 8);
  EXPECT_EQ(place(11), kInputLeft);
}

TEST_F(VarietyAimTest, HeightModesPassOverOneGapRowsAndJudgeEveryLaterRowWithTwoGaps) {
  put_row(0, {1, 2, 3, 4, 0});
  put_row(1, {5, 5, 6, 0, 0});
  put_row(2, {8, 8, 0, 0, 0});
  hold_card(4, 8);
  // Slot 6 passes over row 0, judges row 1 (fails), then row 2: column 2.
  // Slot 10 judges row 0 first (fails) and then takes row 1 outright.
  EXPECT_EQ(place(6), kInputLeft);
  EXPECT_EQ(cpu().mode, kHeightPhaseLow);
  p().falling[0].column = 2;
  EXPECT_EQ(place(6), 0);
  EXPECT_TRUE(cpu().drop_request);
  EXPECT_EQ(place(10), kInputRight);
  // Nothing takes a 9: column 0.
  p().falling[0].shown_number = 9;
  EXPECT_EQ(place(6), kInputLeft);
}

TEST_F(VarietyAimTest, HeightModesSwitchAtTheirHeightsAndFillByPairsWhileTheChainStockIsLow) {
  put_row(0, {4, 9, 0, 0, 0});
  tower(8);
  hold_card(3, 5);
  place(6);
  EXPECT_EQ(cpu().mode, kHeightPhaseLow);  // 8 is not above 8
  clear_field();
  put_row(0, {4, 9, 0, 0, 0});
  tower(9);
  hold_card(3, 5);
  place(6);
  EXPECT_EQ(cpu().mode, kHeightPhaseHigh);  // above 8
  clear_field();
  put_row(0, {4, 9, 0, 0, 0});
  tower(6);
  hold_card(3, 5);
  // Chain stock below 6: pair fit takes row 0's first gap.
  p().chain_stock = 5;
  EXPECT_EQ(place(6), kInputLeft);
  p().falling[0].column = 2;
  EXPECT_EQ(place(6), 0);
  EXPECT_TRUE(cpu().drop_request);
  // From 6 on, the variety rule: a 5 fails row 0 and goes to row 1, column 1.
  p().chain_stock = 6;
  EXPECT_EQ(place(6), kInputLeft);
  EXPECT_EQ(cpu().mode, kHeightPhaseHigh);  // height 6 is not below 6
  clear_field();
  put_row(0, {4, 9, 0, 0, 0});
  tower(5);
  hold_card(2, 4);
  p().chain = 1;
  place(6);
  EXPECT_EQ(cpu().mode, kHeightPhaseHigh);  // a chain is running
  p().chain = 0;
  place(6);
  EXPECT_EQ(cpu().mode, kHeightPhaseLow);
  // Filling by pairs, a row's last two gaps are taken without a pair.
  clear_field();
  put_row(0, {4, 9, 11, 0, 0});
  tower(6);
  hold_card(2, 5);
  cpu().mode = kHeightPhaseHigh;
  p().chain_stock = 5;
  EXPECT_EQ(place(6), kInputRight);
}

TEST_F(VarietyAimTest, CursorRoutineCountsTheFallingCardsAsLanded) {
  put_row(0, {4, 9, 0, 0, 0});
  tower(2);
  // Without it a 5 fits nowhere (column 0); the free-falling 5 in column 2
  // makes row 0 a row of three numbers with two gaps: column 3.
  hold_card(2, 5, false);
  head(0, 5);
  EXPECT_EQ(place(7), kInputRight);
  EXPECT_EQ(p().queue[1].plan_column, 3);
}

TEST_F(VarietyAimTest, HeightRulesAimPastTheWallWhenTheTopRowIsJudgedAndFails) {
  fill_rows(11);
  put_row(11, {1, 2, 3, 0, 4});
  // The card stands in row 11's gap, walled in by its neighbours.
  hold_card(3, 9, true, 11);
  EXPECT_EQ(place(9), kInputRight);
  for (const int slot : {6, 11}) {  // column 0, blocked: a drop
    EXPECT_EQ(place(slot), 0) << "slot " << slot;
    EXPECT_TRUE(cpu().drop_request) << "slot " << slot;
  }
}

TEST_F(VarietyAimTest, HeightRulesNeverPressDownOrDecide) {
  put_row(0, {7, 7, 7, 0, 0});
  tower(5);
  hold_card(3, 2, false);
  cpu().drop_request = true;
  EXPECT_EQ(place(9), 0);
  EXPECT_FALSE(cpu().drop_request);
  p().falling_count = 0;
  EXPECT_EQ(place(9), 0);
  // Slot 10 asks for the card first and keeps a stale request meanwhile.
  hold_card(3, 2, false);
  cpu().drop_request = true;
  EXPECT_EQ(place(10), kInputDown);
  EXPECT_TRUE(cpu().drop_request);
  // With the card in hand the stale request goes before it steers: row 0's
  // one number on a stack of five takes the 2 in column 3, left of it.
  p().falling_count = 0;
  hold_card(4, 2);
  cpu().drop_request = true;
  EXPECT_EQ(place(10), kInputLeft);
  EXPECT_FALSE(cpu().drop_request);
}

}  // namespace
