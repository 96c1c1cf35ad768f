#include "battle/visual_effect.h"

void construct_visual_effect(VisualEffect& effect) { effect = VisualEffect{}; }
