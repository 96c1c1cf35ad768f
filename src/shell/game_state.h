// The one game object: it owns every record of the game and the scene machine.
#pragma once

#include <cstdint>

#include "battle/battle_context.h"
#include "battle/player.h"
#include "platform/edition.h"
#include "shell/file_io.h"
#include "shell/save_notice.h"

struct StoryScript;
struct ScoreTable;
struct ReplayStore;

constexpr int32_t kMusicTrackCount = 8;
constexpr int32_t kMaxSceneTable = 32;

struct GameState;
using SceneHandler = void (GameState::*)();

// Where a scene or a dialog opened with keys down: what each side held then
// counts in it only once let go, so a key held through the way in never acts
// in a place the player has not seen yet (see menu.h).
struct EntryGate {
  // The keys each side held at entry have been taken into `held`.
  bool entry_keys_taken{};
  uint8_t held[2]{};
};

// The battle's part of the game (edition, scene, mode, stage, difficulty,
// frame, pictures, sounds, deck, players, effects, keys, replay playback)
// lives in the BattleContext it is.
struct GameState : BattleContext {
  explicit GameState(const Edition& edition);
  ~GameState();
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  SceneHandler scene_handlers[kMaxSceneTable]{};
  int32_t cursor{};
  int32_t story_phase{};
  bool quit_requested{};
  bool restart_requested{};
  bool demo{};
  bool windowed{};
  bool windowed_edit{};
  int32_t keycfg_player{};
  int32_t input_cooldown{};
  int32_t music_handles[kMusicTrackCount]{};
  int32_t music_volume{};
  int32_t se_volume{};
  StoryScript* story{};
  ScoreTable* scores{};
  ReplayStore* replays{};
  bool frame_skip{};
  int32_t bg_counter{};
  int32_t bg_image{};
  bool bg_overlay_on{};
  int32_t unlock_order[13]{};
  int32_t unlocked_count{};
  uint32_t match_seed{};
  bool fast_forward{};
  int32_t match_frames{};
  int32_t stage_snapshot[3]{};
  // What config.dat holds as far as the game knows (see config_file.h).
  KeptFile config_file{};
  // The unlocked count read from config.dat before clamping: the base edition
  // writes a full-edition count back untouched unless play changed it.
  int32_t unlocked_count_read{};
  // The keyboard keys config.dat gives each playing side (see config_file.h).
  int32_t config_key_codes[2][kBindingCount]{};
  // Both playing sides' input bits when the match paused: the pause menu reads
  // the pads into them, and the first update after resuming (mirror control,
  // the boss) must see the match's own bits, as a replay of it does.
  uint8_t paused_input_bits[2]{};
  // The difficulty select's fade into the story has started.
  bool story_fade{};
  // Up while a file kept at once could not be written; the scene that made the
  // change holds it (see save_notice.h).
  SaveNotice save_notice{};
  // A replay save dialog is under way: a key held through the end of a match
  // never answers it.
  EntryGate save_dialog_entry{};
  // The title is showing: every way back into it starts it afresh.
  EntryGate title_entry{};

  // Scene handlers, one per Scene.
  void run_logo_scene();
  void run_title_scene();
  void run_character_select_scene();
  void run_match_intro_scene();
  void run_match_scene();
  void run_story_dialogue_scene();
  void run_match_result_scene();
  void run_pause_scene();
  void run_options_scene();
  void run_key_config_scene();
  void run_difficulty_select_scene();
  void run_extra_select_scene();
  void run_ranking_scene();
  void run_replay_menu_scene();
  void run_loader_scene();

  // Writes Score.dat, config.dat and the replay files (the destructor's writes);
  // a failure there is only reported on stderr, as the game is ending.
  void write_files();
  // Frees the owned records without writing anything (a failed first start).
  void free_records();

 private:
  bool files_written_ = false;
  bool records_freed_ = false;
};

// Set at the start of construction; never changes afterwards.
extern GameState* game_instance;
