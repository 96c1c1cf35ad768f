// How much this process has read from files: shows that a reader stops early
// without measuring time.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>

// Bytes read through system calls so far, as the kernel counts them; -1 where
// the count is not available.
inline int64_t bytes_read_by_process() {
  std::FILE* f = std::fopen("/proc/self/io", "r");
  if (f == nullptr) return -1;
  int64_t bytes = -1;
  char line[128];
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "rchar: %" SCNd64, &bytes) == 1) break;
  std::fclose(f);
  return bytes;
}
