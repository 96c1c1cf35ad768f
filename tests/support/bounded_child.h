// Work whose fault would be a hang or a memory peak runs in a forked child
// with an alarm and caps on the memory it may add, so that the fault fails
// the test with what ended the child instead of stopping the suite or the
// machine. The child hands back what its work returned, what it wrote to its
// report, what it printed on stderr and how far its resident memory rose.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

struct ChildLimits {
  unsigned seconds = 20;                        // an alarm ends the child after this long
  uint64_t address_budget = uint64_t{1} << 30;  // address space it may add to what it had
  // Writable private memory it may add (heaps and mappings, including what a
  // heap makes writable of the space it reserved earlier).
  uint64_t data_budget = uint64_t{1} << 30;
};

struct ChildOutcome {
  bool finished = false;        // the work returned; otherwise what_ended_it() says why
  int result = -1;              // what the work returned
  int64_t growth_kb = 0;        // its highest resident memory over what it had when the work began
  std::vector<uint8_t> report;  // what the work wrote to its report
  std::string stderr_text;      // what the child printed on stderr
  std::string how;              // what ended a child that did not finish

  bool exited_cleanly() const { return finished && result == 0; }
  std::string what_ended_it() const {
    const std::string said = stderr_text.empty() ? "" : "; stderr: " + stderr_text;
    if (!finished) return how + said;
    return "returned " + std::to_string(result) + said;
  }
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

namespace bounded_child_detail {

inline std::vector<uint8_t> read_back(std::FILE* f) {
  std::vector<uint8_t> bytes;
  std::rewind(f);
  uint8_t buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

// Nothing may leave the child but through _exit: an escaping exception would
// carry on with the parent's tests in it.
template <typename Step>
void or_exit(int code, const Step& step) {
  try {
    step();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "threw %s\n", e.what());
    std::fflush(nullptr);
    _exit(code);
  } catch (...) {
    std::fprintf(stderr, "threw something\n");
    std::fflush(nullptr);
    _exit(code);
  }
}

}  // namespace bounded_child_detail

// `prepare` runs in the child unbounded (starting what the work needs), then
// `work` under the limits. Neither may use the test's assertions: the child
// only hands back what `work` returns and writes to its report.
inline ChildOutcome RunBounded(const ChildLimits& limits, const std::function<void()>& prepare,
                               const std::function<int(std::FILE* report)>& work) {
  using bounded_child_detail::or_exit;
  ChildOutcome outcome;
  std::FILE* const report = std::tmpfile();
  std::FILE* const err = std::tmpfile();
  int channel[2];
  if (report == nullptr || err == nullptr || pipe(channel) != 0) {
    outcome.how = "no room to start a child";
    return outcome;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
    dup2(fileno(err), STDERR_FILENO);
#if defined(__GLIBC__)
    // Threads share one heap: a heap of their own reserves 64 MB of address
    // space each, which would count against the budget.
    mallopt(M_ARENA_MAX, 1);
#endif
    or_exit(5, prepare);
#if defined(__GLIBC__)
    // Free space the parent's heaps kept is handed back, so that what the
    // work takes comes from the budget.
    malloc_trim(0);
#endif
    // The peak so far becomes the memory held now ("5"), so that what the
    // work adds shows whatever the preparation (or the memory just handed
    // back) held for a moment.
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", refs);
      std::fclose(refs);
    }
    // The peak as reset, where the kernel has not yet counted all that was
    // handed back: growth is measured from there.
    const int64_t rss_kb = std::max(StatusKb("VmRSS"), StatusKb("VmHWM"));
    // Caps relative to what the child spans already (under the address
    // sanitizer that is terabytes of shadow). Heaps reserve address space
    // ahead and make it writable as they grow: the writable part has a cap of
    // its own. (The kernel lets space turn writable past that cap when the
    // address space cap is also reached, so a tight data budget wants a loose
    // address budget.)
    const auto cap = [](decltype(RLIMIT_AS) resource, const char* field, uint64_t budget) {
      const rlim_t most = static_cast<rlim_t>(StatusKb(field)) * 1024 + budget;
      const rlimit limit{most, most};
      setrlimit(resource, &limit);
    };
    cap(RLIMIT_AS, "VmSize", limits.address_budget);
    cap(RLIMIT_DATA, "VmData", limits.data_budget);
    alarm(limits.seconds);
    int64_t result[2] = {0, 0};
    or_exit(6, [&] { result[0] = work(report); });
    result[1] = StatusKb("VmHWM") - rss_kb;
    std::fflush(nullptr);
    if (write(channel[1], result, sizeof result) != static_cast<ssize_t>(sizeof result)) _exit(3);
    _exit(0);
  }
  close(channel[1]);
  int64_t result[2] = {0, 0};
  const ssize_t got = pid > 0 ? read(channel[0], result, sizeof result) : -1;
  close(channel[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (pid < 0) {
    outcome.how = "no child";
  } else if (WIFSIGNALED(status)) {
    outcome.how = WTERMSIG(status) == SIGALRM ? "still at work after " + std::to_string(limits.seconds) + " s (a hang)"
                                              : std::string("killed by ") + strsignal(WTERMSIG(status));
  } else if (got != static_cast<ssize_t>(sizeof result)) {
    outcome.how = "exited with " + std::to_string(WEXITSTATUS(status)) + " before reporting";
  } else {
    outcome.finished = true;
    outcome.result = static_cast<int>(result[0]);
    outcome.growth_kb = result[1];
  }
  outcome.report = bounded_child_detail::read_back(report);
  const std::vector<uint8_t> text = bounded_child_detail::read_back(err);
  outcome.stderr_text.assign(text.begin(), text.end());
  return outcome;
}

inline ChildOutcome RunBounded(const ChildLimits& limits, const std::function<int(std::FILE* report)>& work) {
  return RunBounded(limits, [] {}, work);
}
