// A think frame of every row routine on a crowded field touches no heap: all
// their working tables live on the stack. Counted at malloc level; this
// program replaces malloc and so is not built with the sanitizers.
#include <gtest/gtest.h>

#include "battle/player.h"
#include "cpu/cpu_controller.h"
#include "support/crowded_cpu_field.h"
#include "support/malloc_counter.h"
#include "support/temp_dir.h"
#include "shell/game_state.h"

namespace {

TEST(CpuThinkAllocTest, AThinkFrameOfEveryRowRoutineAllocatesNothing) {
  TempWorkDir dir;
  GameState game(kFullEdition);
  game.scene = game.scene_id(Scene::Match);
  Player& p = game.players[0];
  CpuController& cpu = *p.cpu;
  for (const cpu_support::RowRoutineFrame& frame : cpu_support::kRowRoutineFrames) {
    cpu_support::crowd_field_for_cpu(p);
    cpu.think_interval = 1;
    cpu.frame_counter = 0;
    cpu.mode = frame.mode;
    malloc_counter::Start();
    cpu.placement_table[frame.slot](cpu);
    EXPECT_EQ(malloc_counter::Stop(), 0) << "slot " << frame.slot << ", mode " << frame.mode;
  }
}

}  // namespace
