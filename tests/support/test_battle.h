// A battle on its own, the way a battle test needs it: a context of the
// edition whose deck, players and effect pool are built as the game builds
// them. Nothing is read from or written to disk.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "battle/battle_context.h"
#include "battle/player.h"
#include "platform/platform.h"

struct TestBattle : BattleContext {
  explicit TestBattle(const Edition& edition = kFullEdition) : BattleContext(edition) {
    construct_battle_records(*this);
  }
  ~TestBattle() { destroy_battle_records(*this); }

  // Sound effect k gets the handle base + k, so the log tells which one played.
  void number_sounds(int32_t base) {
    for (int32_t k = 0; k < kSoundEffectCount; ++k) se_handles[k] = base + k;
  }
};

// How often the platform was asked to do `op` ("StartSound", "HaltSound") with
// `handle` since its log was last cleared.
inline int sound_calls(std::string_view op, int handle) {
  int n = 0;
  for (const headless::LogEntry& e : headless::Log()) n += e.op == op && e.handle == handle ? 1 : 0;
  return n;
}

// A test on the started headless platform with a fresh battle of the edition:
// the generator seeded, sound effect k on the handle sound_base + k, no cut-in
// running.
class BattleTest : public ::testing::Test {
 protected:
  BattleTest(const Edition& edition, uint32_t seed, int sound_base)
      : edition_(edition), seed_(seed), sound_base_(sound_base) {}

  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
    SeedRandom(seed_);
    game = std::make_unique<TestBattle>(edition_);
    game->number_sounds(sound_base_);
    game->cut_in_freeze = 0;
  }
  void TearDown() override {
    game.reset();
    StopPlatform();
  }

  Player& p0() { return game->players[0]; }
  Player& p1() { return game->players[1]; }
  // How often a sound effect was started, or halted, since the log was cleared.
  int sounds(int sound) const { return sound_calls("StartSound", sound_base_ + sound); }
  int sounds_halted(int sound) const { return sound_calls("HaltSound", sound_base_ + sound); }

  std::unique_ptr<TestBattle> game;

 private:
  const Edition& edition_;
  uint32_t seed_;
  int sound_base_;
};
