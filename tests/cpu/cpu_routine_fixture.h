// The CPU fixture with player 0's controller thinking on every poll, and
// helpers that lay out fixture rows and run one placement or charge routine
// by its slot in the controller's tables.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "battle/spells/spell_slot.h"
#include "cpu_test_support.h"

namespace cpu_test {

class CpuRoutineFixture : public CpuFixture {
 protected:
  explicit CpuRoutineFixture(const Edition& edition = kFullEdition) : CpuFixture(edition) {}
  void SetUp() override {
    configure_cpu_controller(cpu(), kNoSpellWeights, 0, 0, 0);
    cpu().think_interval = 1;
    for (int k = 0; k < 2; ++k) {
      Player& q = game.players[k];
      for (int s = 0; s < kSpellSlotCount; ++s) q.spell_slots[s].owner = &q;
    }
  }

  // One row of field cards from column 0 on; a number of 0 leaves the cell
  // empty, and kNumberGarbage lays a garbage card. Suits cycle so that no row
  // is a flush.
  void put_row(int row, std::initializer_list<int> numbers) {
    int column = 0;
    for (const int number : numbers) {
      const int suit = number == kNumberGarbage ? kSuitGarbage : 1 + (column + row) % 4;
      if (number != 0) put_field_card(column, row, suit, number);
      ++column;
    }
  }
  // Column `column` filled with cards of `number` from row 0 up to `top`.
  void put_column(int column, int top, int number = 12) {
    for (int row = 0; row <= top; ++row) put_field_card(column, row, 1 + row % 4, number);
  }
  void clear_field() {
    for (int c = 0; c < kFieldColumns; ++c)
      for (int r = 0; r < kFieldRows; ++r) p().field[c][r] = Card{};
    p().falling_count = 0;
  }
  // The queue head, with the cursor ready to move it or not.
  void head(int spawn_column, int number, bool cursor_ready = true) {
    put_queue_card(1, 3, number, spawn_column);
    p().cursor_ready = cursor_ready;
  }

  // Runs the placement routine of `slot` on a think frame, with the occupancy
  // map rebuilt as the battle leaves it; returns the bits it pressed.
  uint8_t place(int slot) {
    update_map();
    p().input_bits = 0;
    cpu().placement_table[slot](cpu());
    return p().input_bits;
  }
  // Runs the charge routine of `slot` once; whether it holds Spell.
  bool charge(int slot) {
    p().input_bits = 0;
    cpu().charge_table[slot](cpu());
    return (p().input_bits & kInputSpell) != 0;
  }

  // Spell slot `slot` of player `owner` holds `kind` at `cost`.
  void give_card(int slot, int kind, int cost, int owner = 0) {
    SpellSlot& card = game.players[owner].spell_slots[slot];
    card.kind = kind;
    card.cost = cost;
  }
  void run_on_opponent(int kind) {
    SpellSlot& entry = opponent().effect_list[opponent().effect_count++];
    entry.kind = kind;
    entry.frames_left = 100;
  }
};

}  // namespace cpu_test
