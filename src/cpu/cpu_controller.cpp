/*
 * Builds, configures, ticks and attaches the per-player CPU controller. Construction copies the
 * two fixed routine tables into the controller, and configuration resets its counters, desires and
 * slots for a match. Each tick runs only in the match scene: it clears the input byte, advances
 * the frame counter with its periodic rises, runs either the configured placement routine or the
 * fallback slot, then the charge routine, and adds Decide while a drop is requested. Attaching
 * allocates the controller and installs its handlers; detaching frees it and restores the battle's
 * defaults.
 */
#include "cpu/cpu_controller.h"

#include "battle/battle_context.h"
#include "battle/input.h"
#include "battle/input_recording.h"
#include "battle/player.h"
#include "cpu/charge_routines.h"
#include "cpu/charge_strategies.h"
#include "cpu/height_staged.h"
#include "cpu/place_pair_fit.h"
#include "cpu/place_variety.h"
#include "cpu/placement_gap.h"
#include "cpu/row_chasers.h"
#include "cpu/row_choosers.h"
#include "cpu/row_planners.h"

namespace {

// The think interval grows by one every kSlowerThinkingPolls polls: the CPU
// thinks less often as a long match goes on.
constexpr int32_t kSlowerThinkingPolls = 7200;
// Every 120 polls the fallback chance rises by one per mille up to kFallbackLevelCap; starting
// from 0 it reaches 750 after 90000 polls.
constexpr int32_t kFallbackRisePolls = 120;
// Every 60 polls the fallback state is rolled again against fallback_level.
constexpr int32_t kFallbackRerollPolls = 60;
// random_value (0..10000) becomes a per-mille roll.
constexpr int32_t kPerMille = 1000;

// Slots 23 and 30 hold no routine, and no configuration selects them.
constexpr CpuRoutine kCpuPlacementTable[kPlacementSlotCount] = {
    cpu_place_00_lowest_gap,  // 0 (also the fallback routine)
    cpu_place_01_pair_fit,
    cpu_place_02_stack_then_pair,
    cpu_place_03_relaxed_then_pair,
    cpu_place_04_pair_fit_cursor,
    cpu_place_05_cursor_then_pair,
    cpu_place_06_pair_height_modes,
    cpu_place_07_pair_cursor_b,
    cpu_place_08_pair_move_only,
    cpu_place_09_pair_height_rules,
    cpu_place_10_pair_two_pass,
    cpu_place_11_pair_single_pass,
    cpu_plan_12_sets,
    cpu_plan_13_sets_emergency,
    cpu_place_14_hand_builder,
    cpu_place_15_hand_builder_cursor,
    cpu_place_16_hand_builder_b,
    cpu_place_17_hand_builder_alt,
    cpu_place_18_straight,
    cpu_place_19_straight_b,
    cpu_place_20_straight_c,
    cpu_plan_21_runs,
    cpu_plan_22_runs_emergency,
    empty_routine,            // 23
    cpu_place_24_suit_pair,
    cpu_place_25_suit_pair_b,
    cpu_place_26_suit_pair_c,
    cpu_plan_27_suits,
    cpu_plan_28_suits_emergency,
    cpu_plan_29_suits_wild,
    empty_routine,            // 30
    cpu_place_31_by_height,
};

constexpr CpuRoutine kCpuChargeTable[kChargeSlotCount] = {
    cpu_charge_00_to_max,  // 0
    cpu_charge_01_level1,
    cpu_charge_02_level2,
    cpu_charge_03_level3,
    cpu_charge_04_level4,
    cpu_charge_05_max_over1,
    cpu_charge_06_max_over2,
    empty_routine,         // 7 never charges
    cpu_charge_08_desire_max,
    cpu_charge_09_desire_level1,
    cpu_charge_10_desire_level2,
    cpu_charge_11_desire_level3,
    cpu_charge_12_desire_level4,
    cpu_charge_13_desire_best,
};

bool in_match_scene(const CpuController& cpu) { return cpu.game != nullptr && cpu.game->in_scene(Scene::Match); }

bool multiple_of(int32_t value, int32_t step) { return value % step == 0; }

// An out-of-range slot yields null, so a bad configuration runs nothing instead of reading past
// the table.
CpuRoutine routine_of(const CpuRoutine* table, int32_t count, int32_t slot) {
  if (slot < 0 || slot >= count) return nullptr;
  return table[slot];
}

void run_routine(CpuController& cpu, const CpuRoutine* table, int32_t count, int32_t slot) {
  const CpuRoutine routine = routine_of(table, count, slot);
  if (routine != nullptr) routine(cpu);
}

// random_value % 1000 falls in 0..999; with fallback_level 250 the roll succeeds for residues
// 0..249, about one poll in four.
bool fallback_roll(const CpuController& cpu) { return cpu.player->random_value % kPerMille < cpu.fallback_level; }

// The input handler of a CPU side.
void read_input_cpu_controller(Player& player) {
  // The byte is recorded after the tick, so the recording holds what the routines produced on this
  // poll.
  if (player.cpu != nullptr) tick_cpu_controller(*player.cpu);
  record_input_bits(player);
}

}  // namespace

void construct_cpu_controller(CpuController& cpu) {
  // Value-initialising zeroes every field, including player and game, which attach_cpu_controller
  // fills in afterwards.
  cpu = CpuController{};
  for (int32_t slot = 0; slot < kPlacementSlotCount; ++slot) cpu.placement_table[slot] = kCpuPlacementTable[slot];
  for (int32_t slot = 0; slot < kChargeSlotCount; ++slot) cpu.charge_table[slot] = kCpuChargeTable[slot];
}

void configure_cpu_controller(CpuController& cpu, const int32_t* weights, int32_t placement_slot,
                              int32_t charge_slot, int32_t fallback_level) {
  constexpr int32_t kConfiguredThinkInterval = 2;
  cpu.frame_counter = 0;
  cpu.think_interval = kConfiguredThinkInterval;
  cpu.drop_request = false;
  cpu.trigger = false;
  cpu.fallback_level = fallback_level;
  cpu.placement_slot = placement_slot;
  cpu.charge_slot = charge_slot;
  cpu.mode = 0;
  for (int32_t k = 0; k < kCpuSpellSlots; ++k) cpu.desire[k] = 0;
  // Desires always restart at 0, but a null weights row leaves the previously held weights in
  // place.
  if (weights != kNoSpellWeights) {
    for (int32_t k = 0; k < kCpuSpellSlots; ++k) cpu.weight[k] = weights[k];
  }
}

void tick_cpu_controller(CpuController& cpu) {
  if (!in_match_scene(cpu)) return;
  Player& player = *cpu.player;
  // Cleared first so that routines only OR bits into a fresh byte; a pending drop's Decide is
  // added back at the end.
  player.input_bits = 0;
  cpu.frame_counter += 1;
  // frame_counter is incremented before the test, so the first rise comes at poll 7200, not at
  // poll 0.
  if (multiple_of(cpu.frame_counter, kSlowerThinkingPolls)) cpu.think_interval += 1;
  if (multiple_of(cpu.frame_counter, kFallbackRisePolls)) {
    cpu.fallback_level += 1;
    if (cpu.fallback_level > kFallbackLevelCap) cpu.fallback_level = kFallbackLevelCap;
  }
  // Computed once so that both branches below see the same re-roll decision.
  const bool reroll = multiple_of(cpu.frame_counter, kFallbackRerollPolls);
  if (!cpu.fallback_active) {
    run_routine(cpu, cpu.placement_table, kPlacementSlotCount, cpu.placement_slot);
    // Engaging rolls on the configured routine's turn; once engaged, every
    // re-roll may also let it go again.
    if (reroll && fallback_roll(cpu)) cpu.fallback_active = true;
  } else {
    // While engaged, a failed re-roll turns the fallback off, whereas a disengaged controller can
    // only be switched on by a successful roll.
    run_routine(cpu, cpu.placement_table, kPlacementSlotCount, kFallbackPlacementSlot);
    if (reroll) cpu.fallback_active = fallback_roll(cpu);
  }
  // The charge routine runs on every match poll, whichever placement slot ran and whether or not
  // it was a think frame.
  run_routine(cpu, cpu.charge_table, kChargeSlotCount, cpu.charge_slot);
  // drop_request persists across polls, so Decide stays held until a routine clears the request.
  if (cpu.drop_request) player.input_bits |= kInputDecide;
}

bool cpu_think_frame(const CpuController& cpu) {
  const int32_t interval = cpu.think_interval < 1 ? 1 : cpu.think_interval;
  return multiple_of(cpu.frame_counter, interval);
}

void cpu_press(CpuController& cpu, uint8_t bits) { cpu.player->input_bits |= bits; }

void cpu_request_drop(CpuController& cpu) { cpu.drop_request = true; }

void empty_routine(CpuController&) {}

void attach_cpu_controller(Player& player, CpuGame* game) {
  // Any earlier controller is freed first, so attaching twice does not leave the old one
  // allocated.
  detach_cpu_controller(player);
  CpuController* const cpu = new CpuController;
  construct_cpu_controller(*cpu);
  cpu->player = &player;
  cpu->game = game;
  player.cpu = cpu;
  player.input_handlers[kSourceCpu] = read_input_cpu_controller;
  player.auto_charge_handler = cpu_charge_automatically;
}

void detach_cpu_controller(Player& player) {
  // Deleting a null controller does nothing, so detaching a player without one only resets its
  // handlers.
  delete player.cpu;
  player.cpu = nullptr;
  player.input_handlers[kSourceCpu] = read_input_cpu;
  player.auto_charge_handler = nullptr;
}
