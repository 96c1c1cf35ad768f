/*
 * Creates, clears and releases a player's card slots and effect list; allocate_spell_arrays must
 * run before anything reads the arrays, and reset_effect_list reuses entries in place.
 */
#include "battle/spells/spell_slot.h"

#include "battle/player.h"

void construct_spell_slot(SpellSlot& slot) {
  slot = SpellSlot{};
  slot.charge_need = 1;
}

void allocate_spell_arrays(Player& player) {
  player.spell_slots = new SpellSlot[kSpellSlotCount];
  // Card slots get no owner here; assign_spell_loadout writes it when it fills the cards.
  for (int32_t i = 0; i < kSpellSlotCount; ++i) construct_spell_slot(player.spell_slots[i]);
  player.effect_list = new SpellSlot[kEffectListSize];
  reset_effect_list(player);
}

void free_spell_arrays(Player& player) {
  delete[] player.spell_slots;
  player.spell_slots = nullptr;
  delete[] player.effect_list;
  player.effect_list = nullptr;
  player.effect_count = 0;
}

void reset_effect_list(Player& player) {
  for (int32_t i = 0; i < kEffectListSize; ++i) {
    construct_spell_slot(player.effect_list[i]);
    player.effect_list[i].owner = &player;
  }
  player.effect_count = 0;
}
