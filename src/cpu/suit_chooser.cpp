// The row chooser by suit: for five coming cards, the lowest row where the
// card completes or extends a row of its own suit, or where the row is mixed
// already and the card's suit is scarce; the weight tells the steering which
// plan matters most.
#include "battle/card.h"
#include "battle/next_queue.h"
#include "cpu/coming_cards.h"
#include "cpu/cpu_controller.h"
#include "cpu/row_choosers.h"
#include "cpu/row_choosing.h"
#include "cpu/scratch_field.h"
#include "cpu/steering.h"

namespace {

constexpr int32_t kRowCells = kFieldColumns;
constexpr int32_t kCompletionWeight = 100;
// After this many passed rows the card goes low, onto a column below the row.
constexpr int32_t kPassedRowsForLowFallback = 5;
constexpr int32_t kLowFallbackWeight = 0;

void count_coming_card(const Card& card, ValueCounts& counts) {
  if (card.shown_suit != kSuitWild) {
    counts.add(card.shown_suit);
    return;
  }
  for (int32_t s = kSuitFirst; s <= kSuitLast; ++s) counts.add(s);
}

// A wild card counts for each of the four suits.
ValueCounts count_coming_suits(const Player& player) {
  ValueCounts counts;
  visit_chooser_cards(player, true, [&](const Card& card) { count_coming_card(card, counts); });
  return counts;
}

bool row_shows_suits(const Player& player, int32_t row) {
  for (int32_t c = 0; c < kFieldColumns; ++c)
    if (scratch_cell_empty(player, c, row)) return false;
  return true;
}

// A wild card in the row is not among the suits present.
int32_t suits_present(const ValueCounts& row) {
  int32_t n = 0;
  for (int32_t s = kSuitFirst; s <= kSuitGarbage; ++s) n += row[s] > 0 ? 1 : 0;
  return n;
}

bool decide_by_suit(const Player& player, const ValueCounts& coming, const Card& card, ChosenCell& cell) {
  const int32_t s = card.shown_suit;
  ColumnScan scan;
  for (int32_t e = 0; e < kFieldRows; ++e) {
    if (row_shows_suits(player, e)) continue;
    ValueCounts row;
    for (int32_t c = 0; c < kFieldColumns; ++c) row.add(player.scratch[c][e].shown_suit);
    const int32_t i = scan.passed;
    const int32_t empties = row[0];
    const auto take = [&](int32_t column, int32_t weight) {
      cell = {e, column, weight};
      return true;
    };
    if (e >= kChooserTopRow) {
      cell = tallest_column_fallback(player, -2 * i);
      return true;
    }
    if (i > kPassedRowsForLowFallback) {
      if (!tallest_column(player, e - 2, e - 1, cell)) cell = tallest_column_fallback(player, kLowFallbackWeight);
      cell.weight = kLowFallbackWeight;
      return true;
    }
    const int32_t column = scan.first_open_empty(player, e);
    if (column >= 0 && row[s] == kRowCells - 1 && empties == 1) return take(column, kCompletionWeight);
    if (column >= 0 && suits_present(row) >= 2 && coming[s] < kRowCells) return take(column, kRowCells - coming[s]);
    if (row[s] + empties == kRowCells && coming[s] >= empties) {
      if (column >= 0) return take(column, coming[s]);
    } else {
      const int32_t only = scan.only_way_in(player, e);
      if (only >= 0) return take(only, -2 * i);
    }
    scan.pass_row(player, e);
  }
  return false;
}

}  // namespace

void cpu_plan_29_suits_wild(CpuController& cpu) {
  if (!cpu_think_frame(cpu)) return;
  cpu.drop_request = false;
  Player& player = *cpu.player;
  build_scratch_field(player);
  const ValueCounts coming = count_coming_suits(player);
  for (int32_t k = 0; k < kWeightedChooserCards; ++k) {
    Card& card = weighted_chooser_card(player, k);
    ChosenCell cell{};
    if (decide_by_suit(player, coming, card, cell)) take_cell(card, cell, true);
  }
  cpu_steer_to_plan_c(cpu);
}
