// A test with the headless platform started, a fresh working folder, and a
// game object made on demand (its constructor and destructor read and write
// the game's files in the current folder).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/platform.h"
#include "shell/game_state.h"
#include "support/temp_dir.h"

class HeadlessGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
    // Keys and pad bits a test set stay across a platform restart (the game
    // restarts it for a new window mode); a test run in one process with the
    // others must not start with the last test's buttons held.
    headless::ClearKeys();
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
  }
  void TearDown() override {
    game.reset();
    StopPlatform();
  }
  // A new game object of the edition, drawing every frame.
  GameState& make_game(const Edition& edition) {
    game = std::make_unique<GameState>(edition);
    game->draw_frame = true;
    return *game;
  }
  TempWorkDir dir;
  std::unique_ptr<GameState> game;
};
