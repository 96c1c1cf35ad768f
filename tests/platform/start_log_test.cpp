// The start log, Log.txt, is written like every other file: whatever stands
// at its name (a pipe, a link, a folder, a file the player may not write),
// the game starts at once, a link is replaced and never written through, and
// a file the player may not write stays as it is.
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
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLog = "Log.txt";
// What a headless start writes after its date and time ("2026-01-02 03:04:05").
constexpr const char* kLogLine = " kit start: headless backend, renderer software, offscreen 800x600\n";
constexpr size_t kDateAndTime = 19;
constexpr uid_t kNobody = 65534;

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

struct StartLogCase {
  const char* name;
  std::function<bool()> put;  // what stands at the name before the start
  After after;
  bool told;  // stderr says the log could not be written
};

TEST(StartLogTest, WhateverStandsAtItsNameTheGameStartsAndNothingIsWrittenThrough) {
  TempWorkDir dir;
  // Root may write any file: each start runs as the nobody user, who owns
  // the working folder and puts there what the row says.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string outside = (dir.path() / "outside.txt").string();
  // One the player may write: only the way it is reached must keep it.
  ASSERT_TRUE(Put(outside, "not the game's\n", 0666));
  constexpr const char* kReadOnlyLog = "the player's own log, read-only\n";
  const StartLogCase cases[] = {
      {"nothing", [] { return true; }, After::ALog, false},
      {"an old log", [] { return Put(kLog, "old log\n"); }, After::ALog, false},
      {"a named pipe with no reader", [] { return mkfifo(kLog, 0644) == 0; }, After::ALog, false},
      {"a link to a file outside the folder", [&] { return symlink(outside.c_str(), kLog) == 0; }, After::ALog, false},
      {"a folder", [] { return fs::create_directory(kLog); }, After::AsItWas, true},
      {"a read-only file", [&] { return Put(kLog, kReadOnlyLog, 0444); }, After::AsItWas, true},
  };
  for (const StartLogCase& c : cases) {
    fs::create_directory(dir.path() / "work");
    fs::current_path(dir.path() / "work");
    const ChildOutcome outcome = RunBounded(
        ChildLimits{},
        [&] {
          if (geteuid() == 0 && (chown(".", kNobody, kNobody) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(5);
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
      EXPECT_EQ(Contents(kLog), kReadOnlyLog) << c.name;
      EXPECT_EQ(now.permissions(), fs::perms(0444)) << c.name;
    }
    EXPECT_EQ(outcome.stderr_text.find("cannot write Log.txt") != std::string::npos, c.told)
        << c.name << ": " << outcome.stderr_text;
    EXPECT_EQ(Contents(outside), "not the game's\n") << c.name;
    fs::current_path(dir.path());
    fs::remove_all(dir.path() / "work");
  }
}

}  // namespace
