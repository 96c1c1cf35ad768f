// The sets planner aims every row at cards of one number: five of a kind,
// four, three with a pair, pairs.
#include "cpu/row_planners.h"
#include "cpu/row_planning.h"

namespace {

constexpr int32_t kFirstNumber = 1;
constexpr int32_t kRowCells = kFieldColumns;

// Keeps the numbers whose coming count is at most that of every number kept
// before them, so a row of three or four leans toward the scarcer numbers and
// leaves the plentiful ones for the rows above. The first always stays.
void keep_scarcer_numbers(const RowPlan& plan, BestValues& best) {
  int32_t minimum = plan.coming_count[best.values[0]];
  int32_t kept = 1;
  for (int32_t i = 1; i < best.count; ++i) {
    const int32_t n = plan.coming_count[best.values[i]];
    if (n > minimum) continue;
    minimum = n;
    best.values[kept++] = best.values[i];
  }
  best.count = kept;
}

bool lies_once(const RowPlan& plan, int32_t number) { return number >= kFirstNumber && plan.row_count[number] == 1; }

// Walks the unplanned cards while a column is free; every card that the test
// accepts goes into the lowest free column.
template <typename Accepts>
void place_while_free(RowPlan& plan, Accepts accepts) {
  for (int32_t i = 0; i < plan.coming.count && plan.lowest_free_column() >= 0; ++i) {
    Card& card = *plan.coming.cards[i];
    if (RowPlan::unplanned(card) && accepts(plan.value_of(card))) plan.plan(card, plan.lowest_free_column());
  }
}

// The first unplanned card that the test accepts, or null.
template <typename Accepts>
Card* first_unplanned(const RowPlan& plan, Accepts accepts) {
  for (int32_t i = 0; i < plan.coming.count; ++i) {
    Card& card = *plan.coming.cards[i];
    if (RowPlan::unplanned(card) && accepts(plan.value_of(card))) return &card;
  }
  return nullptr;
}

// The smallest coming count above 1 among the numbers; 0 when no count is.
int32_t smallest_pairable_count(const RowPlan& plan) {
  int32_t smallest = 0;
  for (int32_t k = kFirstNumber; k < kCountedValues; ++k) {
    const int32_t n = plan.coming_count[k];
    if (n > 1 && (smallest == 0 || n < smallest)) smallest = n;
  }
  return smallest;
}

// A three in the row: one free cell takes a card the row holds once (a full
// house), two free cells take a pair from the scarcest coming numbers.
void complete_three(RowPlan& plan) {
  if (plan.free_cells() == 1) {
    Card* const card = first_unplanned(plan, [&](int32_t v) { return lies_once(plan, v); });
    if (card) plan.plan(*card, plan.lowest_free_column());
  } else if (plan.free_cells() == 2) {
    for (int32_t c = 0; c < kFieldColumns; ++c) {
      if (!plan.free[c]) continue;
      const int32_t count = smallest_pairable_count(plan);
      if (count == 0) continue;
      Card* const card =
          first_unplanned(plan, [&](int32_t v) { return v >= kFirstNumber && plan.coming_count[v] == count; });
      if (card) plan.plan(*card, c);
    }
  }
}

// Pairs: partners for the cards the row holds once, then one new pair from a
// number of which exactly two are coming.
void build_pairs(RowPlan& plan) {
  place_while_free(plan, [&](int32_t v) { return lies_once(plan, v); });
  if (plan.free_cells() < 2) return;
  int32_t pair = -1;
  place_while_free(plan, [&](int32_t v) {
    if (pair >= 0) return v == pair;
    if (v < kFirstNumber || plan.coming_count[v] != 2) return false;
    pair = v;
    return true;
  });
}

void choose_sets_row(RowPlan& plan) {
  BestValues best = best_row_values(plan);
  switch (best.g) {
    case kRowCells:
      plan.place_cards_of(plan.first_coming_of(best.values, best.count));
      return;
    case kRowCells - 1:
      keep_scarcer_numbers(plan, best);
      plan.place_cards_of(plan.first_coming_of(best.values, best.count));
      break;
    case kRowCells - 2:
      keep_scarcer_numbers(plan, best);
      plan.place_cards_of(plan.first_coming_of(best.values, best.count));
      complete_three(plan);
      break;
    case kRowCells - 3:
      build_pairs(plan);
      break;
    default:
      break;
  }
  fill_free_cells(plan, FillRule::kRarest);
}

constexpr RowPlanner kSetsPlanner{&Card::shown_number, choose_sets_row};

}  // namespace

void cpu_plan_12_sets(CpuController& cpu) { plan_rows(cpu, kSetsPlanner); }

void cpu_plan_13_sets_emergency(CpuController& cpu) { plan_rows_or_clear(cpu, kSetsPlanner); }
