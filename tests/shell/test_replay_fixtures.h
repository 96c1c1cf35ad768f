// Hand-built replay files for the replay tests.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "shell/file_io.h"

#include "support/whole_file.h"

namespace replay_fixture {

struct Stage {
  // Runs as the file stores them, per player.
  std::vector<uint8_t> bits[2];
  std::vector<int32_t> lengths[2];
  int32_t character[2] = {1, 2};
  int32_t handicap[2] = {2, 3};
  uint32_t seed = 0xDEADBEEF;
  int32_t lives = 3;
  int32_t score = 1200;
  int32_t extend_score = 1000;
  int32_t match_frames = 4321;
  int32_t background = 4;
  int32_t stage = 2;
};

struct Extras {
  int32_t words[10] = {3, 0, 2, 0, 1, 2, 0, 2, 50, 40};
};

// File::stage_count that writes the number of stages the file holds.
constexpr int32_t kCountOfStages = INT32_MIN;

struct File {
  int32_t name[8] = {10, 11, 12, 13, 76, 76, 76, 76};
  int32_t marker = 300;
  int32_t year = 2024, day = 17, month = 5;
  int32_t stage_count = kCountOfStages;
  std::vector<Stage> stages;
  uint8_t captured_live = 1;
  bool hp_byte = true;  // the full edition's second trailer byte
  uint8_t hp_rule = 0;
  bool block = false;  // this program's block after the trailer
  std::vector<Extras> extras;
  int32_t extras_words = 10;  // words per stage in the block; those past the ten known are zero
};

inline std::vector<uint8_t> bytes_of(const File& f) {
  ByteWriter out;
  for (const int32_t g : f.name) out.i32(g);
  out.i32(f.marker);
  out.i32(f.year);
  out.i32(f.day);
  out.i32(f.month);
  out.i32(f.stage_count == kCountOfStages ? static_cast<int32_t>(f.stages.size()) : f.stage_count);
  for (const Stage& s : f.stages) {
    out.i32(static_cast<int32_t>(s.bits[0].size()));
    out.i32(static_cast<int32_t>(s.bits[1].size()));
    out.i32(s.character[0]);
    out.i32(s.character[1]);
    out.i32(s.handicap[0]);
    out.i32(s.handicap[1]);
    for (const auto& b : s.bits) out.raw(b.data(), b.size());
    for (const auto& l : s.lengths)
      for (const int32_t v : l) out.i32(v);
    out.i32(static_cast<int32_t>(s.seed));
    out.i32(s.lives);
    out.i32(s.score);
    out.i32(s.extend_score);
    out.i32(s.match_frames);
    out.i32(s.background);
    out.i32(s.stage);
  }
  out.u8(f.captured_live);
  if (f.hp_byte) out.u8(f.hp_rule);
  if (f.block) {
    out.i32('K' | 'V' << 8 | 'R' << 16 | 'X' << 24);
    out.i32(1);
    out.i32(static_cast<int32_t>(f.extras.size()));
    out.i32(f.extras_words);
    for (const Extras& x : f.extras)
      for (int32_t i = 0; i < f.extras_words; ++i) out.i32(i < 10 ? x.words[i] : 0);
  }
  return out.bytes;
}

// Two stages in this program's own layout: every run stored, block appended.
inline File two_stage_file() {
  File f;
  Stage a;
  a.bits[0] = {0xFF, 0x00, 0x04};
  a.lengths[0] = {0, 2, 3};
  a.bits[1] = {0xFF, 0x40, 0x00, 0x08};
  a.lengths[1] = {0, 7, 1, 12};
  Stage b;
  b.bits[0] = {0xFF, 0x20};
  b.lengths[0] = {0, 90};
  b.bits[1] = {0xFF, 0x02, 0x00};
  b.lengths[1] = {0, 45, 45};
  b.character[0] = 12;
  b.character[1] = 0;
  b.handicap[0] = 6;
  b.handicap[1] = 0;
  b.seed = 77;
  b.stage = 3;
  b.background = 8;
  f.stages = {a, b};
  f.block = true;
  f.extras = {Extras{}, Extras{}};
  return f;
}

// An older file leaves out each player's last run: a stage whose players
// ended on runs 3 and 5 holds runs 0..2 and 0..4 in 52 + 5 x 8 bytes.
inline File older_file() {
  File f;
  Stage s;
  s.bits[0] = {0xFF, 0x01, 0x00};
  s.lengths[0] = {0, 5, 6};
  s.bits[1] = {0xFF, 0x02, 0x00, 0x80, 0x00};
  s.lengths[1] = {0, 1, 2, 3, 4};
  f.stages = {s};
  return f;
}

inline std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  read_whole_file(path.string(), bytes);
  return bytes;
}

inline void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  // A fixture that is not in place would make the test read something else.
  ASSERT_TRUE(WriteFileAtomically(path.string(), bytes).ok()) << path;
}

inline int32_t i32_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

}  // namespace replay_fixture
