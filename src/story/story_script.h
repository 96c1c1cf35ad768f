// The story mode: every story scene lives in one object built at start-up; the
// story-dialogue scene runs the current one a frame at a time. Scenes run as
// step functions over a step clock, and the drawing routines below keep their
// animation state in the same object.
#pragma once

#include <cstdint>

struct GameState;
struct StoryScript;

// A scene's script: called once per frame while its scene is current.
using StoryStepFunction = void (*)(StoryScript&);

constexpr int32_t kStoryStepFunctionSlots = 1024;
// Scene numbers that have room for text: the nine stages' two scenes and the
// ending roll.
constexpr int32_t kStoryTextScenes = 19;
constexpr int32_t kStoryLinesPerScene = 256;
constexpr int32_t kStoryLineBytes = 256;
constexpr int32_t kStoryRowsPerPage = 3;
constexpr int32_t kStoryFramesPerChar = 3;

// Slide timer values: a new character starts at -30 and stands in place above 30.
constexpr int32_t kPortraitSlideStart = -30;
constexpr int32_t kPortraitSlideEnd = 30;

// A text page stays this long after its last character before it turns itself.
constexpr int32_t kStoryPageHoldFrames = 150;
// The stage-title banner's whole run.
constexpr int32_t kStageTitleFrames = 200;

// Scene numbers: 2k the pre-battle scene of stage k + 1, 2k + 1 its
// post-battle scene (15 the epilogue), 18 the ending roll.
enum StoryScene : int32_t {
  kStoryStage1Pre = 0,
  kStoryStage1Post = 1,
  kStoryStage2Pre = 2,
  kStoryStage2Post = 3,
  kStoryStage3Pre = 4,
  kStoryStage3Post = 5,
  kStoryStage4Pre = 6,
  kStoryStage4Post = 7,
  kStoryStage5Pre = 8,
  kStoryStage5Post = 9,
  kStoryStage6Pre = 10,
  kStoryStage6Post = 11,
  kStoryStage7Pre = 12,
  kStoryStage7Post = 13,
  kStoryStage8Pre = 14,
  kStoryEpilogue = 15,
  kStoryStage9Pre = 16,
  kStoryStage9Post = 17,
  kStoryEndingRoll = 18,
};
constexpr int32_t kStorySceneCount = 19;

constexpr int32_t story_prebattle_scene(int32_t stage) { return 2 * stage - 2; }
constexpr int32_t story_postbattle_scene(int32_t stage) { return 2 * stage - 1; }

// Index of a picture inside a character's portrait slot.
enum PortraitExpression : int32_t {
  kExprStand = 0,
  kExprDanger = 1,
  kExprSmile = 2,
  kExprSurprise = 3,
  kExprLose = 4,
  kExprAngry = 5,
  kExprSpecial1 = 6,
  kExprSpecial2 = 7,
};

// Story character id: CharacterId + 1; 0 is nobody.
constexpr int32_t kStoryNobody = 0;
constexpr int32_t story_character_id(int32_t character_id) { return character_id + 1; }

// Epilogue speaker colours.
enum EpilogueSpeaker : int32_t {
  kEpilogueSpeakerBlue = 0,
  kEpilogueSpeakerRed = 1,
  kEpilogueSpeakerGreen = 2,
};

struct StoryScript {
  StoryStepFunction step_functions[kStoryStepFunctionSlots];
  // The step clock; while building, the number of scenes written so far.
  int32_t step_frames;
  int32_t reveal_frames;
  // -1 right after a start; while building, the next line of the scene.
  int32_t step;
  int32_t lines_shown;
  int32_t page;
  int32_t frames_per_char;
  int32_t current_scene;
  int32_t scene_count;
  bool scene_finished;
  // The page was drawn in this step, so the next advance turns it.
  bool text_drawn;
  bool input_locked;
  char lines[kStoryTextScenes][kStoryLinesPerScene][kStoryLineBytes];
  int32_t left_id;
  int32_t right_id;
  int32_t prev_left_id;
  int32_t prev_right_id;
  int32_t left_expr;
  int32_t right_expr;
  int32_t prev_left_expr;
  int32_t prev_right_expr;
  int32_t left_slide;
  int32_t right_slide;
  // The clock the current step saw on its first frame: 1 after a step
  // function's own advance, 0 after a start or the advance key.
  int32_t step_first_clock;
};

// ---- Engine ----

// Clears the object and runs the nine stage builders, then adds the ending roll.
void build_story_script(StoryScript& script);
void start_story_scene(StoryScript& script, int32_t scene);
void advance_story_step(StoryScript& script);
// One press of Cancel or Decide in the story-dialogue scene.
void handle_story_advance_key(StoryScript& script);

// The step clock as the step function sees it (before the caller's +1).
inline int32_t story_clock(const StoryScript& script) { return script.step_frames; }
// Keeps the clock at its value for this frame (the caller adds 1 back).
inline void hold_story_clock(StoryScript& script) { script.step_frames -= 1; }
// Frames the current step has run before this one, 0 on its first frame
// however the step began (for a step that never holds its clock).
inline int32_t story_step_frame(const StoryScript& script) { return script.step_frames - script.step_first_clock; }

// Builder helpers: a builder calls add_story_line for each line of a scene in
// order (an empty row is ""), then finish_story_scene with its step function.
// Lines longer than a row are cut at an even byte count.
void add_story_line(StoryScript& script, const char* line);
void finish_story_scene(StoryScript& script, StoryStepFunction step_function);

// The game the story draws into and plays sounds with (the one game object).
GameState& story_game();

// ---- Drawing (called every frame, drawn or not) ----

// True once the current page is complete.
bool draw_dialogue_page(StoryScript& script);
bool draw_epilogue_page(StoryScript& script, int32_t speaker_type);
// True once both portraits stand in place.
bool draw_story_portraits(StoryScript& script, int32_t left_id, int32_t right_id,
                          int32_t left_expr, int32_t right_expr, bool right_speaking);
void draw_name_plate(const StoryScript& script, bool right_side, int32_t story_id);
// stage_index 0..8; true once the banner has run its course.
bool draw_stage_title(const StoryScript& script, int32_t stage_index);

// ---- Stage builders and scene scripts ----

void build_stage1_scenes(StoryScript& script);
void build_stage2_scenes(StoryScript& script);
void build_stage3_scenes(StoryScript& script);
void build_stage4_scenes(StoryScript& script);
void build_stage5_scenes(StoryScript& script);
void build_stage6_scenes(StoryScript& script);
void build_stage7_scenes(StoryScript& script);
void build_stage8_scenes(StoryScript& script);
void build_stage9_scenes(StoryScript& script);

void run_stage1_prebattle(StoryScript& script);
void run_stage1_postbattle(StoryScript& script);
void run_stage2_prebattle(StoryScript& script);
void run_stage2_postbattle(StoryScript& script);
void run_stage3_prebattle(StoryScript& script);
void run_stage3_postbattle(StoryScript& script);
void run_stage4_prebattle(StoryScript& script);
void run_stage4_postbattle(StoryScript& script);
void run_stage5_prebattle(StoryScript& script);
void run_stage5_postbattle(StoryScript& script);
void run_stage6_prebattle(StoryScript& script);
void run_stage6_postbattle(StoryScript& script);
void run_stage7_prebattle(StoryScript& script);
void run_stage7_postbattle(StoryScript& script);
void run_stage8_prebattle(StoryScript& script);
void run_stage8_postbattle(StoryScript& script);
void run_stage9_prebattle(StoryScript& script);
void run_stage9_postbattle(StoryScript& script);

// The last scene: the ending pictures, then a fade to black.
void run_ending_roll(StoryScript& script);

// Ending roll timing.
constexpr int32_t kEndingPictureCount = 11;
constexpr int32_t kEndingFramesPerPicture = 336;
constexpr int32_t kEndingRollLength = 3360;
constexpr int32_t kEndingFadeLength = 64;
