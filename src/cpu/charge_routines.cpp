#include "cpu/charge_routines.h"

#include <algorithm>
#include <iterator>

#include "battle/input.h"
#include "battle/player.h"
#include "battle/spells/spell_slot.h"
#include "cpu/charge_strategies.h"
#include "cpu/cpu_controller.h"
#include "cpu/spell_rating.h"

namespace {

// Holding Spell keeps charging; leaving it out releases the charge.
void hold_spell(Player& player, bool hold) {
  if (hold) {
    player.input_bits |= kInputSpell;
  } else {
    player.input_bits &= static_cast<uint8_t>(~kInputSpell);
  }
}

// The card a release at `level` (1..4) would cast is free and its kind
// already runs on the opponent.
bool card_running(const Player& player, int32_t level) { return cpu_zero_cost_card_running(player, level - 1); }

bool chargeable_level(int32_t level) { return level >= 1 && level <= kCpuSpellSlots; }

// Releases once the charge has reached every affordable level and that is at
// least `lowest`, unless a free card's kind is already running on the
// opponent; holds in every other case.
void release_at_affordable(CpuController& cpu, int32_t lowest) {
  Player& player = *cpu.player;
  const int32_t level = player.charge_level;
  const bool ready = level == player.affordable_slots && level >= lowest && chargeable_level(level);
  hold_spell(player, !ready || card_running(player, level));
}

// Releases at `level`; a free card already running on the opponent is not
// even charged.
void release_at_level(CpuController& cpu, int32_t level) {
  Player& player = *cpu.player;
  hold_spell(player, !card_running(player, level) && player.charge_level != level);
}

// Watches desire[level - 1] until it is full (the watching poll sends no
// Spell bit), then charges to `level` and releases there, emptying it.
void release_at_level_when_desired(CpuController& cpu, int32_t level) {
  update_cpu_charge_desires(cpu);
  Player& player = *cpu.player;
  int32_t& desire = cpu.desire[level - 1];
  if (!cpu.trigger) {
    if (desire == kDesireFull) cpu.trigger = true;
    hold_spell(player, false);
    return;
  }
  // A free card already running on the opponent waits without charging.
  if (card_running(player, level)) {
    hold_spell(player, false);
    return;
  }
  const bool release = player.charge_level == level;
  if (release) {
    desire = 0;
    cpu.trigger = false;
  }
  hold_spell(player, !release);
}

}  // namespace

void update_cpu_charge_desires(CpuController& cpu) {
  const Player& player = *cpu.player;
  for (int32_t k = 0; k < kCpuSpellSlots; ++k) {
    const int64_t grown = int64_t{cpu.desire[k]} + cpu_rate_spell(player.spell_slots[k]) * cpu.weight[k];
    cpu.desire[k] = static_cast<int32_t>(std::clamp<int64_t>(grown, 0, kDesireFull));
  }
}

void cpu_charge_01_level1(CpuController& cpu) { release_at_level(cpu, 1); }
void cpu_charge_02_level2(CpuController& cpu) { release_at_level(cpu, 2); }
void cpu_charge_03_level3(CpuController& cpu) { release_at_level(cpu, 3); }
void cpu_charge_04_level4(CpuController& cpu) { release_at_level(cpu, 4); }
void cpu_charge_05_max_over1(CpuController& cpu) { release_at_affordable(cpu, 2); }
void cpu_charge_06_max_over2(CpuController& cpu) { release_at_affordable(cpu, 3); }

void cpu_charge_08_desire_max(CpuController& cpu) {
  update_cpu_charge_desires(cpu);
  Player& player = *cpu.player;
  const int32_t level = player.charge_level;
  if (level != player.affordable_slots || !chargeable_level(level) ||
      card_running(player, level) || cpu.desire[level - 1] != kDesireFull) {
    hold_spell(player, true);
    return;
  }
  cpu.desire[level - 1] = 0;
  cpu.trigger = true;
  hold_spell(player, false);
}

void cpu_charge_09_desire_level1(CpuController& cpu) { release_at_level_when_desired(cpu, 1); }
void cpu_charge_10_desire_level2(CpuController& cpu) { release_at_level_when_desired(cpu, 2); }
void cpu_charge_11_desire_level3(CpuController& cpu) { release_at_level_when_desired(cpu, 3); }
void cpu_charge_12_desire_level4(CpuController& cpu) { release_at_level_when_desired(cpu, 4); }

void cpu_charge_13_desire_best(CpuController& cpu) {
  update_cpu_charge_desires(cpu);
  Player& player = *cpu.player;
  if (!cpu.trigger) {
    // The highest affordable level whose desire is full: desires never pass
    // kDesireFull, so a later full one always wins.
    cpu.chosen_level = 0;
    int32_t best = kDesireFull;
    const int32_t affordable = std::min(player.affordable_slots, kCpuSpellSlots);
    for (int32_t level = 1; level <= affordable; ++level) {
      if (cpu.desire[level - 1] >= best) {
        best = cpu.desire[level - 1];
        cpu.chosen_level = level;
        cpu.trigger = true;
      }
    }
    hold_spell(player, false);
    return;
  }
  const int32_t level = cpu.chosen_level;
  const bool release = player.charge_level == level && chargeable_level(level) &&
                       !card_running(player, level);
  if (release) {
    cpu.desire[level - 1] = 0;
    cpu.trigger = false;
  }
  hold_spell(player, !release);
}

void cpu_charge_automatically(Player& player) {
  CpuController* const cpu = player.cpu;
  if (cpu == nullptr) return;
  if (player.character >= 0 && player.character < kAutoChargeWeightedCharacters) {
    const int32_t(&weights)[kCpuSpellSlots] = kAutoChargeSpellWeights[player.character];
    std::copy(std::begin(weights), std::end(weights), cpu->weight);
  }
  cpu_charge_08_desire_max(*cpu);
}
