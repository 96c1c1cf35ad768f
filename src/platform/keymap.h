// SDL scancode to DirectInput scan code, for the keyboard snapshot.
#pragma once

#include <SDL.h>

namespace platform_internal {

// 0 for keys that have no DirectInput code.
int SdlScancodeToDik(int sdl_scancode);

}  // namespace platform_internal
