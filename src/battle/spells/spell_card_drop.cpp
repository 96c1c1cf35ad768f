// Spell effects that put cards onto a field from above: garbage laid into the
// top cells, rows of queue cards dropped at once, and spawning patterns that
// stand in for the player's own spawning while they run.
#include "battle/attacks.h"
#include "battle/card.h"
#include "battle/deck.h"
#include "battle/field.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_families.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"

namespace {

// ---- Tables ------------------------------------------------------------------

// A garbage card laid into one top cell per period, the column walking right.
struct ColumnDrop {
  int32_t kind;
  int32_t period;
  int32_t variant;
};
constexpr ColumnDrop kColumnDrops[] = {
    {7, 60, 1},
    {71, 240, 13},
};

// A whole top row of garbage per period, waiting for the falling cards to
// clear the top two rows; kind 37 also pushes a garbage row up from below.
constexpr int32_t kNoRaise = -1;
struct RowDrop {
  int32_t kind;
  int32_t period;
  int32_t variant;
  int32_t raise_phase;
};
constexpr int32_t kFrozenVariant = 8;
constexpr RowDrop kRowDrops[] = {
    {26, 180, kFrozenVariant, kNoRaise},
    {68, 1200, kFrozenVariant, kNoRaise},
    {37, 120, 9, 72},
};
// The row drop waits while the highest falling card is at this row or above.
constexpr int32_t kRowDropClearRow = 10;
// The column drop waits while a card in its column is above this row.
constexpr int32_t kColumnDropBlockRow = 9;

// The stun volley: four waves of garbage within each 60 frames.
constexpr int32_t kStunVolleyPeriod = 60;
constexpr int32_t kStunVolleyFirstPhase = 1;
constexpr int32_t kBaseVolleyVariant = 10;
struct VolleyCard {
  int32_t phase;
  int32_t column;
  int32_t variant;
};
constexpr VolleyCard kStunVolley[] = {
    {1, 0, 10}, {1, 4, 13},                                            //
    {13, 1, 13}, {13, 2, 13}, {13, 3, 13},                             //
    {25, 0, 13}, {25, 1, 13}, {25, 2, 13}, {25, 3, 13}, {25, 4, 13},  //
    {37, 2, 13},
};

// A row of queue cards drops only once the last one has left the top rows.
constexpr int32_t kRowDropFreeBelow = 10;
constexpr int32_t kRowDropWaitFrames = 60;
constexpr int32_t kBossRowEvery = 600;

// The chain of cards keeps one card behind another: the next follows as soon
// as the last has left the top row, into a column whose row 10 is free.
constexpr int32_t kChainSearchRow = 10;

// The storm: 60 frames of rapid spawning, then the cards still high up are
// held aside until phase 420 of each 600.
constexpr int32_t kStormPeriod = 600;
constexpr int32_t kStormSpawnFrames = 60;
constexpr int32_t kStormReleasePhase = 420;
constexpr int32_t kStormSpawnBelowOrAt = 8;
constexpr int32_t kStormKeepBelow = 10;

// The column pairs: five drops per pair, then the next pair; after the single
// middle column a pause.
constexpr int32_t kPairCount = 3;
constexpr int32_t kDropsPerPair = 5;
constexpr int32_t kPairPause = 120;
constexpr int32_t kPairFreeBelow = 10;

// The wave: three neighbouring columns swinging across the field.
constexpr int32_t kWaveWidth = 3;
constexpr int32_t kWaveOffset = 2;
constexpr int32_t kWaveTurn = 2;
constexpr int32_t kWaveSpawnBelowOrAt = 9;

// The held block: twenty cards in rows 10 down to 7, held for 1200 frames,
// then let go together.
constexpr int32_t kHeldPhaseEnd = 1200;
constexpr int32_t kBlockCards = 20;
constexpr int32_t kBlockTopRow = 10;

// Disguises borrowed from the falling-card flicker and the false faces.

// ---- Helpers -----------------------------------------------------------------

int32_t wrapped_column(int32_t column) { return ((column % kFieldColumns) + kFieldColumns) % kFieldColumns; }

// The player whose queue head the next effect spawn takes.
const Player& spawn_source(const Player& owner) {
  if (owner.spawn_from_opponent_queue && owner.others[0] != nullptr) return *owner.others[0];
  return owner;
}

int32_t source_spawn_column(const Player& owner) {
  const int32_t column = spawn_source(owner).queue[kQueueHead].spawn_column;
  // A damaged column must not index past the field.
  return (column >= 0 && column < kFieldColumns) ? column : 0;
}

void spawn_card(Player& owner, int32_t column, int32_t row, bool controlled, bool with_roll, bool own_queue = false) {
  spawn_effect_card(owner, EffectSpawn{wrapped_column(column), row, controlled, with_roll, own_queue});
}

bool is_falling(const Player& player) { return player.falling_count > 0; }
const Card& last_falling_card(const Player& player) { return player.falling[player.falling_count - 1]; }

void lay_garbage_on_top(Player& owner, int32_t column, int32_t variant) {
  make_garbage_card(owner.field[column][kTopRow], variant);
}

// ---- Garbage laid into the top cells -----------------------------------------

void step_column_drop(SpellSlot& entry, const ColumnDrop& drop) {
  if (entry.age % drop.period != 1) return;
  Player& owner = effect_owner(entry);
  const int32_t column = (entry.age / drop.period) % kFieldColumns;
  if (is_falling(owner)) {
    const Card& last = last_falling_card(owner);
    if (last.column == column && last.row > kColumnDropBlockRow) {
      hold_spell_effect(entry);
      return;
    }
  }
  lay_garbage_on_top(owner, column, drop.variant);
}

void step_row_drop(SpellSlot& entry, const RowDrop& drop) {
  Player& owner = effect_owner(entry);
  const int32_t phase = entry.age % drop.period;
  if (phase == 1) {
    if (!last_falling_card_below(owner, kRowDropClearRow)) {
      hold_spell_effect(entry);
      return;
    }
    for (int32_t c = 0; c < kFieldColumns; ++c) lay_garbage_on_top(owner, c, drop.variant);
  } else if (phase == drop.raise_phase) {
    raise_garbage_rows_now(owner, 1);
  }
}

// The owner is kept stunned (no spawning, no descent, no defeat test) while
// the volley comes down; a stun from elsewhere holds the volley back.
void step_stun_volley(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (owner.stun_frames < 1) {
    owner.stun_frames += 1;
  } else {
    entry.age -= 1;
  }
  const int32_t phase = entry.age % kStunVolleyPeriod;
  if (phase == kStunVolleyFirstPhase) owner.falling_count = 0;
  const bool full = full_edition(owner);
  for (const VolleyCard& card : kStunVolley) {
    if (card.phase == phase) lay_garbage_on_top(owner, card.column, full ? card.variant : kBaseVolleyVariant);
  }
}

// ---- Rows of queue cards -------------------------------------------------------

void drop_queue_row(Player& owner) {
  for (int32_t c = 0; c < kFieldColumns; ++c) spawn_card(owner, c, kTopRow, false, false);
}

void step_row_of_queue_cards(SpellSlot& entry) {
  if (entry.stacks <= 0) return;
  Player& owner = effect_owner(entry);
  if (last_falling_card_below(owner, kRowDropFreeBelow)) {
    drop_queue_row(owner);
    entry.stacks -= 1;
  } else {
    entry.frames_left = kRowDropWaitFrames;
  }
}

void step_boss_row_of_queue_cards(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (last_falling_card_below(owner, kRowDropFreeBelow) && entry.stacks > 0) {
    drop_queue_row(owner);
    entry.stacks -= 1;
  }
  if (entry.age % kBossRowEvery == 1) entry.stacks += 1;
  flicker_falling_cards(entry);
}

// ---- Rapid spawning --------------------------------------------------------------

int32_t free_chain_column(const Player& owner) {
  const int32_t start = source_spawn_column(owner);
  int32_t column = start;
  while (owner.occupied[column][kChainSearchRow]) {
    column = (column + 1) % kFieldColumns;
    if (column == start) break;
  }
  return column;
}

void step_card_chain(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (owner.stun_frames >= 1) return;
  if (!is_falling(owner)) {
    spawn_card(owner, free_chain_column(owner), kTopRow, true, true);
  } else if (last_falling_card(owner).row < kTopRow) {
    spawn_card(owner, free_chain_column(owner), kTopRow, false, true);
  }
}

// Cards high in the field when the spawning ends wait aside and come back
// later; those in the top two rows are lost.
void hold_high_cards_aside(Player& owner) {
  int32_t held = 0;
  for (int32_t i = 0; i < owner.falling_count; ++i) {
    const Card& card = owner.falling[i];
    if (card.row >= kStormKeepBelow) continue;
    // The secondary list is the smaller one; what does not fit is lost.
    if (held >= kFalling2Capacity) break;
    Card& kept = owner.falling2[held++];
    copy_card(card, kept);
    kept.controlled = false;
  }
  owner.falling2_count = held;
  owner.falling_count = 0;
}

void step_storm(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  const int32_t phase = entry.age % kStormPeriod;
  if (phase < kStormSpawnFrames) {
    owner.spawning_enabled = false;
    owner.fast_fall_all = true;
    owner.auto_drop = true;
    if (!is_falling(owner) || last_falling_card(owner).row <= kStormSpawnBelowOrAt) {
      spawn_card(owner, source_spawn_column(owner), kTopRow, false, false);
    }
    return;
  }
  if (phase == kStormSpawnFrames) hold_high_cards_aside(owner);
  if (phase < kStormReleasePhase) {
    owner.spawning_enabled = true;
    owner.fast_fall_all = false;
    owner.auto_drop = false;
  } else if (phase == kStormReleasePhase) {
    merge_secondary_falling_list(owner);
  }
}

void start_pairs(SpellSlot& entry) {
  effect_owner(entry).spawning_enabled = false;
  entry.scratch_x = 0;
  entry.scratch_y = 0;
  entry.charge = 0;
}

void drop_pair(SpellSlot& entry, bool controlled) {
  Player& owner = effect_owner(entry);
  spawn_card(owner, entry.scratch_x, kTopRow, controlled, true);
  if (entry.scratch_x != kPairCount - 1) spawn_card(owner, kFieldColumns - 1 - entry.scratch_x, kTopRow, false, true);
  entry.scratch_y += 1;
}

void spawn_pair_if_clear(SpellSlot& entry) {
  const Player& owner = effect_owner(entry);
  if (!is_falling(owner)) {
    drop_pair(entry, true);
  } else if (last_falling_card_below(owner, kPairFreeBelow)) {
    drop_pair(entry, false);
  }
}

void next_pair(SpellSlot& entry) {
  if (entry.scratch_y < kDropsPerPair) return;
  entry.scratch_x += 1;
  if (entry.scratch_x >= kPairCount) {
    entry.scratch_x = 0;
    entry.charge = kPairPause;
  }
  entry.scratch_y = 0;
}

void step_pairs(SpellSlot& entry) {
  if (entry.age == 1) start_pairs(entry);
  if (entry.charge > 0) {
    entry.charge -= 1;
    return;
  }
  spawn_pair_if_clear(entry);
  next_pair(entry);
}

void step_boss_pairs(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (entry.age == 1) start_pairs(entry);
  if (entry.charge > 0) {
    give_false_faces(owner);
    entry.charge -= 1;
    return;
  }
  spawn_pair_if_clear(entry);
  give_false_faces(owner);
  next_pair(entry);
}

void step_wave(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (entry.age == 1) start_pairs(entry);
  if (is_falling(owner) && last_falling_card(owner).row > kWaveSpawnBelowOrAt) return;
  for (int32_t i = 0; i < kWaveWidth; ++i) spawn_card(owner, entry.scratch_x + kWaveOffset + i, kTopRow, true, true);
  if (entry.scratch_y == 0) {
    entry.scratch_x += 1;
    if (entry.scratch_x > kWaveTurn) entry.scratch_y = 1;
  } else {
    entry.scratch_x -= 1;
    if (entry.scratch_x < 1) entry.scratch_y = 0;
  }
}

void build_held_block(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (entry.age == 1) owner.falling_count = 0;
  const int32_t column = (entry.age - 1) % kFieldColumns;
  const int32_t row = kBlockTopRow - (entry.age - 1) / kFieldColumns;
  if (!owner.occupied[column][row]) spawn_card(owner, column, row, true, true, true);
}

void step_held_block(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (entry.age > 0 && entry.age <= kHeldPhaseEnd) {
    owner.fast_fall_all = false;
    owner.auto_drop = false;
    owner.spawning_enabled = true;
    owner.falling_held = true;
    freeze_look(owner);
    // Built after the still look: a new block card falls in its spawn look
    // until the next step.
    if (entry.age <= kBlockCards) build_held_block(entry);
    return;
  }
  owner.fast_fall_all = true;
  owner.auto_drop = true;
  owner.spawning_enabled = false;
  owner.falling_held = false;
  thaw_look(owner);
  if (!is_falling(owner)) entry.age = 0;
}

}  // namespace

bool step_card_drop_spell(SpellSlot& entry) {
  const Player& owner = effect_owner(entry);
  // The base edition ends its kinds at 49; its kind 50 is the quick spell.
  if (!full_edition(owner) && entry.kind >= kBaseQuickSpellKind) return false;
  for (const ColumnDrop& drop : kColumnDrops) {
    if (drop.kind == entry.kind) {
      step_column_drop(entry, drop);
      return true;
    }
  }
  for (const RowDrop& drop : kRowDrops) {
    if (drop.kind == entry.kind) {
      step_row_drop(entry, drop);
      return true;
    }
  }
  switch (entry.kind) {
    case 3:
      step_stun_volley(entry);
      return true;
    case 4:
      step_card_chain(entry);
      return true;
    case 21:
      step_row_of_queue_cards(entry);
      return true;
    case 29:
      step_storm(entry);
      return true;
    case 44:
      step_pairs(entry);
      return true;
    case 65:
      step_wave(entry);
      return true;
    case 67:
      step_boss_row_of_queue_cards(entry);
      return true;
    case 73:
      step_boss_pairs(entry);
      return true;
    case 78:
      step_held_block(entry);
      return true;
    default:
      return false;
  }
}
