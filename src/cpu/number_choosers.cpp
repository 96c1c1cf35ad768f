// The row choosers by number: each card goes to the lowest row where it
// serves the row's best chance of collecting cards of one number (wild cards
// counted in), or where the row is hopeless enough to serve as a dump, or
// where rising garbage rows leave no time to look higher.
#include "battle/card.h"
#include "battle/next_queue.h"
#include "cpu/coming_cards.h"
#include "cpu/cpu_controller.h"
#include "cpu/row_choosers.h"
#include "cpu/row_choosing.h"
#include "cpu/scratch_field.h"
#include "cpu/steering.h"

namespace {

constexpr int32_t kFirstNumber = 1;
constexpr int32_t kKing = 13;
// Rising rows: the pending rows and the stack together reach this height.
constexpr int32_t kRiseDangerHeight = 11;
constexpr int32_t kRowsPerRiseBatch = 10;
// After this many passed rows the card is junk.
constexpr int32_t kPassedRowsForJunk = 8;
// The weighted chooser never counts a card showing this number as best.
constexpr int32_t kUnfavouredNumber = 5;
constexpr int32_t kWeightCycle = 4;

struct NumberRules {
  int32_t Card::*number;  // what the chooser reads as a card's number
  bool weighted;          // the five-card chooser's rules and weights
};
constexpr NumberRules kShownNumbers{&Card::shown_number, false};
constexpr NumberRules kRuleNumbers{&Card::number, false};
constexpr NumberRules kWeightedNumbers{&Card::shown_number, true};

void count_coming_card(const Card& card, int32_t Card::*number, ValueCounts& counts) {
  if (card.shown_suit != kSuitWild) {
    counts.add(card.*number);
    return;
  }
  for (int32_t k = kFirstNumber; k <= kKing; ++k) counts.add(k);
}

// A wild card counts for every number.
ValueCounts count_coming_numbers(const Player& player, bool with_falling, int32_t Card::*number) {
  ValueCounts counts;
  visit_chooser_cards(player, with_falling, [&](const Card& card) { count_coming_card(card, number, counts); });
  return counts;
}

struct NumberCensus {
  ValueCounts row;  // index 0 counts the cells holding no number
  int32_t wilds = 0;

  int32_t empties() const { return row[0]; }
  // How many cards of k the row could end up holding.
  int32_t value(const ValueCounts& coming, int32_t k) const {
    const int32_t from_coming = coming[k] < empties() ? coming[k] : empties();
    return from_coming + row[k] + wilds;
  }
};

bool row_holds_numbers(const Player& player, int32_t row, int32_t Card::*number) {
  for (int32_t c = 0; c < kFieldColumns; ++c)
    if (player.scratch[c][row].*number == 0) return false;
  return true;
}

NumberCensus take_census(const Player& player, int32_t row, int32_t Card::*number) {
  NumberCensus census;
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    const Card& cell = player.scratch[c][row];
    census.row.add(cell.*number);
    if (cell.shown_suit == kSuitWild) ++census.wilds;
  }
  return census;
}

// The part of a weight that spreads cards of one number over the rows.
int32_t weight_spread(int32_t coming, int32_t used) { return coming > used ? (coming - used) % kWeightCycle : 0; }

bool rising_rows_press(const Player& player, int32_t empties, int32_t best_present) {
  const int32_t h = player.scratch_height;
  return player.rise_delay == 0 && player.pending_rows + h >= kRiseDangerHeight &&
         h + empties * (player.pending_rows / kRowsPerRiseBatch + 1) >= kRiseDangerHeight &&
         (best_present >= 2 || empties >= 2);
}

// The decision for one card; false when the rows run out without one.
bool decide_by_number(const Player& player, const ValueCounts& coming, const Card& card, const NumberRules& rules,
                      ChosenCell& cell) {
  const int32_t c = card.*rules.number;
  ColumnScan scan;
  for (int32_t e = 0; e < kFieldRows; ++e) {
    if (row_holds_numbers(player, e, rules.number)) continue;
    const NumberCensus census = take_census(player, e, rules.number);
    const int32_t i = scan.passed;
    const int32_t empties = census.empties();
    const int32_t card_value = rules.weighted && card.shown_number == kUnfavouredNumber ? 0 : census.value(coming, c);
    bool card_is_best = true;
    int32_t best_present = 0;
    for (int32_t k = kFirstNumber; k <= kKing; ++k) {
      const int32_t value = census.value(coming, k);
      if (value > card_value) card_is_best = false;
      if ((census.row[k] > 0 || k == c) && value > best_present) best_present = value;
    }
    const auto take = [&](int32_t column, int32_t weight) {
      cell = {e, column, weight};
      return true;
    };
    if (e >= kChooserTopRow) {
      cell = tallest_column_fallback(player, -2 * i);
      return true;
    }
    if (rules.weighted && e > card.row) {
      // The card is already below this row: stack it where it can still land.
      if (!tallest_column(player, card.row, kFallbackRoomRow, cell)) cell = {-1, 0, 0};
      cell.weight = -2 * i;
      return true;
    }
    const int32_t column = scan.first_open_empty(player, e);
    if (column >= 0 && rising_rows_press(player, empties, best_present)) return take(column, 2 * card_value - i);
    if (i >= kPassedRowsForJunk) {
      cell = tallest_column_fallback(player, -2 * i);
      return true;
    }
    if (column >= 0 && c >= kFirstNumber && census.row[c] > 0 && empties == 1)
      return take(column, 2 * card_value - weight_spread(coming[c], 1) - i);
    if (card_is_best) {
      if (column >= 0) return take(column, 2 * card_value - weight_spread(coming[c], empties) - i);
    } else {
      if (column >= 0 && 2 * best_present < i) return take(column, -2 * i);
      if (column >= 0 && 3 * best_present < i + player.scratch_height) return take(column, -2 * i);
      const int32_t only = scan.only_way_in(player, e);
      if (only >= 0) return take(only, -2 * i);
    }
    scan.pass_row(player, e);
  }
  return false;
}

void place_card(const Player& player, const ValueCounts& coming, Card& card, const NumberRules& rules) {
  ChosenCell cell{};
  if (decide_by_number(player, coming, card, rules, cell)) take_cell(card, cell, rules.weighted);
}

void place_first_falling_card(CpuController& cpu, const NumberRules& rules) {
  if (!cpu_think_frame(cpu)) return;
  cpu.drop_request = false;
  Player& player = *cpu.player;
  build_scratch_field(player);
  // With nothing falling there is nothing to plan; the steering hands
  // control down.
  if (player.falling_count > 0)
    place_card(player, count_coming_numbers(player, true, rules.number), player.falling[0], rules);
  cpu_steer_careful(cpu, player.falling[0], player.falling[0].plan_column);
}

}  // namespace

void cpu_place_14_hand_builder(CpuController& cpu) { place_first_falling_card(cpu, kShownNumbers); }

void cpu_place_15_hand_builder_cursor(CpuController& cpu) {
  if (!cpu_think_frame(cpu)) return;
  cpu.drop_request = false;
  Player& player = *cpu.player;
  build_scratch_field_with_falling(player);
  place_card(player, count_coming_numbers(player, false, kShownNumbers.number), player.queue[kQueueHead],
             kShownNumbers);
  cpu_steer_spawn_cursor(cpu);
}

void cpu_place_16_hand_builder_b(CpuController& cpu) {
  if (!cpu_think_frame(cpu)) return;
  cpu.drop_request = false;
  Player& player = *cpu.player;
  build_scratch_field(player);
  const ValueCounts coming = count_coming_numbers(player, true, kWeightedNumbers.number);
  for (int32_t k = 0; k < kWeightedChooserCards; ++k)
    place_card(player, coming, weighted_chooser_card(player, k), kWeightedNumbers);
  cpu_steer_to_plan_b(cpu);
}

void cpu_place_17_hand_builder_alt(CpuController& cpu) { place_first_falling_card(cpu, kRuleNumbers); }
