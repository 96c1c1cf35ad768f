// A think frame of every placement routine, and every charge routine, on a
// crowded field touches no heap: all their working tables live on the stack.
// Counted at malloc level; this program replaces malloc and so is not built
// with the sanitizers.
#include <gtest/gtest.h>

#include "battle/player.h"
#include "battle/spells/spell_slot.h"
#include "cpu/cpu_controller.h"
#include "support/crowded_cpu_field.h"
#include "support/malloc_counter.h"
#include "support/temp_dir.h"
#include "shell/game_state.h"

namespace {

class CpuThinkAllocTest : public ::testing::Test {
 protected:
  CpuThinkAllocTest() { game.scene = game.scene_id(Scene::Match); }
  Player& p() { return game.players[0]; }
  CpuController& cpu() { return *p().cpu; }
  // Allocations of one think frame of the frame's routine on a crowded field.
  int64_t think_allocations(const cpu_support::RowRoutineFrame& frame, bool cursor_ready = false) {
    cpu_support::crowd_field_for_cpu(p());
    p().cursor_ready = cursor_ready;
    cpu().think_interval = 1;
    cpu().frame_counter = 0;
    cpu().mode = frame.mode;
    malloc_counter::Start();
    cpu().placement_table[frame.slot](cpu());
    return malloc_counter::Stop();
  }

  TempWorkDir dir;
  GameState game{kFullEdition};
};

TEST_F(CpuThinkAllocTest, AThinkFrameOfEveryRowRoutineAllocatesNothing) {
  for (const cpu_support::RowRoutineFrame& frame : cpu_support::kRowRoutineFrames)
    EXPECT_EQ(think_allocations(frame), 0) << "slot " << frame.slot << ", mode " << frame.mode;
}

// The gap, pair-fit and number-variety routines in each of their phases, with
// the queue head both held back and ready to go.
TEST_F(CpuThinkAllocTest, AThinkFrameOfEveryGapAndVarietyRoutineAllocatesNothing) {
  const cpu_support::RowRoutineFrame frames[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0},
                                                 {5, 0}, {5, 1}, {5, 2}, {6, 0}, {6, 1}, {7, 0}, {8, 0},
                                                 {9, 0}, {10, 0}, {11, 0}};
  for (const cpu_support::RowRoutineFrame& frame : frames)
    for (const bool cursor_ready : {false, true})
      EXPECT_EQ(think_allocations(frame, cursor_ready), 0)
          << "slot " << frame.slot << ", mode " << frame.mode << ", cursor ready " << cursor_ready;
}

// Every charge routine, the desire routines rating cards that call every
// evaluator on both fields.
TEST_F(CpuThinkAllocTest, EveryChargeRoutineAllocatesNothing) {
  constexpr int32_t kEvaluatingKinds[kCpuSpellSlots] = {5, 10, 18, 17};
  for (int32_t k = 0; k < 2; ++k) cpu_support::crowd_field_for_cpu(game.players[k]);
  for (int32_t s = 0; s < kCpuSpellSlots; ++s) {
    p().spell_slots[s].owner = &p();
    p().spell_slots[s].kind = kEvaluatingKinds[s];
    p().spell_slots[s].cost = s + 1;
    cpu().weight[s] = 10;
  }
  p().affordable_slots = kCpuSpellSlots;
  for (int32_t slot = 0; slot < kChargeSlotCount; ++slot) {
    for (const int32_t level : {0, kCpuSpellSlots}) {
      p().charge_level = level;
      malloc_counter::Start();
      cpu().charge_table[slot](cpu());
      EXPECT_EQ(malloc_counter::Stop(), 0) << "charge slot " << slot << ", level " << level;
    }
  }
}

}  // namespace
