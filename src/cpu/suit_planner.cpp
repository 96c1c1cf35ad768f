// The suit planner plans a row only when five cards of one suit can complete
// it; every other row takes the cards that are not of the most plentiful
// coming suit, which stays available for the flush rows. Every shown suit
// value, garbage and the special suits included, counts as a suit of its own.
#include "cpu/row_planners.h"
#include "cpu/row_planning.h"

namespace {

constexpr int32_t kFlush = kFieldColumns;

void choose_suits_row(RowPlan& plan) {
  const BestValues best = best_row_values(plan);
  if (best.g == kFlush) {
    plan.place_cards_of(plan.first_coming_of(best.values, best.count));
    return;
  }
  fill_free_cells(plan, FillRule::kAllButMostPlentiful);
}

constexpr RowPlanner kSuitPlanner{&Card::shown_suit, choose_suits_row};

}  // namespace

void cpu_plan_27_suits(CpuController& cpu) { plan_rows(cpu, kSuitPlanner); }

void cpu_plan_28_suits_emergency(CpuController& cpu) { plan_rows_or_clear(cpu, kSuitPlanner); }
