/*
 * Tests the shell's music and background code on the headless platform, which logs each sound and
 * draw call. Two pure functions are checked from tables: the battle track chosen from stage, own
 * spell and danger, and the overlay offset from a counter. The MusicTest fixture starts a game at
 * stage 1, calls update_match_music and reads the log to see which tracks start, halt or load.
 * Reload marks are cleared in SetUp and in the reload test, since a failed start reloads only once
 * until they are reset. The background tests check that draw_scene_background advances its counter
 * and which images it draws where.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/music.h"
#include "support/headless_game.h"
#include "support/sound_files.h"
#include "test_loader_support.h"

namespace {

using loader_test::log_of;

// The table sets the priority: stage 8 or 9 always gives the last-battle track 5; otherwise one's
// own spell gives 2 over danger's 1, and a calm state gives 0.
TEST(MusicChoiceTest, BattleTrackByStageSpellAndDanger) {
  struct Case {
    int32_t stage;
    bool own_spell;
    bool danger;
    int32_t track;
  };
  for (const Case c : {
           Case{1, false, false, 0},
           Case{1, false, true, 1},
           Case{1, true, false, 2},
           Case{1, true, true, 2},  // a running spell of one's own before danger
           Case{7, false, true, 1},
           Case{7, true, true, 2},
           Case{8, false, false, 5},
           Case{8, true, true, 5},  // the last battle whatever the players' state
           Case{9, false, true, 5},
           Case{0, false, false, 0},
       }) {
    EXPECT_EQ(choose_battle_track(c.stage, c.own_spell, c.danger), c.track)
        << c.stage << " " << c.own_spell << " " << c.danger;
  }
}

// The cases fit half the counter wrapped at 64: 130 gives 65, which wraps to 1, and 128 gives 64,
// which wraps to 0.
TEST(BackgroundTest, OverlayDriftsOnePixelEveryTwoFramesAndRepeatsEvery128) {
  struct Case {
    int32_t counter;
    int32_t offset;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{126, 63}, Case{127, 63},
                       Case{128, 0}, Case{129, 0}, Case{130, 1}}) {
    EXPECT_EQ(bg_overlay_offset(c.counter), c.offset) << c.counter;
  }
}

// Runs update_match_music on a full-edition game, with handles loaded or set by each test.
class MusicTest : public HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    // At stage 1, with no spell and no danger, track 0 is the wanted one.
    make_game(kFullEdition).stage = 1;
    // Without this, a mark left by a failed reload could stop the reload that one test expects.
    reset_music_reload_marks();
  }
  // Loads a small sound into every music entry, as the loader would.
  void load_tracks() {
    ASSERT_TRUE(loader_test::write_wav("track.wav"));
    for (int32_t& h : game->music_handles) h = LoadSoundFile("track.wav", 3);
  }
  int32_t track(int32_t t) const { return game->music_handles[t]; }
};

TEST_F(MusicTest, StartsTheWantedTrackLoopingAndKeepsItPlaying) {
  load_tracks();
  headless::ClearLog();
  update_match_music(*game, false, false);
  EXPECT_EQ(IsSoundPlaying(track(0)), 1);
  std::vector<headless::LogEntry> starts = log_of("StartSound");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].handle, track(0));
  EXPECT_EQ(starts[0].x, 3);  // loop
  EXPECT_EQ(starts[0].y, 1);  // from the start
  // While it plays, later updates start nothing.
  headless::ClearLog();
  for (int i = 0; i < 10; ++i) update_match_music(*game, false, false);
  EXPECT_TRUE(log_of("StartSound").empty());
}

TEST_F(MusicTest, PinchAndBackRestartsTheBattleTrack) {
  load_tracks();
  StartSound(track(3), 3, 1);  // the title music left playing
  // The calm state wants track 0, so the leftover title track 3 is halted.
  update_match_music(*game, false, false);
  EXPECT_EQ(IsSoundPlaying(track(3)), 0);

  // Danger switches to the pinch track 1 and halts track 0.
  update_match_music(*game, false, true);
  EXPECT_EQ(IsSoundPlaying(track(1)), 1);
  EXPECT_EQ(IsSoundPlaying(track(0)), 0);

  headless::ClearLog();
  // Back out of danger, track 0 starts again from its start (y 1) rather than going on where it
  // stopped.
  update_match_music(*game, false, false);
  EXPECT_EQ(IsSoundPlaying(track(0)), 1);
  EXPECT_EQ(IsSoundPlaying(track(1)), 0);
  std::vector<headless::LogEntry> starts = log_of("StartSound");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].handle, track(0));
  EXPECT_EQ(starts[0].y, 1);
}

// The expected lists show that track 3 is halted first each time and the wanted track is never
// halted. Track 5 is left alone when stage 1 wants track 0.
TEST_F(MusicTest, EachTrackHaltsTheOtherBattleTracks) {
  struct Case {
    int32_t stage;
    bool own_spell, danger;
    int32_t wanted;
    std::vector<int32_t> halted;
  };
  const std::vector<Case> cases = {
      {1, false, false, 0, {3, 1, 2}},
      {1, false, true, 1, {3, 0, 2, 5}},
      {1, true, false, 2, {3, 0, 1, 5}},
      {8, false, false, 5, {3, 0, 1, 2}},
  };
  load_tracks();
  for (const Case& c : cases) {
    // Starting each case from silence keeps one case's track from showing up in the next; the log
    // is cleared after, so these halts are not counted.
    for (int32_t& h : game->music_handles) HaltSound(h);
    game->stage = c.stage;
    headless::ClearLog();
    update_match_music(*game, c.own_spell, c.danger);
    std::vector<int32_t> halted;
    for (const headless::LogEntry& e : log_of("HaltSound"))
      for (int32_t t = 0; t < kMusicTrackCount; ++t)
        if (e.handle == track(t)) halted.push_back(t);
    EXPECT_EQ(halted, c.halted) << "track " << c.wanted;
    EXPECT_EQ(IsSoundPlaying(track(c.wanted)), 1);
  }
}

TEST_F(MusicTest, AFailedTrackIsReloadedOnceUntilTheNextLoaderRun) {
  // Nothing loaded and nothing on disk: the start fails, one reload is tried.
  for (int32_t& h : game->music_handles) h = -1;
  headless::ClearLog();
  update_match_music(*game, false, false);
  EXPECT_EQ(log_of("LoadSoundFile").size(), 1u);
  EXPECT_EQ(track(0), -1);
  // Sixty more failing updates load nothing more, because the mark from the first reload still
  // stands.
  for (int i = 0; i < 60; ++i) update_match_music(*game, false, false);
  EXPECT_EQ(log_of("LoadSoundFile").size(), 1u);

  // Once the file is there and the loader has run again, the reload succeeds.
  ASSERT_TRUE(loader_test::write_wav("Data/sentou.ogg"));
  reset_music_reload_marks();
  update_match_music(*game, false, false);
  EXPECT_EQ(log_of("LoadSoundFile").size(), 2u);
  // A handle above 0 means the reload gave a real sound.
  EXPECT_GT(track(0), 0);
  EXPECT_EQ(IsSoundPlaying(track(0)), 1);
}

TEST_F(MusicTest, ReloadedLastBattleTrackComesFromItsFile) {
  ASSERT_TRUE(loader_test::write_wav("Data/LastBattle.ogg"));
  for (int32_t& h : game->music_handles) h = -1;
  // Stage 8 wants track 5, so only that entry is reloaded; track 0 stays -1.
  game->stage = 8;
  update_match_music(*game, false, false);
  EXPECT_GT(track(5), 0);
  EXPECT_EQ(IsSoundPlaying(track(5)), 1);
  EXPECT_EQ(track(0), -1);
}

// The reloaded last-battle track loops back to 8.5 s, not to its start: a
// ramp of 8.6 s at 44100 Hz shows where the mixer picks up after its end
// (8500 ms is frame 374850).
TEST_F(MusicTest, ReloadedLastBattleTrackLoopsBackTo8500Ms) {
  // 44100 × 86 / 10 = 379260 frames, just over the 8.5 s loop point.
  constexpr int32_t kFrames = 44100 * 86 / 10;
  // Each sample is its frame number mod 30000, so the ramp fits in int16 and each value shows
  // where the mixer is reading.
  constexpr int32_t kWrap = 30000;
  std::vector<int16_t> ramp(static_cast<size_t>(kFrames));
  for (int32_t i = 0; i < kFrames; ++i) ramp[static_cast<size_t>(i)] = static_cast<int16_t>(i % kWrap);
  loader_test::make_parent("Data/LastBattle.ogg");
  ASSERT_TRUE(sound_files::WriteWav("Data/LastBattle.ogg", ramp));
  for (int32_t& h : game->music_handles) h = -1;
  game->stage = 8;
  update_match_music(*game, false, false);
  // The mix is two samples per frame, and two frames past the end of the file are mixed.
  std::vector<int16_t> out(static_cast<size_t>(kFrames + 2) * 2);
  platform_internal::MixAudio(out.data(), kFrames + 2);
  EXPECT_EQ(out[2 * static_cast<size_t>(kFrames - 1)], (kFrames - 1) % kWrap);
  // After the last frame, playback goes back to frame 374850, which reads 374850 mod 30000 =
  // 14850.
  EXPECT_EQ(out[2 * static_cast<size_t>(kFrames)], 374850 % kWrap);
  EXPECT_EQ(out[2 * static_cast<size_t>(kFrames + 1)], 374851 % kWrap);
}

TEST_F(MusicTest, BackgroundDrawsTheStageAndTheDriftingTiles) {
  game->images[55][3] = 901;  // stand-in handles; drawing only passes them on
  game->images[54][0] = 902;
  game->bg_image = 3;
  game->bg_overlay_on = true;
  struct Case {
    int32_t counter_before;
    int32_t offset;
  };
  // The counter advances before drawing: 0 -> 1, 1 -> 2, 125 -> 126, 127 -> 128.
  for (const Case c : {Case{-1, 0}, Case{1, 1}, Case{125, 63}, Case{127, 0}}) {
    game->bg_counter = c.counter_before;
    headless::ClearLog();
    draw_scene_background(*game);
    EXPECT_EQ(game->bg_counter, c.counter_before + 1);
    const std::vector<headless::LogEntry> draws = log_of("DrawImage");
    // One stage image, then a grid of 14 columns by 11 rows of overlay tiles, column by column.
    ASSERT_EQ(draws.size(), 1u + 14u * 11u);
    EXPECT_EQ(draws[0].handle, 901);
    EXPECT_EQ(draws[0].x, 0);
    EXPECT_EQ(draws[0].y, 0);
    for (int32_t c_ = 0; c_ < 14; ++c_)
      for (int32_t r = 0; r < 11; ++r) {
        const headless::LogEntry& d = draws[1 + c_ * 11 + r];
        EXPECT_EQ(d.handle, 902);
        // Tiles are 64 apart, with the first column one tile left of 0. They shift right and up by
        // the offset: from counter 125 the counter becomes 126, the offset is 63, and the first
        // tile sits at x -1, y -63.
        EXPECT_EQ(d.x, 64 * c_ + c.offset - 64);
        EXPECT_EQ(d.y, 64 * r - c.offset);
      }
  }
}

// Even with draw_frame false the counter advances, yet nothing is drawn. With the overlay off, a
// drawn frame shows only the stage image.
TEST_F(MusicTest, BackgroundCountsUndrawnFramesAndDrawsOnlyTheStageWithoutOverlay) {
  game->bg_overlay_on = false;
  game->bg_counter = 10;
  game->draw_frame = false;
  headless::ClearLog();
  draw_scene_background(*game);
  EXPECT_EQ(game->bg_counter, 11);
  EXPECT_TRUE(log_of("DrawImage").empty());
  game->draw_frame = true;
  draw_scene_background(*game);
  EXPECT_EQ(game->bg_counter, 12);
  EXPECT_EQ(log_of("DrawImage").size(), 1u);
}

}  // namespace
