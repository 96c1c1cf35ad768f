// Two players of a fresh game at the start of a match (shuffled deck, spell
// cards, match reset), in a temporary working folder, with recognisable
// sound handles and helpers to build columns and count what the ring holds.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../support/temp_dir.h"
#include "battle/card.h"
#include "battle/deck.h"
#include "battle/match_reset.h"
#include "battle/player.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"

namespace attack_test {

constexpr int kSoundHandleBase = 1300;

class MatchFixture : public ::testing::Test {
 protected:
  explicit MatchFixture(const Edition& edition = kFullEdition) : edition_(edition) {}

  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
    SeedRandom(97531);
    game = std::make_unique<GameState>(edition_);
    for (int k = 0; k < kSoundEffectCount; ++k) game->se_handles[k] = kSoundHandleBase + k;
    game->mode = kMatchModeStory;
    game->cut_in_freeze = 0;
    build_deck(*game);
    for (int k = 0; k < 2; ++k) {
      Player& q = game->players[k];
      if (q.spell_slots == nullptr) {
        allocate_spell_arrays(q);
        added_[k] = true;
      }
      q.character = k == 0 ? 3 : 7;
      q.handicap = kDefaultHandicap;
      assign_spell_loadout(q);
      reset_player_for_match(q);
    }
    game->effect_write = 0;
    game->effect_oldest = 0;
    headless::ClearLog();
  }

  void TearDown() override {
    for (int k = 0; k < 2; ++k)
      if (added_[k]) free_spell_arrays(game->players[k]);
    game.reset();
    StopPlatform();
  }

  Player& p0() { return game->players[0]; }
  Player& p1() { return game->players[1]; }

  // Numbers bottom..top in suit 1, starting at 1.
  void fill_column(Player& player, int column, int height) {
    for (int r = 0; r < height; ++r) {
      Card& cell = player.field[column][r];
      cell.shown_suit = cell.suit = 1;
      cell.shown_number = cell.number = r + 1;
      cell.column = column;
      cell.row = r;
      cell.state = kCardInField;
    }
  }

  int field_cards(const Player& player) const {
    int n = 0;
    for (int c = 0; c < 5; ++c)
      for (int r = 0; r < 12; ++r) n += player.field[c][r].suit != 0 ? 1 : 0;
    return n;
  }

  // Records handed out since the ring was last emptied (it never wraps here).
  int ring_count(int kind) const {
    int n = 0;
    for (int i = game->effect_oldest; i < game->effect_write; ++i) n += game->effects[i].kind == kind ? 1 : 0;
    return n;
  }

  int sounds(int sound) const {
    int n = 0;
    for (const auto& e : headless::Log())
      if (e.op == "StartSound" && e.handle == kSoundHandleBase + sound) ++n;
    return n;
  }

  TempWorkDir dir;
  std::unique_ptr<GameState> game;

 private:
  const Edition& edition_;
  bool added_[2] = {};
};

}  // namespace attack_test
