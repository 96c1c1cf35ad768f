#include "battle/spells/spell_gauge.h"

#include <cstdint>

#include "battle/assets.h"
#include "battle/battle_context.h"
#include "battle/player.h"
#include "battle/spells/spell_cast.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"

namespace {

// The overflow at the top level. The points go whether or not the ultimate
// got out: a cut-in still running, or an opponent's list with no room left,
// swallows it, and the overflow is not saved up for a later update.
void overflow_gauge(Player& player) {
  Player* const opponent = player.others[0];
  if (player.boss_rule) {
    if (opponent != nullptr) {
      opponent->time -= kBossOverflowTimeCut;
      if (opponent->time < 0) opponent->time = 0;
    }
    return;
  }
  SpellSlot& ultimate = player.spell_slots[kUltimateSlot];
  scale_ultimate_duration(ultimate, player.gauge_points, edition_of(player));
  ultimate.charge = 1;
  if (opponent != nullptr) force_cast_spell(*opponent, ultimate);
  player.bonus_flags[kOverflowBonusFlag] = 1;
}

void fill_levels(Player& player) {
  while (player.gauge_points >= gauge_level_points(player.gauge_level)) {
    if (player.gauge_level < kTopGaugeLevel) {
      player.gauge_points -= gauge_level_points(player.gauge_level);
      ++player.gauge_level;
      continue;
    }
    overflow_gauge(player);
    player.gauge_points = 0;
  }
}

void borrow_levels(Player& player) {
  while (player.gauge_points < 0 && player.gauge_level > 0) {
    --player.gauge_level;
    player.gauge_points += gauge_level_points(player.gauge_level);
  }
  if (player.gauge_points < 0) player.gauge_points = 0;
}

// The base edition moves one level per update and pays the next level's price
// on the way up, so its points may stay negative for a while.
void fill_levels_one_step(Player& player) {
  if (player.gauge_points < gauge_level_points(player.gauge_level)) return;
  if (player.gauge_level < kTopGaugeLevel) {
    ++player.gauge_level;
    player.gauge_points -= gauge_level_points(player.gauge_level);
    return;
  }
  overflow_gauge(player);
  player.gauge_points = -gauge_level_points(kTopGaugeLevel);
}

void step_affordable_slots(Player& player) {
  const SpellSlot* const slots = player.spell_slots;
  int32_t a = player.affordable_slots;
  if (a < kMaxAffordableSlots && slots[a].cost == 0) {
    ++a;
    player.level_label_timer = kLevelLabelFrames;
  }
  if (a < kMaxAffordableSlots && slots[a].cost <= player.gauge_level) {
    ++a;
    player.level_label_timer = kLevelLabelFrames;
    play_sound(*player.game, kSoundLevelUp);
  } else if (a > 0 && slots[a - 1].cost > player.gauge_level) {
    --a;
    player.level_label_timer = 0;
  }
  player.affordable_slots = a;
}

}  // namespace

void update_spell_gauge(Player& player) {
  if (edition_of(player).full()) {
    fill_levels(player);
    borrow_levels(player);
  } else {
    fill_levels_one_step(player);
  }
  step_affordable_slots(player);
}

void spend_gauge_levels(Player& player, int32_t levels) {
  // A level count above what the gauge holds would leave a negative level.
  if (levels > player.gauge_level) levels = player.gauge_level;
  if (levels <= 0) return;
  player.gauge_level -= levels;
  // Widened so that a large point count cannot overflow before the division;
  // the quotient is the same as the int32 one wherever that one is defined.
  const int64_t kept = static_cast<int64_t>(player.gauge_level + 2) * player.gauge_points * kGaugeStepPoints;
  player.gauge_points =
      static_cast<int32_t>(kept / (static_cast<int64_t>(player.gauge_level + levels + 2) * kGaugeStepPoints));
}

void assign_spell_loadout(Player& player) {
  const Edition& edition = edition_of(player);
  for (int32_t i = 0; i < kSpellSlotCount; ++i) {
    construct_spell_slot(player.spell_slots[i]);
    player.spell_slots[i].owner = &player;
  }
  if (!valid_character(edition, player.character)) return;
  const SpellLoadout& loadout = kSpellLoadouts[player.character];
  for (int32_t i = 0; i <= kUltimateSlot; ++i) set_spell_parameters(player.spell_slots[i], loadout.slots[i], edition);
  if (!edition.full()) return;
  for (int32_t i = 0; i < kExtraSlotCount; ++i) {
    if (loadout.extras[i] >= 0) set_spell_parameters(player.spell_slots[kFirstExtraSlot + i], loadout.extras[i], edition);
  }
}
