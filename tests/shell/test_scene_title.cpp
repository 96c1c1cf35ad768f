#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>
#include <filesystem>
#include <memory>

#include "battle/assets.h"
#include "battle/player.h"
#include "cpu/cpu_controller.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_result.h"
#include "shell/match_scenes.h"
#include "shell/replay_store.h"
#include "shell/music.h"
#include "shell/score_table.h"
#include "story/story_script.h"
#include "support/bounded_wait.h"
#include "support/headless_game.h"
#include "support/pad_bits.h"
#include "support/sound_files.h"
#include "support/sound_log.h"
#include "test_scene_menus_support.h"

namespace {

using namespace menus_test;

// ---- Whole runs from start-up -------------------------------------------------

TEST(TitleRunTest, SpaceHeldFromTheLogoActsInTheTitleOnlyOncePressedAgain) {
  TempWorkDir dir;
  ScriptedRun script;
  script.hold(1, 200, kKeySpace);
  script.tap(203, kKeySpace);
  script.tap(205, kKeySpace);
  // A quit that never comes closes the window instead of hanging the suite.
  script.close_after = kSceneWaitLimit;
  ASSERT_EQ(run(script), 0);
  ASSERT_LT(script.frames.size(), static_cast<size_t>(kSceneWaitLimit))
      << "the quit item never ended the program";

  // Loader 0..93, the logo's one frame at 94 (Space skips it), then the title
  // from 95 on. The Space that skipped the logo is still down there: the title
  // counts its idle frames as if nothing were held until it is let go (201).
  // Pressed again it acts as Cancel at once (203, to the quit item), and the
  // next press quits (205).
  ASSERT_EQ(script.frames.size(), 206u);
  EXPECT_EQ(script.first_in(0), 93);
  EXPECT_EQ(script.frames[93].frame, -90);
  EXPECT_EQ(script.first_in(1), 94);
  EXPECT_EQ(script.frames[95].frame, 1);
  EXPECT_EQ(script.frames[200].frame, 106);
  EXPECT_EQ(script.frames[202].frame, 108);
  EXPECT_EQ(script.frames[203].frame, 0);  // the jump to quit restarts the idle count
  EXPECT_EQ(script.frames[204].frame, 1);
  for (int64_t n = 94; n <= 205; ++n) EXPECT_EQ(script.frames[n].scene, 1) << n;

  // The single-player layout the title applies to player 0 is the one it
  // starts with: nothing changed, so the normal end makes no file.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "config.dat"));
}

TEST(TitleRunTest, IdleTimelineLoaderLogoTitleAndTheDemo) {
  TempWorkDir dir;
  ScriptedRun script;
  script.close_after = 1345;
  ASSERT_EQ(run(script), 0);
  ASSERT_EQ(script.frames.size(), 1345u);

  for (int64_t n = 0; n < 93; ++n) ASSERT_EQ(script.frames[n].scene, 14) << n;
  EXPECT_EQ(script.frames[93].scene, 0);
  EXPECT_EQ(script.frames[93].frame, -90);
  // The logo runs frames -89..256 and hands over on its last one.
  EXPECT_EQ(script.frames[94].frame, -89);
  EXPECT_EQ(script.frames[438].scene, 0);
  EXPECT_EQ(script.frames[438].frame, 255);
  EXPECT_EQ(script.frames[439].scene, 1);
  EXPECT_EQ(script.frames[439].frame, 0);
  // The logo polls both players (one draw each); the thrown arc draws one
  // more at logo frame 32, the shower three per sprite at frame 92.
  EXPECT_EQ(script.frames[94].draws, 2u);
  EXPECT_EQ(script.frames[94 + 121].draws, 3u);
  EXPECT_EQ(script.frames[94 + 181].draws, 2u + 900u);

  // 900 idle title frames, then the demo on the 901st.
  EXPECT_EQ(script.frames[1339].scene, 1);
  EXPECT_EQ(script.frames[1339].frame, 900);
  EXPECT_EQ(script.frames[1340].scene, 3);
  EXPECT_EQ(script.frames[1340].frame, 59);
  // Two polls, two characters, and charge, placement and interval per side.
  EXPECT_EQ(script.frames[1340].draws, 10u);
}

TEST(TitleRunTest, DemoDrawsBothCharactersFromTheUnlockedOnesInOrder) {
  TempWorkDir dir;
  struct SeededDemo : ScriptedRun {
    void begin_frame(GameState& g, int64_t n) override {
      ScriptedRun::begin_frame(g, n);
      if (n == 1340) SeedRandom(4242);
    }
    void end_frame(GameState& g, int64_t n) override {
      if (n == 1340) {
        character0 = g.players[0].character;
        character1 = g.players[1].character;
        demo = g.demo;
        source1 = g.players[1].input_source;
        mode = g.mode;
      }
      ScriptedRun::end_frame(g, n);
    }
    int32_t character0 = -1, character1 = -1, source1 = -1, mode = -1;
    bool demo = false;
  } script;
  script.close_after = 1341;
  ASSERT_EQ(run(script), 0);

  SeedRandom(4242);
  RandomUpTo(10000);
  RandomUpTo(10000);
  constexpr int32_t kOrder[4] = {0, 3, 5, 8};
  const int32_t expected0 = kOrder[RandomUpTo(3)];
  const int32_t expected1 = kOrder[RandomUpTo(3)];
  EXPECT_EQ(script.character0, expected0);
  EXPECT_EQ(script.character1, expected1);
  EXPECT_TRUE(script.demo);
  EXPECT_EQ(script.source1, kSourceCpu);
  EXPECT_EQ(script.mode, 3);
}

TEST(TitleRunTest, DemoConfiguresBothCpuSidesFromItsDrawsInOrder) {
  TempWorkDir dir;
  struct SeededDemo : ScriptedRun {
    void begin_frame(GameState& g, int64_t n) override {
      ScriptedRun::begin_frame(g, n);
      if (n == 1340) {
        // A seed whose draws reach the top of each range: player 0's charge
        // slot 7 and interval 15, player 1's placement slot 17.
        SeedRandom(669);
        // What an earlier match may have left: the demo keeps the weights only.
        for (int32_t k = 0; k < 2; ++k) {
          CpuController& cpu = *g.players[k].cpu;
          cpu.fallback_level = 600;
          cpu.frame_counter = 99;
          cpu.weight[2] = 7 + k;
        }
      }
    }
    void end_frame(GameState& g, int64_t n) override {
      if (n == 1340)
        for (int32_t k = 0; k < 2; ++k) cpu[k] = *g.players[k].cpu;
      ScriptedRun::end_frame(g, n);
    }
    CpuController cpu[2] = {};
  } script;
  script.close_after = 1341;
  ASSERT_EQ(run(script), 0);

  // The two polls, the two characters (four unlocked), then per side.
  SeedRandom(669);
  RandomUpTo(10000);
  RandomUpTo(10000);
  RandomUpTo(3);
  RandomUpTo(3);
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t charge = RandomUpTo(7);
    const int32_t placement = RandomUpTo(17);
    const int32_t think = RandomUpTo(10) + 5;
    const CpuController& cpu = script.cpu[k];
    EXPECT_EQ(cpu.charge_slot, charge) << k;
    EXPECT_EQ(cpu.placement_slot, placement) << k;
    EXPECT_EQ(cpu.think_interval, think) << k;
    EXPECT_EQ(cpu.fallback_level, 0) << k;
    EXPECT_EQ(cpu.frame_counter, 0) << k;
    EXPECT_EQ(cpu.weight[2], 7 + k) << k;
  }
  EXPECT_EQ(script.cpu[0].charge_slot, 7);
  EXPECT_EQ(script.cpu[0].think_interval, 15);
  EXPECT_EQ(script.cpu[1].placement_slot, 17);
}

// ---- Single frames of the title -----------------------------------------------

class TitleTest : public HeadlessGameTest {
 protected:
  // A title that has been showing for a frame with nothing held, so that the
  // keys of the next frame are fresh presses.
  GameState& make(const Edition& edition, int32_t unlocked) {
    make_game(edition);
    game->scene = game->scene_id(Scene::Title);
    game->unlocked_count = unlocked;
    frame_with({});
    return *game;
  }
  // One title frame with exactly these keys down.
  void frame_with(std::initializer_list<int> keys) {
    std::fill(std::begin(game->keys), std::end(game->keys), 0);
    for (const int k : keys) game->keys[k] = 1;
    game->run_title_scene();
  }
};

TEST_F(TitleTest, CursorWrapsToTheLastItemTheUnlockedCountShows) {
  struct Case {
    const Edition* edition;
    int32_t unlocked, from;
    int key;
    int32_t to;
  };
  for (const Case c : {
           Case{&kFullEdition, 4, 0, kKeyUp, 6},      // -3 wraps to quit
           Case{&kFullEdition, 4, 6, kKeyRight, 0},   // 7 is not shown
           Case{&kFullEdition, 9, 6, kKeyRight, 0},   // nor with 9: Extra needs 10
           Case{&kFullEdition, 4, 5, kKeyDown, 0},
           Case{&kFullEdition, 10, 0, kKeyLeft, 7},
           Case{&kFullEdition, 10, 6, kKeyRight, 7},
           Case{&kFullEdition, 12, 5, kKeyDown, 0},   // 8 needs all 13
           Case{&kFullEdition, 13, 5, kKeyDown, 8},
           Case{&kFullEdition, 13, 6, kKeyDown, 0},   // 9 wraps to 0
           Case{&kFullEdition, 13, 0, kKeyLeft, 8},
           Case{&kFullEdition, 13, 4, kKeyUp, 1},
           Case{&kBaseEdition, 10, 0, kKeyUp, 6},     // two columns: rows are 2 apart
           Case{&kBaseEdition, 10, 5, kKeyDown, 0},
           Case{&kBaseEdition, 10, 4, kKeyDown, 6},
           Case{&kBaseEdition, 10, 6, kKeyRight, 0},
       }) {
    GameState& g = make(*c.edition, c.unlocked);
    g.cursor = c.from;
    frame_with({c.key});
    EXPECT_EQ(g.cursor, c.to) << c.edition->name << " unlocked " << c.unlocked << " from " << c.from
                              << " key " << c.key;
    EXPECT_EQ(g.input_cooldown, 20);
    EXPECT_EQ(g.frame, 0);
  }
}

TEST_F(TitleTest, DiagonalMakesTwoMovesAndHeldKeyMovesEvery21Frames) {
  GameState& g = make(kFullEdition, 13);
  g.cursor = 4;
  frame_with({kKeyDown, kKeyRight});
  EXPECT_EQ(g.cursor, 8);

  g.cursor = 0;
  frame_with({});
  std::vector<int> moved_at;
  for (int n = 1; n <= 43; ++n) {
    const int32_t before = g.cursor;
    frame_with({kKeyRight});
    if (g.cursor != before) moved_at.push_back(n);
  }
  EXPECT_EQ(moved_at, (std::vector<int>{1, 22, 43}));
  // Letting go makes the next press act at once.
  frame_with({});
  frame_with({kKeyRight});
  EXPECT_EQ(g.cursor, 4);
}

TEST_F(TitleTest, CancelJumpsToQuitThenQuits) {
  GameState& g = make(kFullEdition, 4);
  g.cursor = 2;
  frame_with({kKeyX});
  EXPECT_EQ(g.cursor, 6);
  EXPECT_FALSE(g.quit_requested);
  frame_with({});
  frame_with({kKeyX});
  EXPECT_TRUE(g.quit_requested);
}

// Each key plays its sound and leads where it should: a move the cursor
// sound (a diagonal two), Cancel or Pause the cancel sound, Decide the choose
// sound. A choice made on the 901st idle frame wins over the demo.
TEST_F(TitleTest, EachKeyPlaysItsSoundAndLeadsWhereItShould) {
  constexpr int32_t kSoundBase = 5000;
  struct Case {
    const char* what;
    int32_t cursor, idle;  // idle: the title frame before the key's
    std::initializer_list<int> keys;
    std::vector<int32_t> sounds;
    int32_t scene;
    bool quits;
  };
  const Case kCases[] = {
      {"Up", 4, 1, {kKeyUp}, {kSoundMove}, 1, false},
      {"Down and Left", 4, 1, {kKeyDown, kKeyLeft}, {kSoundMove, kSoundMove}, 1, false},
      {"Cancel", 2, 1, {kKeyX}, {kSoundBack}, 1, false},
      {"Pause", 2, 1, {kKeySpace}, {kSoundBack}, 1, false},
      {"Cancel on quit", 6, 1, {kKeyX}, {kSoundBack}, 1, true},
      {"Decide on the ranking", 4, 1, {kKeyZ}, {kSoundChoose}, 12, false},
      {"Decide on quit", 6, 1, {kKeyZ}, {kSoundChoose}, 1, true},
      {"Decide on the ranking on the 901st idle frame", 4, 900, {kKeyZ}, {kSoundChoose}, 12, false},
      {"Decide on the options on the 901st idle frame", 5, 900, {kKeyZ}, {kSoundChoose}, 8, false},
  };
  for (const Case& c : kCases) {
    GameState& g = make(kFullEdition, 4);
    give_sound_stand_ins(g.se_handles, kSoundBase);
    g.cursor = c.cursor;
    g.frame = c.idle;
    headless::ClearLog();
    frame_with(c.keys);
    EXPECT_EQ(sounds_logged("StartSound", kSoundBase, kSoundEffectCount), c.sounds) << c.what;
    EXPECT_EQ(g.scene, c.scene) << c.what;
    EXPECT_EQ(g.quit_requested, c.quits) << c.what;
    EXPECT_FALSE(g.demo) << c.what;
  }
}

// The title tune (track 3) is started, looping, when it is not playing, the
// match, story and ending tracks stopped first (the epilogue's is left to
// end); while it plays, no track is touched.
TEST_F(TitleTest, StartsItsTuneLoopingOnlyWhenItIsNotPlaying) {
  GameState& g = make(kFullEdition, 4);
  ASSERT_TRUE(sound_files::WriteWav("tune.wav", std::vector<int16_t>(4410, 1000)));
  std::map<int32_t, int32_t> track_of;
  for (int32_t k = 0; k < kMusicTrackCount; ++k) {
    g.music_handles[k] = LoadSoundFile("tune.wav", 1);
    ASSERT_GT(g.music_handles[k], 0);
    track_of[g.music_handles[k]] = k;
  }
  struct Case {
    const char* what;
    bool playing;
    std::vector<int32_t> halted;
    std::vector<std::array<int32_t, 2>> started;  // track, play type
  };
  const Case kCases[] = {
      {"not playing", false, {0, 1, 2, 4, 5, 7}, {{3, kPlayLoop}}},
      {"playing", true, {}, {}},
  };
  for (const Case& c : kCases) {
    for (const int32_t h : g.music_handles) HaltSound(h);
    if (c.playing) StartSound(g.music_handles[kTrackTitle], kPlayLoop, 1);
    headless::ClearLog();
    frame_with({});
    std::vector<int32_t> halted;
    std::vector<std::array<int32_t, 2>> started;
    for (const headless::LogEntry& e : headless::Log()) {
      const auto track = track_of.find(e.handle);
      if (track == track_of.end()) continue;
      if (e.op == "HaltSound") halted.push_back(track->second);
      if (e.op == "StartSound") started.push_back({track->second, e.x});
    }
    std::sort(halted.begin(), halted.end());
    EXPECT_EQ(halted, c.halted) << c.what;
    EXPECT_EQ(started, c.started) << c.what;
  }
}

TEST_F(TitleTest, EveryFrameResetsTheNextGameAndClearsTheDemoFlag) {
  GameState& g = make(kFullEdition, 4);
  g.demo = true;
  g.stage = 5;
  g.players[1].input_source = kSourceCpu;
  g.players[0].charge_type = 2;
  g.players[0].boss_rule = true;
  g.players[1].life_gauge_rule = true;
  // Continues a run has used (the scores show them), and the effect ring a
  // match quit through the pause left running.
  g.players[0].continues = 3;
  g.players[1].continues = 1;
  g.effect_write = 7;
  g.effect_oldest = 3;
  set_default_bindings(g.players[0], 2);
  frame_with({});
  EXPECT_FALSE(g.demo);
  EXPECT_EQ(g.stage, 1);
  EXPECT_EQ(g.players[1].input_source, kSourcePad2);
  EXPECT_EQ(g.players[0].charge_type, 0);
  EXPECT_FALSE(g.players[0].boss_rule);
  EXPECT_FALSE(g.players[1].life_gauge_rule);
  EXPECT_EQ(g.players[0].continues, 0);
  EXPECT_EQ(g.players[1].continues, 0);
  EXPECT_EQ(g.effect_write, 0);
  EXPECT_EQ(g.effect_oldest, 0);
  EXPECT_EQ(g.players[0].key_codes[kBindUp], 200);
}

TEST_F(TitleTest, VersusItemsSetUpTheSelectWithTheVersusKeys) {
  for (const int32_t item : {2, 8}) {
    GameState& g = make(kFullEdition, 13);
    g.cursor = item;
    g.players[0].select_step = 3;
    g.players[1].lives = 4;
    frame_with({kKeyZ});
    EXPECT_EQ(g.scene, 2);
    EXPECT_EQ(g.mode, 3);
    EXPECT_EQ(g.players[0].select_step, 0);
    EXPECT_EQ(g.players[1].lives, 0);
    EXPECT_EQ(g.players[0].repeat_timer, 20);
    EXPECT_EQ(g.players[1].repeat_timer, 20);
    EXPECT_EQ(g.players[0].key_codes[kBindUp], kKeyG);
    EXPECT_EQ(g.players[0].key_codes[kBindRight], kKeyN);
    EXPECT_EQ(g.players[0].life_gauge_rule, item == 8);
    EXPECT_EQ(g.players[1].life_gauge_rule, item == 8);
  }
}

TEST_F(TitleTest, OptionsItemCopiesTheWindowMode) {
  GameState& g = make(kFullEdition, 4);
  g.cursor = 5;
  g.windowed = false;
  g.windowed_edit = true;
  frame_with({kKeyZ});
  EXPECT_EQ(g.scene, 8);
  EXPECT_FALSE(g.windowed_edit);
  EXPECT_EQ(g.input_cooldown, 30);
  EXPECT_EQ(g.cursor, 0);
}

TEST_F(TitleTest, ReplayItemOpensTheReplayMenuWithItsInputDelay) {
  GameState& g = make(kFullEdition, 4);
  g.cursor = 3;
  g.replays->input_delay = -5;
  frame_with({kKeyZ});
  EXPECT_EQ(g.scene, 13);
  EXPECT_EQ(g.mode, 4);
  EXPECT_EQ(g.frame, 0);
  EXPECT_EQ(g.replays->input_delay, 30);
}

TEST_F(TitleTest, RunItemsStartTheRunSlotFromItsFirstStage) {
  for (const int32_t item : {0, 1}) {
    GameState& g = make(kFullEdition, 4);
    g.cursor = item;
    g.replays->run_slot->stage_cursor = 3;
    frame_with({kKeyZ});
    EXPECT_EQ(g.scene, 10) << item;
    EXPECT_EQ(g.replays->run_slot->stage_cursor, 0) << item;
  }
}

TEST_F(TitleTest, RunItemsStartBothScoresAtZero) {
  // A versus winner's score must not carry into either side of a run.
  struct Case {
    int32_t item, scene, mode, difficulty, lives;
    const char* what;
    int32_t story_phase, character;  // from 2 and character 5 before
  };
  constexpr Case kCases[] = {
      {0, 10, 0, 0, 2, "story", 0, 0},
      {1, 10, 1, 0, 2, "arcade", 2, 5},
      {7, 11, 2, 4, 0, "Extra", 2, 5},
  };
  for (const Case& c : kCases) {
    GameState& g = make(kFullEdition, 13);
    g.cursor = c.item;
    g.difficulty = 3;
    g.stage = 6;
    g.players[0].lives = 5;
    g.players[0].continues = 4;
    g.players[0].select_step = 3;
    g.players[0].score = 1234567;
    g.players[1].score = 682235;
    g.story_phase = 2;
    g.players[0].character = 5;
    start_story_scene(*g.story, kStoryStage3Post);
    frame_with({kKeyZ});
    EXPECT_EQ(g.scene, c.scene) << c.what;
    EXPECT_EQ(g.mode, c.mode) << c.what;
    EXPECT_EQ(g.difficulty, c.difficulty) << c.what;
    EXPECT_EQ(g.stage, 1) << c.what;
    EXPECT_EQ(g.players[0].lives, c.lives) << c.what;
    EXPECT_EQ(g.players[0].continues, 0) << c.what;
    EXPECT_EQ(g.players[0].select_step, 0) << c.what;
    EXPECT_EQ(g.cursor, 0) << c.what;
    EXPECT_EQ(g.frame, 0) << c.what;
    EXPECT_EQ(g.input_cooldown, 30) << c.what;
    EXPECT_EQ(g.players[0].score, 0) << c.what;
    EXPECT_EQ(g.players[1].score, 0) << c.what;
    EXPECT_EQ(g.story_phase, c.story_phase) << c.what;
    EXPECT_EQ(g.players[0].character, c.character) << c.what;
    // Every run opens with the first stage's story scene, from its start.
    EXPECT_EQ(g.story->current_scene, kStoryStage1Pre) << c.what;
    EXPECT_EQ(g.story->step, -1) << c.what;
  }
}

TEST_F(TitleTest, DrawsAllNineItemsTheCurrentOnePlain) {
  GameState& g = make(kFullEdition, 4);
  for (int32_t c = 0; c < 9; ++c) g.images[60][c] = 500 + c;
  g.images[59][0] = 400;
  for (int32_t c = 0; c < 9; ++c) g.images[131][c] = 700 + c;
  g.cursor = 4;
  headless::ClearLog();
  frame_with({});
  // The game title stretched over (100, 0)-(700, 350), the current item's
  // explanation alone at (200, 540).
  int titles = 0;
  std::vector<std::array<int32_t, 3>> explanations;
  for (const headless::LogEntry& e : headless::Log()) {
    if (e.op == "DrawImageStretched" && e.handle == 400) {
      EXPECT_EQ((std::array<int, 4>{e.x, e.y, e.a, e.b}), (std::array<int, 4>{100, 0, 700, 350}));
      ++titles;
    }
    if (e.op == "DrawImage" && e.handle >= 700 && e.handle <= 708) explanations.push_back({e.handle - 700, e.x, e.y});
  }
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(explanations, (std::vector<std::array<int32_t, 3>>{{4, 200, 540}}));
  constexpr int32_t kX[9] = {50, 250, 450, 100, 300, 500, 150, 350, 550};
  constexpr int32_t kY[9] = {350, 350, 350, 400, 400, 400, 450, 450, 450};
  int found = 0;
  for (const headless::LogEntry& e : headless::Log()) {
    if (e.op != "DrawImage" || e.handle < 500 || e.handle > 508) continue;
    const int32_t c = e.handle - 500;
    EXPECT_EQ(e.x, kX[c]) << c;
    EXPECT_EQ(e.y, kY[c]) << c;
    ++found;
  }
  EXPECT_EQ(found, 9);
}

TEST_F(TitleTest, BaseEditionDrawsItsSevenItemsInTwoColumns) {
  GameState& g = make(kBaseEdition, 10);
  for (int32_t c = 0; c < 9; ++c) g.images[image_slot(kBaseEdition, 60)][c] = 500 + c;
  g.cursor = 3;
  headless::ClearLog();
  frame_with({});
  constexpr int32_t kX[7] = {150, 450, 200, 500, 250, 550, 300};
  constexpr int32_t kY[7] = {350, 350, 400, 400, 450, 450, 500};
  int found = 0;
  for (const headless::LogEntry& e : headless::Log()) {
    if (e.op != "DrawImage" || e.handle < 500 || e.handle > 508) continue;
    const int32_t c = e.handle - 500;
    ASSERT_LT(c, 7);
    EXPECT_EQ(e.x, kX[c]) << c;
    EXPECT_EQ(e.y, kY[c]) << c;
    ++found;
  }
  EXPECT_EQ(found, 7);
}

// ---- Ways into the title ------------------------------------------------------

class TitleEntryTest : public HeadlessGameTest {
 protected:
  void step() {
    ReadKeyboardSnapshot(game->keys);
    (game.get()->*game->scene_handlers[game->scene])();
  }
  void steps_in_title(GameState& g, int n) {
    for (int i = 0; i < n && g.in_scene(Scene::Title); ++i) step();
  }
  // Keys (by scan code) and pad 1 bits down for the next frames.
  void hold(std::initializer_list<int> keys, uint32_t pad1 = 0) {
    headless::ClearKeys();
    for (const int k : keys) headless::SetKey(k, true);
    headless::SetPadBits(1, pad1);
  }
};

// Every way back into the title starts its idle count afresh, whatever the
// scene before had counted: the title's first frame is its frame 1, and the
// demo starts on its 901st, 900 frames later.
TEST_F(TitleEntryTest, EveryWayInStartsTheIdleCountAfreshAndTheDemo900FramesLater) {
  // What each scene before has counted when it is left (the count of a result
  // scene that has waited at its prompts).
  constexpr int32_t kFrameBefore = 231;
  struct WayIn {
    const char* name;
    void (*set_up)(GameState&);
    uint32_t pad1;  // held until the title comes
  };
  const WayIn kWays[] = {
      {"end of a run (continue declined)",
       [](GameState& g) {
         g.scene = g.scene_id(Scene::MatchResult);
         g.mode = kMatchModeStory;
         g.stage = 2;
         g.players[0].result = 2;
         g.players[0].lives = 0;
         g.players[0].continues = 1;
         g.players[0].score = 0;
         g.cursor = 1;  // "no"
       },
       kPadDecide},
      {"ranking",
       [](GameState& g) {
         g.scene = g.scene_id(Scene::Ranking);
         g.scores->entering = false;
         g.scores->input_delay = -1;
       },
       kPadCancel},
      {"options",
       [](GameState& g) {
         g.scene = g.scene_id(Scene::Options);
         g.windowed_edit = g.windowed;
       },
       kPadCancel},
      {"pause",
       [](GameState& g) {
         g.scene = g.scene_id(Scene::Pause);
         g.mode = kMatchModeVersus;
         g.players[0].select_step = kPauseConfirmTitle;
         g.cursor = 1;  // "yes"
       },
       kPadDecide},
      {"replay menu",
       [](GameState& g) {
         g.scene = g.scene_id(Scene::ReplayMenu);
         g.mode = kMatchModeReplayViewer;
         g.replays->menu_state = 0;  // the slot list
         g.replays->input_delay = -1;
       },
       kPadCancel},
      {"result scene (versus menu)",
       [](GameState& g) {
         g.scene = g.scene_id(Scene::MatchResult);
         g.mode = kMatchModeVersus;
         g.cursor = kVersusToTitle;
       },
       kPadDecide},
      {"story (the run ends after the ending roll)",
       [](GameState& g) {
         g.scene = g.scene_id(Scene::StoryDialogue);
         g.mode = kMatchModeStory;
         g.stage = 9;
         g.story_phase = 3;  // the ending roll
         g.story->current_scene = -1;  // ends at once
         g.players[0].continues = 1;  // no save dialog, no ninth stage
         g.players[0].score = 0;
       },
       0},
  };
  for (const WayIn& way : kWays) {
    GameState& g = make_game(kFullEdition);
    g.draw_frame = false;
    hold({});
    way.set_up(g);
    g.frame = kFrameBefore;
    g.input_cooldown = -1;
    const int32_t before = g.scene;
    hold({}, way.pad1);
    step_until([&] { return g.scene != before; }, [&] { step(); }, kInputWaitLimit, way.name);
    ASSERT_TRUE(g.in_scene(Scene::Title)) << way.name << ": scene " << g.scene;
    hold({});

    step();
    EXPECT_EQ(g.frame, 1) << way.name;
    steps_in_title(g, 899);
    EXPECT_TRUE(g.in_scene(Scene::Title)) << way.name;
    EXPECT_EQ(g.frame, 900) << way.name;
    step();
    EXPECT_TRUE(g.in_scene(Scene::MatchIntro)) << way.name;
    EXPECT_TRUE(g.demo) << way.name;
    EXPECT_EQ(g.frame, 59) << way.name;
  }
}

// Cancel leaves the options without a cooldown; the title that follows takes
// the same key only once it has been let go, tapped or held, by either player
// and however often the title is entered in one game: its cursor stays on the
// first item and the game goes on. A fresh press then acts at once, and held,
// again 21 frames later (the quit item quits).
TEST_F(TitleEntryTest, CancelTappedOrHeldOutOfTheOptionsDoesNotActInTheTitle) {
  struct Case {
    const char* what;
    int key;          // Cancel: player 1's X or player 2's right Shift
    int32_t held;     // frames the key is down, the options' last one first
    int32_t ways_in;  // times the options are left so in one game
  };
  // 0.4 s is 24 frames of 17 ms.
  constexpr Case kCases[] = {{"X tapped", kKeyX, 3, 1},
                             {"X held 0.4 s", kKeyX, 24, 1},
                             {"player 2's Cancel held 0.4 s", kKeyRShift, 24, 1},
                             {"X held 0.4 s, twice in one game", kKeyX, 24, 2}};
  for (const Case& c : kCases) {
    GameState& g = make_game(kFullEdition);
    g.scene = g.scene_id(Scene::Options);
    g.windowed_edit = g.windowed;
    g.input_cooldown = -1;
    for (int32_t way = 1; way <= c.ways_in; ++way) {
      const std::string what = std::string(c.what) + ", way in " + std::to_string(way);
      if (way > 1) {
        // Back into the options as a player goes: Decide on their item.
        g.cursor = 5;
        hold({kKeyZ});
        step();
        ASSERT_TRUE(g.in_scene(Scene::Options)) << what;
        hold({});
        step();
      }
      hold({c.key});
      step();
      ASSERT_TRUE(g.in_scene(Scene::Title)) << what;
      for (int32_t n = 1; n < c.held; ++n) step();
      hold({});
      for (int32_t n = 0; n < 60; ++n) step();
      EXPECT_TRUE(g.in_scene(Scene::Title)) << what;
      EXPECT_EQ(g.cursor, 0) << what;
      EXPECT_FALSE(g.quit_requested) << what;
      EXPECT_EQ(g.frame, c.held - 1 + 60) << what;
    }

    hold({c.key});
    step();
    EXPECT_EQ(g.cursor, 6) << c.what;
    EXPECT_FALSE(g.quit_requested) << c.what;
    for (int32_t n = 1; n <= 20; ++n) step();
    EXPECT_FALSE(g.quit_requested) << c.what;
    step();
    EXPECT_TRUE(g.quit_requested) << c.what;
    hold({});
  }
}

}  // namespace
