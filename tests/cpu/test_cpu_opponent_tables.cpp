/*
 * Pins cells of the per-stage, per-difficulty opponent table and checks how the setup calls copy
 * them into the controller. Story stages take placement, charge, think interval, fallback level
 * and weights from their cell. The first arcade stage keeps the weights it already has. Lunatic
 * arcade takes its charge slot and weights from a row picked by cpu_lunatic_weight_row and the
 * rest from the stage cell. Retries only lengthen the think interval, and the demo side sets a
 * fallback level of 0 without touching the weights.
 */
#include <gtest/gtest.h>

#include "cpu/cpu_opponent_tables.h"
#include "cpu_test_support.h"

namespace {

using cpu_test::CpuFixture;

// Difficulty indices in the order the table uses.
constexpr int kEasy = 0;
constexpr int kNormal = 1;
constexpr int kHard = 2;
constexpr int kLunatic = 3;

class CpuOpponentTablesTest : public CpuFixture {
 protected:
  // Checks the five fields a setup call writes into the controller.
  void expect_setup(int placement, int charge, int think, int fallback, const int (&weights)[4], const char* what) {
    const CpuController& c = cpu();
    EXPECT_EQ(c.placement_slot, placement) << what;
    EXPECT_EQ(c.charge_slot, charge) << what;
    EXPECT_EQ(c.think_interval, think) << what;
    EXPECT_EQ(c.fallback_level, fallback) << what;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(c.weight[k], weights[k]) << what << " weight " << k;
  }
};

struct CellCase {
  int stage;
  int difficulty;
  CpuOpponentCell cell;
};

TEST_F(CpuOpponentTablesTest, CellsOfTheTables) {
  // Lunatic stages 10 to 13 share one cell, while stage 14 and difficulty 4 read back all zeros.
  const CellCase cases[] = {
      {1, kEasy, {0, 0, 5, 250, {0, 0, 0, 0}}},
      {1, kNormal, {19, 0, 20, 50, {0, 0, 0, 0}}},
      {3, kHard, {6, 13, 5, -50, {20, 20, 5, 50}}},
      {6, kEasy, {11, 8, 5, 75, {10, 5, 10, 5}}},
      {7, kHard, {13, 1, 10, -300, {50, 0, 0, 0}}},
      {8, kNormal, {6, 8, 10, -2000, {0, 10, 0, 5}}},
      {8, kHard, {7, 9, 5, -2000, {50, 3, 50, 0}}},
      {9, kLunatic, {14, 13, 5, -2000, {0, 50, 0, 50}}},
      {1, kHard, {21, 12, 5, -2000, {10, 10, 10, 100}}},
      {1, kLunatic, {31, 8, 2, -2000, {0, 0, 0, 1000}}},
      {2, kEasy, {1, 0, 5, 100, {0, 0, 0, 0}}},
      {2, kNormal, {26, 2, 5, 50, {0, 0, 0, 0}}},
      {2, kHard, {6, 12, 5, -50, {10, 10, 10, 100}}},
      {2, kLunatic, {27, 3, 5, -2000, {0, 0, 0, 0}}},
      {3, kEasy, {2, 0, 5, 100, {0, 0, 0, 0}}},
      {3, kNormal, {3, 0, 5, 50, {0, 0, 0, 0}}},
      {3, kLunatic, {6, 8, 5, -2000, {0, 0, 0, 50}}},
      {4, kEasy, {25, 0, 5, 100, {0, 0, 0, 0}}},
      {4, kNormal, {27, 0, 5, 50, {0, 0, 0, 0}}},
      {4, kHard, {11, 12, 5, -100, {20, 20, 5, 100}}},
      {4, kLunatic, {16, 8, 5, -2000, {0, 0, 0, 5}}},
      {5, kEasy, {26, 2, 5, 100, {0, 0, 0, 0}}},
      {5, kNormal, {3, 7, 5, 50, {0, 0, 0, 0}}},
      {5, kHard, {6, 12, 5, -100, {20, 20, 5, 100}}},
      {5, kLunatic, {17, 2, 5, -2000, {0, 0, 0, 0}}},
      {6, kNormal, {11, 4, 5, 0, {0, 0, 0, 0}}},
      {6, kHard, {11, 12, 5, -100, {50, 0, 0, 1000}}},
      {6, kLunatic, {14, 8, 5, -2000, {50, 0, 0, 1000}}},
      {7, kEasy, {4, 3, 5, -2000, {0, 0, 0, 0}}},
      {7, kNormal, {6, 8, 5, -50, {0, 0, 0, 100}}},
      {7, kLunatic, {7, 10, 5, -2000, {0, 5, 0, 0}}},
      {8, kEasy, {6, 8, 5, 0, {0, 10, 5, 10}}},
      {8, kLunatic, {15, 9, 5, -2000, {50, 0, 0, 0}}},
      {9, kEasy, {20, 2, 5, 0, {0, 0, 0, 0}}},
      {9, kNormal, {20, 10, 5, -2000, {0, 100, 0, 0}}},
      {9, kHard, {13, 12, 5, -2000, {10, 100, 0, 100}}},
      {11, kLunatic, {16, 13, 5, -200, {5, 5, 5, 5}}},
      {12, kLunatic, {16, 13, 5, -200, {5, 5, 5, 5}}},
      {10, kLunatic, {16, 13, 5, -200, {5, 5, 5, 5}}},
      {13, kLunatic, {16, 13, 5, -200, {5, 5, 5, 5}}},
      {14, kEasy, {0, 0, 0, 0, {0, 0, 0, 0}}},
      {2, 4, {0, 0, 0, 0, {0, 0, 0, 0}}},
  };
  for (const CellCase& c : cases) {
    const CpuOpponentCell& got = cpu_opponent_cell(c.stage, c.difficulty);
    EXPECT_EQ(got.placement_slot, c.cell.placement_slot) << c.stage << "/" << c.difficulty;
    EXPECT_EQ(got.charge_slot, c.cell.charge_slot) << c.stage << "/" << c.difficulty;
    EXPECT_EQ(got.think_interval, c.cell.think_interval) << c.stage << "/" << c.difficulty;
    EXPECT_EQ(got.fallback_level, c.cell.fallback_level) << c.stage << "/" << c.difficulty;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got.weights[k], c.cell.weights[k]) << c.stage << "/" << c.difficulty;
  }
}

TEST_F(CpuOpponentTablesTest, EveryPlayedSlotHoldsARoutineAndNoneIsTheEmptyOne) {
  // The 20 distinct placement slots picked by the 36 cells of stages 1 to 9.
  const int used[] = {0, 1, 2, 3, 4, 6, 7, 11, 13, 14, 15, 16, 17, 19, 20, 21, 25, 26, 27, 31};
  bool seen[kPlacementSlotCount] = {};
  for (int stage = 1; stage <= 9; ++stage)
    for (int d = kEasy; d <= kLunatic; ++d) seen[cpu_opponent_cell(stage, d).placement_slot] = true;
  int count = 0;
  for (int slot = 0; slot < kPlacementSlotCount; ++slot) count += seen[slot];
  // Exactly 20 different slots are picked, no more and no fewer.
  EXPECT_EQ(count, 20);
  for (const int slot : used) {
    EXPECT_TRUE(seen[slot]) << slot;
    // Every picked slot is filled in the controller's placement table.
    EXPECT_NE(cpu().placement_table[slot], empty_routine) << slot;
  }
}

TEST_F(CpuOpponentTablesTest, StoryStageTakesEverythingFromItsCell) {
  // Stale match state, set so the checks below show that a stage setup clears it.
  cpu().frame_counter = 4000;
  cpu().desire[2] = 9000;
  configure_cpu_for_stage(cpu(), 1, kLunatic, 1);
  expect_setup(31, 8, 2, -2000, {0, 0, 0, 1000}, "story stage 1 on Lunatic");
  EXPECT_EQ(cpu().frame_counter, 0);
  EXPECT_EQ(cpu().desire[2], 0);
  configure_cpu_for_stage(cpu(), 4, kHard, 4);
  expect_setup(11, 12, 5, -100, {20, 20, 5, 100}, "story stage 4 on Hard");
}

TEST_F(CpuOpponentTablesTest, FirstArcadeStageKeepsTheWeightsItHas) {
  // Right after start-up the weights are 0: charge slot 12 then never charges.
  configure_cpu_for_stage(cpu(), 1, kHard, kNoWeightRow);
  expect_setup(21, 12, 5, -2000, {0, 0, 0, 0}, "first arcade stage on Hard after start-up");
  configure_cpu_for_stage(cpu(), 6, kHard, 6);
  configure_cpu_for_stage(cpu(), 1, kNormal, kNoWeightRow);
  // Placement, charge, think interval and fallback come from the stage-1 Normal cell {19, 0, 20,
  // 50}, while the weights are the {50, 0, 0, 1000} left by Hard stage 6.
  expect_setup(19, 0, 20, 50, {50, 0, 0, 1000}, "first arcade stage after a Hard stage 6");
}

struct LunaticCase {
  const char* name;
  bool full;
  int beaten;
  int next;
  int row;
};

// The full edition picks the row of the next opponent and falls back to kLunaticWrapRow when that
// is 0. The base edition picks the beaten opponent's row, with the wrap row for 0 and for 11.
TEST_F(CpuOpponentTablesTest, LunaticArcadeWeightRowFollowsTheNextOpponentOrInTheBaseEditionTheBeatenOne) {
  const LunaticCase cases[] = {
      {"full: next at 1, the lowest own row", true, 0, 1, 1},
      {"full: next at 3", true, 2, 3, 3},
      {"full: next at 12", true, 11, 12, 12},
      {"full: wrapped to 0", true, 5, 0, kLunaticWrapRow},
      {"base: beaten at 1, the lowest own row", false, 1, 2, 1},
      {"base: beaten at 2", false, 2, 3, 2},
      {"base: beaten at 9", false, 9, 0, 9},
      {"base: beaten at 0", false, 0, 1, kLunaticWrapRow},
      {"base: no row above 10", false, 11, 12, kLunaticWrapRow},
  };
  for (const LunaticCase& c : cases)
    EXPECT_EQ(cpu_lunatic_weight_row(c.full ? kFullEdition : kBaseEdition, c.beaten, c.next), c.row) << c.name;
}

TEST_F(CpuOpponentTablesTest, LunaticArcadeTakesChargeAndWeightsFromTheOpponentRowAndTheRestFromTheStage) {
  // After the opponent at place 2, the one at place 3 plays stage 5.
  configure_cpu_for_stage(cpu(), 5, kLunatic, cpu_lunatic_weight_row(kFullEdition, 2, 3));
  // Charge 8 and weights {0, 0, 0, 50} match the stage-3 Lunatic cell; placement 17, think 5 and
  // fallback -2000 come from the stage-5 Lunatic cell.
  expect_setup(17, 8, 5, -2000, {0, 0, 0, 50}, "full edition");
  configure_cpu_for_stage(cpu(), 5, kLunatic, cpu_lunatic_weight_row(kBaseEdition, 2, 3));
  // Base row 2 gives charge 3 and zero weights, the same as the stage-2 Lunatic cell.
  expect_setup(17, 3, 5, -2000, {0, 0, 0, 0}, "base edition");
  configure_cpu_for_stage(cpu(), 2, kLunatic, cpu_lunatic_weight_row(kFullEdition, 9, 0));
  // The wrap row gives charge 13 and weights {5, 5, 5, 5}, as in the cell shared by Lunatic stages
  // 10 to 13.
  expect_setup(27, 13, 5, -2000, {5, 5, 5, 5}, "wrapped");
}

TEST_F(CpuOpponentTablesTest, RetriesOnlySlowTheThinkingDown) {
  configure_cpu_for_stage(cpu(), 3, kEasy, 3);
  cpu().frame_counter = 3000;
  cpu().fallback_level = 125;
  cpu().fallback_active = true;
  cpu().mode = 1;
  cpu().desire[0] = 40;
  slow_cpu_for_retry(cpu());
  slow_cpu_for_retry(cpu());
  // Two retries take stage 3 Easy's interval of 5 up to 11, and every other field stays as it was.
  EXPECT_EQ(cpu().think_interval, 11);
  EXPECT_EQ(cpu().frame_counter, 3000);
  EXPECT_EQ(cpu().fallback_level, 125);
  EXPECT_TRUE(cpu().fallback_active);
  EXPECT_EQ(cpu().mode, 1);
  EXPECT_EQ(cpu().desire[0], 40);
  EXPECT_EQ(cpu().placement_slot, 2);
}

TEST_F(CpuOpponentTablesTest, DemoSideHasNoWeightsOfItsOwnAndFallbackZero) {
  const int weights[4] = {1, 2, 3, 4};
  configure_cpu_controller(cpu(), weights, 31, 13, -2000);
  configure_demo_cpu(cpu(), 7, 17, 15);
  // The arguments become charge 7, placement 17 and think interval 15; fallback is 0 and the
  // weights are still the ones set before.
  expect_setup(17, 7, 15, 0, {1, 2, 3, 4}, "demo");
}

}  // namespace
