/*
 * Holds what the row choosers share: a column scan and a junk fallback. The scan is used row by
 * row: pass_row closes every column whose cell in that row is empty, so later rows see only
 * columns filled up to them. take_cell writes a choice into the card's plan.
 */
#include "cpu/row_choosing.h"

#include "battle/card.h"
#include "battle/field.h"
#include "cpu/scratch_field.h"

namespace {

// Highest row searched for each column's top card when the fallback looks for a landing row.
constexpr int32_t kFallbackHighestRow = 8;

}  // namespace

int32_t ColumnScan::first_open_empty(const Player& player, int32_t row) const {
  for (int32_t c = 0; c < kFieldColumns; ++c)
    if (open[c] && scratch_cell_empty(player, c, row)) return c;
  return -1;
}

int32_t ColumnScan::only_way_in(const Player& player, int32_t row) const {
  int32_t open_count = 0;
  int32_t last_open = -1;
  bool all_empty = true;
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    if (open[c]) {
      ++open_count;
      last_open = c;
    }
    // all_empty needs every column open as well as empty, so once pass_row has closed a column,
    // column 0 is never returned.
    if (!open[c] || !scratch_cell_empty(player, c, row)) all_empty = false;
  }
  // Example: with only column 3 open and its cell empty, the result is 3 even when other cells of
  // the row are empty.
  if (open_count == 1 && scratch_cell_empty(player, last_open, row)) return last_open;
  return all_empty ? 0 : -1;
}

void ColumnScan::pass_row(const Player& player, int32_t row) {
  for (int32_t c = 0; c < kFieldColumns; ++c)
    if (scratch_cell_empty(player, c, row)) open[c] = false;
  ++passed;
}

bool tallest_column(const Player& player, int32_t highest_row, int32_t room_row, ChosenCell& cell) {
  if (highest_row > kTopRow) highest_row = kTopRow;
  bool found = false;
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    if (room_row < 0 || room_row > kTopRow || !scratch_cell_empty(player, c, room_row)) continue;
    int32_t landing = 0;
    for (int32_t r = highest_row; r >= 0; --r) {
      if (!scratch_cell_empty(player, c, r)) {
        landing = r + 1;
        break;
      }
    }
    // The strict greater-than keeps the lowest column on ties; a column with no card at or below
    // highest_row lands at row 0.
    if (!found || landing > cell.row) {
      cell.row = landing;
      cell.column = c;
      found = true;
    }
  }
  return found;
}

ChosenCell tallest_column_fallback(const Player& player, int32_t weight) {
  ChosenCell cell{-1, 0, weight};
  if (!tallest_column(player, kFallbackHighestRow, kFallbackRoomRow, cell)) {
    cell.row = -1;
    cell.column = 0;
  }
  return cell;
}

void take_cell(Card& card, const ChosenCell& cell, bool weighted) {
  card.plan_row = cell.row;
  card.plan_column = cell.column;
  // Unweighted choosers leave the card's existing plan_weight as it was.
  if (weighted) card.plan_weight = cell.weight;
}
