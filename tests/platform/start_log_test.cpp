// The start log, Log.txt, is written like every other file: whatever stands
// at its name (a pipe, a link, a folder, a file the player may not read or
// may not write), the game starts at once, a link is replaced and never
// written through, and a file the player may not read or may not write stays
// as it is, its bytes, owner and mode, and the player is told why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/bounded_child.h"
#include "support/player_user.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLog = "Log.txt";
// What a headless start writes after its date and time ("2026-01-02 03:04:05").
constexpr const char* kLogLine = " kit start: headless backend, renderer software, offscreen 800x600\n";
constexpr size_t kDateAndTime = 19;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Put(const std::string& path, const std::string& text, mode_t mode = 0644) {
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) return false;
  }
  return chmod(path.c_str(), mode) == 0;
}

enum class After { ALog, AsItWas };

// A log of the player's own that the start may not replace.
struct KeptLog {
  const char* text;
  mode_t mode;
};

struct StartLogCase {
  const char* name;
  std::function<bool()> put;  // what stands at the name before the start
  After after;
  const char* told;  // why stderr says the log could not be written, if it does
  KeptLog kept{};    // the file left as it was, if one
};

TEST(StartLogTest, WhateverStandsAtItsNameTheGameStartsAndNothingIsWrittenThrough) {
  TempWorkDir dir;
  // Root may write any file: each start runs as the nobody user, who owns
  // the working folder and puts there what the row says.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string outside = (dir.path() / "outside.txt").string();
  // One the player may write: only the way it is reached must keep it.
  ASSERT_TRUE(Put(outside, "not the game's\n", 0666));
  constexpr KeptLog kReadOnly{"the player's own log, read-only\n", 0444};
  constexpr KeptLog kWriteOnly{"the player's own log, write-only\n", 0200};
  const auto kept = [](KeptLog log) { return [log] { return Put(kLog, log.text, log.mode); }; };
  const StartLogCase cases[] = {
      {"nothing", [] { return true; }, After::ALog, nullptr},
      {"an old log", [] { return Put(kLog, "old log\n"); }, After::ALog, nullptr},
      {"a named pipe with no reader", [] { return mkfifo(kLog, 0644) == 0; }, After::ALog, nullptr},
      {"a link to a file outside the folder", [&] { return symlink(outside.c_str(), kLog) == 0; }, After::ALog,
       nullptr},
      {"a folder", [] { return fs::create_directory(kLog); }, After::AsItWas, "Is a directory"},
      {"a read-only file", kept(kReadOnly), After::AsItWas, "Permission denied", kReadOnly},
      {"a write-only file", kept(kWriteOnly), After::AsItWas, "Permission denied", kWriteOnly},
  };
  for (const StartLogCase& c : cases) {
    fs::create_directory(dir.path() / "work");
    fs::current_path(dir.path() / "work");
    const ChildOutcome outcome = RunBounded(
        ChildLimits{},
        [&] {
          if (suite_is_root() && (chown(".", kPlayerWhenRoot, kPlayerWhenRoot) != 0 || !become_player())) _exit(5);
          if (!c.put()) _exit(6);
        },
        [](std::FILE*) {
          SelectBackend(Backend::Headless);
          const int started = StartPlatform();
          StopPlatform();
          return started;
        });
    EXPECT_TRUE(outcome.exited_cleanly()) << c.name << ": " << outcome.what_ended_it();
    const fs::file_status now = fs::symlink_status(kLog);
    if (c.after == After::ALog) {
      EXPECT_TRUE(fs::is_regular_file(now)) << c.name;
      const std::string log = fs::is_regular_file(now) ? Contents(kLog) : "";
      EXPECT_EQ(log.size(), kDateAndTime + std::string(kLogLine).size()) << c.name << ": " << log;
      EXPECT_EQ(log.substr(std::min(log.size(), kDateAndTime)), kLogLine) << c.name;
    } else if (fs::is_directory(now)) {
      EXPECT_TRUE(fs::is_empty(kLog)) << c.name;
    } else {
      std::vector<uint8_t> bytes;
      EXPECT_TRUE(read_lending_the_right(kLog, bytes)) << c.name;
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.kept.text) << c.name;
      EXPECT_EQ(now.permissions(), fs::perms(c.kept.mode)) << c.name;
      struct stat st {};
      EXPECT_EQ(lstat(kLog, &st), 0) << c.name;
      EXPECT_EQ(st.st_uid, suite_is_root() ? kPlayerWhenRoot : geteuid()) << c.name;
    }
    const std::string told = c.told != nullptr ? std::string("kvorn: cannot write Log.txt: ") + c.told + "\n" : "";
    EXPECT_NE(outcome.stderr_text.find(told), std::string::npos) << c.name << ": " << outcome.stderr_text;
    if (c.told == nullptr) {
      EXPECT_EQ(outcome.stderr_text.find("cannot write Log.txt"), std::string::npos)
          << c.name << ": " << outcome.stderr_text;
    }
    EXPECT_EQ(Contents(outside), "not the game's\n") << c.name;
    fs::current_path(dir.path());
    fs::remove_all(dir.path() / "work");
  }
}

}  // namespace
