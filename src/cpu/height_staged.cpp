// Runs while the stack is low, sets of one number once it has grown, and any
// scoring row near the top. The stage moves by the height the routine of the
// frame leaves; the switch takes effect on the next think frame.
#include "cpu/height_staged.h"

#include "battle/player.h"
#include "cpu/cpu_controller.h"
#include "cpu/row_planners.h"
#include "cpu/steering.h"

namespace {

enum Stage : int32_t { kStageRuns = 0, kStageSets = 1, kStageClearing = 2 };

constexpr int32_t kSetsAboveHeight = 4;
constexpr int32_t kClearingAboveHeight = 9;
constexpr int32_t kSetsBelowHeight = 9;
constexpr int32_t kRunsBelowHeight = 4;

}  // namespace

void cpu_place_31_by_height(CpuController& cpu) {
  if (!cpu_think_frame(cpu)) return;
  const Player& player = *cpu.player;
  if (cpu.mode == kStageRuns) {
    cpu_plan_21_runs(cpu);
    if (player.scratch_height > kSetsAboveHeight) cpu.mode = kStageSets;
    return;
  }
  if (cpu.mode == kStageSets) {
    cpu_plan_12_sets(cpu);
    if (player.scratch_height > kClearingAboveHeight) cpu.mode = kStageClearing;
  } else {
    // The emergency routine keeps a drop request it could not act on.
    cpu_emergency_clear(cpu);
    if (player.scratch_height < kSetsBelowHeight) cpu.mode = kStageSets;
  }
  if (player.scratch_height < kRunsBelowHeight) cpu.mode = kStageRuns;
}
