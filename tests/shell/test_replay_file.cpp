/*
 * Tests that replay slots survive reading and writing byte for byte, and that the reader refuses
 * any file it cannot play. Most tests describe a file with the fixture's File and Stage types,
 * encode it with bytes_of, and pass the bytes to construct_replay_slot, read_replay_slot and then
 * replay_slot_status or write_replay_slot. Others place a file under Replay/ and build a GameState
 * or a ReplayStore, which reads the slots on construction; the GameState tests then check the file
 * again after the object is destroyed. A slot the reader refuses reports Empty and its file is
 * left exactly as found; a file from the other edition reports Foreign and is also kept as it was.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/replay_store.h"
#include "support/temp_dir.h"
#include "test_replay_fixtures.h"

namespace {

using namespace replay_fixture;

// Tests create and inspect a relative Replay folder and expect it to be absent at their start, so
// each test depends on dir giving it a working directory of its own.
class ReplayFileTest : public ::testing::Test {
 protected:
  // Runs before any test body builds a GameState, so that store and slot code runs on the headless
  // backend.
  void SetUp() override { SelectBackend(Backend::Headless); }
  TempWorkDir dir;
};

// Expected bytes of a slot that holds no replay. They are eight little-endian name words, sixteen
// zero bytes, a zero stage count and a zero trailer, giving 32 + 16 + 4 + 2 = 54 bytes in the full
// edition.
std::vector<uint8_t> empty_slot_bytes(bool full) {
  std::vector<uint8_t> b;
  for (int i = 0; i < 8; ++i) b.insert(b.end(), {75, 0, 0, 0});
  b.insert(b.end(), 16, 0);          // marker, year, day, month
  b.insert(b.end(), 4, 0);           // stage count
  // The base edition's trailer has no hp_rule byte, so its empty slot is one byte shorter, 53 in
  // all.
  b.insert(b.end(), full ? 2 : 1, 0);  // trailer
  return b;
}

TEST_F(ReplayFileTest, EmptySlotsAreWrittenAs54BytesAnd53InTheBaseEdition) {
  for (const Edition* e : {&kFullEdition, &kBaseEdition}) {
    // The folder is created on each pass and removed at the end of the pass, so the base edition's
    // pass starts from an empty folder.
    std::filesystem::create_directory("Replay");
    // A run that saves nothing writes no slot.
    { GameState game(*e); }
    // Destroying a GameState whose slots were never saved must leave an existing Replay folder
    // empty.
    EXPECT_TRUE(std::filesystem::is_empty("Replay")) << e->name;
    {
      GameState game(*e);
      for (int i = 0; i < kReplaySlotCount; ++i) ASSERT_TRUE(write_replay_file(*game.replays, i).ok());
    }
    for (int i = 0; i < kReplaySlotCount; ++i) {
      const auto b = read_file(replay_file_name(i));
      EXPECT_EQ(b, empty_slot_bytes(e->full())) << e->name << " slot " << i;
    }
    // Once a write has completed, no temporary file named after slot 0 may remain beside the slot
    // files.
    EXPECT_FALSE(std::filesystem::exists("Replay/replay00.dat.tmp"));
    std::filesystem::remove_all("Replay");
  }
}

TEST_F(ReplayFileTest, FileNamesFollowTheSlotNumbers) {
  // Slot numbers are padded to two digits.
  EXPECT_EQ(replay_file_name(0), "Replay/replay00.dat");
  EXPECT_EQ(replay_file_name(14), "Replay/replay14.dat");
}

TEST_F(ReplayFileTest, WithoutFolderAndWithoutReplaysNothingIsCreated) {
  { GameState game(kFullEdition); }
  EXPECT_FALSE(std::filesystem::exists("Replay"));
}

// Worked size: stage 0 holds 3 + 4 = 7 runs at 5 bytes each and stage 1 holds 2 + 3 = 5. With each
// stage's 52 fixed bytes, the 52-byte header, 2 trailer bytes and a block of 16 plus 40 per stage,
// the file comes to 314 bytes.
TEST_F(ReplayFileTest, TwoStageFileRoundTripsByteForByte) {
  const auto fixture = bytes_of(two_stage_file());
  // Header 52, stage 0: 52 + 5 x 7, stage 1: 52 + 5 x 5, trailer 2, block 16 + 2 x 40.
  ASSERT_EQ(fixture.size(), 52u + 87 + 77 + 2 + 96);

  ReplaySlot slot;
  construct_replay_slot(slot);
  read_replay_slot(slot, fixture, kFullEdition);
  ASSERT_TRUE(slot.trusted);
  EXPECT_EQ(replay_slot_status(slot, kFullEdition), ReplaySlotStatus::Playable);
  EXPECT_EQ(slot.stage_count, 2);
  EXPECT_EQ(slot.stage_cursor, 0);
  EXPECT_EQ(slot.year, 2024);
  EXPECT_EQ(slot.day, 17);
  EXPECT_EQ(slot.month, 5);
  // This program's files store every run: the count is the last index + 1.
  EXPECT_EQ(slot.run_last[0][0], 2);
  EXPECT_EQ(slot.run_last[0][1], 3);
  EXPECT_EQ(slot.run_last[1][0], 1);
  EXPECT_EQ(slot.run_last[1][1], 2);
  // Index 3 is player 1's last run in stage 0 (run_last is 3), and it is still read with its own
  // bits and length.
  EXPECT_EQ(slot.run_bits[0][1][3], 0x08);
  EXPECT_EQ(slot.run_lengths[0][1][3], 12);
  EXPECT_EQ(slot.run_lengths[1][0][1], 90);
  EXPECT_EQ(slot.character[1][0], 12);
  EXPECT_EQ(slot.handicap[1][0], 6);
  EXPECT_EQ(slot.seed[0], 0xDEADBEEFu);
  EXPECT_EQ(slot.seed[1], 77u);
  EXPECT_EQ(slot.match_frames[0], 4321);
  EXPECT_EQ(slot.background[1], 8);
  EXPECT_EQ(slot.stage[1], 3);
  EXPECT_TRUE(slot.captured_live);
  EXPECT_FALSE(slot.hp_rule);
  EXPECT_EQ(slot.extras[1].known, kExtrasMatch | kExtrasOpponent);
  EXPECT_EQ(slot.extras[1].difficulty, 2);
  EXPECT_EQ(slot.extras[1].opponent_score, 50);

  // Encoded afresh (not from the kept bytes) it gives the same file.
  EXPECT_EQ(write_replay_slot(slot, kFullEdition), fixture);

  // And through the store: read at start-up, written back at exit.
  write_file("Replay/replay05.dat", fixture);
  { GameState game(kFullEdition); }
  // The slot is read when the GameState is built and written when it is destroyed; the bytes must
  // come back unchanged.
  EXPECT_EQ(read_file("Replay/replay05.dat"), fixture);
}

TEST_F(ReplayFileTest, OlderFileWithoutTheLastRunsIsReadAsItAlwaysWas) {
  const auto fixture = bytes_of(older_file());
  // The older file has one stage with 3 + 5 = 8 stored runs: 52 + 52 + 5 x 8 + 2 bytes, and no
  // block after the trailer.
  ASSERT_EQ(fixture.size(), 52u + 92 + 2);
  ReplaySlot slot;
  construct_replay_slot(slot);
  read_replay_slot(slot, fixture, kFullEdition);
  ASSERT_TRUE(replay_slot_playable(slot, kFullEdition));
  EXPECT_EQ(slot.run_last[0][0], 3);
  EXPECT_EQ(slot.run_last[0][1], 5);
  EXPECT_EQ(slot.run_lengths[0][0][2], 6);
  // Index 3 is the run that the older layout does not store, so it reads as zero bits and a zero
  // length.
  EXPECT_EQ(slot.run_bits[0][0][3], 0);
  EXPECT_EQ(slot.run_lengths[0][0][3], 0);
  EXPECT_EQ(slot.run_lengths[0][1][4], 4);
  // With no block in the file, the slot records no extras as known.
  EXPECT_EQ(slot.extras[0].known, 0);

  // Encoded by this program, the missing run becomes an empty stored run and
  // the block follows: 10 more bytes in the stage, then 16 + 40.
  const auto encoded = write_replay_slot(slot, kFullEdition);
  // Worked size: one extra empty run per player makes the stage 52 + 5 x 10 = 102 bytes, and the
  // one-stage block adds 16 + 40.
  ASSERT_EQ(encoded.size(), 52u + 102 + 2 + 56);
  // The stage opens with both players' run counts, at offsets 52 and 56. The older counts of 3 and
  // 5 are written as 4 and 6 because the last run is now stored.
  EXPECT_EQ(i32_at(encoded, 52), 4);
  EXPECT_EQ(i32_at(encoded, 56), 6);

  // Untouched, it is written back exactly as it was.
  write_file("Replay/replay00.dat", fixture);
  { GameState game(kFullEdition); }
  // A slot that was read but never changed is written back as its original bytes, not re-encoded
  // in this program's layout.
  EXPECT_EQ(read_file("Replay/replay00.dat"), fixture);
}

TEST_F(ReplayFileTest, ARecordingThatFilledAllItsRunsIsWrittenAndReadBackWhole) {
  ReplaySlot slot;
  construct_replay_slot(slot);
  read_replay_slot(slot, bytes_of(two_stage_file()), kFullEdition);
  ASSERT_TRUE(slot.trusted);
  // Player 0 of stage 0 used every run, 0..65535.
  constexpr int32_t kLastRun = kRecordingRuns - 1;
  // Index 0 keeps its value from the two-stage file; indexes 1 to 65535 are filled with a pattern
  // so that every stored run can be checked.
  slot.run_last[0][0] = kLastRun;
  slot.run_bits[0][0].resize(kRecordingRuns);
  slot.run_lengths[0][0].resize(kRecordingRuns);
  for (int32_t i = 1; i <= kLastRun; ++i) {
    slot.run_bits[0][0][i] = static_cast<uint8_t>(i % 3 == 0 ? 0x40 : 0x04);
    slot.run_lengths[0][0][i] = 1 + i % 5;
  }
  slot.run_bits[0][0][kLastRun] = 0x28;
  slot.run_lengths[0][0][kLastRun] = 77;
  const std::vector<uint8_t> bytes = write_replay_slot(slot, kFullEdition);
  EXPECT_EQ(i32_at(bytes, 52), kRecordingRuns);  // every run is stored

  ReplaySlot back;
  construct_replay_slot(back);
  read_replay_slot(back, bytes, kFullEdition);
  ASSERT_TRUE(back.trusted);
  EXPECT_EQ(replay_slot_status(back, kFullEdition), ReplaySlotStatus::Playable);
  EXPECT_EQ(back.run_last[0][0], kLastRun);
  EXPECT_EQ(back.run_last[0][1], 3);
  // Worked values: 65534 mod 3 is 2, giving bits 0x04, and 65534 mod 5 is 4, giving a length of 5.
  EXPECT_EQ(back.run_bits[0][0][kLastRun - 1], 0x04);  // 65534 is not a multiple of 3
  EXPECT_EQ(back.run_lengths[0][0][kLastRun - 1], 1 + 65534 % 5);
  EXPECT_EQ(back.run_bits[0][0][kLastRun], 0x28);
  EXPECT_EQ(back.run_lengths[0][0][kLastRun], 77);
  // Re-encoding the slot that was read back must reproduce the full 65,536-run file exactly.
  EXPECT_EQ(write_replay_slot(back, kFullEdition), bytes);
}

// Every field the reader checks at the largest value it allows: sixteen
// stages, the first holding every run of both players (65,536 in this
// program's layout, 65,535 in the older one, which leaves the last run out).
File largest_file(const Edition& edition, bool this_programs_layout) {
  File f;
  for (int32_t& g : f.name) g = kNameGlyphCount - 1;
  f.marker = edition.replay_stamp;
  f.hp_byte = edition.full();
  f.hp_rule = edition.full() ? 1 : 0;
  f.block = this_programs_layout;
  // 64 words per stage is the largest block the reader accepts; 65 is among the refused cases
  // further down.
  f.extras_words = 64;
  const int32_t difficulties = edition.has_extra ? 6 : 4;
  const int32_t rules = edition.full() ? kRuleBoss0 | kRuleLifeGauge0 | kRuleBoss1 | kRuleLifeGauge1 : 0;
  for (int32_t k = 0; k < kReplayStages; ++k) {
    Stage s;
    // Stage k > 0 stores k runs per player. Stage 0 stores the maximum, which is one run fewer in
    // the older layout because that layout leaves the last run out.
    const int32_t runs = k > 0 ? k : this_programs_layout ? kRecordingRuns : kRecordingRuns - 1;
    for (int32_t p = 0; p < 2; ++p) {
      for (int32_t i = 0; i < runs; ++i) {
        // Each run's bits byte has a single bit set, which moves with the run index and the
        // player.
        s.bits[p].push_back(static_cast<uint8_t>(0x80 >> ((i + p) % 8)));
        s.lengths[p].push_back(1 + (i + k) % 9);
      }
      s.character[p] = edition.character_count - 1;
      s.handicap[p] = kHandicapCount - 1;
    }
    s.seed = 0xFFFFFFFFu;
    s.lives = kMaxLives;
    // Counters that are only checked for being non-negative take the largest int32 value.
    s.score = s.extend_score = s.match_frames = INT32_MAX;
    s.background = kBackgroundCount - 1;
    s.stage = kReplayMaxStage;
    f.stages.push_back(s);
    if (this_programs_layout)
      f.extras.push_back(Extras{{kExtrasMatch | kExtrasOpponent, kMatchModeCount - 1, difficulties - 1, 1,
                                 kChargeAuto, kChargeAuto, rules, kMaxLives, INT32_MAX, INT32_MAX}});
  }
  return f;
}

TEST_F(ReplayFileTest, EveryFieldAtItsLargestAllowedValueIsReadBackExactly) {
  struct Case {
    const Edition* edition;
    bool this_programs_layout;
  };
  // The base edition is tested only in this program's layout.
  for (const Case c : {Case{&kFullEdition, true}, Case{&kFullEdition, false}, Case{&kBaseEdition, true}}) {
    SCOPED_TRACE(std::string(c.edition->name) + (c.this_programs_layout ? "" : ", older layout"));
    const File f = largest_file(*c.edition, c.this_programs_layout);
    ReplaySlot slot;
    construct_replay_slot(slot);
    read_replay_slot(slot, bytes_of(f), *c.edition);
    ASSERT_EQ(replay_slot_status(slot, *c.edition), ReplaySlotStatus::Playable);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(slot.name[i], 79);
    EXPECT_EQ(slot.stage_count, kReplayStages);
    // Encoded afresh, all sixteen stages are written again (this program's
    // block holds ten words per stage whatever the file held).
    if (c.this_programs_layout) {
      File again = f;
      again.extras_words = 10;
      EXPECT_EQ(write_replay_slot(slot, *c.edition), bytes_of(again));
    }
    EXPECT_EQ(slot.hp_rule, c.edition->full());
    for (int32_t k = 0; k < kReplayStages; ++k) {
      const Stage& s = f.stages[static_cast<size_t>(k)];
      for (int32_t p = 0; p < 2; ++p) {
        const auto runs = static_cast<int32_t>(s.bits[p].size());
        // This program stores the last run; an older file ends on it.
        EXPECT_EQ(slot.run_last[k][p], c.this_programs_layout ? runs - 1 : runs) << k;
        for (int32_t i = 0; i < runs; ++i) {
          ASSERT_EQ(slot.run_bits[k][p][i], s.bits[p][static_cast<size_t>(i)]) << k << " " << p << " " << i;
          ASSERT_EQ(slot.run_lengths[k][p][i], s.lengths[p][static_cast<size_t>(i)]) << k << " " << p << " " << i;
        }
        // The largest character is character_count - 1, so these expectations mean 13 characters
        // in the full edition and 10 in the base edition.
        EXPECT_EQ(slot.character[k][p], c.edition->full() ? 12 : 9) << k;
        EXPECT_EQ(slot.handicap[k][p], 6) << k;
      }
      EXPECT_EQ(slot.seed[k], 0xFFFFFFFFu) << k;
      EXPECT_EQ(slot.lives[k], 9) << k;
      EXPECT_EQ(slot.score[k], INT32_MAX) << k;
      EXPECT_EQ(slot.extend_score[k], INT32_MAX) << k;
      EXPECT_EQ(slot.match_frames[k], INT32_MAX) << k;
      EXPECT_EQ(slot.background[k], 8) << k;
      EXPECT_EQ(slot.stage[k], 12) << k;
      const StageExtras& x = slot.extras[k];
      if (!c.this_programs_layout) {
        EXPECT_EQ(x.known, 0) << k;
        continue;
      }
      EXPECT_EQ(x.known, kExtrasMatch | kExtrasOpponent) << k;
      EXPECT_EQ(x.mode, 5) << k;
      // The largest difficulty is one less than the difficulty count set up in largest_file: 6 in
      // the full edition and 4 in the base edition.
      EXPECT_EQ(x.difficulty, c.edition->full() ? 5 : 3) << k;
      EXPECT_EQ(x.last_stage, 1) << k;
      EXPECT_EQ(x.charge_type[0], 2) << k;
      EXPECT_EQ(x.charge_type[1], 2) << k;
      EXPECT_EQ(x.rule_flags, c.edition->full() ? 15 : 0) << k;
      EXPECT_EQ(x.opponent_lives, 9) << k;
      EXPECT_EQ(x.opponent_score, INT32_MAX) << k;
      EXPECT_EQ(x.opponent_extend_score, INT32_MAX) << k;
    }
  }
}

// Every field the reader checks at the smallest value it allows: one stage
// whose players each stored one run, every number zero.
TEST_F(ReplayFileTest, EveryFieldAtItsSmallestAllowedValueIsReadBackExactly) {
  File f;
  for (int32_t& g : f.name) g = 0;
  f.year = f.day = f.month = 0;
  f.captured_live = 0;
  f.block = true;
  Stage s;
  for (int32_t p = 0; p < 2; ++p) {
    s.bits[p] = {0};
    s.lengths[p] = {0};
    s.character[p] = 0;
    s.handicap[p] = 0;
  }
  s.seed = 0;
  s.lives = s.score = s.extend_score = s.match_frames = s.background = s.stage = 0;
  f.stages = {s};
  f.extras = {Extras{{kExtrasMatch | kExtrasOpponent, 0, 0, 0, kChargeHold, kChargeHold, 0, 0, 0, 0}}};
  // These bytes keep the default marker and are used only for the size check at the end; each
  // edition's pass encodes its own copy.
  const std::vector<uint8_t> bytes = bytes_of(f);
  for (const Edition* e : {&kFullEdition, &kBaseEdition}) {
    SCOPED_TRACE(e->name);
    // Each edition reads a file carrying its own stamp and trailer layout, so neither pass sees a
    // foreign file.
    File own = f;
    own.marker = e->replay_stamp;
    own.hp_byte = e->full();
    ReplaySlot slot;
    construct_replay_slot(slot);
    read_replay_slot(slot, bytes_of(own), *e);
    ASSERT_EQ(replay_slot_status(slot, *e), ReplaySlotStatus::Playable);
    EXPECT_EQ(slot.stage_count, 1);
    for (int32_t p = 0; p < 2; ++p) {
      EXPECT_EQ(slot.run_last[0][p], 0);
      EXPECT_EQ(slot.character[0][p], 0);
      EXPECT_EQ(slot.handicap[0][p], 0);
    }
    EXPECT_EQ(slot.seed[0], 0u);
    for (const int32_t v : {slot.lives[0], slot.score[0], slot.extend_score[0], slot.match_frames[0],
                            slot.background[0], slot.stage[0]})
      EXPECT_EQ(v, 0);
    EXPECT_FALSE(slot.captured_live);
    EXPECT_EQ(slot.extras[0].known, kExtrasMatch | kExtrasOpponent);
    EXPECT_EQ(slot.extras[0].charge_type[1], kChargeHold);
    EXPECT_EQ(write_replay_slot(slot, *e), bytes_of(own));
  }
  // Worked size: header 52, one stage of 52 + 2 runs x 5, trailer 2, and a block of 16 + 40 for
  // that stage.
  EXPECT_EQ(bytes.size(), 52u + 24 + 2 + 8 + 28 + 2 + 16 + 40);
}

// The trailer's flags are bytes read as truth values: any byte but 0 sets them.
TEST_F(ReplayFileTest, AnyTrailerByteButZeroSetsItsFlag) {
  // Bytes 1, 2 and 255 test that every non-zero byte, not only 1, reads as true.
  for (const uint8_t byte : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{255}}) {
    File f = two_stage_file();
    f.captured_live = f.hp_rule = byte;
    ReplaySlot slot;
    construct_replay_slot(slot);
    read_replay_slot(slot, bytes_of(f), kFullEdition);
    ASSERT_TRUE(replay_slot_playable(slot, kFullEdition)) << int{byte};
    EXPECT_EQ(slot.captured_live, byte != 0) << int{byte};
    EXPECT_EQ(slot.hp_rule, byte != 0) << int{byte};
  }
}

TEST_F(ReplayFileTest, OtherEditionsFilesAreListedButNeverPlayedAndKeptExactly) {
  // A base-edition file (stamp 202, one trailer byte) read by the full edition,
  // and a full-edition file with its hp_rule byte read by the base edition.
  File base = older_file();
  // Stamp 202 with no hp_rule byte describes a file as the base edition writes it.
  base.marker = 202;
  base.hp_byte = false;
  File full = two_stage_file();
  full.hp_rule = 1;
  full.captured_live = 0;
  full.stages[1].character[0] = 3;  // both editions know the character
  struct Case {
    const Edition* reader;
    std::vector<uint8_t> bytes;
  };
  for (const Case& c : {Case{&kFullEdition, bytes_of(base)}, Case{&kBaseEdition, bytes_of(full)}}) {
    write_file("Replay/replay07.dat", c.bytes);
    {
      GameState game(*c.reader);
      ReplaySlot& slot = game.replays->slots[7];
      EXPECT_EQ(replay_slot_status(slot, *c.reader), ReplaySlotStatus::Foreign) << c.reader->name;
      // Each file is read in its own layout: the base file has no hp_rule byte.
      EXPECT_EQ(slot.hp_rule, !c.reader->full());
      EXPECT_EQ(slot.name[0], 10);
      EXPECT_EQ(slot.year, 2024);
      const uint32_t seed_before = game.match_seed;
      // Loading a stage from a foreign slot must leave everything as it was: the stage cursor, the
      // match seed and the playback flag.
      load_stage_from_replay(slot);
      EXPECT_EQ(slot.stage_cursor, 0);
      EXPECT_EQ(game.match_seed, seed_before);
      EXPECT_FALSE(game.replay_playback);
    }
    // The foreign file is written back unchanged when the GameState is destroyed.
    EXPECT_EQ(read_file("Replay/replay07.dat"), c.bytes) << c.reader->name;
  }
}

// A valid file with one fault put into it.
struct Hostile {
  // Each case changes the described File through spoil, the encoded bytes through spoil_bytes, or
  // both; either may be null.
  const char* what;
  std::function<void(File&)> spoil;
  std::function<void(std::vector<uint8_t>&)> spoil_bytes;
  // The edition that reads the file; the full edition unless a case names another.
  const Edition* reader = &kFullEdition;
};

// The two-stage file as the base edition writes it, with characters it has.
void as_base_file(File& f) {
  // The base edition's own stamp, with no hp_rule byte in the trailer.
  f.marker = kBaseEdition.replay_stamp;
  f.hp_byte = false;
  // Stage 1 player 0's character is lowered to 9, the highest character the base edition accepts,
  // so the unspoiled file is valid for it.
  f.stages[1].character[0] = 9;
}

// One player's runs of the first stage, n of them.
void first_stage_runs(File& f, size_t n) {
  // Sets player 0's stored runs in stage 0 to exactly n, each with bits 0x04 and length 3.
  f.stages[0].bits[0].assign(n, 0x04);
  f.stages[0].lengths[0].assign(n, 3);
}

TEST_F(ReplayFileTest, HostileFilesAreUnplayableAndWrittenBackUnchanged) {
  // Offsets 52 and 56 are the two little-endian run counts that open stage 0. FF FF FF FF is -1,
  // and 70 11 01 00 is 0x00011170, which is 70000. The extras word indexes follow the order used
  // in largest_file: known, mode, difficulty, last stage, two charge types, rule flags, opponent
  // lives, opponent score and opponent extend score.
  const std::vector<Hostile> cases = {
      {"stage count 17", [](File& f) { f.stage_count = 17; }, nullptr},
      {"negative stage count", [](File& f) { f.stage_count = -2; }, nullptr},
      {"negative run count", nullptr, [](std::vector<uint8_t>& b) { b[52] = 0xFF, b[53] = 0xFF, b[54] = 0xFF, b[55] = 0xFF; }},
      {"run count 70000", nullptr, [](std::vector<uint8_t>& b) { b[56] = 0x70, b[57] = 0x11, b[58] = 0x01, b[59] = 0; }},
      {"character 13", [](File& f) { f.stages[1].character[1] = 13; }, nullptr},
      {"negative character", [](File& f) { f.stages[0].character[0] = -1; }, nullptr},
      {"handicap 7", [](File& f) { f.stages[0].handicap[1] = 7; }, nullptr},
      {"background 9", [](File& f) { f.stages[1].background = 9; }, nullptr},
      {"stage 13", [](File& f) { f.stages[0].stage = 13; }, nullptr},
      {"negative match frames", [](File& f) { f.stages[1].match_frames = -5; }, nullptr},
      {"lives 10", [](File& f) { f.stages[0].lives = 10; }, nullptr},
      {"name glyph 80", [](File& f) { f.name[3] = 80; }, nullptr},
      {"extras for a third stage", [](File& f) { f.extras.push_back(Extras{}); }, nullptr},
      {"difficulty 6", [](File& f) { f.extras[0].words[2] = 6; }, nullptr},
      {"no stored run", [](File& f) { f.stages[0].bits[0].clear(), f.stages[0].lengths[0].clear(); }, nullptr},
      {"cut inside a stage", nullptr, [](std::vector<uint8_t>& b) { b.resize(52 + 40); }},
      {"cut before the trailer", nullptr, [](std::vector<uint8_t>& b) { b.resize(52 + 87 + 77); }},
      // Just past the largest value each check allows.
      {"run count 65537", [](File& f) { first_stage_runs(f, kRecordingRuns + 1); }, nullptr},
      {"older file, run count 65536",
       [](File& f) {
         // With no block the file is read in the older layout, which stores at most 65,535 runs
         // per player, so 65,536 runs are one too many.
         f.block = false;
         f.extras.clear();
         first_stage_runs(f, kRecordingRuns);
       },
       nullptr},
      {"opponent lives 10", [](File& f) { f.extras[1].words[7] = 10; }, nullptr},
      {"mode 6", [](File& f) { f.extras[0].words[1] = 6; }, nullptr},
      {"last stage 2", [](File& f) { f.extras[0].words[3] = 2; }, nullptr},
      {"charge type 3", [](File& f) { f.extras[1].words[5] = 3; }, nullptr},
      {"rule flag 16", [](File& f) { f.extras[0].words[6] = 16; }, nullptr},
      {"known bit 4", [](File& f) { f.extras[0].words[0] = 7; }, nullptr},
      {"65 words per stage", [](File& f) { f.extras_words = 65; }, nullptr},
      {"9 words per stage", [](File& f) { f.extras_words = 9; }, nullptr},
      // Just below the smallest value each check allows.
      {"negative lives", [](File& f) { f.stages[1].lives = -1; }, nullptr},
      {"negative score", [](File& f) { f.stages[0].score = -1; }, nullptr},
      {"negative extend score", [](File& f) { f.stages[1].extend_score = -1; }, nullptr},
      {"negative background", [](File& f) { f.stages[0].background = -1; }, nullptr},
      {"negative stage", [](File& f) { f.stages[1].stage = -1; }, nullptr},
      {"negative handicap", [](File& f) { f.stages[1].handicap[0] = -1; }, nullptr},
      {"negative name glyph", [](File& f) { f.name[7] = -1; }, nullptr},
      {"negative mode", [](File& f) { f.extras[1].words[1] = -1; }, nullptr},
      {"negative difficulty", [](File& f) { f.extras[0].words[2] = -1; }, nullptr},
      {"negative last stage", [](File& f) { f.extras[1].words[3] = -1; }, nullptr},
      {"negative opponent lives", [](File& f) { f.extras[0].words[7] = -1; }, nullptr},
      {"negative opponent score", [](File& f) { f.extras[1].words[8] = -1; }, nullptr},
      {"negative opponent extend score", [](File& f) { f.extras[0].words[9] = -1; }, nullptr},
      {"base edition, character 10",
       [](File& f) {
         as_base_file(f);
         // The base edition's characters are 0 to 9, so 10 is one past its largest.
         f.stages[0].character[1] = 10;
       },
       nullptr, &kBaseEdition},
      {"base edition, difficulty 4",
       [](File& f) {
         as_base_file(f);
         f.extras[0].words[2] = 4;
       },
       nullptr, &kBaseEdition},
      {"base edition, a rule flag",
       [](File& f) {
         as_base_file(f);
         f.extras[1].words[6] = kRuleBoss0;
       },
       nullptr, &kBaseEdition},
  };
  {
    // Unspoiled, the base edition's file is playable: each of its rows is
    // refused for its own fault.
    File base = two_stage_file();
    // Control case: without its spoiled field the base file reads as playable, so each
    // base-edition case below fails on its own field alone.
    as_base_file(base);
    ReplaySlot slot;
    construct_replay_slot(slot);
    read_replay_slot(slot, bytes_of(base), kBaseEdition);
    ASSERT_TRUE(replay_slot_playable(slot, kBaseEdition));
  }
  for (const Hostile& h : cases) {
    File f = two_stage_file();
    // The spoiled File is encoded before the byte-level spoiling, so both kinds of change apply to
    // the same valid starting file.
    if (h.spoil) h.spoil(f);
    auto bytes = bytes_of(f);
    if (h.spoil_bytes) h.spoil_bytes(bytes);
    write_file("Replay/replay09.dat", bytes);
    {
      GameState game(*h.reader);
      ReplaySlot& slot = game.replays->slots[9];
      // A refused slot is untrusted and reports Empty rather than Foreign, so it is never offered
      // for playback.
      EXPECT_FALSE(slot.trusted) << h.what;
      EXPECT_EQ(replay_slot_status(slot, *h.reader), ReplaySlotStatus::Empty) << h.what;
      // Loading from the refused slot must not switch player 0's input source to the replay or
      // turn playback on.
      game.players[0].input_source = kSourcePad1;
      load_stage_from_replay(slot);
      EXPECT_EQ(game.players[0].input_source, kSourcePad1) << h.what;
      EXPECT_FALSE(game.replay_playback) << h.what;
    }
    // Even a refused file is written back exactly as it was read when the GameState is destroyed.
    EXPECT_EQ(read_file("Replay/replay09.dat"), bytes) << h.what;
  }
}

TEST_F(ReplayFileTest, AFileCutAtAnyByteIsPlayableOnlyWhereAWholeFileEnds) {
  const auto file = bytes_of(two_stage_file());
  // kTrailerEnd is 218 and the full file is 314 bytes. Cuts at 218 to 221 read as an older file
  // followed by stray bytes; a cut at 222 or later, short of 314, is refused.
  constexpr size_t kTrailerEnd = 52 + 87 + 77 + 2;  // where an older file would end
  ASSERT_EQ(file.size(), kTrailerEnd + 96);
  for (size_t cut = 0; cut <= file.size(); ++cut) {
    ReplaySlot slot;
    construct_replay_slot(slot);
    read_replay_slot(slot, std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)),
                     kFullEdition);
    // Up to three bytes past the trailer cannot be told from an older file
    // with bytes of another kind after it.
    const bool whole = cut == file.size() || (cut >= kTrailerEnd && cut < kTrailerEnd + 4);
    EXPECT_EQ(replay_slot_playable(slot, kFullEdition), whole) << "cut at " << cut;
  }
}

TEST_F(ReplayFileTest, TrailingBytesOfAnotherKindAreIgnoredLikeAnyReaderWould) {
  auto bytes = bytes_of(older_file());
  // The five bytes after the older file's trailer do not form a block the reader takes, so the
  // file reads as if they were absent.
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
  ReplaySlot slot;
  construct_replay_slot(slot);
  read_replay_slot(slot, bytes, kFullEdition);
  EXPECT_TRUE(replay_slot_playable(slot, kFullEdition));
  // The run counts parsed before the stray bytes remain intact.
  EXPECT_EQ(slot.run_last[0][1], 5);
}

// A store whose slots hold no runs takes memory only for the slots themselves.
long resident_kib() {
  // The second field of /proc/self/statm is the number of resident pages; it is converted to KiB
  // using the page size. The function returns -1 if the file cannot be read or parsed.
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long size = 0, resident = 0;
  const int n = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

TEST_F(ReplayFileTest, AnEmptyStoreStaysSmallInMemory) {
  const long before = resident_kib();
  ASSERT_GE(before, 0) << "the resident size comes from /proc/self/statm";
  // The store is heap-allocated, so only the memory it takes on top of the test's baseline is
  // measured.
  auto store = std::make_unique<ReplayStore>();
  write_file("Replay/replay03.dat", bytes_of(two_stage_file()));
  construct_replay_store(*store, kFullEdition);
  EXPECT_TRUE(replay_slot_playable(store->slots[3], kFullEdition));
  const long grown = resident_kib() - before;
  // The growth is recorded in the test's XML output as well as checked below.
  RecordProperty("resident_kib_grown", static_cast<int>(grown));
  EXPECT_LT(grown, 8 * 1024) << "KiB resident after building the store";
  store.reset();  // frees without writing
}

TEST_F(ReplayFileTest, AFileLargerThanAnyReplayIsNeitherReadNorRewritten) {
  // Sparse: past the largest valid replay by one byte, and by far.
  for (const size_t size : {kReplayFileMaxBytes + 1, size_t{256} << 20}) {
    const std::string path = replay_file_name(4);
    write_file(path, bytes_of(two_stage_file()));  // a valid start, then the excess
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
    // The modification time is set to the clock's epoch, so any rewrite of the file would show as
    // a changed time.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type{});
    const long before = resident_kib();
    {
      auto store = std::make_unique<ReplayStore>();
      construct_replay_store(*store, kFullEdition);
      if (before >= 0) {
        // The oversized file must not be loaded into memory; the check is skipped when statm
        // cannot be read.
        EXPECT_LT(resident_kib() - before, 8 * 1024) << size << ": KiB resident after reading";
      }
      EXPECT_EQ(replay_slot_status(store->slots[4], kFullEdition), ReplaySlotStatus::Empty) << size;
      // Writing the slot reports success but leaves the oversized file untouched, as the size and
      // time checks after the block confirm.
      EXPECT_TRUE(write_replay_file(*store, 4).ok()) << size;
      destroy_replay_store(*store);
    }
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_EQ(std::filesystem::last_write_time(path), std::filesystem::file_time_type{}) << size << ": rewritten";
  }
  // The largest valid replay itself is read: a file of exactly that size is
  // read whole, its zero padding ignored like any trailing bytes.
  EXPECT_EQ(kReplayFileMaxBytes, 52u + 16u * (52u + 10u * 65536u) + 2u + 16u + 16u * 256u);
  const std::string path = replay_file_name(4);
  write_file(path, bytes_of(two_stage_file()));
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kReplayFileMaxBytes)), 0);
  std::vector<uint8_t> bytes;
  // A file of exactly the maximum size is read whole, not treated as too large.
  EXPECT_EQ(ReadFileUpTo(path, kReplayFileMaxBytes, bytes), FileRead::Read);
  EXPECT_EQ(bytes.size(), kReplayFileMaxBytes);
  auto store = std::make_unique<ReplayStore>();
  construct_replay_store(*store, kFullEdition);
  EXPECT_EQ(replay_slot_status(store->slots[4], kFullEdition), ReplaySlotStatus::Playable);
  // The slot is playable and not marked to be left alone, so it will be written like any other
  // slot.
  EXPECT_FALSE(store->slots[4].file_left_alone);
}

TEST_F(ReplayFileTest, SavingIntoTheSlotOfAnOversizedFileReplacesIt) {
  const std::string path = replay_file_name(6);
  write_file(path, {1, 2, 3});
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kReplayFileMaxBytes + 100)), 0);
  auto store = std::make_unique<ReplayStore>();
  construct_replay_store(*store, kFullEdition);
  ReplaySlot from;
  construct_replay_slot(from);
  read_replay_slot(from, bytes_of(two_stage_file()), kFullEdition);
  // Saving into the slot replaces whatever the oversized file held; the file is then rewritten
  // with the new slot's encoding.
  copy_replay_slot(store->slots[6], from);
  ASSERT_TRUE(write_replay_file(*store, 6).ok());
  EXPECT_EQ(read_file(path), write_replay_slot(store->slots[6], kFullEdition));
  destroy_replay_store(*store);
}

}  // namespace
