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

bool read_whole_file(const std::string& path, std::vector<uint8_t>& out) {
  return read_file_head(path, std::numeric_limits<size_t>::max(), out);
}

bool read_file_head(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, uint64_t* file_size) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  uint8_t buf[65536];
  while (out.size() < max_bytes) {
    const size_t n = std::fread(buf, 1, std::min(sizeof buf, max_bytes - out.size()), f);
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  if (file_size != nullptr) {
    // Only a regular file knows its size without being read to its end.
    struct stat st {};
    const bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    *file_size = regular ? static_cast<uint64_t>(st.st_size) : out.size();
  }
  std::fclose(f);
  return true;
}

FileRead read_file_up_to(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > max_bytes) return FileRead::TooLarge;
  return read_whole_file(path, out) ? FileRead::Read : FileRead::Missing;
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
  run_write_step(error, [&] { return (f = std::fopen(tmp.c_str(), "wb")) != nullptr; });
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
