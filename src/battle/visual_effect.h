// One visual effect of the pool the game uses as a ring.
#pragma once

#include <cstdint>

struct VisualEffect {
  int32_t kind;
};

void construct_visual_effect(VisualEffect& effect);
