#include "story/story_script.h"

void build_story_script(StoryScript& story) { story = StoryScript{}; }
