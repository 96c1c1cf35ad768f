// What stands at the name of a kept file need not be a file: a link to a
// device, a pipe, a folder, or a file far larger than any the game writes.
// None of them may hang the game or make it grow without end, none is changed
// by being read, and the game then shows what it shows without the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/config_file.h"
#include "shell/file_io.h"
#include "shell/game_state.h"
#include "shell/program.h"
#include "shell/replay_store.h"
#include "shell/score_table.h"
#include "support/bounded_child.h"
#include "support/bytes_read.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"
#include "test_replay_fixtures.h"

namespace {

namespace fs = std::filesystem;

// Far more than a start and two frames take, even under the sanitizers, and
// far more memory than the game needs beyond what the test process spans:
// the replay store's run arrays and one replay file of the largest size.
constexpr ChildLimits kChildLimits{60, uint64_t{512} << 20, uint64_t{512} << 20};

std::vector<uint8_t> bytes_in(const fs::path& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(read_whole_file(path.string(), bytes)) << path;
  return bytes;
}

void put_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void put_i32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

int32_t i32_at(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes.at(at + i)) << (8 * i);
  return static_cast<int32_t>(v);
}

// What is at the name, told without following a link or reading a pipe.
std::string entry_at(const fs::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISFIFO(st.st_mode)) return "pipe";
  if (S_ISDIR(st.st_mode)) {
    std::string names = "folder holding";
    for (const auto& e : fs::directory_iterator(path)) names += " " + e.path().filename().string();
    return names;
  }
  if (S_ISREG(st.st_mode)) return "file of " + std::to_string(st.st_size) + " bytes";
  return "something else";
}

// ---- The three kinds of kept file, each valid and different from what the
// game makes without its file -------------------------------------------------

enum class Kept { Config, Scores, Replay };
constexpr Kept kKeptFiles[] = {Kept::Config, Kept::Scores, Kept::Replay};
// A second replay that is not the one under test.
const std::string kOtherReplay = replay_file_name(5);

std::string path_of(Kept kept) {
  switch (kept) {
    case Kept::Config:
      return kConfigFileName;
    case Kept::Scores:
      return kScoreFile;
    case Kept::Replay:
      return replay_file_name(3);
  }
  return {};
}

// The largest file of each kind the game reads: config.dat's 143 bytes, the
// full edition's Score.dat of 14 rows x 6 difficulties (the larger layout),
// and a replay of sixteen stages holding both players' every run.
size_t largest_of(Kept kept) {
  switch (kept) {
    case Kept::Config:
      return 143;
    case Kept::Scores:
      return 14 * 6 * 400 + 36;
    case Kept::Replay:
      return kReplayFileMaxBytes;
  }
  return 0;
}

std::vector<uint8_t> valid_config() {
  ByteWriter w;
  w.u8(0);    // full screen
  w.i32(153);  // music volume
  w.i32(51);   // effect volume
  w.i32(9);    // unlocked characters
  const int32_t masks[8] = {8, 2, 1, 4, 32, 64, 2048, 4096};
  const int32_t keys[2][8] = {{200, 203, 208, 205, 45, 44, 42, 57}, {200, 203, 208, 205, 54, 43, 53, 57}};
  for (const auto& player_keys : keys) {
    w.u8(1);
    for (const int32_t m : masks) w.i32(m);
    for (const int32_t k : player_keys) w.i32(k);
  }
  return w.bytes;
}

std::vector<uint8_t> valid_scores() {
  std::vector<uint8_t> b(largest_of(Kept::Scores), 0);
  constexpr size_t kNormalOfFirstRow = 1 * 400;
  put_i32(b, kNormalOfFirstRow, 987654);
  put_i32(b, kNormalOfFirstRow + 40, 2);
  for (int32_t i = 0; i < 8; ++i) put_i32(b, kNormalOfFirstRow + 80 + 4 * static_cast<size_t>(i), 40 + i);
  for (int32_t i = 0; i < 8; ++i) put_i32(b, 33600 + 4 * static_cast<size_t>(i), 10 + i);
  put_i32(b, 33632, 8);
  return b;
}

std::vector<uint8_t> valid_bytes_of(Kept kept) {
  switch (kept) {
    case Kept::Config:
      return valid_config();
    case Kept::Scores:
      return valid_scores();
    case Kept::Replay:
      return replay_fixture::bytes_of(replay_fixture::two_stage_file());
  }
  return {};
}

// The folder as the tests start it: every kept file valid, or the three under
// test missing (the other replay keeps the Replay folder there).
void lay_out_files(bool with_the_three) {
  fs::create_directories(kReplayFolder);
  put_bytes(kOtherReplay, valid_bytes_of(Kept::Replay));
  if (with_the_three)
    for (const Kept kept : kKeptFiles) put_bytes(path_of(kept), valid_bytes_of(kept));
}

// ---- What the player sees ------------------------------------------------

// Per kept file, what the game holds once it has read its files: the
// settings (in the file's own layout), every place of the ranking that can be
// shown with the name offered next, and how each replay slot is listed.
struct Seen {
  bool ran = false;  // the game started and ended as it should
  std::map<Kept, std::vector<uint8_t>> held;
  std::string entry_once_read;  // the entry under test after the reading
};

std::vector<uint8_t> ranking_held(const ScoreTable& t) {
  ByteWriter w;
  for (int32_t r = 0; r < 14; ++r)
    for (int32_t d = 0; d < 6; ++d)
      for (int32_t p = 0; p < 10; ++p) {
        w.i32(t.scores[r][d][p]);
        w.i32(t.continues[r][d][p]);
        for (int32_t i = 0; i < 8; ++i) w.i32(t.names[r][d][p][i]);
      }
  for (const int32_t g : t.last_name) w.i32(g);
  w.i32(t.last_name_length);
  return w.bytes;
}

std::vector<uint8_t> slots_held(const ReplayStore& store) {
  ByteWriter w;
  for (int32_t i = 0; i < kReplaySlotCount; ++i)
    w.i32(static_cast<int32_t>(replay_slot_status(store.slots[i], *store.edition)));
  return w.bytes;
}

void write_part(ByteWriter& w, const std::vector<uint8_t>& part) {
  w.i32(static_cast<int32_t>(part.size()));
  w.raw(part.data(), part.size());
}

std::vector<uint8_t> read_part(ByteReader& in) {
  int32_t n = 0;
  if (!in.i32(n) || n < 0 || static_cast<size_t>(n) > in.remaining()) return {};
  std::vector<uint8_t> part(in.data + in.pos, in.data + in.pos + n);
  in.pos += static_cast<size_t>(n);
  return part;
}

// The real program in a bounded child: it starts, reads its files, runs two
// frames and ends, writing its files. Returns what the player was shown.
Seen run_the_game(const std::string& entry, std::string& child_stderr) {
  const ChildOutcome outcome = RunBounded(kChildLimits, [&](std::FILE* report) {
    struct Hooks : FrameHooks {
      explicit Hooks(const std::string& entry) : entry(entry) {}
      void on_game_created(GameState& game) override {
        write_part(out, encode_config(game));
        write_part(out, ranking_held(*game.scores));
        write_part(out, slots_held(*game.replays));
        const std::string after = entry_at(entry);
        write_part(out, std::vector<uint8_t>(after.begin(), after.end()));
      }
      void end_frame(GameState& game, int64_t n) override {
        if (n >= 1) game.quit_requested = true;
      }
      const std::string& entry;
      ByteWriter out;
    } hooks(entry);
    SelectBackend(Backend::Headless);
    headless::ClearKeys();
    const int result = run_program(kFullEdition, &hooks);
    std::fwrite(hooks.out.bytes.data(), 1, hooks.out.bytes.size(), report);
    return result == 0 ? 0 : 3;
  });
  EXPECT_TRUE(outcome.exited_cleanly()) << entry << ": " << outcome.what_ended_it();
  child_stderr = outcome.stderr_text;
  Seen seen;
  seen.ran = outcome.exited_cleanly();
  ByteReader in{outcome.report.data(), outcome.report.size()};
  for (const Kept kept : kKeptFiles) seen.held[kept] = read_part(in);
  const std::vector<uint8_t> after = read_part(in);
  seen.entry_once_read.assign(after.begin(), after.end());
  return seen;
}

// ---- What stands at the name --------------------------------------------------

enum class Stand { LinkToDevZero, Pipe, Folder, OneByteOverTheLargest, LinkToAValidFile, LinkToUnreadable };

// A regular file whose reading fails: the process's own memory, read from
// address 0, which is never mapped.
constexpr const char* kUnreadableFile = "/proc/self/mem";

const char* words_for(Stand stand) {
  constexpr const char* kWords[] = {"a link to /dev/zero", "a pipe", "a folder", "one byte over the largest",
                                    "a link to a valid file", "a link to a file that will not read"};
  return kWords[static_cast<int>(stand)];
}

// Where a link to a valid file points: a file of the same name in another folder.
fs::path link_target_of(Kept kept) { return fs::absolute("elsewhere") / fs::path(path_of(kept)).filename(); }

void put_in_place(Stand stand, Kept kept) {
  const std::string path = path_of(kept);
  fs::remove(path);
  switch (stand) {
    case Stand::LinkToDevZero:
      fs::create_symlink("/dev/zero", path);
      break;
    case Stand::Pipe:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case Stand::Folder:
      fs::create_directory(path);
      put_bytes(fs::path(path) / "keep", {'x'});
      break;
    case Stand::OneByteOverTheLargest:
      // Valid at the start, zeros after it: sparse, so the largest replay
      // costs no disk.
      put_bytes(path, valid_bytes_of(kept));
      fs::resize_file(path, largest_of(kept) + 1);
      fs::last_write_time(path, fs::file_time_type{});
      break;
    case Stand::LinkToUnreadable:
      fs::create_symlink(kUnreadableFile, path);
      break;
    case Stand::LinkToAValidFile: {
      const fs::path target = link_target_of(kept);
      fs::create_directories(target.parent_path());
      put_bytes(target, valid_bytes_of(kept));
      fs::last_write_time(target, fs::file_time_type{});
      fs::create_symlink(target, path);
      break;
    }
  }
}

// A run of the game from a folder laid out as lay_out_files does: what it
// showed and what it left in the three files.
struct Baseline {
  Seen seen;
  std::map<Kept, std::vector<uint8_t>> written;
};

Baseline run_from_laid_out_files(bool with_the_three) {
  TempWorkDir dir;
  lay_out_files(with_the_three);
  std::string err;
  Baseline b{run_the_game(path_of(Kept::Config), err), {}};
  EXPECT_EQ(err, "");
  for (const Kept kept : kKeptFiles) b.written[kept] = bytes_in(path_of(kept));
  return b;
}

class KeptFileKindsTest : public ::testing::Test {
 protected:
  // What each row must match, anchored to what the rules give.
  const Baseline valid = run_from_laid_out_files(true);
  const Baseline missing = run_from_laid_out_files(false);
};

TEST_F(KeptFileKindsTest, TheTwoRunsEveryRowIsMeasuredAgainstAreWhatTheRulesGive) {
  // Valid files are kept exactly and the replay is listed.
  for (const Kept kept : kKeptFiles) EXPECT_EQ(valid.written.at(kept), valid_bytes_of(kept)) << path_of(kept);
  const std::vector<uint8_t>& valid_slots = valid.seen.held.at(Kept::Replay);
  EXPECT_EQ(i32_at(valid_slots, 4 * 3), static_cast<int32_t>(ReplaySlotStatus::Playable));
  // Without the files: default settings, an empty ranking, an empty slot.
  const std::vector<uint8_t>& settings = missing.written.at(Kept::Config);
  ASSERT_EQ(settings.size(), 143u);
  EXPECT_EQ(settings[0], 1);
  EXPECT_EQ(i32_at(settings, 1), 255);
  EXPECT_EQ(i32_at(settings, 5), 255);
  EXPECT_EQ(i32_at(settings, 9), 4);
  const std::vector<uint8_t>& ranking = missing.written.at(Kept::Scores);
  ASSERT_EQ(ranking.size(), 33636u);
  for (size_t at = 80; at < 400; at += 4) EXPECT_EQ(i32_at(ranking, at), 75) << at;
  for (size_t at = 33600; at < 33632; at += 4) EXPECT_EQ(i32_at(ranking, at), 76) << at;
  EXPECT_EQ(i32_at(ranking, 33632), 0);
  const std::vector<uint8_t>& slot = missing.written.at(Kept::Replay);
  ASSERT_EQ(slot.size(), 54u);
  EXPECT_EQ(i32_at(slot, 0), 75);
  EXPECT_EQ(i32_at(slot, 32), 0);
  EXPECT_EQ(i32_at(missing.seen.held.at(Kept::Replay), 4 * 3), static_cast<int32_t>(ReplaySlotStatus::Empty));
  EXPECT_EQ(i32_at(missing.seen.held.at(Kept::Replay), 4 * 5), static_cast<int32_t>(ReplaySlotStatus::Playable));
}

TEST_F(KeptFileKindsTest, WhatStandsInPlaceOfAFileNeitherHangsNorGrowsAndIsShownAsTheRulesSay) {
  // How the game takes what stands there: as a missing file, or as the
  // file's first bytes (config.dat and Score.dat read only as far as their
  // layouts reach, however long the file); and what the writes at exit leave.
  enum class Shown { AsMissing, AsTheValidFile };
  enum class Left { AsItWas, ReplacedByAFile };
  struct Row {
    Kept kept;
    Stand stand;
    Shown shown;
    Left left;
  };
  const Row rows[] = {
      {Kept::Config, Stand::LinkToDevZero, Shown::AsMissing, Left::ReplacedByAFile},
      {Kept::Config, Stand::Pipe, Shown::AsMissing, Left::ReplacedByAFile},
      {Kept::Config, Stand::Folder, Shown::AsMissing, Left::AsItWas},
      {Kept::Config, Stand::OneByteOverTheLargest, Shown::AsTheValidFile, Left::ReplacedByAFile},
      {Kept::Config, Stand::LinkToAValidFile, Shown::AsTheValidFile, Left::ReplacedByAFile},
      {Kept::Scores, Stand::LinkToDevZero, Shown::AsMissing, Left::ReplacedByAFile},
      {Kept::Scores, Stand::Pipe, Shown::AsMissing, Left::ReplacedByAFile},
      {Kept::Scores, Stand::Folder, Shown::AsMissing, Left::AsItWas},
      {Kept::Scores, Stand::OneByteOverTheLargest, Shown::AsTheValidFile, Left::ReplacedByAFile},
      {Kept::Scores, Stand::LinkToAValidFile, Shown::AsTheValidFile, Left::ReplacedByAFile},
      // Every replay slot is written at exit, but a file too large for any
      // replay is kept as it is.
      {Kept::Replay, Stand::LinkToDevZero, Shown::AsMissing, Left::ReplacedByAFile},
      {Kept::Replay, Stand::Pipe, Shown::AsMissing, Left::ReplacedByAFile},
      {Kept::Replay, Stand::Folder, Shown::AsMissing, Left::AsItWas},
      {Kept::Replay, Stand::OneByteOverTheLargest, Shown::AsMissing, Left::AsItWas},
      {Kept::Replay, Stand::LinkToAValidFile, Shown::AsTheValidFile, Left::ReplacedByAFile},
      // Its bytes may be sound behind a passing read error: never replaced.
      {Kept::Replay, Stand::LinkToUnreadable, Shown::AsMissing, Left::AsItWas},
  };
  for (const Row& row : rows) {
    const std::string path = path_of(row.kept);
    SCOPED_TRACE(path + ", " + words_for(row.stand));
    TempWorkDir dir;
    lay_out_files(true);
    put_in_place(row.stand, row.kept);
    const std::string before = entry_at(path);
    const std::vector<uint8_t> over_the_largest =
        row.stand == Stand::OneByteOverTheLargest ? bytes_in(path) : std::vector<uint8_t>{};

    std::string err;
    const Seen seen = run_the_game(path, err);
    if (!seen.ran) continue;

    EXPECT_EQ(seen.entry_once_read, before) << "changed by being read";
    for (const Kept kept : kKeptFiles) {
      const bool this_one_missing = kept == row.kept && row.shown == Shown::AsMissing;
      EXPECT_EQ(seen.held.at(kept), (this_one_missing ? missing : valid).seen.held.at(kept))
          << "what the game holds of " << path_of(kept);
    }
    // The other files are written back exactly as they were.
    for (const Kept kept : kKeptFiles) {
      if (kept == row.kept) continue;
      EXPECT_EQ(bytes_in(path_of(kept)), valid_bytes_of(kept)) << path_of(kept);
    }
    EXPECT_EQ(bytes_in(kOtherReplay), valid_bytes_of(Kept::Replay)) << kOtherReplay;

    if (row.left == Left::AsItWas) {
      EXPECT_EQ(entry_at(path), before);
      if (row.stand == Stand::Folder) {
        EXPECT_EQ(bytes_in(fs::path(path) / "keep"), std::vector<uint8_t>{'x'});
        EXPECT_EQ(err, "kvorn: cannot write " + path + ": Is a directory\n");
      } else {
        if (row.stand == Stand::OneByteOverTheLargest) {
          EXPECT_EQ(bytes_in(path), over_the_largest);
          EXPECT_EQ(fs::last_write_time(path), fs::file_time_type{}) << "rewritten";
        }
        EXPECT_EQ(err, "");
      }
    } else {
      const auto& written = (row.shown == Shown::AsMissing ? missing : valid).written;
      EXPECT_EQ(entry_at(path), "file of " + std::to_string(written.at(row.kept).size()) + " bytes");
      EXPECT_EQ(bytes_in(path), written.at(row.kept));
      EXPECT_EQ(err, "");
    }
    if (row.stand == Stand::LinkToAValidFile) {
      // Replaced, never written through.
      const fs::path target = link_target_of(row.kept);
      EXPECT_EQ(bytes_in(target), valid_bytes_of(row.kept));
      EXPECT_EQ(fs::last_write_time(target), fs::file_time_type{}) << "written through the link";
    }
  }
}

// ---- The reader itself -------------------------------------------------------

TEST(KeptFileReaderTest, ReadsOnlyRegularFilesAndNeverMoreThanOneBytePastTheLimit) {
  constexpr size_t kLimit = 16;
  // Reading /proc/self/io to count is itself counted: room for that.
  constexpr int64_t kCountersOwnReading = 512;
  enum class What { Nothing, File, LinkToFile, DanglingLink, LinkToDevZero, Pipe, Folder, ProcMaps, ProcMem };
  struct Row {
    const char* what;
    What at_the_name;
    size_t file_size;  // of the file, or the one linked to
    bool head;         // ReadFileHead, else ReadFileUpTo
    FileRead want;
    size_t want_bytes;   // the file's first bytes handed back
    size_t most_read;    // bytes the reading may take from the file
  };
  const Row rows[] = {
      {"nothing there", What::Nothing, 0, false, FileRead::Missing, 0, 0},
      {"an empty file", What::File, 0, false, FileRead::Read, 0, 0},
      {"a file one byte short of the limit", What::File, kLimit - 1, false, FileRead::Read, kLimit - 1, kLimit - 1},
      {"a file at the limit", What::File, kLimit, false, FileRead::Read, kLimit, kLimit},
      {"a file at the limit, head", What::File, kLimit, true, FileRead::Read, kLimit, kLimit},
      // Its size says enough: it is not read at all.
      {"a file one byte over", What::File, kLimit + 1, false, FileRead::TooLarge, 0, 0},
      {"a file one byte over, head", What::File, kLimit + 1, true, FileRead::TooLarge, kLimit, kLimit + 1},
      {"a file of 1 MiB, head", What::File, size_t{1} << 20, true, FileRead::TooLarge, kLimit, kLimit + 1},
      {"a link to a file at the limit", What::LinkToFile, kLimit, false, FileRead::Read, kLimit, kLimit},
      {"a link to nothing", What::DanglingLink, 0, false, FileRead::Missing, 0, 0},
      {"a link to /dev/zero", What::LinkToDevZero, 0, false, FileRead::Missing, 0, 0},
      {"a link to /dev/zero, head", What::LinkToDevZero, 0, true, FileRead::Missing, 0, 0},
      {"a pipe", What::Pipe, 0, false, FileRead::Missing, 0, 0},
      {"a pipe, head", What::Pipe, 0, true, FileRead::Missing, 0, 0},
      {"a folder", What::Folder, 0, false, FileRead::Missing, 0, 0},
      // A regular file whose size says 0 but whose reading goes on: only what
      // arrives counts.
      {"a file longer than its size says", What::ProcMaps, 0, false, FileRead::TooLarge, 0, kLimit + 1},
      {"a file longer than its size says, head", What::ProcMaps, 0, true, FileRead::TooLarge, kLimit, kLimit + 1},
      // A regular file whose first read fails: nothing of it is handed back.
      {"a file that will not read", What::ProcMem, 0, false, FileRead::Unreadable, 0, 0},
      {"a file that will not read, head", What::ProcMem, 0, true, FileRead::Unreadable, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempWorkDir dir;
    std::vector<uint8_t> content(row.file_size);
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i % 251 + 1);
    const char* const name = "kept.dat";
    switch (row.at_the_name) {
      case What::Nothing:
        break;
      case What::File:
        put_bytes(name, content);
        break;
      case What::LinkToFile:
        put_bytes("target.dat", content);
        fs::create_symlink(fs::absolute("target.dat"), name);
        break;
      case What::DanglingLink:
        fs::create_symlink(fs::absolute("gone.dat"), name);
        break;
      case What::LinkToDevZero:
        fs::create_symlink("/dev/zero", name);
        break;
      case What::Pipe:
        ASSERT_EQ(mkfifo(name, 0644), 0);
        break;
      case What::Folder:
        fs::create_directory(name);
        break;
      case What::ProcMaps:
        if (!fs::exists("/proc/self/maps")) GTEST_SKIP() << "no /proc";
        fs::create_symlink("/proc/self/maps", name);
        break;
      case What::ProcMem:
        if (!fs::exists(kUnreadableFile)) GTEST_SKIP() << "no /proc";
        fs::create_symlink(kUnreadableFile, name);
        break;
    }
    const ChildOutcome outcome = RunBounded(kChildLimits, [&](std::FILE* report) {
      std::vector<uint8_t> bytes{0xEE};  // what was there before must go
      const int64_t before = bytes_read_by_process();
      const FileRead got = row.head ? ReadFileHead(name, kLimit, bytes) : ReadFileUpTo(name, kLimit, bytes);
      const int64_t read = before >= 0 ? bytes_read_by_process() - before : -1;
      ByteWriter w;
      w.i32(static_cast<int32_t>(got));
      w.i32(static_cast<int32_t>(read));
      write_part(w, bytes);
      std::fwrite(w.bytes.data(), 1, w.bytes.size(), report);
      return 0;
    });
    EXPECT_TRUE(outcome.exited_cleanly()) << outcome.what_ended_it();
    ByteReader in{outcome.report.data(), outcome.report.size()};
    int32_t got = -1, read = -1;
    if (!outcome.exited_cleanly() || !in.i32(got) || !in.i32(read)) continue;
    const std::vector<uint8_t> bytes = read_part(in);
    EXPECT_EQ(got, static_cast<int32_t>(row.want));
    EXPECT_EQ(bytes.size(), row.want_bytes);
    if (row.at_the_name != What::ProcMaps && row.at_the_name != What::ProcMem) {
      const auto end = content.begin() + static_cast<std::ptrdiff_t>(row.want_bytes);
      EXPECT_EQ(bytes, std::vector<uint8_t>(content.begin(), end));
    }
    if (read >= 0) {
      EXPECT_GE(read, static_cast<int64_t>(row.most_read)) << "bytes read";
      EXPECT_LE(read, static_cast<int64_t>(row.most_read) + kCountersOwnReading) << "bytes read";
    }
    if (row.at_the_name == What::Pipe || row.at_the_name == What::Folder) {
      EXPECT_EQ(entry_at(name), row.at_the_name == What::Pipe ? "pipe" : "folder holding");
    }
  }
}

}  // namespace
