// Placement routines that judge a row by how many different numbers it holds
// and how high the stack stands (slots 6, 7, 9, 10 and 11). Each acts on
// think frames only.
#pragma once

#include <cstdint>

struct CpuController;
struct RowCensus;

// Phases of slot 6, kept in CpuController::mode.
enum HeightPhase : int {
  kHeightPhaseLow = 0,   // only rows with two or more gaps are judged
  kHeightPhaseHigh = 1,  // every row with an allowed gap is judged
};

// The variety rule for a row with an allowed gap, `height` being the scratch
// height and `number` the card's: a row of one number is taken once the
// stack is four high; a row of two numbers, while the stack is low, only
// with a card of one of them; any other row by its gaps and the pair test.
bool variety_rule_takes(const RowCensus& row, int32_t height, int32_t number);

void cpu_place_06_pair_height_modes(CpuController& cpu);
void cpu_place_07_pair_cursor_b(CpuController& cpu);
void cpu_place_09_pair_height_rules(CpuController& cpu);
void cpu_place_10_pair_two_pass(CpuController& cpu);
void cpu_place_11_pair_single_pass(CpuController& cpu);
