// Shared state between the kit's source files (never seen by the game).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/blitter.h"

namespace platform_internal {

constexpr int kFrameW = 800;
constexpr int kFrameH = 600;

bool IsHeadless();
// The frame every draw goes to, and the headless backend's copy of the last
// presented frame; null while the kit is stopped (the copy also on the SDL
// backend).
SDL_Surface* FrameSurface();
SDL_Surface* PresentedSurface();
// The backend's millisecond clock (virtual in the headless backend).
uint32_t ClockMs();
// Whether SIGINT or SIGTERM has come: the game is to end as soon as it can.
bool SignalledToEnd();
// Appends to the headless call log (does nothing on the SDL backend); op
// must be a string literal, the log keeps only the pointer.
void Record(const char* op, int handle, int x, int y, int a, int b);
// The persistent draw state (brightness, blend mode) as a shade.
Shade DrawShade();
// Frees every picture.
void StopPictures();
void StopText();
// Sound follows the kit's lifecycle: a device only on the SDL backend.
void StartAudio(bool open_device);
void StopAudio();
// Runs the mixer for `frames` stereo frames as the device would (tests).
void MixAudio(int16_t* out, int frames);

// The kernel's sched_attr (its first version); glibc declares no wrapper.
struct SchedAttr {
  uint32_t size;
  uint32_t policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime;  // the time slice under the default policy
  uint64_t deadline;
  uint64_t period;
};
// The calling thread's scheduling attributes; false when the kernel gives none.
bool ReadSchedAttr(SchedAttr& attr);
// Asks for a short time slice for the calling thread (and the threads it
// starts later) when it runs under the default policy; done by the SDL
// backend's start.
void AskForShortSlices();

}  // namespace platform_internal
