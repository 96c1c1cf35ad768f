// The difficulty select before a story or arcade run: player 0 picks the
// difficulty; the story then asks for the charge type and fades into its
// first scene, the arcade goes on to the character select.
#include "battle/input.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/character_pictures.h"
#include "shell/difficulty_select.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/menu.h"
#include "story/story_script.h"

namespace {

using namespace menu;

// Player 0's select_step picks which handler reads input. Only story mode reaches the charge step,
// because arcade leaves the scene on Decide.
enum DifficultyStep : int32_t { kStepDifficulty = 0, kStepChargeType = 1 };

constexpr int32_t kMoveCooldown = 10;
constexpr int32_t kLeaveCooldown = 30;
constexpr int32_t kFadeFrames = 64;
// 64 frames at 4 per frame gives 4 × 64 = 256, which covers the 0–255 blend range by the fade's
// last frame.
constexpr int32_t kFadeOpacityPerFrame = 4;

void draw_difficulties(const GameState& game) {
  for (int32_t d = kDifficultyEasy; d <= kDifficultyLunatic; ++d)
    draw_dimmed_unless(d == game.difficulty, 10 + 100 * d, 50 + 125 * d, picture(game, kPicDifficulty, d));
  const Player& p0 = game.players[0];
  // The charge pictures show only during the charge step. charge_type indexes them after the scene
  // has wrapped it into Hold..Auto.
  if (p0.select_step != kStepChargeType) return;
  DrawImage(15, 320, picture(game, kPicChargeTitle, 0), 1);
  DrawImage(15, 400, picture(game, kPicChargeType, p0.charge_type), 1);
  DrawImage(40, 480, picture(game, kPicChargeExplanation, p0.charge_type), 1);
}

// The black back closes over the screen; at its end the first story scene
// takes over with the first opponent already loaded.
void step_story_fade(GameState& game) {
  // frame is 0 when Decide starts the fade, so the first drawn fade frame uses opacity 4.
  game.frame += 1;
  if (game.draw_frame) {
    SetBlendMode(1, kFadeOpacityPerFrame * game.frame);
    DrawImageStretched(0, 0, 800, 600, picture(game, kPicBlackBack, 0), 1);
    // Normal blending is restored so that later draws are not blended.
    SetBlendMode(0, 255);
  }
  if (game.frame < kFadeFrames) return;
  Player& p0 = game.players[0];
  Player& p1 = game.players[1];
  // Resetting select_step makes the next visit start at the difficulty list.
  p0.select_step = kStepDifficulty;
  game.story_fade = false;
  // Images are unloaded while the characters still name the old ones. Unloading after player 1's
  // character changes would drop the wrong images.
  unload_character_images(game, 0, p0.character);
  unload_character_images(game, 1, p1.character);
  p1.character = game.unlock_order[game.stage];
  start_story_scene(*game.story, story_prebattle_scene(game.stage));
  game.story_phase = 0;
  load_character_images(game, 0, p0.character);
  load_character_images(game, 1, p1.character);
  game.scene = game.scene_id(Scene::StoryDialogue);
  game.frame = 0;
  // The handicaps follow the difficulty that was picked.
  give_run_handicaps(game);
}

// Returns false when the frame ends here.
bool choose_difficulty(GameState& game, uint8_t bits) {
  Player& p0 = game.players[0];
  // A cursor move uses up this frame's input, so Decide or Cancel is not read on the same frame.
  if (move_difficulty_cursor(game, bits)) return true;
  if (bits & kInputDecide) {
    play_sound(game, kSoundChoose);
    if (game.mode == kMatchModeArcade) {
      game.scene = game.scene_id(Scene::CharacterSelect);
      game.frame = 0;
      game.input_cooldown = kLeaveCooldown;
      game.players[1].input_source = kSourceCpu;
      give_run_handicaps(game);
      // Returning false skips the wrap at the end of the scene. Decide never changes the
      // difficulty, so nothing is left out of range.
      return false;
    }
    p0.select_step = kStepChargeType;
    game.input_cooldown = kLeaveCooldown;
  } else if (bits & kInputCancel) {
    play_sound(game, kSoundBack);
    // Cancel returns true, so the wrap still runs.
    game.scene = game.scene_id(Scene::Title);
    game.input_cooldown = kLeaveCooldown;
  }
  return true;
}

void choose_charge_type(GameState& game, uint8_t bits) {
  Player& p0 = game.players[0];
  // Up or Right steps forward and Down or Left steps back. The scene wraps the value afterward.
  if (bits & (kInputUp | kInputRight)) {
    play_sound(game, kSoundMove);
    p0.charge_type += 1;
    game.input_cooldown = kMoveCooldown;
  } else if (bits & (kInputDown | kInputLeft)) {
    play_sound(game, kSoundMove);
    p0.charge_type -= 1;
    game.input_cooldown = kMoveCooldown;
  } else if (bits & kInputDecide) {
    play_sound(game, kSoundChoose);
    game.story_fade = true;
    // The fade counts its 64 frames from here, whatever the scene came in with.
    game.frame = 0;
  } else if (bits & kInputCancel) {
    play_sound(game, kSoundBack);
    p0.select_step = kStepDifficulty;
    game.input_cooldown = kLeaveCooldown;
  }
}

}  // namespace

bool move_difficulty_cursor(GameState& game, uint8_t bits) {
  // Up wins when both are held. The value is not wrapped here; each caller wraps it afterward.
  const int32_t step = (bits & kInputUp) ? -1 : (bits & kInputDown) ? 1 : 0;
  if (step == 0) return false;
  play_sound(game, kSoundMove);
  game.difficulty += step;
  game.input_cooldown = kMoveCooldown;
  return true;
}

void give_run_handicaps(GameState& game) {
  const int32_t d = game.difficulty;
  // Easy gives player 0 a handicap of 0; every other difficulty gives 2. Player 1 gets 2 up to
  // Normal and 1 above it, so any level past Normal gives p0 2 and p1 1.
  game.players[0].handicap = d == kDifficultyEasy ? 0 : 2;
  game.players[1].handicap = d <= kDifficultyNormal ? 2 : 1;
}

void GameState::run_difficulty_select_scene() {
  draw_background(*this);
  Player& p0 = players[0];
  p0.input_source = kSourcePad1;
  poll_player_input(p0);
  // Input is read only once the cooldown is below zero. After a move sets it to 10, eleven
  // decrements bring it to -1, so the next move comes 11 frames later.
  input_cooldown -= 1;

  // The list is drawn before the fade so the black back covers it.
  if (draw_frame) draw_difficulties(*this);

  // While fading, no input is read and nothing is wrapped.
  if (story_fade) {
    step_story_fade(*this);
    return;
  }
  if (input_cooldown < 0) {
    const bool stays = p0.select_step == kStepChargeType ? (choose_charge_type(*this, p0.input_bits), true)
                                                         : choose_difficulty(*this, p0.input_bits);
    // Leaving for the character select skips the wrap.
    if (!stays) return;
  }
  // The values wrap: Up from Easy lands on Lunatic, and Down from Lunatic lands on Easy.
  if (difficulty < kDifficultyEasy) difficulty = kDifficultyLunatic;
  if (difficulty > kDifficultyLunatic) difficulty = kDifficultyEasy;
  if (p0.charge_type < kChargeHold) p0.charge_type = kChargeAuto;
  if (p0.charge_type > kChargeAuto) p0.charge_type = kChargeHold;
}
