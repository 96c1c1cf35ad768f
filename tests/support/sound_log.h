// What the headless platform's log says was played or stopped, for a game
// whose sound handles are stand-ins numbered from a base: the sound effects
// at base + SoundEffect, the music tracks at base + MusicTrack.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"

template <size_t N>
void give_sound_stand_ins(int32_t (&handles)[N], int32_t base) {
  for (size_t i = 0; i < N; ++i) handles[i] = base + static_cast<int32_t>(i);
}

// The numbers of the stand-ins from `base` on which `op` ("StartSound",
// "HaltSound") was called since the log was last cleared, in order.
inline std::vector<int32_t> sounds_logged(std::string_view op, int32_t base, int32_t count) {
  std::vector<int32_t> out;
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == op && e.handle >= base && e.handle < base + count) out.push_back(e.handle - base);
  return out;
}
