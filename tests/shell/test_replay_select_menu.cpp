// The replay menu: the slot list, the stage list, the confirm prompt and the
// empty-slot notice.
#include <gtest/gtest.h>

#include <vector>

#include "test_replay_fixtures.h"
#include "test_replay_menu_fixture.h"

namespace {

using namespace replay_fixture;
using namespace replay_menu_fixture;

class ReplaySelectTest : public ReplayMenuTest {
 protected:
  void SetUp() override {
    ReplayMenuTest::SetUp();
    // Slot 1: one versus match; slot 3: a run of two stages; slot 5: the
    // other edition's; slot 6: damaged.
    File single = two_stage_file();
    single.stages.resize(1);
    single.extras.resize(1);
    write_file(replay_file_name(1), bytes_of(single));
    File run = two_stage_file();
    run.captured_live = 0;
    run.name[0] = 57;
    write_file(replay_file_name(3), bytes_of(run));
    File foreign = two_stage_file();
    foreign.marker = 202;
    foreign.hp_byte = false;
    foreign.block = false;
    foreign.name[0] = 5;
    foreign.stages.resize(1);  // characters the other edition has
    write_file(replay_file_name(5), bytes_of(foreign));
    File damaged = two_stage_file();
    damaged.stage_count = 40;
    write_file(replay_file_name(6), bytes_of(damaged));
    make_menu_game();
    store().input_delay = 30;
  }
};

TEST_F(ReplaySelectTest, SlotListShowsNamesAndDatesOfWhatCanBeShown) {
  headless::ClearLog();
  menu_frame();
  // The header's ten glyphs and sixteen on each of the fifteen lines, no more.
  int glyphs = 0;
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == "DrawImage" && e.handle >= kGlyphHandle && e.handle < kGlyphHandle + 80) ++glyphs;
  EXPECT_EQ(glyphs, 10 + 15 * (8 + 8));
  // Header: Replay at x 290.., List at x 430.., y 0.
  EXPECT_TRUE(drew(kGlyphHandle + 57, 290, 0));
  EXPECT_TRUE(drew(kGlyphHandle + 34, 390, 0));
  EXPECT_TRUE(drew(kGlyphHandle + 51, 430, 0));
  EXPECT_TRUE(drew(kGlyphHandle + 29, 490, 0));
  // Slot 1 on row 1: its name, then 24/05/17.
  const int y1 = 75 + 32;
  EXPECT_TRUE(drew(kGlyphHandle + 10, 50, y1));
  EXPECT_TRUE(drew(kGlyphHandle + 13, 110, y1));
  EXPECT_TRUE(drew(kGlyphHandle + 2, 250, y1));
  EXPECT_TRUE(drew(kGlyphHandle + 4, 270, y1));
  EXPECT_TRUE(drew(kGlyphHandle + 5, 330, y1));
  EXPECT_TRUE(drew(kGlyphHandle + 1, 370, y1));
  EXPECT_TRUE(drew(kGlyphHandle + 7, 390, y1));
  // The other edition's slot is listed by name and date.
  EXPECT_TRUE(drew(kGlyphHandle + 5, 50, 75 + 32 * 5));
  EXPECT_TRUE(drew(kGlyphHandle + 2, 250, 75 + 32 * 5));
  // The damaged one and a never-written one read as empty: eight 75s, 00/00/00.
  for (const int row : {6, 0, 14}) {
    EXPECT_TRUE(drew(kGlyphHandle + 75, 50, 75 + 32 * row)) << row;
    EXPECT_TRUE(drew(kGlyphHandle + 75, 190, 75 + 32 * row)) << row;
    EXPECT_TRUE(drew(kGlyphHandle + 0, 250, 75 + 32 * row)) << row;
    EXPECT_TRUE(drew(kGlyphHandle + 74, 350, 75 + 32 * row)) << row;
  }
}

TEST_F(ReplaySelectTest, CursorWrapsAndAHeldKeyRepeatsEveryTwentyOneFrames) {
  menu_press(kPadUp);
  EXPECT_EQ(store().selected, 14);
  EXPECT_EQ(sounds(), std::vector<int>{0});
  EXPECT_EQ(store().input_delay, 20);
  menu_press(kPadDown);
  EXPECT_EQ(store().selected, 0);
  for (int f = 1; f <= 20; ++f) menu_frame(kPadDown);
  EXPECT_EQ(store().selected, 0);
  menu_frame(kPadDown);
  EXPECT_EQ(store().selected, 1);
  // Releasing lets the next press act at once.
  menu_frame(0);
  menu_frame(kPadDown);
  EXPECT_EQ(store().selected, 2);
  // Up wins over Down.
  menu_press(kPadUp | kPadDown);
  EXPECT_EQ(store().selected, 1);
}

TEST_F(ReplaySelectTest, CancelGoesBackToTheTitle) {
  menu_press(kPadCancel);
  EXPECT_EQ(sounds(), std::vector<int>{6});
  EXPECT_EQ(game->scene, game->scene_id(Scene::Title));
  EXPECT_EQ(game->cursor, 0);
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_EQ(store().menu_state, 0);
}

TEST_F(ReplaySelectTest, EmptyForeignAndDamagedSlotsShowTheNotice) {
  for (const int s : {0, 5, 6}) {
    store().selected = s;
    menu_press(kPadDecide);
    EXPECT_EQ(sounds(), std::vector<int>{7});
    EXPECT_EQ(store().menu_state, 3) << s;
    menu_press(kPadDecide | kPadUp);  // only Cancel acts here
    EXPECT_EQ(store().menu_state, 3);
    EXPECT_TRUE(drew(kMenu2Handle + 1, 200, 200));
    menu_press(kPadCancel);
    EXPECT_EQ(store().menu_state, 0);
    EXPECT_EQ(sounds(), std::vector<int>{6});
  }
}

TEST_F(ReplaySelectTest, ASingleMatchSkipsTheStageListAndPlaysInTheViewer) {
  store().selected = 1;
  game->mode = kMatchModeReplayChain;  // back from a run's playback
  menu_press(kPadDecide);
  EXPECT_EQ(store().menu_state, 1);
  EXPECT_EQ(slot(1).stage_cursor, 0);
  menu_frame(0);
  EXPECT_EQ(store().menu_state, 2);
  EXPECT_TRUE(drew(kMenu2Handle + 0, 200, 200));
  EXPECT_TRUE(drew(kMenuHandle + 6, 200, 250));
  EXPECT_TRUE(drew(kMenuHandle + 7, 200, 300));
  EXPECT_EQ(draws_of(kGlyphHandle + 58), 0);  // no stage line
  menu_press(kPadDecide);
  EXPECT_EQ(sounds(), std::vector<int>{7});
  EXPECT_EQ(store().menu_state, 0);
  EXPECT_EQ(game->scene, game->scene_id(Scene::MatchIntro));
  EXPECT_EQ(game->frame, 59);
  EXPECT_EQ(game->cursor, 0);
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_EQ(game->mode, kMatchModeReplayViewer);
  EXPECT_TRUE(game->replay_playback);
  EXPECT_EQ(slot(1).stage_cursor, 1);
  EXPECT_EQ(game->match_seed, 0xDEADBEEFu);
  EXPECT_EQ(game->players[0].input_source, kSourceReplay);
  EXPECT_EQ(game->players[1].input_source, kSourceReplay);
  EXPECT_EQ(game->players[0].character, 1);
  EXPECT_EQ(game->players[1].character, 2);
}

TEST_F(ReplaySelectTest, ARunListsItsStagesAndPlaysAsAChainFromTheChosenOne) {
  store().selected = 3;
  menu_press(kPadDecide);
  menu_frame(0);
  EXPECT_EQ(store().menu_state, 1);
  // The slot line on row 0, Stage 01 and Stage 02 below it.
  EXPECT_TRUE(drew(kGlyphHandle + 57, 50, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 58, 250, 108));
  EXPECT_TRUE(drew(kGlyphHandle + 14, 330, 108));
  EXPECT_TRUE(drew(kGlyphHandle + 0, 370, 108));
  EXPECT_TRUE(drew(kGlyphHandle + 1, 390, 108));
  EXPECT_TRUE(drew(kGlyphHandle + 2, 390, 140));
  menu_press(kPadUp);
  EXPECT_EQ(slot(3).stage_cursor, 1);
  menu_press(kPadDown);
  EXPECT_EQ(slot(3).stage_cursor, 0);
  menu_press(kPadDown);
  EXPECT_EQ(slot(3).stage_cursor, 1);
  menu_press(kPadDecide);
  EXPECT_EQ(store().menu_state, 2);
  menu_frame(0);
  EXPECT_TRUE(drew(kGlyphHandle + 2, 390, 108));  // the chosen stage's line
  // No: back to the slot list with the cancel sound.
  menu_press(kPadDown);
  EXPECT_EQ(store().yes_no, 1);
  EXPECT_EQ(store().input_delay, 20);
  menu_press(kPadDecide);
  EXPECT_EQ(sounds(), std::vector<int>{6});
  EXPECT_EQ(store().menu_state, 0);
  EXPECT_EQ(store().input_delay, 20);
  // Again, now yes.
  menu_press(kPadDecide);
  EXPECT_EQ(store().yes_no, 0);
  menu_press(kPadDown);
  menu_press(kPadDecide);
  menu_press(kPadDecide);
  EXPECT_EQ(game->scene, game->scene_id(Scene::MatchIntro));
  EXPECT_EQ(game->mode, kMatchModeReplayChain);
  EXPECT_EQ(game->match_seed, 77u);  // the second stage
  EXPECT_EQ(game->players[0].character, 12);
  EXPECT_EQ(slot(3).stage_cursor, 2);
}

TEST_F(ReplaySelectTest, ARunOfSixteenStagesTheMostAFileHoldsListsThemAll) {
  game.reset();
  File full = two_stage_file();
  full.captured_live = 0;
  full.stages.resize(16, full.stages[1]);
  full.extras.resize(16);
  write_file(replay_file_name(8), bytes_of(full));
  make_menu_game();
  store().input_delay = 30;
  store().selected = 8;
  menu_press(kPadDecide);
  menu_frame(0);
  EXPECT_EQ(store().menu_state, 1);
  // Stage 16 on row 15; Up from the first stage wraps to it.
  EXPECT_TRUE(drew(kGlyphHandle + 1, 370, 108 + 32 * 15));
  EXPECT_TRUE(drew(kGlyphHandle + 6, 390, 108 + 32 * 15));
  menu_press(kPadUp);
  EXPECT_EQ(slot(8).stage_cursor, 15);
}

TEST_F(ReplaySelectTest, StageListCancelResetsTheStageCursor) {
  store().selected = 3;
  menu_press(kPadDecide);
  menu_press(kPadDown);
  EXPECT_EQ(slot(3).stage_cursor, 1);
  menu_press(kPadCancel);
  EXPECT_EQ(store().menu_state, 0);
  EXPECT_EQ(slot(3).stage_cursor, 0);
  EXPECT_EQ(sounds(), std::vector<int>{6});
}

TEST_F(ReplaySelectTest, BaseEditionPlaysItsOwnStampOnly) {
  game.reset();
  File base = two_stage_file();
  base.marker = 202;
  base.hp_byte = false;
  base.stages.resize(1);
  base.extras.resize(1);
  write_file(replay_file_name(5), bytes_of(base));
  make_menu_game(kBaseEdition);
  store().selected = 5;
  menu_press(kPadDecide);
  menu_frame(0);
  EXPECT_EQ(store().menu_state, 2);
  store().selected = 3;  // a full-edition replay
  store().menu_state = 0;
  menu_press(kPadDecide);
  EXPECT_EQ(store().menu_state, 3);
}

}  // namespace
