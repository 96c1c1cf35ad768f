/*
 * Looks up how the CPU opponent plays for a story or arcade stage and difficulty, and applies it
 * to a CpuController. configure_cpu_for_stage takes the placement slot, fallback level and think
 * interval from the stage cell. A separate weight-row cell, usually chosen by
 * cpu_lunatic_weight_row, can supply the spell weights and charge slot. Every lookup goes through
 * cpu_opponent_cell, so indices outside the tables read a value-initialized cell instead of going
 * out of bounds.
 */
#include "cpu/cpu_opponent_tables.h"

#include "battle/player.h"

namespace {

// Rows of the base edition: it has no Lunatic rows 11 to 13.
constexpr int32_t kBaseEditionRows = 11;

// By stage row, then Easy, Normal, Hard, Lunatic: placement slot, charge slot,
// think interval, fallback level, spell weights 0..3. Row 0 is never played.
constexpr CpuOpponentCell kCpuOpponentTables[kCpuTableRows][kCpuTableDifficulties] = {
    {{}, {}, {}, {}},
    {{0, 0, 5, 250, {0, 0, 0, 0}},
     {19, 0, 20, 50, {0, 0, 0, 0}},
     {21, 12, 5, -2000, {10, 10, 10, 100}},
     {31, 8, 2, -2000, {0, 0, 0, 1000}}},
    {{1, 0, 5, 100, {0, 0, 0, 0}},
     {26, 2, 5, 50, {0, 0, 0, 0}},
     {6, 12, 5, -50, {10, 10, 10, 100}},
     {27, 3, 5, -2000, {0, 0, 0, 0}}},
    {{2, 0, 5, 100, {0, 0, 0, 0}},
     {3, 0, 5, 50, {0, 0, 0, 0}},
     {6, 13, 5, -50, {20, 20, 5, 50}},
     {6, 8, 5, -2000, {0, 0, 0, 50}}},
    {{25, 0, 5, 100, {0, 0, 0, 0}},
     {27, 0, 5, 50, {0, 0, 0, 0}},
     {11, 12, 5, -100, {20, 20, 5, 100}},
     {16, 8, 5, -2000, {0, 0, 0, 5}}},
    {{26, 2, 5, 100, {0, 0, 0, 0}},
     {3, 7, 5, 50, {0, 0, 0, 0}},
     {6, 12, 5, -100, {20, 20, 5, 100}},
     {17, 2, 5, -2000, {0, 0, 0, 0}}},
    {{11, 8, 5, 75, {10, 5, 10, 5}},
     {11, 4, 5, 0, {0, 0, 0, 0}},
     {11, 12, 5, -100, {50, 0, 0, 1000}},
     {14, 8, 5, -2000, {50, 0, 0, 1000}}},
    {{4, 3, 5, -2000, {0, 0, 0, 0}},
     {6, 8, 5, -50, {0, 0, 0, 100}},
     {13, 1, 10, -300, {50, 0, 0, 0}},
     {7, 10, 5, -2000, {0, 5, 0, 0}}},
    {{6, 8, 5, 0, {0, 10, 5, 10}},
     {6, 8, 10, -2000, {0, 10, 0, 5}},
     {7, 9, 5, -2000, {50, 3, 50, 0}},
     {15, 9, 5, -2000, {50, 0, 0, 0}}},
    {{20, 2, 5, 0, {0, 0, 0, 0}},
     {20, 10, 5, -2000, {0, 100, 0, 0}},
     {13, 12, 5, -2000, {10, 100, 0, 100}},
     {14, 13, 5, -2000, {0, 50, 0, 50}}},
    // Lunatic rows that only lend their charge slot and weights.
    {{}, {}, {}, {16, 13, 5, -200, {5, 5, 5, 5}}},
    {{}, {}, {}, {16, 13, 5, -200, {5, 5, 5, 5}}},
    {{}, {}, {}, {16, 13, 5, -200, {5, 5, 5, 5}}},
    {{}, {}, {}, {16, 13, 5, -200, {5, 5, 5, 5}}},
};

// Returned by reference for any out-of-range lookup, so it must outlive every caller; hence a
// namespace-scope constant.
constexpr CpuOpponentCell kNoCell{};

}  // namespace

const CpuOpponentCell& cpu_opponent_cell(int32_t stage, int32_t difficulty) {
  if (stage < 0 || stage >= kCpuTableRows || difficulty < 0 || difficulty >= kCpuTableDifficulties) return kNoCell;
  return kCpuOpponentTables[stage][difficulty];
}

void configure_cpu_for_stage(CpuController& cpu, int32_t stage, int32_t difficulty, int32_t weight_row) {
  const CpuOpponentCell& cell = cpu_opponent_cell(stage, difficulty);
  const bool weighted = weight_row != kNoWeightRow;
  // With kNoWeightRow both references name the stage cell, so the charge slot is the stage's own
  // and kNoSpellWeights is passed in place of cell weights.
  const CpuOpponentCell& source = weighted ? cpu_opponent_cell(weight_row, difficulty) : cell;
  configure_cpu_controller(cpu, weighted ? source.weights : kNoSpellWeights, cell.placement_slot, source.charge_slot,
                           cell.fallback_level);
  // Assigned after configure_cpu_controller, so the table's interval is the value the controller
  // ends up with.
  cpu.think_interval = cell.think_interval;
}

int32_t cpu_lunatic_weight_row(const Edition& edition, int32_t beaten_position, int32_t next_position) {
  // The full edition uses next_position and has rows up to 13; the base edition uses
  // beaten_position and stops at row 10.
  const int32_t position = edition.full() ? next_position : beaten_position;
  const int32_t rows = edition.full() ? kCpuTableRows : kBaseEditionRows;
  // Full edition, next_position 12: row 12. Base edition, beaten_position 11: not below 11, so
  // kLunaticWrapRow (10). Position 0 always gives 10.
  return position >= 1 && position < rows ? position : kLunaticWrapRow;
}

// Adds to the current interval, so retries accumulate: an interval of 5 becomes 8, then 11.
void slow_cpu_for_retry(CpuController& cpu) { cpu.think_interval += kRetryThinkDelay; }

void configure_demo_cpu(CpuController& cpu, int32_t charge_slot, int32_t placement_slot, int32_t think_interval) {
  constexpr int32_t kDemoFallbackLevel = 0;
  // Only the draws given by the caller shape the demo side; no table row is read.
  configure_cpu_controller(cpu, kNoSpellWeights, placement_slot, charge_slot, kDemoFallbackLevel);
  cpu.think_interval = think_interval;
}
