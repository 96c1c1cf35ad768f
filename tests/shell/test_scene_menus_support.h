// Helpers for the menu-scene tests: whole program runs from start-up with
// keys scripted per frame, and single handler calls with keys set directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <vector>

#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/program.h"

namespace menus_test {

// DirectInput scan codes of the keys the scripts use.
constexpr int kKeyUp = 200;
constexpr int kKeyLeft = 203;
constexpr int kKeyDown = 208;
constexpr int kKeyRight = 205;
constexpr int kKeyZ = 44;  // Decide
constexpr int kKeyX = 45;  // Cancel
constexpr int kKeyLShift = 42;  // Spell
constexpr int kKeySpace = 57;  // Pause
// Player 0's versus layout.
constexpr int kKeyG = 34;
constexpr int kKeyV = 47;
constexpr int kKeyB = 48;
constexpr int kKeyN = 49;
// Player 1's layout.
constexpr int kKeyRShift = 54;      // Cancel
constexpr int kKeyBackslash = 43;   // Decide
constexpr int kKeySlash = 53;       // Spell

// Title frames start at 440 (frame 1) in the full edition, at 435 in the
// base one; the title's cooldown is -1 after any frame without input, so taps
// two frames apart all act. A key already down on the title's first frame was
// pressed before the title showed and acts only once let go: the scripts
// press from the frame after it.
constexpr int64_t kFirstTitleKeyFrame = 441;

// What a frame ended with.
struct FrameRecord {
  int32_t scene = -1;
  int32_t frame = 0;
  uint64_t draws = 0;  // random draws made during the frame
};

// Holds the keys and pad bits scripted for each frame, records every frame
// and closes the window after `close_after` frames (-1: never).
struct ScriptedRun : FrameHooks {
  std::map<int64_t, std::vector<int>> keys;
  std::map<int64_t, uint32_t> pad1;
  std::vector<FrameRecord> frames;
  int64_t close_after = -1;
  GameState* game = nullptr;
  uint64_t draws_before = 0;

  void tap(int64_t frame, int key) { keys[frame].push_back(key); }
  void hold(int64_t from, int64_t to, int key) {
    for (int64_t f = from; f <= to; ++f) keys[f].push_back(key);
  }
  void on_game_created(GameState& g) override { game = &g; }
  void begin_frame(GameState&, int64_t n) override {
    headless::ClearKeys();
    if (auto it = keys.find(n); it != keys.end())
      for (const int key : it->second) headless::SetKey(key, true);
    const auto pad = pad1.find(n);
    headless::SetPadBits(1, pad == pad1.end() ? 0u : pad->second);
    draws_before = RandomDrawCount();
  }
  void after_scene(GameState& g, int64_t) override {
    frames.push_back(FrameRecord{g.scene, g.frame, RandomDrawCount() - draws_before});
  }
  void end_frame(GameState&, int64_t n) override {
    if (close_after >= 0 && n + 1 >= close_after) headless::RequestClose();
  }
  // Taps, one frame each with a free frame between, from `at`; returns the
  // frame after the last tap's free frame.
  int64_t taps(int64_t at, std::initializer_list<int> keys_tapped) {
    for (const int key : keys_tapped) {
      tap(at, key);
      at += 2;
    }
    return at;
  }
  // First frame number at or after `from` that ended in `scene`; -1 if none.
  int64_t first_in(int32_t scene, int64_t from = 0) const {
    for (int64_t n = from; n < static_cast<int64_t>(frames.size()); ++n)
      if (frames[n].scene == scene) return n;
    return -1;
  }
};

inline int run(ScriptedRun& script, const Edition& edition = kFullEdition) {
  SelectBackend(Backend::Headless);
  headless::ClearKeys();
  return run_program(edition, &script);
}

inline std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline int32_t int_at(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes.at(at + i)) << (8 * i);
  return static_cast<int32_t>(v);
}

// config.dat: window flag, music volume, effect volume, unlocked count, then
// per player its pad_default flag, eight pad masks and eight key codes.
constexpr size_t kConfigSize = 1 + 3 * 4 + 2 * (1 + 16 * 4);
constexpr size_t kConfigMusicVolume = 1;
constexpr size_t kConfigSeVolume = 5;
constexpr size_t kConfigPlayer0 = 13;
constexpr size_t kConfigPlayer1 = kConfigPlayer0 + 1 + 16 * 4;

}  // namespace menus_test
