// At exit the game writes only what it changed: a file put in place while it
// runs is left as it is; and a write that fails on the way leaves the file as
// it was, with no temporary file behind.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <linux/capability.h>

#include <fstream>

#include "kept_files_support.h"

namespace {

using namespace kept_files_test;

// ---- Changed on disk while the game runs -----------------------------------------

// What the player puts at a kept file's name while the game runs, a file the
// game never changed, stays there after the game ends.
TEST(KeptFileWhileTheGameRunsTest, AFileTheGameDidNotChangeIsLeftAsTheLastOneToWriteItLeftIt) {
  replay_fixture::File never_saved;
  never_saved.marker = 0;
  const std::vector<uint8_t> empty_slot = replay_fixture::bytes_of(never_saved);
  const std::vector<uint8_t> valid_replay = valid_bytes_of(Kept::Replay);
  const std::vector<uint8_t> valid_settings = valid_bytes_of(Kept::Config);
  struct Row {
    const char* what;
    Kept kept;
    const std::vector<uint8_t>* at_the_start;  // nullptr: no file
    std::vector<uint8_t> put_in_meanwhile;
    // The game changed and saved the file in play before it was put there.
    bool saved_in_play_first = false;
  };
  const Row rows[] = {
      {"a replay copied into an empty slot without a file", Kept::Replay, nullptr, other_replay()},
      {"a replay copied over an empty slot's file", Kept::Replay, &empty_slot, other_replay()},
      {"a replay changed on disk", Kept::Replay, &valid_replay, other_replay()},
      {"config.dat changed on disk", Kept::Config, &valid_settings, changed_bytes_of(Kept::Config)},
      {"Score.dat put in place", Kept::Scores, nullptr, changed_bytes_of(Kept::Scores)},
      // Written by the game, then by someone else: the game's write is the
      // last it knows of, and nothing it holds differs from it.
      {"config.dat saved in play, then changed on disk", Kept::Config, &valid_settings, valid_settings, true},
      {"Score.dat saved in play, then changed on disk", Kept::Scores, nullptr, valid_bytes_of(Kept::Scores), true},
      {"a replay saved in play, then changed on disk", Kept::Replay, &valid_replay, valid_replay, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = path_of(row.kept);
    TempWorkDir dir;
    lay_out_files(false);
    if (row.at_the_start != nullptr) write_whole_file(path, *row.at_the_start);
    give_to_player(dir.path());
    std::string err;
    const Seen seen = run_the_game(
        path,
        [&](GameState& game) {
          std::map<Kept, std::string> told;
          if (row.saved_in_play_first) told[row.kept] = change_and_save(game, row.kept);
          write_whole_file(path, row.put_in_meanwhile);
          return told;
        },
        err);
    if (!seen.ran) continue;
    EXPECT_EQ(err, "");
    EXPECT_EQ(seen.told.at(row.kept), "");
    EXPECT_EQ(bytes_in(path), row.put_in_meanwhile);
    EXPECT_EQ(entry_at(TemporaryPath(path)), "nothing");
  }
}

// ---- A save that fails on the way -----------------------------------------------

enum class Fault {
  SizeLimitOneByteShort,  // RLIMIT_FSIZE one byte short of the new file: EFBIG part-way
  SizeLimitExactly,       // RLIMIT_FSIZE exactly the new file's size: nothing fails
  FullFileSystem,         // room for all but the last page of the new file
  LinkAtTheTemporaryName,
  PipeAtTheTemporaryName,
};

const char* words_for(Fault fault) {
  constexpr const char* kWords[] = {"a file-size limit one byte short", "a file-size limit of exactly the file",
                                    "a full file system", "a link at the temporary name",
                                    "a pipe at the temporary name"};
  return kWords[static_cast<int>(fault)];
}

constexpr size_t kPage = 4096;
constexpr const char* kFiller = "filler";

// A file system of its own over the working folder, in a mount namespace of
// the child's own: it goes with the child and nothing else ever sees it. Run
// by a player, a user namespace maps the player to itself for the mount.
bool enter_small_file_system() {
  const fs::path here = fs::current_path();
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (uid == 0) {
    if (unshare(CLONE_NEWNS) != 0) return false;
  } else {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    const auto put = [](const char* file, const std::string& text) {
      std::ofstream out(file);
      out << text;
      return static_cast<bool>(out.flush());
    };
    if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", std::to_string(uid) + " " +
                                                                             std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount("kvorn-test", here.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0) return false;
  return chdir(here.c_str()) == 0;
}

// The rights a user namespace gave the player, laid down again: its own
// files and folders, no more.
bool lay_down_namespace_rights() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  return syscall(SYS_capset, &header, data) == 0;
}

// Fills the file system but for `room` bytes, in whole pages.
void fill_but(size_t room) {
  const int fd = open(kFiller, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  static const std::vector<uint8_t> page(kPage, 0xAA);
  off_t size = 0;
  for (ssize_t n; (n = write(fd, page.data(), page.size())) > 0;) size += n;
  const off_t freed = static_cast<off_t>(room / kPage * kPage);
  if (ftruncate(fd, size > freed ? size - freed : 0) != 0) std::_Exit(9);
  close(fd);
}

TEST(KeptFileSavingTest, ASaveThatFailsOnTheWayLeavesTheFileAsItWasAndNoTemporaryFile) {
  struct Row {
    Kept kept;
    Fault fault;
    // The folder is not the player's but the file is: written in place.
    bool in_place;
    const char* reason;  // why the save fails; nullptr when it succeeds
    size_t start_size = 0;  // the valid file cut to this many bytes; 0 whole
  };
  constexpr const char* kTooLarge = "File too large";
  constexpr const char* kFull = "No space left on device";
  std::vector<Row> rows;
  for (const Kept kept : kKeptFiles) {
    rows.push_back({kept, Fault::SizeLimitOneByteShort, false, kTooLarge});
    rows.push_back({kept, Fault::SizeLimitExactly, false, nullptr});
    rows.push_back({kept, Fault::FullFileSystem, false, kFull});
    rows.push_back({kept, Fault::LinkAtTheTemporaryName, false, nullptr});
    rows.push_back({kept, Fault::PipeAtTheTemporaryName, false, nullptr});
    rows.push_back({kept, Fault::SizeLimitOneByteShort, true, kTooLarge});
    rows.push_back({kept, Fault::SizeLimitExactly, true, nullptr});
  }
  // A ranking of one page grows to nine: written in place, the room is made
  // before the first byte changes.
  rows.push_back({Kept::Scores, Fault::FullFileSystem, true, kFull, 4000});

  for (const Row& row : rows) {
    const std::string path = path_of(row.kept);
    SCOPED_TRACE(path + ", " + words_for(row.fault) + (row.in_place ? ", written in place" : ""));
    TempWorkDir dir;
    std::vector<uint8_t> start = valid_bytes_of(row.kept);
    if (row.start_size > 0) start.resize(row.start_size);
    const std::vector<uint8_t> saved = changed_bytes_of(row.kept);
    const fs::path link_target = fs::absolute("elsewhere") / "target.dat";
    const std::vector<uint8_t> target_bytes = {'k', 'e', 'e', 'p'};

    const ChildOutcome outcome = RunBounded(
        kChildLimits,
        [&] {
          const bool root = suite_is_root();
          if (row.fault == Fault::FullFileSystem && !enter_small_file_system()) std::_Exit(8);
          lay_out_files(true);
          write_whole_file(path, start);
          fs::create_directories(link_target.parent_path());
          write_whole_file(link_target, target_bytes);
          fs::last_write_time(link_target, fs::file_time_type{});
          write_whole_file(kFiller, {});
          // The start log is the player's to write in a folder that is not.
          write_whole_file("Log.txt", {});
          give_to_player(fs::current_path());
          if (row.in_place) {
            chmod(".", 0555);
            chmod(kReplayFolder, 0555);
          }
          if (root ? !become_player() : row.fault == Fault::FullFileSystem && !lay_down_namespace_rights())
            std::_Exit(7);
        },
        [&](std::FILE* report) {
          struct Hooks : FrameHooks {
            explicit Hooks(const Row& row, const fs::path& link_target)
                : row(row), link_target(link_target) {}
            void begin_frame(GameState& game, int64_t n) override {
              if (n != 0) return;
              // The platform has started: the fault comes while the game runs.
              const std::string tmp = TemporaryPath(path_of(row.kept));
              const size_t size = changed_bytes_of(row.kept).size();
              switch (row.fault) {
                case Fault::SizeLimitOneByteShort:
                case Fault::SizeLimitExactly: {
                  rlimit limit{};
                  getrlimit(RLIMIT_FSIZE, &limit);
                  limit.rlim_cur = row.fault == Fault::SizeLimitExactly ? size : size - 1;
                  setrlimit(RLIMIT_FSIZE, &limit);
                  break;
                }
                case Fault::FullFileSystem:
                  fill_but(row.in_place ? 0 : size - 1);
                  break;
                case Fault::LinkAtTheTemporaryName:
                  fs::create_symlink(link_target, tmp);
                  break;
                case Fault::PipeAtTheTemporaryName:
                  mkfifo(tmp.c_str(), 0644);
                  break;
              }
              told = change_and_save(game, row.kept);
            }
            void end_frame(GameState& game, int64_t n) override {
              if (n >= 1) game.quit_requested = true;
            }
            const Row& row;
            const fs::path& link_target;
            std::string told;
          } hooks(row, link_target);
          SelectBackend(Backend::Headless);
          headless::ClearKeys();
          const int result = run_program(kFullEdition, &hooks);
          rlimit limit{};
          getrlimit(RLIMIT_FSIZE, &limit);
          limit.rlim_cur = limit.rlim_max;
          setrlimit(RLIMIT_FSIZE, &limit);
          // What the game left, looked at from inside: a file system of the
          // child's own goes with it.
          ByteWriter out;
          write_part(out, hooks.told);
          std::vector<uint8_t> bytes;
          read_whole_file(path_of(row.kept), bytes);
          write_part(out, bytes);
          write_part(out, entry_at(TemporaryPath(path_of(row.kept))));
          bytes.clear();
          read_whole_file(link_target.string(), bytes);
          write_part(out, bytes);
          write_part(out, fs::last_write_time(link_target) == fs::file_time_type{} ? "untouched" : "written");
          std::fwrite(out.bytes.data(), 1, out.bytes.size(), report);
          return result == 0 ? 0 : 3;
        });
    ASSERT_TRUE(outcome.exited_cleanly()) << outcome.what_ended_it();
    ByteReader in{outcome.report.data(), outcome.report.size()};
    const std::string told = read_text_part(in);
    const std::vector<uint8_t> left = read_part(in);
    const std::string temporary = read_text_part(in);
    const std::vector<uint8_t> target_left = read_part(in);
    const std::string target_time = read_text_part(in);

    EXPECT_EQ(left, row.reason == nullptr ? saved : start) << "what the file holds";
    EXPECT_EQ(temporary, "nothing");
    EXPECT_EQ(target_left, target_bytes) << "written through a link";
    EXPECT_EQ(target_time, "untouched");
    EXPECT_EQ(told, row.reason == nullptr ? "" : notice_for(row.kept, row.reason));
    // The save in play failed, and the exit tried again.
    std::string said;
    if (row.reason != nullptr)
      for (int i = 0; i < 2; ++i) said += "kvorn: cannot write " + path + ": " + row.reason + "\n";
    EXPECT_EQ(outcome.stderr_text, said);
  }
}


}  // namespace
