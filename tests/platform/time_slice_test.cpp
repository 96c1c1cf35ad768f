// The short time slice the SDL backend asks for at its start: it changes the
// slice under the default policy and nothing else, and leaves a game started
// under another policy or with reset-on-fork the way it was started. Each case
// runs in a child, so the test process keeps its own scheduling.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "platform/internal.h"

namespace {

using platform_internal::AskForShortSlices;
using platform_internal::ReadSchedAttr;
using platform_internal::SchedAttr;

constexpr uint64_t kResetOnForkFlag = 0x01;  // the kernel's SCHED_FLAG_RESET_ON_FORK
constexpr uint64_t kShortSliceNs = 500000;   // half a millisecond

struct SliceCase {
  const char* name;
  int policy;
  bool reset_on_fork;
  int nice;
  int priority;
  bool slice_asked;
};

// Kernels before 6.12 have no slice of the task's own and ignore the one asked.
bool kernel_takes_slices() {
  utsname u{};
  int major = 0, minor = 0;
  if (uname(&u) != 0 || std::sscanf(u.release, "%d.%d", &major, &minor) != 2) return false;
  return major > 6 || (major == 6 && minor >= 12);
}

// In the child: starts as the case says, asks for the slice and exits 0 when
// only what the case allows changed (1 with what differed on stderr; 2 when
// the case could not be set up).
[[noreturn]] void run_in_child(const SliceCase& c, bool takes_slices) {
  sched_param param{};
  param.sched_priority = c.priority;
  if (sched_setscheduler(0, c.policy | (c.reset_on_fork ? SCHED_RESET_ON_FORK : 0), &param) != 0 ||
      setpriority(PRIO_PROCESS, 0, c.nice) != 0) {
    std::perror("setting up the case");
    std::_Exit(2);
  }
  SchedAttr before;
  if (!ReadSchedAttr(before)) std::_Exit(2);
  AskForShortSlices();
  SchedAttr after;
  if (!ReadSchedAttr(after)) std::_Exit(2);
  const uint64_t want_flags = c.reset_on_fork ? kResetOnForkFlag : 0;
  const uint64_t want_runtime = c.slice_asked && takes_slices ? kShortSliceNs : before.runtime;
  bool same = true;
  const auto expect = [&](const char* what, long long got, long long want) {
    if (got == want) return;
    std::fprintf(stderr, "%s: %lld, want %lld\n", what, got, want);
    same = false;
  };
  expect("policy", after.policy, c.policy);
  expect("flags", static_cast<long long>(after.flags), static_cast<long long>(want_flags));
  expect("nice", after.nice, c.nice);
  expect("priority", after.priority, c.priority);
  expect("slice", static_cast<long long>(after.runtime), static_cast<long long>(want_runtime));
  std::_Exit(same ? 0 : 1);
}

void run_cases(const SliceCase* cases, size_t count) {
  const bool takes_slices = kernel_takes_slices();
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EXIT(run_in_child(cases[i], takes_slices), testing::ExitedWithCode(0), "");
  }
}

TEST(TimeSliceTest, OnlyTheDefaultPolicyGetsTheSliceAndNothingElseChanges) {
  const SliceCase cases[] = {
      {"batch", SCHED_BATCH, false, 0, 0, false},
      {"batch, reset-on-fork, nice 5", SCHED_BATCH, true, 5, 0, false},
      {"idle", SCHED_IDLE, false, 0, 0, false},
      {"default", SCHED_OTHER, false, 0, 0, true},
      {"default, reset-on-fork", SCHED_OTHER, true, 0, 0, true},
      {"default, nice 19", SCHED_OTHER, false, 19, 0, true},
  };
  run_cases(cases, std::size(cases));
}

// Whether this process may start a real-time thread (root, or a real-time
// priority limit): tried in a child of its own.
bool real_time_allowed() {
  const pid_t pid = fork();
  if (pid == 0) {
    sched_param param{};
    param.sched_priority = 1;
    std::_Exit(sched_setscheduler(0, SCHED_RR, &param) == 0 ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Root may, and the suite runs as root where it is checked; elsewhere a
// real-time priority limit (ulimit -r) lets a user run it.
TEST(TimeSliceTest, ARealTimePolicyIsKept) {
  ASSERT_TRUE(real_time_allowed()) << "this test needs a real-time policy: run it as root or with ulimit -r 2";
  const SliceCase cases[] = {
      {"round robin", SCHED_RR, false, 0, 1, false},
      {"first in first out, reset-on-fork", SCHED_FIFO, true, 0, 2, false},
  };
  run_cases(cases, std::size(cases));
}

}  // namespace
