// What a file holds, whole, for tests that look at what the game wrote.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/file_access.h"

// False when there is no regular file to read.
inline bool read_whole_file(const std::string& path, std::vector<uint8_t>& out) {
  return ReadFileUpTo(path, std::numeric_limits<size_t>::max(), out) == FileRead::Read;
}
