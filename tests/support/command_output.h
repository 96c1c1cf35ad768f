// What a shell command printed on its standard output, for tests that run the
// game's programs as the player would.
#pragma once

#include <array>
#include <cstdio>
#include <string>

// Everything the command printed; `status` gets what pclose gave back (-1 when
// the command could not be started).
inline std::string output_of(const std::string& cmd, int* status) {
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return "";
  }
  std::string said;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) said.append(buf.data(), n);
  *status = pclose(pipe);
  return said;
}
