// What a desktop does to a running game by signals: the terminal it was
// started from closed (SIGHUP), a log-out (SIGTERM), Ctrl+C (SIGINT) and a
// launcher gone that read its standard error (a write to that pipe raises
// SIGPIPE). None of them may lose what the player changed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/file_io.h"
#include "support/spawned_program.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace {

constexpr uint8_t kChangedMusicVolume = 204;  // one step (51) down from 255
// Past the loader (93 frames): the logo skipped, the options entered from
// the title and the music volume lowered one step (see the display test).
constexpr const char* kChangeTheMusicVolume =
    "94 Space\n96 Down\n98 Right\n100 Right\n102 Z\n104 Down\n106 Down\n108 Left\n";

// A working folder with an empty Data folder (no picture or sound is needed
// here) and the script.
std::vector<std::string> GameIn(const std::filesystem::path& folder, const std::string& script,
                                std::vector<std::string> more) {
  std::filesystem::create_directory(folder / "Data");
  std::ofstream(folder / "play.keys") << script;
  std::vector<std::string> argv{KVORN_HEADLESS_BIN, "--workdir", folder.string(), "--input",
                                (folder / "play.keys").string()};
  argv.insert(argv.end(), more.begin(), more.end());
  return argv;
}

TEST(DesktopSignalsTest, EachSignalThatEndsTheGameWritesThePendingChangeAndEndsNormally) {
  for (const int signal_number : {SIGHUP, SIGTERM, SIGINT}) {
    TempFolder folder;
    SpawnedProgram game({GameIn(folder.path(), kChangeTheMusicVolume, {"--dump", "120"}), {}, {}, false, false});
    ASSERT_TRUE(game.WaitForOutput("\"at_frame\":120,", 60)) << strsignal(signal_number) << ": " << game.err();
    kill(game.pid(), signal_number);
    const int status = game.Wait(30);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << strsignal(signal_number) << ": " << describe_status(status);
    EXPECT_EQ(game.err(), "") << strsignal(signal_number);
    std::vector<uint8_t> config;
    ASSERT_TRUE(read_whole_file((folder.path() / "config.dat").string(), config)) << strsignal(signal_number);
    ASSERT_EQ(config.size(), 143u) << strsignal(signal_number);
    EXPECT_EQ(config[1], kChangedMusicVolume) << strsignal(signal_number);
  }
}

// The settings are saved as the options are left (X at frame 112); the save
// fails, since a folder stands where its temporary file goes, which the game
// says on the notice and in a line on standard error, a pipe nobody reads
// any more. The game plays on: the notice pressed away (Z at 130), the title
// comes (and is there to dump its state at frame 200); the save is tried
// again when the game ends, which it does normally.
TEST(DesktopSignalsTest, ALineToAStandardErrorNobodyReadsNeverEndsTheGame) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path() / TemporaryPath("config.dat") / "keep");
  const std::string script = std::string(kChangeTheMusicVolume) + "112 X\n130 Z\n";
  SpawnedProgram game({GameIn(folder.path(), script, {"--dump", "200", "--frames", "210"}), {}, {}, false, true});
  const int status = game.Wait(60);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe_status(status);
  EXPECT_NE(game.out().find("\"at_frame\":200,\"state\":{\"edition\":\"full\",\"scene\":1,"), std::string::npos)
      << game.out().substr(0, 200);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "config.dat"));
}

}  // namespace
