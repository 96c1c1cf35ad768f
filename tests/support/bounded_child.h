// Work that may hang or grow without end when something is wrong runs in a
// forked child under an alarm and, where the address space can be capped, a
// memory cap: the fault then fails the test with what ended the child instead
// of stopping the suite or the machine.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KVORN_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVORN_TEST_ADDRESS_SANITIZER 1
#endif
#endif

// The exit code of a child whose work threw (out of memory, for one).
constexpr int kChildThrew = 125;

struct ChildOutcome {
  int exit_code = -1;  // when the child exited
  int signal = 0;      // when a signal ended it
  std::vector<uint8_t> report;  // what the child wrote to its report
  std::string stderr_text;      // what it printed on stderr
  bool exited_cleanly() const { return signal == 0 && exit_code == 0; }
  std::string what_ended_it() const {
    if (signal == SIGALRM) return "ran out of time (a hang)";
    if (signal != 0) return std::string("killed by ") + strsignal(signal) + "; stderr: " + stderr_text;
    if (exit_code == kChildThrew) return "ended by an exception; stderr: " + stderr_text;
    return "exit code " + std::to_string(exit_code) + "; stderr: " + stderr_text;
  }
};

namespace bounded_child_detail {

inline std::vector<uint8_t> read_back(std::FILE* f) {
  std::vector<uint8_t> bytes;
  std::rewind(f);
  uint8_t buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

// The address space the process already spans: the cap is set above it.
inline uint64_t address_space_now() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long pages = 0;
  const int n = std::fscanf(f, "%lu", &pages);
  std::fclose(f);
  return n == 1 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace bounded_child_detail

// Runs work(report) in a child: it may write what the parent should check to
// `report` and returns the child's exit code. The child is ended after
// `seconds`, and may map at most `extra_bytes` more than the parent spans
// (not under the address sanitizer, whose shadow memory spans terabytes: there
// only the alarm bounds it).
template <typename Work>
ChildOutcome run_bounded_child(unsigned seconds, uint64_t extra_bytes, const Work& work) {
  ChildOutcome outcome;
  std::FILE* const report = std::tmpfile();
  std::FILE* const err = std::tmpfile();
  if (report == nullptr || err == nullptr) return outcome;
  std::fflush(nullptr);
  const uint64_t spanned = bounded_child_detail::address_space_now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(err), STDERR_FILENO);
#ifndef KVORN_TEST_ADDRESS_SANITIZER
    if (spanned > 0) {
      const rlimit cap{spanned + extra_bytes, spanned + extra_bytes};
      setrlimit(RLIMIT_AS, &cap);
    }
#else
    static_cast<void>(spanned);
    static_cast<void>(extra_bytes);
#endif
    alarm(seconds);
    // Nothing may leave the child but through _exit: an exception that went
    // on up would run the rest of the test program a second time.
    int code = kChildThrew;
    try {
      code = work(report);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "threw %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "threw something\n");
    }
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  }
  outcome.report = bounded_child_detail::read_back(report);
  const std::vector<uint8_t> text = bounded_child_detail::read_back(err);
  outcome.stderr_text.assign(text.begin(), text.end());
  return outcome;
}
