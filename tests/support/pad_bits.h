// Pad bits of the default pad bindings: what ReadJoypadBits reports for the
// direction and the buttons a binding reads until the player configures it.
#pragma once

#include <cstdint>

constexpr uint32_t kPadDown = 1;
constexpr uint32_t kPadLeft = 2;
constexpr uint32_t kPadRight = 4;
constexpr uint32_t kPadUp = 8;
constexpr uint32_t kPadCancel = 32;
constexpr uint32_t kPadDecide = 64;
constexpr uint32_t kPadSpell = 2048;
constexpr uint32_t kPadPause = 4096;
