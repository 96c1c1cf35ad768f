// What the row choosers share: they decide for one card at a time, climbing
// the scratch field from the bottom row; a column stays open while it is full
// up to the row being looked at (a card dropped into an empty cell lower down
// could not reach a higher row).
#pragma once

#include <cstdint>

#include "battle/player.h"

struct Card;

// A choice of cell for one card, with the weight the weighted choosers give it.
struct ChosenCell {
  int32_t row;
  int32_t column;
  int32_t weight;
};

struct ColumnScan {
  bool open[kFieldColumns] = {true, true, true, true, true};
  int32_t passed = 0;  // rows with an empty cell passed over without a decision

  // The lowest open column whose cell in the row shows no suit; -1 when none.
  int32_t first_open_empty(const Player& player, int32_t row) const;
  // The last resort of a row: the only open column when its cell is empty,
  // column 0 when the whole row is empty and every column open; else -1.
  int32_t only_way_in(const Player& player, int32_t row) const;
  // Closes the columns whose cell in the row is empty and counts the row as
  // passed.
  void pass_row(const Player& player, int32_t row);
};

// Junk goes on top of the tallest stack that still has room: the column whose
// landing row (above its highest card at or below highest_row) is greatest
// among those whose cell in room_row is empty, the lowest column on ties.
// False when no column has room.
bool tallest_column(const Player& player, int32_t highest_row, int32_t room_row, ChosenCell& cell);
// The row that must have room for junk to go on top of a column.
constexpr int32_t kFallbackRoomRow = 10;
// The fallback over rows 0..8 with room in row 10; column 0, row -1 when
// every column is full there.
ChosenCell tallest_column_fallback(const Player& player, int32_t weight);

// Rows the choosers treat as the top of the field: from here on they only
// stack junk.
constexpr int32_t kChooserTopRow = 9;

void take_cell(Card& card, const ChosenCell& cell, bool weighted);
