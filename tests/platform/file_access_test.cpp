// The bounded reader alone: what it makes of whatever stands at a name, how
// much it reads, and the reason it hands back for a file that will not read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "support/bounded_child.h"
#include "support/bytes_read.h"
#include "support/player_user.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

// Every fsync of this program, by what the descriptor names when it is
// synced: a file renamed afterwards still shows the name it had then.
namespace {
std::vector<std::string>* g_synced = nullptr;
// While set, called after each unlink of this program: what another program
// might put at a name between its removal and what follows it.
void (*g_after_unlink)(const char* path) = nullptr;
// The next g_reads_before_interrupting reads go through; the
// g_interrupted_reads after them fail, as reads that a signal interrupted
// before they read anything.
std::atomic<int> g_reads_before_interrupting{0};
std::atomic<int> g_interrupted_reads{0};
}  // namespace
// The platform tests are linked with the kit's read() calls wrapped.
extern "C" ssize_t __real_read(int fd, void* buffer, size_t count);
extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
  if (g_interrupted_reads > 0 && g_reads_before_interrupting-- <= 0) {
    --g_interrupted_reads;
    errno = EINTR;
    return -1;
  }
  return __real_read(fd, buffer, count);
}
extern "C" int unlink(const char* path) {
  const int result = static_cast<int>(syscall(SYS_unlinkat, AT_FDCWD, path, 0));
  if (g_after_unlink != nullptr) g_after_unlink(path);
  return result;
}
extern "C" int fsync(int fd) {
  if (g_synced != nullptr) {
    char name[PATH_MAX + 1] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), name, PATH_MAX);
    g_synced->push_back(n > 0 ? std::filesystem::path(std::string(name, static_cast<size_t>(n))).filename().string()
                              : "?");
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

namespace fs = std::filesystem;

constexpr ChildLimits kChildLimits{60, uint64_t{512} << 20, uint64_t{512} << 20};

// A regular file whose reading fails: the process's own memory, read from
// address 0, which is never mapped.
constexpr const char* kUnreadableFile = "/proc/self/mem";
// A regular file whose size says 0 while its reading goes on.
constexpr const char* kLongerThanItsSize = "/proc/self/maps";

// What the child hands back: the reading's result, its reason, the bytes the
// process read from files meanwhile and the bytes handed back.
struct Reading {
  int64_t got = -1;
  int64_t error = -1;
  int64_t read = -1;
  std::vector<uint8_t> bytes;
};

TEST(FileAccessReaderTest, ReadsOnlyRegularFilesAndNeverMoreThanOneBytePastTheLimit) {
  constexpr size_t kLimit = 16;
  // Reading /proc/self/io to count is itself counted: room for that.
  constexpr int64_t kCountersOwnReading = 512;
  enum class What {
    Nothing,
    File,
    LinkToFile,
    DanglingLink,
    LinkToDevZero,
    Pipe,
    Folder,
    ProcMaps,
    ProcMem,
    NotReadable,
    FileForTheFolder
  };
  struct Row {
    const char* what;
    What at_the_name;
    size_t file_size;  // of the file, or the one linked to
    bool head;         // ReadFileHead, else ReadFileUpTo
    FileRead want;
    int want_error;      // handed back for an unreadable file, else 0
    size_t want_bytes;   // the file's first bytes handed back
    size_t most_read;    // bytes the reading may take from the file
  };
  const Row rows[] = {
      {"nothing there", What::Nothing, 0, false, FileRead::Missing, 0, 0, 0},
      {"an empty file", What::File, 0, false, FileRead::Read, 0, 0, 0},
      {"a file one byte short of the limit", What::File, kLimit - 1, false, FileRead::Read, 0, kLimit - 1,
       kLimit - 1},
      {"a file at the limit", What::File, kLimit, false, FileRead::Read, 0, kLimit, kLimit},
      {"a file at the limit, head", What::File, kLimit, true, FileRead::Read, 0, kLimit, kLimit},
      // Its size says enough: it is not read at all.
      {"a file one byte over", What::File, kLimit + 1, false, FileRead::TooLarge, 0, 0, 0},
      {"a file one byte over, head", What::File, kLimit + 1, true, FileRead::TooLarge, 0, kLimit, kLimit + 1},
      {"a file of 1 MiB, head", What::File, size_t{1} << 20, true, FileRead::TooLarge, 0, kLimit, kLimit + 1},
      {"a link to a file at the limit", What::LinkToFile, kLimit, false, FileRead::Read, 0, kLimit, kLimit},
      {"a link to nothing", What::DanglingLink, 0, false, FileRead::Missing, 0, 0, 0},
      {"a link to /dev/zero", What::LinkToDevZero, 0, false, FileRead::Missing, 0, 0, 0},
      {"a link to /dev/zero, head", What::LinkToDevZero, 0, true, FileRead::Missing, 0, 0, 0},
      {"a pipe", What::Pipe, 0, false, FileRead::Missing, 0, 0, 0},
      {"a pipe, head", What::Pipe, 0, true, FileRead::Missing, 0, 0, 0},
      {"a folder", What::Folder, 0, false, FileRead::Missing, 0, 0, 0},
      // A name that leads nowhere: a file stands where a folder on the way
      // should be.
      {"a file where a folder on the way should be", What::FileForTheFolder, 0, false, FileRead::Missing, 0, 0,
       0},
      // A regular file whose size says 0 but whose reading goes on: only what
      // arrives counts.
      {"a file longer than its size says", What::ProcMaps, 0, false, FileRead::TooLarge, 0, 0, kLimit + 1},
      {"a file longer than its size says, head", What::ProcMaps, 0, true, FileRead::TooLarge, 0, kLimit,
       kLimit + 1},
      // A regular file whose first read fails: nothing of it is handed back.
      {"a file that will not read", What::ProcMem, 0, false, FileRead::Unreadable, EIO, 0, 0},
      {"a file that will not read, head", What::ProcMem, 0, true, FileRead::Unreadable, EIO, 0, 0},
      // There, but not the player's to read: never taken for a missing file.
      {"a file the player may not read", What::NotReadable, kLimit, false, FileRead::Unreadable, EACCES, 0, 0},
      {"a file the player may not read, head", What::NotReadable, kLimit, true, FileRead::Unreadable, EACCES, 0,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempWorkDir dir;
    std::vector<uint8_t> content(row.file_size);
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i % 251 + 1);
    const std::string path = row.at_the_name == What::FileForTheFolder ? "plain.dat/kept.dat" : "kept.dat";
    const char* const name = path.c_str();
    switch (row.at_the_name) {
      case What::Nothing:
        break;
      case What::File:
      case What::NotReadable:
        write_whole_file(name, content);
        break;
      case What::LinkToFile:
        write_whole_file("target.dat", content);
        fs::create_symlink(fs::absolute("target.dat"), name);
        break;
      case What::DanglingLink:
        fs::create_symlink(fs::absolute("gone.dat"), name);
        break;
      case What::LinkToDevZero:
        fs::create_symlink("/dev/zero", name);
        break;
      case What::Pipe:
        ASSERT_EQ(mkfifo(name, 0644), 0);
        break;
      case What::Folder:
        fs::create_directory(name);
        break;
      case What::FileForTheFolder:
        write_whole_file("plain.dat", content);
        break;
      case What::ProcMaps:
        ASSERT_TRUE(fs::exists(kLongerThanItsSize));
        fs::create_symlink(kLongerThanItsSize, name);
        break;
      case What::ProcMem:
        ASSERT_TRUE(fs::exists(kUnreadableFile));
        fs::create_symlink(kUnreadableFile, name);
        break;
    }
    give_to_player(dir.path());
    if (row.at_the_name == What::NotReadable) deny_the_player(name, Denied::Reading);
    const ChildOutcome outcome = RunBounded(
        kChildLimits, [] { if (!become_player()) std::_Exit(7); },
        [&](std::FILE* report) {
          std::vector<uint8_t> bytes{0xEE};  // what was there before must go
          int error = -1;
          const int64_t before = bytes_read_by_process();
          const FileRead got =
              row.head ? ReadFileHead(name, kLimit, bytes, &error) : ReadFileUpTo(name, kLimit, bytes, &error);
          const int64_t read = before >= 0 ? bytes_read_by_process() - before : -1;
          const int64_t head[3] = {static_cast<int64_t>(got), error, read};
          std::fwrite(head, sizeof head, 1, report);
          std::fwrite(bytes.data(), 1, bytes.size(), report);
          return 0;
        });
    ASSERT_TRUE(outcome.exited_cleanly()) << outcome.what_ended_it();
    ASSERT_GE(outcome.report.size(), 3 * sizeof(int64_t));
    Reading r;
    std::memcpy(&r.got, outcome.report.data(), sizeof r.got);
    std::memcpy(&r.error, outcome.report.data() + 8, sizeof r.error);
    std::memcpy(&r.read, outcome.report.data() + 16, sizeof r.read);
    r.bytes.assign(outcome.report.begin() + 24, outcome.report.end());
    EXPECT_EQ(r.got, static_cast<int64_t>(row.want));
    EXPECT_EQ(r.error, row.want_error);
    EXPECT_EQ(r.bytes.size(), row.want_bytes);
    if (row.at_the_name != What::ProcMaps && row.at_the_name != What::ProcMem) {
      const auto end = content.begin() + static_cast<std::ptrdiff_t>(row.want_bytes);
      EXPECT_EQ(r.bytes, std::vector<uint8_t>(content.begin(), end));
    }
    ASSERT_GE(r.read, 0) << "the process's reading is not counted";
    EXPECT_GE(r.read, static_cast<int64_t>(row.most_read)) << "bytes read";
    EXPECT_LE(r.read, static_cast<int64_t>(row.most_read) + kCountersOwnReading) << "bytes read";
    // Looked at, nothing that stands there is changed or taken away.
    struct stat st {};
    if (row.at_the_name == What::Pipe) {
      EXPECT_TRUE(lstat(name, &st) == 0 && S_ISFIFO(st.st_mode));
    }
    if (row.at_the_name == What::Folder) {
      EXPECT_TRUE(lstat(name, &st) == 0 && S_ISDIR(st.st_mode));
    }
  }
}

// A read that a signal interrupts before it has read anything is made again:
// the whole file comes back, byte for byte, whichever of the reads it was and
// however often it happens in a row.
TEST(FileAccessReaderTest, AReadInterruptedByASignalIsMadeAgain) {
  struct Row {
    const char* what;
    bool head;           // ReadFileHead, else ReadFileUpTo
    int reads_before;    // the reads that go through first
    int interrupted;     // the reads interrupted after them
  };
  // The first read asks for the whole file and one byte more; the second
  // finds the end.
  const Row rows[] = {
      {"the first read", false, 0, 1},
      {"the first read, head", true, 0, 1},
      {"the first read, three times running", false, 0, 3},
      {"the read that finds the end", false, 1, 1},
  };
  constexpr size_t kFileBytes = 100000;
  TempWorkDir dir;
  std::vector<uint8_t> content(kFileBytes);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7 % 253);
  ASSERT_TRUE(write_whole_file("kept.dat", content));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<uint8_t> bytes;
    int error = -1;
    g_reads_before_interrupting = row.reads_before;
    g_interrupted_reads = row.interrupted;
    const FileRead got = row.head ? ReadFileHead("kept.dat", kFileBytes, bytes, &error)
                                  : ReadFileUpTo("kept.dat", kFileBytes, bytes, &error);
    const int left = g_interrupted_reads.exchange(0);
    EXPECT_EQ(left, 0) << "reads that were to be interrupted were not made";
    EXPECT_EQ(got, FileRead::Read);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(bytes, content);
  }
}

// The temporary file is the writer's own: a file, a hard link or a link that
// appears at its name between the removal of what was there and the making
// of the new one fails the write and is never written through.
TEST(FileAccessWriterTest, WhatAppearsAtTheTemporaryNameMeanwhileIsNeverWrittenThrough) {
  enum class Appears { HardLink, Link };
  for (const Appears appears : {Appears::HardLink, Appears::Link}) {
    SCOPED_TRACE(appears == Appears::HardLink ? "a hard link to another file" : "a link to another file");
    TempWorkDir dir;
    write_whole_file("kept.dat", {'o', 'l', 'd'});
    write_whole_file("victim.dat", {'v', 'i', 'c', 't', 'i', 'm'});
    static Appears s_appears;
    s_appears = appears;
    g_after_unlink = [](const char* path) {
      if (std::string(path) != "kept.dat.tmp") return;
      if (s_appears == Appears::HardLink)
        link("victim.dat", path);
      else
        symlink(fs::absolute("victim.dat").c_str(), path);
    };
    const WriteResult result = WriteFileAtomically("kept.dat", {'n', 'e', 'w'});
    g_after_unlink = nullptr;
    EXPECT_EQ(result.error, EEXIST);
    std::ifstream victim("victim.dat");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "victim");
    std::ifstream kept("kept.dat");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
  }
}

// A file of the player's that the player may write but not read, or read but
// not write, was made so by the player: the write is refused with the
// permission error, and the file is left as it was, its bytes, owner and mode.
TEST(FileAccessWriterTest, AFileThePlayerMayNotReadOrMayNotWriteIsLeftAsItWas) {
  struct Row {
    const char* what;
    mode_t mode;
  };
  const Row rows[] = {{"may write but not read", 0200}, {"may read but not write", 0444}};
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempWorkDir dir;
    ASSERT_TRUE(write_whole_file("kept.dat", old));
    give_to_player(dir.path());
    ASSERT_EQ(chmod("kept.dat", row.mode), 0);
    const ChildOutcome outcome = RunBounded(
        kChildLimits, [] { if (!become_player()) std::_Exit(7); },
        [](std::FILE*) { return WriteFileAtomically("kept.dat", {'n', 'e', 'w'}).error; });
    ASSERT_TRUE(outcome.finished) << outcome.what_ended_it();
    EXPECT_EQ(outcome.result, EACCES);
    EXPECT_EQ(outcome.stderr_text, "kvorn: cannot write kept.dat: Permission denied\n");
    struct stat st {};
    ASSERT_EQ(lstat("kept.dat", &st), 0);
    EXPECT_EQ(st.st_uid, suite_is_root() ? kPlayerWhenRoot : geteuid());
    EXPECT_EQ(st.st_mode & 07777, row.mode);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_lending_the_right("kept.dat", bytes));
    EXPECT_EQ(bytes, old);
  }
}

// A file is in place only once its bytes are on the disk: the new file is
// synced under its temporary name before the rename, and the folder after
// it, so that a power cut brings back the old file or the new one. Written in
// place, the file itself is synced.
TEST(FileAccessWriterTest, SyncsTheNewFileBeforeItsRenameAndTheFolderAfter) {
  struct Row {
    const char* what;
    bool folder_the_players;
    std::vector<std::string> synced;
  };
  const Row rows[] = {
      {"through a temporary file", true, {"kept.dat.tmp", "work"}},
      {"in place, in a folder that is not the player's", false, {"kept.dat"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempWorkDir dir;
    fs::create_directory("work");
    write_whole_file("work/kept.dat", {'o', 'l', 'd'});
    give_to_player(dir.path());
    if (!row.folder_the_players) chmod("work", 0555);
    const ChildOutcome outcome = RunBounded(
        kChildLimits, [] { if (!become_player()) std::_Exit(7); },
        [&](std::FILE* report) {
          std::vector<std::string> synced;
          g_synced = &synced;
          const WriteResult result = WriteFileAtomically("work/kept.dat", {'n', 'e', 'w'});
          g_synced = nullptr;
          for (const std::string& name : synced) std::fprintf(report, "%s\n", name.c_str());
          return result.error;
        });
    chmod("work", 0755);
    ASSERT_TRUE(outcome.exited_cleanly()) << outcome.what_ended_it();
    std::string expected;
    for (const std::string& name : row.synced) expected += name + "\n";
    EXPECT_EQ(std::string(outcome.report.begin(), outcome.report.end()), expected);
    std::ifstream in("work/kept.dat");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  }
}

}  // namespace
