// The window programs started where there is no display say so and end,
// instead of running unseen on a driver that draws nowhere.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/command_output.h"
#include "support/temp_dir.h"

namespace {

// A display number no X server serves here: its socket is absent.
std::string unserved_display() {
  for (int n = 97; n > 50; --n) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
  }
  return "";
}

TEST(NoDisplayTest, TheWindowProgramsSayWhichDisplayIsMissingAndEndWithoutWritingAFile) {
  const std::string unserved = unserved_display();
  ASSERT_FALSE(unserved.empty());
  struct Case {
    std::string display;  // empty: DISPLAY is not set either
    std::string wayland;  // WAYLAND_DISPLAY, likewise
    std::string said;
  };
  // No Wayland compositor serves this name in the runtime folder, made afresh.
  const std::string unserved_wayland = "wayland-kvorn-none";
  const Case kCases[] = {
      {"", "", "kvorn: no display to open the window on (DISPLAY is not set)\n"},
      {unserved, "", "kvorn: no display to open the window on (DISPLAY " + unserved + " cannot be reached)\n"},
      {"", unserved_wayland,
       "kvorn: no display to open the window on (WAYLAND_DISPLAY " + unserved_wayland + " cannot be reached)\n"},
      // Both set: DISPLAY is the one named.
      {unserved, unserved_wayland,
       "kvorn: no display to open the window on (DISPLAY " + unserved + " cannot be reached)\n"},
  };
  for (const char* edition : {"kvorn", "kvorn-base"}) {
    const std::filesystem::path program = std::filesystem::path(KVORN_HEADLESS_BIN).parent_path() / edition;
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " is not built";
    for (const Case& c : kCases) {
      TempWorkDir work;
      const std::filesystem::path runtime = work.path() / "runtime";
      std::filesystem::create_directory(runtime);
      std::filesystem::create_directory(work.path() / "game");
      // The child runs in the game's folder with only the case's display
      // variables and no video driver asked for; a program that ran on
      // regardless is ended.
      const std::string display = (c.display.empty() ? "" : " DISPLAY='" + c.display + "'") +
                                  (c.wayland.empty() ? "" : " WAYLAND_DISPLAY='" + c.wayland + "'");
      const std::string cmd = "cd '" + (work.path() / "game").string() +
                              "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR='" +
                              runtime.string() + "'" + display + " timeout 30 '" + program.string() +
                              "' 2>&1 >/dev/null </dev/null";
      int status = 0;
      const std::string said = output_of(cmd, &status);
      ASSERT_NE(status, -1);

      const std::string what =
          std::string(edition) + (c.display.empty() ? " without DISPLAY" : " on " + c.display) + " " + c.wayland;
      ASSERT_TRUE(WIFEXITED(status)) << what;
      EXPECT_EQ(WEXITSTATUS(status), 255) << what;
      EXPECT_EQ(said, c.said) << what;
      // No file of the game's (settings, scores, replays, log) was written.
      EXPECT_TRUE(std::filesystem::is_empty(work.path() / "game")) << what;
    }
  }
}

// A video driver the player chose is used as given, even one that shows
// nothing: the program starts (its start is in the log) and ends as asked,
// keeping its settings, with nothing said.
TEST(NoDisplayTest, AVideoDriverChosenIsUsedAsGivenEvenWithoutADisplay) {
  for (const char* edition : {"kvorn", "kvorn-base"}) {
    const std::filesystem::path program = std::filesystem::path(KVORN_HEADLESS_BIN).parent_path() / edition;
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " is not built";
    TempWorkDir work;
    const std::filesystem::path runtime = work.path() / "runtime";
    const std::filesystem::path game = work.path() / "game";
    std::filesystem::create_directory(runtime);
    std::filesystem::create_directory(game);
    // An asset folder, empty: no picture plays a part here, and the row reads
    // every word said on stderr.
    std::filesystem::create_directory(game / "Data");
    // Settings of the player's, which a run that changes nothing leaves as
    // they are.
    const std::string settings(143, '\x01');
    std::ofstream(game / "config.dat", std::ios::binary) << settings;
    // Asked to end (as a desktop asks at log-out) once its start is logged,
    // or once it has ended by itself; 30 s at most.
    const std::string cmd = "cd '" + game.string() +
                            "' && { env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                            "XDG_RUNTIME_DIR='" +
                            runtime.string() + "' '" + program.string() +
                            "' 2>&1 >/dev/null </dev/null & pid=$!; i=0; "
                            "while [ ! -s Log.txt ] && kill -0 $pid 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; "
                            "i=$((i+1)); done; kill -TERM $pid 2>/dev/null; wait $pid; echo \"exit $?\"; }";
    int status = 0;
    const std::string said = output_of(cmd, &status);
    ASSERT_NE(status, -1);

    EXPECT_EQ(said, "exit 0\n") << edition;
    std::ifstream log(game / "Log.txt");
    std::string first_line;
    std::getline(log, first_line);
    EXPECT_NE(first_line.find("kit start: SDL backend"), std::string::npos) << edition << ": " << first_line;
    std::ifstream kept(game / "config.dat", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), settings) << edition;
  }
}

}  // namespace
