// What the headless platform's log says was drawn.
#pragma once

#include "platform/platform.h"

// Whether picture `handle` was drawn whole with its corner at (x, y) since
// the log was last cleared.
inline bool drew(int handle, int x, int y) {
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == "DrawImage" && e.handle == handle && e.x == x && e.y == y) return true;
  return false;
}
