#include "shell/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

// What the file in hand is, asked of the open descriptor itself: the entry
// cannot be swapped between the look and the read. Opening does not wait for
// a pipe's writer or take a terminal; a regular file reads the same either way.
int open_regular_file(const std::string& path, uint64_t& size) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

// Reads until the end of the file or until `limit` bytes are in; false on a
// read error.
bool read_at_most(int fd, size_t limit, std::vector<uint8_t>& out) {
  uint8_t buf[65536];
  while (out.size() < limit) {
    const ssize_t n = read(fd, buf, std::min(sizeof buf, limit - out.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return true;
}

FileRead read_regular_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, bool keep_head) {
  out.clear();
  uint64_t size = 0;
  const int fd = open_regular_file(path, size);
  if (fd < 0) return FileRead::Missing;
  // Its size when opened already tells; without a head to hand back it is
  // not read at all.
  if (!keep_head && size > max_bytes) {
    close(fd);
    return FileRead::TooLarge;
  }
  // The size is only a hint: the file may grow while it is read, and one
  // byte past the limit is all it takes to know.
  const size_t limit = max_bytes < std::numeric_limits<size_t>::max() ? max_bytes + 1 : max_bytes;
  out.reserve(static_cast<size_t>(std::min<uint64_t>(size + 1, limit)));
  const bool read_through = read_at_most(fd, limit, out);
  close(fd);
  if (!read_through) {
    // Bytes read in part must not stand for what the file holds.
    out.clear();
    return FileRead::Unreadable;
  }
  if (out.size() <= max_bytes) return FileRead::Read;
  if (keep_head) {
    out.resize(max_bytes);
  } else {
    out.clear();
  }
  return FileRead::TooLarge;
}

}  // namespace

FileRead read_file_up_to(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out) {
  return read_regular_file(path, max_bytes, out, false);
}

FileRead read_file_head(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out) {
  return read_regular_file(path, max_bytes, out, true);
}

bool read_whole_file(const std::string& path, std::vector<uint8_t>& out) {
  return read_file_up_to(path, std::numeric_limits<size_t>::max(), out) == FileRead::Read;
}

std::string temporary_path(const std::string& path) { return path + ".tmp"; }

void remove_stale_temporary(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(temporary_path(path), ec);
}

namespace {

// Makes the rename itself durable: until the folder is synced, a power cut
// may bring back the old name.
bool sync_folder_of(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::string folder = parent.empty() ? "." : parent.string();
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Runs one step of a write whatever came before, so that the file is always
// closed; the first step that fails names the error.
template <typename Step>
void run_write_step(int& error, Step step) {
  errno = 0;
  const bool ok = step();
  if (!ok && error == 0) error = errno != 0 ? errno : EIO;
}

// A file of its own at the temporary name: a link or a pipe left there is
// removed, never written through or waited on (one that appears again in
// between fails the write instead).
FILE* open_fresh_temporary(const std::string& tmp) {
  unlink(tmp.c_str());
  errno = 0;
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* const f = fdopen(fd, "wb");
  if (f == nullptr) {
    const int error = errno;
    close(fd);
    unlink(tmp.c_str());
    errno = error;
  }
  return f;
}

WriteResult write_failed(const std::string& path, int error) {
  std::fprintf(stderr, "kvorn: cannot write %s: %s\n", path.c_str(), std::strerror(error));
  return WriteResult{error};
}

}  // namespace

const char* WriteResult::reason() const { return std::strerror(error); }

WriteResult write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string tmp = temporary_path(path);
  int error = 0;
  FILE* f = nullptr;
  run_write_step(error, [&] { return (f = open_fresh_temporary(tmp)) != nullptr; });
  if (f == nullptr) return write_failed(path, error);
  run_write_step(error, [&] {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  });
  run_write_step(error, [&] { return std::fflush(f) == 0; });
  run_write_step(error, [&] { return fsync(fileno(f)) == 0; });
  run_write_step(error, [&] { return std::fclose(f) == 0; });
  if (error == 0) run_write_step(error, [&] { return std::rename(tmp.c_str(), path.c_str()) == 0; });
  if (error != 0) {
    std::remove(tmp.c_str());
    return write_failed(path, error);
  }
  // The file is in place; a folder that cannot be synced only loses durability.
  sync_folder_of(path);
  return {};
}
