// The game as a player runs it. Root reads and writes whatever it likes, which
// would hide what a player meets with files of another owner or a folder that
// is not theirs: a suite run as root (as CI runs it) hands the working folder
// to the nobody user and runs the game in a child that has become that user.
// Run by anyone else, the suite is the player already.
#pragma once

#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "support/whole_file.h"

inline constexpr uid_t kPlayerWhenRoot = 65534;  // nobody, and its group

inline bool suite_is_root() { return geteuid() == 0; }

// Hands the folder and all it holds to the player; links themselves, never
// what they lead to.
inline void give_to_player(const std::filesystem::path& folder) {
  if (!suite_is_root()) return;
  std::error_code ec;
  lchown(folder.c_str(), kPlayerWhenRoot, kPlayerWhenRoot);
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    lchown(it->path().c_str(), kPlayerWhenRoot, kPlayerWhenRoot);
}

// In a child: gives root up for the player. The process stays one whose own
// /proc files it may read, as a player's program is. False when it failed.
inline bool become_player() {
  if (!suite_is_root()) return true;
  if (setgroups(0, nullptr) != 0 || setgid(kPlayerWhenRoot) != 0 || setuid(kPlayerWhenRoot) != 0) return false;
  return prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) == 0;
}

// A file of another owner where the player may not read (mode 0600) or may
// read but not write (0444). Run by a player, the file stays the player's
// and only its mode denies: 0200 and 0444.
enum class Denied { Reading, Writing };
inline void deny_the_player(const std::filesystem::path& file, Denied denied) {
  if (suite_is_root()) {
    lchown(file.c_str(), 0, 0);
    chmod(file.c_str(), denied == Denied::Reading ? 0600 : 0444);
  } else {
    chmod(file.c_str(), denied == Denied::Reading ? 0200 : 0444);
  }
}

// The bytes of a file the player may not read, looked at by the suite: when
// the suite is the player, it lends itself the right for the look. False when
// there is no regular file to read.
inline bool read_lending_the_right(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
  struct stat st {};
  const bool lend = !suite_is_root() && stat(file.c_str(), &st) == 0 && (st.st_mode & S_IRUSR) == 0;
  if (lend) chmod(file.c_str(), (st.st_mode & 07777) | S_IRUSR);
  const bool read = read_whole_file(file.string(), bytes);
  if (lend) chmod(file.c_str(), st.st_mode & 07777);
  return read;
}
