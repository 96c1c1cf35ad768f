// Work whose fault would be a hang or a memory peak, run in a forked child
// with an alarm and a cap on its address space, so that the fault fails the
// test with a message instead of stopping the suite or the machine. The
// child reports its own result and how far its resident memory rose.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

struct ChildLimits {
  unsigned seconds = 20;                        // an alarm ends the child after this long
  uint64_t address_budget = uint64_t{1} << 30;  // address space it may add to what it had
  // Writable private memory it may add (heaps and mappings, including what a
  // heap makes writable of the space it reserved earlier).
  uint64_t data_budget = uint64_t{1} << 30;
};

struct ChildOutcome {
  bool finished = false;     // the body returned; otherwise `how` says what ended it
  int result = -1;           // what the body returned
  int64_t growth_kb = 0;     // its highest resident memory over what it had when the body began
  std::string how;
};

// A field of /proc/self/status in kB ("VmRSS", "VmHWM", "VmSize"); -1 when absent.
inline int64_t StatusKb(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  int64_t kb = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
      kb = std::strtoll(line + n + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return kb;
}

// `prepare` runs in the child unbounded (starting what the body needs), then
// `body` under the limits. Neither may use the test's assertions: the child
// only reports back what `body` returns.
inline ChildOutcome RunBounded(const ChildLimits& limits, const std::function<void()>& prepare,
                               const std::function<int()>& body) {
  ChildOutcome outcome;
  int channel[2];
  if (pipe(channel) != 0) {
    outcome.how = "no pipe";
    return outcome;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
#if defined(__GLIBC__)
    // Threads share one heap: a heap of their own reserves 64 MB of address
    // space each, which would count against the budget.
    mallopt(M_ARENA_MAX, 1);
#endif
    // Nothing may leave the child but its report: an escaping exception
    // would carry on with the parent's tests in it.
    try {
      prepare();
    } catch (...) {
      _exit(5);
    }
    // The peak so far becomes the memory held now ("5"), so that what the
    // body adds shows whatever the preparation held for a moment.
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", refs);
      std::fclose(refs);
    }
#if defined(__GLIBC__)
    // Free space the parent's heaps kept is handed back, so that what the
    // body takes comes from the budget.
    malloc_trim(0);
#endif
    const int64_t rss_kb = StatusKb("VmRSS");
    // Heaps reserve address space ahead and make it writable as they grow:
    // the writable part has a cap of its own. (The kernel lets space turn
    // writable past that cap when the address space cap is also reached, so
    // a tight data budget wants a loose address budget.)
    const auto cap = [](decltype(RLIMIT_AS) resource, const char* field, uint64_t budget) {
      const rlim_t most = static_cast<rlim_t>(StatusKb(field)) * 1024 + budget;
      const rlimit limit{most, most};
      setrlimit(resource, &limit);
    };
    cap(RLIMIT_AS, "VmSize", limits.address_budget);
    cap(RLIMIT_DATA, "VmData", limits.data_budget);
    alarm(limits.seconds);
    int64_t report[2] = {0, 0};
    try {
      report[0] = body();
    } catch (...) {
      _exit(6);
    }
    report[1] = StatusKb("VmHWM") - rss_kb;
    if (write(channel[1], report, sizeof report) != static_cast<ssize_t>(sizeof report)) _exit(3);
    _exit(0);
  }
  close(channel[1]);
  int64_t report[2] = {0, 0};
  const ssize_t got = pid > 0 ? read(channel[0], report, sizeof report) : -1;
  close(channel[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  std::ostringstream how;
  if (pid < 0) {
    how << "no child";
  } else if (WIFSIGNALED(status)) {
    how << (WTERMSIG(status) == SIGALRM ? "still at work after " + std::to_string(limits.seconds) + " s"
                                        : "ended by signal " + std::to_string(WTERMSIG(status)));
  } else if (got != static_cast<ssize_t>(sizeof report)) {
    how << "exited with " << WEXITSTATUS(status) << " before reporting";
  } else {
    outcome.finished = true;
    outcome.result = static_cast<int>(report[0]);
    outcome.growth_kb = report[1];
  }
  outcome.how = how.str();
  return outcome;
}
