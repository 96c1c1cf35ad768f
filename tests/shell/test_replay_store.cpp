/*
 * Tests for the replay store: capturing a recorded match into a replay slot, loading its stages
 * back into the game, and reading and writing slot files in the Replay folder, including edition
 * stamps and older file layouts. The fixture records a fixed nine-poll input per player with
 * record_match, captures it, and scrambles the game so that a later load has to restore every
 * value. expect_replays_recording then checks that state and the playback poll by poll. Each test
 * runs headless in its own temporary working directory, so the Replay folder starts empty.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#include "battle/input.h"
#include "battle/input_recording.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/replay_store.h"
#include "support/temp_dir.h"
#include "test_replay_fixtures.h"

namespace {

using namespace replay_fixture;

// Nine polls, so match_frames is 9. Player 0's bits form five runs (0×2, 4×3, 0×1, 0x40×2,
// 0x20×1), which is why run_last is 5 after a capture and after a load.
const std::vector<uint8_t> kBits0 = {0, 0, 4, 4, 4, 0, 0x40, 0x40, 0x20};
// Player 1's nine polls also form five runs (8×4, 2×2, 0x80×1, 0×1, 1×1), which matches the
// expected run_last of 5.
const std::vector<uint8_t> kBits1 = {8, 8, 8, 8, 2, 2, 0x80, 0, 1};

class ReplayStoreTest : public ::testing::Test {
 protected:
  // Pad 1 is released and no keys are down, so no live input leaks into recording or playback.
  void SetUp() override {
    SelectBackend(Backend::Headless);
    headless::SetPadBits(1, 0);
    headless::ClearKeys();
  }

  // Plays a live match's recording into both players and sets what the match
  // intro and the match leave in the game.
  static void record_match(GameState& game, uint32_t seed) {
    Player* const players[2] = {&game.players[0], &game.players[1]};
    const std::vector<uint8_t>* const bits[2] = {&kBits0, &kBits1};
    for (int p = 0; p < 2; ++p) {
      start_input_recording(*players[p]);
      for (const uint8_t b : *bits[p]) {
        players[p]->input_bits = b;
        record_input_bits(*players[p]);
      }
    }
    game.players[0].character = 5;
    game.players[1].character = 11;
    game.players[0].handicap = 4;
    game.players[1].handicap = 1;
    game.players[0].charge_type = kChargeInverted;
    game.players[1].charge_type = kChargeAuto;
    game.players[1].lives = 2;
    game.players[1].score = 300;
    game.players[1].extend_score = 200;
    game.match_seed = seed;
    game.mode = 1;
    game.difficulty = 3;
    game.last_stage = true;
    // The stage start values are player 0's lives, score and extend score; a load must put back 3,
    // 1500 and 1000.
    game.stage_snapshot[0] = 3;
    game.stage_snapshot[1] = 1500;
    game.stage_snapshot[2] = 1000;
    // The note is taken while player 1 still has 2 lives. Zeroing them afterwards shows that
    // capture stores the noted start value, not the state the match ended in.
    note_stage_start(*game.replays, game);
    game.players[1].lives = 0;  // lost during the match
    // Equal to the poll count, 9, which expect_replays_recording checks.
    game.match_frames = static_cast<int32_t>(kBits0.size());
    game.bg_image = 6;
    game.stage = 4;
  }

  // What playback yields for a player, poll by poll, with the pause released.
  static std::vector<uint8_t> play_back(Player& player, size_t polls) {
    start_input_playback(player);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < polls; ++i) {
      read_input_replay(player);
      out.push_back(player.input_bits);
    }
    return out;
  }

  // Puts the players and the game into another state than the recording's.
  static void scramble(GameState& game) {
    for (int p = 0; p < 2; ++p) {
      Player& player = game.players[p];
      // Junk run tables and a different run_last, so a load that skipped restoring the runs would
      // fail the run_last and playback checks.
      std::memset(player.run_bits, 0x33, 64);
      std::memset(player.run_lengths, 0x11, 64 * sizeof(int32_t));
      player.run_last = 1;
      player.character = 0;
      player.handicap = 2;
      player.input_source = kSourceCpu;
      player.run_index = 7;
      player.charge_type = kChargeHold;
    }
    game.players[0].lives = 9;
    game.players[1].lives = 9;
    // LoadingFromAnEmptySlotChangesNothing expects this seed of 1, playback off, the CPU source,
    // run_last 1 and 9 lives to survive its load.
    game.match_seed = 1;
    game.replay_playback = false;
    game.difficulty = 0;
    game.last_stage = false;
    game.mode = 4;
  }

  static void expect_replays_recording(GameState& game, uint32_t seed) {
    EXPECT_EQ(game.match_seed, seed);
    EXPECT_TRUE(game.replay_playback);
    EXPECT_EQ(game.match_frames, 9);
    EXPECT_EQ(game.bg_image, 6);
    EXPECT_EQ(game.stage, 4);
    EXPECT_EQ(game.difficulty, 3);
    EXPECT_TRUE(game.last_stage);
    EXPECT_EQ(rules_mode(game), 1);
    Player& p0 = game.players[0];
    Player& p1 = game.players[1];
    EXPECT_EQ(p0.run_last, 5);
    EXPECT_EQ(p1.run_last, 5);
    EXPECT_EQ(p0.character, 5);
    EXPECT_EQ(p1.character, 11);
    EXPECT_EQ(p0.handicap, 4);
    EXPECT_EQ(p1.handicap, 1);
    EXPECT_EQ(p0.input_source, kSourceReplay);
    EXPECT_EQ(p1.input_source, kSourceReplay);
    EXPECT_EQ(p0.run_index, 0);
    EXPECT_EQ(p0.charge_type, kChargeInverted);
    EXPECT_EQ(p1.charge_type, kChargeAuto);
    EXPECT_EQ(p0.lives, 3);
    EXPECT_EQ(p0.score, 1500);
    EXPECT_EQ(p0.extend_score, 1000);
    EXPECT_EQ(p1.lives, 2);
    EXPECT_EQ(p1.score, 300);
    EXPECT_EQ(p1.extend_score, 200);
    // Every poll comes back, the final run in full, then the last bits stay.
    std::vector<uint8_t> want0 = kBits0;
    want0.push_back(kBits0.back());
    std::vector<uint8_t> want1 = kBits1;
    want1.push_back(kBits1.back());
    EXPECT_EQ(play_back(p0, want0.size()), want0);
    EXPECT_EQ(play_back(p1, want1.size()), want1);
  }

  // A fresh working directory per test, so no file from another test can satisfy a check.
  TempWorkDir dir;
};

TEST_F(ReplayStoreTest, CaptureThenPlaybackGivesTheSameRuns) {
  GameState game(kFullEdition);
  record_match(game, 0xCAFE0001u);
  ReplaySlot& slot = game.replays->slots[2];
  // Three captures fill stages 0 to 2; the capture below goes into stage 3, the index every check
  // uses.
  for (int k = 0; k < 3; ++k) capture_stage_into_replay(slot);
  ASSERT_EQ(slot.stage_cursor, 3);
  // Set apart from the cursor, so the checks can show that capture leaves the count alone.
  slot.stage_count = 1;
  int32_t year = 0, month = 0, day = 0, h = 0, m = 0, s = 0;
  // Read just before the capture, so the date the capture stamps can be compared.
  GetLocalDateTime(&year, &month, &day, &h, &m, &s);
  capture_stage_into_replay(slot);

  EXPECT_EQ(slot.stage_cursor, 4);
  EXPECT_EQ(slot.stage_count, 1);  // set only when the name entry ends
  EXPECT_EQ(slot.marker, 300);
  for (const int32_t g : slot.name) EXPECT_EQ(g, kNameGlyphBlank);
  EXPECT_EQ(slot.year, year);
  EXPECT_EQ(slot.month, month);
  EXPECT_EQ(slot.day, day);
  EXPECT_EQ(slot.glyph_cursor, 79);
  EXPECT_EQ(slot.input_delay, 30);
  EXPECT_EQ(slot.name_cursor, 0);
  EXPECT_EQ(slot.run_last[3][0], 5);
  // Stored runs begin with a 0xFF entry at index 0, as the check below shows. The recorded runs
  // therefore sit one place later: index 2 is the second run, bits 4 held for 3 polls.
  EXPECT_EQ(slot.run_bits[3][0][2], 4);
  EXPECT_EQ(slot.run_lengths[3][0][2], 3);
  EXPECT_EQ(slot.run_bits[3][0][0], 0xFF);
  EXPECT_EQ(slot.seed[3], 0xCAFE0001u);
  EXPECT_EQ(slot.lives[3], 3);
  EXPECT_EQ(slot.score[3], 1500);
  EXPECT_EQ(slot.extend_score[3], 1000);
  EXPECT_FALSE(slot.hp_rule);
  EXPECT_EQ(slot.extras[3].opponent_lives, 2);

  scramble(game);
  // Rewinds to the captured stage; the load sets it up and moves the cursor on to 4.
  slot.stage_cursor = 3;
  load_stage_from_replay(slot);
  EXPECT_EQ(slot.stage_cursor, 4);
  expect_replays_recording(game, 0xCAFE0001u);
  game.free_records();
}

// Without the match intro's note player 1's start state is gone: the stage
// keeps the match-wide values and marks only those as known.
TEST_F(ReplayStoreTest, CaptureWithoutTheIntrosNoteKnowsOnlyTheMatchWideValues) {
  GameState game(kFullEdition);
  record_match(game, 0xCAFE0002u);
  // Drops the note record_match took, as if the match intro had never run.
  game.replays->stage_start.taken = false;
  ReplaySlot& slot = game.replays->slots[4];
  capture_stage_into_replay(slot);
  EXPECT_EQ(slot.extras[0].known, kExtrasMatch);
  EXPECT_EQ(slot.extras[0].mode, 1);
  EXPECT_EQ(slot.extras[0].difficulty, 3);
  EXPECT_EQ(slot.extras[0].opponent_lives, 0);
  EXPECT_EQ(slot.extras[0].opponent_score, 0);
  game.free_records();
}

// A save into the first slot is kept at once, as into any other.
TEST_F(ReplayStoreTest, SavingIntoTheFirstSlotWritesItsFileAtOnce) {
  GameState game(kFullEdition);
  record_match(game, 0x0BADF00Du);
  ReplaySlot& slot = game.replays->slots[0];
  capture_stage_into_replay(slot);
  // The same steps as the end of the name entry: the count takes the captured stages and the
  // cursor rewinds.
  slot.stage_count = slot.stage_cursor;
  slot.stage_cursor = 0;
  // The capture by itself must not create the file; the check shows it is written only by
  // write_replay_file.
  ASSERT_FALSE(std::filesystem::exists("Replay/replay00.dat"));
  EXPECT_TRUE(write_replay_file(*game.replays, 0).ok());
  const auto bytes = read_file("Replay/replay00.dat");
  ASSERT_GE(bytes.size(), 52u);
  // Offset 32 holds the slot's marker (300, this edition's stamp) and offset 48 holds the stage
  // count.
  EXPECT_EQ(i32_at(bytes, 32), 300);
  EXPECT_EQ(i32_at(bytes, 48), 1);
  game.free_records();
}

// Only the fifteen slots have files: saving any other must say it failed, and
// touch nothing, rather than pass for a save.
TEST_F(ReplayStoreTest, SavingASlotTheStoreDoesNotHaveFailsAndWritesNothing) {
  struct Case {
    int32_t index;
    int error;
    const char* file;  // what the save leaves, nullptr for nothing at all
  };
  const Case cases[] = {
      {0, 0, "Replay/replay00.dat"},  {14, 0, "Replay/replay14.dat"}, {-1, EINVAL, nullptr},
      {15, EINVAL, nullptr},          {INT32_MIN, EINVAL, nullptr},    {INT32_MAX, EINVAL, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // A fresh directory per case, so a file or folder left by an earlier case cannot pass for this
    // one's.
    TempWorkDir dir;
    GameState game(kFullEdition);
    const WriteResult result = write_replay_file(*game.replays, c.index);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.ok(), c.error == 0);
    if (c.file != nullptr) {
      // An empty slot: the 52-byte header and the two trailer bytes.
      EXPECT_EQ(read_file(c.file).size(), 54u);
      // Exactly one entry: a valid save writes only its own slot's file.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Replay"), {}), 1);
    } else {
      EXPECT_FALSE(std::filesystem::exists("Replay"));
    }
    game.free_records();
  }
  // A store whose slots are gone has none to save.
  GameState game(kFullEdition);
  // With the slots destroyed, even index 0, which saved above, must fail with EINVAL.
  destroy_replay_store(*game.replays);
  // Cleared, so the check below sees only what the failed save leaves behind.
  std::filesystem::remove_all("Replay");
  EXPECT_EQ(write_replay_file(*game.replays, 0).error, EINVAL);
  EXPECT_FALSE(std::filesystem::exists("Replay"));
  game.free_records();
}

TEST_F(ReplayStoreTest, SavedReplaySurvivesTheFileAndCreatesTheFolder) {
  ASSERT_FALSE(std::filesystem::exists("Replay"));
  {
    GameState game(kFullEdition);
    record_match(game, 0x12345678u);
    ReplaySlot& slot = game.replays->slots[11];
    capture_stage_into_replay(slot);
    // A second match with another seed, captured into the same slot, becomes stage 1.
    record_match(game, 0x9abcdef0u);
    capture_stage_into_replay(slot);
    // The name entry's end.
    slot.stage_count = slot.stage_cursor;
    slot.stage_cursor = 0;
    slot.captured_live = false;
    const int32_t name[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::copy(std::begin(name), std::end(name), slot.name);
  }
  ASSERT_TRUE(std::filesystem::is_directory("Replay"));
  const auto bytes = read_file("Replay/replay11.dat");
  // Two stages of 6 + 6 stored runs each, one trailer of 2, the block of 16 + 2 x 40.
  ASSERT_EQ(bytes.size(), 52u + 2 * (52 + 5 * 12) + 2 + 96);
  EXPECT_EQ(i32_at(bytes, 32), 300);
  EXPECT_EQ(i32_at(bytes, 48), 2);
  // Six stored runs: the leading 0xFF entry plus the five recorded ones.
  EXPECT_EQ(i32_at(bytes, 52), 6);  // runs 0..5 of player 0
  EXPECT_FALSE(std::filesystem::exists("Replay/replay00.dat"));  // the other slots, unchanged

  GameState game(kFullEdition);
  ReplaySlot& slot = game.replays->slots[11];
  // A new game, which finds slot 11 in the file written above.
  ASSERT_TRUE(replay_slot_playable(slot, kFullEdition));
  EXPECT_EQ(slot.name[7], 7);
  scramble(game);
  // Each load plays the next stage: the first gives stage 0's seed, the second gives stage 1's
  // seed and leaves the cursor at 2.
  load_stage_from_replay(slot);
  EXPECT_EQ(game.match_seed, 0x12345678u);
  scramble(game);
  load_stage_from_replay(slot);
  expect_replays_recording(game, 0x9abcdef0u);
  EXPECT_EQ(slot.stage_cursor, 2);
  game.free_records();
}

TEST_F(ReplayStoreTest, SeventeenthStageIsNotCaptured) {
  GameState game(kFullEdition);
  record_match(game, 5);
  ReplaySlot& run = *game.replays->run_slot;
  // kReplayStages captures fill the run slot; the cursor check pins that count at 16.
  for (int i = 0; i < kReplayStages; ++i) capture_stage_into_replay(run);
  EXPECT_EQ(run.stage_cursor, 16);
  game.match_seed = 99;
  // The seventeenth capture, with a new seed, must change nothing: the cursor stays 16 and every
  // stored seed stays 5.
  capture_stage_into_replay(run);
  EXPECT_EQ(run.stage_cursor, 16);
  for (int k = 0; k < kReplayStages; ++k) EXPECT_EQ(run.seed[k], 5u);
  // Played to its end, the sixteen-stage replay has no stage to set up after its last.
  run.trusted = true;
  run.stage_count = kReplayStages;
  run.stage_cursor = kReplayStages - 1;
  load_stage_from_replay(run);
  EXPECT_EQ(run.stage_cursor, kReplayStages);
  EXPECT_TRUE(game.replay_playback);
  game.replay_playback = false;
  game.match_seed = 7;
  // At cursor 16 there is no stage left, so this load must leave playback off and the seed at 7.
  load_stage_from_replay(run);
  EXPECT_EQ(run.stage_cursor, kReplayStages);
  EXPECT_FALSE(game.replay_playback);
  EXPECT_EQ(game.match_seed, 7u);
  game.free_records();
}

// A capture appends to what its slot holds only when that is a replay this
// edition plays: the stages of another edition's replay or of a damaged file
// never become playable under this edition's stamp.
TEST_F(ReplayStoreTest, CaptureKeepsTheSlotsStagesOnlyWhenThisEditionPlaysThem) {
  struct Row {
    const char* what;
    int32_t marker;
    int32_t character;  // stage 0's, player 0; 99 is no character
    bool kept;
  };
  const Row rows[] = {
      {"a replay of this edition", kFullEdition.replay_stamp, 1, true},
      {"a replay of the other edition", kBaseEdition.replay_stamp, 1, false},
      {"a damaged replay of this edition", kFullEdition.replay_stamp, 99, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    GameState game(kFullEdition);
    File file = two_stage_file();
    file.marker = row.marker;
    // The hp byte is set only when the marker is this edition's stamp.
    file.hp_byte = row.marker == kFullEdition.replay_stamp;
    // 99 names no character, which turns the third row's file into a damaged one.
    file.stages[0].character[0] = row.character;
    ReplaySlot& slot = game.replays->slots[4];
    read_replay_slot(slot, bytes_of(file), kFullEdition);
    ASSERT_EQ(replay_slot_playable(slot, kFullEdition), row.kept);
    // Puts the capture at stage 1, after the file's stage 0.
    slot.stage_cursor = 1;
    record_match(game, 0x5EEDu);
    ASSERT_TRUE(capture_stage_into_replay(slot));
    EXPECT_EQ(slot.stage_cursor, 2);
    EXPECT_EQ(slot.marker, kFullEdition.replay_stamp);
    EXPECT_EQ(slot.seed[1], 0x5EEDu);
    EXPECT_EQ(slot.character[1][0], 5);
    // Stage 0: the file's, or nothing at all.
    EXPECT_EQ(slot.seed[0], row.kept ? 0xDEADBEEFu : 0u);
    EXPECT_EQ(slot.character[0][0], row.kept ? 1 : 0);
    const std::vector<uint8_t> file_runs = {0xFF, 0x00, 0x04};
    EXPECT_EQ(slot.run_bits[0][0], row.kept ? file_runs : std::vector<uint8_t>());
    EXPECT_EQ(slot.match_frames[0], row.kept ? 4321 : 0);
    game.free_records();
  }
}

TEST_F(ReplayStoreTest, RunSlotCopiedIntoASlotWritesTheSameFile) {
  GameState game(kFullEdition);
  ReplaySlot& run = *game.replays->run_slot;
  record_match(game, 21);
  capture_stage_into_replay(run);
  record_match(game, 22);
  capture_stage_into_replay(run);
  ReplaySlot& slot = game.replays->slots[0];
  copy_replay_slot(slot, run);
  // Both slots get the same count, so the byte comparison covers the copied stage data.
  slot.stage_count = run.stage_count = 2;
  // The copy must write the run slot's file byte for byte.
  EXPECT_EQ(write_replay_slot(slot, kFullEdition), write_replay_slot(run, kFullEdition));
  EXPECT_EQ(slot.seed[1], 22u);
  EXPECT_TRUE(replay_slot_playable(slot, kFullEdition));
  game.free_records();
}

TEST_F(ReplayStoreTest, LoadingFromAnEmptySlotChangesNothing) {
  GameState game(kFullEdition);
  scramble(game);
  ReplaySlot& slot = game.replays->slots[4];
  load_stage_from_replay(slot);
  EXPECT_EQ(slot.stage_cursor, 0);
  EXPECT_EQ(game.match_seed, 1u);
  EXPECT_FALSE(game.replay_playback);
  EXPECT_EQ(game.players[0].input_source, kSourceCpu);
  EXPECT_EQ(game.players[0].run_last, 1);
  EXPECT_EQ(game.players[0].lives, 9);
  game.free_records();
}

TEST_F(ReplayStoreTest, HitPointRulesOfOlderFilesFollowTheSlotFlags) {
  struct Case {
    uint8_t hp_rule, captured_live;
    bool boss, life_gauge;
    int32_t mode;  // derived rules mode; -1 the game's own
  };
  const Case cases[] = {
      {1, 1, false, true, 3},   // a life-gauge versus replay
      {1, 0, true, false, 2},   // an Extra run
      {0, 1, false, false, 3},  // an ordinary versus match
      {0, 0, false, false, -1},
  };
  int i = 0;
  for (const Case& c : cases) {
    // The four older files go into slots 0 to 3 before the game is built, and the game reads them
    // at construction.
    File f = older_file();
    f.hp_rule = c.hp_rule;
    f.captured_live = c.captured_live;
    write_file(replay_file_name(i), bytes_of(f));
    ++i;
  }
  GameState game(kFullEdition);
  game.mode = 4;
  i = 0;
  for (const Case& c : cases) {
    // Both rule flags start opposite to the expected boss value, so the checks show that the load
    // set them.
    for (int p = 0; p < 2; ++p) game.players[p].boss_rule = game.players[p].life_gauge_rule = !c.boss;
    load_stage_from_replay(game.replays->slots[i]);
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(game.players[p].boss_rule, c.boss) << i;
      EXPECT_EQ(game.players[p].life_gauge_rule, c.life_gauge) << i;
    }
    // A case mode of -1 means the load leaves the game's own mode, 4, as set above.
    EXPECT_EQ(rules_mode(game), c.mode < 0 ? 4 : c.mode) << i;
    // The final run the file left out plays as one poll without input.
    EXPECT_EQ(game.players[0].run_last, 3);
    EXPECT_EQ(play_back(game.players[0], 13), (std::vector<uint8_t>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    ++i;
  }
  game.free_records();
}

TEST_F(ReplayStoreTest, BaseEditionWritesItsOwnStampAndOneTrailerByte) {
  {
    GameState game(kBaseEdition);
    record_match(game, 8);
    game.players[1].character = 9;
    game.players[0].life_gauge_rule = true;  // not a rule of this edition
    ReplaySlot& slot = game.replays->slots[1];
    capture_stage_into_replay(slot);
    // The base edition stamps 202, and hp_rule stays false even though player 0 has the life gauge
    // rule set.
    EXPECT_EQ(slot.marker, 202);
    EXPECT_FALSE(slot.hp_rule);
    slot.stage_count = 1;
    slot.stage_cursor = 0;
  }
  const auto bytes = read_file("Replay/replay01.dat");
  // One stage of 52 + 60 bytes, one trailer byte and a 56-byte block: 52 + 112 + 1 + 56 = 221
  // bytes.
  ASSERT_EQ(bytes.size(), 52u + 52 + 5 * 12 + 1 + 56);
  EXPECT_EQ(i32_at(bytes, 32), 202);
  EXPECT_FALSE(std::filesystem::exists("Replay/replay02.dat"));

  GameState game(kBaseEdition);
  EXPECT_TRUE(replay_slot_playable(game.replays->slots[1], kBaseEdition));
  game.free_records();
  GameState full(kFullEdition);
  // The full edition reports the base edition's file as Foreign, not playable.
  EXPECT_EQ(replay_slot_status(full.replays->slots[1], kFullEdition), ReplaySlotStatus::Foreign);
  full.free_records();
}

}  // namespace
