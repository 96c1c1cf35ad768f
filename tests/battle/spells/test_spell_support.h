// Two linked players of a fresh game in a temporary working folder, with
// their spell records in place and recognisable sound handles.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "battle/player.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "support/temp_dir.h"

namespace spell_test {

constexpr int kSoundHandleBase = 1000;

class SpellFixture : public ::testing::Test {
 protected:
  explicit SpellFixture(const Edition& edition = kFullEdition) : edition_(edition) {}

  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
    SeedRandom(4711);
    game = std::make_unique<GameState>(edition_);
    for (int k = 0; k < kSoundEffectCount; ++k) game->se_handles[k] = kSoundHandleBase + k;
    for (int k = 0; k < kPlayerCount; ++k) {
      Player& q = game->players[k];
      if (q.spell_slots == nullptr) {
        allocate_spell_arrays(q);
        added_[k] = true;
      }
    }
    game->cut_in_freeze = 0;
    headless::ClearLog();
  }

  void TearDown() override {
    for (int k = 0; k < kPlayerCount; ++k)
      if (added_[k]) free_spell_arrays(game->players[k]);
    game.reset();
    StopPlatform();
  }

  Player& p0() { return game->players[0]; }
  Player& p1() { return game->players[1]; }

  void give_character(Player& player, int32_t character) {
    player.character = character;
    assign_spell_loadout(player);
  }

  int sounds_started(int sound) const {
    int n = 0;
    for (const auto& e : headless::Log())
      if (e.op == "StartSound" && e.handle == kSoundHandleBase + sound) ++n;
    return n;
  }
  int sounds_halted(int sound) const {
    int n = 0;
    for (const auto& e : headless::Log())
      if (e.op == "HaltSound" && e.handle == kSoundHandleBase + sound) ++n;
    return n;
  }

  TempWorkDir dir;
  std::unique_ptr<GameState> game;

 private:
  const Edition& edition_;
  bool added_[kPlayerCount] = {};
};

class BaseSpellFixture : public SpellFixture {
 protected:
  BaseSpellFixture() : SpellFixture(kBaseEdition) {}
};

}  // namespace spell_test
