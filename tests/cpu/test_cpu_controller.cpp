/*
 * Tests drive the CPU controller through CpuFixture's p() player and cpu() controller, one
 * tick_cpu_controller call per poll. They check what construction fills in, which fields
 * configuration resets or keeps, and how think frames, the held drop request and the charge
 * routine combine into the input byte. They also cover scene gating, the think interval growing
 * every 7200 polls, the fallback reroll that swaps in placement slot 0, and attaching or detaching
 * the CPU handlers. Each tick first stores the test's random_value on the player, so every roll is
 * fixed by the test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/input.h"
#include "cpu/charge_routines.h"
#include "cpu/charge_strategies.h"
#include "cpu/cpu_controller.h"
#include "cpu/height_staged.h"
#include "cpu/place_pair_fit.h"
#include "cpu/place_variety.h"
#include "cpu/placement_gap.h"
#include "cpu/row_chasers.h"
#include "cpu/row_choosers.h"
#include "cpu/row_planners.h"
#include "cpu_test_support.h"

namespace {

using cpu_test::CpuFixture;

// Charge slot 7 holds empty_routine, so configuring it keeps the charge side from adding bits and
// leaves only the placement routine's input to check.
constexpr int kEmptyChargeSlot = 7;
// Placement slot 23 holds empty_routine, so a Down press can only come from the fallback routine
// in slot 0.
constexpr int kEmptyPlacementSlot = 23;

// The routine every placement slot holds.
constexpr CpuRoutine kPlacementRoutines[kPlacementSlotCount] = {
    cpu_place_00_lowest_gap,           // 0
    cpu_place_01_pair_fit,             // 1
    cpu_place_02_stack_then_pair,      // 2
    cpu_place_03_relaxed_then_pair,    // 3
    cpu_place_04_pair_fit_cursor,      // 4
    cpu_place_05_cursor_then_pair,     // 5
    cpu_place_06_pair_height_modes,    // 6
    cpu_place_07_pair_cursor_b,        // 7
    cpu_place_08_pair_move_only,       // 8
    cpu_place_09_pair_height_rules,    // 9
    cpu_place_10_pair_two_pass,        // 10
    cpu_place_11_pair_single_pass,     // 11
    cpu_plan_12_sets,                  // 12
    cpu_plan_13_sets_emergency,        // 13
    cpu_place_14_hand_builder,         // 14
    cpu_place_15_hand_builder_cursor,  // 15
    cpu_place_16_hand_builder_b,       // 16
    cpu_place_17_hand_builder_alt,     // 17
    cpu_place_18_straight,             // 18
    cpu_place_19_straight_b,           // 19
    cpu_place_20_straight_c,           // 20
    cpu_plan_21_runs,                  // 21
    cpu_plan_22_runs_emergency,        // 22
    empty_routine,                     // 23
    cpu_place_24_suit_pair,            // 24
    cpu_place_25_suit_pair_b,          // 25
    cpu_place_26_suit_pair_c,          // 26
    cpu_plan_27_suits,                 // 27
    cpu_plan_28_suits_emergency,       // 28
    cpu_plan_29_suits_wild,            // 29
    empty_routine,                     // 30
    cpu_place_31_by_height,            // 31
};

// The routine every charge slot holds.
constexpr CpuRoutine kChargeRoutines[kChargeSlotCount] = {
    cpu_charge_00_to_max,         // 0
    cpu_charge_01_level1,         // 1
    cpu_charge_02_level2,         // 2
    cpu_charge_03_level3,         // 3
    cpu_charge_04_level4,         // 4
    cpu_charge_05_max_over1,      // 5
    cpu_charge_06_max_over2,      // 6
    empty_routine,                // 7
    cpu_charge_08_desire_max,     // 8
    cpu_charge_09_desire_level1,  // 9
    cpu_charge_10_desire_level2,  // 10
    cpu_charge_11_desire_level3,  // 11
    cpu_charge_12_desire_level4,  // 12
    cpu_charge_13_desire_best,    // 13
};

class CpuControllerTest : public CpuFixture {
 protected:
  // Ticks once with the given random value and returns the input byte.
  uint8_t tick(int random_value = 0) {
    // Stored before the tick so any roll made during it reads this value.
    p().random_value = random_value;
    tick_cpu_controller(cpu());
    // The byte the tick left on the player, which includes bits from both the placement and the
    // charge routine.
    return p().input_bits;
  }
};

TEST_F(CpuControllerTest, ConstructionFillsBothTablesAndZeroesTheRest) {
  CpuController c;
  // Set to a nonzero value first, so the later zero check shows that construction resets the
  // counter.
  c.frame_counter = 99;
  construct_cpu_controller(c);
  for (int slot = 0; slot < kPlacementSlotCount; ++slot)
    EXPECT_EQ(c.placement_table[slot], kPlacementRoutines[slot]) << "placement slot " << slot;
  for (int slot = 0; slot < kChargeSlotCount; ++slot)
    EXPECT_EQ(c.charge_table[slot], kChargeRoutines[slot]) << "charge slot " << slot;
  EXPECT_EQ(c.player, nullptr);
  EXPECT_EQ(c.frame_counter, 0);
  EXPECT_EQ(c.think_interval, 0);
  EXPECT_FALSE(c.fallback_active);
}

TEST_F(CpuControllerTest, ConfigurationResetsTheMatchStateButKeepsFallbackFlagAndChosenLevel) {
  CpuController& c = cpu();
  c.frame_counter = 500;
  c.drop_request = true;
  c.trigger = true;
  c.mode = 3;
  c.fallback_active = true;
  c.chosen_level = 2;
  for (int k = 0; k < 4; ++k) {
    c.desire[k] = 7000;
    c.weight[k] = 9;
  }
  const int weights[4] = {10, 20, 30, 40};
  // Placement slot 14, charge slot 13 and fallback level -200; the think interval is not passed
  // in, yet it comes out as 2.
  configure_cpu_controller(c, weights, 14, 13, -200);
  EXPECT_EQ(c.frame_counter, 0);
  EXPECT_EQ(c.think_interval, 2);
  EXPECT_FALSE(c.drop_request);
  EXPECT_FALSE(c.trigger);
  EXPECT_EQ(c.fallback_level, -200);
  EXPECT_EQ(c.placement_slot, 14);
  EXPECT_EQ(c.charge_slot, 13);
  EXPECT_EQ(c.mode, 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(c.desire[k], 0);
    EXPECT_EQ(c.weight[k], weights[k]);
  }
  // Configuration leaves these two alone, so a fallback that was engaged before stays engaged.
  EXPECT_TRUE(c.fallback_active);
  EXPECT_EQ(c.chosen_level, 2);

  // Passing kNoSpellWeights leaves the weights already stored in place.
  configure_cpu_controller(c, kNoSpellWeights, 0, 0, 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(c.weight[k], weights[k]) << "weights without a row are kept";
}

TEST_F(CpuControllerTest, ThinkFramesPressOnlyEveryIntervalAndTheDropRequestHoldsDecideInBetween) {
  // A fallback level of -2000 never engages, so slot 0's own routine decides every think frame.
  configure_cpu_controller(cpu(), kNoSpellWeights, 0, kEmptyChargeSlot, -2000);
  // With an interval of 5, polls 5 and 10 are the think frames.
  cpu().think_interval = 5;
  // Empty field: the lowest gap is column 0, where the controlled card stands.
  Card& card = add_falling(0, 8, true);
  update_map();
  std::vector<uint8_t> bits;
  for (int poll = 1; poll <= 10; ++poll) bits.push_back(tick());
  // Polls 1 to 4 press nothing. On poll 5 the card already stands at its target and the routine
  // presses Decide. The drop request then repeats Decide on every poll until poll 10 thinks again.
  const std::vector<uint8_t> dropping = {0, 0, 0, 0, kInputDecide, kInputDecide, kInputDecide, kInputDecide,
                                         kInputDecide, kInputDecide};
  EXPECT_EQ(bits, dropping);

  // Moved away from its target, the card keeps falling fast until the next
  // think frame steers it back and clears the request.
  card.column = 3;
  update_map();
  bits.clear();
  // Polls 11 to 14 still press Decide from the old request; poll 15 is a think frame, so it steers
  // Left toward column 0.
  for (int poll = 11; poll <= 15; ++poll) bits.push_back(tick());
  const std::vector<uint8_t> steering = {kInputDecide, kInputDecide, kInputDecide, kInputDecide, kInputLeft};
  EXPECT_EQ(bits, steering);
  EXPECT_FALSE(cpu().drop_request);
  // The counter rises by one on every tick, think frame or not.
  EXPECT_EQ(cpu().frame_counter, 15);
}

TEST_F(CpuControllerTest, ChargeRoutineActsOnEveryPollBesideThePlacement) {
  configure_cpu_controller(cpu(), kNoSpellWeights, 0, 0, -2000);
  cpu().think_interval = 5;
  p().affordable_slots = 0;  // nothing to release: slot 0 holds Spell
  std::vector<uint8_t> bits;
  for (int poll = 1; poll <= 5; ++poll) bits.push_back(tick());
  // No card is controlled, so the think frame presses Down.
  const std::vector<uint8_t> expected = {kInputSpell, kInputSpell, kInputSpell, kInputSpell,
                                         kInputSpell | kInputDown};
  // Spell appears on all five polls, which shows the charge routine acting outside think frames as
  // well.
  EXPECT_EQ(bits, expected);
}

TEST_F(CpuControllerTest, OutsideTheMatchSceneTheTickLeavesBitsAndCountersAlone) {
  configure_cpu_controller(cpu(), kNoSpellWeights, 0, 0, 0);
  cpu().think_interval = 1;
  // Bits set in advance; because they survive unchanged, the tick wrote nothing in these scenes.
  p().input_bits = kInputCancel | kInputUp;
  for (const Scene scene : {Scene::MatchIntro, Scene::Pause, Scene::MatchResult, Scene::Title}) {
    game.scene = game.scene_id(scene);
    EXPECT_EQ(tick(), kInputCancel | kInputUp) << static_cast<int>(scene);
    EXPECT_EQ(cpu().frame_counter, 0);
  }
}

TEST_F(CpuControllerTest, ThinkIntervalGrowsEvery7200PollsBeforeThatPollsPlacement) {
  configure_cpu_controller(cpu(), kNoSpellWeights, 0, kEmptyChargeSlot, -2000);
  // 7200 is not a multiple of 7 but is one of 8: the routine thinks on poll
  // 7200 only because the interval grew first.
  cpu().think_interval = 7;
  // This tick takes the counter to 7200, which grows the interval to 8. 7200 % 8 == 0, so the tick
  // thinks, and with nothing controlled slot 0 presses Down.
  cpu().frame_counter = 7199;
  EXPECT_EQ(tick(), kInputDown);
  EXPECT_EQ(cpu().think_interval, 8);
  // The counter reaches 14400, the second multiple of 7200, so the interval grows once more.
  cpu().frame_counter = 14399;
  tick();
  EXPECT_EQ(cpu().think_interval, 9);
  // The counter reaches 7201, which is not a multiple of 7200.
  cpu().frame_counter = 7200;
  tick();
  EXPECT_EQ(cpu().think_interval, 9) << "no growth at 7201";
}

TEST_F(CpuControllerTest, UnconfiguredThinkIntervalCountsAsOne) {
  // Construction leaves think_interval at 0, and the links to player and game are wired by hand
  // here.
  construct_cpu_controller(cpu());
  cpu().player = &p();
  cpu().game = &game;
  cpu().charge_slot = kEmptyChargeSlot;
  // With an interval of 0 every poll is a think frame, just as with an interval of 1.
  EXPECT_TRUE(cpu_think_frame(cpu()));
  EXPECT_EQ(tick(), kInputDown);
  // A negative interval also thinks on every poll.
  cpu().think_interval = -4;
  EXPECT_EQ(tick(), kInputDown);
}

struct FallbackCase {
  const char* name;
  int level;          // fallback_level before the tick
  int counter;        // frame_counter before the tick
  bool active;        // fallback_active before the tick
  // The roll handed to the tick.
  int random_value;
  int level_after;
  bool active_after;
  bool slot0_ran;  // the fallback routine, not the configured one, ran this poll
};

// The tick raises the counter first. Counter 59 becomes 60, a roll poll: level 750 with roll 749
// engages, and roll 10000 counts as 0, so level 1 engages. Counter 119 becomes 120, where the
// level rises by one (749 to 750, capped at 750) before the roll. In the table, a poll that starts
// engaged runs slot 0 even when its roll lets go, while a poll that engages still runs the
// configured routine.
TEST_F(CpuControllerTest, FallbackRerollEngagesOnlyFromTheConfiguredRoutineAndMayLetGoOnceEngaged) {
  const FallbackCase cases[] = {
      {"roll below the level engages", 750, 59, false, 749, 750, true, false},
      {"roll at the level does not", 750, 59, false, 750, 750, false, false},
      {"10000 rolls as 0", 1, 59, false, 10000, 1, true, false},
      {"level 0 never engages", 0, 59, false, 10000, 0, false, false},
      {"negative level never engages", -2000, 59, false, 0, -2000, false, false},
      {"no roll off the minute", 750, 60, false, 0, 750, false, false},
      {"engaged: a high roll lets go", 750, 59, true, 999, 750, false, true},
      {"engaged: a low roll stays", 750, 59, true, 10, 750, true, true},
      {"engaged: no roll off the minute", 750, 61, true, 999, 750, true, true},
      {"level rises before the roll", 749, 119, false, 749, 750, true, false},
      {"level is capped", 750, 119, false, 999, 750, false, false},
      {"rise every 120 polls only", 100, 60, false, 999, 100, false, false},
  };
  for (const FallbackCase& c : cases) {
    // The configured routine is the empty slot 23, thinking on every poll;
    // slot 0 presses Down with nothing controlled.
    configure_cpu_controller(cpu(), kNoSpellWeights, kEmptyPlacementSlot, kEmptyChargeSlot, c.level);
    // Interval 1 makes every poll a think frame, so any Down press shows that slot 0 ran.
    cpu().think_interval = 1;
    cpu().frame_counter = c.counter;
    cpu().fallback_active = c.active;
    const uint8_t bits = tick(c.random_value);
    EXPECT_EQ(cpu().fallback_level, c.level_after) << c.name;
    EXPECT_EQ(cpu().fallback_active, c.active_after) << c.name;
    EXPECT_EQ(bits == kInputDown, c.slot0_ran) << c.name;
  }
}

TEST_F(CpuControllerTest, FallbackLevelFarBelowZeroNeedsItsFullClimb) {
  configure_cpu_controller(cpu(), kNoSpellWeights, kEmptyPlacementSlot, kEmptyChargeSlot, -2000);
  cpu().think_interval = 1;
  // 2000 rises bring it to 0, one more to 1: then a roll of 0 engages.
  cpu().frame_counter = 2000 * 120 - 1;
  // Set straight to -1 so that one rise reaches 0, instead of climbing from -2000.
  cpu().fallback_level = -1;
  // The counter becomes 240000, a multiple of 120 and of 60. The level rises to 0, and a level of
  // 0 never engages, even with a roll of 0.
  tick(0);
  EXPECT_EQ(cpu().fallback_level, 0);
  EXPECT_FALSE(cpu().fallback_active);
  cpu().frame_counter = 2001 * 120 - 1;
  // At 240120 the level rises to 1 and a roll of 0 is below it, so the fallback engages.
  tick(0);
  EXPECT_EQ(cpu().fallback_level, 1);
  EXPECT_TRUE(cpu().fallback_active);
}

TEST_F(CpuControllerTest, HandlersTickAndRecordAndDetachingRestoresTheBattleDefaults) {
  configure_cpu_controller(cpu(), kNoSpellWeights, 0, kEmptyChargeSlot, 0);
  cpu().think_interval = 1;
  p().input_source = kSourceCpu;
  p().recording = true;
  p().run_index = 0;
  p().run_last = 0;
  // Seeds the current run with bits the CPU won't press, so its first Down starts a new run.
  p().run_bits[0] = 0xFF;
  // Calling the handler twice ticks the controller twice: both polls press Down, giving one run at
  // index 1 with length 2.
  p().input_handlers[kSourceCpu](p());
  p().input_handlers[kSourceCpu](p());
  EXPECT_EQ(cpu().frame_counter, 2);
  EXPECT_EQ(p().run_last, 1);
  EXPECT_EQ(p().run_bits[1], kInputDown);
  EXPECT_EQ(p().run_lengths[1], 2);

  // While the CPU is attached, automatic charging goes through the CPU's handler.
  EXPECT_EQ(p().auto_charge_handler, cpu_charge_automatically);
  detach_cpu_controller(p());
  EXPECT_EQ(p().cpu, nullptr);
  EXPECT_EQ(p().input_handlers[kSourceCpu], read_input_cpu);
  EXPECT_EQ(p().auto_charge_handler, nullptr);
  // Reattaching links the controller back to this player and this game.
  attach_cpu_controller(p(), &game);
  EXPECT_EQ(p().cpu->player, &p());
  EXPECT_EQ(p().cpu->game, &game);
}

}  // namespace
