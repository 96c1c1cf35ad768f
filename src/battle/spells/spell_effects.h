// Running spell effects: the step of one entry of a player's effect list with
// its expiry, the walk over the list, forced expiry, and the card operations
// the spell kinds share.
#pragma once

#include <cstdint>

struct Card;
struct Player;
struct SpellSlot;

// An effect's timer is held below this; effects that must not run out write
// kEffectFramesHeld every step.
constexpr int32_t kEffectFramesLimit = 60000;
constexpr int32_t kEffectFramesHeld = 59999;

// One step of an entry: timer down, age up, then the expiry action (result
// false: the caller removes the entry) or the kind's per-frame action.
bool update_spell_effect(SpellSlot& entry);
// Steps every entry of the player's list in order and removes those that
// ended. An entry that moves into a removed entry's place waits for the next
// update. Not called during the cut-in freeze.
void step_spell_effects(Player& player);
// Ends an entry at once: its expiry action runs exactly once. The caller
// removes it.
void expire_spell_effect_now(SpellSlot& entry);
// Ends every entry of the player's list with its expiry action and empties
// the list (a boss card that ends takes every effect on the challenger along).
void expire_all_spell_effects(Player& player);
// A life loss: ends every entry but a running puzzle card, which goes on with
// its next wave; the cards kept move to the front of the list in their order.
void expire_spell_effects_but_puzzle_cards(Player& player);
// Ends and removes only the quick-spell entries, keeping the others in order
// (a life loss under the boss rule).
void expire_quick_spell_effects(Player& player);
// Removes entry index, moving the later entries one place forward.
void remove_spell_effect(Player& player, int32_t index);
// The player's entry of that kind (a list holds at most one), or null.
SpellSlot* running_spell_effect(Player& player, int32_t kind);

// ---- Operations shared by the spell kinds ----------------------------------

// The player an entry acts on first, and the other player of the match.
Player& effect_owner(const SpellSlot& entry);
Player& effect_opponent(const SpellSlot& entry);
// The opponent's own spell no longer counts as running (music choice).
void last_spell_off(const SpellSlot& entry);

void clear_card(Card& card);
void restore_card(Card& card);
void make_garbage_card(Card& card, int32_t variant);
void make_frozen_garbage(Card& card);
void make_blocker(Card& card);
void make_doll(Card& card);
bool is_occupied(const Card& card);
bool is_frozen_garbage(const Card& card);
bool is_doll(const Card& card);

// All 60 field cells, occupied or not.
void restore_field(Player& player);
void restore_falling_cards(Player& player);
// Shown numbers of the field, both falling lists and the queue back to the rule.
void restore_shown_numbers(Player& player);
// Falling cards and all queue slots drawn still (thaw undoes it).
void freeze_look(Player& player);
void thaw_look(Player& player);
// Nothing falling, or the highest falling card is below the row.
bool last_falling_card_below(const Player& player, int32_t row);

// One draw of 0..1000 that may add a pending garbage card; the chance decays.
void garbage_roll(Player& player);
struct EffectSpawn {
  int32_t column;
  int32_t row;
  bool controlled;  // becomes the controlled card when nothing else is falling
  bool garbage_roll;
  bool own_queue;  // ignore spawn_from_opponent_queue
};
// Spawns the head of the owner's queue (or of the opponent's while the owner
// takes from it) as a falling card. False when the falling list is full.
bool spawn_effect_card(Player& owner, const EffectSpawn& spawn);

// Card burst at a cell of the player's field, for that player's side.
void start_card_burst(Player& field_player, int32_t column, int32_t row, int32_t age);
// Attack sparks from the cell (2, 6) of the player's side; each draws its angle.
void launch_attack_sparks(Player& from, int32_t count);
// Clears every landed doll of the player's field with a card burst.
void destroy_landed_dolls(Player& player);
// Clears all frozen garbage of the player's field with a card burst.
void shatter_frozen_garbage(Player& player);
// Clears every blocker of the player's field.
void remove_blockers(Player& player);

// Holds a running effect for this update: its age and its timer stand still.
void hold_spell_effect(SpellSlot& entry);
// N garbage rows rise at once, whatever the player had pending or waiting.
void raise_garbage_rows_now(Player& player, int32_t rows);
