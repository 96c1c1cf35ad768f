// Shared state between the kit's source files (never seen by the game).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform_internal {

constexpr int kFrameW = 800;
constexpr int kFrameH = 600;

bool IsHeadless();
// The renderer of the running backend; null while the kit is stopped.
SDL_Renderer* Renderer();
// The headless backend's drawing surface and its copy of the last presented
// frame; null on the SDL backend and while the kit is stopped.
SDL_Surface* FrameSurface();
SDL_Surface* PresentedSurface();
// The backend's millisecond clock (virtual in the headless backend).
uint32_t ClockMs();
// Appends to the headless call log (does nothing on the SDL backend); op
// must be a string literal, the log keeps only the pointer.
void Record(const char* op, int handle, int x, int y, int a, int b);
// The persistent draw state set by SetBlendMode and SetDrawBrightness.
struct DrawState {
  int blend_mode;
  int blend_param;
  uint8_t bright[3];
};
DrawState CurrentDrawState();
// Off in tests that use the renderer as the reference of the direct blits.
extern bool g_fast_blits;
// Frees every picture (before the renderer goes).
void StopPictures();
// Puts the persistent blend mode and brightness on a texture before a copy.
void ApplyDrawState(SDL_Texture* texture);

void StopText();
// Sound follows the kit's lifecycle: a device only on the SDL backend.
void StartAudio(bool open_device);
void StopAudio();
// Runs the mixer for `frames` stereo frames as the device would (tests).
void MixAudio(int16_t* out, int frames);

}  // namespace platform_internal
