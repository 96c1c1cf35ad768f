#include <gtest/gtest.h>

#include <vector>

#include "cpu/row_planners.h"
#include "cpu/scratch_field.h"
#include "row_routine_fixture.h"

namespace {

using cpu_test::Plan;
using cpu_test::plan_of;

constexpr Plan kUnplanned{kNoPlanRow, 0};

struct RowCase;

class RowPlannerTest : public cpu_test::RowRoutineFixture {
 protected:
  void expect_row_case(const RowCase& c, void (*planner)(CpuController&));
  // The plans of the falling cards, then of queue slots 1..8.
  std::vector<Plan> plans() {
    std::vector<Plan> out;
    for (int i = 0; i < p().falling_count; ++i) out.push_back(plan_of(p().falling[i]));
    for (int slot = 1; slot <= 8; ++slot) out.push_back(plan_of(queued(slot)));
    return out;
  }
  void expect_plans(const std::vector<Plan>& expected, const char* what) {
    const std::vector<Plan> got = plans();
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << what << ": coming card " << i;
  }
};

struct RowCase {
  const char* what;
  std::vector<int> row;        // row 0 from column 0; 0 is a free cell
  int row_suit;                // suit of the row's cards
  std::vector<int> falling;    // numbers
  std::vector<int> queue;      // numbers of slots 1..; the rest are empty
  std::vector<Plan> expected;  // of the falling cards
};

void RowPlannerTest::expect_row_case(const RowCase& c, void (*planner)(CpuController&)) {
  clear_cards();
  int column = 0;
  for (const int n : c.row) {
    if (n != 0) put_field_card(column, 0, c.row_suit, n);
    ++column;
  }
  for (const int n : c.falling) fall(1, n);
  int slot = 1;
  for (const int n : c.queue) {
    queued(slot).shown_suit = queued(slot).suit = 1;
    queued(slot++).shown_number = n;
  }
  planner(cpu());
  for (size_t i = 0; i < c.expected.size(); ++i)
    EXPECT_EQ(plan_of(p().falling[i]), c.expected[i]) << c.what << ": falling card " << i;
}

TEST_F(RowPlannerTest, SetsPlannerChoosesEachRowsNumber) {
  const RowCase cases[] = {
      // Four 8s and four 3s tie at g = 4 with equal coming counts: both stay
      // in the tie list and the 8, arriving first, takes row 0; the fill
      // gives column 4 to the first 3 (count 4 against the empty slots' 8).
      // Row 1: three 3s, no pair coming, so only the 3s are planned there.
      {"tie of equal counts", {}, 1, {8, 8, 8, 8, 3, 3, 3, 3}, {},
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {1, 2}}},
      // 2 5 9 and two free cells: no partner comes, so the two 8s (exactly
      // two coming) start a new pair; the 6 goes to row 1.
      {"new pair in the last two cells", {2, 5, 9, 0, 0}, 1, {6, 8, 8}, {}, {{1, 0}, {0, 3}, {0, 4}}},
      // Three 7s coming are no new pair: the fill gives column 3 to the 6
      // (count 1) and column 4 to the first 7; the other two pair up in row 1.
      {"three coming start no new pair", {2, 5, 9, 0, 0}, 1, {7, 7, 7, 6}, {}, {{0, 4}, {1, 0}, {1, 1}, {0, 3}}},
      // Twenty-one 7s are the only coming cards: the fill's rarest count is
      // 21, and the last cell of the row still takes a 7.
      {"a fill count above 20", {1, 2, 3, 4, 0}, 1, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
       {7, 7, 7, 7, 7, 7, 7, 7}, {{0, 4}, {1, 0}}},
  };
  for (const RowCase& c : cases) expect_row_case(c, cpu_plan_12_sets);
}

TEST_F(RowPlannerTest, SetsPlannerFillsRowsWithOneNumberThenTheRarestCards) {
  fall_numbers({7, 7, 7, 7, 7, 2});
  queue_numbers({1, 3, 4, 5, 6, 8, 9, 10});
  p().falling[0].controlled = true;
  rebuild_occupancy_map(p());
  cpu_plan_12_sets(cpu());
  // The steering follows the first 7, planned lowest, from column 2 to 0.
  EXPECT_EQ(p().input_bits, kInputLeft);
  EXPECT_FALSE(cpu().drop_request);
  // Row 0 takes the five 7s; row 1 the 2, 1, 3, 4, 5; row 2 the rest.
  expect_plans({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0},  //
                {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 0}, {2, 1}, {2, 2}, {2, 3}},
               "five of a kind");
}

TEST_F(RowPlannerTest, SetsPlannerCompletesAThreeWithAPairOrTheCardItHoldsOnce) {
  // 9 9 9 and two free cells: the first 4 has the only coming count above 1,
  // the fill then gives the second 4: a full house. The 6 goes higher.
  put_numbers(0, {9, 9, 9, 0, 0});
  fall_numbers({4, 4, 6});
  queue_numbers({1, 2, 3, 5, 8, 10, 11, 12});
  cpu_plan_12_sets(cpu());
  EXPECT_EQ(plan_of(p().falling[0]), (Plan{0, 3}));
  EXPECT_EQ(plan_of(p().falling[1]), (Plan{0, 4}));
  EXPECT_EQ(plan_of(p().falling[2]), (Plan{1, 0}));
}

TEST_F(RowPlannerTest, SetsPlannerGivesTheLastCellOfAThreeToANumberTheRowHoldsOnce) {
  put_numbers(0, {9, 9, 9, 5, 0});
  fall_numbers({2, 5});  // the queue is empty: eight cards of number 0
  cpu_plan_12_sets(cpu());
  EXPECT_EQ(plan_of(p().falling[1]), (Plan{0, 4}));
  EXPECT_EQ(plan_of(p().falling[0]), (Plan{1, 0}));
}

TEST_F(RowPlannerTest, SetsPlannerPairsTheSinglesThenStartsANewPair) {
  put_numbers(0, {3, 0, 0, 0, 0});
  fall_numbers({6, 8, 8, 3});
  cpu_plan_12_sets(cpu());
  // The 3 joins its partner, the two 8s make a new pair, the fill adds the 6.
  expect_plans({{0, 4}, {0, 2}, {0, 3}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 0}, {2, 1}, {2, 2}},
               "two pair");
}

TEST_F(RowPlannerTest, SetsPlannerPrefersTheScarcerNumberOfATieAndPlansEmptyQueueSlotsAsNumberZero) {
  // A 2 in the row with three more coming ties with five coming 6s at four
  // cards; the scarcer 2 wins although a 6 arrives first. The empty queue
  // slots are planned wherever number 0 is the rarest count.
  put_numbers(0, {2, 0, 0, 0, 0});
  fall_numbers({6, 6, 6, 6, 6, 2, 2, 2});
  cpu_plan_12_sets(cpu());
  expect_plans({{0, 4}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 1}, {0, 2}, {0, 3},  //
                {1, 4}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 0}, {3, 1}},
               "tie");
}

TEST_F(RowPlannerTest, RunsPlannerPlansTheWindowWhoseMissingCardsArriveSoonest) {
  const RowCase cases[] = {
      {"ace and 3: only A..5 is possible", {1, 0, 3, 0, 0}, 1, {5, 2, 4, 7}, {}, {{0, 1}, {0, 3}, {0, 4}, {2, 2}}},
      {"J Q K: 10..A", {11, 12, 13, 0, 0}, 1, {10, 1}, {}, {{0, 3}, {0, 4}}},
      {"J Q K: the 9 arrives before the ace", {11, 12, 13, 0, 0}, 1, {10, 9, 1}, {}, {{0, 3}, {0, 4}, {2, 2}}},
      {"J Q K: the ace arrives before the 9", {11, 12, 13, 0, 0}, 1, {10, 1, 9}, {}, {{0, 3}, {0, 4}, {2, 2}}},
      {"J Q K: a tie goes to the wrap-around window", {11, 12, 13, 0, 0}, 1, {1, 9, 10}, {},
       {{0, 3}, {2, 2}, {0, 4}}},
      {"2..5: the 6 first", {2, 3, 4, 5, 0}, 1, {6, 1}, {}, {{0, 4}, {2, 2}}},
      // 2..6 would cost 4 against K..4's 5, but it leaves the row's king out.
      // The 5 and the 6 wait until row 2, behind the empty queue slots.
      {"a king: K..4, though 2..6 arrives sooner", {13, 0, 0, 0, 0}, 1, {2, 3, 4, 5, 6}, {1},
       {{0, 1}, {0, 2}, {0, 3}, {2, 1}, {2, 2}}},
      {"2..5: the ace first", {2, 3, 4, 5, 0}, 1, {1, 6}, {}, {{0, 4}, {2, 2}}},
      {"2..5 with neither: fill with the most plentiful", {2, 3, 4, 5, 0}, 1, {9, 9}, {7, 8, 10, 11, 12, 13},
       {{0, 4}, {1, 0}}},
      // Only one card of each missing number: the second 2 waits until row 2,
      // after the fill for runs has dumped the five empty queue slots.
      {"ace and 3: one of the two 2s", {1, 0, 3, 0, 0}, 1, {2, 2, 4, 5}, {}, {{0, 1}, {2, 2}, {0, 3}, {0, 4}}},
      {"ace and 3: a second ace is not wanted", {1, 0, 3, 0, 0}, 1, {1, 5, 2, 4}, {}, {{2, 2}, {0, 1}, {0, 3}, {0, 4}}},
      // Row 1's costs count only the cards not planned into row 0: the 6
      // (arrival 5) makes 2..6 cost 9 against A..5's 10 (the second ace).
      {"arrivals of the cards still unplanned", {}, 1, {1, 2, 3, 4, 5, 6, 2, 3, 4, 5, 1}, {},
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {"two 6s: no run, fill", {6, 6, 0, 0, 0}, 1, {3, 9, 4, 9, 5}, {1, 2, 7, 8, 10, 11, 12, 13},
       {{0, 3}, {0, 2}, {0, 4}, {1, 0}, {2, 0}}},
      {"garbage: no run, fill", {15, 0, 0, 0, 0}, kSuitGarbage, {3, 9, 4, 9, 5}, {1, 2, 7, 8, 10, 11, 12, 13},
       {{0, 2}, {0, 1}, {0, 3}, {0, 4}, {2, 0}}},
  };
  for (const RowCase& c : cases) expect_row_case(c, cpu_plan_21_runs);
}

TEST_F(RowPlannerTest, RunsPlannerGivesUpAWindowWhoseLastCardArrives100CardsAway) {
  // Behind a long falling list of 7s, queue slots 1..5 bring A..5, the only
  // possible window; the 5 arrives at the list's length + 4. At 99 the
  // window is planned into row 0; at 100 it is no plan, and the fill for
  // runs dumps the most plentiful number, 7, into every row: the ace and the
  // 5 stay unplanned.
  struct Case {
    int falling_sevens;
    Plan ace;   // queue slot 1
    Plan five;  // queue slot 5
    Plan first_seven;
  };
  const Case cases[] = {{95, {0, 0}, {0, 4}, {1, 0}}, {96, kUnplanned, kUnplanned, {0, 0}}};
  for (const Case& c : cases) {
    clear_cards();
    for (int i = 0; i < c.falling_sevens; ++i) fall(1, 7);
    queue_numbers({1, 2, 3, 4, 5});
    cpu_plan_21_runs(cpu());
    EXPECT_EQ(plan_of(queued(1)), c.ace) << c.falling_sevens << " falling";
    EXPECT_EQ(plan_of(queued(5)), c.five) << c.falling_sevens << " falling";
    EXPECT_EQ(plan_of(p().falling[0]), c.first_seven) << c.falling_sevens << " falling";
  }
}

TEST_F(RowPlannerTest, SuitPlannerPlansOnlyRowsThatCanBecomeAFlush) {
  // Four cards of suit 1 cannot make a flush: row 0 takes the five others.
  fall(1, 8);
  queue_suits({1, 1, 1, 2, 2, 3, 4, 4});
  cpu_plan_27_suits(cpu());
  expect_plans({kUnplanned, kUnplanned, kUnplanned, kUnplanned, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}},
               "no flush");
}

TEST_F(RowPlannerTest, SuitPlannerCompletesAFlushWithTheFirstCardOfItsSuit) {
  put_suits(0, {1, 1, 1, 1, 0});
  fall(1, 3);
  fall(1, 4);
  queue_suits({2, 3, 4, 2, 3, 4, 2, 3});
  cpu_plan_27_suits(cpu());
  EXPECT_EQ(plan_of(p().falling[0]), (Plan{0, 4}));
  // Row 1 cannot be a flush; its fill passes over suits 2 and 3 (three each).
  EXPECT_EQ(plan_of(p().falling[1]), (Plan{1, 0}));
}

TEST_F(RowPlannerTest, SuitPlannerGivesATiedFlushRowToTheSuitThatArrivesFirst) {
  // Suits 1 and 3 can both fill the empty row 0; the first coming card shows
  // suit 3, so row 0 is the flush of 3s and the 1s make row 1, whatever the
  // order of the suit values.
  fall(3, 8);
  fall(1, 8);
  queue_suits({3, 3, 3, 3, 1, 1, 1, 1});
  cpu_plan_27_suits(cpu());
  expect_plans({{0, 0}, {1, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}, "tied flush rows");
}

TEST_F(RowPlannerTest, SuitPlannerFillsAMixedRowWithTheScarceSuitsAndPassesOverTiedPlentifulOnes) {
  // Suit 4 and the empty slots (suit 0) tie at four coming cards: neither is
  // ever planned.
  put_suits(0, {1, 2, 0, 0, 0});
  fall(3, 8);
  fall(4, 8);
  fall(4, 9);
  queue_suits({4, 3, 1, 4});
  cpu_plan_27_suits(cpu());
  expect_plans({{0, 2}, kUnplanned, kUnplanned, kUnplanned, {0, 3}, {0, 4}, kUnplanned, kUnplanned, kUnplanned,
                kUnplanned, kUnplanned},
               "mixed row");
}

struct WrapperCase {
  int mode_before;
  int column_cards;  // cards in column 0: the stack's height is one less
  int mode_after;
};

TEST_F(RowPlannerTest, EmergencyWrapperClearsFromAboveHeight8UntilBelow4) {
  const WrapperCase cases[] = {{0, 9, 0}, {0, 10, 1}, {1, 5, 1}, {1, 4, 0}, {1, 12, 1}};
  using Routine = void (*)(CpuController&);
  const Routine wrappers[] = {cpu_plan_13_sets_emergency, cpu_plan_22_runs_emergency, cpu_plan_28_suits_emergency};
  for (const Routine wrapper : wrappers) {
    for (const WrapperCase& c : cases) {
      clear_cards();
      for (int row = 0; row < c.column_cards; ++row) put_field_card(0, row);
      build_scratch_field(p());  // what the emergency routine reads when nothing falls
      cpu().mode = c.mode_before;
      cpu().drop_request = true;  // cleared on every think frame, whichever routine runs
      wrapper(cpu());
      EXPECT_EQ(cpu().mode, c.mode_after) << "mode " << c.mode_before << ", " << c.column_cards << " cards";
      EXPECT_FALSE(cpu().drop_request) << "mode " << c.mode_before << ", " << c.column_cards << " cards";
    }
  }
}

TEST_F(RowPlannerTest, PlannersActOnlyOnThinkFrames) {
  fall_numbers({7, 7});
  p().falling[0].plan_row = 3;
  p().falling[1].plan_weight = 7;
  cpu().think_interval = 5;
  cpu().frame_counter = 7;
  cpu().drop_request = true;
  cpu_plan_12_sets(cpu());
  EXPECT_EQ(p().falling[0].plan_row, 3);
  EXPECT_TRUE(cpu().drop_request);
  cpu().frame_counter = 10;
  cpu_plan_12_sets(cpu());
  EXPECT_EQ(plan_of(p().falling[0]), (Plan{0, 0}));
  EXPECT_EQ(p().falling[1].plan_weight, 0) << "the fresh plan weighs nothing";
  // The card moves left toward column 0: the stale request is gone.
  EXPECT_EQ(p().input_bits, kInputLeft);
  EXPECT_FALSE(cpu().drop_request);
}

}  // namespace
