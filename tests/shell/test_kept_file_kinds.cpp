// What stands at the name of a kept file need not be a file the player can
// use: a link to a device, a pipe, a folder, a file far larger than any the
// game writes, a file of another owner the player may not read or may not
// write. None of them may hang the game or make it grow without end, none is
// changed by being read, and the game then shows what it shows without the
// file. At exit the game writes only what it changed, never a file it could
// not read, and a write that fails on the way leaves the file as it was.
//
// The game runs in a bounded child, as the player (see support/player_user.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <linux/capability.h>

#include <cctype>
#include <cerrno>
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
#include "shell/save_notice.h"
#include "shell/score_table.h"
#include "support/bounded_child.h"
#include "support/player_user.h"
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

// The bytes of a file the player may not read, looked at by the suite: when
// the suite is the player, it lends itself the right for the look.
std::vector<uint8_t> bytes_of_any(const fs::path& path) {
  struct stat st {};
  const bool lend = !suite_is_root() && stat(path.c_str(), &st) == 0 && (st.st_mode & S_IRUSR) == 0;
  if (lend) chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR);
  std::vector<uint8_t> bytes = bytes_in(path);
  if (lend) chmod(path.c_str(), st.st_mode & 07777);
  return bytes;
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

// Whose the entry is and what it allows, told without following a link.
std::string owner_and_mode(const fs::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "nothing";
  char text[64];
  std::snprintf(text, sizeof text, "owner %u, group %u, mode %04o", st.st_uid, st.st_gid, st.st_mode & 07777);
  return text;
}

// ---- The three kinds of kept file, each valid and different from what the
// game makes without its file -------------------------------------------------

enum class Kept { Config, Scores, Replay };
constexpr Kept kKeptFiles[] = {Kept::Config, Kept::Scores, Kept::Replay};
// The replay under test is slot 3; slot 5 holds another one, which a run
// saves into slot 3.
constexpr int32_t kReplaySlot = 3;
constexpr int32_t kOtherSlot = 5;
const std::string kOtherReplay = replay_file_name(kOtherSlot);

std::string path_of(Kept kept) {
  switch (kept) {
    case Kept::Config:
      return kConfigFileName;
    case Kept::Scores:
      return kScoreFile;
    case Kept::Replay:
      return replay_file_name(kReplaySlot);
  }
  return {};
}

SavedFile saved_file_of(Kept kept) {
  constexpr SavedFile kFiles[] = {SavedFile::Settings, SavedFile::Ranking, SavedFile::Replay};
  return kFiles[static_cast<int>(kept)];
}

// The notice a failed save of the file puts up, with the system's reason.
std::string notice_for(Kept kept, const std::string& reason) {
  constexpr const char* kWords[] = {"the settings", "the ranking", "the replay"};
  std::string text = std::string("Could not save ") + kWords[static_cast<int>(kept)] + ": " + reason;
  const size_t at = text.find(": ") + 2;
  text[at] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
  return text;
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

// The other replay: the same two stages under another name.
std::vector<uint8_t> other_replay() {
  replay_fixture::File f = replay_fixture::two_stage_file();
  f.name[0] = 40;
  return replay_fixture::bytes_of(f);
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

// ---- What a run changes ----------------------------------------------------

// The music volume, the first place of the first ranking, and the other
// replay saved into the slot under test.
constexpr int32_t kChangedVolume = 204;
constexpr int32_t kChangedScore = 4321;

void change(GameState& game, Kept kept) {
  switch (kept) {
    case Kept::Config:
      game.music_volume = kChangedVolume;
      break;
    case Kept::Scores:
      game.scores->scores[0][0][0] = kChangedScore;
      break;
    case Kept::Replay:
      copy_replay_slot(game.replays->slots[kReplaySlot], game.replays->slots[kOtherSlot]);
      break;
  }
}

// The save a scene makes of the change at once.
WriteResult save_in_play(GameState& game, Kept kept) {
  switch (kept) {
    case Kept::Config:
      return write_config_file(game);
    case Kept::Scores:
      return save_score_file(*game.scores);
    case Kept::Replay:
      return write_replay_file(*game.replays, kReplaySlot);
  }
  return WriteResult{EINVAL};
}

// A valid file as the change leaves it.
std::vector<uint8_t> changed_bytes_of(Kept kept) {
  std::vector<uint8_t> bytes = valid_bytes_of(kept);
  switch (kept) {
    case Kept::Config:
      put_i32(bytes, 1, kChangedVolume);
      break;
    case Kept::Scores:
      put_i32(bytes, 0, kChangedScore);
      break;
    case Kept::Replay:
      bytes = other_replay();
      break;
  }
  return bytes;
}

// Changes the file, saves it as a scene would and hands back the notice that
// put up ("" when it was saved).
std::string change_and_save(GameState& game, Kept kept) {
  change(game, kept);
  saved_or_noticed(game, saved_file_of(kept), save_in_play(game, kept));
  const std::string told = game.save_notice.text;
  game.save_notice = SaveNotice{};
  return told;
}

// The folder as the tests start it: every kept file valid, or the three under
// test missing (the other replay keeps the Replay folder there). The asset
// folder is there and empty: no picture plays a part here, and the rows read
// every word said on stderr.
void lay_out_files(bool with_the_three) {
  fs::create_directories("Data");
  fs::create_directories(kReplayFolder);
  write_whole_file(kOtherReplay, other_replay());
  if (with_the_three)
    for (const Kept kept : kKeptFiles) write_whole_file(path_of(kept), valid_bytes_of(kept));
}

// ---- What the player sees ------------------------------------------------

// Per kept file, what the game holds once it has read its files: the
// settings (in the file's own layout), every place of the ranking that can be
// shown with the name offered next, and how each replay slot is listed; and
// what the saves in play told.
struct Seen {
  bool ran = false;  // the game started and ended as it should
  std::map<Kept, std::vector<uint8_t>> held;
  std::string entry_once_read;  // the entry under test after the reading
  std::map<Kept, std::string> told;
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

void write_part(ByteWriter& w, const std::string& part) {
  write_part(w, std::vector<uint8_t>(part.begin(), part.end()));
}

std::vector<uint8_t> read_part(ByteReader& in) {
  int32_t n = 0;
  if (!in.i32(n) || n < 0 || static_cast<size_t>(n) > in.remaining()) return {};
  std::vector<uint8_t> part(in.data + in.pos, in.data + in.pos + n);
  in.pos += static_cast<size_t>(n);
  return part;
}

std::string read_text_part(ByteReader& in) {
  const std::vector<uint8_t> part = read_part(in);
  return std::string(part.begin(), part.end());
}

// What a run does at its first frame, once the platform has started; it hands
// back what the saves in play told, per kept file.
using Play = std::function<std::map<Kept, std::string>(GameState&)>;

// Changes every kept file and saves each as a scene would.
std::map<Kept, std::string> change_and_save_all(GameState& game) {
  std::map<Kept, std::string> told;
  for (const Kept kept : kKeptFiles) told[kept] = change_and_save(game, kept);
  return told;
}

// The real program in a bounded child, run by the player over a folder the
// player was given: it starts, reads its files, plays, runs two frames and
// ends, writing its files. Returns what the player was shown.
Seen run_the_game(const std::string& entry, const Play& play, std::string& child_stderr) {
  const ChildOutcome outcome = RunBounded(
      kChildLimits, [] { if (!become_player()) std::_Exit(7); },
      [&](std::FILE* report) {
        struct Hooks : FrameHooks {
          Hooks(const std::string& entry, const Play& play) : entry(entry), play(play) {}
          void on_game_created(GameState& game) override {
            write_part(out, encode_config(game));
            write_part(out, ranking_held(*game.scores));
            write_part(out, slots_held(*game.replays));
            write_part(out, entry_at(entry));
          }
          void begin_frame(GameState& game, int64_t n) override {
            if (n != 0) return;
            const std::map<Kept, std::string> told = play ? play(game) : std::map<Kept, std::string>{};
            for (const Kept kept : kKeptFiles) write_part(out, told.count(kept) ? told.at(kept) : "");
          }
          void end_frame(GameState& game, int64_t n) override {
            if (n >= 1) game.quit_requested = true;
          }
          const std::string& entry;
          const Play& play;
          ByteWriter out;
        } hooks(entry, play);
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
  seen.entry_once_read = read_text_part(in);
  for (const Kept kept : kKeptFiles) seen.told[kept] = read_text_part(in);
  return seen;
}

// ---- What stands at the name --------------------------------------------------

enum class Stand {
  LinkToDevZero,
  Pipe,
  Folder,
  OneByteOverTheLargest,
  LinkToAValidFile,
  LinkToUnreadable,
  NotReadableByThePlayer,
  NotWritableByThePlayer,
};

// A regular file whose reading fails: the process's own memory, read from
// address 0, which is never mapped.
constexpr const char* kUnreadableFile = "/proc/self/mem";

const char* words_for(Stand stand) {
  constexpr const char* kWords[] = {"a link to /dev/zero",
                                    "a pipe",
                                    "a folder",
                                    "one byte over the largest",
                                    "a link to a valid file",
                                    "a link to a file that will not read",
                                    "a file of another owner the player may not read",
                                    "a file of another owner the player may read but not write"};
  return kWords[static_cast<int>(stand)];
}

// Where a link to a valid file points: a file of the same name in another folder.
fs::path link_target_of(Kept kept) { return fs::absolute("elsewhere") / fs::path(path_of(kept)).filename(); }

// Puts the stand at the kept file's name, once the folder is the player's.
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
      write_whole_file(fs::path(path) / "keep", {'x'});
      break;
    case Stand::OneByteOverTheLargest:
      // Valid at the start, zeros after it: sparse, so the largest replay
      // costs no disk.
      write_whole_file(path, valid_bytes_of(kept));
      fs::resize_file(path, largest_of(kept) + 1);
      fs::last_write_time(path, fs::file_time_type{});
      break;
    case Stand::LinkToUnreadable:
      fs::create_symlink(kUnreadableFile, path);
      break;
    case Stand::LinkToAValidFile: {
      const fs::path target = link_target_of(kept);
      fs::create_directories(target.parent_path());
      write_whole_file(target, valid_bytes_of(kept));
      fs::last_write_time(target, fs::file_time_type{});
      fs::create_symlink(target, path);
      break;
    }
    case Stand::NotReadableByThePlayer:
    case Stand::NotWritableByThePlayer:
      write_whole_file(path, valid_bytes_of(kept));
      fs::last_write_time(path, fs::file_time_type{});
      break;
  }
  give_to_player(fs::current_path());
  if (stand == Stand::NotReadableByThePlayer) deny_the_player(path, Denied::Reading);
  if (stand == Stand::NotWritableByThePlayer) deny_the_player(path, Denied::Writing);
}

// A run of the game from a folder laid out as lay_out_files does: what it
// showed and what it left at the three names.
struct Baseline {
  Seen seen;
  std::map<Kept, std::string> entries;
  std::map<Kept, std::vector<uint8_t>> written;  // of those that are files
};

Baseline run_from_laid_out_files(bool with_the_three, const Play& play) {
  TempWorkDir dir;
  lay_out_files(with_the_three);
  for (const Kept kept : kKeptFiles)
    if (with_the_three) fs::last_write_time(path_of(kept), fs::file_time_type{});
  give_to_player(dir.path());
  std::string err;
  Baseline b{run_the_game(path_of(Kept::Config), play, err), {}, {}};
  EXPECT_EQ(err, "");
  for (const Kept kept : kKeptFiles) {
    b.entries[kept] = entry_at(path_of(kept));
    if (fs::is_regular_file(path_of(kept))) {
      b.written[kept] = bytes_in(path_of(kept));
      if (fs::last_write_time(path_of(kept)) == fs::file_time_type{}) b.entries[kept] += ", never written";
    }
    EXPECT_EQ(entry_at(TemporaryPath(path_of(kept))), "nothing") << path_of(kept);
  }
  EXPECT_EQ(bytes_in(kOtherReplay), other_replay());
  return b;
}

class KeptFileKindsTest : public ::testing::Test {
 protected:
  // What each row must match, anchored to what the rules give: runs that
  // change and save every file, over valid files and over none.
  const Baseline valid = run_from_laid_out_files(true, change_and_save_all);
  const Baseline missing = run_from_laid_out_files(false, change_and_save_all);
};

TEST_F(KeptFileKindsTest, TheRunsEveryRowIsMeasuredAgainstAreWhatTheRulesGive) {
  // Valid files are read and the replay is listed; the changes reach them.
  const std::vector<uint8_t>& valid_slots = valid.seen.held.at(Kept::Replay);
  EXPECT_EQ(i32_at(valid_slots, 4 * kReplaySlot), static_cast<int32_t>(ReplaySlotStatus::Playable));
  for (const Kept kept : kKeptFiles) {
    EXPECT_EQ(valid.written.at(kept), changed_bytes_of(kept)) << path_of(kept);
    EXPECT_EQ(valid.seen.told.at(kept), "") << path_of(kept);
    EXPECT_EQ(missing.seen.told.at(kept), "") << path_of(kept);
  }
  // Without the files: default settings, an empty ranking, an empty slot,
  // each with the change.
  const std::vector<uint8_t>& settings = missing.written.at(Kept::Config);
  ASSERT_EQ(settings.size(), 143u);
  EXPECT_EQ(settings[0], 1);
  EXPECT_EQ(i32_at(settings, 1), kChangedVolume);
  EXPECT_EQ(i32_at(settings, 5), 255);
  EXPECT_EQ(i32_at(settings, 9), 4);
  const std::vector<uint8_t>& ranking = missing.written.at(Kept::Scores);
  ASSERT_EQ(ranking.size(), 33636u);
  EXPECT_EQ(i32_at(ranking, 0), kChangedScore);
  for (size_t at = 4; at < 80; at += 4) EXPECT_EQ(i32_at(ranking, at), 0) << at;
  for (size_t at = 80; at < 400; at += 4) EXPECT_EQ(i32_at(ranking, at), 75) << at;
  for (size_t at = 33600; at < 33632; at += 4) EXPECT_EQ(i32_at(ranking, at), 76) << at;
  EXPECT_EQ(i32_at(ranking, 33632), 0);
  EXPECT_EQ(missing.written.at(Kept::Replay), other_replay());
  EXPECT_EQ(i32_at(missing.seen.held.at(Kept::Replay), 4 * kReplaySlot),
            static_cast<int32_t>(ReplaySlotStatus::Empty));
  EXPECT_EQ(i32_at(missing.seen.held.at(Kept::Replay), 4 * kOtherSlot),
            static_cast<int32_t>(ReplaySlotStatus::Playable));

  // A run that changes nothing writes nothing: valid files stay as they were,
  // never written again, and missing ones are not made.
  const Baseline untouched_valid = run_from_laid_out_files(true, nullptr);
  const Baseline untouched_missing = run_from_laid_out_files(false, nullptr);
  for (const Kept kept : kKeptFiles) {
    SCOPED_TRACE(path_of(kept));
    EXPECT_EQ(untouched_valid.written.at(kept), valid_bytes_of(kept));
    EXPECT_EQ(untouched_valid.entries.at(kept),
              "file of " + std::to_string(valid_bytes_of(kept).size()) + " bytes, never written");
    EXPECT_EQ(untouched_missing.entries.at(kept), "nothing");
  }
}

TEST_F(KeptFileKindsTest, WhatStandsInPlaceOfAFileNeitherHangsNorGrowsAndIsShownAsTheRulesSay) {
  // How the game takes what stands there: as a missing file, or as the
  // file's first bytes (config.dat and Score.dat read only as far as their
  // layouts reach, however long the file); what the run, which changes and
  // saves every file, leaves there; and the reasons it gives.
  enum class Shown { AsMissing, AsTheValidFile };
  enum class Left { AsItWas, ReplacedByAFile };
  struct Row {
    Kept kept;
    Stand stand;
    Shown shown;
    Left left;
    const char* cannot_read;   // said at the start, and the reason its saves fail with
    const char* cannot_write;  // the reason its save in play and its write at exit fail with
    bool untouched = false;    // the run changes and saves nothing
  };
  constexpr const char* kDenied = "Permission denied";
  constexpr const char* kFolder = "Is a directory";
  const Row rows[] = {
      {Kept::Config, Stand::LinkToDevZero, Shown::AsMissing, Left::ReplacedByAFile, nullptr, nullptr},
      {Kept::Config, Stand::Pipe, Shown::AsMissing, Left::ReplacedByAFile, nullptr, nullptr},
      {Kept::Config, Stand::Folder, Shown::AsMissing, Left::AsItWas, nullptr, kFolder},
      {Kept::Config, Stand::OneByteOverTheLargest, Shown::AsTheValidFile, Left::ReplacedByAFile, nullptr, nullptr},
      {Kept::Config, Stand::LinkToAValidFile, Shown::AsTheValidFile, Left::ReplacedByAFile, nullptr, nullptr},
      {Kept::Config, Stand::NotReadableByThePlayer, Shown::AsMissing, Left::AsItWas, kDenied, nullptr},
      {Kept::Config, Stand::NotWritableByThePlayer, Shown::AsTheValidFile, Left::AsItWas, nullptr, kDenied},
      {Kept::Scores, Stand::LinkToDevZero, Shown::AsMissing, Left::ReplacedByAFile, nullptr, nullptr},
      {Kept::Scores, Stand::Pipe, Shown::AsMissing, Left::ReplacedByAFile, nullptr, nullptr},
      {Kept::Scores, Stand::Folder, Shown::AsMissing, Left::AsItWas, nullptr, kFolder},
      {Kept::Scores, Stand::OneByteOverTheLargest, Shown::AsTheValidFile, Left::ReplacedByAFile, nullptr, nullptr},
      {Kept::Scores, Stand::LinkToAValidFile, Shown::AsTheValidFile, Left::ReplacedByAFile, nullptr, nullptr},
      {Kept::Scores, Stand::NotReadableByThePlayer, Shown::AsMissing, Left::AsItWas, kDenied, nullptr},
      {Kept::Scores, Stand::NotWritableByThePlayer, Shown::AsTheValidFile, Left::AsItWas, nullptr, kDenied},
      {Kept::Replay, Stand::LinkToDevZero, Shown::AsMissing, Left::ReplacedByAFile, nullptr, nullptr},
      {Kept::Replay, Stand::Pipe, Shown::AsMissing, Left::ReplacedByAFile, nullptr, nullptr},
      {Kept::Replay, Stand::Folder, Shown::AsMissing, Left::AsItWas, nullptr, kFolder},
      // A file too large for any replay is kept as it is until a replay is
      // saved into its slot.
      {Kept::Replay, Stand::OneByteOverTheLargest, Shown::AsMissing, Left::AsItWas, nullptr, nullptr, true},
      {Kept::Replay, Stand::OneByteOverTheLargest, Shown::AsMissing, Left::ReplacedByAFile, nullptr, nullptr},
      {Kept::Replay, Stand::LinkToAValidFile, Shown::AsTheValidFile, Left::ReplacedByAFile, nullptr, nullptr},
      // Its bytes may be sound behind a passing read error: never replaced.
      {Kept::Replay, Stand::LinkToUnreadable, Shown::AsMissing, Left::AsItWas, "Input/output error", nullptr},
      {Kept::Replay, Stand::NotReadableByThePlayer, Shown::AsMissing, Left::AsItWas, kDenied, nullptr},
      {Kept::Replay, Stand::NotWritableByThePlayer, Shown::AsTheValidFile, Left::AsItWas, nullptr, kDenied},
  };
  for (const Row& row : rows) {
    const std::string path = path_of(row.kept);
    SCOPED_TRACE(path + ", " + words_for(row.stand) + (row.untouched ? ", the run changing nothing" : ""));
    TempWorkDir dir;
    lay_out_files(true);
    put_in_place(row.stand, row.kept);
    const std::string before = entry_at(path);
    const std::string owner_before = owner_and_mode(path);
    struct stat st {};
    const bool a_file = lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const std::vector<uint8_t> bytes_before = a_file ? bytes_of_any(path) : std::vector<uint8_t>{};

    std::string err;
    const Seen seen = run_the_game(path, row.untouched ? Play{} : Play{change_and_save_all}, err);
    if (!seen.ran) continue;

    EXPECT_EQ(seen.entry_once_read, before) << "changed by being read";
    for (const Kept kept : kKeptFiles) {
      const bool this_one_missing = kept == row.kept && row.shown == Shown::AsMissing;
      EXPECT_EQ(seen.held.at(kept), (this_one_missing ? missing : valid).seen.held.at(kept))
          << "what the game holds of " << path_of(kept);
    }
    // What the player was told on screen and on stderr: the file that would
    // not read once at the start, and each failed write of it.
    const char* const failed = row.cannot_write != nullptr ? row.cannot_write : row.cannot_read;
    EXPECT_EQ(seen.told.at(row.kept), row.untouched || failed == nullptr ? "" : notice_for(row.kept, failed));
    std::string said;
    if (row.cannot_read != nullptr) said += "kvorn: cannot read " + path + ": " + row.cannot_read + "\n";
    if (row.cannot_write != nullptr && !row.untouched)
      for (int i = 0; i < 2; ++i) said += "kvorn: cannot write " + path + ": " + row.cannot_write + "\n";
    EXPECT_EQ(err, said);
    // The other files hold what the run saved, or what they held.
    for (const Kept kept : kKeptFiles) {
      if (kept == row.kept) continue;
      EXPECT_EQ(bytes_in(path_of(kept)), row.untouched ? valid_bytes_of(kept) : valid.written.at(kept))
          << path_of(kept);
      EXPECT_EQ(seen.told.at(kept), "") << path_of(kept);
    }
    EXPECT_EQ(bytes_in(kOtherReplay), other_replay()) << kOtherReplay;
    // Never a temporary file left behind, a folder in the way included.
    EXPECT_EQ(entry_at(TemporaryPath(path)), "nothing");

    if (row.left == Left::AsItWas) {
      EXPECT_EQ(entry_at(path), before);
      EXPECT_EQ(owner_and_mode(path), owner_before);
      if (a_file) {
        EXPECT_EQ(bytes_of_any(path), bytes_before);
        EXPECT_EQ(fs::last_write_time(path), fs::file_time_type{}) << "rewritten";
      }
      if (row.stand == Stand::Folder) {
        EXPECT_EQ(bytes_in(fs::path(path) / "keep"), std::vector<uint8_t>{'x'});
      }
    } else {
      const auto& written = (row.shown == Shown::AsMissing ? missing : valid).written;
      EXPECT_EQ(entry_at(path), "file of " + std::to_string(written.at(row.kept).size()) + " bytes");
      EXPECT_EQ(bytes_in(path), written.at(row.kept));
    }
    if (row.stand == Stand::LinkToAValidFile) {
      // Replaced, never written through.
      const fs::path target = link_target_of(row.kept);
      EXPECT_EQ(bytes_in(target), valid_bytes_of(row.kept));
      EXPECT_EQ(fs::last_write_time(target), fs::file_time_type{}) << "written through the link";
    }
  }
}

// ---- Changed on disk while the game runs -----------------------------------------

// What the player puts at a kept file's name while the game runs, a file the
// game never changed, stays there after the game ends.
TEST(KeptFileWhileTheGameRunsTest, AFileTheGameDidNotChangeIsLeftAsTheLastOneToWriteItLeftIt) {
  replay_fixture::File never_saved;
  never_saved.marker = 0;
  const std::vector<uint8_t> empty_slot = replay_fixture::bytes_of(never_saved);
  const std::vector<uint8_t> valid_replay = valid_bytes_of(Kept::Replay);
  const std::vector<uint8_t> valid_settings = valid_bytes_of(Kept::Config);
  struct Row {
    const char* what;
    Kept kept;
    const std::vector<uint8_t>* at_the_start;  // nullptr: no file
    std::vector<uint8_t> put_in_meanwhile;
    // The game changed and saved the file in play before it was put there.
    bool saved_in_play_first = false;
  };
  const Row rows[] = {
      {"a replay copied into an empty slot without a file", Kept::Replay, nullptr, other_replay()},
      {"a replay copied over an empty slot's file", Kept::Replay, &empty_slot, other_replay()},
      {"a replay changed on disk", Kept::Replay, &valid_replay, other_replay()},
      {"config.dat changed on disk", Kept::Config, &valid_settings, changed_bytes_of(Kept::Config)},
      {"Score.dat put in place", Kept::Scores, nullptr, changed_bytes_of(Kept::Scores)},
      // Written by the game, then by someone else: the game's write is the
      // last it knows of, and nothing it holds differs from it.
      {"config.dat saved in play, then changed on disk", Kept::Config, &valid_settings, valid_settings, true},
      {"Score.dat saved in play, then changed on disk", Kept::Scores, nullptr, valid_bytes_of(Kept::Scores), true},
      {"a replay saved in play, then changed on disk", Kept::Replay, &valid_replay, valid_replay, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = path_of(row.kept);
    TempWorkDir dir;
    lay_out_files(false);
    if (row.at_the_start != nullptr) write_whole_file(path, *row.at_the_start);
    give_to_player(dir.path());
    std::string err;
    const Seen seen = run_the_game(
        path,
        [&](GameState& game) {
          std::map<Kept, std::string> told;
          if (row.saved_in_play_first) told[row.kept] = change_and_save(game, row.kept);
          write_whole_file(path, row.put_in_meanwhile);
          return told;
        },
        err);
    if (!seen.ran) continue;
    EXPECT_EQ(err, "");
    EXPECT_EQ(seen.told.at(row.kept), "");
    EXPECT_EQ(bytes_in(path), row.put_in_meanwhile);
    EXPECT_EQ(entry_at(TemporaryPath(path)), "nothing");
  }
}

// ---- A save that fails on the way -----------------------------------------------

enum class Fault {
  SizeLimitOneByteShort,  // RLIMIT_FSIZE one byte short of the new file: EFBIG part-way
  SizeLimitExactly,       // RLIMIT_FSIZE exactly the new file's size: nothing fails
  FullFileSystem,         // room for all but the last page of the new file
  LinkAtTheTemporaryName,
  PipeAtTheTemporaryName,
};

const char* words_for(Fault fault) {
  constexpr const char* kWords[] = {"a file-size limit one byte short", "a file-size limit of exactly the file",
                                    "a full file system", "a link at the temporary name",
                                    "a pipe at the temporary name"};
  return kWords[static_cast<int>(fault)];
}

constexpr size_t kPage = 4096;
constexpr const char* kFiller = "filler";

// A file system of its own over the working folder, in a mount namespace of
// the child's own: it goes with the child and nothing else ever sees it. Run
// by a player, a user namespace maps the player to itself for the mount.
bool enter_small_file_system() {
  const fs::path here = fs::current_path();
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (uid == 0) {
    if (unshare(CLONE_NEWNS) != 0) return false;
  } else {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    const auto put = [](const char* file, const std::string& text) {
      std::ofstream out(file);
      out << text;
      return static_cast<bool>(out.flush());
    };
    if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", std::to_string(uid) + " " +
                                                                             std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount("kvorn-test", here.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0) return false;
  return chdir(here.c_str()) == 0;
}

// The rights a user namespace gave the player, laid down again: its own
// files and folders, no more.
bool lay_down_namespace_rights() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  return syscall(SYS_capset, &header, data) == 0;
}

// Fills the file system but for `room` bytes, in whole pages.
void fill_but(size_t room) {
  const int fd = open(kFiller, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  static const std::vector<uint8_t> page(kPage, 0xAA);
  off_t size = 0;
  for (ssize_t n; (n = write(fd, page.data(), page.size())) > 0;) size += n;
  const off_t freed = static_cast<off_t>(room / kPage * kPage);
  if (ftruncate(fd, size > freed ? size - freed : 0) != 0) std::_Exit(9);
  close(fd);
}

TEST(KeptFileSavingTest, ASaveThatFailsOnTheWayLeavesTheFileAsItWasAndNoTemporaryFile) {
  struct Row {
    Kept kept;
    Fault fault;
    // The folder is not the player's but the file is: written in place.
    bool in_place;
    const char* reason;  // why the save fails; nullptr when it succeeds
    size_t start_size = 0;  // the valid file cut to this many bytes; 0 whole
  };
  constexpr const char* kTooLarge = "File too large";
  constexpr const char* kFull = "No space left on device";
  std::vector<Row> rows;
  for (const Kept kept : kKeptFiles) {
    rows.push_back({kept, Fault::SizeLimitOneByteShort, false, kTooLarge});
    rows.push_back({kept, Fault::SizeLimitExactly, false, nullptr});
    rows.push_back({kept, Fault::FullFileSystem, false, kFull});
    rows.push_back({kept, Fault::LinkAtTheTemporaryName, false, nullptr});
    rows.push_back({kept, Fault::PipeAtTheTemporaryName, false, nullptr});
    rows.push_back({kept, Fault::SizeLimitOneByteShort, true, kTooLarge});
    rows.push_back({kept, Fault::SizeLimitExactly, true, nullptr});
  }
  // A ranking of one page grows to nine: written in place, the room is made
  // before the first byte changes.
  rows.push_back({Kept::Scores, Fault::FullFileSystem, true, kFull, 4000});

  for (const Row& row : rows) {
    const std::string path = path_of(row.kept);
    SCOPED_TRACE(path + ", " + words_for(row.fault) + (row.in_place ? ", written in place" : ""));
    TempWorkDir dir;
    std::vector<uint8_t> start = valid_bytes_of(row.kept);
    if (row.start_size > 0) start.resize(row.start_size);
    const std::vector<uint8_t> saved = changed_bytes_of(row.kept);
    const fs::path link_target = fs::absolute("elsewhere") / "target.dat";
    const std::vector<uint8_t> target_bytes = {'k', 'e', 'e', 'p'};

    const ChildOutcome outcome = RunBounded(
        kChildLimits,
        [&] {
          const bool root = suite_is_root();
          if (row.fault == Fault::FullFileSystem && !enter_small_file_system()) std::_Exit(8);
          lay_out_files(true);
          write_whole_file(path, start);
          fs::create_directories(link_target.parent_path());
          write_whole_file(link_target, target_bytes);
          fs::last_write_time(link_target, fs::file_time_type{});
          write_whole_file(kFiller, {});
          // The start log is the player's to write in a folder that is not.
          write_whole_file("Log.txt", {});
          give_to_player(fs::current_path());
          if (row.in_place) {
            chmod(".", 0555);
            chmod(kReplayFolder, 0555);
          }
          if (root ? !become_player() : row.fault == Fault::FullFileSystem && !lay_down_namespace_rights())
            std::_Exit(7);
        },
        [&](std::FILE* report) {
          struct Hooks : FrameHooks {
            explicit Hooks(const Row& row, const fs::path& link_target)
                : row(row), link_target(link_target) {}
            void begin_frame(GameState& game, int64_t n) override {
              if (n != 0) return;
              // The platform has started: the fault comes while the game runs.
              const std::string tmp = TemporaryPath(path_of(row.kept));
              const size_t size = changed_bytes_of(row.kept).size();
              switch (row.fault) {
                case Fault::SizeLimitOneByteShort:
                case Fault::SizeLimitExactly: {
                  rlimit limit{};
                  getrlimit(RLIMIT_FSIZE, &limit);
                  limit.rlim_cur = row.fault == Fault::SizeLimitExactly ? size : size - 1;
                  setrlimit(RLIMIT_FSIZE, &limit);
                  break;
                }
                case Fault::FullFileSystem:
                  fill_but(row.in_place ? 0 : size - 1);
                  break;
                case Fault::LinkAtTheTemporaryName:
                  fs::create_symlink(link_target, tmp);
                  break;
                case Fault::PipeAtTheTemporaryName:
                  mkfifo(tmp.c_str(), 0644);
                  break;
              }
              told = change_and_save(game, row.kept);
            }
            void end_frame(GameState& game, int64_t n) override {
              if (n >= 1) game.quit_requested = true;
            }
            const Row& row;
            const fs::path& link_target;
            std::string told;
          } hooks(row, link_target);
          SelectBackend(Backend::Headless);
          headless::ClearKeys();
          const int result = run_program(kFullEdition, &hooks);
          rlimit limit{};
          getrlimit(RLIMIT_FSIZE, &limit);
          limit.rlim_cur = limit.rlim_max;
          setrlimit(RLIMIT_FSIZE, &limit);
          // What the game left, looked at from inside: a file system of the
          // child's own goes with it.
          ByteWriter out;
          write_part(out, hooks.told);
          std::vector<uint8_t> bytes;
          read_whole_file(path_of(row.kept), bytes);
          write_part(out, bytes);
          write_part(out, entry_at(TemporaryPath(path_of(row.kept))));
          bytes.clear();
          read_whole_file(link_target.string(), bytes);
          write_part(out, bytes);
          write_part(out, fs::last_write_time(link_target) == fs::file_time_type{} ? "untouched" : "written");
          std::fwrite(out.bytes.data(), 1, out.bytes.size(), report);
          return result == 0 ? 0 : 3;
        });
    ASSERT_TRUE(outcome.exited_cleanly()) << outcome.what_ended_it();
    ByteReader in{outcome.report.data(), outcome.report.size()};
    const std::string told = read_text_part(in);
    const std::vector<uint8_t> left = read_part(in);
    const std::string temporary = read_text_part(in);
    const std::vector<uint8_t> target_left = read_part(in);
    const std::string target_time = read_text_part(in);

    EXPECT_EQ(left, row.reason == nullptr ? saved : start) << "what the file holds";
    EXPECT_EQ(temporary, "nothing");
    EXPECT_EQ(target_left, target_bytes) << "written through a link";
    EXPECT_EQ(target_time, "untouched");
    EXPECT_EQ(told, row.reason == nullptr ? "" : notice_for(row.kept, row.reason));
    // The save in play failed, and the exit tried again.
    std::string said;
    if (row.reason != nullptr)
      for (int i = 0; i < 2; ++i) said += "kvorn: cannot write " + path + ": " + row.reason + "\n";
    EXPECT_EQ(outcome.stderr_text, said);
  }
}

}  // namespace
