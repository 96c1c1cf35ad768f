// The story's look: the revealed page, the sliding portraits, the name plate
// and the stage-title banner. The reveal and the slides advance here, so the
// story draws on every frame, drawn or skipped.
#include <cstring>

#include "battle/assets.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/menu.h"
#include "story/story_script.h"

namespace {

// Portraits by story id, which counts the characters from 1.
constexpr int32_t kPortraitSlotBase = kPicPortraits - 1;

constexpr int32_t kTextWindowX = 25;
constexpr int32_t kTextWindowY = 400;
constexpr int32_t kTextWindowAlpha = 196;

// Slide timers start at -30 and gain 1 before each draw. On the left, the slide-in x is 13*t -
// 506, so t = 30 gives -116, close to the resting -106. On the right it is 800 - 13*30 = 410,
// against a resting 400.
constexpr int32_t kLeftPortraitX = -106;
constexpr int32_t kRightPortraitX = 400;
constexpr int32_t kSlideStep = 13;
constexpr int32_t kLeftSlideOrigin = -506;
constexpr int32_t kRightSlideOrigin = 800;
constexpr int32_t kListenerBrightness = 128;

constexpr int32_t kNamePlateY = 320;
constexpr int32_t kNamePlateRightX = 480;
// The plate fades in with alpha 8*t for its first 30 frames, which reaches 232 at t = 29. After
// that it is drawn opaque.
constexpr int32_t kNamePlateFadeFrames = 30;
constexpr int32_t kNamePlateFadeStep = 8;

constexpr int32_t kRowSpacing = 40;
constexpr int32_t kShadowOffset = 2;

struct PageLook {
  int32_t text_size;
  int32_t x;
  int32_t y;
  uint32_t colour;
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kTextEdge = 0x000044;
constexpr uint32_t kBlack = 0x000000;
constexpr PageLook kDialogueLook{24, 50, 440, kWhite};
constexpr uint32_t kEpilogueColours[3] = {0xCCCCFF, 0xFFCCCC, 0xCCFFCC};
constexpr int32_t kEpilogueTextSize = 22;
constexpr int32_t kEpilogueX = 90;
constexpr int32_t kEpilogueY = 470;

// Returned for any row outside the text store, so callers can always read and draw the result.
constexpr char kEmptyRow[1] = {'\0'};

// Row `row` of the current page; an empty row outside the text store.
const char* page_row(const StoryScript& script, int32_t row) {
  const int32_t line = kStoryRowsPerPage * script.page + row;
  if (script.current_scene < 0 || script.current_scene >= kStoryTextScenes || line < 0 ||
      line >= kStoryLinesPerScene) {
    return kEmptyRow;
  }
  return script.lines[script.current_scene][line];
}

// The black shadow is drawn first, 2 pixels down and right, so the coloured text lands on top of
// it.
void draw_row(const PageLook& look, int32_t row, const char* text) {
  const int32_t y = look.y + kRowSpacing * row;
  DrawTextLine(look.x + kShadowOffset, y + kShadowOffset, text, kBlack, kBlack);
  DrawTextLine(look.x, y, text, look.colour, kTextEdge);
}

// Reveals the row at lines_shown two bytes per step, one step every frames_per_char frames, then
// draws every finished row whole. Setting lines_shown to 3, as the advance key does, shows the
// whole page at once.
bool draw_page(StoryScript& script, const PageLook& look, bool name_row_whole) {
  SetTextStyle(2);
  SetTextSize(look.text_size);
  script.text_drawn = true;
  // The epilogue skips the reveal of row 0 and shows it at once.
  if (name_row_whole && script.lines_shown == 0) script.lines_shown = 1;
  if (script.lines_shown < kStoryRowsPerPage) {
    // A zero or negative rate falls back to 1 so the division below stays defined.
    const int32_t per_char = script.frames_per_char > 0 ? script.frames_per_char : 1;
    const char* revealing = page_row(script, script.lines_shown);
    script.reveal_frames += 1;
    const int32_t units = script.reveal_frames / per_char;
    // The row is complete once the next two-byte unit starts at NUL. With 3 frames per unit,
    // "abcd" finishes on frame 6, when units = 2 and byte 4 is NUL. The bound test comes first so
    // the index stays inside the row.
    if (2 * units >= kStoryLineBytes || revealing[2 * units] == '\0') {
      script.lines_shown += 1;
      script.reveal_frames = 0;
    }
    // If the row that just finished was the last one, there is no partial row left to draw. The
    // loop below draws it whole.
    if (script.lines_shown < kStoryRowsPerPage) {
      char buffer[kStoryLineBytes];
      // The buffer is zeroed first so the prefix copied by strncpy is always terminated. The copy
      // length is capped at 255 bytes.
      std::memset(buffer, 0, sizeof buffer);
      const int32_t bytes = 2 * (script.reveal_frames / per_char);
      std::strncpy(buffer, page_row(script, script.lines_shown),
                   static_cast<size_t>(bytes < kStoryLineBytes - 1 ? bytes : kStoryLineBytes - 1));
      draw_row(look, script.lines_shown, buffer);
    }
  }
  for (int32_t row = script.lines_shown - 1; row >= 0; --row) {
    draw_row(look, row, page_row(script, row));
  }
  return script.lines_shown == kStoryRowsPerPage;
}

void draw_portrait(const GameState& game, int32_t id, int32_t expr, int32_t x) {
  if (id <= 0) return;
  // Story ids count from 1, so id 1 maps to slot kPicPortraits.
  DrawImage(x, 0, picture(game, kPortraitSlotBase + id, expr), 1);
}

// One side's picture for its slide timer: in place, sliding in, or the
// character it replaces sliding out (an empty side skips straight to the slide-in).
void draw_side(const GameState& game, int32_t id, int32_t prev_id, int32_t expr,
               int32_t prev_expr, int32_t& slide, int32_t in_place_x, bool left) {
  const int32_t t = slide;
  if (t > kPortraitSlideEnd) {
    draw_portrait(game, id, expr, in_place_x);
  } else if (t >= 1) {
    // Sliding in runs for t from 1 to 30 and moves the portrait toward the screen centre.
    const int32_t x = left ? kSlideStep * t + kLeftSlideOrigin : kRightSlideOrigin - kSlideStep * t;
    draw_portrait(game, id, expr, x);
  } else if (prev_id == 0) {
    // With no one to slide out, the timer jumps to 0. The caller's next +1 then starts the
    // slide-in.
    slide = 0;
  } else {
    // Sliding out runs for t from -29 to 0. On the left, x moves from -129 to -506, off-screen.
    const int32_t x = left ? -kSlideStep * t + kLeftSlideOrigin : kRightSlideOrigin + kSlideStep * t;
    draw_portrait(game, prev_id, prev_expr, x);
  }
}

}  // namespace

bool draw_dialogue_page(StoryScript& script) { return draw_page(script, kDialogueLook, false); }

bool draw_epilogue_page(StoryScript& script, int32_t speaker_type) {
  // A speaker type outside 0..2 falls back to the first colour.
  const int32_t type = speaker_type >= 0 && speaker_type < 3 ? speaker_type : 0;
  const PageLook look{kEpilogueTextSize, kEpilogueX, kEpilogueY, kEpilogueColours[type]};
  return draw_page(script, look, true);
}

bool draw_story_portraits(StoryScript& script, int32_t left_id, int32_t right_id,
                          int32_t left_expr, int32_t right_expr, bool right_speaking) {
  const GameState& game = story_game();
  // The change of character is noted on both sides before either moves, so
  // the timers run in step.
  if (left_id != script.left_id) {
    script.prev_left_id = script.left_id;
    script.prev_left_expr = script.left_expr;
    script.left_id = left_id;
    script.left_slide = kPortraitSlideStart;
  }
  if (right_id != script.right_id) {
    script.prev_right_id = script.right_id;
    script.prev_right_expr = script.right_expr;
    script.right_id = right_id;
    script.right_slide = kPortraitSlideStart;
  }
  // The increment runs after a reset, so a new character is first drawn at t = -29.
  script.left_slide += 1;
  script.right_slide += 1;
  script.left_expr = left_expr;
  script.right_expr = right_expr;

  // The side that is not speaking is drawn at half brightness. Full brightness is restored before
  // returning.
  if (right_speaking) SetDrawBrightness(kListenerBrightness, kListenerBrightness, kListenerBrightness);
  draw_side(game, script.left_id, script.prev_left_id, script.left_expr, script.prev_left_expr,
            script.left_slide, kLeftPortraitX, true);
  if (right_speaking) {
    SetDrawBrightness(255, 255, 255);
  } else {
    SetDrawBrightness(kListenerBrightness, kListenerBrightness, kListenerBrightness);
  }
  draw_side(game, script.right_id, script.prev_right_id, script.right_expr,
            script.prev_right_expr, script.right_slide, kRightPortraitX, false);
  if (!right_speaking) SetDrawBrightness(255, 255, 255);

  // The text window is drawn after the portraits, so it covers them at alpha 196.
  SetBlendMode(1, kTextWindowAlpha);
  DrawImage(kTextWindowX, kTextWindowY, picture(game, kPicTextWindow, 0), 1);
  SetBlendMode(0, 255);
  return script.left_slide > kPortraitSlideEnd && script.right_slide > kPortraitSlideEnd;
}

void draw_name_plate(const StoryScript& script, bool right_side, int32_t story_id) {
  if (story_id <= 0) return;
  const GameState& game = story_game();
  const int32_t t = script.step_frames;
  if (t < kNamePlateFadeFrames) SetBlendMode(1, kNamePlateFadeStep * t);
  DrawImage(right_side ? kNamePlateRightX : 0, kNamePlateY,
            picture(game, kPicNamePlates, story_id - 1), 1);
  SetBlendMode(0, 255);
}

bool draw_stage_title(const StoryScript& script, int32_t stage_index) {
  const int32_t t = script.step_frames;
  if (t >= kStageTitleFrames) return true;
  const int32_t handle = picture(story_game(), kPicStageTitles, stage_index);
  // For t from 0 to 39 the banner slides in from x = 800 to x = 20, with alpha 6*t. It then holds
  // still until t = 159.
  if (t < 40) {
    SetBlendMode(1, 6 * t);
    DrawImage(20 * (40 - t), 0, handle, 1);
  } else if (t < 160) {
    SetBlendMode(0, 255);
    DrawImage(0, 0, handle, 1);
  } else {
    // For t from 160 to 199 it slides left to x = -780, with alpha falling from 240 to 6. Once t
    // reaches 200 the function returns true without drawing.
    SetBlendMode(1, 6 * (kStageTitleFrames - t));
    DrawImage(20 * (160 - t), 0, handle, 1);
  }
  SetBlendMode(0, 255);
  return false;
}
