// Started from a folder without the asset folder, every program says once
// where it looked and how to start the game where it belongs; a picture that
// is missing on its own still draws nothing without a word.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_output.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace {

namespace fs = std::filesystem;

std::string line_for(const fs::path& game) {
  return "kvorn: no asset folder " + (fs::canonical(game) / "Data").string() +
         "; scripts/play.sh starts the game from the right place\n";
}

fs::path program_path(const char* name) { return fs::path(KVORN_HEADLESS_BIN).parent_path() / name; }

// What stands at Data in the folder the game starts from.
enum class AtData { Nothing, AFile, AnEmptyFolder, ALinkToAFolder };

void put_at_data(AtData at, const fs::path& game) {
  const fs::path data = game / "Data";
  switch (at) {
    case AtData::Nothing:
      break;
    case AtData::AFile:
      ASSERT_TRUE(write_whole_file(data, {'x'}));
      break;
    case AtData::AnEmptyFolder:
      fs::create_directory(data);
      break;
    case AtData::ALinkToAFolder:
      fs::create_directory(game.parent_path() / "assets");
      fs::create_symlink(game.parent_path() / "assets", data);
      break;
  }
}

TEST(AssetFolderTest, EveryProgramSaysWhereItLookedWhenTheAssetFolderIsNotThere) {
  struct Place {
    const char* what;
    AtData at;
    bool said;
  };
  constexpr Place kPlaces[] = {
      {"no Data", AtData::Nothing, true},
      {"Data a file", AtData::AFile, true},
      {"Data an empty folder", AtData::AnEmptyFolder, false},
      {"Data a link to a folder", AtData::ALinkToAFolder, false},
  };
  // The window programs on a driver that shows nothing, asked to end (as a
  // desktop asks at log-out) once their start is logged; the headless one
  // for three frames of both editions.
  struct Program {
    const char* name;
    const char* options;
    bool window;
  };
  constexpr Program kPrograms[] = {
      {"kvorn", "", true},
      {"kvorn-base", "", true},
      {"kvorn-headless", " --frames 3", false},
      {"kvorn-headless", " --edition base --frames 3", false},
  };
  for (const Program& program : kPrograms) {
    ASSERT_TRUE(fs::exists(program_path(program.name))) << program.name << " is not built";
    for (const Place& place : kPlaces) {
      const std::string what = std::string(program.name) + program.options + ", " + place.what;
      TempWorkDir work;
      const fs::path runtime = work.path() / "runtime";
      const fs::path game = work.path() / "game";
      fs::create_directory(runtime);
      fs::create_directory(game);
      put_at_data(place.at, game);
      const std::string start = "'" + program_path(program.name).string() + "'" + program.options;
      std::string cmd = "cd '" + game.string() + "' && { ";
      if (program.window) {
        cmd += "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR='" +
               runtime.string() + "' " + start +
               " 2>&1 >/dev/null </dev/null & pid=$!; i=0; "
               "while [ ! -s Log.txt ] && kill -0 $pid 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; "
               "i=$((i+1)); done; kill -TERM $pid 2>/dev/null; wait $pid; echo \"exit $?\"; }";
      } else {
        cmd += start + " 2>&1 >/dev/null </dev/null; echo \"exit $?\"; }";
      }
      int status = 0;
      const std::string said = output_of(cmd, &status);
      ASSERT_NE(status, -1) << what;
      EXPECT_EQ(said, (place.said ? line_for(game) : "") + "exit 0\n") << what;
    }
  }
}

// The frames of a trace ("frame N scene S scene_frame F") that begin a run of
// the loader scene.
int loader_runs(const std::string& trace, int32_t loader_scene) {
  std::istringstream lines(trace);
  std::string line;
  int runs = 0;
  bool in_loader = false;
  const std::string loader = " scene " + std::to_string(loader_scene) + " ";
  while (std::getline(lines, line)) {
    const bool now = line.find(loader) != std::string::npos;
    if (now && !in_loader) ++runs;
    in_loader = now;
  }
  return runs;
}

TEST(AssetFolderTest, AWindowModeRestartDoesNotSayItAgain) {
  struct Edition {
    const char* option;
    int32_t loader_scene;
  };
  constexpr Edition kEditions[] = {{"", 14}, {" --edition base", 13}};
  for (const Edition& edition : kEditions) {
    TempWorkDir work;
    // Title: Up wraps to quit, Left to the options, Decide; options: Decide
    // toggles the window mode, Up to the exit item, Decide leaves and
    // restarts the platform, which runs the loader again.
    const std::string cmd = "cd '" + work.path().string() + "' && '" + program_path("kvorn-headless").string() + "'" +
                            edition.option +
                            " --frames 600 --trace --hold '441 Up' --hold '443 Left' --hold '445 Z' --hold '447 Z'"
                            " --hold '449 Up' --hold '451 Z' 2>said.txt </dev/null";
    int status = 0;
    const std::string trace = output_of(cmd, &status);
    ASSERT_TRUE(WIFEXITED(status)) << edition.option;
    EXPECT_EQ(WEXITSTATUS(status), 0) << edition.option;
    ASSERT_EQ(loader_runs(trace, edition.loader_scene), 2) << edition.option;
    std::vector<uint8_t> said;
    ASSERT_TRUE(read_whole_file("said.txt", said)) << edition.option;
    EXPECT_EQ(std::string(said.begin(), said.end()), line_for(work.path())) << edition.option;
  }
}

}  // namespace
