/*
 * Bounds-checked reads of the player's occupancy map, with edge, wall and floor treated as filled
 * cells.
 */
#include "cpu/occupancy.h"

#include "battle/card.h"
#include "battle/player.h"

bool cpu_cell_taken(const Player& player, int32_t column, int32_t row) {
  // Out-of-range cells report taken, so a card in column 0 has no free left cell.
  if (column < 0 || column >= kFieldColumns || row < 0 || row >= kFieldRows) return true;
  return player.occupied[column][row] != 0;
}

bool cpu_left_free(const Player& player, const Card& card) {
  return !cpu_cell_taken(player, card.column - 1, card.row);
}

bool cpu_right_free(const Player& player, const Card& card) {
  return !cpu_cell_taken(player, card.column + 1, card.row);
}

// A card on row 0 looks at row -1, which counts as taken, so it never reads as free below.
bool cpu_below_free(const Player& player, const Card& card) {
  return !cpu_cell_taken(player, card.column, card.row - 1);
}
