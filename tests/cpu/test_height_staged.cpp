#include <gtest/gtest.h>

#include "cpu/height_staged.h"
#include "cpu/scratch_field.h"
#include "row_routine_fixture.h"

namespace {

class HeightStagedTest : public cpu_test::RowRoutineFixture {};

struct StageCase {
  int mode_before;
  int height;  // scratch_height the routine leaves
  int mode_after;
};

TEST_F(HeightStagedTest, HeightStagedStrategyMovesItsStageByTheHeightLeft) {
  const StageCase cases[] = {
      {0, 4, 0}, {0, 5, 1}, {0, 11, 1},  // runs: never straight to clearing
      {1, 4, 1}, {1, 9, 1}, {1, 10, 2}, {1, 3, 0},
      {2, 9, 2}, {2, 8, 1}, {2, 3, 0},
  };
  for (const StageCase& c : cases) {
    clear_cards();
    for (int row = 0; row <= c.height; ++row) put_field_card(1, row, 1 + row % 4, 1 + row);
    build_scratch_field(p());  // nothing falls: the emergency routine rebuilds nothing
    cpu().mode = c.mode_before;
    cpu_place_31_by_height(cpu());
    EXPECT_EQ(cpu().mode, c.mode_after) << "mode " << c.mode_before << ", height " << c.height;
  }
}

TEST_F(HeightStagedTest, HeightStagedStrategyPlansRunsInStage0AndSetsInStage1) {
  // Garbage up column 4 (height 5) keeps every row from becoming a run, and
  // two 9s are coming with eight empty queue slots. The sets planner pairs
  // the 9s in row 0; the runs planner dumps the most plentiful number, the
  // empty slots, into row 0 and columns 0..1 of row 1 before the first 9.
  struct Case {
    int mode;
    cpu_test::Plan first_nine;
  };
  const Case cases[] = {{0, {1, 2}}, {1, {0, 0}}};
  for (const Case& c : cases) {
    clear_cards();
    for (int row = 0; row <= 5; ++row) put_field_card(4, row, kSuitGarbage, kNumberGarbage);
    fall_numbers({9, 9});
    cpu().mode = c.mode;
    cpu_place_31_by_height(cpu());
    EXPECT_EQ(cpu_test::plan_of(p().falling[0]), c.first_nine) << "mode " << c.mode;
  }
}

TEST_F(HeightStagedTest, HeightStagedStrategyReadsTheHeightTheEmergencyRoutineLeftUntouched) {
  // Nothing falls, so the emergency routine only presses Down and keeps its
  // old picture of a height-9 stack, whatever the field holds now; the
  // stale drop request stays too.
  p().scratch_height = 9;
  cpu().mode = 2;
  cpu().drop_request = true;
  cpu_place_31_by_height(cpu());
  EXPECT_EQ(cpu().mode, 2);
  EXPECT_EQ(p().input_bits, kInputDown);
  EXPECT_TRUE(cpu().drop_request);
}

}  // namespace
