#include "shell/game_state.h"

#include "cpu/cpu_controller.h"
#include "shell/config_file.h"
#include "shell/replay_store.h"
#include "shell/score_table.h"
#include "story/story_script.h"

GameState* game_instance = nullptr;

namespace {

// Handler per Scene in the full edition's numbering.
constexpr SceneHandler kSceneHandlers[] = {
    &GameState::run_logo_scene,           &GameState::run_title_scene,
    &GameState::run_character_select_scene, &GameState::run_match_intro_scene,
    &GameState::run_match_scene,          &GameState::run_story_dialogue_scene,
    &GameState::run_match_result_scene,   &GameState::run_pause_scene,
    &GameState::run_options_scene,        &GameState::run_key_config_scene,
    &GameState::run_difficulty_select_scene, &GameState::run_extra_select_scene,
    &GameState::run_ranking_scene,        &GameState::run_replay_menu_scene,
    &GameState::run_loader_scene,
};

constexpr int32_t kUnlockOrder[13] = {0, 3, 5, 8, 4, 9, 2, 1, 6, 7, 10, 11, 12};

}  // namespace

GameState::GameState(const Edition& e) : BattleContext(e) {
  for (int32_t n = 0; n < edition.scene_count; ++n) scene_handlers[n] = kSceneHandlers[logical_scene(edition, n)];
  scene = scene_id(Scene::Loader);
  frame = 0;
  game_instance = this;

  construct_battle_records(*this);
  for (int32_t k = 0; k < kPlayerCount; ++k) attach_cpu_controller(players[k], this);
  story = new StoryScript;
  build_story_script(*story);
  scores = new ScoreTable{};
  scores->game = game_instance;
  replays = new ReplayStore;
  construct_replay_store(*replays, edition);
  load_score_file(*scores);

  music_volume = 255;
  se_volume = 255;
  windowed = true;
  unlocked_count = 4;
  read_config_file(*this);
  for (int32_t i = 0; i < edition.unlock_order_length; ++i) unlock_order[i] = kUnlockOrder[i];
}

GameState::~GameState() {
  write_files();
  free_records();
}

void GameState::write_files() {
  if (files_written_ || records_freed_) return;
  files_written_ = true;
  // Only what the game changed since it last read or wrote it: a file copied
  // in or edited while the game ran is left as it is, and a file missing at
  // the start is not made for nothing. A save that failed in play left its
  // change in memory, so it is tried again here. No scene is left to show a
  // notice in: a file that cannot be written is named on stderr by its
  // writer, and the next start reads the one before.
  if (score_file_changed(*scores)) static_cast<void>(save_score_file(*scores));
  if (config_file_changed(*this)) static_cast<void>(write_config_file(*this));
  destroy_replay_store(*replays);
}

void GameState::free_records() {
  if (records_freed_) return;
  records_freed_ = true;
  if (players != nullptr)
    for (int32_t k = 0; k < kPlayerCount; ++k) detach_cpu_controller(players[k]);
  destroy_battle_records(*this);
  delete story;
  story = nullptr;
  delete scores;
  scores = nullptr;
  delete replays;
  replays = nullptr;
  if (game_instance == this) game_instance = nullptr;
}
