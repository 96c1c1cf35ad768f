#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "battle/assets.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/music.h"
#include "story/story_script.h"
#include "support/bounded_wait.h"
#include "support/headless_game.h"
#include "shell/test_loader_support.h"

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
constexpr int32_t kPlateBase = 7400;       // + cell of the name-plate sheet
// Far more frames than a whole story scene takes without a key.
constexpr int32_t kSceneFrameLimit = 20000;

// Which side speaks: its portrait is drawn bright, the other one dimmed.
constexpr bool L = false;
constexpr bool R = true;

struct Cast {
  int32_t left_id, left_expr, right_id, right_expr;
  bool right_speaks;
};

// A portrait as the drawn frame shows it: story id (0 for none), expression
// and the brightness it was drawn at.
struct ShownPortrait {
  int32_t id, expr, brightness;
  bool operator==(const ShownPortrait&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownPortrait& p) {
  return out << "{id " << p.id << ", expression " << p.expr << ", brightness " << p.brightness << "}";
}

// What one frame of the story-dialogue scene did.
struct FrameRecord {
  int32_t step;   // step when the frame began
  int32_t clock;  // clock the step function saw
  Cast cast;      // portraits after the call
  int32_t frame_of_step;  // frames of its step before this one
  std::vector<int32_t> sounds_started;
  std::vector<int32_t> stage_titles;  // stage indexes of the titles drawn
  // Name plates drawn: cell of the plate sheet, x, y.
  std::vector<std::array<int32_t, 3>> plates;
  // Music started: track and play type.
  std::vector<std::pair<int32_t, int32_t>> music_started;
  std::vector<int32_t> music_halted;
  // Read from the drawn frame when the frame ended its step and frames are
  // presented.
  bool ended_step = false;
  ShownPortrait left{}, right{};
  int32_t window_red = 0;  // the text window's corner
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
    for (int32_t i = 0; i < 14; ++i) g.images[114][i] = kPlateBase + i;
  }
  StoryScript& story() { return *game->story; }

  // A pure picture file loaded into the image table.
  int32_t put_picture(int32_t slot, int32_t index, int32_t w, int32_t h, uint32_t rgb) {
    const std::string path = "pic" + std::to_string(slot) + "_" + std::to_string(index) + ".png";
    EXPECT_TRUE(loader_test::write_png(path, w, h, rgb));
    const int32_t handle = LoadImageFile(path.c_str());
    game->images[image_slot(game->edition, slot)][index] = handle;
    return handle;
  }

  // Every portrait a white strip one pixel high whose width tells who it is:
  // on the left, standing at x -106, 8 (id - 1) + expression + 1 pixels of it
  // show from x 0; on the right, standing at x 400, all of its 106 more. The
  // text window a white pixel at its corner. From then on every frame is
  // drawn on a cleared screen and presented.
  void show_portraits() {
    if (present_frames) return;
    for (int32_t id = 1; id <= 10; ++id) {
      for (int32_t expr = 0; expr < 8; ++expr) {
        put_picture(kPicPortraits + id - 1, expr, 106 + 8 * (id - 1) + expr + 1, 1, 0xffffff);
      }
    }
    put_picture(kPicTextWindow, 0, 1, 1, 0xffffff);
    present_frames = true;
    clear_read_pixels_only = true;
  }

  static ShownPortrait portrait_at(int32_t x, int32_t hidden_width) {
    int32_t run = 0;
    while (x + run < 800 && headless::PixelAt(x + run, 0) != 0) ++run;
    if (run == 0) return {0, 0, 0};
    const int32_t n = run - hidden_width - 1;
    return {n / 8 + 1, n % 8, static_cast<int32_t>(headless::PixelAt(x, 0) >> 16)};
  }

  // The music track a sound handle belongs to, or -1.
  int32_t music_track(int32_t handle) const {
    for (int32_t k = 0; k < kMusicTrackCount; ++k) {
      if (game->music_handles[k] == handle) return k;
    }
    return -1;
  }

  // One frame as the story-dialogue scene runs it: the step function, the
  // clock, and optionally one advance key.
  FrameRecord frame(bool press = false) {
    StoryScript& s = story();
    if (clear_read_pixels_only) {
      // Clearing the whole screen on every frame of every scene would make
      // these runs crawl; the portraits and the window are read on row 0 and
      // at the window's corner only.
      DrawRectangle(0, 0, 800, 1, 0x000000, 1);
      DrawRectangle(25, 400, 26, 401, 0x000000, 1);
    } else if (present_frames) {
      ClearDrawTarget();
    }
    headless::ClearLog();
    tracked_frame_of_step = s.step == tracked_step ? tracked_frame_of_step + 1 : 0;
    tracked_step = s.step;
    FrameRecord r{s.step, s.step_frames, {}, tracked_frame_of_step, {}, {}, {}, {}, {}};
    s.step_functions[s.current_scene](s);
    s.step_frames += 1;
    if (press) handle_story_advance_key(s);
    r.cast = {s.left_id, s.left_expr, s.right_id, s.right_expr, false};
    for (const headless::LogEntry& e : headless::Log()) {
      const int32_t track = music_track(e.handle);
      if (e.op == std::string_view("StartSound")) r.sounds_started.push_back(e.handle);
      if (e.op == std::string_view("StartSound") && track >= 0) r.music_started.emplace_back(track, e.x);
      if (e.op == std::string_view("HaltSound") && track >= 0) r.music_halted.push_back(track);
      if (e.op == std::string_view("DrawImage") && e.handle >= kStageTitleBase && e.handle < kStageTitleBase + 9)
        r.stage_titles.push_back(e.handle - kStageTitleBase);
      if (e.op == std::string_view("DrawImage") && e.handle >= kPlateBase && e.handle < kPlateBase + 14)
        r.plates.push_back({e.handle - kPlateBase, e.x, e.y});
    }
    if (present_frames) {
      PresentFrame();
      r.ended_step = s.step != r.step || s.scene_finished;
      if (r.ended_step) {
        r.left = portrait_at(0, 0);
        r.right = portrait_at(400, 106);
        r.window_red = static_cast<int32_t>(headless::PixelAt(25, 400) >> 16);
      }
    }
    return r;
  }

  void start(int32_t scene) {
    start_story_scene(story(), scene);
    tracked_step = -2;
  }

  // Runs a scene with no key until it finishes.
  std::vector<FrameRecord> run_unattended(int32_t scene) {
    start(scene);
    std::vector<FrameRecord> frames;
    while (!story().scene_finished && frames.size() < static_cast<size_t>(kSceneFrameLimit)) frames.push_back(frame());
    return frames;
  }

  // Runs a scene with no key and compares the portraits after every frame
  // of each step with the step's row, and the frame that ends each step,
  // when they all stand in place, with what the row shows: each side's
  // character and expression, the speaker bright, the listener at 128, and
  // the text window at its alpha 196 at full brightness.
  void expect_casts(int32_t scene, const std::vector<Cast>& expected) {
    show_portraits();
    std::vector<int32_t> ends(expected.size(), 0);
    for (const FrameRecord& f : run_unattended(scene)) {
      if (f.step < 0 || f.step >= static_cast<int32_t>(expected.size())) continue;
      const Cast& e = expected[static_cast<size_t>(f.step)];
      EXPECT_EQ(f.cast.left_id, e.left_id) << "scene " << scene << ", step " << f.step;
      EXPECT_EQ(f.cast.left_expr, e.left_expr) << "scene " << scene << ", step " << f.step;
      EXPECT_EQ(f.cast.right_id, e.right_id) << "scene " << scene << ", step " << f.step;
      EXPECT_EQ(f.cast.right_expr, e.right_expr) << "scene " << scene << ", step " << f.step;
      if (!f.ended_step) continue;
      ++ends[static_cast<size_t>(f.step)];
      const auto shown = [&](int32_t id, int32_t expr, bool speaks) {
        return id == 0 ? ShownPortrait{0, 0, 0} : ShownPortrait{id, expr, speaks ? 255 : 128};
      };
      EXPECT_EQ(f.left, shown(e.left_id, e.left_expr, !e.right_speaks)) << "scene " << scene << ", step " << f.step;
      EXPECT_EQ(f.right, shown(e.right_id, e.right_expr, e.right_speaks)) << "scene " << scene << ", step " << f.step;
      EXPECT_EQ(f.window_red, 196) << "scene " << scene << ", step " << f.step;
    }
    EXPECT_EQ(ends, std::vector<int32_t>(expected.size(), 1)) << "scene " << scene;
  }

  // One channel of one pixel of the frame a scene draws on a given frame of a
  // step (counted from 0), with no key pressed.
  struct PixelCase {
    int32_t scene, step, frame_of_step, x, y;
    int32_t shift;  // 16 red, 8 green
    int32_t value;
  };
  void expect_pixels(const std::vector<PixelCase>& cases) {
    present_frames = true;
    std::set<int32_t> scenes;
    for (const PixelCase& c : cases) scenes.insert(c.scene);
    size_t checked = 0;
    for (const int32_t scene : scenes) {
      start(scene);
      for (int32_t n = 0; n < kSceneFrameLimit && !story().scene_finished; ++n) {
        const FrameRecord f = frame();
        for (const PixelCase& c : cases) {
          if (c.scene != scene || c.step != f.step || c.frame_of_step != f.frame_of_step) continue;
          ++checked;
          EXPECT_EQ(static_cast<int32_t>((headless::PixelAt(c.x, c.y) >> c.shift) & 0xff), c.value)
              << "scene " << scene << ", step " << c.step << ", frame " << c.frame_of_step << ", at " << c.x << ", "
              << c.y;
        }
      }
    }
    EXPECT_EQ(checked, cases.size());
  }

  bool present_frames = false;
  bool clear_read_pixels_only = false;
  int32_t tracked_step = -2;
  int32_t tracked_frame_of_step = 0;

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
               {{1, 0, 0, 0, L}, {1, 0, 0, 0, L}, {1, 0, 0, 0, L}, {1, 2, 0, 0, L}, {1, 0, 0, 0, L}, {1, 0, 0, 0, L},
                {1, 3, 0, 0, L}, {1, 3, 0, 0, L}, {1, 7, 0, 0, L}, {1, 7, 0, 0, L}, {1, 7, 0, 0, L}, {1, 7, 4, 3, R},
                {1, 7, 4, 3, R}, {1, 3, 4, 3, L}, {1, 3, 4, 2, R}, {1, 3, 4, 2, L}, {1, 3, 4, 2, R},
                {1, 5, 4, 2, L}});
}

// Tovi (5) waits hidden as nobody with expression 5 under the title; the
// heroine and Lunde (3) trade expressions line by line after stage 6.
TEST_F(StageScriptTest, StageFourPrebattleAndStageSixPostbattleShowTheirTablesPortraits) {
  expect_casts(kStoryStage4Pre, {{1, 0, 0, 5, R}, {1, 0, 5, 5, R}, {1, 3, 5, 5, L}, {1, 3, 5, 5, R}, {1, 3, 5, 5, R},
                                 {1, 3, 5, 5, L}, {1, 0, 5, 0, R}, {1, 2, 5, 0, L}, {1, 2, 5, 0, L}, {1, 0, 5, 3, R},
                                 {1, 0, 5, 3, L}, {1, 0, 5, 3, R}, {1, 0, 5, 5, R}});
  expect_casts(kStoryStage6Post, {{1, 4, 3, 4, L}, {1, 4, 3, 4, R}, {1, 0, 3, 4, L}, {1, 0, 3, 4, R}, {1, 2, 3, 4, L},
                                  {1, 2, 3, 4, R}, {1, 4, 3, 4, L}, {1, 4, 3, 4, R}});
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
       {{1, 4, 4, 4, L}, {1, 4, 4, 4, R}, {1, 0, 4, 4, L}, {1, 0, 4, 4, R}, {1, 0, 4, 4, L}, {1, 0, 7, 6, R},
        {1, 0, 7, 6, R}, {1, 0, 7, 6, L}, {1, 0, 7, 6, R}, {1, 0, 7, 6, L}, {1, 3, 7, 6, L}, {1, 3, 7, 6, R},
        {1, 3, 4, 4, R}, {1, 3, 4, 4, L}, {1, 3, 7, 7, R}, {1, 3, 7, 7, L}, {0, 3, 4, 4, R}, {0, 3, 4, 4, R}}},
      {kStoryStage2Pre,
       {{1, 0, 0, 0, L}, {1, 0, 0, 0, L}, {1, 0, 6, 6, R}, {1, 5, 6, 6, L}, {1, 5, 6, 6, R}, {1, 5, 6, 6, L},
        {1, 3, 6, 3, R}, {1, 3, 6, 3, R}, {1, 3, 6, 3, L}, {1, 3, 6, 3, R}, {1, 5, 6, 3, L}}},
      {kStoryStage2Post,
       {{1, 0, 6, 4, R}, {1, 0, 6, 4, L}, {0, 0, 6, 4, R}, {0, 3, 6, 4, R}}},
      {kStoryStage3Pre,
       {{1, 0, 0, 0, L}, {1, 0, 0, 0, L}, {1, 0, 9, 0, R}, {1, 4, 9, 0, L}, {1, 4, 9, 3, R}, {1, 4, 9, 3, L},
        {1, 4, 9, 5, R}, {1, 4, 9, 5, R}, {1, 3, 9, 5, L}, {1, 0, 9, 2, R}, {1, 0, 9, 5, R}, {1, 0, 9, 5, L},
        {1, 0, 9, 2, R}, {1, 0, 9, 2, L}, {1, 0, 9, 5, R}}},
      {kStoryStage3Post,
       {{1, 4, 9, 4, L}, {0, 0, 9, 4, R}, {0, 3, 9, 4, R}}},
      {kStoryStage4Post,
       {{1, 5, 5, 4, L}, {1, 5, 5, 4, R}, {1, 2, 5, 4, L}, {0, 2, 5, 4, R}, {0, 3, 5, 4, R}}},
      {kStoryStage5Pre,
       {{1, 0, 0, 0, L}, {1, 0, 0, 0, L}, {1, 5, 0, 0, L}, {1, 3, 0, 0, L}, {1, 3, 10, 0, R}, {1, 3, 10, 0, R},
        {1, 6, 10, 3, L}, {1, 6, 10, 3, R}}},
      {kStoryStage5Post,
       {{1, 6, 10, 4, L}, {1, 0, 10, 4, L}, {1, 0, 10, 4, R}, {1, 2, 10, 4, L}, {1, 2, 10, 4, R}, {1, 6, 10, 4, L},
        {1, 6, 10, 3, R}, {1, 5, 10, 3, L}, {1, 5, 10, 4, R}, {1, 5, 10, 4, R}}},
      {kStoryStage6Pre,
       {{1, 5, 0, 0, L}, {1, 5, 0, 0, L}, {1, 5, 3, 0, R}, {1, 5, 3, 0, R}, {1, 2, 3, 0, L}, {1, 2, 3, 2, R},
        {1, 0, 3, 2, L}, {1, 0, 3, 0, R}, {1, 0, 3, 0, L}, {1, 0, 3, 2, R}, {1, 3, 3, 2, L}, {1, 3, 3, 0, R},
        {1, 3, 3, 0, L}, {1, 3, 3, 0, R}, {1, 3, 3, 0, L}, {1, 3, 3, 2, R}}},
      {kStoryStage7Pre,
       {{1, 4, 0, 0, L}, {1, 4, 0, 0, L}, {1, 4, 2, 5, R}, {1, 4, 2, 5, R}, {1, 4, 2, 5, L}, {1, 4, 2, 5, R},
        {1, 3, 2, 5, L}}},
      {kStoryStage7Post,
       {{1, 0, 2, 4, R}, {1, 0, 2, 4, L}, {1, 2, 2, 4, L}, {1, 2, 2, 4, R}, {1, 2, 2, 4, L}, {1, 2, 2, 4, L},
        {1, 5, 2, 4, L}, {1, 5, 2, 4, L}}},
      {kStoryStage8Pre,
       {{1, 5, 0, 0, L}, {1, 5, 0, 0, L}, {1, 5, 0, 0, L}, {1, 5, 0, 0, L}, {1, 5, 0, 0, L}, {1, 5, 7, 0, R},
        {1, 5, 7, 0, L}, {1, 5, 7, 2, R}, {1, 5, 7, 2, L}, {1, 5, 7, 0, R}, {1, 5, 7, 0, L}, {1, 5, 7, 2, R}}},
      {kStoryStage9Pre,
       {{1, 0, 0, 0, L}, {1, 0, 0, 0, L}, {1, 2, 0, 0, L}, {1, 3, 0, 0, L}, {1, 3, 8, 0, R}, {1, 3, 8, 0, R},
        {1, 3, 8, 3, R}, {1, 0, 8, 3, L}, {1, 4, 8, 3, L}, {1, 4, 8, 2, R}, {1, 4, 8, 0, R}, {1, 3, 8, 0, L},
        {1, 3, 8, 0, R}, {1, 3, 8, 2, R}, {1, 0, 8, 2, L}, {1, 0, 8, 2, R}, {1, 3, 8, 2, L}, {1, 3, 8, 2, R},
        {1, 3, 8, 2, L}, {1, 3, 8, 0, R}, {1, 3, 8, 6, R}, {1, 4, 8, 6, L}, {1, 4, 8, 2, R}, {1, 3, 8, 2, L},
        {1, 3, 8, 0, R}, {1, 3, 8, 2, R}, {1, 3, 8, 2, L}, {1, 5, 8, 2, L}}},
      {kStoryStage9Post,
       {{1, 2, 8, 2, R}, {1, 2, 8, 2, L}, {1, 2, 8, 2, R}, {1, 2, 8, 2, R}, {1, 2, 8, 7, R}, {1, 2, 8, 7, L},
        {1, 2, 8, 2, R}, {1, 0, 8, 2, L}, {1, 0, 8, 6, R}, {1, 3, 8, 6, L}, {1, 3, 8, 7, R}, {1, 3, 8, 7, L},
        {0, 3, 8, 7, R}}},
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

// ---- Sound ------------------------------------------------------------------------

// The music of each kind of scene, with the tracks loaded so that a playing
// track is not started again. A pre-battle scene halts the title music and
// starts the story music looped; a post-battle scene only starts the story
// music; the epilogue loops its own track and halts it at its end; the ending
// roll plays the opening tune once and halts the battle, last-battle and
// story tracks on every frame and its own tune at its end.
TEST_F(StageScriptTest, EachSceneStartsAndHaltsItsMusic) {
  ASSERT_TRUE(loader_test::write_wav("track.wav"));
  struct Case {
    const char* what;
    int32_t scene;
    int32_t playing;  // track playing when the scene starts, or -1
    std::vector<std::pair<int32_t, int32_t>> started;  // track and play type, in order
    std::set<int32_t> halted;
    std::set<int32_t> playing_after;
  };
  const Case kCases[] = {
      {"stage 1 pre-battle after the title", kStoryStage1Pre, kTrackTitle, {{kTrackStory, 3}}, {kTrackTitle},
       {kTrackStory}},
      {"stage 2 pre-battle from silence", kStoryStage2Pre, -1, {{kTrackStory, 3}}, {kTrackTitle}, {kTrackStory}},
      {"stage 9 pre-battle with the story music on", kStoryStage9Pre, kTrackStory, {}, {kTrackTitle}, {kTrackStory}},
      {"stage 2 post-battle", kStoryStage2Post, -1, {{kTrackStory, 3}}, {}, {kTrackStory}},
      {"stage 9 post-battle with the story music on", kStoryStage9Post, kTrackStory, {}, {}, {kTrackStory}},
      {"the epilogue", kStoryEpilogue, -1, {{kTrackEpilogue, 3}}, {kTrackEpilogue}, {}},
      {"the epilogue with its track on", kStoryEpilogue, kTrackEpilogue, {}, {kTrackEpilogue}, {}},
      {"the ending roll over the story music", kStoryEndingRoll, kTrackStory, {{kTrackEnding, 1}},
       {kTrackBattle, kTrackPinch, kTrackLastSpell, kTrackStory, kTrackLastBattle, kTrackEnding}, {}},
      {"the ending roll with its tune on", kStoryEndingRoll, kTrackEnding, {},
       {kTrackBattle, kTrackPinch, kTrackLastSpell, kTrackStory, kTrackLastBattle, kTrackEnding}, {}},
  };
  for (int32_t& handle : game->music_handles) handle = LoadSoundFile("track.wav", 3);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const int32_t handle : game->music_handles) HaltSound(handle);
    if (c.playing >= 0) StartSound(game->music_handles[c.playing], 3, 1);
    std::vector<std::pair<int32_t, int32_t>> started;
    std::set<int32_t> halted;
    for (const FrameRecord& f : run_unattended(c.scene)) {
      started.insert(started.end(), f.music_started.begin(), f.music_started.end());
      halted.insert(f.music_halted.begin(), f.music_halted.end());
    }
    ASSERT_TRUE(story().scene_finished);
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(halted, c.halted);
    std::set<int32_t> playing_after;
    for (int32_t k = 0; k < kMusicTrackCount; ++k) {
      if (IsSoundPlaying(game->music_handles[k]) == 1) playing_after.insert(k);
    }
    EXPECT_EQ(playing_after, c.playing_after);
  }
}

// Every sound effect of the story, at the frame of its step it plays on
// (counted from 0) when nobody presses a key: a pause's clock is 1 on its
// first frame after an automatic advance, and a pause that waits for a
// portrait sliding in from an empty side holds its clock at 1 for the 31
// frames of the slide.
TEST_F(StageScriptTest, EverySoundEffectPlaysOnItsStepsFrame) {
  struct Case {
    int32_t scene;
    std::vector<std::array<int32_t, 3>> played;  // sound, step, frame of the step
  };
  const Case kCases[] = {
      {kStoryStage1Pre, {{kSoundFall, 5, 4}}},
      {kStoryStage2Pre, {{kSoundBush, 2, 31}, {kSoundBush, 2, 50}, {kSoundBush, 4, 0}, {kSoundBush, 4, 19},
                         {kSoundBush, 6, 0}}},
      {kStoryStage9Post, {{kSoundStomach, 3, 0}}},
      {kStoryStage2Post, {}},
  };
  for (const Case& c : kCases) {
    std::vector<std::array<int32_t, 3>> played;
    for (const FrameRecord& f : run_unattended(c.scene)) {
      for (const int32_t handle : f.sounds_started) {
        if (handle >= kSoundBase && handle < kSoundBase + kSoundEffectCount)
          played.push_back({handle - kSoundBase, f.step, f.frame_of_step});
      }
    }
    EXPECT_EQ(played, c.played) << "scene " << c.scene;
  }
}

// ---- Name plates and fades ---------------------------------------------------------

// Each name-plate step shows the plate of the character on its side: cell
// CharacterId (story id - 1) of the sheet, at (0, 320) on the left and
// (480, 320) on the right, and no other step shows one.
TEST_F(StageScriptTest, EveryNamePlateStepShowsItsSidesCharacter) {
  struct Case {
    int32_t scene;
    std::vector<std::array<int32_t, 3>> plates;  // step, cell, x
  };
  const Case kCases[] = {
      {kStoryStage1Pre, {{1, 0, 0}, {12, 3, 480}}}, {kStoryStage1Post, {{6, 6, 480}}},
      {kStoryStage2Pre, {{7, 5, 480}}},             {kStoryStage3Pre, {{7, 8, 480}}},
      {kStoryStage4Pre, {{3, 4, 480}}},             {kStoryStage5Pre, {{4, 9, 480}}},
      {kStoryStage6Pre, {{3, 2, 480}}},             {kStoryStage7Pre, {{2, 1, 480}}},
      {kStoryStage9Pre, {{4, 7, 480}}},             {kStoryStage8Pre, {}},
  };
  for (const Case& c : kCases) {
    std::vector<std::array<int32_t, 3>> plates;
    for (const FrameRecord& f : run_unattended(c.scene)) {
      for (const std::array<int32_t, 3>& p : f.plates) {
        EXPECT_EQ(p[2], 320) << "scene " << c.scene << ", step " << f.step;
        const std::array<int32_t, 3> plate{f.step, p[0], p[1]};
        if (plates.empty() || plates.back() != plate) plates.push_back(plate);
      }
    }
    EXPECT_EQ(plates, c.plates) << "scene " << c.scene;
  }
}

// The fades at the edges of their clocks, read from the drawn frame with a
// white fade picture over black: the opening fade lifts at 255 - 4 x clock
// from clock 0, the closing fades fall at 4 x clock from clock 1 (they begin
// after an automatic advance), clamped to 255.
TEST_F(StageScriptTest, FadesCoverTheScreenAtTheirClocks) {
  put_picture(kPicBlackBack, 0, 1, 1, 0xffffff);
  expect_pixels({
      {kStoryStage2Pre, -1, 0, 400, 300, 16, 255},
      {kStoryStage2Pre, -1, 1, 400, 300, 16, 251},
      {kStoryStage2Pre, -1, 63, 400, 300, 16, 3},
      {kStoryStage2Pre, -1, 64, 400, 300, 16, 0},
      {kStoryStage2Post, 3, 0, 400, 300, 16, 4},
      {kStoryStage2Post, 3, 62, 400, 300, 16, 252},
      {kStoryStage2Post, 3, 63, 400, 300, 16, 255},
      {kStoryStage2Post, 3, 64, 400, 300, 16, 255},
      {kStoryEpilogue, 26, 0, 400, 300, 16, 4},
      {kStoryEpilogue, 26, 62, 400, 300, 16, 252},
      {kStoryEpilogue, 26, 64, 400, 300, 16, 255},
  });
}

// ---- The epilogue -------------------------------------------------------------------

// The epilogue's pictures, read from row 0 of the drawn frame: the backdrop
// (30 pixels, dark blue), then the artwork (epCG1 red, 14 pixels; epCG2
// green, 17; epCG3 red, 20), then the frame (white, 10 pixels) on top. Each
// text step shows its artwork with the page in its speaker's colour, the
// speaker's name in row 0 of the page; the fade-in and the cross-fades blend
// the artworks at 4 x clock.
class EpilogueTest : public StageScriptTest {
 protected:
  void SetUp() override {
    StageScriptTest::SetUp();
    put_picture(kPicEpilogueBack, 0, 30, 1, kBackdrop);
    put_picture(kPicEpilogueArt, 0, 14, 1, 0xff0000);
    put_picture(kPicEpilogueArt, 1, 17, 1, 0x00ff00);
    put_picture(kPicEpilogueArt, 2, 20, 1, 0xff0000);
    put_picture(kPicEpilogueFrame, 0, 10, 1, 0xffffff);
    present_frames = true;
  }
  static uint32_t px(int32_t x) { return headless::PixelAt(x, 0); }
  static constexpr uint32_t kBackdrop = 0x000040;
};

TEST_F(EpilogueTest, EveryTextStepShowsItsArtworkAndItsSpeakersColour) {
  struct Page {
    std::vector<int32_t> steps;
    int32_t art;      // 0..2: epCG1..epCG3
    int32_t speaker;  // 0 the heroine, 1 Orrel, 2 Dwyla
  };
  const Page kPages[] = {
      {{1, 3, 5}, 0, 1},           {{2, 4}, 0, 0},          {{7, 8, 12, 15}, 1, 0},
      {{9, 10, 11, 13, 14}, 1, 1}, {{17}, 2, 2},            {{18, 20, 22, 24}, 2, 1},
      {{19, 21, 23, 25}, 2, 0},
  };
  constexpr uint32_t kColours[3] = {0xCCCCFF, 0xFFCCCC, 0xCCFFCC};
  const char* const kNames[3] = {"Hollin", "Orrel ", "Dwyla "};
  constexpr uint32_t kArtColour[3] = {0xff0000, 0x00ff00, 0xff0000};
  constexpr int32_t kArtWidth[3] = {14, 17, 20};
  int32_t art_of[27];
  int32_t speaker_of[27];
  std::fill(std::begin(art_of), std::end(art_of), -1);
  std::fill(std::begin(speaker_of), std::end(speaker_of), -1);
  for (const Page& p : kPages) {
    for (const int32_t step : p.steps) {
      art_of[step] = p.art;
      speaker_of[step] = p.speaker;
    }
  }
  start(kStoryEpilogue);
  int32_t pages = 0;
  for (int32_t n = 0; n < kSceneFrameLimit && !story().scene_finished; ++n) {
    const int32_t page = story().page;
    const FrameRecord f = frame();
    if (!f.ended_step || f.step < 0 || speaker_of[f.step] < 0) continue;
    const int32_t step = f.step;
    const int32_t art = art_of[step];
    ++pages;
    EXPECT_EQ(px(5), 0xffffffu) << "step " << step;  // the frame on top
    EXPECT_EQ(px(kArtWidth[art] - 1), kArtColour[art]) << "step " << step;
    EXPECT_EQ(px(kArtWidth[art]), kBackdrop) << "step " << step;
    EXPECT_EQ(std::string(story().lines[kStoryEpilogue][3 * page]), kNames[speaker_of[step]]) << "step " << step;
    int32_t counts[3] = {0, 0, 0};
    for (int32_t y = 460; y < 600; ++y) {
      for (int32_t x = 0; x < 800; ++x) {
        const uint32_t p = headless::PixelAt(x, y);
        for (int32_t k = 0; k < 3; ++k) counts[k] += p == kColours[k] ? 1 : 0;
      }
    }
    for (int32_t k = 0; k < 3; ++k) {
      if (k == speaker_of[step]) {
        EXPECT_GT(counts[k], 0) << "step " << step;
      } else {
        EXPECT_EQ(counts[k], 0) << "step " << step << ", colour of speaker " << k;
      }
    }
  }
  EXPECT_EQ(pages, 23);
}

// The clock is the frame of the step + 1: each of these steps begins after
// an automatic advance.
TEST_F(EpilogueTest, FadeInAndCrossFadesBlendTheArtworksAtFourPerFrame) {
  constexpr int32_t kRed = 16;
  constexpr int32_t kGreen = 8;
  constexpr int32_t e = kStoryEpilogue;
  expect_pixels({
      // Fade-in: epCG1's red over the backdrop at 4 x clock.
      {e, 0, 0, 12, 0, kRed, 4},
      {e, 0, 62, 12, 0, kRed, 252},
      {e, 0, 63, 12, 0, kRed, 255},
      // epCG1 to epCG2: epCG2 alone at 4 x clock, epCG1 over it at 255 - 4 x clock.
      {e, 6, 0, 15, 0, kGreen, 4},
      {e, 6, 0, 12, 0, kRed, 251},
      {e, 6, 62, 15, 0, kGreen, 252},
      {e, 6, 62, 12, 0, kRed, 3},
      {e, 6, 63, 15, 0, kGreen, 255},
      {e, 6, 63, 12, 0, kRed, 0},
      // epCG2 to epCG3: epCG3 alone at 4 x clock, epCG2 over it at 255 - 4 x clock.
      {e, 16, 0, 18, 0, kRed, 4},
      {e, 16, 0, 15, 0, kGreen, 251},
      {e, 16, 62, 18, 0, kRed, 252},
      {e, 16, 62, 15, 0, kGreen, 3},
  });
}

// ---- Keys ---------------------------------------------------------------------------

// With Cancel held from the first frame, a locked fade runs its full length
// and every other step lasts two frames, one showing the page whole and one
// moving on; a key in the frame that unlocks already completes the next
// step's page, so that step lasts one frame. A pause's sound keyed to clock 1
// plays on the second frame after a key advance.
TEST_F(StageScriptTest, HoldingCancelFinishesEachSceneInItsFrames) {
  struct Case {
    const char* what;
    int32_t scene;
    int32_t frames;
    int32_t stomach_frame;  // 1-based, or 0 for none
  };
  const Case kCases[] = {
      // Fade 65, title 1, 14 text and plate steps 2 each, and the call that ends it.
      {"stage 3 pre-battle", kStoryStage3Pre, 65 + 1 + 2 * 14 + 1, 0},
      // Music 1, step 0 1, two text steps 2 each, the closing fade from clock 0 to 65.
      {"stage 2 post-battle", kStoryStage2Post, 1 + 1 + 2 * 2 + 66, 0},
      // Music 1, step 0 1, 11 steps 2 each (the pause is step 3), the closing fade 66.
      {"stage 9 post-battle", kStoryStage9Post, 1 + 1 + 2 * 11 + 66, 8},
      // Music 1, fade-in 64, step 1 1, 24 text and cross-fade steps 2 each, the closing 66.
      {"the epilogue", kStoryEpilogue, 1 + 64 + 1 + 2 * 24 + 66, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    start_story_scene(story(), c.scene);
    int32_t frames = 0;
    int32_t stomach_frame = 0;
    while (!story().scene_finished && frames < kSceneFrameLimit) {
      const FrameRecord f = frame(true);
      ++frames;
      for (const int32_t handle : f.sounds_started) {
        if (handle == kSoundBase + kSoundStomach) stomach_frame = frames;
      }
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(stomach_frame, c.stomach_frame);
  }
}

}  // namespace
