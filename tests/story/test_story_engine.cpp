#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/input.h"
#include "battle/player.h"
#include "shell/asset_list.h"
#include "shell/difficulty_select.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/music.h"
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

// A press on a page still revealing, whichever row it has reached, shows the
// page whole; only a press on a complete page moves to the next step and
// turns the page.
TEST(StoryEngineTest, APressCompletesAnyRevealingRowAndMovesOnOnlyFromACompletePage) {
  struct Case {
    int32_t lines_shown;
    int32_t step_after, page_after, lines_shown_after;
  };
  constexpr Case kCases[] = {{0, 3, 0, 3}, {1, 3, 0, 3}, {2, 3, 0, 3}, {3, 4, 1, 0}};
  for (const Case& c : kCases) {
    auto script = built_script();
    start_story_scene(*script, 0);
    script->input_locked = false;
    script->step = 3;
    script->text_drawn = true;
    script->left_slide = script->right_slide = 40;
    script->lines_shown = c.lines_shown;
    handle_story_advance_key(*script);
    EXPECT_EQ(script->step, c.step_after) << "rows shown " << c.lines_shown;
    EXPECT_EQ(script->page, c.page_after) << "rows shown " << c.lines_shown;
    EXPECT_EQ(script->lines_shown, c.lines_shown_after) << "rows shown " << c.lines_shown;
  }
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

// A page drawn is its rows, each a black shadow 2 pixels right of and below
// its text: the dialogue at x 50 from y 440 in white, size 24; the epilogue
// at x 90 from y 470, size 22, in its speaker's colour (the heroine light
// blue, Orrel light red, Dwyla light green); rows 40 apart, every text edged
// in (0, 0, 68). The expected frame is drawn by hand with those calls, both
// over grey so that the black shadows show; a row still revealing shows the
// two-byte units its frames have reached.
TEST_F(StoryDrawTest, PagesDrawTheirRowsInTheirPlacesSizesAndColours) {
  struct Case {
    const char* what;
    int32_t speaker;  // -1: a dialogue page
    int32_t draws;    // fresh draws of the page, or 0 when a key completed it
    std::array<const char*, 3> rows_shown;
    int32_t x, y, size;
    uint32_t colour;
  };
  const Case kCases[] = {
      {"a whole dialogue page", -1, 0, {"Deal me in. ", "Cards fall today", "Ready?"}, 50, 440, 24, 0xFFFFFF},
      {"row 0 at its 7th frame", -1, 7, {"Deal", "", ""}, 50, 440, 24, 0xFFFFFF},
      {"row 1 at its 4th frame", -1, 22, {"Deal me in. ", "Ca", ""}, 50, 440, 24, 0xFFFFFF},
      {"the heroine's epilogue page", 0, 0, {"Deal me in. ", "Cards fall today", "Ready?"}, 90, 470, 22, 0xCCCCFF},
      {"Orrel's", 1, 0, {"Deal me in. ", "Cards fall today", "Ready?"}, 90, 470, 22, 0xFFCCCC},
      {"Dwyla's", 2, 0, {"Deal me in. ", "Cards fall today", "Ready?"}, 90, 470, 22, 0xCCFFCC},
      {"an epilogue speech at its 6th frame", 1, 6, {"Deal me in. ", "Card", ""}, 90, 470, 22, 0xFFCCCC},
  };
  constexpr uint32_t kGrey = 0x808080;
  const auto band = [] {
    std::vector<uint32_t> pixels;
    for (int32_t y = 420; y < 600; ++y) {
      for (int32_t x = 0; x < 800; ++x) pixels.push_back(headless::PixelAt(x, y));
    }
    return pixels;
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    start_story_scene(*script, 0);
    set_page(*script, 0, 0, "Deal me in. ", "Cards fall today", "Ready?");
    script->reveal_frames = 0;
    script->lines_shown = c.draws == 0 ? 3 : 0;
    for (int32_t n = 1; n < c.draws; ++n) {
      c.speaker < 0 ? draw_dialogue_page(*script) : draw_epilogue_page(*script, c.speaker);
    }
    shown([&] {
      DrawRectangle(0, 420, 800, 600, kGrey, 1);
      c.speaker < 0 ? draw_dialogue_page(*script) : draw_epilogue_page(*script, c.speaker);
    });
    const std::vector<uint32_t> drawn = band();
    shown([&] {
      DrawRectangle(0, 420, 800, 600, kGrey, 1);
      SetTextSize(c.size);
      for (int32_t row = 2; row >= 0; --row) {
        DrawTextLine(c.x + 2, c.y + 2 + 40 * row, c.rows_shown[static_cast<size_t>(row)], 0x000000, 0x000000);
        DrawTextLine(c.x, c.y + 40 * row, c.rows_shown[static_cast<size_t>(row)], c.colour, 0x000044);
      }
    });
    const std::vector<uint32_t> expected = band();
    ASSERT_GT(std::count(expected.begin(), expected.end(), c.colour), 0);
    ASSERT_GT(std::count(expected.begin(), expected.end(), 0x000044u), 0);
    ASSERT_GT(std::count(expected.begin(), expected.end(), 0x000000u), 0);
    EXPECT_TRUE(drawn == expected);
  }
}

// When a side changes character, the one it replaces slides out with the
// expression it had, 13 pixels a draw (left from -129 to -506, right from
// 423 to 800), then the new one slides in with its own (left from -493,
// right from 787) and stands on the 61st draw; here the two swap sides, and
// an expression changed during the slide shows at once.
TEST_F(StoryDrawTest, CharactersSwappingSidesSlideOutWithTheirOldExpressionsAndInWithTheirNew) {
  const auto handle_of = [](int32_t id, int32_t expr) { return 40000 + 10 * id + expr; };
  for (const int32_t id : {1, 4}) {
    for (int32_t expr = 0; expr < 8; ++expr) {
      game->images[image_slot(game->edition, kPicPortraits + id - 1)][expr] = handle_of(id, expr);
    }
  }
  for (int32_t n = 0; n < 40; ++n) draw_story_portraits(*script, 1, 4, 2, 3, false);
  struct Case {
    int32_t draw;                // of the swapped cast
    int32_t left_expr, right_expr;  // asked for on this and the draws before it
    int32_t left_handle, left_x, right_handle, right_x;
    bool in_place;
  };
  const Case kCases[] = {
      {1, 0, 5, handle_of(1, 2), -129, handle_of(4, 3), 423, false},
      {30, 0, 5, handle_of(1, 2), -506, handle_of(4, 3), 800, false},
      {31, 0, 5, handle_of(4, 0), -493, handle_of(1, 5), 787, false},
      {45, 6, 7, handle_of(4, 6), 13 * 15 - 506, handle_of(1, 7), 800 - 13 * 15, false},
      {60, 6, 7, handle_of(4, 6), -116, handle_of(1, 7), 410, false},
      {61, 6, 7, handle_of(4, 6), -106, handle_of(1, 7), 400, true},
  };
  int32_t drawn = 0;
  for (const Case& c : kCases) {
    bool in_place = false;
    while (drawn < c.draw) {
      headless::ClearLog();
      in_place = draw_story_portraits(*script, 4, 1, c.left_expr, c.right_expr, true);
      ++drawn;
    }
    std::vector<std::pair<int32_t, int32_t>> portraits;  // handle, x
    for (const headless::LogEntry& e : headless::Log()) {
      if (e.op == std::string_view("DrawImage") && e.handle >= 40000 && e.handle < 40100) {
        EXPECT_EQ(e.y, 0) << "draw " << c.draw;
        portraits.emplace_back(e.handle, e.x);
      }
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {{c.left_handle, c.left_x}, {c.right_handle, c.right_x}};
    EXPECT_EQ(portraits, expected) << "draw " << c.draw;
    EXPECT_EQ(in_place, c.in_place) << "draw " << c.draw;
  }
}

// After the portraits the text window is drawn at (25, 400) at alpha 196,
// at full brightness whichever side speaks.
TEST_F(StoryDrawTest, TheTextWindowIsDrawnAtAlpha196AtFullBrightness) {
  white_picture(kPicTextWindow, 0, 4);
  for (const bool right_speaking : {false, true}) {
    shown([&] { draw_story_portraits(*script, 1, 4, 0, 0, right_speaking); });
    EXPECT_EQ(red_at(25, 400), 196) << right_speaking;
    EXPECT_EQ(red_at(28, 400), 196) << right_speaking;
    EXPECT_EQ(red_at(29, 400), 0) << right_speaking;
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

// Ending n is n pixels wide and pure red, so the red run from x 0 of a
// frame over black tells which picture it shows and at what alpha.
void write_ending_strips() {
  for (int32_t n = 1; n <= 11; ++n) {
    ASSERT_TRUE(loader_test::write_png("Data/Ending" + std::to_string(n) + ".png", n, 1, 0xff0000));
  }
}

struct RedRun {
  int32_t width, red;
  bool operator==(const RedRun&) const = default;
};

RedRun red_run_at_top() {
  int32_t width = 0;
  while (width < 800 && (headless::PixelAt(width, 0) >> 16) != 0) ++width;
  return {width, static_cast<int32_t>(headless::PixelAt(0, 0) >> 16)};
}

// Up or Left, each alone or both, runs the clock 6 frames per frame in every
// step once at least ten characters are unlocked, in the full edition only.
// The 58th frame then shows Ending2 at clock 342 (alpha 4 x 6) instead of
// Ending1 at clock 57 (alpha 4 x 57); the roll ends at the first clock above
// 3360 (6 x 561 instead of 3361) and the fade at the first above 64 (6 x 11
// instead of 65).
TEST_F(EndingRollTest, UpOrLeftSpeedsTheRollUpInTheFullEditionOnceTenAreUnlocked) {
  write_ending_strips();
  struct Case {
    const char* what;
    const Edition* edition;
    int32_t unlocked;
    uint8_t bits;
    bool fast;
  };
  const Case kCases[] = {
      {"Up, ten unlocked", &kFullEdition, 10, kInputUp, true},
      {"Left, ten unlocked", &kFullEdition, 10, kInputLeft, true},
      {"Up and Left, all unlocked", &kFullEdition, 13, kInputUp | kInputLeft, true},
      {"Up, nine unlocked", &kFullEdition, 9, kInputUp, false},
      {"Left, nine unlocked", &kFullEdition, 9, kInputLeft, false},
      {"Down", &kFullEdition, 10, kInputDown, false},
      {"Right", &kFullEdition, 10, kInputRight, false},
      {"Decide and Cancel", &kFullEdition, 10, kInputDecide | kInputCancel, false},
      {"nothing held", &kFullEdition, 13, 0, false},
      {"Up in the base edition", &kBaseEdition, 10, kInputUp, false},
      {"Left in the base edition", &kBaseEdition, 10, kInputLeft, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    make_game(*c.edition);
    game->players[0].input_source = kSourceNone2;
    game->players[0].input_bits = c.bits;
    game->unlocked_count = c.unlocked;
    start_story_scene(*script, kStoryEndingRoll);
    std::vector<int32_t> lengths(3, 0);  // frames of steps -1, 0 and 1
    RedRun at58{};
    for (int32_t n = 1; n < 10000 && !script->scene_finished; ++n) {
      const int32_t step = script->step;
      if (n == 58) ClearDrawTarget();
      frame();
      if (n == 58) {
        PresentFrame();
        at58 = red_run_at_top();
      }
      if (step >= -1 && step <= 1) ++lengths[static_cast<size_t>(step + 1)];
    }
    EXPECT_TRUE(script->scene_finished);
    EXPECT_EQ(lengths, (std::vector<int32_t>{1, c.fast ? 561 : 3361, c.fast ? 11 : 65}));
    EXPECT_TRUE(at58 == (c.fast ? RedRun{2, 24} : RedRun{1, 228})) << "width " << at58.width << ", red " << at58.red;
  }
}

// Every frame of the roll, its close included, halts the two battle tracks,
// the last-spell, last-battle and story tracks; the roll starts the opening
// tune once, not looped, on its first frame and halts it on every call
// once it has finished.
TEST_F(EndingRollTest, EveryFrameSilencesTheOtherMusicAndTheEndSilencesItsOwn) {
  for (int32_t k = 0; k < kMusicTrackCount; ++k) game->music_handles[k] = 6000 + k;
  game->players[0].input_source = kSourceNone2;
  game->players[0].input_bits = kInputUp;
  game->unlocked_count = 10;
  start_story_scene(*script, kStoryEndingRoll);
  const std::vector<int32_t> silenced = {kTrackBattle, kTrackPinch, kTrackLastSpell, kTrackStory, kTrackLastBattle};
  std::vector<int32_t> with_its_own = silenced;
  with_its_own.push_back(kTrackEnding);
  std::sort(with_its_own.begin(), with_its_own.end());
  int32_t finished_frames = 0;
  for (int32_t n = 1; n < 2000 && finished_frames < 2; ++n) {
    const bool finished = script->step >= 2;
    headless::ClearLog();
    frame();
    std::vector<int32_t> halted;
    std::vector<std::array<int32_t, 3>> started;  // track, play type, restart
    for (const headless::LogEntry& e : headless::Log()) {
      if (e.op == std::string_view("HaltSound")) halted.push_back(e.handle - 6000);
      if (e.op == std::string_view("StartSound")) started.push_back({e.handle - 6000, e.x, e.y});
    }
    std::sort(halted.begin(), halted.end());
    EXPECT_EQ(halted, finished ? with_its_own : silenced) << "frame " << n;
    if (n == 1) {
      EXPECT_EQ(started, (std::vector<std::array<int32_t, 3>>{{kTrackEnding, 1, 1}}));
    } else {
      EXPECT_TRUE(started.empty()) << "frame " << n;
    }
    finished_frames += finished ? 1 : 0;
  }
  EXPECT_TRUE(script->scene_finished);
}

// The fade darkens Ending11 at 4 x clock (the fade picture here is white so
// that its alpha shows) and the finished roll shows the fade picture alone,
// opaque, on every call.
TEST_F(EndingRollTest, TheFadeCoversEnding11AndTheFinishedRollShowsOnlyTheFadePicture) {
  write_ending_strips();
  white_picture(kPicBlackBack, 0, 1);
  game->players[0].input_source = kSourceNone2;
  game->players[0].input_bits = 0;
  start_story_scene(*script, kStoryEndingRoll);
  frame();  // loads the pictures
  struct Case {
    int32_t step, clock;
    uint32_t over_black;     // at (400, 300)
    uint32_t over_ending11;  // at (10, 0), where Ending11 alone lies
  };
  constexpr Case kCases[] = {
      {1, 1, 0x040404, 0xff0404},     {1, 63, 0xfcfcfc, 0xfffcfc},    {1, 64, 0xffffff, 0xffffff},
      {2, 0, 0xffffff, 0xffffff},     {2, 70, 0xffffff, 0xffffff},
  };
  for (const Case& c : kCases) {
    script->step = c.step;
    script->step_frames = c.clock;
    shown([&] { run_ending_roll(*script); });
    EXPECT_EQ(headless::PixelAt(400, 300), c.over_black) << "step " << c.step << ", clock " << c.clock;
    EXPECT_EQ(headless::PixelAt(10, 0), c.over_ending11) << "step " << c.step << ", clock " << c.clock;
    if (c.step == 1) {
      EXPECT_EQ(headless::PixelAt(11, 0), c.over_black) << "clock " << c.clock;  // past Ending11
    }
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
