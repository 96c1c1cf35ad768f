// Fall-speed levels: how fast cards fall and how far apart they spawn.
#pragma once

#include <cstdint>

struct Player;

struct FallSpeed {
  int32_t frames_per_row;
  int32_t spawn_gap;  // rows
};

// By speed_level 0..13; every other level (above 13 or negative) uses
// kFallSpeedBeyondTable.
inline constexpr FallSpeed kFallSpeedTable[] = {
    {84, 6}, {63, 6}, {52, 6}, {42, 6}, {42, 5}, {42, 5}, {36, 5},
    {36, 4}, {30, 4}, {25, 4}, {20, 4}, {15, 4}, {12, 4}, {12, 3},
};
inline constexpr int32_t kFallSpeedLevels = static_cast<int32_t>(sizeof kFallSpeedTable / sizeof kFallSpeedTable[0]);
inline constexpr FallSpeed kFallSpeedBeyondTable{12, 2};

constexpr FallSpeed fall_speed_for_level(int32_t level) {
  return (level >= 0 && level < kFallSpeedLevels) ? kFallSpeedTable[level] : kFallSpeedBeyondTable;
}

// Sets fall_period and spawn_gap from speed_level and gives every card of
// both falling lists the new period; their timers stay as they are.
void apply_fall_speed_level(Player& player);
