// What the three row planners share: one think frame gives every coming card
// (the falling list, then queue slots 1..8) a destination cell, row by row up
// the scratch field, and hands the plan to the plan steering. The planners
// differ only in the value they count (number or suit) and in how one row is
// chosen.
#pragma once

#include <cstdint>

#include "battle/card.h"
#include "battle/player.h"
#include "cpu/coming_cards.h"

struct CpuController;

// The working tables of one think frame and the row being planned.
struct RowPlan {
  Player& player;
  int32_t Card::*value;  // what the planner counts and compares
  ComingCards coming;
  ValueCounts coming_count;  // over the cards still unplanned
  int32_t row;
  ValueCounts row_count;  // census of the row; index 0 counts the empty cells
  bool free[kFieldColumns];

  int32_t value_of(const Card& card) const { return card.*value; }
  static bool unplanned(const Card& card) { return card.plan_row == kNoPlanRow; }
  int32_t empties() const { return row_count[0]; }
  int32_t lowest_free_column() const;
  int32_t free_cells() const;
  // Gives the card the cell (row, column); the column stops being free.
  void plan(Card& card, int32_t column);
  // Walks the unplanned cards and plans every card of the value into the
  // lowest free column; ends at the first one that finds no column.
  void place_cards_of(int32_t x);
  // The value of the first unplanned card, in arrival order, whose value is
  // in the list; the last entry when none is. The list is not empty.
  int32_t first_coming_of(const int32_t* values, int32_t count) const;
};

// The most cards of one value (number or suit) that a row can end up holding,
// g, and the values 1..19 that reach it, in increasing order (never empty).
struct BestValues {
  int32_t g;
  int32_t values[kCountedValues];
  int32_t count;
};
BestValues best_row_values(const RowPlan& plan);

// How a planner fills the free cells it did not choose for its aim, column by
// column: d is taken afresh for every column over the values 0..19 whose
// coming count is above 0.
enum class FillRule {
  kRarest,              // the smallest count; a card of count d
  kMostPlentiful,       // the largest count; a card of count d
  kAllButMostPlentiful  // the largest count; a card of any other count
};
void fill_free_cells(RowPlan& plan, FillRule rule);

using RowChoice = void (*)(RowPlan&);

struct RowPlanner {
  int32_t Card::*value;
  RowChoice choose_row;
};

// The whole think frame: nothing off think frames.
void plan_rows(CpuController& cpu, const RowPlanner& planner);
// The planner while the stack is low, the emergency routine from above
// height 8 until it is back below 4.
void plan_rows_or_clear(CpuController& cpu, const RowPlanner& planner);
