/*
 * Builds a compacted copy of the player's field in the scratch grid. Every cell is reset, then
 * each column's cards are copied downward with gaps removed, and scratch_height records the
 * highest occupied row. The falling variant rebuilds that grid first, then stacks each falling
 * card on top of its column and raises the height again. The cell queries read whatever the last
 * build left.
 */
#include "cpu/scratch_field.h"

#include "battle/card.h"
#include "battle/player.h"

namespace {

bool inside_field(int32_t column, int32_t row) {
  return column >= 0 && column < kFieldColumns && row >= 0 && row < kFieldRows;
}

// Cards in rows 0..11 of a compacted scratch column.
int32_t scratch_column_count(const Player& player, int32_t column) {
  // Counting stops at the first empty cell; this equals the column's card count only because the
  // builders leave no gaps below a card.
  int32_t count = 0;
  while (count < kFieldRows && player.scratch[column][count].suit != kSuitEmpty) ++count;
  return count;
}

// A falling card lands on top of its compacted column, whatever its own row.
void drop_into_scratch(Player& player, const Card& card) {
  if (card.column < 0 || card.column >= kFieldColumns) return;
  // Example: a column holding 3 cards gives row 3, so the card lands there. With 12 cards, row
  // equals kFieldRows and the card is left out.
  const int32_t row = scratch_column_count(player, card.column);
  if (row < kFieldRows) copy_card(card, player.scratch[card.column][row]);
}

void raise_scratch_height(Player& player) {
  for (int32_t column = 0; column < kFieldColumns; ++column) {
    // An empty column gives -1, which never raises the height.
    const int32_t top = scratch_column_count(player, column) - 1;
    if (top > player.scratch_height) player.scratch_height = top;
  }
}

}  // namespace

void build_scratch_field(Player& player) {
  for (int32_t column = 0; column < kFieldColumns; ++column)
    for (int32_t row = 0; row < kFieldRows; ++row) construct_card(player.scratch[column][row]);
  player.scratch_height = 0;
  for (int32_t column = 0; column < kFieldColumns; ++column) {
    // count is also the next free row, so copies fill rows 0, 1, 2… whatever rows the cards held
    // on the field.
    int32_t count = 0;
    for (int32_t row = 0; row < kFieldRows; ++row) {
      const Card& card = player.field[column][row];
      if (card.suit != kSuitEmpty) copy_card(card, player.scratch[column][count++]);
    }
    if (count - 1 > player.scratch_height) player.scratch_height = count - 1;
  }
}

void build_scratch_field_with_falling(Player& player) {
  build_scratch_field(player);
  for (int32_t i = 0; i < player.falling_count; ++i) drop_into_scratch(player, player.falling[i]);
  raise_scratch_height(player);
}

bool scratch_cell_empty(const Player& player, int32_t column, int32_t row) {
  return player.scratch[column][row].shown_suit == kSuitEmpty;
}

bool scratch_card_at(const Player& player, int32_t column, int32_t row) {
  return inside_field(column, row) && player.scratch[column][row].suit != kSuitEmpty;
}
