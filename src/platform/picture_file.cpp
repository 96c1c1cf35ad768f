#include "platform/picture_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace platform_internal {

namespace {

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool ReadPictureFile(const std::string& path, std::vector<uint8_t>* bytes) {
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) return false;
  // The size of what was opened, not of the name: a file swapped meanwhile
  // is still read only up to the cap.
  struct stat st {};
  if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<uint64_t>(st.st_size) > kMostPictureFileBytes) {
    return false;
  }
  bytes->resize(static_cast<size_t>(st.st_size));
  // A file that shrank meanwhile is short of its data: read as damaged.
  return std::fread(bytes->data(), 1, bytes->size(), file.get()) == bytes->size();
}

}  // namespace platform_internal
