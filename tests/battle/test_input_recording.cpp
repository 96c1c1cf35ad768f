#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "battle/card.h"
#include "battle/input.h"
#include "battle/input_recording.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/player_update.h"
#include "platform/platform.h"
#include "support/test_battle.h"
#include "player_input_fixture.h"
#include "test_attack_support.h"

namespace {

// Holds on the keyboard exactly the player's keys for the bits.
void hold_keys(Player& player, uint8_t bits) {
  BattleContext& game = *player.game;
  std::memset(game.keys, 0, sizeof game.keys);
  for (const BindingTest& test : kBindingTestOrder)
    if (bits & test.bit) game.keys[player.key_codes[test.binding]] = 1;
}

// Gives `player` the runs `recorded` holds, as the replay source at the start
// of its playback.
void start_playback_of(const Player& recorded, Player& player) {
  std::memcpy(player.run_bits, recorded.run_bits, kRecordingRuns);
  std::memcpy(player.run_lengths, recorded.run_lengths, kRecordingRuns * sizeof(int32_t));
  player.run_last = recorded.run_last;
  player.input_source = kSourceReplay;
  start_input_playback(player);
}

class InputRecordingTest : public PlayerInputFixture {
 protected:
  // Records a sequence of bits on player 0, as a live source leaves them.
  void record(const std::vector<uint8_t>& bits) {
    Player& p = game.players[0];
    start_input_recording(p);
    for (const uint8_t b : bits) {
      p.input_bits = b;
      record_input_bits(p);
    }
  }

  // Copies player 0's runs into player 1, set up as the replay source.
  Player& playback_of_player0() {
    Player& p = game.players[1];
    p.input_bits = 0;
    start_playback_of(game.players[0], p);
    return p;
  }
};

TEST_F(InputRecordingTest, StartLeavesOnlyTheDummyRun) {
  Player& p = game.players[0];
  p.run_index = 7;
  p.run_last = 9;
  start_input_recording(p);
  EXPECT_TRUE(p.recording);
  EXPECT_EQ(p.run_index, 0);
  EXPECT_EQ(p.run_last, 0);
  EXPECT_EQ(p.run_bits[0], 0xFF);
  EXPECT_EQ(p.run_lengths[0], 0);
}

TEST_F(InputRecordingTest, RunsOfAShortSequenceAndTheirPlayback) {
  record({0, 0, 4, 4, 4, 0});
  const Player& rec = game.players[0];
  EXPECT_EQ(rec.run_last, 3);
  EXPECT_EQ(rec.run_index, 3);
  const uint8_t bits[4] = {0xFF, 0, 4, 0};
  const int32_t lengths[4] = {0, 2, 3, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(rec.run_bits[k], bits[k]) << k;
    EXPECT_EQ(rec.run_lengths[k], lengths[k]) << k;
  }

  Player& p = playback_of_player0();
  for (const uint8_t expected : {0, 0, 4, 4, 4, 0}) {
    EXPECT_EQ(poll(p), expected);
    EXPECT_TRUE(p.recording);
  }
  // The runs are used up: the last bits stay and playback switches off.
  EXPECT_EQ(poll(p), 0);
  EXPECT_FALSE(p.recording);
  EXPECT_EQ(poll(p), 0);
}

TEST_F(InputRecordingTest, LastBitsStayAfterTheRunsAreUsedUp) {
  record({kInputLeft, kInputLeft | kInputSpell});
  Player& p = playback_of_player0();
  EXPECT_EQ(poll(p), kInputLeft);
  EXPECT_EQ(poll(p), kInputLeft | kInputSpell);
  EXPECT_EQ(poll(p), kInputLeft | kInputSpell);
  EXPECT_FALSE(p.recording);
  EXPECT_EQ(poll(p), kInputLeft | kInputSpell);
}

TEST_F(InputRecordingTest, ScriptedSequenceRoundTripsPollByPoll) {
  // Runs of many lengths, including single polls and repeated patterns.
  std::vector<uint8_t> script;
  const uint8_t pattern[] = {0, kInputDown, kInputDown | kInputDecide, 0, kInputSpell, kInputLeft, kInputRight,
                             kInputCancel | kInputUp, 0x7F, 0};
  for (int round = 0; round < 40; ++round)
    for (size_t i = 0; i < sizeof pattern; ++i)
      for (int n = 0; n < 1 + (round * 7 + static_cast<int>(i) * 3) % 11; ++n) script.push_back(pattern[i]);

  // Record through the live keyboard handler, as the match does.
  Player& live = game.players[0];
  live.input_source = kSourcePad1;
  start_input_recording(live);
  int32_t expected_runs = 0;
  for (size_t t = 0; t < script.size(); ++t) {
    hold_keys(live, script[t]);
    poll_player_input(live);
    ASSERT_EQ(live.input_bits, script[t]);
    if (t == 0 || script[t] != script[t - 1]) ++expected_runs;
  }
  EXPECT_EQ(live.run_last, expected_runs);
  int64_t total = 0;
  for (int32_t k = 0; k <= live.run_last; ++k) total += live.run_lengths[k];
  EXPECT_EQ(total, static_cast<int64_t>(script.size()));

  std::memset(game.keys, 0, sizeof game.keys);
  Player& p = playback_of_player0();
  for (size_t t = 0; t < script.size(); ++t) {
    const uint8_t expected = static_cast<uint8_t>(script[t] & ~kInputPause);
    ASSERT_EQ(poll(p), expected) << "poll " << t;
  }
  poll(p);
  EXPECT_FALSE(p.recording);
}

TEST_F(InputRecordingTest, RunBoundariesAndSinglePollRuns) {
  record({1, 2, 2, 1, 1, 1, 8});
  const Player& rec = game.players[0];
  EXPECT_EQ(rec.run_last, 4);
  const int32_t lengths[5] = {0, 1, 2, 3, 1};
  for (int k = 0; k <= 4; ++k) EXPECT_EQ(rec.run_lengths[k], lengths[k]) << k;

  Player& p = playback_of_player0();
  const struct {
    uint8_t bits;
    int32_t run_index, run_frame;
  } steps[] = {{1, 1, 0}, {2, 2, 0}, {2, 2, 1}, {1, 3, 0}, {1, 3, 1}, {1, 3, 2}, {8, 4, 0}};
  for (const auto& s : steps) {
    EXPECT_EQ(poll(p), s.bits);
    EXPECT_EQ(p.run_index, s.run_index);
    EXPECT_EQ(p.run_frame, s.run_frame);
  }
}

TEST_F(InputRecordingTest, FirstPollAlwaysOpensRunOne) {
  // A player holding all eight bindings produces the dummy's bits.
  record({0xFF, 0xFF, 0});
  const Player& rec = game.players[0];
  EXPECT_EQ(rec.run_lengths[0], 0);
  EXPECT_EQ(rec.run_last, 2);
  EXPECT_EQ(rec.run_bits[1], 0xFF);
  EXPECT_EQ(rec.run_lengths[1], 2);
  Player& p = playback_of_player0();
  EXPECT_EQ(poll(p), 0xEF);  // the recorded Pause bit never plays
  EXPECT_EQ(poll(p), 0xEF);
  EXPECT_EQ(poll(p), 0);
}

TEST_F(InputRecordingTest, DummyRunAloneEndsPlaybackAtOnce) {
  record({});
  Player& p = playback_of_player0();
  p.input_bits = kInputUp;
  EXPECT_EQ(poll(p), kInputUp);
  EXPECT_FALSE(p.recording);
}

TEST_F(InputRecordingTest, AFileWhoseDummyRunHasALengthPlaysItFromItsFirstPoll) {
  // The game always stores the dummy with no length, but a file may carry
  // one: playback starts at its first poll like any other run.
  record({kInputLeft, kInputLeft});
  Player& p = playback_of_player0();
  p.run_bits[0] = kInputRight;
  p.run_lengths[0] = 3;
  for (const uint8_t expected : {kInputRight, kInputRight, kInputLeft, kInputLeft}) {
    EXPECT_EQ(poll(p), expected);
    EXPECT_TRUE(p.recording);
  }
  EXPECT_EQ(poll(p), kInputLeft);
  EXPECT_FALSE(p.recording);
}

TEST_F(InputRecordingTest, RecordingOffStoresNothing) {
  Player& p = game.players[0];
  start_input_recording(p);
  p.recording = false;
  p.input_bits = 3;
  record_input_bits(p);
  EXPECT_EQ(p.run_last, 0);
  EXPECT_EQ(p.run_lengths[0], 0);
}

TEST_F(InputRecordingTest, ResumingAFinishedPlaybackGivesNoBits) {
  record({kInputRight, kInputRight});
  Player& p = playback_of_player0();
  poll(p);
  poll(p);
  poll(p);
  ASSERT_FALSE(p.recording);
  EXPECT_EQ(p.input_bits, kInputRight);
  // The pause scene's resume switches playback on again.
  p.recording = true;
  EXPECT_EQ(poll(p), 0);
  EXPECT_FALSE(p.recording);
  EXPECT_EQ(poll(p), 0);
}

TEST_F(InputRecordingTest, DamagedRunCountsNeverReadPastTheArrays) {
  Player& p = game.players[1];
  p.input_source = kSourceReplay;
  for (int32_t k = 0; k < kRecordingRuns; ++k) {
    p.run_bits[k] = kInputDown;
    p.run_lengths[k] = 1;
  }
  p.run_last = 1 << 20;  // as a damaged file could give
  start_input_playback(p);
  int32_t polls = 0;
  while (p.recording && polls < kRecordingRuns + 10) {
    poll(p);
    ++polls;
  }
  EXPECT_EQ(polls, kRecordingRuns);
  // Played to the end of the arrays, as a recording that filled them: no input
  // after the last run.
  EXPECT_EQ(p.input_bits, 0);

  p.run_last = 5;
  p.run_index = -3;
  p.recording = true;
  EXPECT_EQ(poll(p), 0);
  EXPECT_FALSE(p.recording);
}

TEST_F(InputRecordingTest, ReplayPauseComesFromPadOneAndTheKeyboardOnly) {
  record({kInputPause | kInputUp, kInputUp, kInputUp, kInputUp, kInputUp});
  Player& p = playback_of_player0();
  EXPECT_EQ(poll(p), kInputUp);  // recorded Pause is dropped
  headless::SetPadBits(1, static_cast<uint32_t>(p.pad_masks[kBindPause]));
  EXPECT_EQ(poll(p), kInputUp | kInputPause);
  headless::SetPadBits(1, 0);
  headless::SetPadBits(2, static_cast<uint32_t>(p.pad_masks[kBindPause]));
  EXPECT_EQ(poll(p), kInputUp);  // player 1's own pad does not count
  headless::SetPadBits(2, 0);
  game.keys[p.key_codes[kBindPause]] = 1;
  EXPECT_EQ(poll(p), kInputUp | kInputPause);
  game.keys[p.key_codes[kBindPause]] = 0;
  EXPECT_EQ(poll(p), kInputUp);
  // After the runs: the live test can only add the Pause bit.
  EXPECT_EQ(poll(p), kInputUp);
  EXPECT_FALSE(p.recording);
  game.keys[p.key_codes[kBindPause]] = 1;
  EXPECT_EQ(poll(p), kInputUp | kInputPause);
  game.keys[p.key_codes[kBindPause]] = 0;
  EXPECT_EQ(poll(p), kInputUp | kInputPause);
}

// A match of player 0 from a fixed seed, updated on its own: the live match
// and its replay each go through one.
class SoloMatch {
 public:
  static constexpr uint32_t kSeed = 8642;

  SoloMatch() {
    SeedRandom(kSeed);
    battle_ = std::make_unique<TestBattle>(kFullEdition);
    attack_test::start_story_match(*battle_);
  }
  Player& player() { return battle_->players[0]; }
  void update() {
    poll_player_input(player());
    update_player_frame(player());
  }

 private:
  std::unique_ptr<TestBattle> battle_;
};

// What an update left of player 0, enough to tell two matches apart.
struct SoloState {
  uint8_t input_bits;
  int32_t steered_column;  // the controlled card's, or the spawn cursor's
  int32_t repeat_timer, decide_repeat_timer, falling_count, deck_pos, random_value, score, time;
  bool operator==(const SoloState&) const = default;
};

SoloState state_of(const Player& p) {
  int32_t column = p.queue[kQueueHead].spawn_column;
  for (int32_t i = 0; i < p.falling_count; ++i)
    if (p.falling[i].controlled) column = p.falling[i].column;
  return {p.input_bits, column, p.repeat_timer, p.decide_repeat_timer, p.falling_count, p.deck_pos,
          p.random_value, p.score, p.time};
}

class FullRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
    headless::SetPadBits(1, 0);
  }
  void TearDown() override { StopPlatform(); }
};

struct Held {
  uint8_t bits;
  int32_t polls;
};

constexpr int32_t kLastRun = kRecordingRuns - 1;

struct FullRecordingRow {
  const char* name;
  int32_t runs_before;       // runs recorded before the match's own polls
  uint8_t bits_before;       // the bits of the last of them
  Held keys[4];              // what the player holds, poll by poll
  Held live_bits[4];         // what the match gets
  uint8_t last_run_bits;     // run 65535 afterwards
  int32_t last_run_polls;
  int32_t steered_column;    // where the card ends up
};

// The first card comes in at column 4 on the first update; a held direction
// moves it on the next update and every sixth update after that.
constexpr FullRecordingRow kFullRecordingRows[] = {
    {"the last run holds Left; Right and Left again come too late",
     kLastRun - 1, 0,
     {{kInputLeft, 8}, {kInputRight, 6}, {kInputLeft, 6}, {0, 4}},
     {{kInputLeft, 8}, {0, 16}},
     kInputLeft, 8, 2},
    {"the last run holds no input; Left comes too late",
     kLastRun - 1, kInputUp,
     {{0, 8}, {kInputLeft, 12}, {0, 4}},
     {{0, 24}},
     0, 24, 4},
    {"the last run holds Left to the end",
     kLastRun - 1, 0,
     {{kInputLeft, 24}},
     {{kInputLeft, 24}},
     kInputLeft, 24, 0},
    {"one run before the last: Right still fits, Left does not",
     kLastRun - 2, 0,
     {{kInputLeft, 8}, {kInputRight, 6}, {kInputLeft, 10}},
     {{kInputLeft, 8}, {kInputRight, 6}, {0, 10}},
     kInputRight, 6, 3},
};

std::vector<uint8_t> spelled_out(const Held (&held)[4]) {
  std::vector<uint8_t> polls;
  for (const Held& h : held) polls.insert(polls.end(), static_cast<size_t>(h.polls), h.bits);
  return polls;
}

// Records runs 1..n as one poll each, the last holding `last_bits`, without
// updating the match: the polls that brought the recording this far.
void record_runs_before(Player& player, int32_t n, uint8_t last_bits) {
  const uint8_t other = last_bits == 0 ? kInputDown : 0;
  for (int32_t k = 1; k <= n; ++k) {
    player.input_bits = (n - k) % 2 == 0 ? last_bits : other;
    record_input_bits(player);
  }
}

TEST_F(FullRecordingTest, AChangeWithNoRunLeftPlaysAsNoInputLiveAndInTheReplay) {
  for (const FullRecordingRow& row : kFullRecordingRows) {
    SCOPED_TRACE(row.name);
    const std::vector<uint8_t> keys = spelled_out(row.keys);
    const std::vector<uint8_t> live_bits = spelled_out(row.live_bits);
    ASSERT_EQ(keys.size(), live_bits.size());

    SoloMatch live;
    Player& p = live.player();
    p.input_source = kSourcePad1;
    start_input_recording(p);
    record_runs_before(p, row.runs_before, row.bits_before);
    ASSERT_EQ(p.run_last, row.runs_before);
    std::vector<SoloState> live_states;
    for (size_t t = 0; t < keys.size(); ++t) {
      hold_keys(p, keys[t]);
      live.update();
      live_states.push_back(state_of(p));
      EXPECT_EQ(p.input_bits, live_bits[t]) << "poll " << t;
    }
    hold_keys(p, 0);
    EXPECT_EQ(live_states.back().steered_column, row.steered_column);
    EXPECT_TRUE(p.recording);
    EXPECT_EQ(p.run_last, kLastRun);
    EXPECT_EQ(p.run_bits[kLastRun], row.last_run_bits);
    EXPECT_EQ(p.run_lengths[kLastRun], row.last_run_polls);

    SoloMatch replay;
    Player& r = replay.player();
    start_playback_of(p, r);
    for (int32_t k = 1; k <= row.runs_before; ++k) read_input_replay(r);
    ASSERT_EQ(r.run_index, row.runs_before);
    ASSERT_EQ(r.input_bits, row.bits_before);
    for (size_t t = 0; t < keys.size(); ++t) {
      replay.update();
      ASSERT_EQ(state_of(r), live_states[t]) << "poll " << t;
    }
  }
}

}  // namespace
