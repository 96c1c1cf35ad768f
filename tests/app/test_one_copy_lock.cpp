// The one-copy lock: a second copy of the game, started while one runs, says
// why it stops; nothing else at the lock's name keeps the player from playing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/command_output.h"
#include "support/player_user.h"
#include "support/spawned_program.h"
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

// What stands at the one-copy lock's name when the game starts, and what the
// game makes of it: only another copy of the player's own refuses the start;
// whatever else keeps the lock from being taken is said in one line with its
// reason, and the game plays on. Run as the player (nobody when the suite is
// root), in a runtime folder of the player's.
enum class AtTheLock {
  Nothing,
  FolderGone,        // XDG_RUNTIME_DIR names a folder that is no more
  FolderReadOnly,    // the runtime folder is 0555
  AFolder,           // a folder at the lock's name
  ADanglingLink,     // a link to where nothing is
  ALinkToAFile,      // a link to a file of the player's
  OthersMayWrite,    // a file others may write, held by its owner: root's when the suite is root
  ReadOnlyAndHeld,   // a file the player may not write, held by its owner
  AnotherCopy,       // the player's own lock file, held by another copy
};

struct LockCase {
  const char* what;
  AtTheLock at;
  int exit_status;
  // What follows "kvorn: " on stderr; "" for nothing said.
  std::string said;
};

TEST(OneCopyLockTest, OnlyAnotherCopyOfThePlayersRefusesTheStartAndEveryOtherLockProblemIsSaidWithItsReason) {
  const std::string program = std::filesystem::path(KVORN_HEADLESS_BIN).string();
  const std::string play_on = "; playing on without it\n";
  const std::string others_write = suite_is_root() ? "it belongs to another user" : "other users may write it";
  const LockCase cases[] = {
      {"nothing there", AtTheLock::Nothing, 0, ""},
      {"the runtime folder is gone", AtTheLock::FolderGone, 0,
       "cannot take the one-copy lock RUNTIME/gone/kvorn.lock (No such file or directory)" + play_on},
      {"the runtime folder may not be written", AtTheLock::FolderReadOnly, 0,
       "cannot take the one-copy lock RUNTIME/kvorn.lock (Permission denied)" + play_on},
      {"a folder at its name", AtTheLock::AFolder, 0,
       "cannot take the one-copy lock RUNTIME/kvorn.lock (Is a directory)" + play_on},
      {"a dangling link at its name", AtTheLock::ADanglingLink, 0,
       "cannot take the one-copy lock RUNTIME/kvorn.lock (Too many levels of symbolic links)" + play_on},
      {"a link to a file at its name", AtTheLock::ALinkToAFile, 0,
       "cannot take the one-copy lock RUNTIME/kvorn.lock (Too many levels of symbolic links)" + play_on},
      {"a file others may write, locked", AtTheLock::OthersMayWrite, 0,
       "cannot take the one-copy lock RUNTIME/kvorn.lock (" + others_write + ")" + play_on},
      {"a file the player may not write, locked", AtTheLock::ReadOnlyAndHeld, 0,
       "cannot take the one-copy lock RUNTIME/kvorn.lock (Permission denied)" + play_on},
      {"another copy of the player's", AtTheLock::AnotherCopy, 255, "the game is already running\n"},
  };
  for (const LockCase& c : cases) {
    TempWorkDir dir;
    const std::filesystem::path runtime = dir.path() / "runtime";
    const std::filesystem::path game = dir.path() / "game";
    std::filesystem::create_directories(runtime);
    std::filesystem::create_directories(game / "Data");
    const std::filesystem::path lock = runtime / "kvorn.lock";
    const std::filesystem::path target = runtime / "target";
    int held = -1;
    give_to_player(dir.path());
    switch (c.at) {
      case AtTheLock::Nothing:
      case AtTheLock::FolderGone:
        break;
      case AtTheLock::FolderReadOnly:
        chmod(runtime.c_str(), 0555);
        break;
      case AtTheLock::AFolder:
        std::filesystem::create_directory(lock);
        break;
      case AtTheLock::ADanglingLink:
        std::filesystem::create_symlink(target, lock);
        break;
      case AtTheLock::ALinkToAFile:
        std::ofstream(target) << "the player's";
        give_to_player(target);
        std::filesystem::create_symlink(target, lock);
        break;
      case AtTheLock::OthersMayWrite:
      case AtTheLock::ReadOnlyAndHeld:
      case AtTheLock::AnotherCopy:
        held = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0) << c.what;
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0) << c.what;
        if (c.at == AtTheLock::OthersMayWrite) fchmod(held, 0666);
        if (c.at == AtTheLock::ReadOnlyAndHeld) fchmod(held, suite_is_root() ? 0644 : 0444);
        // Root's own file stands for another user's; the player's lock file is the player's.
        if (c.at == AtTheLock::AnotherCopy) give_to_player(lock);
        break;
    }
    const std::string runtime_env =
        c.at == AtTheLock::FolderGone ? (runtime / "gone").string() : runtime.string();
    SpawnedProgram run({{program, "--window", "--workdir", game.string(), "--frames", "2"},
                        {"XDG_RUNTIME_DIR=" + runtime_env, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
                        {},
                        true,
                        false});
    ASSERT_TRUE(run.started()) << c.what;
    const int status = run.Wait(60);
    if (held >= 0) close(held);
    std::string expected = c.said.empty() ? "" : "kvorn: " + c.said;
    const size_t at = expected.find("RUNTIME");
    if (at != std::string::npos) expected.replace(at, 7, runtime.string());
    EXPECT_EQ(run.err(), expected) << c.what;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit_status) << c.what << ": " << describe_status(status);
    // Nothing is made through a link, and nothing replaces what was there.
    struct stat st {};
    switch (c.at) {
      case AtTheLock::Nothing:
        ASSERT_EQ(lstat(lock.c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << c.what;
        EXPECT_EQ(st.st_uid, suite_is_root() ? kPlayerWhenRoot : geteuid()) << c.what;
        break;
      case AtTheLock::FolderGone:
        EXPECT_FALSE(std::filesystem::exists(runtime / "gone")) << c.what;
        break;
      case AtTheLock::FolderReadOnly:
        EXPECT_FALSE(std::filesystem::exists(lock)) << c.what;
        break;
      case AtTheLock::AFolder:
        EXPECT_TRUE(std::filesystem::is_directory(lock)) << c.what;
        break;
      case AtTheLock::ADanglingLink:
        EXPECT_TRUE(std::filesystem::is_symlink(lock)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(target)) << c.what;
        break;
      case AtTheLock::ALinkToAFile:
        EXPECT_TRUE(std::filesystem::is_symlink(lock)) << c.what;
        EXPECT_EQ(std::filesystem::file_size(target), 12u) << c.what;
        break;
      default:
        ASSERT_EQ(lstat(lock.c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
        break;
    }
    // The game's files are written as on any other end: none of them
    // changed, so none is made.
    EXPECT_FALSE(std::filesystem::exists(game / "config.dat")) << c.what;
    chmod(runtime.c_str(), 0755);
  }
}

// Without a runtime folder the lock lies in /tmp, named for the player, made
// by the game as the player's own; a second copy there is refused as in the
// runtime folder.
TEST(OneCopyLockTest, WithoutARuntimeFolderTheLockIsThePlayersOwnFileInTmp) {
  TempWorkDir dir;
  const std::filesystem::path game = dir.path() / "game";
  std::filesystem::create_directories(game / "Data");
  give_to_player(dir.path());
  const uid_t player = suite_is_root() ? kPlayerWhenRoot : geteuid();
  const std::filesystem::path lock = "/tmp/kvorn-" + std::to_string(player) + ".lock";
  const std::string program = std::filesystem::path(KVORN_HEADLESS_BIN).string();
  const SpawnOptions options{{program, "--window", "--workdir", game.string(), "--frames", "2"},
                             {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
                             {"XDG_RUNTIME_DIR"},
                             true,
                             false};
  {
    SpawnedProgram alone(options);
    const int status = alone.Wait(60);
    EXPECT_EQ(alone.err(), "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe_status(status);
  }
  struct stat st {};
  ASSERT_EQ(lstat(lock.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_uid, player);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  const int held = open(lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  SpawnedProgram second(options);
  const int status = second.Wait(60);
  close(held);
  EXPECT_EQ(second.err(), "kvorn: the game is already running\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << describe_status(status);
}

}  // namespace
