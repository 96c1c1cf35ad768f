// Casting: the normal cast from a charged card slot, the forced cast of the
// gauge-overflow ultimate and the boss cards, merging into a running effect of
// the same kind, the cut-in freeze; and the player update's spell steps.
#pragma once

#include <cstdint>

struct Player;
struct SpellSlot;

// Updates the match stands still after a cast that starts a new effect.
constexpr int32_t kCutInFreezeFrames = 60;

// How an effect went into a list.
enum class SpellInsertion {
  Merged,    // a running entry of the same kind took the stack and the duration
  Appended,  // a new entry, with its cut-in and the freeze
  Refused,   // the list is full: nothing changed
};

// The normal cast: the caster is the slot's owner. Refused during the freeze,
// without the gauge level to pay, with the card not fully charged, or when a
// list that would need a new entry is full. True when the cast took place.
bool cast_spell_card(Player& opponent, SpellSlot& slot);
// The forced cast into the target's list, without cost or checks beyond the
// freeze and the room in the list. True when it took place.
bool force_cast_spell(Player& target, SpellSlot& slot);

// Spell charging while the Spell bit is held and the cast on its release.
// Called once per player update after the quick spell; does nothing under the
// boss rule.
void step_spell_charge(Player& player);
// The quick spell of card slot 5 when Cancel is held with a gauge level to pay.
void cast_quick_spell_on_cancel(Player& player);
// The defeat test's last resort: a quick spell of four times the stored
// duration for a low handicap with a gauge level to pay. True when it applied
// (whether or not the list had room); the defeat test then reports no defeat.
bool cast_emergency_quick_spell(Player& player);
