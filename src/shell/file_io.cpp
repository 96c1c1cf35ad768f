/*
 * Reads kept files, putting the errno of one that exists but would not read into `held`, and
 * writes them atomically, refusing any held file and keeping the bytes written as `known`.
 */
#include "shell/file_io.h"

#include <cstdio>
#include <cstring>
#include <utility>

FileRead read_kept_file(const std::string& path, size_t max_bytes, bool head, std::vector<uint8_t>& out,
                        int& held) {
  int error = 0;
  const FileRead read =
      head ? ReadFileHead(path, max_bytes, out, &error) : ReadFileUpTo(path, max_bytes, out, &error);
  // Any result but Unreadable clears `held`, so a missing or oversized file never blocks a later
  // write.
  held = read == FileRead::Unreadable ? error : 0;
  if (held != 0) std::fprintf(stderr, "kvorn: cannot read %s: %s\n", path.c_str(), std::strerror(held));
  return read;
}

WriteResult write_kept_file(KeptFile& kept, const std::string& path, std::vector<uint8_t> bytes) {
  if (kept.held != 0) return WriteResult{kept.held};
  const WriteResult result = WriteFileAtomically(path, bytes);
  if (result.ok()) kept.known = std::move(bytes);
  return result;
}
