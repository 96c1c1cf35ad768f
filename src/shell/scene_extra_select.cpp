// The Extra select: player 0 picks Extra or, once enough characters are
// unlocked, Phantasm, and goes on to the character select against a boss.
#include "battle/input.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/difficulty_select.h"
#include "shell/game_state.h"
#include "shell/menu.h"

namespace {

using namespace menu;

constexpr int32_t kLeaveCooldown = 30;

int32_t highest_extra_difficulty(const GameState& game) {
  return game.unlocked_count >= kPhantasmUnlockedCount ? kDifficultyPhantasm : kDifficultyExtra;
}

// Phantasm's label shows even while it is locked, so the player knows it is
// there to be earned.
void draw_extra_difficulties(const GameState& game) {
  for (int32_t d = kDifficultyExtra; d <= kDifficultyPhantasm; ++d)
    draw_dimmed_unless(d == game.difficulty, 100 * d - 290, 125 * d - 325, picture(game, kPicDifficulty, d));
}

// Returns false when the frame ends here.
bool choose_extra_difficulty(GameState& game, uint8_t bits) {
  if (move_difficulty_cursor(game, bits)) return true;
  if (bits & kInputDecide) {
    play_sound(game, kSoundChoose);
    game.frame = 0;
    game.scene = game.scene_id(Scene::CharacterSelect);
    game.input_cooldown = kLeaveCooldown;
    game.players[1].input_source = kSourceBoss;
    return false;
  } else if (bits & kInputCancel) {
    play_sound(game, kSoundBack);
    game.scene = game.scene_id(Scene::Title);
    game.input_cooldown = kLeaveCooldown;
  }
  return true;
}

}  // namespace

void GameState::run_extra_select_scene() {
  draw_background(*this);
  Player& p0 = players[0];
  p0.input_source = kSourcePad1;
  poll_player_input(p0);
  input_cooldown -= 1;

  if (draw_frame) draw_extra_difficulties(*this);

  if (input_cooldown < 0 && p0.select_step == 0 && !choose_extra_difficulty(*this, p0.input_bits)) return;

  const int32_t highest = highest_extra_difficulty(*this);
  if (difficulty < kDifficultyExtra) difficulty = highest;
  if (difficulty > highest) difficulty = kDifficultyExtra;
}
