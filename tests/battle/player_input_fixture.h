// A test of the players' input on a battle of its own: the headless backend
// for the pads, both pads let go before and after.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "battle/input.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "support/test_battle.h"

// Whether the edition has the input source: the base edition has no boss.
inline bool valid_input_source(const Edition& edition, int32_t input_source) {
  const int32_t count = edition.full() ? kInputSourceCount : kInputSourceCount - 1;
  return input_source >= 0 && input_source < count;
}

class PlayerInputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
  }
  void TearDown() override {
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
  }
  // One poll of the player's source; the bits it gives.
  uint8_t poll(Player& p) {
    poll_player_input(p);
    return p.input_bits;
  }

  TestBattle game{kFullEdition};
};
