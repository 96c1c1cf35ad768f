// What stands at the name of a kept file need not be a file the player can
// use: a link to a device, a pipe, a folder, a file far larger than any the
// game writes, a file of another owner the player may not read or may not
// write. None of them may hang the game or make it grow without end, none is
// changed by being read, and the game then shows what it shows without the
// file; it writes only what it changed, never a file it could not read.
#include "kept_files_support.h"

namespace {

using namespace kept_files_test;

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

}  // namespace
