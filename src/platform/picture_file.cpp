#include "platform/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform_internal {

bool ReadPictureFile(const std::string& path, std::vector<uint8_t>* bytes) {
  // Not waiting to open: a pipe under a picture's name would wait for a
  // writer forever.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // The size of what was opened, not of the name: a file swapped meanwhile
  // is still read only up to the cap.
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<uint64_t>(st.st_size) <= kMostPictureFileBytes;
  if (ok) {
    bytes->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes->size()) {
      const ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // A file that shrank meanwhile is short of its data: read as damaged.
    ok = got == bytes->size();
  }
  close(fd);
  return ok;
}

}  // namespace platform_internal
