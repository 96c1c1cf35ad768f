// The story-dialogue scene: runs the current story scene a frame at a time,
// forwards the advance keys to it, and when it has finished hands over to the
// stage's match, the next stage's scene, the ending roll or the end of the run.
#include "battle/draw/battle_draw.h"
#include "battle/input.h"
#include "battle/player.h"
#include "battle/visual_effect.h"
#include "cpu/cpu_opponent_tables.h"
#include "platform/platform.h"
#include "shell/character_pictures.h"
#include "shell/difficulty_select.h"
#include "shell/game_state.h"
#include "shell/match_result.h"
#include "shell/match_scenes.h"
#include "shell/menu.h"
#include "shell/music.h"
#include "shell/replay_store.h"
#include "story/story_script.h"

namespace {

enum StoryPhase : int32_t {
  kPhasePreBattle = 0,
  kPhaseMatch = 1,
  kPhasePostBattle = 2,
  kPhaseEnding = 3,
};

// The finished battle stays dimmed behind the post-battle scene.
constexpr int32_t kPostBattleBrightness = 196;
// Decide acts at most once in this many frames plus one.
constexpr int32_t kDecideCooldown = 20;
// Keeps a key that ends the story from reaching the save dialog that follows.
constexpr int32_t kSaveDialogKeyDelay = 20;
constexpr int32_t kLastStoryStage = 8;
constexpr int32_t kBonusStage = 9;
constexpr int32_t kStageAfterBonus = 10;

void unload_both(GameState& game) {
  unload_character_images(game, 0, game.players[0].character);
  unload_character_images(game, 1, game.players[1].character);
}

void load_both(GameState& game) {
  load_character_images(game, 0, game.players[0].character);
  load_character_images(game, 1, game.players[1].character);
}

bool continue_used(const GameState& game) { return game.players[0].continues > 0; }

// One frame of the current story scene. A scene number without a script ends
// at once, so a run can never hang on it.
void step_story(StoryScript& story) {
  const int32_t scene = story.current_scene;
  const bool known = scene >= 0 && scene < story.scene_count && scene < kStoryStepFunctionSlots &&
                     story.step_functions[scene] != nullptr;
  if (known) {
    story.step_functions[scene](story);
  } else {
    story.scene_finished = true;
  }
  story.step_frames += 1;
}

void forward_advance_keys(GameState& game, StoryScript& story) {
  const uint8_t bits = game.players[0].input_bits;
  if ((bits & kInputCancel) != 0) {
    handle_story_advance_key(story);
    if (!story.scene_finished) game.replays->input_delay = kSaveDialogKeyDelay;
  }
  if (game.input_cooldown < 0 && (bits & kInputDecide) != 0) {
    handle_story_advance_key(story);
    game.input_cooldown = kDecideCooldown;
    if (!story.scene_finished) game.replays->input_delay = kSaveDialogKeyDelay;
  }
}

void start_stage_match(GameState& game, StoryScript& story) {
  game.scene = game.scene_id(Scene::MatchIntro);
  game.frame = 0;
  game.players[1].input_source = kSourceCpu;
  configure_cpu_for_stage(*game.players[1].cpu, game.stage, game.difficulty, game.stage);
  game.story_phase = kPhaseMatch;
  // Prepared now so that it runs when the result scene hands back.
  start_story_scene(story, story_postbattle_scene(game.stage));
}

void next_story_stage(GameState& game, StoryScript& story) {
  if (game.stage < kStageAfterBonus) {
    game.stage += 1;
    game.frame = 0;
  }
  if (game.stage == kBonusStage) {
    start_story_scene(story, story.scene_count - 1);
    game.story_phase = kPhaseEnding;
    return;
  }
  game.last_stage = game.stage == kLastStoryStage && continue_used(game);
  if (game.stage >= kStageAfterBonus) {
    step_run_end(game);
    return;
  }
  unload_both(game);
  game.players[1].character = game.unlock_order[game.stage];
  start_story_scene(story, story_prebattle_scene(game.stage));
  game.story_phase = kPhasePreBattle;
  load_both(game);
}

void after_ending_roll(GameState& game, StoryScript& story) {
  const bool bonus_stage_earned = !continue_used(game) && game.stage == kBonusStage &&
                                  game.difficulty > kDifficultyEasy && game.mode == kMatchModeStory;
  if (!bonus_stage_earned) {
    step_run_end(game);
    return;
  }
  unload_both(game);
  game.players[1].character = game.unlock_order[kBonusStage];
  start_story_scene(story, story_prebattle_scene(kBonusStage));
  game.story_phase = kPhasePreBattle;
  game.last_stage = true;
  if (game.difficulty == kDifficultyLunatic) game.players[1].handicap = 0;
  load_both(game);
}

}  // namespace

void GameState::run_story_dialogue_scene() {
  StoryScript& script = *story;
  if (story_phase == kPhasePostBattle) {
    SetDrawBrightness(kPostBattleBrightness, kPostBattleBrightness, kPostBattleBrightness);
    draw_scene_background(*this);
    SetDrawBrightness(255, 255, 255);
  } else {
    draw_scene_background(*this);
  }
  input_cooldown -= 1;
  menu::poll_both_players(*this);
  if (story_phase == kPhasePostBattle && draw_frame) {
    draw_player_side(players[0]);
    draw_player_side(players[1]);
  }
  step_story(script);
  update_and_draw_visual_effects(*this);
  forward_advance_keys(*this, script);
  if (!script.scene_finished) return;

  effect_write = 0;
  effect_oldest = 0;
  switch (story_phase) {
    case kPhasePreBattle:
      start_stage_match(*this, script);
      break;
    case kPhasePostBattle:
      next_story_stage(*this, script);
      break;
    case kPhaseEnding:
      after_ending_roll(*this, script);
      break;
    default:
      break;
  }
}
