// Two players of a fresh battle at the start of a match (shuffled deck, spell
// cards, match reset), with recognisable sound handles and helpers to build
// columns and count what the ring holds.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "battle/card.h"
#include "battle/deck.h"
#include "battle/match_reset.h"
#include "battle/player.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "support/field_cards.h"
#include "support/test_battle.h"

namespace attack_test {

constexpr int kSoundHandleBase = 1300;

// The deck, the spell cards and the match reset of both players (Pesk and
// Dwyla) of a story match, drawing from the generator as it stands.
inline void start_story_match(TestBattle& game) {
  game.mode = kMatchModeStory;
  build_deck(game);
  for (int k = 0; k < 2; ++k) {
    Player& q = game.players[k];
    q.character = k == 0 ? 3 : 7;
    q.handicap = kDefaultHandicap;
    assign_spell_loadout(q);
    reset_player_for_match(q);
  }
}

class MatchFixture : public BattleTest {
 protected:
  explicit MatchFixture(const Edition& edition = kFullEdition) : BattleTest(edition, 97531, kSoundHandleBase) {}

  void SetUp() override {
    BattleTest::SetUp();
    start_story_match(*game);
    game->effect_write = 0;
    game->effect_oldest = 0;
    headless::ClearLog();
  }

  // Numbers bottom..top in suit 1, starting at 1.
  void fill_column(Player& player, int column, int height) {
    for (int r = 0; r < height; ++r) put_field_card(player, column, r, 1, r + 1);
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
};

}  // namespace attack_test
