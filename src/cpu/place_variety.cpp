#include "cpu/place_variety.h"

#include "battle/card.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "cpu/cpu_controller.h"
#include "cpu/placement_think.h"
#include "cpu/row_scan.h"
#include "cpu/steering.h"

namespace {

// Stack heights at which the variety rule changes its mind.
constexpr int32_t kOneNumberHeight = 4;  // from here a row of one number is taken
constexpr int32_t kTwoNumbersHeight = 7;  // above this two numbers are judged by gaps
constexpr int32_t kTwoNumbers = 2;
constexpr int32_t kGapsWithoutPairTest = 2;
// Slot 6 switches to its high phase above this height and back below
// kHeightPhaseLowStack with no chain running.
constexpr int32_t kHeightPhaseHighStack = 8;
constexpr int32_t kHeightPhaseLowStack = 6;
// Below this chain stock slot 6's high phase fills rows by pairs alone.
constexpr int32_t kVarietyChainStock = 6;
// Where the routines aim when no row takes the card.
constexpr int32_t kFallbackColumn = 0;

// Which empty cells stop their column from being allowed for the rows above.
enum class ColumnRule {
  FirstGapRow,  // those met until the first judged row, that row's included
  EveryGap,     // every one met
};

// How a judged row (one with an allowed gap) decides.
enum class RowJudge {
  Variety,
  PairFit,          // two or more gaps, or the pair test
  VarietyThenTake,  // the first judged row by the variety rule, later ones outright
};

struct VarietyScan {
  ColumnRule columns;
  RowJudge judge;
  int32_t fewest_gaps;  // rows with fewer gaps are passed over
  int32_t height;
  int32_t number;
};

struct VarietyResult {
  int32_t target = kNoTargetColumn;     // kNoTargetColumn when no row took the card
  bool top_row_offered = false;   // the last row scanned had an allowed gap
};

bool judge_takes(const VarietyScan& scan, const RowCensus& row, bool first_judged) {
  switch (scan.judge) {
    case RowJudge::PairFit:
      return row.gaps >= kGapsWithoutPairTest || pair_test(row, scan.number);
    case RowJudge::VarietyThenTake:
      if (!first_judged) return true;
      return variety_rule_takes(row, scan.height, scan.number);
    case RowJudge::Variety:
    default:
      return variety_rule_takes(row, scan.height, scan.number);
  }
}

VarietyResult scan_rows(const Player& player, const VarietyScan& scan) {
  bool allowed[kFieldColumns] = {true, true, true, true, true};
  bool judged_any = false;
  VarietyResult result;
  for (int32_t r = 0; r < kFieldRows; ++r) {
    const RowCensus row = census_scratch_row(player, r, allowed);
    result.top_row_offered = row.first_gap != kNoTargetColumn;
    const bool judged = result.top_row_offered && row.gaps >= scan.fewest_gaps;
    if (judged && judge_takes(scan, row, !judged_any)) {
      result.target = row.first_gap;
      return result;
    }
    if (scan.columns == ColumnRule::EveryGap || !judged_any)
      for (int32_t c = 0; c < kFieldColumns; ++c)
        if (row.empty[c]) allowed[c] = false;
    judged_any = judged_any || judged;
  }
  return result;
}

int32_t target_or_fallback(int32_t target) {
  return target == kNoTargetColumn || target >= kFieldColumns ? kFallbackColumn : target;
}

// Slots 9 and 10: past the right wall when the top row was judged and failed.
int32_t height_rules_target(const Player& player) {
  const VarietyResult result = scan_rows(
      player, {ColumnRule::FirstGapRow, RowJudge::VarietyThenTake, 1, player.scratch_height,
               first_falling_number(player)});
  if (result.target != kNoTargetColumn) return result.target;
  return result.top_row_offered ? kBeyondLastColumn : kFallbackColumn;
}

}  // namespace

bool variety_rule_takes(const RowCensus& row, int32_t height, int32_t number) {
  if (height >= kOneNumberHeight && row.distinct < kTwoNumbers) return true;
  if (row.distinct >= kTwoNumbers && (height > kTwoNumbersHeight || row.distinct != kTwoNumbers))
    return row.gaps >= kGapsWithoutPairTest || pair_test(row, number);
  return number >= 0 && number < kShownValues && row.counts[number] > 0;
}

void cpu_place_06_pair_height_modes(CpuController& cpu) {
  if (!begin_placement_think(cpu, PlacementHand::Anything)) return;
  const Player& player = *cpu.player;
  const int32_t height = player.scratch_height;
  VarietyScan scan{ColumnRule::FirstGapRow, RowJudge::Variety, 1, height, first_falling_number(player)};
  int32_t target;
  if (cpu.mode == kHeightPhaseLow) {
    // One-gap rows are passed over; their column drops out until a row is judged.
    scan.fewest_gaps = kGapsWithoutPairTest;
    target = scan_rows(player, scan).target;
    if (height > kHeightPhaseHighStack) cpu.mode = kHeightPhaseHigh;
  } else {
    if (height < kHeightPhaseLowStack && player.chain == 0) cpu.mode = kHeightPhaseLow;
    if (player.chain_stock < kVarietyChainStock) scan.judge = RowJudge::PairFit;
    target = scan_rows(player, scan).target;
  }
  steer_carefully(cpu, target_or_fallback(target));
}

void cpu_place_07_pair_cursor_b(CpuController& cpu) {
  if (!begin_placement_think(cpu, PlacementHand::SpawnCursor)) return;
  Player& player = *cpu.player;
  Card& head = player.queue[kQueueHead];
  const VarietyResult result = scan_rows(
      player, {ColumnRule::FirstGapRow, RowJudge::Variety, 1, player.scratch_height, head.shown_number});
  head.plan_column = target_or_fallback(result.target);
  cpu_steer_spawn_cursor(cpu);
}

void cpu_place_09_pair_height_rules(CpuController& cpu) {
  if (!begin_placement_think(cpu, PlacementHand::Anything)) return;
  // Only moves the card: never Down, never a drop.
  steer_plainly(cpu, height_rules_target(*cpu.player), false);
}

void cpu_place_10_pair_two_pass(CpuController& cpu) {
  if (!begin_placement_think(cpu, PlacementHand::FallingCard)) return;
  steer_carefully(cpu, height_rules_target(*cpu.player));
}

void cpu_place_11_pair_single_pass(CpuController& cpu) {
  if (!begin_placement_think(cpu, PlacementHand::Anything)) return;
  const Player& player = *cpu.player;
  const VarietyResult result = scan_rows(
      player, {ColumnRule::EveryGap, RowJudge::Variety, 1, player.scratch_height, first_falling_number(player)});
  steer_carefully(cpu, target_or_fallback(result.target));
}
