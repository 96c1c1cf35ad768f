// What the battle reads and writes of the game around it: the edition, the
// scene, mode and stage it runs in, the frame counters, the cut-in freeze,
// the pictures and sounds it draws and plays, the deck, the players, the
// visual-effect ring, the keyboard snapshot and whether a replay plays. The
// game object is one of these; a test builds one on its own.
#pragma once

#include <cstdint>

#include "battle/assets.h"
#include "platform/edition.h"

struct Card;
struct Player;
struct VisualEffect;

constexpr int32_t kDeckSize = 1024;
constexpr int32_t kPlayerCount = 4;
constexpr int32_t kVisualEffectPool = 600;
constexpr int32_t kKeyboardKeys = 256;

// Game modes by number (the menus write these into BattleContext::mode).
enum MatchMode : int32_t {
  kMatchModeStory = 0,
  kMatchModeArcade = 1,
  kMatchModeExtra = 2,
  kMatchModeVersus = 3,  // also the attract demo
  kMatchModeReplayViewer = 4,
  kMatchModeReplayChain = 5,
};
constexpr int32_t kMatchModeCount = 6;

// The story and arcade runs; a replayed run whose file cannot tell the two
// apart plays as a chain and counts as one of them.
constexpr bool story_or_arcade(int32_t mode) {
  return mode == kMatchModeStory || mode == kMatchModeArcade || mode == kMatchModeReplayChain;
}

// BattleContext::difficulty.
enum Difficulty : int32_t {
  kDifficultyEasy = 0,
  kDifficultyNormal = 1,
  kDifficultyHard = 2,
  kDifficultyLunatic = 3,
  kDifficultyExtra = 4,
  kDifficultyPhantasm = 5,
};

// recorded_mode of a replay whose mode is not known.
constexpr int32_t kModeNotRecorded = -1;

struct BattleContext {
  explicit BattleContext(const Edition& e) : edition(e) {}
  BattleContext(const BattleContext&) = delete;
  BattleContext& operator=(const BattleContext&) = delete;

  const Edition& edition;
  int32_t scene{};
  int32_t mode{};
  int32_t stage{};
  int32_t difficulty{};
  bool last_stage{};
  // The scene's frame counter.
  int32_t frame{};
  bool draw_frame{};
  int32_t cut_in_freeze{};
  int32_t images[kImageSlots][kImageIndexes]{};
  int32_t image_counts[kImageSlots]{};
  int32_t se_handles[kSoundEffectCount]{};
  Card* deck{};
  Player* players{};
  VisualEffect* effects{};
  int32_t effect_write{};
  int32_t effect_oldest{};
  uint8_t keys[kKeyboardKeys]{};
  bool replay_playback{};
  // While a replay plays back: the mode it was recorded in, when its file
  // tells (kModeNotRecorded otherwise).
  int32_t recorded_mode = kModeNotRecorded;

  // Scene numbers of this edition.
  int32_t scene_id(Scene s) const { return scene_number(edition, s); }
  bool in_scene(Scene s) const { return scene == scene_id(s); }
};

// Allocates the deck, the players and the visual-effect pool, each element
// built by its constructor, and links the players to the context and to each
// other with their start values and default bindings.
void construct_battle_records(BattleContext& game);
// Frees what construct_battle_records allocated; the pointers become null.
void destroy_battle_records(BattleContext& game);

// The mode whose rules the current match follows: while a replay plays back,
// the mode it was recorded in when that is known, else the game's mode.
int32_t rules_mode(const BattleContext& game);
