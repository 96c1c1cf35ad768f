// Shared state between the kit's source files (never seen by the game).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>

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
// A surface of SDL's own that frees itself.
struct FreeSurface {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, FreeSurface>;
// The backend's millisecond clock (virtual in the headless backend).
uint32_t ClockMs();
// Whether SIGTERM, SIGINT or SIGHUP has come: the game is to end as soon as
// it can.
bool SignalledToEnd();
// Called first on every thread of the kit's that loads or draws: a failed
// allocation later on it then fails the load or the draw instead of ending
// the game.
void ReadyThread();
// Appends to the headless call log (does nothing on the SDL backend); op
// must be a string literal, the log keeps only the pointer.
void Record(const char* op, int handle, int x, int y, int a, int b);
// The persistent draw state (brightness, blend mode) as a shade.
Shade DrawShade();
// Frees every picture.
void StopPictures();
void StopText();
// The largest sound files are the music: a few minutes of Ogg Vorbis (one or
// two MB a minute even at high quality) and the epilogue's WAV, a few minutes
// of PCM (10.1 MiB a minute at 44.1 kHz, 16-bit stereo). 64 MiB holds six
// minutes of that PCM; no larger file is read.
constexpr size_t kMostSoundFileBytes = size_t{64} << 20;
// What a WAV may take converted to the device's 16-bit stereo, checked before
// that memory is taken: a small file at a low rate widens many times (8-bit
// mono at 8 kHz, 22 times at 44.1 kHz), so the file's cap alone does not bound
// it. Six minutes of 44.1 kHz 16-bit stereo, the most the file cap admits of
// it, converts to under 70 MiB at a device rate up to 48 kHz.
constexpr uint64_t kMostDecodedWavBytes = uint64_t{96} << 20;
// Sound follows the kit's lifecycle: a device only on the SDL backend.
void StartAudio(bool open_device);
void StopAudio();
// Runs the mixer for `frames` stereo frames as the device would (tests).
void MixAudio(int16_t* out, int frames);

// Under an address-space limit, readies the heap for it (the threads share
// one); false, said in one line on stderr, when the limit is below what the
// game needs to run a session.
bool FitsAddressSpaceLimit();
// Bytes the process may still map under its address-space and data limits;
// UINT64_MAX where neither is set.
uint64_t RoomLeft();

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
