#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/card.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "support/bounded_wait.h"
#include "support/headless_game.h"
#include "support/pad_bits.h"

namespace {

// A versus match run frame by frame through the match scene, the pads held
// as a player holds them: each side polls its own pad right before its own
// update, player 0 first.
class MirrorControlTest : public HeadlessGameTest {
 protected:
  void step(uint32_t pad1, uint32_t pad2) {
    headless::SetPadBits(1, pad1);
    headless::SetPadBits(2, pad2);
    ReadKeyboardSnapshot(game->keys);
    (game.get()->*game->scene_handlers[game->scene])();
  }
  void start_match() {
    GameState& g = make_game(kFullEdition);
    start_versus_match_for_test(g, 0, 3);
    step_until([&] { return g.in_scene(Scene::Match); }, [&] { step(0, 0); }, kSceneWaitLimit, "the match");
  }
  // Player k's only falling card, under control in column 4 of the top row.
  Card& lone_controlled_card(int k) {
    Player& p = game->players[k];
    for (int i = 0; i < p.falling_count; ++i) p.falling[i] = Card{};
    Card& card = p.falling[0];
    card.shown_suit = card.suit = 2;
    card.shown_number = card.number = 9;
    card.column = 4;
    card.row = 11;
    card.state = kCardFalling;
    card.controlled = true;
    card.fall_period = card.fall_timer = p.fall_period;
    p.falling_count = 1;
    p.cursor_ready = false;
    return card;
  }
};

TEST_F(MirrorControlTest, AHeldDirectionOfTheOpponentMovesTheCardAtOnceThenEveryElevenUpdates) {
  struct Case {
    int mirrored;  // the side whose card follows the other side's pad
    // Frames (from 1) at which the card changed column, and the column then.
    std::vector<std::pair<int, int>> moves;
  };
  // The opponent holds Left for frames 1..14, nothing on 15, Right from 16.
  // A direction that was not held the update before acts at once and sets the
  // mirrored timer to 10; held on, it counts down once per update and acts
  // again when below 0, eleven updates later. Left takes the card from
  // column 4 to 3 and 2; the release lets Right act at once, back to 3 and 4.
  // Player 1 is updated after player 0 has polled, so it follows player 0's
  // pad in the same frame; player 0 is updated before player 1 polls, so it
  // follows player 1's pad one frame late.
  const Case cases[] = {
      {1, {{1, 3}, {12, 2}, {16, 3}, {27, 4}}},
      {0, {{2, 3}, {13, 2}, {17, 3}, {28, 4}}},
  };
  for (const Case& c : cases) {
    start_match();
    Player& mirrored = game->players[c.mirrored];
    const Card& card = lone_controlled_card(c.mirrored);
    // As the spell effect turns it on; the mirrored timer is left as the
    // match reset left it.
    mirrored.mirror_control = true;
    const int opponent_pad = c.mirrored == 0 ? 2 : 1;
    std::vector<std::pair<int, int>> moves;
    int column = card.column;
    for (int f = 1; f <= 32; ++f) {
      const uint32_t held = f <= 14 ? kPadLeft : f == 15 ? 0 : kPadRight;
      step(opponent_pad == 1 ? held : 0, opponent_pad == 2 ? held : 0);
      ASSERT_TRUE(game->in_scene(Scene::Match)) << "frame " << f;
      ASSERT_EQ(mirrored.falling_count, 1) << "frame " << f;
      if (card.column != column) moves.emplace_back(f, card.column);
      column = card.column;
    }
    EXPECT_EQ(moves, c.moves) << "mirrored side " << c.mirrored;
    EXPECT_EQ(mirrored.repeat_timer, -1) << "its own steering is untouched";
  }
}

}  // namespace
