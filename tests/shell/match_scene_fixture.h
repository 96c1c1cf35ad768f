// A test of the match scenes (intro, match, pause, result) on the headless
// platform: a game of the full edition in a folder of its own, drawing every
// frame, the system menu's cells given stand-in handles that drawing logs, so
// positions can be checked without loading any picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "support/headless_game.h"

class MatchSceneFixture : public HeadlessGameTest {
 protected:
  static constexpr int32_t kMenuHandleBase = 9500;  // + SystemMenu cell

  void SetUp() override {
    HeadlessGameTest::SetUp();
    new_game(kFullEdition);
  }

  // A fresh game of the edition in place of the one before, with the
  // stand-in handles.
  void new_game(const Edition& edition) {
    make_game(edition);
    for (int32_t i = 0; i < 12; ++i) game->images[110][i] = kMenuHandleBase + i;
    add_stand_ins();
  }
  // Where a test file keeps stand-in handles of its own.
  virtual void add_stand_ins() {}

  // One frame of the loop as far as the scene sees it.
  void step() {
    ReadKeyboardSnapshot(game->keys);
    const SceneHandler handler = game->scene_handlers[game->scene];
    (game.get()->*handler)();
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  int32_t scene_id(Scene s) const { return game->scene_id(s); }

  // A versus match between characters 0 and 3 that has just reached the
  // match scene.
  void start_match() {
    start_versus_match_for_test(*game, 0, 3);
    steps(161);
    ASSERT_TRUE(game->in_scene(Scene::Match));
  }

  bool drew(const char* op, int handle, int x, int y) const {
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == op && e.handle == handle && e.x == x && e.y == y) return true;
    return false;
  }
  int count_of(const char* op, int handle) const {
    int n = 0;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == op && e.handle == handle) ++n;
    return n;
  }

};
