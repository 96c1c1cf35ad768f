/*
 * Runs each entry of a player's spell-effect list once per update. The timer counts down and the
 * age counts up. When the timer runs out, run_expiry_action undoes whatever the kind left set;
 * otherwise run_frame_action passes the entry to the group steppers in turn. step_spell_effects
 * walks the list and removes ended entries through remove_spell_effect, which shifts the later
 * entries forward and rebuilds the vacated slot with its owner pointer. The forced-expiry calls
 * reuse the same path by zeroing the timer first. The remaining functions are card and field
 * helpers that the kind groups share: clearing, restoring shown faces, making garbage, blockers
 * and dolls, spawning from a queue, bursts and sparks.
 */
#include "battle/spells/spell_effects.h"

#include "battle/spells/spell_families.h"

#include "battle/assets.h"
#include "battle/attacks.h"
#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/field.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/spells/boss_cards.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"

namespace {

// is_frozen_garbage tests the garbage suit together with this variant, so shatter_frozen_garbage
// leaves garbage of any other variant in place.
constexpr int32_t kFrozenGarbageVariant = 8;
constexpr int32_t kSpawnFallOffset = 42;
constexpr int32_t kSparkColumn = 2;
constexpr int32_t kSparkRow = 6;
constexpr int32_t kTimePerMinute = 7200;

// Visits every cell column by column, rows in increasing order within a column, and passes the
// cell by reference so the action can change it in place.
template <typename Action>
void for_each_field_card(Player& player, Action action) {
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    for (int32_t r = 0; r < kFieldRows; ++r) action(player.field[c][r]);
  }
}

void set_spawning(const SpellSlot& entry) { effect_owner(entry).spawning_enabled = true; }

// The duel settles up: both gauges as sparks, the victim's gauge emptied.
void settle_duel(const SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  Player& opponent = effect_opponent(entry);
  // Example: owner.time 15000 gives factor 3. With opponent gauge 2 and owner gauge 4, the
  // opponent sends 2*3 = 6 sparks and the owner sends (4+1)*3 = 15, because the owner's level is
  // strictly higher. Equal levels get no extra spark.
  const int32_t factor = owner.time / kTimePerMinute + 1;
  launch_attack_sparks(opponent, opponent.gauge_level * factor);
  const int32_t owner_sparks = owner.gauge_level + (opponent.gauge_level < owner.gauge_level ? 1 : 0);
  launch_attack_sparks(owner, owner_sparks * factor);
  // The zeroing must follow the spark counts, because both counts read opponent.gauge_level first.
  opponent.gauge_level = 0;
  opponent.gauge_points = 0;
  opponent.charge_level = 0;
  for (int32_t i = 0; i < kOrdinarySlotCount; ++i) opponent.spell_slots[i].charge = 0;
}

// The stored attack goes out as a stream of the caster's sparks.
void launch_stored_attack(const SpellSlot& entry) {
  Player& opponent = effect_opponent(entry);
  // Whole time steps times rows cleared, both read from the opponent: opponent time below 7200
  // gives a length of 0 whatever the rows.
  const int32_t length = (opponent.time / kTimePerMinute) * opponent.rows_cleared;
  start_visual_effect(*opponent.game, kEffectSparkStream, opponent.side, length, 0);
}

void halt_beam_sound(const SpellSlot& entry) {
  const Player& owner = effect_owner(entry);
  // Halts the beam sound that field_beam keeps restarting every frame while kind 12 runs.
  HaltSound(owner.game->se_handles[kSoundBeam]);
}

// Drops the opponent's running flag, then resets shown faces to the real ones, first on the
// falling cards and then on the whole field.
void end_flicker(const SpellSlot& entry) {
  last_spell_off(entry);
  restore_falling_cards(effect_owner(entry));
  restore_field(effect_owner(entry));
}

void end_dolls(const SpellSlot& entry) {
  // falling2_count is only set to zero here; the cards stored in falling2 keep their data.
  destroy_landed_dolls(effect_owner(entry));
  effect_owner(entry).falling2_count = 0;
}

// Runs once, when an entry's timer drops below 1. Each case resets the flags or looks that its
// kind leaves behind: most on the owner, a few on the opponent or on both. Many cases also drop
// the opponent's running flag through last_spell_off. A kind with no case falls to default and
// ends with nothing to undo.
void run_expiry_action(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  switch (entry.kind) {
    case 4:
      set_spawning(entry);
      last_spell_off(entry);
      break;
    case 8:
      owner.chain_attack_bonus = false;
      break;
    case 9:
      owner.counter_sparks = false;
      last_spell_off(entry);
      break;
    case 10:
      owner.double_gauge_gain = false;
      break;
    case 12:
      halt_beam_sound(entry);
      break;
    case 13:
      launch_stored_attack(entry);
      break;
    // These kinds have nothing to undo at expiry except the opponent's running flag.
    case 14:
    case 34:
    case 54:
    case 68:
    case 71:
    case 72:
    case 74:
    case 77:
    case 79:
      last_spell_off(entry);
      break;
    case 15:
      owner.fast_fall_all = false;
      break;
    case 17:
      owner.queue_hidden = false;
      break;
    case 18:
      effect_opponent(entry).double_attack = false;
      break;
    case 19:
      owner.auto_drop = false;
      last_spell_off(entry);
      break;
    case 22:
      // Only the field's shown faces come back here; falling cards keep their look, unlike kinds
      // 41 and 73.
      restore_field(owner);
      break;
    case 24:
    case 67:
      end_flicker(entry);
      break;
    case 25:
      owner.chain_frozen = false;
      break;
    case 27:
      // Kind 27's frame action turns every occupied cell into frozen garbage at age 1; its expiry
      // clears those cells again with a burst each.
      shatter_frozen_garbage(owner);
      break;
    case 29:
      last_spell_off(entry);
      // The second falling list is merged back before spawning, fast fall and auto drop return to
      // normal.
      merge_secondary_falling_list(owner);
      owner.spawning_enabled = true;
      owner.fast_fall_all = false;
      owner.auto_drop = false;
      break;
    case 32:
      end_dolls(entry);
      break;
    case 35:
      restore_shown_numbers(owner);
      break;
    case 38:
      owner.chain_kept = false;
      break;
    case 39:
      last_spell_off(entry);
      remove_blockers(owner);
      break;
    case 40:
      // The gauges are paid out as sparks before the opponent's gauge is emptied; see settle_duel.
      settle_duel(entry);
      break;
    case 41:
      restore_field(owner);
      restore_falling_cards(owner);
      break;
    case 44:
    case 65:
      set_spawning(entry);
      last_spell_off(entry);
      break;
    case 48:
      // Stun ends for both players at once, whichever of them was stunned.
      owner.stun_frames = 0;
      effect_opponent(entry).stun_frames = 0;
      break;
    case 49:
      owner.mirror_control = false;
      last_spell_off(entry);
      break;
    case 56:
      owner.falling_frozen = false;
      // thaw_look sets falling cards to falling and every queue slot to in-queue, whatever state
      // they had before.
      thaw_look(owner);
      break;
    case 57:
      owner.falling_held = false;
      thaw_look(owner);
      break;
    case 59:
      effect_opponent(entry).gauge_drain = false;
      last_spell_off(entry);
      break;
    case 61:
      // Cleared on both players, since the flag may stand on either.
      owner.spawn_from_opponent_queue = false;
      effect_opponent(entry).spawn_from_opponent_queue = false;
      break;
    case 62:
      owner.attack_from_rows = false;
      effect_opponent(entry).attack_from_rows = false;
      break;
    case 64:
      owner.overflow_margin = 0;
      last_spell_off(entry);
      break;
    case 66:
      owner.auto_drop = false;
      owner.fast_fall_all = false;
      last_spell_off(entry);
      break;
    case 69:
      last_spell_off(entry);
      end_dolls(entry);
      break;
    case 70:
      last_spell_off(entry);
      restore_shown_numbers(owner);
      break;
    case 73:
      restore_field(owner);
      restore_falling_cards(owner);
      set_spawning(entry);
      last_spell_off(entry);
      break;
    case 75:
      last_spell_off(entry);
      owner.vanishing_spawns = false;
      break;
    case 76:
      last_spell_off(entry);
      owner.scripted_board = false;
      owner.spawning_enabled = true;
      effect_opponent(entry).no_hp_defeat = false;
      break;
    case 78:
      last_spell_off(entry);
      owner.falling_held = false;
      owner.fast_fall_all = false;
      owner.auto_drop = false;
      owner.spawning_enabled = true;
      thaw_look(owner);
      break;
    case 80:
      owner.scripted_board = false;
      last_spell_off(entry);
      effect_opponent(entry).no_hp_defeat = false;
      break;
    case 81:
      last_spell_off(entry);
      effect_opponent(entry).no_hp_defeat = false;
      break;
    // Nothing is done for these kinds, and the entry is still removed by the caller.
    default:
      // 0..3, 5..7, 11, 16, 20, 21, 23, 26, 28, 30, 31, 33, 36, 37, 42, 43,
      // 45..47, 50..53, 55, 58, 60, 63 and the quick spell end without an
      // action of their own. So do the base edition's kinds 50 and up.
      break;
  }
}

// The || chain stops at the first stepper that returns true, so later steppers never see that
// entry. A kind that no stepper claims only runs down its timer.
void run_frame_action(SpellSlot& entry) {
  // Every kind belongs to at most one group, so the first that claims it acts.
  step_card_drop_spell(entry) || step_field_spell(entry) || step_queue_spell(entry) ||
      step_disguise_spell(entry) || step_rule_spell(entry) || step_cursor_spell(entry) ||
      step_boss_board_spell(entry);
}

}  // namespace

// Example: frames_left 1 becomes 0, so the expiry action runs and false is returned. frames_left
// 40 becomes 39, so the frame action runs and true is returned.
bool update_spell_effect(SpellSlot& entry) {
  --entry.frames_left;
  ++entry.age;
  // A timer at or above the limit after the decrement is pinned to 59999. For example, 60005
  // becomes 60004 and then 59999, so a held value never climbs.
  if (entry.frames_left >= kEffectFramesLimit) entry.frames_left = kEffectFramesHeld;
  // Any value below 1 expires, so a timer already at 0 (as expire_spell_effect_now sets) or below
  // ends here too.
  if (entry.frames_left < 1) {
    run_expiry_action(entry);
    return false;
  }
  run_frame_action(entry);
  return true;
}

void step_spell_effects(Player& player) {
  // An action may touch the list (or empty it through a life loss), so the
  // count is read afresh after every step and no entry is held across one.
  for (int32_t i = 0; i < player.effect_count; ++i) {
    // The entry is stepped by reference and then removed only if the index is still inside the
    // list; the action may have shortened it.
    const bool goes_on = update_spell_effect(player.effect_list[i]);
    if (!goes_on && i < player.effect_count) remove_spell_effect(player, i);
  }
}

void expire_spell_effect_now(SpellSlot& entry) {
  // With the timer at 0, the decrement gives -1, so the expiry branch runs and the frame action
  // does not. The result is ignored because callers remove the entry themselves.
  entry.frames_left = 0;
  update_spell_effect(entry);
}

void expire_all_spell_effects(Player& player) {
  for (int32_t i = 0; i < player.effect_count; ++i) expire_spell_effect_now(player.effect_list[i]);
  // Every expiry action runs before the list is reset, so the actions still see their own entries.
  reset_effect_list(player);
}

void expire_spell_effects_but_puzzle_cards(Player& player) {
  // First pass: the expiry of every non-puzzle entry. Second pass: the puzzle entries are
  // compacted to the front. Example: kinds [A, P, B, Q], with P and Q puzzle cards, become [P, Q]
  // and the count becomes 2.
  for (int32_t i = 0; i < player.effect_count; ++i) {
    if (!is_puzzle_card(player.effect_list[i].kind)) expire_spell_effect_now(player.effect_list[i]);
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < player.effect_count; ++i) {
    if (is_puzzle_card(player.effect_list[i].kind)) player.effect_list[kept++] = player.effect_list[i];
  }
  // Every slot from kept to the end of the array is rebuilt, not only up to the old count, and
  // each one gets its owner back so effect_owner can dereference it.
  for (int32_t i = kept; i < kEffectListSize; ++i) {
    construct_spell_slot(player.effect_list[i]);
    player.effect_list[i].owner = &player;
  }
  player.effect_count = kept;
}

void expire_quick_spell_effects(Player& player) {
  const int32_t quick = quick_spell_kind(edition_of(player));
  // i only advances past an entry that stays. After a removal the next entry has moved into slot
  // i, so slot i is tested again.
  for (int32_t i = 0; i < player.effect_count;) {
    if (player.effect_list[i].kind != quick) {
      ++i;
      continue;
    }
    expire_spell_effect_now(player.effect_list[i]);
    // Checked because the expiry action may already have shortened the list.
    if (i < player.effect_count) remove_spell_effect(player, i);
  }
}

void remove_spell_effect(Player& player, int32_t index) {
  // An index outside 0..count-1 leaves the list unchanged.
  if (index < 0 || index >= player.effect_count) return;
  // Example: count 3, index 0 moves entries 1 and 2 into slots 0 and 1, and slot 2 is rebuilt.
  for (int32_t k = index + 1; k < player.effect_count; ++k) player.effect_list[k - 1] = player.effect_list[k];
  --player.effect_count;
  SpellSlot& vacated = player.effect_list[player.effect_count];
  // The rebuild is followed by setting the owner, because effect_owner dereferences owner without
  // a check.
  construct_spell_slot(vacated);
  vacated.owner = &player;
}

// Returns a pointer to the first match inside the list itself. After a removal that slot may hold
// a different entry.
SpellSlot* running_spell_effect(Player& player, int32_t kind) {
  for (int32_t i = 0; i < player.effect_count; ++i) {
    if (player.effect_list[i].kind == kind) return &player.effect_list[i];
  }
  return nullptr;
}

// ---- Shared operations ------------------------------------------------------

Player& effect_owner(const SpellSlot& entry) { return *entry.owner; }
// The opponent is always others[0] of the owner, dereferenced without a null check.
Player& effect_opponent(const SpellSlot& entry) { return *entry.owner->others[0]; }

// Clears the opponent's flag, not the owner's.
void last_spell_off(const SpellSlot& entry) { effect_opponent(entry).own_spell_running = false; }

// Empties the suit and number, both real and shown. Variant, state and position fields stay as
// they were, so callers can still read card.column and card.row afterwards.
void clear_card(Card& card) {
  card.shown_suit = kSuitEmpty;
  card.suit = kSuitEmpty;
  card.shown_number = 0;
  card.number = 0;
}

// Copies the real suit and number into the shown ones, undoing any disguise.
void restore_card(Card& card) {
  card.shown_suit = card.suit;
  card.shown_number = card.number;
}

// Real and shown values are both overwritten, so a later restore_card cannot bring the old card
// back.
void make_garbage_card(Card& card, int32_t variant) {
  card.shown_suit = kSuitGarbage;
  card.suit = kSuitGarbage;
  card.shown_number = kNumberGarbage;
  card.number = kNumberGarbage;
  card.variant = variant;
}

void make_frozen_garbage(Card& card) { make_garbage_card(card, kFrozenGarbageVariant); }

void make_blocker(Card& card) {
  card.shown_suit = kSuitBlocker;
  card.suit = kSuitBlocker;
  card.shown_number = kNumberGarbage;
  card.number = kNumberGarbage;
}

void make_doll(Card& card) {
  card.shown_suit = kSuitMarked;
  card.suit = kSuitMarked;
  card.shown_number = kNumberGarbage;
  card.number = kNumberGarbage;
}

bool is_occupied(const Card& card) { return card.suit != kSuitEmpty; }
bool is_frozen_garbage(const Card& card) {
  return card.suit == kSuitGarbage && card.variant == kFrozenGarbageVariant;
}
// Requires the marked suit together with the garbage number, so a marked card with any other
// number is not a doll.
bool is_doll(const Card& card) { return card.suit == kSuitMarked && card.number == kNumberGarbage; }

void restore_field(Player& player) { for_each_field_card(player, restore_card); }

void restore_falling_cards(Player& player) {
  for (int32_t i = 0; i < player.falling_count; ++i) restore_card(player.falling[i]);
}

void restore_shown_numbers(Player& player) {
  // Only numbers are restored; shown suits stay as they are.
  const auto restore_number = [](Card& card) { card.shown_number = card.number; };
  for_each_field_card(player, restore_number);
  for (int32_t i = 0; i < player.falling_count; ++i) restore_number(player.falling[i]);
  for (int32_t i = 0; i < player.falling2_count; ++i) restore_number(player.falling2[i]);
  for (int32_t j = 0; j < kQueueSlots; ++j) restore_number(player.queue[j]);
}

void freeze_look(Player& player) {
  // Only falling_count falling cards are touched, but every queue slot is, whether filled or not.
  for (int32_t i = 0; i < player.falling_count; ++i) player.falling[i].state = kCardFrozen;
  for (int32_t j = 0; j < kQueueSlots; ++j) player.queue[j].state = kCardFrozen;
}

void thaw_look(Player& player) {
  for (int32_t i = 0; i < player.falling_count; ++i) player.falling[i].state = kCardFalling;
  for (int32_t j = 0; j < kQueueSlots; ++j) player.queue[j].state = kCardInQueue;
}

bool last_falling_card_below(const Player& player, int32_t row) {
  // The last entry of the falling list stands for the highest card. An empty list counts as below
  // any row.
  return player.falling_count == 0 || player.falling[player.falling_count - 1].row < row;
}

void garbage_roll(Player& player) {
  const int32_t roll = RandomUpTo(kGarbageRollMax);
  // A card is added only when the roll is below the current chance. The chance decays after every
  // roll, hit or miss.
  if (roll < player.garbage_chance) ++player.pending_garbage_cards;
  player.garbage_chance = decayed_garbage_chance(player.garbage_chance);
}

bool spawn_effect_card(Player& owner, const EffectSpawn& spawn) {
  // The list has a fixed size; a spawn that finds it full is dropped rather
  // than written past its end.
  if (owner.falling_count >= kFallingCapacity) return false;
  Player* const opponent = owner.others[0];
  // The opponent's queue is used only when the spawn does not insist on the owner's own queue, the
  // owner has the flag set, and an opponent exists.
  Player& source = (!spawn.own_queue && owner.spawn_from_opponent_queue && opponent != nullptr) ? *opponent : owner;
  // Read before the count grows, so only a card spawned into an empty list can become the
  // controlled one.
  const bool first = owner.falling_count == 0;
  Card& card = owner.falling[owner.falling_count];
  construct_card(card);
  // The head of the source queue is copied first and consumed by advance_queue below, so it is the
  // source's queue that moves, not necessarily the owner's.
  copy_card(source.queue[kQueueHead], card);
  card.state = kCardFalling;
  card.column = spawn.column;
  card.row = spawn.row;
  card.fall_offset = kSpawnFallOffset;
  card.fall_timer = owner.fall_period;
  card.fall_period = owner.fall_period;
  card.controlled = spawn.controlled && first;
  if (spawn.garbage_roll) garbage_roll(owner);
  advance_queue(source);
  ++owner.falling_count;
  return true;
}

void start_card_burst(Player& field_player, int32_t column, int32_t row, int32_t age) {
  // A negative age, as the staggered blasts pass, makes a burst start behind the others.
  VisualEffect& burst = start_visual_effect(*field_player.game, kEffectCardBurst, field_player.side, column, row);
  burst.age = age;
}

void launch_attack_sparks(Player& from, int32_t count) {
  // A count of 0 or less starts no sparks.
  for (int32_t k = 0; k < count; ++k) start_visual_effect(*from.game, kEffectAttackSpark, from.side, kSparkColumn, kSparkRow);
}

void destroy_landed_dolls(Player& player) {
  for_each_field_card(player, [&player](Card& card) {
    if (!is_doll(card)) return;
    clear_card(card);
    // The burst uses the card's own column and row fields, which clear_card leaves intact.
    start_card_burst(player, card.column, card.row, 0);
  });
}

void shatter_frozen_garbage(Player& player) {
  for_each_field_card(player, [&player](Card& card) {
    if (!is_frozen_garbage(card)) return;
    clear_card(card);
    start_card_burst(player, card.column, card.row, 0);
  });
}

void remove_blockers(Player& player) {
  for_each_field_card(player, [](Card& card) {
    // Blockers vanish without a burst, unlike dolls and frozen garbage.
    if (card.suit == kSuitBlocker) clear_card(card);
  });
}

void hold_spell_effect(SpellSlot& entry) {
  // update_spell_effect has already moved both values before the frame action runs. Example: age
  // 10 and frames 50 become 11 and 49, and this puts them back to 10 and 50, so the next update
  // sees age 11 again.
  entry.age -= 1;
  entry.frames_left += 1;
}

void raise_garbage_rows_now(Player& player, int32_t rows) {
  // The saved values come back after the rows rise, so a rise that was already queued still
  // happens later. Zero rows raises nothing.
  const int32_t kept_rows = player.pending_rows;
  const int32_t kept_delay = player.rise_delay;
  player.pending_rows = rows;
  player.rise_delay = 0;
  for (int32_t k = 0; k < rows; ++k) raise_garbage_row(player);
  player.pending_rows = kept_rows;
  player.rise_delay = kept_delay;
}
