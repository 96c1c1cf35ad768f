// One of the game's programs started by a test as a desktop would start it:
// in a child with the environment the row gives, as the player (see
// player_user.h), its standard output read as it comes and its standard error
// kept, or handed a pipe nobody reads. The child starts with the signals'
// default actions, whatever the test process set for itself: a row about
// what a signal does must not pass because the test ignored it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/player_user.h"

struct SpawnOptions {
  std::vector<std::string> argv;
  std::vector<std::string> set_env;    // "NAME=value"
  std::vector<std::string> unset_env;  // "NAME"
  bool as_player = false;
  // Standard error is a pipe whose reader has gone, as when the launcher that
  // read it has closed.
  bool stderr_unread = false;
  // An address-space limit in kB, as `ulimit -v` sets it; 0 for none.
  uint64_t address_limit_kb = 0;
};

class SpawnedProgram {
 public:
  explicit SpawnedProgram(const SpawnOptions& options) {
    int out[2];
    err_ = std::tmpfile();
    int unread[2] = {-1, -1};
    if (err_ == nullptr || pipe(out) != 0 || (options.stderr_unread && pipe(unread) != 0)) return;
    if (options.stderr_unread) close(unread[0]);
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      dup2(out[1], STDOUT_FILENO);
      dup2(options.stderr_unread ? unread[1] : fileno(err_), STDERR_FILENO);
      const int null_in = open("/dev/null", O_RDONLY);
      dup2(null_in, STDIN_FILENO);
      for (const std::string& name : options.unset_env) unsetenv(name.c_str());
      for (const std::string& pair : options.set_env) putenv(const_cast<char*>(pair.c_str()));
      if (options.as_player && !become_player()) _exit(120);
      if (options.address_limit_kb != 0) {
        const rlimit limit{options.address_limit_kb * 1024, options.address_limit_kb * 1024};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(122);
      }
      std::vector<char*> args;
      for (const std::string& a : options.argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(121);
    }
    close(out[1]);
    if (options.stderr_unread) close(unread[1]);
    if (pid_ > 0) {
      out_fd_ = out[0];
    } else {
      close(out[0]);
    }
  }
  ~SpawnedProgram() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_fd_ >= 0) close(out_fd_);
    if (err_ != nullptr) std::fclose(err_);
  }
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Reads standard output until it holds `text`; false when the program
  // closed it first or `seconds` passed.
  bool WaitForOutput(const std::string& text, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (out_.find(text) == std::string::npos) {
      if (!ReadSome(until)) return false;
    }
    return true;
  }

  // The wait status once the program has ended; it is killed after `seconds`
  // (the status then says SIGKILL).
  int Wait(int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (ReadSome(until)) {
    }
    if (pid_ <= 0) return -1;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= until) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      usleep(10000);
    }
    ended_ = true;
    return status;
  }

  const std::string& out() const { return out_; }
  std::string err() const {
    std::string text;
    if (err_ == nullptr) return text;
    std::fflush(err_);
    std::rewind(err_);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, err_)) > 0;) text.append(buf, n);
    return text;
  }

 private:
  // False once standard output is closed or the time is up.
  bool ReadSome(std::chrono::steady_clock::time_point until) {
    if (out_fd_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{out_fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(out_fd_, buf, sizeof buf);
    if (n <= 0) {
      close(out_fd_);
      out_fd_ = -1;
      return false;
    }
    out_.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  bool ended_ = false;
  int out_fd_ = -1;
  std::FILE* err_ = nullptr;
  std::string out_;
};

// The wait status as words for a failure message.
inline std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}
