#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/music.h"
#include "story/story_script.h"
#include "support/bounded_wait.h"
#include "support/headless_game.h"

namespace {

// Filled rows of every page of scenes 0..17, in page order.
const std::vector<std::vector<int32_t>> kFilledRows = {
    {1, 1, 1, 2, 3, 1, 1, 2, 3, 2, 1, 1},
    {1, 2, 2, 2, 2, 1, 1, 2, 1, 1, 3, 2, 1, 3, 2, 2},
    {2, 1, 1, 1, 1, 1, 1},
    {1, 2, 2},
    {2, 1, 2, 1, 2, 3, 1, 1, 3, 1, 1, 1, 2},
    {3, 1},
    {1, 1, 2, 2, 3, 2, 1, 1, 2, 1, 1},
    {2, 1, 2, 1},
    {1, 1, 1, 2, 1, 1},
    {1, 2, 3, 2, 1, 1, 1, 2, 1},
    {2, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1, 1},
    {1, 1, 1, 1, 2, 2, 1},
    {1, 2, 2, 1, 1},
    {1, 2, 2, 3, 1, 1, 1},
    {2, 1, 2, 1, 1, 1, 1, 2, 2, 2, 1},
    {2, 3, 3, 2, 3, 3, 3, 2, 3, 3, 2, 3, 2, 2, 2, 3, 2, 3, 2, 2, 2, 2, 2},
    {2, 2, 1, 1, 2, 1, 2, 3, 2, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1},
    {2, 2, 2, 1, 2, 2, 1, 1, 1, 3, 1},
};

// Last step of every scene.
constexpr int32_t kLastStep[18] = {17, 17, 10, 3, 14, 2, 12, 4, 7, 9, 15, 7, 6, 7, 11, 26, 27, 12};

constexpr int32_t kSoundBase = 5000;
constexpr int32_t kMusicBase = 6000;
constexpr int32_t kFadeHandle = 7057;
constexpr int32_t kStageTitleBase = 7380;  // + stage index
// Far more frames than a whole story scene takes without a key.
constexpr int32_t kSceneFrameLimit = 20000;

struct Cast {
  int32_t left_id, left_expr, right_id, right_expr;
};

// What one frame of the story-dialogue scene did.
struct FrameRecord {
  int32_t step;   // step when the frame began
  int32_t clock;  // clock the step function saw
  Cast cast;      // portraits after the call
  std::vector<int32_t> sounds_started;
  std::vector<int32_t> stage_titles;  // stage indexes of the titles drawn
};

class StageScriptTest : public HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    GameState& g = make_game(kFullEdition);
    for (int32_t k = 0; k < kSoundEffectCount; ++k) g.se_handles[k] = kSoundBase + k;
    for (int32_t k = 0; k < kMusicTrackCount; ++k) g.music_handles[k] = kMusicBase + k;
    g.images[57][0] = kFadeHandle;
    for (int32_t i = 0; i < 9; ++i) g.images[138][i] = kStageTitleBase + i;
  }
  StoryScript& story() { return *game->story; }

  // One frame as the story-dialogue scene runs it: the step function, the
  // clock, and optionally one advance key.
  FrameRecord frame(bool press = false) {
    StoryScript& s = story();
    headless::ClearLog();
    FrameRecord r{s.step, s.step_frames, {}, {}, {}};
    s.step_functions[s.current_scene](s);
    s.step_frames += 1;
    if (press) handle_story_advance_key(s);
    r.cast = {s.left_id, s.left_expr, s.right_id, s.right_expr};
    for (const headless::LogEntry& e : headless::Log()) {
      if (e.op == std::string_view("StartSound")) r.sounds_started.push_back(e.handle);
      if (e.op == std::string_view("DrawImage") && e.handle >= kStageTitleBase && e.handle < kStageTitleBase + 9)
        r.stage_titles.push_back(e.handle - kStageTitleBase);
    }
    return r;
  }

  // Runs a scene with no key until it finishes.
  std::vector<FrameRecord> run_unattended(int32_t scene) {
    start_story_scene(story(), scene);
    std::vector<FrameRecord> frames;
    while (!story().scene_finished && frames.size() < static_cast<size_t>(kSceneFrameLimit)) frames.push_back(frame());
    return frames;
  }

  // Runs a scene with no key and compares the portraits after every frame
  // of each step with the step's row.
  void expect_casts(int32_t scene, const std::vector<Cast>& expected) {
    for (const FrameRecord& f : run_unattended(scene)) {
      if (f.step < 0 || f.step >= static_cast<int32_t>(expected.size())) continue;
      const Cast& e = expected[static_cast<size_t>(f.step)];
      EXPECT_EQ(f.cast.left_id, e.left_id) << "scene " << scene << ", step " << f.step;
      EXPECT_EQ(f.cast.left_expr, e.left_expr) << "scene " << scene << ", step " << f.step;
      EXPECT_EQ(f.cast.right_id, e.right_id) << "scene " << scene << ", step " << f.step;
      EXPECT_EQ(f.cast.right_expr, e.right_expr) << "scene " << scene << ", step " << f.step;
    }
  }

  // Frames spent in each step, from -1 on.
  static std::vector<int32_t> step_lengths(const std::vector<FrameRecord>& frames, int32_t last_step) {
    std::vector<int32_t> lengths(static_cast<size_t>(last_step + 2), 0);
    for (const FrameRecord& f : frames) {
      if (f.step >= -1 && f.step <= last_step) ++lengths[static_cast<size_t>(f.step + 1)];
    }
    return lengths;
  }

  // Draws a text page takes to complete: 3 per character, 1 per empty row.
  int32_t reveal_draws(int32_t scene, int32_t page) {
    int32_t draws = 0;
    for (int32_t row = 0; row < 3; ++row) {
      const int32_t units = static_cast<int32_t>(std::strlen(story().lines[scene][3 * page + row])) / 2;
      draws += units == 0 ? 1 : 3 * units;
    }
    return draws;
  }
};

// ---- Text -------------------------------------------------------------------------

TEST_F(StageScriptTest, EveryScenePageFillsTheRowsOfTheTable) {
  for (int32_t scene = 0; scene < 18; ++scene) {
    const std::vector<int32_t>& pattern = kFilledRows[static_cast<size_t>(scene)];
    const int32_t line_count = 3 * static_cast<int32_t>(pattern.size());
    for (int32_t page = 0; page < static_cast<int32_t>(pattern.size()); ++page) {
      for (int32_t row = 0; row < 3; ++row) {
        const char* line = story().lines[scene][3 * page + row];
        const bool filled = row < pattern[static_cast<size_t>(page)];
        EXPECT_EQ(line[0] != '\0', filled) << "scene " << scene << " page " << page << " row " << row;
      }
    }
    for (int32_t line = line_count; line < kStoryLinesPerScene; ++line) {
      EXPECT_EQ(story().lines[scene][line][0], '\0') << "scene " << scene << " line " << line;
    }
  }
}

TEST_F(StageScriptTest, EveryLineIsEvenPlainTextOfAtMost54Bytes) {
  for (int32_t scene = 0; scene < 18; ++scene) {
    for (int32_t line = 0; line < kStoryLinesPerScene; ++line) {
      const char* text = story().lines[scene][line];
      const size_t length = std::strlen(text);
      EXPECT_EQ(length % 2, 0u) << scene << ":" << line << " " << text;
      EXPECT_LE(length, 54u) << scene << ":" << line << " " << text;
      for (size_t k = 0; k < length; ++k) {
        EXPECT_TRUE(text[k] >= 0x20 && text[k] <= 0x7e) << scene << ":" << line;
      }
    }
  }
}

TEST_F(StageScriptTest, EpiloguePagesOpenWithTheSpeakersName) {
  for (int32_t page = 0; page < 23; ++page) {
    const std::string name = story().lines[kStoryEpilogue][3 * page];
    EXPECT_TRUE(name == "Hollin" || name == "Orrel " || name == "Dwyla ") << page << " " << name;
  }
}

TEST_F(StageScriptTest, BuildersInstallTheEighteenStepFunctionsInOrder) {
  const StoryStepFunction expected[18] = {
      run_stage1_prebattle, run_stage1_postbattle, run_stage2_prebattle, run_stage2_postbattle,
      run_stage3_prebattle, run_stage3_postbattle, run_stage4_prebattle, run_stage4_postbattle,
      run_stage5_prebattle, run_stage5_postbattle, run_stage6_prebattle, run_stage6_postbattle,
      run_stage7_prebattle, run_stage7_postbattle, run_stage8_prebattle, run_stage8_postbattle,
      run_stage9_prebattle, run_stage9_postbattle};
  for (int32_t scene = 0; scene < 18; ++scene) EXPECT_EQ(story().step_functions[scene], expected[scene]) << scene;
}

// ---- Stepping ---------------------------------------------------------------------

TEST_F(StageScriptTest, StageOnePrebattleRunsItsStepsForTheirLengths) {
  game->bg_image = 5;
  game->bg_overlay_on = true;
  const std::vector<FrameRecord> frames = run_unattended(kStoryStage1Pre);
  ASSERT_TRUE(story().scene_finished);
  const std::vector<int32_t> lengths = step_lengths(frames, 17);
  // Opening fade: clock 0..64.
  EXPECT_EQ(lengths[0], 65);
  // The heroine slides in from nobody: in place on the 32nd draw.
  EXPECT_EQ(lengths[1], 32);
  EXPECT_EQ(lengths[2], 151);  // name plate, clock 1..151
  EXPECT_EQ(lengths[3], reveal_draws(0, 0) + 150);
  EXPECT_EQ(lengths[4], reveal_draws(0, 1) + 150);
  EXPECT_EQ(lengths[5], reveal_draws(0, 2) + 150);
  EXPECT_EQ(lengths[6], 61);  // pause
  EXPECT_EQ(lengths[7], reveal_draws(0, 3) + 150);
  EXPECT_EQ(lengths[8], 200);  // stage title
  EXPECT_EQ(lengths[9], 121);  // thrown sprites
  EXPECT_EQ(lengths[10], reveal_draws(0, 4) + 150);
  EXPECT_EQ(lengths[11], reveal_draws(0, 5) + 150);
  // The opponent slides into an empty side first: 31 held draws.
  EXPECT_EQ(lengths[12], 31 + reveal_draws(0, 6) + 150);
  EXPECT_EQ(lengths[13], 151);
  for (int32_t step = 13; step <= 17; ++step) {
    EXPECT_EQ(lengths[static_cast<size_t>(step + 1)], reveal_draws(0, step - 6) + 150) << step;
  }
  // The last text step moves past the end; the next call ends the scene.
  EXPECT_EQ(frames.back().step, 18);
  EXPECT_EQ(story().page, 12);
  EXPECT_EQ(game->bg_image, 5);  // stage 1 keeps the background it was given
  EXPECT_FALSE(game->bg_overlay_on);
  EXPECT_FALSE(story().input_locked);
}

TEST_F(StageScriptTest, StageOnePrebattleShowsTheTablesPortraits) {
  expect_casts(kStoryStage1Pre,
               {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 2, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0},
                {1, 3, 0, 0}, {1, 3, 0, 0}, {1, 7, 0, 0}, {1, 7, 0, 0}, {1, 7, 0, 0}, {1, 7, 4, 3},
                {1, 7, 4, 3}, {1, 3, 4, 3}, {1, 3, 4, 2}, {1, 3, 4, 2}, {1, 3, 4, 2}, {1, 5, 4, 2}});
}

// Tovi (5) waits hidden as nobody with expression 5 under the title; the
// heroine and Lunde (3) trade expressions line by line after stage 6.
TEST_F(StageScriptTest, StageFourPrebattleAndStageSixPostbattleShowTheirTablesPortraits) {
  expect_casts(kStoryStage4Pre, {{1, 0, 0, 5}, {1, 0, 5, 5}, {1, 3, 5, 5}, {1, 3, 5, 5}, {1, 3, 5, 5},
                                 {1, 3, 5, 5}, {1, 0, 5, 0}, {1, 2, 5, 0}, {1, 2, 5, 0}, {1, 0, 5, 3},
                                 {1, 0, 5, 3}, {1, 0, 5, 3}, {1, 0, 5, 5}});
  expect_casts(kStoryStage6Post, {{1, 4, 3, 4}, {1, 4, 3, 4}, {1, 0, 3, 4}, {1, 0, 3, 4}, {1, 2, 3, 4},
                                  {1, 2, 3, 4}, {1, 4, 3, 4}, {1, 4, 3, 4}});
}

// Every other dialogue scene but the epilogue (which shows no portraits),
// step by step from step 0: left id and expression, right id and expression.
TEST_F(StageScriptTest, EveryOtherDialogueSceneShowsItsTablesPortraits) {
  struct SceneCasts {
    int32_t scene;
    std::vector<Cast> steps;
  };
  const SceneCasts kScenes[] = {
      {kStoryStage1Post,
       {{1, 4, 4, 4}, {1, 4, 4, 4}, {1, 0, 4, 4}, {1, 0, 4, 4}, {1, 0, 4, 4}, {1, 0, 7, 6}, {1, 0, 7, 6},
        {1, 0, 7, 6}, {1, 0, 7, 6}, {1, 0, 7, 6}, {1, 3, 7, 6}, {1, 3, 7, 6}, {1, 3, 4, 4}, {1, 3, 4, 4},
        {1, 3, 7, 7}, {1, 3, 7, 7}, {0, 3, 4, 4}, {0, 3, 4, 4}}},
      {kStoryStage2Pre,
       {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 6, 6}, {1, 5, 6, 6}, {1, 5, 6, 6}, {1, 5, 6, 6}, {1, 3, 6, 3},
        {1, 3, 6, 3}, {1, 3, 6, 3}, {1, 3, 6, 3}, {1, 5, 6, 3}}},
      {kStoryStage2Post,
       {{1, 0, 6, 4}, {1, 0, 6, 4}, {0, 0, 6, 4}, {0, 3, 6, 4}}},
      {kStoryStage3Pre,
       {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 9, 0}, {1, 4, 9, 0}, {1, 4, 9, 3}, {1, 4, 9, 3}, {1, 4, 9, 5},
        {1, 4, 9, 5}, {1, 3, 9, 5}, {1, 0, 9, 2}, {1, 0, 9, 5}, {1, 0, 9, 5}, {1, 0, 9, 2}, {1, 0, 9, 2},
        {1, 0, 9, 5}}},
      {kStoryStage3Post,
       {{1, 4, 9, 4}, {0, 0, 9, 4}, {0, 3, 9, 4}}},
      {kStoryStage4Post,
       {{1, 5, 5, 4}, {1, 5, 5, 4}, {1, 2, 5, 4}, {0, 2, 5, 4}, {0, 3, 5, 4}}},
      {kStoryStage5Pre,
       {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 5, 0, 0}, {1, 3, 0, 0}, {1, 3, 10, 0}, {1, 3, 10, 0}, {1, 6, 10, 3},
        {1, 6, 10, 3}}},
      {kStoryStage5Post,
       {{1, 6, 10, 4}, {1, 0, 10, 4}, {1, 0, 10, 4}, {1, 2, 10, 4}, {1, 2, 10, 4}, {1, 6, 10, 4}, {1, 6, 10, 3},
        {1, 5, 10, 3}, {1, 5, 10, 4}, {1, 5, 10, 4}}},
      {kStoryStage6Pre,
       {{1, 5, 0, 0}, {1, 5, 0, 0}, {1, 5, 3, 0}, {1, 5, 3, 0}, {1, 2, 3, 0}, {1, 2, 3, 2}, {1, 0, 3, 2},
        {1, 0, 3, 0}, {1, 0, 3, 0}, {1, 0, 3, 2}, {1, 3, 3, 2}, {1, 3, 3, 0}, {1, 3, 3, 0}, {1, 3, 3, 0},
        {1, 3, 3, 0}, {1, 3, 3, 2}}},
      {kStoryStage7Pre,
       {{1, 4, 0, 0}, {1, 4, 0, 0}, {1, 4, 2, 5}, {1, 4, 2, 5}, {1, 4, 2, 5}, {1, 4, 2, 5}, {1, 3, 2, 5}}},
      {kStoryStage7Post,
       {{1, 0, 2, 4}, {1, 0, 2, 4}, {1, 2, 2, 4}, {1, 2, 2, 4}, {1, 2, 2, 4}, {1, 2, 2, 4}, {1, 5, 2, 4},
        {1, 5, 2, 4}}},
      {kStoryStage8Pre,
       {{1, 5, 0, 0}, {1, 5, 0, 0}, {1, 5, 0, 0}, {1, 5, 0, 0}, {1, 5, 0, 0}, {1, 5, 7, 0}, {1, 5, 7, 0},
        {1, 5, 7, 2}, {1, 5, 7, 2}, {1, 5, 7, 0}, {1, 5, 7, 0}, {1, 5, 7, 2}}},
      {kStoryStage9Pre,
       {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 2, 0, 0}, {1, 3, 0, 0}, {1, 3, 8, 0}, {1, 3, 8, 0}, {1, 3, 8, 3},
        {1, 0, 8, 3}, {1, 4, 8, 3}, {1, 4, 8, 2}, {1, 4, 8, 0}, {1, 3, 8, 0}, {1, 3, 8, 0}, {1, 3, 8, 2},
        {1, 0, 8, 2}, {1, 0, 8, 2}, {1, 3, 8, 2}, {1, 3, 8, 2}, {1, 3, 8, 2}, {1, 3, 8, 0}, {1, 3, 8, 6},
        {1, 4, 8, 6}, {1, 4, 8, 2}, {1, 3, 8, 2}, {1, 3, 8, 0}, {1, 3, 8, 2}, {1, 3, 8, 2}, {1, 5, 8, 2}}},
      {kStoryStage9Post,
       {{1, 2, 8, 2}, {1, 2, 8, 2}, {1, 2, 8, 2}, {1, 2, 8, 2}, {1, 2, 8, 7}, {1, 2, 8, 7}, {1, 2, 8, 2},
        {1, 0, 8, 2}, {1, 0, 8, 6}, {1, 3, 8, 6}, {1, 3, 8, 7}, {1, 3, 8, 7}, {0, 3, 8, 7}}},
  };
  for (const SceneCasts& c : kScenes) {
    ASSERT_EQ(static_cast<int32_t>(c.steps.size()), kLastStep[c.scene] + 1) << "scene " << c.scene;
    expect_casts(c.scene, c.steps);
  }
}

// Each pre-battle scene shows its own stage's title, and from stage 2 on puts
// up the background of its stage (stage - 1); stage 1 keeps the one it has.
TEST_F(StageScriptTest, EveryPrebattleSceneShowsItsStageTitleOverItsBackground) {
  for (int32_t stage = 1; stage <= 9; ++stage) {
    game->bg_image = 12;
    std::vector<int32_t> titles;
    for (const FrameRecord& f : run_unattended(2 * stage - 2))
      titles.insert(titles.end(), f.stage_titles.begin(), f.stage_titles.end());
    EXPECT_EQ(game->bg_image, stage == 1 ? 12 : stage - 1) << "stage " << stage;
    ASSERT_FALSE(titles.empty()) << "stage " << stage;
    EXPECT_EQ(titles, std::vector<int32_t>(titles.size(), stage - 1)) << "stage " << stage;
  }
}

TEST_F(StageScriptTest, StageOnePrebattleOpensWithTheStoryMusicAndPlaysTheFall) {
  const std::vector<FrameRecord> frames = run_unattended(kStoryStage1Pre);
  ASSERT_FALSE(frames.empty());
  // Unknown handles never play, so the story track starts on every opening frame.
  EXPECT_EQ(frames[0].sounds_started, std::vector<int32_t>{kMusicBase + kTrackStory});
  int32_t falls = 0;
  for (const FrameRecord& f : frames) {
    for (const int32_t handle : f.sounds_started) {
      if (handle != kSoundBase + 17) continue;
      ++falls;
      EXPECT_EQ(f.step, 5);
      EXPECT_EQ(f.clock, 5);
    }
  }
  EXPECT_EQ(falls, 1);
}

TEST_F(StageScriptTest, StageOneThrowsFourSpritesTwentyFramesApart) {
  start_story_scene(story(), kStoryStage1Pre);
  std::vector<int32_t> write_positions;
  const auto throw_frame = [&] {
    const int32_t before = game->effect_write;
    const FrameRecord f = frame();
    if (game->effect_write != before) {
      EXPECT_EQ(f.step, 8);
      write_positions.push_back(before);
      EXPECT_EQ(f.clock, 1 + 20 * static_cast<int32_t>(write_positions.size() - 1));
    }
  };
  step_until([&] { return story().scene_finished || story().step > 8; }, throw_frame, kSceneFrameLimit,
             "the end of step 8");
  ASSERT_EQ(write_positions.size(), 4u);
  for (int32_t n = 0; n < 4; ++n) {
    const VisualEffect& e = game->effects[write_positions[static_cast<size_t>(n)]];
    EXPECT_EQ(e.kind, kEffectThrownArc);
    EXPECT_TRUE(e.active);
    EXPECT_EQ(e.game, game.get());
    EXPECT_EQ(e.variant, n);
    EXPECT_EQ(e.side, 0);
    EXPECT_EQ(e.layer, 0);
    EXPECT_EQ(e.age, 0);
    EXPECT_EQ(e.x, 250);
    EXPECT_EQ(e.y, -50);
    EXPECT_EQ(e.vx, -10);
    EXPECT_EQ(e.vy, 0);
  }
}

// After a key advance the sprites step's clock starts at 0, not 1; the first
// sprite still flies on the step's first frame. With Cancel held from the
// start, steps -1..7 take frames 1..80 (the fade 65, then two frames a step
// but one for the entrance, whose portrait was snapped in place), so the
// sprites step runs at frames 81 and 82.
TEST_F(StageScriptTest, AfterAKeyAdvanceTheFirstSpriteFliesOnTheStepsFirstFrame) {
  struct Case {
    const char* what;
    bool hold_through_sprites;
    std::vector<int32_t> throw_frames;
  };
  const Case cases[] = {
      {"Cancel held throughout", true, {81}},
      {"Cancel let go once the sprites step began", false, {81, 101, 121, 141}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_story_scene(story(), kStoryStage1Pre);
    game->effect_write = game->effect_oldest = 0;
    std::vector<int32_t> throw_frames;
    for (int32_t n = 1; n <= 400 && !story().scene_finished && story().step <= 8; ++n) {
      const int32_t before = game->effect_write;
      const FrameRecord f = frame(c.hold_through_sprites || story().step < 8);
      if (game->effect_write != before) {
        EXPECT_EQ(f.step, 8);
        throw_frames.push_back(n);
      }
    }
    EXPECT_EQ(throw_frames, c.throw_frames);
  }
}

TEST_F(StageScriptTest, PostbattleEndsWithALockedClosingFade) {
  const std::vector<FrameRecord> frames = run_unattended(kStoryStage2Post);
  ASSERT_TRUE(story().scene_finished);
  const std::vector<int32_t> lengths = step_lengths(frames, 3);
  EXPECT_EQ(lengths[0], 1);  // music
  // Both portraits slide in from nobody: 31 held draws.
  EXPECT_EQ(lengths[1], 31 + reveal_draws(3, 0) + 150);
  EXPECT_EQ(lengths[2], reveal_draws(3, 1) + 150);
  // Nobody replaces the heroine: she slides out (30 draws) and the empty side
  // reports in place on the 61st draw.
  EXPECT_EQ(lengths[3], 60 + reveal_draws(3, 2) + 150);
  EXPECT_EQ(lengths[4], 65);  // closing fade, clock 1..65
  EXPECT_EQ(frames.back().step, 3);
  EXPECT_TRUE(story().input_locked);
  EXPECT_EQ(story().left_id, 0);
  EXPECT_EQ(story().left_expr, 3);
  EXPECT_EQ(story().right_id, 6);
  EXPECT_EQ(story().right_expr, 4);
  // A finished scene stays finished on further calls.
  story().scene_finished = false;
  frame();
  EXPECT_TRUE(story().scene_finished);
  bool faded = false;
  for (const headless::LogEntry& e : headless::Log()) {
    if (e.op == std::string_view("DrawImageStretched") && e.handle == kFadeHandle) {
      faded = e.x == 0 && e.y == 0 && e.a == 800 && e.b == 600;
    }
  }
  EXPECT_TRUE(faded);
}

TEST_F(StageScriptTest, EveryDialogueSceneFinishesUnattended) {
  for (int32_t scene = 0; scene < 18; ++scene) {
    const std::vector<FrameRecord> frames = run_unattended(scene);
    EXPECT_TRUE(story().scene_finished) << scene;
    const bool prebattle = scene % 2 == 0;
    // Pre-battle scenes end past their last step, the others in their closing.
    EXPECT_EQ(frames.back().step, prebattle ? kLastStep[scene] + 1 : kLastStep[scene]) << scene;
    EXPECT_EQ(story().page, static_cast<int32_t>(kFilledRows[static_cast<size_t>(scene)].size())) << scene;
  }
}

TEST_F(StageScriptTest, StageTwoBushRustlesOnceWhenTheHiddenCharacterIsInPlace) {
  game->bg_image = 0;
  const std::vector<FrameRecord> frames = run_unattended(kStoryStage2Pre);
  EXPECT_EQ(game->bg_image, 1);
  std::vector<std::pair<int32_t, int32_t>> rustles;  // step, clock
  for (const FrameRecord& f : frames) {
    for (const int32_t handle : f.sounds_started) {
      if (handle == kSoundBase + 18) rustles.emplace_back(f.step, f.clock);
    }
  }
  const std::vector<std::pair<int32_t, int32_t>> expected = {{2, 1}, {2, 20}, {4, 1}, {4, 20}, {6, 1}};
  EXPECT_EQ(rustles, expected);
  // Step 2 holds its clock at 1 while the right portrait slides in.
  int32_t step2_frames = 0;
  for (const FrameRecord& f : frames) step2_frames += f.step == 2 ? 1 : 0;
  EXPECT_EQ(step2_frames, 31 + 61);
}

TEST_F(StageScriptTest, StageTwoBushAfterAKeyAdvanceWaitsForTheCompletePage) {
  start_story_scene(story(), kStoryStage2Pre);
  step_until([&] { return story().step >= 6; }, [&] { frame(); }, kSceneFrameLimit, "step 6");
  // Arrived by an automatic advance; go back into step 6 by key instead.
  story().step = 5;
  story().lines_shown = 3;
  handle_story_advance_key(story());
  ASSERT_EQ(story().step, 6);
  ASSERT_EQ(story().step_frames, 0);
  std::vector<int32_t> rustle_clocks;
  int32_t complete_at = -1;
  for (int32_t n = 0; n < 200 && story().step == 6; ++n) {
    const FrameRecord f = frame();
    if (complete_at < 0 && story().lines_shown == 3) complete_at = n;
    for (const int32_t handle : f.sounds_started) {
      if (handle == kSoundBase + 18) rustle_clocks.push_back(n);
    }
  }
  ASSERT_GE(complete_at, 0);
  EXPECT_EQ(rustle_clocks, std::vector<int32_t>{complete_at + 1});
}

TEST_F(StageScriptTest, StageNineStomachGrowlsOnThePausesFirstFrame) {
  const std::vector<FrameRecord> frames = run_unattended(kStoryStage9Post);
  int32_t growls = 0;
  int32_t first_frame_of_step3 = -1;
  for (int32_t n = 0; n < static_cast<int32_t>(frames.size()); ++n) {
    const FrameRecord& f = frames[static_cast<size_t>(n)];
    if (f.step == 3 && first_frame_of_step3 < 0) first_frame_of_step3 = n;
    for (const int32_t handle : f.sounds_started) {
      if (handle != kSoundBase + 19) continue;
      ++growls;
      EXPECT_EQ(n, first_frame_of_step3);
      EXPECT_EQ(f.clock, 1);
    }
  }
  EXPECT_EQ(growls, 1);
  EXPECT_EQ(step_lengths(frames, 12)[4], 61);
}

TEST_F(StageScriptTest, StageFourTitleDimsTheHeroineUnderAnEmptySpeakingSide) {
  start_story_scene(story(), kStoryStage4Pre);
  step_until([&] { return story().step >= 0; }, [&] { frame(); }, kSceneFrameLimit, "step 0");
  ASSERT_EQ(story().step, 0);
  frame();
  EXPECT_EQ(story().left_id, 1);
  EXPECT_EQ(story().right_id, 0);
  EXPECT_EQ(story().right_expr, 5);
  EXPECT_EQ(game->bg_image, 3);
}

TEST_F(StageScriptTest, HoldingCancelRushesEveryStepButTheLockedOpeningFade) {
  start_story_scene(story(), kStoryStage3Pre);
  // The opening fade is locked and runs its full length.
  int32_t frames = step_until([&] { return story().step >= 0; }, [&] { frame(true); }, kSceneFrameLimit,
                              "the end of the opening fade");
  EXPECT_EQ(frames, 65);
  while (!story().scene_finished && frames < 1000) {
    frame(true);
    ++frames;
  }
  EXPECT_TRUE(story().scene_finished);
  EXPECT_LE(frames, 65 + 2 * 16 + 1);
  EXPECT_EQ(story().page, 13);
}

TEST_F(StageScriptTest, EpilogueRunsItsPicturesAndHaltsItsMusic) {
  start_story_scene(story(), kStoryEpilogue);
  const FrameRecord first = frame();
  EXPECT_EQ(first.sounds_started, std::vector<int32_t>{kMusicBase + kTrackEpilogue});
  EXPECT_EQ(story().step, 0);
  EXPECT_TRUE(story().input_locked);
  std::vector<FrameRecord> frames{first};
  bool halted = false;
  while (!story().scene_finished && frames.size() < static_cast<size_t>(kSceneFrameLimit)) {
    frames.push_back(frame());
    for (const headless::LogEntry& e : headless::Log()) {
      if (e.op == std::string_view("HaltSound") && e.handle == kMusicBase + kTrackEpilogue) halted = true;
    }
  }
  ASSERT_TRUE(story().scene_finished);
  EXPECT_TRUE(halted);
  const std::vector<int32_t> lengths = step_lengths(frames, 26);
  EXPECT_EQ(lengths[1], 64);  // fade in, clock 1..64 after an automatic advance
  EXPECT_EQ(lengths[7], 64);  // cross-fade, clock 1..64
  EXPECT_EQ(lengths[17], 64);
  EXPECT_EQ(lengths[27], 65);  // closing, clock 1..65
  EXPECT_EQ(story().page, 23);
  EXPECT_TRUE(story().input_locked);
  // The name row shows whole at once; only the two speech rows reveal.
  EXPECT_EQ(lengths[2], reveal_draws(kStoryEpilogue, 0) - 3 * 3 + 150);
}

}  // namespace
