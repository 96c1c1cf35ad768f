#include "battle/input_recording.h"

#include <algorithm>

#include "battle/battle_context.h"
#include "battle/input.h"
#include "battle/player.h"
#include "platform/platform.h"

namespace {

// The run index of a recording that has gone past its arrays.
constexpr int32_t kPastTheLastRun = kRecordingRuns;

}  // namespace

void start_input_recording(Player& player) {
  player.run_index = 0;
  player.run_last = 0;
  player.run_bits[0] = kDummyRunBits;
  player.run_lengths[0] = 0;
  player.recording = true;
}

void record_input_bits(Player& player) {
  if (!player.recording) return;
  const int32_t k = player.run_index;
  if (k < 0 || k > kPastTheLastRun) {
    player.recording = false;
    return;
  }
  // The first poll always opens run 1, even one that holds every binding and
  // so matches the dummy's bits: playback never plays the dummy.
  if (k > 0 && k < kRecordingRuns && player.input_bits == player.run_bits[k]) {
    ++player.run_lengths[k];
    return;
  }
  if (k + 1 >= kRecordingRuns) {
    // A change with no run left for it plays as no input: the replay has only
    // the stored runs and plays no input after them, so the match goes on the
    // way its replay will.
    player.input_bits = 0;
    if (k < kRecordingRuns && player.run_bits[k] == 0) {
      ++player.run_lengths[k];
      return;
    }
    // A run of no input with no room to store it: every later poll belongs
    // to it or to another run past the arrays, and plays no input too.
    player.run_index = kPastTheLastRun;
    return;
  }
  ++player.run_last;
  ++player.run_index;
  player.run_bits[player.run_index] = player.input_bits;
  player.run_lengths[player.run_index] = 1;
}

void start_input_playback(Player& player) {
  player.run_index = 0;
  player.run_frame = 0;
  player.recording = true;
}

void read_input_replay(Player& player) {
  if (player.recording) {
    // run_last comes from a replay file: never play past the arrays.
    const int32_t last = std::min(player.run_last, kRecordingRuns - 1);
    if (player.run_index < 0 || player.run_index > last) {
      // Asked to go on after the runs were used up (a resumed finished playback).
      player.input_bits = 0;
      player.recording = false;
      return;
    }
    ++player.run_frame;
    if (player.run_frame < player.run_lengths[player.run_index]) {
      player.input_bits = player.run_bits[player.run_index];
    } else {
      ++player.run_index;
      player.run_frame = 0;
      if (player.run_index > last) {
        // The runs are used up: the last bits stay, without the live pause
        // test. A recording that filled its arrays went on with no input.
        if (last == kRecordingRuns - 1) player.input_bits = 0;
        player.recording = false;
        return;
      }
      player.input_bits = player.run_bits[player.run_index];
    }
    // The pause of a replay is the viewer's, never the recorded one.
    player.input_bits &= static_cast<uint8_t>(~kInputPause);
  }
  const bool key_down = key_held(*player.game, player.key_codes[kBindPause]);
  if ((ReadJoypadBits(1) & static_cast<uint32_t>(player.pad_masks[kBindPause])) != 0 || key_down)
    player.input_bits |= kInputPause;
}
