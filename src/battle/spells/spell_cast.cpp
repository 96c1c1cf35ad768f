/*
 * Casts spell cards into effect lists. step_spell_charge fills card slots one after another while
 * Spell is held and, on release, casts the last fully charged slot at the opponent; the
 * quick-spell paths first multiply the quick slot's stored duration and then cast. Normal and
 * forced casts both go through insert_spell_effect, which merges into a running entry of the same
 * kind or appends a new one and starts the cut-in. The cut-in sets the match's cut_in_freeze, and
 * every cast is refused while it is above zero.
 */
#include "battle/spells/spell_cast.h"

#include "battle/assets.h"
#include "battle/battle_context.h"
#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"
#include "battle/visual_effect.h"

namespace {

// Past this a stored duration changes nothing any more (an effect's timer is
// held below it after its first step), so repeated doubling stops here rather
// than running out of the int32 range.
constexpr int32_t kStoredDurationCap = 60000;
constexpr int32_t kQuickSpellDurationFactor = 2;
constexpr int32_t kQuickSpellOverflowFactor = 4;
constexpr int32_t kEmergencyQuickSpellFactor = 4;
constexpr int32_t kEmergencyHandicapMax = 1;
constexpr int32_t kQuickSpellBonusFlag = 11;
constexpr int32_t kChargeBonusFlag = 12;

int32_t multiplied_duration(int32_t frames, int32_t factor) {
  // Checking against cap / factor before multiplying keeps the product in range: with factor 4 the
  // limit is 15000, so 14999 becomes 59996 and 15000 or more returns 60000.
  if (frames >= kStoredDurationCap / factor) return kStoredDurationCap;
  return frames * factor;
}

// A running entry of the same kind needs no new slot because the cast merges into it, so a full
// list only refuses new kinds.
bool has_room_for(Player& list_owner, int32_t kind) {
  return running_spell_effect(list_owner, kind) != nullptr || list_owner.effect_count < kEffectListSize;
}

void start_cut_in(const Player& caster, int32_t kind) {
  const int32_t cut_in = caster.side == 0 ? kEffectCutInLeft : kEffectCutInRight;
  start_visual_effect(*caster.game, cut_in, caster.side, caster.character, kind);
  caster.game->cut_in_freeze = kCutInFreezeFrames;
}

// Shared by both casts; the caller has made sure the list has room.
SpellInsertion insert_spell_effect(Player& list_owner, const SpellSlot& slot, const Player& caster, bool forced) {
  // A merge adds a stack and the new duration but starts no cut-in, so it brings no freeze.
  if (SpellSlot* const running = running_spell_effect(list_owner, slot.kind)) {
    ++running->stacks;
    running->frames_left += slot.frames_left;
    return SpellInsertion::Merged;
  }
  if (list_owner.effect_count >= kEffectListSize) return SpellInsertion::Refused;
  SpellSlot& entry = list_owner.effect_list[list_owner.effect_count++];
  entry.cost = slot.cost;
  entry.charge_need = slot.charge_need;
  entry.charge = slot.charge;
  entry.is_ultimate = slot.is_ultimate;
  entry.target = slot.target;
  entry.kind = slot.kind;
  entry.frames_left = slot.frames_left;
  entry.age = -1;
  // A forced cast carries the slot's own stack count; a normal cast starts at one stack and keeps
  // the caster's side in scratch_x.
  entry.stacks = forced ? slot.stacks : 1;
  entry.scratch_x = forced ? 0 : caster.side;
  entry.scratch_y = 0;
  start_cut_in(caster, slot.kind);
  return SpellInsertion::Appended;
}

bool freeze_running(const Player& player) { return player.game->cut_in_freeze > 0; }

}  // namespace

bool cast_spell_card(Player& opponent, SpellSlot& slot) {
  Player* const caster = slot.owner;
  if (caster == nullptr || freeze_running(*caster)) return false;
  if (caster->gauge_level < slot.cost || slot.charge < slot.charge_need) return false;
  const bool to_opponent = slot.target == kTargetOpponent || slot.target == kTargetBoth;
  const bool to_caster = slot.target == kTargetCaster || slot.target == kTargetBoth;
  // Both lists are checked before either is written, so a cast on both players never lands on only
  // one of them; the insert results below can then be ignored.
  if ((to_opponent && !has_room_for(opponent, slot.kind)) || (to_caster && !has_room_for(*caster, slot.kind))) {
    return false;
  }
  play_sound(*caster->game, kSoundSpell);
  if (to_opponent) insert_spell_effect(opponent, slot, *caster, false);
  if (to_caster) insert_spell_effect(*caster, slot, *caster, false);
  spend_gauge_levels(*caster, slot.cost);
  slot.charge = 0;
  return true;
}

bool force_cast_spell(Player& target, SpellSlot& slot) {
  Player* const caster = slot.owner;
  if (caster == nullptr || freeze_running(*caster)) return false;
  if (!has_room_for(target, slot.kind)) return false;
  // Raised before the insert, so a new entry from a forced cast takes the raised count.
  ++slot.stacks;
  play_sound(*caster->game, kSoundSpell);
  caster->own_spell_running = true;
  insert_spell_effect(target, slot, *caster, true);
  slot.charge = 0;
  // That ultimate spawns the victim's cards itself while it runs.
  if (slot.kind == spell_kind(kFamilyHollin, kUltimateCard) && caster->others[0] != nullptr) {
    caster->others[0]->spawning_enabled = false;
  }
  return true;
}

void step_spell_charge(Player& player) {
  if (player.boss_rule) return;
  if (player.input_bits & kInputSpell) {
    // charge_level is the index of the slot being charged. When its charge reaches charge_need,
    // the level moves on, so holding longer charges the next slot, which needs its own cost (at
    // least 1) in gauge.
    if (player.charge_level >= kMaxAffordableSlots) return;
    SpellSlot& slot = player.spell_slots[player.charge_level];
    const int32_t level_needed = slot.cost > 0 ? slot.cost : 1;
    if (player.gauge_level < level_needed) return;
    ++slot.charge;
    if (slot.charge >= slot.charge_need) {
      play_sound(*player.game, kSoundCharged);
      ++player.charge_level;
    }
    return;
  }
  if (player.charge_level > 0 && player.others[0] != nullptr) {
    // Casts the last fully charged slot, then marks the bonus flag for that level: level 2 sets
    // flag 14 after flag 12 is cleared.
    cast_spell_card(*player.others[0], player.spell_slots[player.charge_level - 1]);
    player.bonus_flags[kChargeBonusFlag] = 0;
    player.bonus_flags[kChargeBonusFlag + player.charge_level] = 1;
  }
  // Runs on every release, so partial charge is lost even when nothing was cast.
  for (int32_t i = 0; i < kOrdinarySlotCount; ++i) player.spell_slots[i].charge = 0;
  player.charge_level = 0;
}

void cast_quick_spell_on_cancel(Player& player) {
  if (!(player.input_bits & kInputCancel) || player.gauge_level <= 0 || player.scripted_board) return;
  if (player.others[0] == nullptr) return;
  SpellSlot& quick = player.spell_slots[kQuickSpellSlot];
  quick.charge = 1;
  if (!player.boss_rule) {
    // The stored duration is multiplied in place, so it grows with each cast until the cap; under
    // the boss rule it stays as stored.
    const int32_t factor = player.overflow_frames != 0 ? kQuickSpellOverflowFactor : kQuickSpellDurationFactor;
    quick.frames_left = multiplied_duration(quick.frames_left, factor);
  }
  cast_spell_card(*player.others[0], quick);
  player.bonus_flags[kQuickSpellBonusFlag] = 0;
}

bool cast_emergency_quick_spell(Player& player) {
  if (player.handicap > kEmergencyHandicapMax || player.gauge_level < 1) return false;
  SpellSlot& quick = player.spell_slots[kQuickSpellSlot];
  quick.charge = 1;
  quick.frames_left = multiplied_duration(quick.frames_left, kEmergencyQuickSpellFactor);
  // Returns true and clears overflow even without an opponent to cast at.
  if (player.others[0] != nullptr) cast_spell_card(*player.others[0], quick);
  player.overflow_frames = 0;
  return true;
}
