// The CPU fixture with an empty field, falling list and queue, and a fresh
// controller, for every case of a table; helpers lay out rows of numbers or
// suits, falling cards and queue slots for the row routines.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "cpu_test_support.h"
#include "battle/card.h"
#include "battle/player.h"
#include "cpu/cpu_controller.h"

namespace cpu_test {

class RowRoutineFixture : public CpuFixture {
 protected:
  void SetUp() override { clear_cards(); }

  // An empty field, falling list and queue, nothing pressed, and a fresh
  // controller: the start of every case of a table.
  void clear_cards() {
    for (int c = 0; c < kFieldColumns; ++c)
      for (int r = 0; r < kColumnCards; ++r) construct_card(p().field[c][r]);
    for (int slot = 0; slot < kQueueSlots; ++slot) construct_card(p().queue[slot]);
    for (int i = 0; i < p().falling_count; ++i) construct_card(p().falling[i]);
    p().falling_count = 0;
    p().input_bits = 0;
    p().pending_rows = 0;
    p().rise_delay = 0;
    p().cursor_ready = false;
    attach_cpu_controller(p(), &game);  // a fresh controller that thinks on every poll
  }

  // Field cards from column 0 on; a 0 leaves the cell empty, and
  // kNumberGarbage lays a garbage card.
  void put_numbers(int row, const std::vector<int>& numbers, int suit = 1) {
    int column = 0;
    for (const int n : numbers) {
      if (n != 0) put_field_card(column, row, n == kNumberGarbage ? kSuitGarbage : suit, n);
      ++column;
    }
  }
  void put_suits(int row, const std::vector<int>& suits, int number = 8) {
    int column = 0;
    for (const int s : suits) {
      if (s != 0) put_field_card(column, row, s, number);
      ++column;
    }
  }

  Card& fall(int suit, int number, int column = 2, int row = 11, bool controlled = false) {
    return add_falling(column, row, controlled, suit, number);
  }
  void fall_numbers(std::initializer_list<int> numbers, int suit = 1) {
    for (const int n : numbers) fall(suit, n);
  }
  Card& queued(int slot) { return p().queue[slot]; }
  void queue_cards(const std::vector<int>& values, bool as_suits, int other = 8) {
    int slot = 1;
    for (const int v : values) {
      Card& card = queued(slot++);
      card.shown_suit = card.suit = as_suits ? v : 1;
      card.shown_number = card.number = as_suits ? other : v;
    }
  }
  void queue_numbers(const std::vector<int>& numbers) { queue_cards(numbers, false); }
  void queue_suits(const std::vector<int>& suits) { queue_cards(suits, true); }
};

// Where a card is planned to go.
struct Plan {
  int row;
  int column;
};

inline Plan plan_of(const Card& card) { return {card.plan_row, card.plan_column}; }

inline bool operator==(const Plan& a, const Plan& b) { return a.row == b.row && a.column == b.column; }
inline std::ostream& operator<<(std::ostream& out, const Plan& plan) {
  return out << "(row " << plan.row << ", column " << plan.column << ")";
}

}  // namespace cpu_test
