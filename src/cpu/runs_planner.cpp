// The runs planner aims every row at five consecutive numbers: of the windows
// the row's cards fit into, the one whose missing numbers all arrive soonest.
#include "cpu/row_planners.h"
#include "cpu/row_planning.h"

namespace {

constexpr int32_t kFirstNumber = 1;
constexpr int32_t kKing = 13;
constexpr int32_t kRunLength = 5;
// Window starts over the cyclic order 10 J Q K A 2 .. K: position -4 is the
// ten, 0 the ace, 12 the king.
constexpr int32_t kFirstWindowStart = -4;
constexpr int32_t kLastWindowStart = 8;

constexpr int32_t number_at_position(int32_t p) { return p < 0 ? p + 14 : p + 1; }

bool row_can_run(const RowPlan& plan) {
  for (int32_t k = kFirstNumber; k < kCountedValues; ++k) {
    if (plan.row_count[k] >= 2) return false;
    if (k > kKing && plan.row_count[k] > 0) return false;
  }
  return true;
}

bool in_window(int32_t number, int32_t start) {
  for (int32_t p = start; p < start + kRunLength; ++p)
    if (number_at_position(p) == number) return true;
  return false;
}

// The arrival position of the first unplanned card of every number; -1 when
// none is coming.
void first_needed(const RowPlan& plan, int32_t (&index)[kCountedValues]) {
  for (int32_t& i : index) i = -1;
  for (int32_t i = 0; i < plan.coming.count; ++i) {
    const Card& card = *plan.coming.cards[i];
    const int32_t v = plan.value_of(card);
    if (RowPlan::unplanned(card) && ValueCounts::counted(v) && index[v] < 0) index[v] = i;
  }
}

// The cost of a window (the arrival of its last missing card), or -1 when the
// row's cards and the coming cards cannot complete it.
int32_t window_cost(const RowPlan& plan, const int32_t (&needed)[kCountedValues], int32_t start) {
  for (int32_t k = kFirstNumber; k <= kKing; ++k)
    if (plan.row_count[k] == 1 && !in_window(k, start)) return -1;
  int32_t cost = 0;
  for (int32_t p = start; p < start + kRunLength; ++p) {
    const int32_t number = number_at_position(p);
    if (plan.row_count[number] == 1) continue;
    if (plan.coming_count[number] <= 0) return -1;
    if (needed[number] > cost) cost = needed[number];
  }
  return cost;
}

// The start of the cheapest possible window, the lowest start on ties; -100
// when none is possible. A window whose last missing card is 100 or more
// cards away (behind a long falling list) is no plan at all.
constexpr int32_t kNoWindow = -100;
constexpr int32_t kTooFarCost = 100;
int32_t cheapest_window(const RowPlan& plan) {
  int32_t needed[kCountedValues];
  first_needed(plan, needed);
  int32_t best = kNoWindow;
  int32_t best_cost = kTooFarCost;
  for (int32_t start = kFirstWindowStart; start <= kLastWindowStart; ++start) {
    const int32_t cost = window_cost(plan, needed, start);
    if (cost >= 0 && cost < best_cost) {
      best = start;
      best_cost = cost;
    }
  }
  return best;
}

// One card of every number the window misses; nothing else goes into the row.
void plan_window(RowPlan& plan, int32_t start) {
  bool wanted[kCountedValues] = {};
  for (int32_t p = start; p < start + kRunLength; ++p) {
    const int32_t number = number_at_position(p);
    wanted[number] = plan.row_count[number] == 0;
  }
  for (int32_t i = 0; i < plan.coming.count; ++i) {
    Card& card = *plan.coming.cards[i];
    const int32_t v = plan.value_of(card);
    if (!RowPlan::unplanned(card) || !ValueCounts::counted(v) || !wanted[v]) continue;
    const int32_t column = plan.lowest_free_column();
    if (column < 0) return;
    plan.plan(card, column);
    wanted[v] = false;
  }
}

void choose_runs_row(RowPlan& plan) {
  const int32_t start = row_can_run(plan) ? cheapest_window(plan) : kNoWindow;
  if (start == kNoWindow) {
    // The most plentiful numbers are the least use for runs.
    fill_free_cells(plan, FillRule::kMostPlentiful);
    return;
  }
  plan_window(plan, start);
}

constexpr RowPlanner kRunsPlanner{&Card::shown_number, choose_runs_row};

}  // namespace

void cpu_plan_21_runs(CpuController& cpu) { plan_rows(cpu, kRunsPlanner); }

void cpu_plan_22_runs_emergency(CpuController& cpu) { plan_rows_or_clear(cpu, kRunsPlanner); }
