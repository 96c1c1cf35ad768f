// A battle with two linked players, and helpers to lay out field cards and
// falling cards and step the field one update.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "battle/card.h"
#include "battle/fall_speed.h"
#include "battle/field.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "support/field_cards.h"
#include "support/test_battle.h"

namespace battle_test {

constexpr int kSoundHandleBase = 700;

class BattleFixture : public ::testing::Test {
 protected:
  explicit BattleFixture(const Edition& edition = kFullEdition) : game(edition) {}

  void SetUp() override {
    SelectBackend(Backend::Headless);
    SeedRandom(20240611);
    game.number_sounds(kSoundHandleBase);
    for (int k = 0; k < 2; ++k) {
      Player& q = game.players[k];
      q.speed_level = 0;
      apply_fall_speed_level(q);
      q.spawning_enabled = true;
      q.repeat_timer = -1;
      q.opponent_repeat_timer = -1;
    }
    game.frame = 0;
    headless::ClearLog();
  }
  Card& put_field_card(int column, int row, int suit = 1, int number = 5, int offset = 0) {
    Card& cell = ::put_field_card(p(), column, row, suit, number);
    cell.fall_offset = offset;
    return cell;
  }

  // Appends a falling card whose timer gives the offset the card shows.
  Card& add_falling(int column, int row, int timer, bool controlled = false, int suit = 2, int number = 9) {
    Player& q = p();
    Card& card = ::add_falling(q, column, row, suit, number);
    card.fall_period = q.fall_period;
    card.fall_timer = timer;
    card.fall_offset = timer * kCellPixels / q.fall_period;
    card.controlled = controlled;
    return card;
  }

  // The three field steps of one player update, in their order.
  void step() {
    rebuild_occupancy_map(p());
    settle_field_cards(p());
    update_falling_cards(p());
  }

  int sounds(int sound) const { return sound_calls("StartSound", kSoundHandleBase + sound); }

  Player& p() { return game.players[0]; }
  Player& opponent() { return game.players[1]; }

  TestBattle game;
};

}  // namespace battle_test
