// The story object: every dialogue scene of the story mode.
#pragma once

#include <cstdint>

struct StoryScript {
  int32_t scene;
};

void build_story_script(StoryScript& story);
