/*
 * Configures opponents from every story and arcade stage, Lunatic arcade row and demo slot, and
 * checks that the placement slot each one lands on holds a real routine. A real routine here means
 * not null, not empty_routine, and, outside slot 0, not the lowest-gap routine.
 */
#include <gtest/gtest.h>

#include "cpu/cpu_opponent_tables.h"
#include "cpu/placement_gap.h"
#include "cpu_test_support.h"

namespace {

using cpu_test::CpuFixture;

constexpr int kStages = 9;
// Demo placement slots 0 through 17 are the ones exercised.
constexpr int kDemoPlacementSlotTop = 17;

class CpuOpponentRoutinesTest : public CpuFixture {
 protected:
  // The routine the configured slot runs is a real one, and every slot but
  // the lowest-gap one runs a routine of its own.
  void expect_own_routine(const char* road, int stage, int difficulty) {
    const int slot = cpu().placement_slot;
    const CpuRoutine routine = cpu().placement_table[slot];
    EXPECT_NE(routine, nullptr) << road << " " << stage << "/" << difficulty;
    EXPECT_NE(routine, empty_routine) << road << " " << stage << "/" << difficulty << ": slot " << slot;
    // Slot 0 is the one slot that holds the lowest-gap routine.
    if (slot != 0) {
      EXPECT_NE(routine, cpu_place_00_lowest_gap) << road << " " << stage << "/" << difficulty << ": slot " << slot;
    }
  }
};

TEST_F(CpuOpponentRoutinesTest, EveryStoryAndArcadeOpponentOnEveryDifficultyRunsTheRoutineItsRowNames) {
  for (int stage = 1; stage <= kStages; ++stage)
    for (int d = 0; d < kCpuTableDifficulties; ++d) {
      // Story and arcade stages pass their own stage number as the weight row.
      configure_cpu_for_stage(cpu(), stage, d, stage);
      EXPECT_EQ(cpu().placement_slot, cpu_opponent_cell(stage, d).placement_slot);
      expect_own_routine("story and arcade", stage, d);
      configure_cpu_for_stage(cpu(), stage, d, kNoWeightRow);
      expect_own_routine("first arcade stage", stage, d);
    }
  for (int stage = 1; stage <= kStages; ++stage) {
    // The weight row depends on the next opponent, here at place stage + 1.
    configure_cpu_for_stage(cpu(), stage, kCpuTableLunatic, cpu_lunatic_weight_row(kFullEdition, stage, stage + 1));
    expect_own_routine("Lunatic arcade", stage, kCpuTableLunatic);
  }
}

TEST_F(CpuOpponentRoutinesTest, EveryDemoSlotRunsItsOwnRoutine) {
  for (int slot = 0; slot <= kDemoPlacementSlotTop; ++slot) {
    configure_demo_cpu(cpu(), 7, slot, 5);
    expect_own_routine("demo", slot, 0);
  }
}

}  // namespace
