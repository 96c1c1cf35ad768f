/*
 * Moves a player's cards from two falling lists into the field grid. rebuild_occupancy_map derives
 * the occupied, reserved and cell_y_offsets maps from the field and both lists. settle_field_cards
 * and update_falling_cards read those maps and change them only for the cells a step moves
 * through. The main list is kept lowest card first, so cards below are handled before the cards
 * that may rest on them. A landed card is copied into the field, taken out of its list, and
 * followed by row evaluation and chain bookkeeping.
 */
#include "battle/field.h"

#include <utility>

#include "battle/assets.h"
#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/fall_speed.h"
#include "battle/player.h"
#include "battle/row_evaluation.h"

namespace {

bool field_cell_taken(const Player& player, int32_t column, int32_t row) {
  return player.field[column][row].suit != kSuitEmpty;
}

// A card can only be lifted out of an occupied cell up to the top row; a full
// column makes it share (and on landing replace) the top card.
void raise_out_of_taken_cells(const Player& player, Card& card) {
  while (card.row < kTopRow && player.occupied[card.column][card.row]) ++card.row;
}

void raise_out_of_field_cards(const Player& player, Card& card) {
  while (card.row < kTopRow && field_cell_taken(player, card.column, card.row)) ++card.row;
}

bool is_higher(const Card& a, const Card& b) {
  return a.row > b.row || (a.row == b.row && a.fall_offset > b.fall_offset);
}

// Keeps a list ordered lowest card first, so cards below are always
// processed before the cards that may rest on them.
void move_toward_front(Card* list, int32_t index) {
  // One insertion step toward index 0: a card that just dropped a row swaps past every earlier
  // card that now sits higher.
  while (index > 0 && is_higher(list[index - 1], list[index])) {
    std::swap(list[index - 1], list[index]);
    --index;
  }
}

// A card with no usable period would divide by zero; it falls at the
// player's pace instead (the slowest pace before the first reset).
void ensure_fall_period(const Player& player, Card& card) {
  if (card.fall_period > 0) return;
  card.fall_period = player.fall_period > 0 ? player.fall_period : kFallSpeedTable[0].frames_per_row;
}

// Returns whether the bits asked for a sideways move at all.
bool steer_sideways(Player& player, Card& card, uint8_t bits) {
  // Left wins when both bits are set, and a move blocked by the edge or a taken cell still counts
  // as asked for, so the caller restarts its repeat delay.
  if (bits & kInputLeft) {
    if (card.column > 0 && !player.occupied[card.column - 1][card.row]) {
      --card.column;
      play_sound(*player.game, kSoundMove);
    }
    return true;
  }
  if (bits & kInputRight) {
    if (card.column < kFieldColumns - 1 && !player.occupied[card.column + 1][card.row]) {
      ++card.column;
      play_sound(*player.game, kSoundMove);
    }
    return true;
  }
  return false;
}

// controlled_cell is written before any steering, so it holds the card's cell as it was at the
// start of this update.
void steer_controlled_card(Player& player, int32_t index, bool decide) {
  Card& card = player.falling[index];
  player.controlled_cell[0] = card.column;
  player.controlled_cell[1] = card.row;
  // Decide speeds up only this card unless fast_fall_all already did so for all cards; with a
  // period of 42 the timer loses 8 extra frames.
  if (decide && !player.fast_fall_all) card.fall_timer -= card.fall_period / kFastFallDivisor;

  if (player.repeat_timer < 0) {
    const uint8_t bits = player.input_bits;
    if (steer_sideways(player, card, bits)) player.repeat_timer = kMoveRepeatFrames;
    // Up hands control to the next card in the list, which sits higher; from the last card,
    // control goes to the spawn cursor instead.
    if (bits & kInputUp) {
      card.controlled = false;
      if (index + 1 < player.falling_count) {
        player.falling[index + 1].controlled = true;
      } else {
        player.cursor_ready = true;
      }
      play_sound(*player.game, kSoundSwitch);
      player.repeat_timer = kSwitchRepeatFrames;
    } else if (bits & kInputDown) {
      if (index > 0) {
        card.controlled = false;
        player.falling[index - 1].controlled = true;
      }
      play_sound(*player.game, kSoundSwitch);
      player.repeat_timer = kSwitchRepeatFrames;
    }
  }

  // Under mirror control the first opponent's bits also steer this card, on a separate repeat
  // timer. With boss_rule those bits are overwritten first: left while this player holds right,
  // and right otherwise.
  if (player.mirror_control && player.others[0] != nullptr) {
    Player& opponent = *player.others[0];
    if (player.boss_rule) opponent.input_bits = (player.input_bits & kInputRight) ? kInputLeft : kInputRight;
    if (player.opponent_repeat_timer < 0 && steer_sideways(player, card, opponent.input_bits))
      player.opponent_repeat_timer = kMirrorRepeatFrames;
  }
}

struct Descent {
  bool lands;
  int32_t stored_offset;
};

// Steps a card into the cell below once its offset is used up, or decides
// that it lands. Cards of the main list that catch up with a falling card in
// the cell below ride one pixel above it instead.
Descent descend(Player& player, Card* list, int32_t index, bool ride_on_falling_cards) {
  Card& card = list[index];
  // On the bottom row the card lands once its offset reaches 0, lifted first if a field card has
  // taken that cell.
  if (card.row == 0) {
    if (card.fall_offset > 0) return {false, 0};
    raise_out_of_field_cards(player, card);
    return {true, 0};
  }
  const int32_t column = card.column;
  // With the cell below free, the card's occupancy moves down a row once its offset is used up,
  // and its timer restarts at a full period.
  if (!player.occupied[column][card.row - 1]) {
    if (card.fall_offset <= 0) {
      player.occupied[column][card.row] = 0;
      player.occupied[column][card.row - 1] = 1;
      --card.row;
      card.fall_timer = card.fall_period;
      card.fall_offset = kCellPixels;
    }
    move_toward_front(list, index);
    return {false, 0};
  }
  // Above a taken cell the card keeps falling until it is no higher than that cell's offset, so it
  // rests flush on a card that is still settling.
  if (card.fall_offset > player.cell_y_offsets[column][card.row - 1]) return {false, 0};
  raise_out_of_field_cards(player, card);
  const int32_t below = card.row - 1;
  // Only main-list cards are reserved, so a main-list card that catches one hovers a pixel above
  // it instead of landing; secondary cards pass false and land on anything.
  if (ride_on_falling_cards && player.reserved[column][below]) {
    card.fall_offset = player.cell_y_offsets[column][below] + 1;
    return {false, 0};
  }
  // The field copy keeps the lower cell's offset, e.g. 14 when landing on a card that is still 14
  // pixels up.
  return {true, player.cell_y_offsets[column][below]};
}

void store_in_field(Player& player, const Card& card, int32_t stored_offset) {
  if (card.suit == kSuitVanishing) return;
  Card& cell = player.field[card.column][card.row];
  cell.shown_suit = card.shown_suit;
  cell.suit = card.suit;
  cell.shown_number = card.shown_number;
  cell.number = card.number;
  cell.variant = card.variant;
  cell.fall_offset = stored_offset;
  cell.column = card.column;
  cell.row = card.row;
  cell.state = kCardInField;
}

void finish_landing(Player& player) {
  evaluate_completed_rows(player);
  // Unless the chain is frozen or kept, each landing uses one unit of chain stock, and with no
  // stock left it breaks the chain.
  if (!player.chain_frozen && !player.chain_kept) {
    if (player.chain_stock > 0) {
      --player.chain_stock;
    } else {
      player.chain = 0;
    }
  }
  player.card_landed = true;
}

// Closes the gap at index; the record left free at the end is cleared.
void close_gap(Card* list, int32_t& count, int32_t index) {
  // Example with count 3 and index 0: slot 0 is cleared, then slots 1 and 2 each move down and are
  // cleared behind, leaving count 2.
  construct_card(list[index]);
  for (int32_t k = index; k + 1 < count; ++k) {
    list[k] = list[k + 1];
    construct_card(list[k + 1]);
  }
  --count;
}

}  // namespace

// Main cards are placed in list order, so each is lifted above the field and above the lower cards
// placed before it; a card that reaches the top row stays there even on a taken cell.
void rebuild_occupancy_map(Player& player) {
  for (int32_t c = 0; c < kFieldColumns; ++c)
    for (int32_t r = 0; r < kFieldRows; ++r) {
      player.reserved[c][r] = 0;
      const Card& cell = player.field[c][r];
      const bool taken = cell.suit != kSuitEmpty;
      player.occupied[c][r] = taken ? 1 : 0;
      player.cell_y_offsets[c][r] = taken ? cell.fall_offset : 0;
    }
  for (int32_t i = 0; i < player.falling_count; ++i) {
    Card& card = player.falling[i];
    raise_out_of_taken_cells(player, card);
    player.occupied[card.column][card.row] = 1;
    player.reserved[card.column][card.row] = 1;
    player.cell_y_offsets[card.column][card.row] = card.fall_offset;
  }
  for (int32_t r = 0; r < kFieldRows; ++r) player.occupied[kWallColumn][r] = 1;
  for (int32_t i = 0; i < player.falling2_count; ++i) {
    Card& card = player.falling2[i];
    raise_out_of_taken_cells(player, card);
    player.occupied[card.column][card.row] = 1;
    player.cell_y_offsets[card.column][card.row] = card.fall_offset;
  }
}

void settle_field_cards(Player& player) {
  if (player.stun_frames > 0) {
    player.field_settled = false;
    return;
  }
  const int32_t frame = player.game->frame;
  // A settled field is rescanned only every third frame; any movement clears field_settled, and
  // the scan then runs on every update again.
  if (player.field_settled && frame % kSettledScanInterval != 0) return;

  player.field_settled = true;
  for (int32_t r = 0; r < kFieldRows; ++r)
    for (int32_t c = 0; c < kFieldColumns; ++c) {
      Card& cell = player.field[c][r];
      if (cell.suit == kSuitEmpty) continue;
      // An offset of 20 over an empty cell goes 13, then 6, then -1, at which point the card moves
      // down a row with offset 41.
      cell.fall_offset -= kSettlePixels;
      if (r == 0) {
        if (cell.fall_offset > 0) {
          player.field_settled = false;
        } else {
          cell.fall_offset = 0;
        }
      } else if (!player.occupied[c][r - 1]) {
        if (cell.fall_offset > 0) {
          player.field_settled = false;
        } else {
          Card& below = player.field[c][r - 1];
          below.shown_suit = cell.shown_suit;
          below.suit = cell.suit;
          below.shown_number = cell.shown_number;
          below.number = cell.number;
          below.variant = cell.variant;
          below.fall_offset = cell.fall_offset + kCellPixels;
          cell.shown_suit = kSuitEmpty;
          cell.suit = kSuitEmpty;
          cell.shown_number = 0;
          cell.number = 0;
          cell.fall_offset = 0;
          player.occupied[c][r] = 0;
          player.field_settled = false;
        }
      } else if (cell.fall_offset > player.cell_y_offsets[c][r - 1]) {
        player.field_settled = false;
      } else {
        cell.fall_offset = player.cell_y_offsets[c][r - 1];
      }
    }
}

void update_falling_cards(Player& player) {
  player.card_landed = false;
  const int32_t fall_step = (player.stun_frames > 0 || player.falling_held) ? 0 : 1;
  if (player.falling_frozen) return;
  const bool decide = (player.input_bits & kInputDecide) != 0 || player.auto_drop;

  int32_t i = 0;
  while (i < player.falling_count) {
    Card& card = player.falling[i];
    ensure_fall_period(player, card);
    // The clamp keeps the card within one cell above its row. The period is checked again because
    // the player's value, taken while spawning is enabled, may be 0.
    if (card.fall_timer > card.fall_period) card.fall_timer = card.fall_period;
    if (player.spawning_enabled) card.fall_period = player.fall_period;
    ensure_fall_period(player, card);
    if (decide && player.fast_fall_all) card.fall_timer -= card.fall_period / kFastFallDivisor;
    if (card.controlled) steer_controlled_card(player, i, decide);
    card.fall_timer -= fall_step;
    // With a period of 84 and 42 frames left, the card is 42*42/84 = 21 pixels above its row.
    card.fall_offset = card.fall_timer * kCellPixels / card.fall_period;

    const Descent descent = descend(player, player.falling, i, true);
    if (!descent.lands) {
      ++i;
      continue;
    }
    store_in_field(player, player.falling[i], descent.stored_offset);
    play_sound(*player.game, kSoundLand);
    remove_falling_card(player, i);  // the next card moves into index i
    finish_landing(player);
  }

  i = 0;
  // Secondary cards are neither timed nor steered here; they only step down or land according to
  // the offsets they already hold.
  while (i < player.falling2_count) {
    const Descent descent = descend(player, player.falling2, i, false);
    if (!descent.lands) {
      ++i;
      continue;
    }
    store_in_field(player, player.falling2[i], descent.stored_offset);
    play_sound(*player.game, kSoundLand);
    remove_secondary_falling_card(player, i);
    finish_landing(player);
  }
}

void remove_falling_card(Player& player, int32_t index) {
  // A removed controlling card passes control to the next, higher card. Removing the last of
  // several cards returns control to the spawn cursor with a decide delay, and removing the only
  // card leaves nothing in control.
  if (index < 0 || index >= player.falling_count) return;
  if (player.falling[index].controlled) {
    if (index + 1 < player.falling_count) {
      player.falling[index + 1].controlled = true;
    } else if (index > 0) {
      player.cursor_ready = true;
      player.decide_repeat_timer = kLastCardDecideDelay;
    }
  }
  close_gap(player.falling, player.falling_count, index);
}

void remove_secondary_falling_card(Player& player, int32_t index) {
  if (index < 0 || index >= player.falling2_count) return;
  if (player.falling2[index].controlled) {
    if (index + 1 < player.falling2_count) {
      player.falling2[index + 1].controlled = true;
    } else if (index > 0) {
      player.falling2[0].controlled = true;
    }
  }
  close_gap(player.falling2, player.falling2_count, index);
}

bool open_falling_slot(Player& player, int32_t index) {
  if (player.falling_count >= kFallingCapacity || index < 0 || index > player.falling_count) return false;
  // Copies from the back so nothing is overwritten before it moves. An index equal to the count
  // appends, and the opened slot keeps its old card until the caller writes it.
  for (int32_t k = player.falling_count - 1; k >= index; --k) player.falling[k + 1] = player.falling[k];
  ++player.falling_count;
  return true;
}

void merge_secondary_falling_list(Player& player) {
  int32_t i = 0;
  int32_t s = 0;
  // Merges by row: a secondary card goes before the first main card on a higher row and after any
  // card on its own row, or at the end otherwise. Main rows 2, 5 with secondary rows 3, 7 give 2,
  // 3, 5, 7.
  while (s < player.falling2_count && player.falling_count < kFallingCapacity) {
    const Card& next = player.falling2[s];
    if (i == player.falling_count) {
      construct_card(player.falling[i]);
      copy_card(next, player.falling[i]);
      ++player.falling_count;
      ++s;
    } else if (next.row < player.falling[i].row) {
      open_falling_slot(player, i);
      copy_card(next, player.falling[i]);
      ++i;
      ++s;
    } else {
      ++i;
    }
  }
  // Whatever found no room waits at the front of the secondary list.
  const int32_t left = player.falling2_count - s;
  for (int32_t k = 0; k < left; ++k) player.falling2[k] = player.falling2[s + k];
  player.falling2_count = left;
}

void take_control_from_cursor(Player& player) {
  if (player.falling_count > 0) {
    player.cursor_ready = false;
    player.falling[player.falling_count - 1].controlled = true;
  }
  player.repeat_timer = kSwitchRepeatFrames;
  play_sound(*player.game, kSoundSwitch);
}
