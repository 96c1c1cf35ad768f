// A make for the loading workers that never ends, as one behind a file
// system that stalls a read, and a look at whether a thread is waiting: what
// a test needs to have a frame wait for the workers when something comes.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

// Set once the make has begun: a worker is then held in it for good.
inline std::atomic<bool> g_stalled_make_began{false};

inline std::shared_ptr<void> NeverEnds(const std::string&, uint32_t) {
  g_stalled_make_began = true;
  for (;;) pause();
}

// Whether the thread is blocked on a futex, as a frame waiting for the
// worker is; seen a few times in a row, since the wait wakes now and then to
// look for a signal.
inline bool WaitsOnAFutex(pid_t thread) {
  for (int seen = 0; seen < 3; ++seen) {
    std::ifstream syscall_file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    if (!(syscall_file >> number) || number != SYS_futex) return false;
    usleep(2000);
  }
  return true;
}
