// Shared state between the kit's source files (never seen by the game).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform_internal {

bool IsHeadless();
// The renderer of the running backend; null while the kit is stopped.
SDL_Renderer* Renderer();
// The backend's millisecond clock (virtual in the headless backend).
uint32_t ClockMs();
// Appends to the headless call log (does nothing on the SDL backend); op
// must be a string literal, the log keeps only the pointer.
void Record(const char* op, int handle, int x, int y, int a, int b);
// Puts the persistent blend mode and brightness on a texture before a copy.
void ApplyDrawState(SDL_Texture* texture);

void StopText();
// Sound follows the kit's lifecycle: a device only on the SDL backend.
void StartAudio(bool open_device);
void StopAudio();
// Runs the mixer for `frames` stereo frames as the device would (tests).
void MixAudio(int16_t* out, int frames);

}  // namespace platform_internal
