// A second copy of the game, started while one runs, says why it stops.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/command_output.h"
#include "support/temp_dir.h"

namespace {

TEST(SecondCopyTest, ExitsWith255AndSaysTheGameIsAlreadyRunning) {
  TempWorkDir dir;
  for (const char* edition : {"kvorn", "kvorn-base"}) {
    const std::filesystem::path program = std::filesystem::path(KVORN_HEADLESS_BIN).parent_path() / edition;
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " is not built";
    // The running copy: it holds the lock in the runtime folder.
    const std::string lock = (dir.path() / "kvorn.lock").string();
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);

    const std::string cmd = "XDG_RUNTIME_DIR='" + dir.path().string() + "' SDL_VIDEODRIVER=dummy '" +
                            program.string() + "' 2>&1 </dev/null";
    int status = 0;
    const std::string out = output_of(cmd, &status);
    close(fd);
    ASSERT_NE(status, -1) << edition;

    ASSERT_TRUE(WIFEXITED(status)) << edition;
    EXPECT_EQ(WEXITSTATUS(status), 255) << edition;
    EXPECT_EQ(out, "kvorn: the game is already running\n") << edition;
    // A copy that never started writes none of the game's files.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "config.dat")) << edition;
  }
}

}  // namespace
