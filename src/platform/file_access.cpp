#include "platform/file_access.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

// Opening does not wait for a pipe's writer or take a terminal; a regular
// file reads the same either way.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// What a read grows by when the file turns out longer than its size said
// (a file of /proc says 0).
constexpr size_t kReadStep = 65536;

// The name leads to no file at all: nothing there can be lost by writing one.
bool NothingThere(int error) { return error == ENOENT || error == ENOTDIR; }

// Closes the file however the read ends, a failed allocation included.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
};

FileRead Unreadable(int error, int* error_out) {
  if (error_out != nullptr) *error_out = error != 0 ? error : EIO;
  return FileRead::Unreadable;
}

// Reads until the end of the file or until `limit` bytes are in, straight
// into `out`; the errno of a failed read, else 0.
int ReadAtMost(int fd, size_t limit, size_t first_guess, std::vector<uint8_t>& out) {
  out.resize(std::min(first_guess, limit));
  size_t got = 0;
  while (true) {
    if (got == out.size()) {
      if (got >= limit) break;
      out.resize(std::min(limit, got + std::max(got, kReadStep)));
    }
    const ssize_t n = read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return 0;
}

FileRead ReadRegularFile(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, bool keep_head,
                         int* error) {
  out.clear();
  if (error != nullptr) *error = 0;
  // What the file in hand is, asked of the open descriptor itself: the entry
  // cannot be swapped between the look and the read.
  const OpenFile file{open(path.c_str(), kReadFlags)};
  if (file.fd < 0) {
    if (NothingThere(errno)) return FileRead::Missing;
    return Unreadable(errno, error);
  }
  struct stat st {};
  if (fstat(file.fd, &st) != 0) return Unreadable(errno, error);
  if (!S_ISREG(st.st_mode)) return FileRead::Missing;
  const auto size = static_cast<uint64_t>(st.st_size);
  // Its size when opened already tells; without a head to hand back it is
  // not read at all.
  if (!keep_head && size > max_bytes) return FileRead::TooLarge;
  // The size is only a hint: the file may grow while it is read, and one
  // byte past the limit is all it takes to know.
  const size_t limit = max_bytes < std::numeric_limits<size_t>::max() ? max_bytes + 1 : max_bytes;
  const size_t guess = static_cast<size_t>(std::min<uint64_t>(size + 1, limit));
  if (const int failed = ReadAtMost(file.fd, limit, guess, out); failed != 0) {
    // Bytes read in part must not stand for what the file holds.
    out.clear();
    out.shrink_to_fit();
    return Unreadable(failed, error);
  }
  if (out.size() <= max_bytes) return FileRead::Read;
  if (keep_head) {
    out.resize(max_bytes);
  } else {
    out.clear();
    out.shrink_to_fit();
  }
  return FileRead::TooLarge;
}

// Makes the rename itself durable: until the folder is synced, a power cut
// may bring back the old name.
void SyncFolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::string folder = parent.empty() ? "." : parent.string();
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // a folder that cannot be synced only loses durability
  close(fd);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file the player may not read or may not write belongs to someone else's
// choice: a rename would replace it all the same, since it needs no
// permission on the file. 0 when it may be replaced (also when nothing, a
// link, a pipe or a device stands there: those are replaced, never written
// through).
int RefusedReplacement(const std::string& path) {
  if (!IsRegularFile(path)) return 0;
  if (faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0) return 0;
  return errno != 0 ? errno : EACCES;
}

// Every byte, whatever a single write takes; the errno of a failed write.
int WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Syncs and closes; the errno of the first step that failed, else `error`.
int SyncAndClose(int fd, int error) {
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// A file of its own at the temporary name: whatever was left there (a link,
// a pipe, a file of a killed run) is removed, never written through or
// waited on, and one that appears again in between fails the write. A folder
// there cannot be removed and fails it at once ("Is a directory").
int OpenFreshTemporary(const std::string& tmp) {
  if (unlink(tmp.c_str()) != 0 && errno != ENOENT) return -1;
  return open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}

// Room for `size` bytes in the file before any of its bytes change: a
// file-size limit or a full disk then fails the write at once, not part-way.
// A file system that cannot set room aside is written all the same.
int MakeRoom(int fd, size_t size) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) return EFBIG;
  if (size == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
  return errno == EOPNOTSUPP || errno == ENOSYS ? 0 : errno;
}

// Where the folder is not the player's but the file is, the file itself is
// all there is to write. Not crash-proof; but the room is made first, so a
// size limit or a full disk leaves the file as it was.
int WriteInPlace(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return SyncAndClose(fd, EACCES);
  if (const int room = MakeRoom(fd, bytes.size()); room != 0) return SyncAndClose(fd, room);
  int error = WriteAll(fd, bytes);
  if (error == 0 && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
  return SyncAndClose(fd, error);
}

WriteResult WriteFailed(const std::string& path, int error) {
  std::fprintf(stderr, "kvorn: cannot write %s: %s\n", path.c_str(), std::strerror(error));
  return WriteResult{error};
}

}  // namespace

FileRead ReadFileUpTo(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, int* error) {
  return ReadRegularFile(path, max_bytes, out, false, error);
}

FileRead ReadFileHead(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, int* error) {
  return ReadRegularFile(path, max_bytes, out, true, error);
}

const char* WriteResult::reason() const { return std::strerror(error); }

std::string TemporaryPath(const std::string& path) { return path + ".tmp"; }

void RemoveStaleTemporary(const std::string& path) { unlink(TemporaryPath(path).c_str()); }

WriteResult WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (const int refused = RefusedReplacement(path); refused != 0) return WriteFailed(path, refused);
  const std::string tmp = TemporaryPath(path);
  const int fd = OpenFreshTemporary(tmp);
  if (fd < 0) {
    const int error = errno;
    if ((error == EACCES || error == EPERM) && IsRegularFile(path)) {
      const int in_place = WriteInPlace(path, bytes);
      return in_place == 0 ? WriteResult{} : WriteFailed(path, in_place);
    }
    return WriteFailed(path, error);
  }
  int error = SyncAndClose(fd, WriteAll(fd, bytes));
  if (error == 0 && std::rename(tmp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(tmp.c_str());
    return WriteFailed(path, error);
  }
  SyncFolderOf(path);
  return {};
}
