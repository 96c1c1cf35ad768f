#include "cpu/place_pair_fit.h"

#include "battle/card.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "cpu/cpu_controller.h"
#include "cpu/placement_think.h"
#include "cpu/row_scan.h"
#include "cpu/scratch_field.h"
#include "cpu/steering.h"

namespace {

constexpr int32_t kPairFitGaps = 2;
constexpr int32_t kRelaxedGaps = 3;
// Slot 2 stacks columns 0..3 this many rows high before it fills rows.
constexpr int32_t kStackColumns = 4;
constexpr int32_t kStackRowsForPairFit = 8;
// Slot 3 relaxes until the deciding row is this high.
constexpr int32_t kRelaxedTopRow = 8;
// The pair-fit phases return to their first phase once the stack is below
// this height with no chain running.
constexpr int32_t kLowStack = 6;
// Slot 5 releases from the cursor until the lowest open row is this high,
// and goes back to it once fewer cards than this are falling.
constexpr int32_t kCursorTopRow = 5;
constexpr int32_t kFewFallingCards = 5;
// Slot 5 does not release over a column whose scratch cell here is taken.
constexpr int32_t kCursorBlockRow = 10;

// The leftmost empty cell among columns 0..columns-1 of the lowest scratch
// row that has one; `row` is that row (kFieldRows when there is none, the
// column then being `columns`).
struct LowestGap {
  int32_t column;
  int32_t row;
};
LowestGap lowest_scratch_gap(const Player& player, int32_t columns) {
  for (int32_t r = 0; r < kFieldRows; ++r)
    for (int32_t c = 0; c < columns; ++c)
      if (scratch_cell_empty(player, c, r)) return {c, r};
  return {columns, kFieldRows};
}

bool stack_low_and_calm(const Player& player) { return player.chain == 0 && player.scratch_height < kLowStack; }

}  // namespace

void cpu_place_01_pair_fit(CpuController& cpu) {
  if (!begin_placement_think(cpu, PlacementHand::FallingCard)) return;
  const Player& player = *cpu.player;
  steer_carefully(cpu, scan_pair_fit(player, kPairFitGaps, first_falling_number(player)).target);
}

void cpu_place_02_stack_then_pair(CpuController& cpu) {
  if (!begin_placement_think(cpu, PlacementHand::Anything)) return;
  const Player& player = *cpu.player;
  int32_t target;
  if (cpu.mode == kStackPhaseStack) {
    // Column 4 stays free while columns 0..3 grow.
    const LowestGap gap = lowest_scratch_gap(player, kStackColumns);
    target = gap.column;
    if (gap.row >= kStackRowsForPairFit) cpu.mode = kStackPhasePairFit;
  } else {
    target = scan_pair_fit(player, kPairFitGaps, first_falling_number(player)).target;
    if (stack_low_and_calm(player)) cpu.mode = kStackPhaseStack;
  }
  steer_carefully(cpu, target);
}

void cpu_place_03_relaxed_then_pair(CpuController& cpu) {
  if (!begin_placement_think(cpu, PlacementHand::Anything)) return;
  const Player& player = *cpu.player;
  const int32_t number = first_falling_number(player);
  int32_t target;
  if (cpu.mode == kRelaxedPhaseRelaxed) {
    const ScanResult scan = scan_pair_fit(player, kRelaxedGaps, number);
    target = scan.target;
    if (scan.row == kNoRow || scan.row >= kRelaxedTopRow) cpu.mode = kRelaxedPhasePairFit;
  } else {
    target = scan_pair_fit(player, kPairFitGaps, number).target;
    if (stack_low_and_calm(player)) cpu.mode = kRelaxedPhaseRelaxed;
  }
  steer_carefully(cpu, target);
}

void cpu_place_04_pair_fit_cursor(CpuController& cpu) {
  if (!begin_placement_think(cpu, PlacementHand::SpawnCursor)) return;
  Player& player = *cpu.player;
  Card& head = player.queue[kQueueHead];
  head.plan_column = scan_pair_fit(player, kPairFitGaps, head.shown_number).target;
  cpu_steer_spawn_cursor(cpu);
}

void cpu_place_05_cursor_then_pair(CpuController& cpu) {
  if (!cpu_think_frame(cpu)) return;
  Player& player = *cpu.player;
  cpu.drop_request = false;
  switch (cpu.mode) {
    case kCursorPhaseCursor: {
      build_scratch_field_with_falling(player);
      if (!cpu_cursor_in_hand(cpu)) return;
      const LowestGap gap = lowest_scratch_gap(player, kFieldColumns);
      // Decide releases the head at once, but never into a nearly full column.
      if (gap.column != player.queue[kQueueHead].spawn_column || !scratch_card_at(player, gap.column, kCursorBlockRow))
        cpu_release_head_at(cpu, gap.column);
      // A full scratch field counts as the highest open row.
      if (gap.row >= kCursorTopRow) cpu.mode = kCursorPhaseTakeControl;
      return;
    }
    case kCursorPhaseTakeControl:
      if (card_in_hand(cpu)) cpu.mode = kCursorPhasePairFit;
      return;
    default: {
      build_scratch_field(player);
      const int32_t target = scan_pair_fit(player, kPairFitGaps, first_falling_number(player)).target;
      if (player.falling_count < kFewFallingCards) cpu.mode = kCursorPhaseCursor;
      steer_plainly(cpu, target, true);
      return;
    }
  }
}

void cpu_place_08_pair_move_only(CpuController& cpu) {
  if (!begin_placement_think(cpu, PlacementHand::Anything)) return;
  const Player& player = *cpu.player;
  steer_plainly(cpu, scan_pair_fit(player, kPairFitGaps, first_falling_number(player)).target, false);
}
