// Waits that step the game until some state comes. A fault that keeps the
// state away must fail the test with a message, not hang the suite, so every
// such wait has a limit.
#pragma once

#include <gtest/gtest.h>

// Limits well above what the waits need when nothing is wrong.
constexpr int kInputWaitLimit = 600;   // an input cooldown or delay: tens of frames
constexpr int kSceneWaitLimit = 5000;  // the loader or a match intro to pass

// Calls step() until done() holds, at most `limit` times. Returns the number
// of steps taken, or -1 when the limit ran out first (failing the test with
// `what`) or a step failed fatally (an ASSERT inside it).
template <typename Done, typename Step>
int step_until(const Done& done, const Step& step, int limit, const char* what) {
  for (int steps = 0;; ++steps) {
    if (done()) return steps;
    if (steps == limit) {
      ADD_FAILURE() << what << ": still waiting after " << limit << " steps";
      return -1;
    }
    step();
    if (::testing::Test::HasFatalFailure()) return -1;
  }
}
