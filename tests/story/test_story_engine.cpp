#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "battle/input.h"
#include "battle/player.h"
#include "shell/asset_list.h"
#include "shell/difficulty_select.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/replay_store.h"
#include "story/story_script.h"
#include "support/headless_game.h"
#include "shell/test_loader_support.h"

namespace {

std::unique_ptr<StoryScript> built_script() {
  auto script = std::make_unique<StoryScript>();
  build_story_script(*script);
  return script;
}

// A script on a scene whose page rows are the given texts.
void set_page(StoryScript& script, int32_t scene, int32_t page, const char* r0, const char* r1,
              const char* r2) {
  const char* rows[3] = {r0, r1, r2};
  for (int32_t k = 0; k < 3; ++k) {
    char* line = script.lines[scene][3 * page + k];
    std::memset(line, 0, kStoryLineBytes);
    std::strcpy(line, rows[k]);
  }
}

// ---- Engine --------------------------------------------------------------------

TEST(StoryEngineTest, BuildFillsNineteenScenesWithTheEndingRollLast) {
  auto script = built_script();
  EXPECT_EQ(script->scene_count, 19);
  EXPECT_EQ(script->frames_per_char, 3);
  EXPECT_EQ(script->step, 0);
  EXPECT_EQ(script->step_functions[18], &run_ending_roll);
  for (int32_t s = 0; s < 18; ++s) EXPECT_NE(script->step_functions[s], nullptr) << s;
  EXPECT_EQ(script->step_functions[19], nullptr);
}

TEST(StoryEngineTest, StartResetsTheRunStateAndLocksInput) {
  auto script = built_script();
  script->scene_finished = true;
  script->page = 4;
  script->left_id = 3;
  script->right_expr = 2;
  script->step_frames = 77;
  start_story_scene(*script, 5);
  EXPECT_EQ(script->current_scene, 5);
  EXPECT_FALSE(script->scene_finished);
  EXPECT_EQ(script->step_frames, 0);
  EXPECT_EQ(script->page, 0);
  EXPECT_EQ(script->left_id, 0);
  EXPECT_EQ(script->right_expr, 0);
  EXPECT_EQ(script->step, -1);
  EXPECT_TRUE(script->input_locked);
  EXPECT_EQ(script->left_slide, -30);
  EXPECT_EQ(script->right_slide, -30);
}

TEST(StoryEngineTest, AdvanceTurnsThePageOnlyAfterTextWasDrawn) {
  auto script = built_script();
  start_story_scene(*script, 0);
  script->step_frames = 40;
  script->reveal_frames = 7;
  script->lines_shown = 2;
  advance_story_step(*script);
  EXPECT_EQ(script->step, 0);
  EXPECT_EQ(script->step_frames, 0);
  EXPECT_EQ(script->reveal_frames, 0);
  EXPECT_EQ(script->lines_shown, 0);
  EXPECT_EQ(script->page, 0);  // a name plate or pause step keeps the page
  script->text_drawn = true;
  advance_story_step(*script);
  EXPECT_EQ(script->page, 1);
  EXPECT_FALSE(script->text_drawn);
}

TEST(StoryEngineTest, AdvanceKeyWhileLockedChangesNothing) {
  auto script = built_script();
  start_story_scene(*script, 0);
  script->left_slide = 5;
  handle_story_advance_key(*script);
  EXPECT_EQ(script->left_slide, 5);
  EXPECT_EQ(script->right_slide, -30);
  EXPECT_EQ(script->lines_shown, 0);
  EXPECT_EQ(script->step, -1);
}

TEST(StoryEngineTest, FirstPressCompletesThePageAndSnapsTheSlidesSecondAdvances) {
  auto script = built_script();
  start_story_scene(*script, 0);
  script->input_locked = false;
  script->step = 3;
  script->text_drawn = true;
  script->left_slide = 31;
  script->right_slide = 12;
  handle_story_advance_key(*script);
  EXPECT_EQ(script->lines_shown, 3);
  EXPECT_EQ(script->left_slide, 30);
  EXPECT_EQ(script->right_slide, 30);
  EXPECT_EQ(script->step, 3);
  handle_story_advance_key(*script);
  EXPECT_EQ(script->step, 4);
  EXPECT_EQ(script->page, 1);
  EXPECT_EQ(script->lines_shown, 0);
}

TEST(StoryEngineTest, SlidesInPlaceAreLeftAlone) {
  auto script = built_script();
  start_story_scene(*script, 0);
  script->input_locked = false;
  script->left_slide = 40;
  script->right_slide = 31;
  handle_story_advance_key(*script);
  EXPECT_EQ(script->left_slide, 40);
  EXPECT_EQ(script->right_slide, 31);
}

// ---- Drawing -------------------------------------------------------------------

class StoryDrawTest : public HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    make_game(kFullEdition);
    script = std::make_unique<StoryScript>();
    build_story_script(*script);
    start_story_scene(*script, 0);
  }
  // Draws until the page reports complete; the number of draws it took.
  int32_t draws_until_complete(bool epilogue) {
    for (int32_t n = 1; n < 10000; ++n) {
      const bool done = epilogue ? draw_epilogue_page(*script, 1) : draw_dialogue_page(*script);
      if (done) return n;
    }
    return -1;
  }
  // A pure white picture w pixels wide and one high, put in the image table:
  // drawn over black, its red shows its alpha times its brightness.
  int32_t white_picture(int32_t slot, int32_t index, int32_t w) {
    const std::string path = "white" + std::to_string(w) + ".png";
    EXPECT_TRUE(loader_test::write_png(path, w, 1, 0xffffff));
    const int32_t handle = LoadImageFile(path.c_str());
    game->images[image_slot(game->edition, slot)][index] = handle;
    return handle;
  }
  // Runs a drawing call on a cleared screen and shows it.
  template <typename F>
  void shown(F&& draw) {
    ClearDrawTarget();
    headless::ClearLog();
    draw();
    PresentFrame();
  }
  static int32_t red_at(int32_t x, int32_t y) { return static_cast<int32_t>(headless::PixelAt(x, y) >> 16); }
  std::unique_ptr<StoryScript> script;
};

TEST_F(StoryDrawTest, RowsOfTenNoneAndFiveCharactersCompleteOnThe46thDraw) {
  set_page(*script, 0, 0, "AaBbCcDdEeFfGgHhIiJj", "", "KkLlMmNnOo");
  for (int32_t n = 1; n <= 29; ++n) {
    EXPECT_FALSE(draw_dialogue_page(*script)) << n;
    EXPECT_EQ(script->lines_shown, 0) << n;
  }
  EXPECT_FALSE(draw_dialogue_page(*script));  // 30th: the last unit shows
  EXPECT_EQ(script->lines_shown, 1);
  EXPECT_EQ(script->reveal_frames, 0);
  EXPECT_FALSE(draw_dialogue_page(*script));  // 31st: the empty row
  EXPECT_EQ(script->lines_shown, 2);
  EXPECT_EQ(draws_until_complete(false), 15);
  EXPECT_TRUE(script->text_drawn);
}

TEST_F(StoryDrawTest, RevealShowsOneTwoByteUnitEveryThreeFrames) {
  set_page(*script, 0, 0, "AaBbCc", "", "");
  draw_dialogue_page(*script);
  draw_dialogue_page(*script);
  EXPECT_EQ(script->reveal_frames, 2);
  draw_dialogue_page(*script);
  EXPECT_EQ(script->reveal_frames / script->frames_per_char, 1);
  EXPECT_EQ(script->lines_shown, 0);
}

TEST_F(StoryDrawTest, ThreeEmptyRowsCompleteOnTheThirdDraw) {
  set_page(*script, 0, 0, "", "", "");
  EXPECT_EQ(draws_until_complete(false), 3);
}

TEST_F(StoryDrawTest, SecondPageIsRevealedFromItsOwnRows) {
  set_page(*script, 0, 0, "", "", "");
  set_page(*script, 0, 1, "AaBb", "", "");
  script->page = 1;
  EXPECT_EQ(draws_until_complete(false), 8);  // 6 + 1 + 1
}

TEST_F(StoryDrawTest, EpilogueShowsTheNameRowWhole) {
  set_page(*script, 0, 0, "NAME", "AaBb", "");
  EXPECT_EQ(draws_until_complete(true), 7);  // 6 + 1, the name costs nothing
}

TEST_F(StoryDrawTest, CompletedByTheKeyDrawsWholeAtOnce) {
  set_page(*script, 0, 0, "AaBbCcDd", "Ee", "Ff");
  script->lines_shown = 3;
  EXPECT_TRUE(draw_dialogue_page(*script));
  EXPECT_EQ(script->reveal_frames, 0);
}

TEST_F(StoryDrawTest, PortraitOnAnEmptySideStandsOnThe32ndDraw) {
  for (int32_t n = 1; n <= 31; ++n) {
    EXPECT_FALSE(draw_story_portraits(*script, 1, 0, 0, 0, false)) << n;
  }
  EXPECT_EQ(script->left_slide, 30);
  EXPECT_TRUE(draw_story_portraits(*script, 1, 0, 0, 0, false));
  EXPECT_EQ(script->left_slide, 31);
}

// Both sides slide in 13 pixels a draw, from -493 and 787, and stand at -106
// and 400 from the 32nd draw on: the last step is 10 pixels.
TEST_F(StoryDrawTest, PortraitsSlideInThirteenPixelsADrawAndStandAtTheirPlaces) {
  constexpr int32_t kHeroineHandle = 30078;  // slot 77 + id 1, expression 0
  constexpr int32_t kOpponentHandle = 30081;  // slot 77 + id 4, expression 2
  game->images[78][0] = kHeroineHandle;
  game->images[81][2] = kOpponentHandle;
  struct Place {
    int32_t draw, left_x, right_x;
  };
  const Place places[] = {{2, -493, 787}, {31, -116, 410}, {32, -106, 400}, {40, -106, 400}};
  int32_t drawn = 0;
  for (const Place& p : places) {
    while (drawn < p.draw) {
      headless::ClearLog();
      draw_story_portraits(*script, 1, 4, 0, 2, false);
      ++drawn;
    }
    int32_t left_x = 0, right_x = 0;
    for (const headless::LogEntry& e : headless::Log()) {
      if (e.op == "DrawImage" && e.handle == kHeroineHandle) left_x = e.x;
      if (e.op == "DrawImage" && e.handle == kOpponentHandle) right_x = e.x;
    }
    EXPECT_EQ(left_x, p.left_x) << "draw " << p.draw;
    EXPECT_EQ(right_x, p.right_x) << "draw " << p.draw;
  }
}

TEST_F(StoryDrawTest, ReplacedCharacterSlidesOutFirstAndTheNewOneStandsOnThe61stDraw) {
  for (int32_t n = 0; n < 40; ++n) draw_story_portraits(*script, 1, 5, 0, 0, false);
  for (int32_t n = 1; n <= 60; ++n) {
    EXPECT_FALSE(draw_story_portraits(*script, 1, 8, 0, 3, true)) << n;
  }
  EXPECT_EQ(script->prev_right_id, 5);
  EXPECT_EQ(script->right_slide, 30);
  EXPECT_TRUE(draw_story_portraits(*script, 1, 8, 0, 3, true));
}

TEST_F(StoryDrawTest, SlideTimerRunsFromMinus30AndAnEmptyPastSkipsTheSlideOut) {
  draw_story_portraits(*script, 1, 0, 0, 0, false);
  EXPECT_EQ(script->left_slide, 0);  // no previous character: straight to the slide-in
  draw_story_portraits(*script, 1, 0, 0, 0, false);
  EXPECT_EQ(script->left_slide, 1);
}

TEST_F(StoryDrawTest, ExpressionChangeShowsAtOnceWithoutASlide) {
  for (int32_t n = 0; n < 40; ++n) draw_story_portraits(*script, 1, 5, 0, 0, false);
  const int32_t before = script->left_slide;
  EXPECT_TRUE(draw_story_portraits(*script, 1, 5, 2, 4, false));
  EXPECT_EQ(script->left_slide, before + 1);
  EXPECT_EQ(script->left_expr, 2);
  EXPECT_EQ(script->right_expr, 4);
}

TEST_F(StoryDrawTest, StageTitleRunsTwoHundredFrames) {
  script->step_frames = 0;
  EXPECT_FALSE(draw_stage_title(*script, 0));
  script->step_frames = 199;
  EXPECT_FALSE(draw_stage_title(*script, 0));
  script->step_frames = 200;
  EXPECT_TRUE(draw_stage_title(*script, 0));
}

// The banner slides in from the right fading in over 40 frames, stands until
// frame 160, then slides out to the left fading out until frame 200.
TEST_F(StoryDrawTest, StageTitleSlidesAndFadesAtTheEdgesOfItsPhases) {
  const int32_t handle = white_picture(kPicStageTitles, 0, 800);
  struct Case {
    int32_t t, x, alpha;
  };
  constexpr Case kCases[] = {{0, 800, 0},     {1, 780, 6},     {39, 20, 234},  {40, 0, 255},  {159, 0, 255},
                             {160, 0, 240},   {161, -20, 234}, {199, -780, 6}};
  for (const Case& c : kCases) {
    script->step_frames = c.t;
    shown([&] { EXPECT_FALSE(draw_stage_title(*script, 0)); });
    bool drawn = false;
    for (const headless::LogEntry& e : headless::Log()) {
      if (e.op != std::string_view("DrawImage") || e.handle != handle) continue;
      drawn = true;
      EXPECT_EQ(e.x, c.x) << "t " << c.t;
      EXPECT_EQ(e.y, 0) << "t " << c.t;
    }
    EXPECT_TRUE(drawn) << "t " << c.t;
    if (c.x < 800) {
      EXPECT_EQ(red_at(std::max(c.x, 0), 0), c.alpha) << "t " << c.t;
    }
  }
}

// The plate fades in as 8t over the step's first 30 frames, then stands.
TEST_F(StoryDrawTest, NamePlateFadesInOverThirtyFrames) {
  white_picture(kPicNamePlates, 3, 8);  // story id 4
  struct Case {
    int32_t t, alpha;
  };
  constexpr Case kCases[] = {{0, 0}, {1, 8}, {29, 232}, {30, 255}, {31, 255}};
  for (const Case& c : kCases) {
    script->step_frames = c.t;
    shown([&] { draw_name_plate(*script, true, 4); });
    EXPECT_EQ(red_at(480, 320), c.alpha) << "t " << c.t;
    shown([&] { draw_name_plate(*script, false, 4); });
    EXPECT_EQ(red_at(0, 320), c.alpha) << "t " << c.t;
  }
}

// Whoever listens is drawn at brightness 128; the speaker at full.
TEST_F(StoryDrawTest, TheListenerIsDrawnAtHalfBrightness) {
  white_picture(kPicPortraits, 0, 200);  // story id 1 (the heroine), expression 0
  white_picture(kPicPortraits + 3, 0, 200);  // story id 4
  for (const bool right_speaking : {false, true}) {
    for (int32_t n = 0; n < 40; ++n) draw_story_portraits(*script, 1, 4, 0, 0, right_speaking);
    shown([&] { EXPECT_TRUE(draw_story_portraits(*script, 1, 4, 0, 0, right_speaking)); });
    EXPECT_EQ(red_at(0, 0), right_speaking ? 128 : 255) << right_speaking;
    EXPECT_EQ(red_at(400, 0), right_speaking ? 255 : 128) << right_speaking;
  }
}

// ---- Ending roll ---------------------------------------------------------------

class EndingRollTest : public StoryDrawTest {
 protected:
  // One frame as the story-dialogue scene runs it.
  void frame() {
    run_ending_roll(*script);
    script->step_frames += 1;
  }
  int32_t frames_in_step(int32_t step) {
    int32_t n = 0;
    while (script->step == step && n < 100000) {
      frame();
      ++n;
    }
    return n;
  }
};

TEST_F(EndingRollTest, TimelineLoadsRollsFadesAndFinishes) {
  game->players[0].input_source = kSourceNone2;
  game->players[0].input_bits = 0;
  start_story_scene(*script, 18);
  EXPECT_EQ(frames_in_step(-1), 1);
  EXPECT_EQ(script->step_frames, 1);
  const int32_t slot = image_slot(game->edition, 139);
  EXPECT_NE(game->images[slot][0], 0);
  EXPECT_EQ(frames_in_step(0), 3361);
  EXPECT_EQ(frames_in_step(1), 65);
  EXPECT_FALSE(script->scene_finished);
  frame();
  EXPECT_TRUE(script->scene_finished);
  for (int32_t n = 0; n < 11; ++n) EXPECT_EQ(game->images[slot][n], -1) << n;
  frame();  // a finished roll repeats its close
  EXPECT_TRUE(script->scene_finished);
  EXPECT_EQ(script->step, 2);
}

TEST_F(EndingRollTest, AdvanceKeysNeverShortenTheRoll) {
  start_story_scene(*script, 18);
  frame();
  for (int32_t n = 0; n < 100; ++n) {
    handle_story_advance_key(*script);
    frame();
  }
  EXPECT_EQ(script->step, 0);
  EXPECT_EQ(script->step_frames, 101);
}

TEST_F(EndingRollTest, HoldingUpRunsSixFramesPerFrameWithTenUnlocked) {
  game->players[0].input_source = kSourceNone2;
  game->players[0].input_bits = kInputUp;
  game->unlocked_count = 10;
  start_story_scene(*script, 18);
  frame();  // the loading step's advance clears its +5
  EXPECT_EQ(script->step_frames, 1);
  frame();
  EXPECT_EQ(script->step_frames, 7);
  frame();
  EXPECT_EQ(script->step_frames, 13);
  game->unlocked_count = 9;
  frame();
  EXPECT_EQ(script->step_frames, 14);
}

// The roll's look at the edges of its timeline. Ending n is n pixels wide
// for n 7..10 (so each layered picture shows beside the narrower ones on top
// of it), 4 pixels otherwise, pure red: its red at x shows its alpha over the
// black. The stage-8 backdrop is green, the stage-1 one blue, both 8 pixels
// wide: at x 6 green is 255 minus the backdrop's alpha, blue the alpha.
TEST_F(EndingRollTest, RollFadesEachPictureAndLayersTheLaterOnesAtTheirClocks) {
  for (int32_t n = 1; n <= 11; ++n) {
    const int32_t width = n >= 7 && n <= 10 ? n - 6 : 4;
    ASSERT_TRUE(loader_test::write_png("Data/Ending" + std::to_string(n) + ".png", width, 1, 0xff0000));
  }
  ASSERT_TRUE(loader_test::write_png("stage8.png", 8, 1, 0x00ff00));
  ASSERT_TRUE(loader_test::write_png("stage1.png", 8, 1, 0x0000ff));
  const int32_t backdrops = image_slot(game->edition, kPicStageBackgrounds);
  game->images[backdrops][7] = LoadImageFile("stage8.png");
  game->images[backdrops][0] = LoadImageFile("stage1.png");
  game->players[0].input_source = kSourceNone2;
  game->players[0].input_bits = 0;
  start_story_scene(*script, 18);
  frame();  // loads the eleven pictures
  ASSERT_EQ(script->step, 0);
  const int32_t endings = image_slot(game->edition, kPicEnding);
  const auto ending = [&](int32_t n) { return game->images[endings][n - 1]; };

  struct Case {
    int32_t clock;
    std::vector<int32_t> pictures;  // ending pictures drawn, in order
    int32_t x;                      // where the fading (or only) picture shows alone
    int32_t red;                    // its alpha
    int32_t backdrop;               // the stage-1 backdrop's alpha: clock * 255 / 3360
  };
  const Case cases[] = {
      {0, {1}, 0, 0, 0},           {63, {1}, 0, 252, 4},         {64, {1}, 0, 255, 4},
      {272, {1}, 0, 255, 20},      {273, {1}, 0, 251, 20},       {335, {1}, 0, 3, 25},
      {336, {2}, 0, 0, 25},        {5 * 336 + 63, {6}, 0, 252, 132}, {5 * 336 + 300, {6}, 0, 143, 150},
      {6 * 336 + 63, {7}, 0, 252, 157}, {6 * 336 + 273, {7}, 0, 255, 173},
      {7 * 336 + 10, {8, 7}, 1, 40, 179}, {9 * 336 + 63, {10, 9, 8, 7}, 3, 252, 234},
      {9 * 336 + 64, {10, 9, 8, 7}, 3, 255, 234}, {3360, {11}, 0, 255, 255},
  };
  for (const Case& c : cases) {
    script->step = 0;
    script->step_frames = c.clock;
    ClearDrawTarget();
    headless::ClearLog();
    run_ending_roll(*script);
    PresentFrame();
    std::vector<int32_t> drawn;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == std::string_view("DrawImage")) drawn.push_back(e.handle);
    std::vector<int32_t> want = {game->images[backdrops][7], game->images[backdrops][0]};
    for (const int32_t n : c.pictures) want.push_back(ending(n));
    EXPECT_EQ(drawn, want) << "clock " << c.clock;
    EXPECT_EQ(static_cast<int32_t>(headless::PixelAt(c.x, 0) >> 16), c.red) << "clock " << c.clock;
    const uint32_t backdrop = headless::PixelAt(6, 0);
    EXPECT_EQ(static_cast<int32_t>((backdrop >> 8) & 0xff), 255 - c.backdrop) << "clock " << c.clock;
    EXPECT_EQ(static_cast<int32_t>(backdrop & 0xff), c.backdrop) << "clock " << c.clock;
  }
}

TEST(EndingRollBaseTest, BaseEditionHasNoSpeedUp) {
  SelectBackend(Backend::Headless);
  ASSERT_EQ(StartPlatform(), 0);
  {
    TempWorkDir dir;
    GameState game(kBaseEdition);
    game.players[0].input_source = kSourceNone2;
    game.players[0].input_bits = kInputLeft;
    game.unlocked_count = 10;
    StoryScript& script = *game.story;
    start_story_scene(script, 18);
    run_ending_roll(script);
    script.step_frames += 1;
    run_ending_roll(script);
    script.step_frames += 1;
    EXPECT_EQ(script.step_frames, 2);
  }
  StopPlatform();
}

// ---- The story-dialogue scene ----------------------------------------------------

int32_t seen_clock[8];
int32_t seen_calls = 0;

void record_clock(StoryScript& script) {
  if (seen_calls < 8) seen_clock[seen_calls] = script.step_frames;
  ++seen_calls;
}

void finish_now(StoryScript& script) { script.scene_finished = true; }

// An unlocked text step that never ends by itself.
void endless_text_step(StoryScript& script) {
  script.input_locked = false;
  if (script.step < 0) script.step = 0;
}

class StoryDialogueSceneTest : public HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    make_game(kFullEdition);
    game->scene = game->scene_id(Scene::StoryDialogue);
    game->mode = kMatchModeStory;
    game->players[0].input_source = kSourceNone2;
    game->players[0].input_bits = 0;
    game->players[0].continues = 0;
    for (int32_t k = 0; k < 13; ++k) game->unlock_order[k] = k;
  }
  StoryScript& story() { return *game->story; }
};

TEST_F(StoryDialogueSceneTest, StepFunctionSeesTheClockBeforeTheFramesPlusOne) {
  story().step_functions[0] = record_clock;
  game->story_phase = 0;
  start_story_scene(story(), 0);
  seen_calls = 0;
  for (int32_t n = 0; n < 3; ++n) game->run_story_dialogue_scene();
  EXPECT_EQ(seen_calls, 3);
  EXPECT_EQ(seen_clock[0], 0);
  EXPECT_EQ(seen_clock[1], 1);
  EXPECT_EQ(seen_clock[2], 2);
  EXPECT_EQ(story().step_frames, 3);
}

TEST_F(StoryDialogueSceneTest, CancelActsEveryFrameDecideOnceIn21Frames) {
  story().step_functions[0] = endless_text_step;
  game->story_phase = 0;
  start_story_scene(story(), 0);
  game->input_cooldown = 0;
  game->players[0].input_bits = kInputCancel;
  for (int32_t n = 0; n < 10; ++n) game->run_story_dialogue_scene();
  // First frame: the page completes; then advance, complete, advance, ...
  EXPECT_EQ(story().step, 5);

  start_story_scene(story(), 0);
  game->input_cooldown = 0;
  game->players[0].input_bits = kInputDecide;
  int32_t presses = 0;
  int32_t last_shown = 0;
  for (int32_t n = 0; n < 63; ++n) {
    const int32_t step_before = story().step;
    const int32_t shown_before = story().lines_shown;
    game->run_story_dialogue_scene();
    if (story().step != step_before || story().lines_shown != shown_before) {
      ++presses;
      last_shown = n;
    }
  }
  // The frames that act: 0, 21 and 42 (the cooldown falls from 20 below 0).
  EXPECT_EQ(presses, 3);
  EXPECT_EQ(last_shown, 42);
  EXPECT_EQ(game->input_cooldown, 20 - (62 - 42));
}

// A key that moves the story on keeps the save dialog that may follow from
// acting on it for 20 frames; one whose frame ends the scene leaves that to
// whatever comes next.
TEST_F(StoryDialogueSceneTest, AnAdvanceKeyHoldsOffTheSaveDialogUnlessTheSceneEnds) {
  struct Case {
    StoryStepFunction step_function;
    uint8_t bits;
    int32_t input_delay;
  };
  const Case cases[] = {
      {endless_text_step, kInputCancel, 20},
      {endless_text_step, kInputDecide, 20},
      {endless_text_step, 0, -5},
      {finish_now, kInputCancel, -5},
      {finish_now, kInputDecide, -5},
  };
  for (const Case& c : cases) {
    story().step_functions[0] = c.step_function;
    game->scene = game->scene_id(Scene::StoryDialogue);
    game->story_phase = 0;
    start_story_scene(story(), 0);
    game->input_cooldown = 0;
    game->replays->input_delay = -5;
    game->players[0].input_bits = c.bits;
    game->run_story_dialogue_scene();
    EXPECT_EQ(game->replays->input_delay, c.input_delay) << "bits " << int{c.bits};
  }
}

TEST_F(StoryDialogueSceneTest, FinishedPreBattleSceneHandsOverToTheMatchIntro) {
  story().step_functions[2] = finish_now;
  game->stage = 2;
  game->story_phase = 0;
  game->players[1].input_source = kSourcePad2;
  game->effect_write = 9;
  start_story_scene(story(), 2);
  game->run_story_dialogue_scene();
  EXPECT_EQ(game->scene, game->scene_id(Scene::MatchIntro));
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->story_phase, 1);
  EXPECT_EQ(game->players[1].input_source, kSourceCpu);
  EXPECT_EQ(game->effect_write, 0);
  EXPECT_EQ(story().current_scene, 3);
  EXPECT_FALSE(story().scene_finished);
  EXPECT_EQ(story().step, -1);
}

TEST_F(StoryDialogueSceneTest, FinishedPostBattleSceneStartsTheNextStage) {
  story().step_functions[5] = finish_now;
  game->stage = 3;
  game->story_phase = 2;
  start_story_scene(story(), 5);
  game->run_story_dialogue_scene();
  EXPECT_EQ(game->stage, 4);
  EXPECT_EQ(game->story_phase, 0);
  EXPECT_EQ(story().current_scene, 6);
  EXPECT_EQ(game->players[1].character, 4);
  EXPECT_EQ(game->scene, game->scene_id(Scene::StoryDialogue));
}

// Stage 8 is the last one for a run that used a continue; the flag is worked
// out afresh at every stage.
TEST_F(StoryDialogueSceneTest, StageEightAfterAContinueIsTheLastStage) {
  struct Case {
    int32_t finished_stage;
    int32_t continues;
    bool last_stage;
  };
  constexpr Case kCases[] = {{7, 1, true}, {7, 0, false}, {6, 1, false}, {5, 0, false}};
  for (const Case& c : kCases) {
    const int32_t post_battle = 2 * c.finished_stage - 1;
    story().step_functions[post_battle] = finish_now;
    game->stage = c.finished_stage;
    game->story_phase = 2;
    game->players[0].continues = c.continues;
    game->last_stage = !c.last_stage;
    start_story_scene(story(), post_battle);
    game->run_story_dialogue_scene();
    EXPECT_EQ(game->stage, c.finished_stage + 1);
    EXPECT_EQ(game->last_stage, c.last_stage) << "stage " << c.finished_stage << ", continues " << c.continues;
    EXPECT_EQ(story().current_scene, 2 * c.finished_stage);
  }
}

TEST_F(StoryDialogueSceneTest, EpilogueHandsOverToTheEndingRoll) {
  story().step_functions[15] = finish_now;
  game->stage = 8;
  game->story_phase = 2;
  start_story_scene(story(), 15);
  game->run_story_dialogue_scene();
  EXPECT_EQ(game->stage, 9);
  EXPECT_EQ(game->story_phase, 3);
  EXPECT_EQ(story().current_scene, 18);
  EXPECT_TRUE(story().input_locked);
}

TEST_F(StoryDialogueSceneTest, EndingWithoutContinueAboveEasyLeadsToStageNine) {
  story().step_functions[18] = finish_now;
  game->stage = 9;
  game->difficulty = kDifficultyLunatic;
  game->story_phase = 3;
  game->players[1].handicap = 3;
  start_story_scene(story(), 18);
  game->run_story_dialogue_scene();
  EXPECT_EQ(game->story_phase, 0);
  EXPECT_EQ(story().current_scene, 16);
  EXPECT_TRUE(game->last_stage);
  EXPECT_EQ(game->players[1].handicap, 0);
  EXPECT_EQ(game->players[1].character, 9);
}

TEST_F(StoryDialogueSceneTest, EndingOnEasyEndsTheRun) {
  story().step_functions[18] = finish_now;
  game->stage = 9;
  game->difficulty = kDifficultyEasy;
  game->story_phase = 3;
  start_story_scene(story(), 18);
  game->run_story_dialogue_scene();
  EXPECT_EQ(game->story_phase, 3);
  EXPECT_EQ(story().current_scene, 18);
  EXPECT_TRUE(story().scene_finished);
}

}  // namespace
