// How strong and how varied the CPU opponent of the story and arcade modes
// plays: per stage and difficulty, its placement and charge routines, how
// often it thinks, how early its fallback starts and how much it values each
// of its four spell cards; and the ways the scenes apply them.
#pragma once

#include <cstdint>

#include "cpu/cpu_controller.h"

struct Edition;

// Difficulties with table columns: Easy, Normal, Hard, Lunatic.
constexpr int32_t kCpuTableDifficulties = 4;
constexpr int32_t kCpuTableLunatic = 3;
// Stage rows 1..9; Lunatic rows 10..13 only lend the Lunatic arcade opponent
// their charge slot and weights, row 10 being the one for a series that has
// wrapped to the start of the unlock order.
constexpr int32_t kCpuTableRows = 14;
constexpr int32_t kLunaticWrapRow = 10;
// A weight row of none: the weights stay as they were and the charge slot is
// the stage cell's (the first arcade stage).
constexpr int32_t kNoWeightRow = -1;
// A retried stage lets the CPU think this many polls slower, each time again.
constexpr int32_t kRetryThinkDelay = 3;

struct CpuOpponentCell {
  int32_t placement_slot;
  int32_t charge_slot;
  int32_t think_interval;
  int32_t fallback_level;
  int32_t weights[kCpuSpellSlots];
};

// The cell of stage `stage` and difficulty `difficulty`; an all-zero cell for
// anything outside the tables.
const CpuOpponentCell& cpu_opponent_cell(int32_t stage, int32_t difficulty);

// Configures a CPU side from cell (stage, difficulty): its placement slot,
// fallback level and think interval; the weights and charge slot of cell
// (weight_row, difficulty), or with kNoWeightRow the weights kept and the
// charge slot of the stage cell.
void configure_cpu_for_stage(CpuController& cpu, int32_t stage, int32_t difficulty, int32_t weight_row);

// The weight row of the next Lunatic arcade opponent. The full edition follows
// the new opponent's place in the unlock order, the base edition the place of
// the opponent just beaten; place 0 (and anything outside the edition's rows)
// gives the wrap row.
int32_t cpu_lunatic_weight_row(const Edition& edition, int32_t beaten_position, int32_t next_position);

// A retry of a lost stage keeps everything the controller learned and only
// thinks more slowly.
void slow_cpu_for_retry(CpuController& cpu);

// An attract-demo side, from the title's draws: no weights, fallback level 0.
void configure_demo_cpu(CpuController& cpu, int32_t charge_slot, int32_t placement_slot, int32_t think_interval);
