// The game under an address-space limit (ulimit -v), as a shared machine or a
// careful player sets one: within 400 MB a whole session plays, draws and
// saves exactly as without a limit; below what the game needs it says so in
// one line and ends before it writes anything. Not in the address
// sanitizer's build: its shadow memory alone is terabytes of address space.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/sanitizers.h"
#include "support/screenshot_session.h"
#include "support/spawned_program.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

#if !KVORN_UNDER_A_SANITIZERS_MEMORY_MAP
namespace {

// What the game says it needs: 320 MiB, in the kB that ulimit -v counts.
constexpr uint64_t kNeedKb = 320 * 1024;

// The whole folder after the run: every file with its bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    std::vector<uint8_t> bytes;
    read_whole_file(entry.path().string(), bytes);
    files.emplace_back(entry.path().lexically_relative(folder).string(), bytes);
  }
  std::sort(files.begin(), files.end());
  return files;
}

void LinkTheAssets(const std::filesystem::path& folder) {
  for (const char* assets : {"Data", "Data2", "Data3"})
    std::filesystem::create_directory_symlink(stand_in_assets() / assets, folder / assets);
}

// A versus match of two CPU sides from the loader to its end (frame 4275),
// its replay saved from the result scene (save it: yes, slot 0, the name
// entry ended at once), then the versus menu's character select: loading,
// matches, drawing, the save dialog and a file written in play.
TEST(AddressSpaceTest, WithinFourHundredMegabytesAWholeSessionPlaysDrawsAndSavesAsWithoutALimit) {
  ASSERT_FALSE(stand_in_assets().empty());
  const uint64_t limits_kb[] = {0, 400000};
  std::string dumps[2];
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files[2];
  TempFolder work;
  // Side by side: the same session with and without the limit.
  std::unique_ptr<SpawnedProgram> games[2];
  for (int i = 0; i < 2; ++i) {
    const std::filesystem::path folder = work.path() / std::to_string(i);
    std::filesystem::create_directory(folder);
    LinkTheAssets(folder);
    std::ofstream(folder / "save.keys") << "4500 Z\n4540 Z\n4580 Z\n4620 Z\n4660 Z\n";
    games[i] = std::make_unique<SpawnedProgram>(
        SpawnOptions{{KVORN_HEADLESS_BIN, "--workdir", folder.string(), "--versus", "0,3", "--cpu", "0:1,0", "--cpu",
                      "1:6,3", "--frames", "4800", "--input", (folder / "save.keys").string(), "--dump", "599",
                      "--dump", "4799", "--screenshot", "599:shot599.png", "--screenshot", "4799:shot4799.png"},
                     {},
                     {},
                     false,
                     false,
                     limits_kb[i]});
  }
  for (int i = 0; i < 2; ++i) {
    const int status = games[i]->Wait(240);
    const std::string row = i == 0 ? "unlimited" : std::to_string(limits_kb[i]) + " kB";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << row << ": " << describe_status(status);
    EXPECT_EQ(games[i]->err(), "") << row;
    dumps[i] = games[i]->out();
    files[i] = FilesIn(work.path() / std::to_string(i));
  }
  EXPECT_NE(dumps[0].find("{\"at_frame\":599,\"state\":{\"edition\":\"full\",\"scene\":4,"), std::string::npos)
      << dumps[0].substr(0, 200);
  EXPECT_NE(dumps[0].find("{\"at_frame\":4799,\"state\":{\"edition\":\"full\",\"scene\":2,"), std::string::npos);
  EXPECT_EQ(dumps[1], dumps[0]);
  // The replay saved in play, the screenshots and the start log: the same
  // files, byte for byte but the log's time.
  std::vector<std::string> names[2];
  for (int i = 0; i < 2; ++i)
    for (const auto& [name, bytes] : files[i]) names[i].push_back(name);
  EXPECT_EQ(names[0], (std::vector<std::string>{"Log.txt", "Replay/replay00.dat", "save.keys", "shot4799.png",
                                                "shot599.png"}));
  EXPECT_EQ(names[1], names[0]);
  for (size_t f = 0; f < files[0].size() && f < files[1].size(); ++f) {
    if (files[0][f].first == "Log.txt") continue;
    EXPECT_TRUE(files[1][f].second == files[0][f].second) << files[0][f].first << " differs under the limit";
  }
}

// Below the need, at once, before the game object reads or the kit writes a
// file; from exactly the need on, the game starts.
TEST(AddressSpaceTest, BelowWhatTheGameNeedsItSaysSoAndWritesNothing) {
  struct Case {
    uint64_t limit_kb;
    int exit_status;
    std::string said;
  };
  const Case cases[] = {
      {200000, 255, "kvorn: the game needs 320 MiB of address space; the limit (ulimit -v) is 195 MiB\n"},
      {300000, 255, "kvorn: the game needs 320 MiB of address space; the limit (ulimit -v) is 292 MiB\n"},
      {kNeedKb - 1, 255, "kvorn: the game needs 320 MiB of address space; the limit (ulimit -v) is 319 MiB\n"},
      {kNeedKb, 0, ""},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    LinkTheAssets(folder.path());
    SpawnedProgram game({{KVORN_HEADLESS_BIN, "--workdir", folder.path().string(), "--frames", "200"},
                         {},
                         {},
                         false,
                         false,
                         c.limit_kb});
    const int status = game.Wait(120);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit_status)
        << c.limit_kb << " kB: " << describe_status(status) << "; " << game.err();
    EXPECT_EQ(game.err(), c.said) << c.limit_kb << " kB";
    const auto files = FilesIn(folder.path());
    if (c.exit_status != 0) {
      EXPECT_TRUE(files.empty()) << c.limit_kb << " kB: " << files.front().first;
    }
  }
}

}  // namespace
#endif
