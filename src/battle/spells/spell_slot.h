// One spell card of a player, or one running spell effect in a player's
// effect list: the same record serves both so that a cast can copy a card
// into a list entry field by field.
#pragma once

#include <cstdint>

struct Player;

// Whom a cast acts on.
enum SpellTarget : int32_t {
  kTargetOpponent = 0,
  kTargetCaster = 1,
  kTargetBoth = 2,
};

struct SpellSlot {
  // Card slot: the player owning the card. Effect entry: the player whose list
  // holds it (written when the list is reset; casts never copy it).
  Player* owner;
  int32_t cost;         // gauge levels a cast costs
  int32_t charge_need;  // frames of charging that complete the card
  // Card slot: frames charged so far. Effect entry: a sub-state some kinds use.
  int32_t charge;
  bool is_ultimate;
  int32_t target;  // SpellTarget
  int32_t kind;    // SpellKind
  // Card slot: the duration its effect gets. Effect entry: frames left to run.
  int32_t frames_left;
  int32_t age;        // effect entry: frames since insertion, -1 on insertion
  int32_t scratch_x;  // effect entry: work words of the kind
  int32_t scratch_y;
  // Card slot: how often it was force-cast. Effect entry: casts merged into it.
  int32_t stacks;
};

// Element constructor of both SpellSlot arrays: a zero record that needs one
// frame of charge.
void construct_spell_slot(SpellSlot& slot);

// The player's card slots and effect list: kSpellSlotCount and
// kEffectListSize records, each effect entry owned by the player. Null
// pointers stay null after free_spell_arrays.
void allocate_spell_arrays(Player& player);
void free_spell_arrays(Player& player);

// Empties the effect list in place without running any expiry action.
void reset_effect_list(Player& player);
