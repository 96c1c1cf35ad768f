/*
 * Drives the row planners through one think frame. Every coming card loses its old plan and is
 * counted by value; rows are then walked upward, and each row with an empty scratch cell gets a
 * census and goes to the planner's choose_row, which assigns cards through RowPlan::plan. Because
 * plan spends a free column and a coming count, rows above see only the cards still unplanned. The
 * walk ends once every coming card has a row, and cpu_steer_to_plan acts on the result.
 * best_row_values and fill_free_cells are tools a choose_row can call.
 */
#include "cpu/row_planning.h"

#include "cpu/cpu_controller.h"
#include "cpu/scratch_field.h"
#include "cpu/steering.h"

namespace {

// The emergency wrapper's stages.
constexpr int32_t kModePlanning = 0;
constexpr int32_t kModeClearing = 1;
constexpr int32_t kClearAboveHeight = 8;
constexpr int32_t kPlanBelowHeight = 4;

// Tests the raw suit field of the scratch cell, where the censuses read shown values.
bool row_has_empty_cell(const Player& player, int32_t row) {
  for (int32_t c = 0; c < kFieldColumns; ++c)
    if (player.scratch[c][row].suit == kSuitEmpty) return true;
  return false;
}

bool any_unplanned(const RowPlan& plan) {
  for (int32_t i = 0; i < plan.coming.count; ++i)
    if (RowPlan::unplanned(*plan.coming.cards[i])) return true;
  return false;
}

void take_row_census(RowPlan& plan) {
  plan.row_count = ValueCounts{};
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    const int32_t shown = plan.value_of(plan.player.scratch[c][plan.row]);
    plan.row_count.add(shown);
    // A cell is free when its counted value is 0, the same cells row_count[0] counts as empties.
    plan.free[c] = shown == 0;
  }
}

// Example: with d = 3, kAllButMostPlentiful takes a card whose value has a count of 2 or 5 but not
// 3; the other rules take only a count of 3.
bool fill_takes(FillRule rule, int32_t count, int32_t d) {
  return rule == FillRule::kAllButMostPlentiful ? count != d : count == d;
}

// Framework steps 3 to 6: a fresh plan for every coming card, then the steering.
void plan_and_steer(CpuController& cpu, const RowPlanner& planner) {
  RowPlan plan{*cpu.player, planner.value, {}, {}, 0, {}, {}};
  Player& player = plan.player;
  collect_coming_cards(player, kPlannerQueueSlots, plan.coming);
  for (int32_t i = 0; i < plan.coming.count; ++i) {
    Card& card = *plan.coming.cards[i];
    // Clearing every plan first makes unplanned() true for all coming cards, so the count below
    // covers each of them.
    card.plan_row = kNoPlanRow;
    card.plan_column = 0;
    card.plan_weight = 0;
    plan.coming_count.add(plan.value_of(card));
  }
  build_scratch_field(player);
  for (plan.row = 0; plan.row < kFieldRows; ++plan.row) {
    if (!any_unplanned(plan)) break;
    // Full rows get no census and no choice; the row counter still advances.
    if (!row_has_empty_cell(player, plan.row)) continue;
    take_row_census(plan);
    planner.choose_row(plan);
  }
  cpu_steer_to_plan(cpu);
}

}  // namespace

int32_t RowPlan::lowest_free_column() const {
  for (int32_t c = 0; c < kFieldColumns; ++c)
    if (free[c]) return c;
  return -1;
}

int32_t RowPlan::free_cells() const {
  int32_t n = 0;
  for (const bool f : free) n += f ? 1 : 0;
  return n;
}

void RowPlan::plan(Card& card, int32_t column) {
  card.plan_row = row;
  card.plan_column = column;
  // Both the column and the value's count are spent, so later passes over this row and the rows
  // above see one card fewer of that value.
  free[column] = false;
  coming_count.add(value_of(card), -1);
}

void RowPlan::place_cards_of(int32_t x) {
  for (int32_t i = 0; i < coming.count; ++i) {
    Card& card = *coming.cards[i];
    if (!unplanned(card) || value_of(card) != x) continue;
    const int32_t column = lowest_free_column();
    // Stops when the row has no free cell, leaving the remaining cards of x unplanned for higher
    // rows.
    if (column < 0) return;
    plan(card, column);
  }
}

int32_t RowPlan::first_coming_of(const int32_t* values, int32_t count) const {
  for (int32_t i = 0; i < coming.count; ++i) {
    const Card& card = *coming.cards[i];
    if (!unplanned(card)) continue;
    for (int32_t k = 0; k < count; ++k)
      if (value_of(card) == values[k]) return values[k];
  }
  // Falls back to the last entry, so the list must hold at least one value.
  return values[count - 1];
}

BestValues best_row_values(const RowPlan& plan) {
  BestValues best{-1, {}, 0};
  for (int32_t v = 1; v < kCountedValues; ++v) {
    // Coming cards count only up to the row's empty cells. Example: 4 coming sevens, 2 empties and
    // 1 seven already in the row give 2 + 1 = 3.
    const int32_t from_coming = plan.coming_count[v] < plan.empties() ? plan.coming_count[v] : plan.empties();
    const int32_t value = from_coming + plan.row_count[v];
    // Starting g at -1 means value 1 always sets it, so count is at least 1.
    if (value > best.g) {
      best.g = value;
      best.count = 0;
    }
    if (value == best.g) best.values[best.count++] = v;
  }
  return best;
}

void fill_free_cells(RowPlan& plan, FillRule rule) {
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    if (!plan.free[c]) continue;
    int32_t d = 0;
    for (int32_t v = 0; v < kCountedValues; ++v) {
      const int32_t n = plan.coming_count[v];
      if (n <= 0) continue;
      // For kRarest, d takes the first positive count and then drops to the smallest; the other
      // rules climb to the largest. Value 0 is included here, unlike in best_row_values.
      const bool better = rule == FillRule::kRarest ? (d == 0 || n < d) : n > d;
      if (better) d = n;
    }
    if (d == 0) continue;  // nothing left to plan
    for (int32_t i = 0; i < plan.coming.count; ++i) {
      Card& card = *plan.coming.cards[i];
      const int32_t v = plan.value_of(card);
      // A value outside the count tables is never planned.
      if (!RowPlan::unplanned(card) || !ValueCounts::counted(v)) continue;
      // The chosen card's count is read now, so each column recomputes d after the previous card
      // was removed from coming_count.
      if (!fill_takes(rule, plan.coming_count[v], d)) continue;
      plan.plan(card, c);
      break;
    }
  }
}

void plan_rows(CpuController& cpu, const RowPlanner& planner) {
  if (!cpu_think_frame(cpu)) return;
  cpu.drop_request = false;
  plan_and_steer(cpu, planner);
}

void plan_rows_or_clear(CpuController& cpu, const RowPlanner& planner) {
  if (!cpu_think_frame(cpu)) return;
  cpu.drop_request = false;
  const Player& player = *cpu.player;
  if (cpu.mode == kModePlanning) {
    plan_and_steer(cpu, planner);
    if (player.scratch_height > kClearAboveHeight) cpu.mode = kModeClearing;
  } else {
    cpu_emergency_clear(cpu);
    // The two heights make a hysteresis: between 4 and 8 the current mode is kept.
    if (player.scratch_height < kPlanBelowHeight) cpu.mode = kModePlanning;
  }
}
