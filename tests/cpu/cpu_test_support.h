// Two linked players in the match scene, player 0 driven by a CPU controller,
// and helpers to lay out field, falling and queue cards with the occupancy
// map the battle would build for them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "battle/card.h"
#include "battle/field.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "cpu/cpu_controller.h"
#include "cpu/scratch_field.h"
#include "support/field_cards.h"
#include "support/test_battle.h"

// The scratch field with only the first falling card dropped in: the whole
// build over the falling list cut to its first card.
inline void build_scratch_field_with_first_falling(Player& player) {
  const int32_t count = player.falling_count;
  player.falling_count = std::min(count, 1);
  build_scratch_field_with_falling(player);
  player.falling_count = count;
}

namespace cpu_test {

class CpuFixture : public ::testing::Test {
 protected:
  explicit CpuFixture(const Edition& edition = kFullEdition) : game(edition) {
    game.scene = game.scene_id(Scene::Match);
    for (int k = 0; k < 2; ++k) attach_cpu_controller(game.players[k], &game);
    for (int slot = 0; slot < kQueueSlots; ++slot) game.players[0].queue[slot].plan_row = kNoPlanRow;
  }
  ~CpuFixture() override {
    for (int k = 0; k < 2; ++k) detach_cpu_controller(game.players[k]);
  }

  // Public so that tables of cases can lay their fixtures out with them.
 public:
  Player& p() { return game.players[0]; }
  Player& opponent() { return game.players[1]; }
  CpuController& cpu() { return *p().cpu; }

  Card& put_field_card(int column, int row, int suit = 1, int number = 5) {
    return ::put_field_card(p(), column, row, suit, number);
  }

  // Fills a field row from column 0 with (suit, number) cards; a suit of 0
  // leaves the cell empty.
  void put_field_row(int row, const int (&cards)[kFieldColumns][2]) {
    for (int column = 0; column < kFieldColumns; ++column)
      if (cards[column][0] != kSuitEmpty) put_field_card(column, row, cards[column][0], cards[column][1]);
  }

  // Rows 0..count-1 full of cards that make no hand together.
  void fill_rows(int count) {
    const int numbers[kFieldColumns] = {2, 4, 6, 9, 12};
    for (int row = 0; row < count; ++row)
      for (int column = 0; column < kFieldColumns; ++column)
        put_field_card(column, row, 1 + column % 4, numbers[column]);
  }

  Card& add_falling(int column, int row, bool controlled = false, int suit = 2, int number = 9) {
    Card& card = ::add_falling(p(), column, row, suit, number);
    card.controlled = controlled;
    card.plan_row = kNoPlanRow;
    return card;
  }

  Card& put_queue_card(int slot, int suit, int number, int spawn_column = 2) {
    Card& card = p().queue[slot];
    card.shown_suit = card.suit = suit;
    card.shown_number = card.number = number;
    card.spawn_column = spawn_column;
    card.state = kCardInQueue;
    return card;
  }

  // The occupancy map of the cards laid out so far, as the battle builds it.
  void update_map() { rebuild_occupancy_map(p()); }

  TestBattle game;
};

}  // namespace cpu_test
