// Program entry and the paced frame loop.
#pragma once

#include <cstdint>

#include "platform/edition.h"

struct GameState;

// The loop's own rate counters, kept for the whole process (restarts included).
struct FrameRate {
  int32_t rate_frames = 0;
  int32_t rate_ms = 0;
  int32_t frame_rate = 60;
};
FrameRate& process_frame_rate();

// Observers of the loop for the headless runner and tests; every member may
// be left empty. frame_number counts frames from 0 over the whole process.
struct FrameHooks {
  // After the game object is built, before the first platform start.
  virtual void on_game_created(GameState&) {}
  // Before the clock is read for the frame.
  virtual void begin_frame(GameState&, int64_t /*frame_number*/) {}
  // Right after the scene handler ran (tests use it to spend virtual time).
  virtual void after_scene(GameState&, int64_t /*frame_number*/) {}
  // After pacing and measurement, before ProcessMessage.
  virtual void end_frame(GameState&, int64_t /*frame_number*/) {}
  virtual ~FrameHooks() = default;
};

// One frame of the loop (clock, keys, draw decision, skip rule, clear, handler,
// present, pacing, measurement); returns false when the loop should end.
bool run_one_frame(GameState& game, FrameRate& rate, FrameHooks* hooks, int64_t frame_number);

// The whole program: 0 after a normal end, 1 when it ended because the display
// was lost, -1 when the platform cannot start (or the process has too little
// address space to run in).
int run_program(const Edition& edition, FrameHooks* hooks = nullptr);
