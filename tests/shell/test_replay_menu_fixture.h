// The replay menus' fixture: a headless game whose pictures and sounds are
// stand-in handles, so that the drawing log tells which picture went where
// and which sound played, with the menus' frames driven by pad 1.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/input_recording.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/replay_menus.h"
#include "shell/replay_store.h"
#include "support/bounded_wait.h"
#include "support/draw_log.h"
#include "support/headless_game.h"
#include "support/pad_bits.h"

namespace replay_menu_fixture {

constexpr int32_t kGlyphHandle = 20000;  // + glyph code
constexpr int32_t kMenuHandle = 21000;   // + SystemMenu cell
constexpr int32_t kMenu2Handle = 21100;  // + SystemMenu2 cell
constexpr int32_t kSoundHandle = 22000;  // + sound effect

// A live match's recording in both players, as the match leaves it.
inline void record_versus_match(GameState& game) {
  const uint8_t bits[2][4] = {{0, 4, 0x40, 0}, {8, 8, 2, 0x80}};
  for (int p = 0; p < 2; ++p) {
    Player& player = game.players[p];
    start_input_recording(player);
    for (const uint8_t b : bits[p]) {
      player.input_bits = b;
      record_input_bits(player);
    }
    player.boss_rule = false;
    player.life_gauge_rule = false;
  }
  game.players[0].character = 3;
  game.players[1].character = 7;
  game.players[0].handicap = 2;
  game.players[1].handicap = 5;
  game.match_seed = 123456789u;
  game.match_frames = 4;
  game.bg_image = 6;
  game.stage = 6;
  game.mode = kMatchModeVersus;
}

class ReplayMenuTest : public HeadlessGameTest {
 protected:
  // A game at the replay menu whose pictures and sounds are the stand-ins.
  void make_menu_game(const Edition& edition = kFullEdition) {
    make_game(edition);
    for (int32_t g = 0; g < 80; ++g) game->images[130][g] = kGlyphHandle + g;
    for (int32_t i = 0; i < 12; ++i) {
      game->images[110][i] = kMenuHandle + i;
      game->images[111][i] = kMenu2Handle + i;
    }
    for (int32_t i = 0; i < kSoundEffectCount; ++i) game->se_handles[i] = kSoundHandle + i;
    game->scene = game->scene_id(Scene::ReplayMenu);
    game->mode = kMatchModeReplayViewer;
  }
  ReplayStore& store() { return *game->replays; }
  ReplaySlot& slot(int i) { return store().slots[i]; }

  // One frame of the replay menu scene with pad 1 holding `bits`.
  void menu_frame(uint32_t bits = 0) {
    headless::SetPadBits(1, bits);
    ReadKeyboardSnapshot(game->keys);
    game->run_replay_menu_scene();
  }
  // A press after a released frame, so it acts at once.
  void menu_press(uint32_t bits) {
    menu_frame(0);
    headless::ClearLog();
    menu_frame(bits);
  }
  bool save_frame(bool from_copy, uint32_t bits = 0) {
    headless::SetPadBits(1, bits);
    ReadKeyboardSnapshot(game->keys);
    return from_copy ? run_replay_save_menu_from_copy(*game) : run_replay_save_menu(*game);
  }
  bool save_press(bool from_copy, uint32_t bits) {
    EXPECT_FALSE(save_frame(from_copy, 0));
    headless::ClearLog();
    return save_frame(from_copy, bits);
  }
  bool name_frame(ReplaySlot& s, uint32_t bits = 0) {
    headless::SetPadBits(1, bits);
    ReadKeyboardSnapshot(game->keys);
    return edit_replay_name(*game, s);
  }
  // Waits out the name entry's delay without input, then presses once.
  bool name_press(ReplaySlot& s, uint32_t bits) {
    step_until([&] { return s.input_delay <= 0; }, [&] { EXPECT_FALSE(name_frame(s)); }, kInputWaitLimit,
               "the name entry's input delay");
    headless::ClearLog();
    return name_frame(s, bits);
  }

  int draws_of(int handle) const {
    int n = 0;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "DrawImage" && e.handle == handle) ++n;
    return n;
  }
  std::vector<int> sounds() const {
    std::vector<int> out;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "StartSound") out.push_back(e.handle - kSoundHandle);
    return out;
  }

  void record_versus_match() { replay_menu_fixture::record_versus_match(*game); }
};

}  // namespace replay_menu_fixture
