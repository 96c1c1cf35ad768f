#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/input.h"
#include "battle/input_recording.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "support/test_battle.h"

namespace {

class InputRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
  }
  void TearDown() override {
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
  }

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
    const Player& rec = game.players[0];
    Player& p = game.players[1];
    std::memcpy(p.run_bits, rec.run_bits, kRecordingRuns);
    std::memcpy(p.run_lengths, rec.run_lengths, kRecordingRuns * sizeof(int32_t));
    p.run_last = rec.run_last;
    p.input_source = kSourceReplay;
    p.input_bits = 0;
    start_input_playback(p);
    return p;
  }

  uint8_t play(Player& p) {
    poll_player_input(p);
    return p.input_bits;
  }

  TestBattle game{kFullEdition};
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
    EXPECT_EQ(play(p), expected);
    EXPECT_TRUE(p.recording);
  }
  // The runs are used up: the last bits stay and playback switches off.
  EXPECT_EQ(play(p), 0);
  EXPECT_FALSE(p.recording);
  EXPECT_EQ(play(p), 0);
}

TEST_F(InputRecordingTest, LastBitsStayAfterTheRunsAreUsedUp) {
  record({kInputLeft, kInputLeft | kInputSpell});
  Player& p = playback_of_player0();
  EXPECT_EQ(play(p), kInputLeft);
  EXPECT_EQ(play(p), kInputLeft | kInputSpell);
  EXPECT_EQ(play(p), kInputLeft | kInputSpell);
  EXPECT_FALSE(p.recording);
  EXPECT_EQ(play(p), kInputLeft | kInputSpell);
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
    std::memset(game.keys, 0, sizeof game.keys);
    for (const BindingTest& test : kBindingTestOrder)
      if (script[t] & test.bit) game.keys[live.key_codes[test.binding]] = 1;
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
    ASSERT_EQ(play(p), expected) << "poll " << t;
  }
  play(p);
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
    EXPECT_EQ(play(p), s.bits);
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
  EXPECT_EQ(play(p), 0xEF);  // the recorded Pause bit never plays
  EXPECT_EQ(play(p), 0xEF);
  EXPECT_EQ(play(p), 0);
}

TEST_F(InputRecordingTest, DummyRunAloneEndsPlaybackAtOnce) {
  record({});
  Player& p = playback_of_player0();
  p.input_bits = kInputUp;
  EXPECT_EQ(play(p), kInputUp);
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
    EXPECT_EQ(play(p), expected);
    EXPECT_TRUE(p.recording);
  }
  EXPECT_EQ(play(p), kInputLeft);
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

TEST_F(InputRecordingTest, FullRecordingStopsAtTheLastRunThatFits) {
  Player& p = game.players[0];
  start_input_recording(p);
  for (int32_t k = 1; k < kRecordingRuns; ++k) {
    p.input_bits = static_cast<uint8_t>(k & 1);
    record_input_bits(p);
  }
  ASSERT_EQ(p.run_last, kRecordingRuns - 1);
  ASSERT_TRUE(p.recording);
  // The last run still grows while the bits stay the same.
  record_input_bits(p);
  EXPECT_EQ(p.run_lengths[kRecordingRuns - 1], 2);
  EXPECT_TRUE(p.recording);
  // A new run has no room: recording stops, the live bits stay.
  const uint8_t last_bits = p.input_bits;
  p.input_bits = kInputDecide;
  record_input_bits(p);
  EXPECT_FALSE(p.recording);
  EXPECT_EQ(p.input_bits, kInputDecide);
  EXPECT_EQ(p.run_last, kRecordingRuns - 1);
  EXPECT_EQ(p.run_index, kRecordingRuns - 1);
  EXPECT_EQ(p.run_bits[kRecordingRuns - 1], last_bits);
  EXPECT_EQ(p.run_lengths[kRecordingRuns - 1], 2);

  // The live handler keeps playing with a full recording.
  p.recording = true;
  p.input_source = kSourcePad1;
  game.keys[p.key_codes[kBindCancel]] = 1;
  poll_player_input(p);
  EXPECT_EQ(p.input_bits, kInputCancel);
  EXPECT_FALSE(p.recording);

  // Playing the full recording yields all its runs.
  Player& q = playback_of_player0();
  game.keys[p.key_codes[kBindCancel]] = 0;
  int32_t polls = 0;
  while (q.recording && polls < kRecordingRuns + 10) {
    play(q);
    ++polls;
  }
  // Runs 1..65535 for one poll each, the last run a second time, one poll to end.
  EXPECT_EQ(polls, kRecordingRuns + 1);
}

TEST_F(InputRecordingTest, ResumingAFinishedPlaybackGivesNoBits) {
  record({kInputRight, kInputRight});
  Player& p = playback_of_player0();
  play(p);
  play(p);
  play(p);
  ASSERT_FALSE(p.recording);
  EXPECT_EQ(p.input_bits, kInputRight);
  // The pause scene's resume switches playback on again.
  p.recording = true;
  EXPECT_EQ(play(p), 0);
  EXPECT_FALSE(p.recording);
  EXPECT_EQ(play(p), 0);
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
    play(p);
    ++polls;
  }
  EXPECT_EQ(polls, kRecordingRuns);
  EXPECT_EQ(p.input_bits, kInputDown);

  p.run_last = 5;
  p.run_index = -3;
  p.recording = true;
  EXPECT_EQ(play(p), 0);
  EXPECT_FALSE(p.recording);
}

TEST_F(InputRecordingTest, ReplayPauseComesFromPadOneAndTheKeyboardOnly) {
  record({kInputPause | kInputUp, kInputUp, kInputUp, kInputUp, kInputUp});
  Player& p = playback_of_player0();
  EXPECT_EQ(play(p), kInputUp);  // recorded Pause is dropped
  headless::SetPadBits(1, static_cast<uint32_t>(p.pad_masks[kBindPause]));
  EXPECT_EQ(play(p), kInputUp | kInputPause);
  headless::SetPadBits(1, 0);
  headless::SetPadBits(2, static_cast<uint32_t>(p.pad_masks[kBindPause]));
  EXPECT_EQ(play(p), kInputUp);  // player 1's own pad does not count
  headless::SetPadBits(2, 0);
  game.keys[p.key_codes[kBindPause]] = 1;
  EXPECT_EQ(play(p), kInputUp | kInputPause);
  game.keys[p.key_codes[kBindPause]] = 0;
  EXPECT_EQ(play(p), kInputUp);
  // After the runs: the live test can only add the Pause bit.
  EXPECT_EQ(play(p), kInputUp);
  EXPECT_FALSE(p.recording);
  game.keys[p.key_codes[kBindPause]] = 1;
  EXPECT_EQ(play(p), kInputUp | kInputPause);
  game.keys[p.key_codes[kBindPause]] = 0;
  EXPECT_EQ(play(p), kInputUp | kInputPause);
}

}  // namespace
