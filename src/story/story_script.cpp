#include "story/story_script.h"

#include <cstring>

#include "shell/game_state.h"

namespace {

// Lines are kept two bytes short of a row so that every row ends in NUL and
// the reveal, which looks one unit ahead, never reads past it.
constexpr int32_t kStoryLineMaxBytes = kStoryLineBytes - 2;

}  // namespace

void build_story_script(StoryScript& script) {
  // The object is far too large for a temporary on the stack.
  std::memset(&script, 0, sizeof script);
  script.step_frames = 0;
  script.frames_per_char = kStoryFramesPerChar;
  script.step = 0;
  build_stage1_scenes(script);
  build_stage2_scenes(script);
  build_stage3_scenes(script);
  build_stage4_scenes(script);
  build_stage5_scenes(script);
  build_stage6_scenes(script);
  build_stage7_scenes(script);
  build_stage8_scenes(script);
  build_stage9_scenes(script);
  // The ending roll always sits at the last number, whatever the builders
  // wrote, so the callers' "scene_count - 1" finds it.
  script.step_frames = kStoryEndingRoll;
  script.step_functions[kStoryEndingRoll] = run_ending_roll;
  script.step_frames += 1;
  script.scene_count = script.step_frames;
  script.step = 0;
}

void add_story_line(StoryScript& script, const char* line) {
  const int32_t scene = script.step_frames;
  const int32_t index = script.step;
  script.step += 1;
  if (scene < 0 || scene >= kStoryTextScenes || index < 0 || index >= kStoryLinesPerScene) return;
  char* row = script.lines[scene][index];
  std::memset(row, 0, kStoryLineBytes);
  if (line == nullptr) return;
  int32_t length = static_cast<int32_t>(std::strlen(line));
  if (length > kStoryLineMaxBytes) length = kStoryLineMaxBytes;
  std::memcpy(row, line, static_cast<size_t>(length));
}

void finish_story_scene(StoryScript& script, StoryStepFunction step_function) {
  if (script.step_frames >= 0 && script.step_frames < kStoryStepFunctionSlots) {
    script.step_functions[script.step_frames] = step_function;
  }
  script.step_frames += 1;
  script.step = 0;
}

void start_story_scene(StoryScript& script, int32_t scene) {
  script.current_scene = scene;
  script.scene_finished = false;
  script.step_frames = 0;
  script.page = 0;
  script.left_id = 0;
  script.right_id = 0;
  script.prev_left_id = 0;
  script.prev_right_id = 0;
  script.left_expr = 0;
  script.right_expr = 0;
  script.prev_left_expr = 0;
  script.prev_right_expr = 0;
  script.step = -1;
  script.step_first_clock = 0;
  script.input_locked = true;
  script.left_slide = kPortraitSlideStart;
  script.right_slide = kPortraitSlideStart;
}

void advance_story_step(StoryScript& script) {
  script.step += 1;
  script.step_frames = 0;
  // The caller counts the frame this advance came in before the next step runs.
  script.step_first_clock = 1;
  script.reveal_frames = 0;
  script.lines_shown = 0;
  if (script.text_drawn) script.page += 1;
  script.text_drawn = false;
}

void handle_story_advance_key(StoryScript& script) {
  if (script.input_locked) return;
  if (script.left_slide <= kPortraitSlideEnd || script.right_slide <= kPortraitSlideEnd) {
    script.left_slide = kPortraitSlideEnd;
    script.right_slide = kPortraitSlideEnd;
  }
  if (script.lines_shown == kStoryRowsPerPage) {
    advance_story_step(script);
    // The key comes after the caller's count: the next step first sees 0.
    script.step_first_clock = 0;
  } else {
    script.lines_shown = kStoryRowsPerPage;
  }
}

GameState& story_game() { return *game_instance; }
