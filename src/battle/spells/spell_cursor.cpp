// Spells that move something across a field over many frames: the dig
// cursors steered by the caster while play stands still, and the walking
// dolls (and possessed cards) that wander along their row until they land.
#include "battle/spells/spell_families.h"

#include "battle/assets.h"
#include "battle/attacks.h"
#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/field.h"
#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_slot.h"

namespace {

constexpr int32_t kWalkPeriod = 20;

constexpr int32_t kDollPeriod = 1200;
constexpr int32_t kBossDollPeriod = 300;
constexpr int32_t kDollCount = 3;
// Dolls take their start columns from these queue slots down (10 - k).
constexpr int32_t kDollQueueSlot = 10;
constexpr int32_t kDollFallOffset = 41;
// Below this row the three dolls start spread out above the open row, a
// quarter of the way up to it apart.
constexpr int32_t kDollSpreadRow = 10;
constexpr int32_t kDollSpreadParts = 4;
constexpr int32_t kNoOpenRow = -1;

// Dig through the own field: a cursor two cells wide.
constexpr int32_t kDigStartColumn = 2;
constexpr int32_t kDigLastColumn = kFieldColumns - 2;
constexpr int32_t kDigEatPeriod = 5;
constexpr int32_t kDigSinkPeriod = 20;

// Dig across both fields: one cell, columns 0..4 the left field, 5..9 the right.
constexpr int32_t kCrossLastColumn = 2 * kFieldColumns - 1;
constexpr int32_t kCrossStartColumn[2] = {2, kFieldColumns + 2};
constexpr int32_t kCrossPeriod = 10;
constexpr int32_t kCrossStun = 300;
enum CrossState : int32_t { kCrossSinking = 0, kCrossLeft = 1, kCrossRight = 2 };

bool on_age(const SpellSlot& entry, int32_t period, int32_t phase) { return entry.age % period == phase; }

bool held(const Player& player, uint8_t bit) { return (player.input_bits & bit) != 0; }

// Cells outside the map count as taken, so a card off the field never walks.
bool cell_free(const Player& player, int32_t column, int32_t row) {
  if (column < 0 || column >= kColumnPointers || row < 0 || row >= kFieldRows) return false;
  return player.occupied[column][row] == 0;
}

void walk_step(const Player& owner, Card& card) {
  if (card.walk_direction == kWalkRight) {
    if (card.column < kFieldColumns - 1 && cell_free(owner, card.column + 1, card.row)) {
      card.column += 1;
    } else {
      card.walk_direction = kWalkLeft;
    }
  } else if (card.column < 1 || !cell_free(owner, card.column - 1, card.row)) {
    card.walk_direction = kWalkRight;
  } else {
    card.column -= 1;
  }
}

int32_t lowest_open_row(const Player& player) {
  for (int32_t r = 0; r < kFieldRows; ++r) {
    for (int32_t c = 0; c < kFieldColumns; ++c) {
      if (!is_occupied(player.field[c][r])) return r;
    }
  }
  return kNoOpenRow;
}

int32_t wrap_column(int32_t column) { return ((column % kFieldColumns) + kFieldColumns) % kFieldColumns; }

// Three dolls into the secondary list, each starting in the first column of
// the open row that is free, spread upward when the open row lies low.
void place_dolls(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  const int32_t open_row = lowest_open_row(owner);
  entry.scratch_y = open_row;
  owner.falling2_count = 0;
  if (open_row == kNoOpenRow) return;
  for (int32_t k = 1; k <= kDollCount; ++k) {
    int32_t column = wrap_column(owner.queue[kDollQueueSlot - k].spawn_column);
    while (is_occupied(owner.field[column][open_row])) column = wrap_column(column + 1);
    Card& doll = owner.falling2[owner.falling2_count];
    construct_card(doll);
    doll.state = kCardFalling;
    doll.column = column;
    doll.row = open_row == kTopRow ? kTopRow : open_row + k * ((kDollSpreadRow - open_row) / kDollSpreadParts);
    doll.fall_offset = kDollFallOffset;
    doll.fall_timer = owner.fall_period;
    doll.fall_period = owner.fall_period;
    make_doll(doll);
    doll.walk_direction = kWalkRight;
    owner.falling2_count += 1;
  }
}

void step_dolls(SpellSlot& entry, int32_t period, bool clear_before_new) {
  Player& owner = effect_owner(entry);
  if (on_age(entry, period, 1)) {
    if (clear_before_new) destroy_landed_dolls(owner);
    place_dolls(entry);
  } else if (on_age(entry, kWalkPeriod, 1)) {
    for (int32_t i = 0; i < owner.falling2_count; ++i) walk_step(owner, owner.falling2[i]);
  }
  destroy_landed_dolls(owner);
}

void step_possessed_cards(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  for (int32_t i = 0; i < owner.falling_count; ++i) {
    Card& card = owner.falling[i];
    card.shown_suit = kSuitMarked;
    card.suit = kSuitMarked;
  }
  if (!on_age(entry, kWalkPeriod, 1)) return;
  for (int32_t i = 0; i < owner.falling_count; ++i) {
    Card& card = owner.falling[i];
    if (!card.controlled) walk_step(owner, card);
  }
}

// The row rises even while the victim's field is still settling: the dig
// writes its blockers into row 0 right after, which must be the new row and
// never a row of the victim's own cards.
void raise_dig_rows(Player& player, int32_t rows) {
  const bool kept_settled = player.field_settled;
  player.field_settled = true;
  raise_garbage_rows_now(player, rows);
  player.field_settled = kept_settled;
}

bool clear_if_occupied(Player& field_player, int32_t column, int32_t row) {
  Card& cell = field_player.field[column][row];
  if (!is_occupied(cell)) return false;
  clear_card(cell);
  start_card_burst(field_player, column, row, 0);
  return true;
}

void step_dig(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (entry.age == 0) {
    owner.falling_count = 0;
    owner.falling2_count = 0;
    entry.scratch_x = kDigStartColumn;
    entry.scratch_y = kTopRow;
    entry.charge = 0;
  }
  if (entry.scratch_y < 0) {
    entry.frames_left = 0;
    return;
  }
  // The update lowers the stun before the effects run, so this keeps the
  // owner from spawning and from the defeat test for as long as the dig runs.
  owner.stun_frames += 1;
  if (!on_age(entry, kDigEatPeriod, 1)) return;

  const bool left_cleared = clear_if_occupied(owner, entry.scratch_x, entry.scratch_y);
  const bool right_cleared = clear_if_occupied(owner, entry.scratch_x + 1, entry.scratch_y);
  if (left_cleared || right_cleared) {
    entry.scratch_y -= 1;
    entry.charge = 1;
    return;
  }
  if (held(owner, kInputLeft)) {
    play_sound(*owner.game, kSoundMove);
    if (entry.scratch_x > 0) entry.scratch_x -= 1;
  }
  if (held(owner, kInputRight)) {
    play_sound(*owner.game, kSoundMove);
    if (entry.scratch_x < kDigLastColumn) entry.scratch_x += 1;
  }
  if (!on_age(entry, kDigSinkPeriod, 1)) return;
  entry.scratch_y -= 1;
  if (entry.scratch_y >= 0) return;

  Player& victim = effect_opponent(entry);
  raise_dig_rows(victim, 1);
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    Card& cell = victim.field[c][0];
    if (c == entry.scratch_x || c == entry.scratch_x + 1) {
      make_blocker(cell);
    } else {
      clear_card(cell);
    }
  }
  entry.scratch_y = -1;
}

// The field under a cursor column of the cross dig: the left field's player
// owns columns 0..4.
Player& cross_field(SpellSlot& entry, int32_t column) {
  Player& owner = effect_owner(entry);
  const int32_t side = column < kFieldColumns ? 0 : 1;
  return owner.side == side ? owner : effect_opponent(entry);
}

void cross_step_left(SpellSlot& entry) {
  entry.scratch_x -= 1;
  if (entry.scratch_x >= 0) return;
  entry.scratch_x = 0;
  entry.scratch_y -= 1;
  entry.charge = kCrossSinking;
}

void cross_step_right(SpellSlot& entry) {
  entry.scratch_x += 1;
  if (entry.scratch_x <= kCrossLastColumn) return;
  entry.scratch_x = kCrossLastColumn;
  entry.scratch_y -= 1;
  entry.charge = kCrossSinking;
}

void step_cross_dig(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  Player& opponent = effect_opponent(entry);
  if (entry.age == 0) {
    owner.falling_count = 0;
    owner.falling2_count = 0;
    owner.stun_frames = kCrossStun;
    opponent.stun_frames = kCrossStun;
    entry.scratch_x = kCrossStartColumn[owner.side == 0 ? 0 : 1];
    entry.scratch_y = kTopRow;
    entry.charge = kCrossSinking;
  }
  if (entry.scratch_y < 0) {
    owner.stun_frames = 0;
    opponent.stun_frames = 0;
    entry.frames_left = 0;
    return;
  }
  if (!on_age(entry, kCrossPeriod, 1)) return;

  Player& under = cross_field(entry, entry.scratch_x);
  clear_if_occupied(under, entry.scratch_x % kFieldColumns, entry.scratch_y);

  const bool left = held(owner, kInputLeft);
  const bool right = held(owner, kInputRight);
  switch (entry.charge) {
    case kCrossLeft:
      if (left) {
        cross_step_left(entry);
      } else {
        entry.scratch_y -= 1;
        entry.charge = kCrossSinking;
      }
      break;
    case kCrossRight:
      if (right) {
        cross_step_right(entry);
      } else {
        entry.scratch_y -= 1;
        entry.charge = kCrossSinking;
      }
      break;
    default:
      if (left) {
        entry.charge = kCrossLeft;
        cross_step_left(entry);
      } else if (right) {
        entry.charge = kCrossRight;
        cross_step_right(entry);
      } else {
        entry.scratch_y -= 1;
      }
      break;
  }
}

}  // namespace

bool step_cursor_spell(SpellSlot& entry) {
  switch (entry.kind) {
    case 32:
      step_dolls(entry, kDollPeriod, false);
      return true;
    case 34:
      step_possessed_cards(entry);
      return true;
    case 36:
      step_dig(entry);
      return true;
    case 48:
      step_cross_dig(entry);
      return true;
    case 69:
      step_dolls(entry, kBossDollPeriod, true);
      return true;
    default:
      return false;
  }
}
