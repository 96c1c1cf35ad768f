// The kept-file tests' ground: the three kinds of kept file (config.dat,
// Score.dat, a replay), each valid and different from what a run makes of it,
// the changes a run saves, the folder the tests lay out, and the real program
// run in a bounded child, as the player (see support/player_user.h), which
// hands back what it showed.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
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

namespace kept_files_test {

namespace fs = std::filesystem;

// Far more than a start and two frames take, even under the sanitizers, and
// far more memory than the game needs beyond what the test process spans:
// the replay store's run arrays and one replay file of the largest size.
constexpr ChildLimits kChildLimits{60, uint64_t{512} << 20, uint64_t{512} << 20};

inline std::vector<uint8_t> bytes_in(const fs::path& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(read_whole_file(path.string(), bytes)) << path;
  return bytes;
}

// The bytes of a file the player may not read, looked at by the suite.
inline std::vector<uint8_t> bytes_of_any(const fs::path& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(read_lending_the_right(path, bytes)) << path;
  return bytes;
}

inline void put_i32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

inline int32_t i32_at(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes.at(at + i)) << (8 * i);
  return static_cast<int32_t>(v);
}

// What is at the name, told without following a link or reading a pipe.
inline std::string entry_at(const fs::path& path) {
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
inline std::string owner_and_mode(const fs::path& path) {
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

inline std::string path_of(Kept kept) {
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

inline SavedFile saved_file_of(Kept kept) {
  constexpr SavedFile kFiles[] = {SavedFile::Settings, SavedFile::Ranking, SavedFile::Replay};
  return kFiles[static_cast<int>(kept)];
}

// The notice a failed save of the file puts up, with the system's reason.
inline std::string notice_for(Kept kept, const std::string& reason) {
  constexpr const char* kWords[] = {"the settings", "the ranking", "the replay"};
  std::string text = std::string("Could not save ") + kWords[static_cast<int>(kept)] + ": " + reason;
  const size_t at = text.find(": ") + 2;
  text[at] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
  return text;
}

// The largest file of each kind the game reads: config.dat's 143 bytes, the
// full edition's Score.dat of 14 rows x 6 difficulties (the larger layout),
// and a replay of sixteen stages holding both players' every run.
inline size_t largest_of(Kept kept) {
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

inline std::vector<uint8_t> valid_config() {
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

inline std::vector<uint8_t> valid_scores() {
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
inline std::vector<uint8_t> other_replay() {
  replay_fixture::File f = replay_fixture::two_stage_file();
  f.name[0] = 40;
  return replay_fixture::bytes_of(f);
}

inline std::vector<uint8_t> valid_bytes_of(Kept kept) {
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

inline void change(GameState& game, Kept kept) {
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
inline WriteResult save_in_play(GameState& game, Kept kept) {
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
inline std::vector<uint8_t> changed_bytes_of(Kept kept) {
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
inline std::string change_and_save(GameState& game, Kept kept) {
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
inline void lay_out_files(bool with_the_three) {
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

inline std::vector<uint8_t> ranking_held(const ScoreTable& t) {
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

inline std::vector<uint8_t> slots_held(const ReplayStore& store) {
  ByteWriter w;
  for (int32_t i = 0; i < kReplaySlotCount; ++i)
    w.i32(static_cast<int32_t>(replay_slot_status(store.slots[i], *store.edition)));
  return w.bytes;
}

inline void write_part(ByteWriter& w, const std::vector<uint8_t>& part) {
  w.i32(static_cast<int32_t>(part.size()));
  w.raw(part.data(), part.size());
}

inline void write_part(ByteWriter& w, const std::string& part) {
  write_part(w, std::vector<uint8_t>(part.begin(), part.end()));
}

inline std::vector<uint8_t> read_part(ByteReader& in) {
  int32_t n = 0;
  if (!in.i32(n) || n < 0 || static_cast<size_t>(n) > in.remaining()) return {};
  std::vector<uint8_t> part(in.data + in.pos, in.data + in.pos + n);
  in.pos += static_cast<size_t>(n);
  return part;
}

inline std::string read_text_part(ByteReader& in) {
  const std::vector<uint8_t> part = read_part(in);
  return std::string(part.begin(), part.end());
}

// What a run does at its first frame, once the platform has started; it hands
// back what the saves in play told, per kept file.
using Play = std::function<std::map<Kept, std::string>(GameState&)>;

// Changes every kept file and saves each as a scene would.
inline std::map<Kept, std::string> change_and_save_all(GameState& game) {
  std::map<Kept, std::string> told;
  for (const Kept kept : kKeptFiles) told[kept] = change_and_save(game, kept);
  return told;
}

// The real program in a bounded child, run by the player over a folder the
// player was given: it starts, reads its files, plays, runs two frames and
// ends, writing its files. Returns what the player was shown.
inline Seen run_the_game(const std::string& entry, const Play& play, std::string& child_stderr) {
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


}  // namespace kept_files_test
