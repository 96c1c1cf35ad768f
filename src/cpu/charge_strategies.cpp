/*
 * Holds the free-card running test that the charge routines share, and the to-max routine, which
 * presses Spell on each poll and leaves it out only at the affordable top level.
 */
#include "cpu/charge_strategies.h"

#include "battle/player.h"
#include "battle/spells/spell_slot.h"
#include "cpu/cpu_controller.h"

namespace {

bool kind_running_on(const Player* target, int32_t kind) {
  // A missing opponent or effect list counts as nothing running, and the scan stops at
  // kEffectListSize even when effect_count is larger.
  if (target == nullptr || target->effect_list == nullptr) return false;
  for (int32_t i = 0; i < target->effect_count && i < kEffectListSize; ++i)
    if (target->effect_list[i].kind == kind) return true;
  return false;
}

}  // namespace

bool cpu_zero_cost_card_running(const Player& player, int32_t slot) {
  if (slot < 0 || slot >= kCpuSpellSlots || player.spell_slots == nullptr) return false;
  const SpellSlot& card = player.spell_slots[slot];
  return card.cost == 0 && kind_running_on(player.others[0], card.kind);
}

void cpu_charge_00_to_max(CpuController& cpu) {
  const Player& player = *cpu.player;
  const int32_t affordable = player.affordable_slots;
  const bool at_top = player.charge_level == affordable && affordable > 0;
  if (at_top && !cpu_zero_cost_card_running(player, affordable - 1)) return;
  cpu_press(cpu, kInputSpell);
}
