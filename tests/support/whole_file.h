// What a file holds, whole, for tests that look at what the game wrote, and
// the files tests lay down for the game to find.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/file_access.h"

// False when there is no regular file to read.
inline bool read_whole_file(const std::string& path, std::vector<uint8_t>& out) {
  return ReadFileUpTo(path, std::numeric_limits<size_t>::max(), out) == FileRead::Read;
}

// Lays `bytes` down as a plain file, not through the game's own writer, so
// that a fixture never rests on what is being tested; false when it could not.
inline bool write_whole_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
