// Reading the headless draw log: stand-in picture handles and the calls that
// used them.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace draw_log {

// Stand-in handle of (slot, index): every logged call names its picture
// without any picture being loaded.
constexpr int handle_of(int slot, int index) { return 100000 + slot * 1000 + index; }

inline bool drew(std::string_view op, int handle, int x, int y) {
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == op && e.handle == handle && e.x == x && e.y == y) return true;
  return false;
}

inline bool stretched(int handle, int x1, int y1, int x2, int y2) {
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == "DrawImageStretched" && e.handle == handle && e.x == x1 && e.y == y1 && e.a == x2 && e.b == y2)
      return true;
  return false;
}

}  // namespace draw_log
