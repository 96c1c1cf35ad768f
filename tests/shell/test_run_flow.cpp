#include <gtest/gtest.h>

#include "battle/card.h"
#include "battle/input.h"
#include "battle/player.h"
#include "cpu/cpu_controller.h"
#include "platform/platform.h"
#include "shell/difficulty_select.h"
#include "shell/file_io.h"
#include "shell/game_state.h"
#include "shell/match_result.h"
#include "shell/match_scenes.h"
#include "shell/replay_menus.h"
#include "shell/replay_store.h"
#include "shell/score_table.h"
#include "story/story_script.h"
#include "support/bounded_wait.h"
#include "support/draw_log.h"
#include "support/headless_game.h"
#include "support/pad_bits.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"
#include "test_loader_support.h"
#include "test_replay_fixtures.h"

namespace {

constexpr int32_t kMenuHandleBase = 9500;  // + SystemMenu cell

class RunFlowTest : public HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    new_game();
  }
  // A game over the files in the folder, nothing held.
  void new_game() {
    GameState& g = make_game(kFullEdition);
    for (int32_t i = 0; i < 12; ++i) g.images[110][i] = kMenuHandleBase + i;
    headless::ClearKeys();
    release();
  }
  void step() {
    ReadKeyboardSnapshot(game->keys);
    (game.get()->*game->scene_handlers[game->scene])();
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  void release() {
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
  }
  // A match of the run (characters by unlock position) that `loser` loses;
  // the result scene is entered at frame 0 with the run's state.
  void end_match(int loser, int32_t mode, int32_t stage, int32_t p0_position = 0, int32_t p1_position = 1) {
    start_versus_match_for_test(*game, game->unlock_order[p0_position], game->unlock_order[p1_position]);
    steps(200);
    ASSERT_TRUE(game->in_scene(Scene::Match));
    game->players[loser].defeat_pending = true;
    // The base edition has no pending defeat: a column at the top ends it
    // once the overflow grace has run out.
    if (!game->edition.full())
      for (int32_t row = 0; row < kFieldRows; ++row) game->players[loser].field[0][row].suit = 1 + row % 4;
    for (int n = 0; n < 100 && !game->in_scene(Scene::MatchResult); ++n) step();
    ASSERT_TRUE(game->in_scene(Scene::MatchResult));
    game->mode = mode;
    game->stage = stage;
    game->players[0].continues = 0;
    game->players[0].lives = 0;
    game->stage_snapshot[1] = 0;
  }
  // To the first frame of the mode's continuation (frame 151 after it).
  void to_continuation() {
    steps(149);
    ASSERT_EQ(game->frame, 149);
    step();
  }
  // Declines the run save dialog that holds the scene at frame 151.
  void decline_save() {
    ASSERT_EQ(game->frame, 150);  // held
    headless::SetPadBits(1, kPadCancel);
    step_until([&] { return game->frame == 151; }, [&] { step(); }, kInputWaitLimit, "result frame 151");
    release();
    ASSERT_EQ(game->input_cooldown, 29);
    step();
    if (game->in_scene(Scene::MatchResult)) {
      ASSERT_EQ(game->frame, 152);
    }
  }
  // Waits until the scene listens, then one frame with pad 1 held.
  void press(uint32_t bits) {
    step_until([&] { return !game->in_scene(Scene::MatchResult) || game->input_cooldown < 0; }, [&] { step(); },
               kInputWaitLimit, "the result menu's input cooldown");
    headless::SetPadBits(1, bits);
    step();
    release();
  }
  int32_t run_stages() const { return game->replays->run_slot->stage_cursor; }
};

TEST_F(RunFlowTest, ArcadeLossWithALifeLeftOffersTheSaveThenRetriesTheStageOnAKey) {
  end_match(0, kMatchModeArcade, 1);
  game->players[0].lives = 1;
  game->stage_snapshot[1] = 4321;  // the score the stage began with
  const int32_t opponent = game->players[1].character;
  CpuController& cpu = *game->players[1].cpu;
  cpu.think_interval = 5;
  cpu.frame_counter = 2400;
  cpu.fallback_level = 80;
  to_continuation();
  EXPECT_EQ(run_stages(), 1);  // captured for the run's replay
  EXPECT_EQ(game->frame, 150);
  EXPECT_EQ(game->input_cooldown, 30);
  decline_save();
  EXPECT_EQ(run_stages(), 1);
  EXPECT_TRUE(game->in_scene(Scene::MatchResult));
  press(kPadDecide);
  EXPECT_TRUE(game->in_scene(Scene::MatchIntro));
  EXPECT_EQ(game->frame, 59);
  EXPECT_EQ(game->input_cooldown, 0);
  EXPECT_EQ(game->players[0].lives, 0);
  EXPECT_EQ(game->players[0].score, 4321);  // the retry keeps the run's score
  EXPECT_EQ(game->players[1].input_source, kSourceCpu);
  EXPECT_EQ(game->players[1].character, opponent);
  EXPECT_EQ(game->stage, 1);
  // The CPU keeps what it learned and thinks 3 polls slower.
  EXPECT_EQ(cpu.think_interval, 8);
  EXPECT_EQ(cpu.frame_counter, 2400);
  EXPECT_EQ(cpu.fallback_level, 80);
}

TEST_F(RunFlowTest, ArcadeLossWithoutLivesShowsTheContinuePromptAndYesRetries) {
  end_match(0, kMatchModeArcade, 8);
  game->stage_snapshot[1] = 900;
  game->players[1].cpu->think_interval = 11;
  to_continuation();
  decline_save();
  headless::ClearLog();
  step();
  EXPECT_TRUE(drew(kMenuHandleBase + 10, 200, 200));
  EXPECT_TRUE(drew(kMenuHandleBase + 6, 200, 250));
  EXPECT_TRUE(drew(kMenuHandleBase + 7, 200, 300));
  press(kPadDown);
  EXPECT_EQ(game->cursor, 1);
  EXPECT_EQ(game->input_cooldown, 10);
  press(kPadDown);
  EXPECT_EQ(game->cursor, 0);
  press(kPadUp);
  EXPECT_EQ(game->cursor, 1);
  press(kPadUp);
  EXPECT_EQ(game->cursor, 0);
  press(kPadDecide);
  EXPECT_TRUE(game->in_scene(Scene::MatchIntro));
  EXPECT_EQ(game->frame, 59);
  EXPECT_EQ(game->input_cooldown, 0);
  EXPECT_EQ(game->players[0].continues, 1);
  EXPECT_EQ(game->players[0].lives, 2);
  EXPECT_EQ(game->players[0].score, 0);
  EXPECT_EQ(game->players[1].input_source, kSourceCpu);
  EXPECT_TRUE(game->last_stage);  // a continued run ends after stage 8
  EXPECT_EQ(game->players[1].cpu->think_interval, 14);
}

// The waits after the bonus honour the cooldown the bonus frames leave at 30:
// a key held from the first frame of the wait acts on its 31st.
TEST_F(RunFlowTest, AKeyHeldThroughTheResultFirstActsThirtyFramesIntoTheWait) {
  struct Case {
    const char* what;
    int loser;
    int32_t mode;
    int32_t lives;
  };
  const Case cases[] = {
      {"retry with a life left", 0, kMatchModeArcade, 1},
      {"the continue prompt", 0, kMatchModeArcade, 0},
      {"the next arcade stage", 1, kMatchModeArcade, 0},
      {"the story after a won stage", 1, kMatchModeStory, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game->unlocked_count = 13;
    end_match(c.loser, c.mode, 2);
    game->players[0].lives = c.lives;
    game->players[0].continues = 1;  // no replay capture, no save dialog
    steps(149);
    ASSERT_EQ(game->input_cooldown, 30);
    headless::SetPadBits(1, kPadDecide);
    int32_t waited = 0;
    while (game->in_scene(Scene::MatchResult) && waited < 100) {
      step();
      ++waited;
    }
    release();
    EXPECT_EQ(waited, 31);
    EXPECT_FALSE(game->in_scene(Scene::MatchResult));
  }
}

TEST_F(RunFlowTest, ContinuesNeverPassNine) {
  end_match(0, kMatchModeStory, 3);
  game->players[0].continues = 9;
  to_continuation();
  EXPECT_EQ(run_stages(), 0);  // a continued run is no longer recorded
  EXPECT_EQ(game->frame, 151);  // and gets no save dialog
  press(kPadDecide);
  EXPECT_TRUE(game->in_scene(Scene::MatchIntro));
  EXPECT_EQ(game->players[0].continues, 9);
}

TEST_F(RunFlowTest, DecliningTheContinueWithScoreZeroLeadsToTheTitle) {
  end_match(0, kMatchModeStory, 2);
  to_continuation();
  decline_save();
  press(kPadDown);
  step_until([&] { return game->input_cooldown < 0; }, [&] { step(); }, kInputWaitLimit, "the result menu's input cooldown");
  press(kPadDecide);
  EXPECT_TRUE(game->in_scene(Scene::Title));
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_EQ(game->cursor, 0);
  EXPECT_FALSE(game->scores->entering);
  // Whatever the result scene had counted, the title's idle count towards the
  // demo starts afresh on its first frame.
  ASSERT_GT(game->frame, 150);
  step();
  EXPECT_TRUE(game->in_scene(Scene::Title));
  EXPECT_EQ(game->frame, 1);
}

TEST_F(RunFlowTest, DecliningTheContinueEntersTheRunsScoreInTheRanking) {
  end_match(0, kMatchModeArcade, 4);
  game->stage_snapshot[1] = 12000;
  to_continuation();
  decline_save();
  press(kPadDown);
  press(kPadDecide);
  EXPECT_TRUE(game->in_scene(Scene::Ranking));
  EXPECT_TRUE(game->scores->entering);
  const ScoreTable& t = *game->scores;
  EXPECT_EQ(t.scores[t.row][t.difficulty][t.new_place], 12000);
}

TEST_F(RunFlowTest, ArcadeLossFromStageNineGoesToTheEndingRoll) {
  end_match(0, kMatchModeArcade, 9);
  to_continuation();
  decline_save();
  EXPECT_TRUE(game->in_scene(Scene::StoryDialogue));
  EXPECT_EQ(game->story_phase, 3);
}

TEST_F(RunFlowTest, StoryLossFromStageNineEndsTheRunWithoutAContinue) {
  end_match(0, kMatchModeStory, 9);
  to_continuation();
  decline_save();
  EXPECT_TRUE(game->in_scene(Scene::Title));
}

TEST_F(RunFlowTest, ExtraLossGoesToTheSaveDialogAndThenTheRankingCheck) {
  end_match(0, kMatchModeExtra, 2);
  to_continuation();
  EXPECT_EQ(game->frame, 150);  // the dialog holds the scene
  decline_save();
  EXPECT_TRUE(game->in_scene(Scene::Title));
  EXPECT_EQ(game->frame, 152);  // the frame after the dialog's, where the run ended
}

TEST_F(RunFlowTest, ArcadeWinMeetsTheNextOpponentOfTheUnlockOrder) {
  game->unlocked_count = 13;
  end_match(1, kMatchModeArcade, 1, 0, 1);
  to_continuation();
  EXPECT_EQ(game->frame, 151);
  EXPECT_EQ(run_stages(), 1);
  EXPECT_TRUE(game->in_scene(Scene::MatchResult));  // waits for a key
  press(kPadDecide);
  EXPECT_TRUE(game->in_scene(Scene::MatchIntro));
  EXPECT_EQ(game->frame, 59);
  EXPECT_EQ(game->input_cooldown, 0);
  EXPECT_EQ(game->stage, 2);
  EXPECT_EQ(game->players[1].character, game->unlock_order[2]);
  EXPECT_EQ(game->players[1].input_source, kSourceCpu);
  EXPECT_FALSE(game->last_stage);
}

struct CpuSetup {
  int32_t placement_slot, charge_slot, think_interval, fallback_level;
  int32_t weights[4];
};

void expect_cpu(const CpuController& cpu, const CpuSetup& want, const char* what) {
  EXPECT_EQ(cpu.placement_slot, want.placement_slot) << what;
  EXPECT_EQ(cpu.charge_slot, want.charge_slot) << what;
  EXPECT_EQ(cpu.think_interval, want.think_interval) << what;
  EXPECT_EQ(cpu.fallback_level, want.fallback_level) << what;
  for (int k = 0; k < 4; ++k) EXPECT_EQ(cpu.weight[k], want.weights[k]) << what << " weight " << k;
  EXPECT_EQ(cpu.frame_counter, 0) << what;
}

TEST_F(RunFlowTest, ArcadeNextOpponentPlaysTheNewStagesRow) {
  game->unlocked_count = 13;
  game->difficulty = 2;  // Hard
  end_match(1, kMatchModeArcade, 1, 0, 1);
  game->players[1].cpu->frame_counter = 5000;
  to_continuation();
  press(kPadDecide);
  ASSERT_EQ(game->stage, 2);
  expect_cpu(*game->players[1].cpu, {6, 12, 5, -50, {10, 10, 10, 100}}, "stage 2 on Hard");
}

TEST_F(RunFlowTest, LunaticArcadeOpponentBringsItsOwnChargeAndWeightsByEdition) {
  // The opponent at unlock place 2 is beaten; the one at place 3 plays stage 3.
  const struct {
    const Edition* edition;
    int32_t unlocked;
    CpuSetup want;
  } cases[] = {
      {&kFullEdition, 13, {6, 8, 5, -2000, {0, 0, 0, 50}}},  // row 3: the new opponent's
      {&kBaseEdition, 10, {6, 3, 5, -2000, {0, 0, 0, 0}}},   // row 2: the beaten one's
  };
  for (const auto& c : cases) {
    GameState& g = make_game(*c.edition);
    for (int32_t i = 0; i < 12; ++i) g.images[110][i] = kMenuHandleBase + i;
    g.unlocked_count = c.unlocked;
    g.difficulty = 3;
    end_match(1, kMatchModeArcade, 2, 0, 2);
    to_continuation();
    press(kPadDecide);
    ASSERT_EQ(game->stage, 3) << c.edition->name;
    ASSERT_EQ(game->players[1].character, game->unlock_order[3]) << c.edition->name;
    expect_cpu(*game->players[1].cpu, c.want, c.edition->name);
  }
}

TEST_F(RunFlowTest, StoryStageConfiguresTheCpuWhenThePreBattleSceneEnds) {
  game->scene = game->scene_id(Scene::StoryDialogue);
  game->mode = kMatchModeStory;
  game->stage = 1;
  game->difficulty = 3;  // Lunatic
  game->story_phase = 0;
  game->players[0].input_source = kSourcePad1;
  start_story_scene(*game->story, 0);
  headless::SetPadBits(1, kPadCancel);
  for (int n = 0; n < 20000 && game->in_scene(Scene::StoryDialogue); ++n) step();
  release();
  ASSERT_TRUE(game->in_scene(Scene::MatchIntro));
  EXPECT_EQ(game->players[1].input_source, kSourceCpu);
  expect_cpu(*game->players[1].cpu, {31, 8, 2, -2000, {0, 0, 0, 1000}}, "story stage 1 on Lunatic");
}

TEST_F(RunFlowTest, ArcadeSeriesWrapsToTheStartOfTheUnlockOrder) {
  game->unlocked_count = 4;
  end_match(1, kMatchModeArcade, 2, 1, 3);
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->stage, 3);
  EXPECT_EQ(game->players[1].character, game->unlock_order[0]);
  EXPECT_TRUE(game->last_stage);
}

// While the result waits for the key after a won arcade stage, the next
// opponent's pictures are asked for ahead and the stage change takes them;
// when the run ends there, nothing is asked. Only Hollin's files exist here:
// with four unlocked he follows position 3 (unlock_order[0]).
TEST_F(RunFlowTest, ArcadeWinAsksForTheNextOpponentsPicturesWhileWaitingForTheKey) {
  struct Case {
    int32_t stage;
    bool next_match;
  };
  for (const Case c : {Case{2, true}, Case{3, false}}) {
    TempWorkDir sub;
    loader_test::write_hollin_files();
    game->unlocked_count = 4;
    end_match(1, kMatchModeArcade, c.stage, 1, 3);
    to_continuation();
    ASSERT_TRUE(game->in_scene(Scene::MatchResult)) << c.stage;
    EXPECT_EQ(headless::PicturesAskedAhead(),
              c.next_match ? loader_test::hollin_files() : std::vector<std::string>{})
        << c.stage;
    press(kPadDecide);
    EXPECT_EQ(game->in_scene(Scene::MatchIntro), c.next_match) << c.stage;
    EXPECT_TRUE(headless::PicturesAskedAhead().empty()) << c.stage;
  }
}

TEST_F(RunFlowTest, ArcadeWithSixUnlockedEndsAfterStageFive) {
  game->unlocked_count = 6;
  end_match(1, kMatchModeArcade, 4);
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->stage, 5);
  EXPECT_TRUE(game->last_stage);
  end_match(1, kMatchModeArcade, 5);
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->stage, 6);
  EXPECT_TRUE(game->in_scene(Scene::StoryDialogue));
  EXPECT_EQ(game->story_phase, 3);
}

TEST_F(RunFlowTest, ArcadeWithThirteenUnlockedEndsAfterStageNineOrEightAfterAContinue) {
  game->unlocked_count = 13;
  game->difficulty = kDifficultyLunatic;
  end_match(1, kMatchModeArcade, 8);
  game->players[1].handicap = 1;
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->stage, 9);
  EXPECT_TRUE(game->last_stage);
  EXPECT_EQ(game->players[1].handicap, 0);  // Lunatic's ninth stage
  end_match(1, kMatchModeArcade, 9);
  to_continuation();
  press(kPadDecide);
  EXPECT_TRUE(game->in_scene(Scene::StoryDialogue));
  EXPECT_EQ(game->story_phase, 3);

  end_match(1, kMatchModeArcade, 7);
  game->players[0].continues = 1;
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->stage, 8);
  EXPECT_TRUE(game->last_stage);
  end_match(1, kMatchModeArcade, 8);
  game->players[0].continues = 1;
  to_continuation();
  press(kPadDecide);
  EXPECT_TRUE(game->in_scene(Scene::StoryDialogue));
  EXPECT_EQ(game->story_phase, 3);
}

TEST_F(RunFlowTest, StoryWinUnlocksTheNextCharacterOnlyAtTheEdgeAndWithoutContinues) {
  game->unlocked_count = 4;
  end_match(1, kMatchModeStory, 4);
  to_continuation();
  press(kPadDecide);
  EXPECT_TRUE(game->in_scene(Scene::StoryDialogue));
  EXPECT_EQ(game->story_phase, 2);
  EXPECT_EQ(game->unlocked_count, 5);
  {
    // Kept in config.dat at once (offset 9), not only at the end of the game.
    std::vector<uint8_t> config;
    ASSERT_TRUE(read_whole_file("config.dat", config));
    ASSERT_EQ(config.size(), 143u);
    EXPECT_EQ(config[9], 5);
  }

  game->unlocked_count = 6;
  end_match(1, kMatchModeStory, 4);
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->unlocked_count, 6);

  game->unlocked_count = 4;
  end_match(1, kMatchModeStory, 4);
  game->players[0].continues = 2;
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->unlocked_count, 4);
}

TEST_F(RunFlowTest, RaisedUnlockedCountIsWrittenToTheConfiguration) {
  game->unlocked_count = 5;
  end_match(1, kMatchModeStory, 5);
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->unlocked_count, 6);
  game.reset();  // writes config.dat
  GameState& again = make_game(kFullEdition);
  EXPECT_EQ(again.unlocked_count, 6);
}

TEST_F(RunFlowTest, ExtraRunPlaysThreeStagesEndingWithZenthAndUnlocksEleven) {
  game->unlocked_count = 10;
  game->difficulty = kDifficultyExtra;
  end_match(1, kMatchModeExtra, 1, 4, 5);
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->stage, 2);
  EXPECT_EQ(game->players[1].character, game->unlock_order[6]);
  EXPECT_EQ(game->players[1].input_source, kSourceBoss);
  EXPECT_EQ(game->players[1].lives, 3);
  EXPECT_FALSE(game->last_stage);
  end_match(1, kMatchModeExtra, 2, 4, 6);
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->stage, 3);
  EXPECT_EQ(game->players[1].character, 10);
  EXPECT_EQ(game->players[1].lives, 5);
  EXPECT_TRUE(game->last_stage);
  end_match(1, kMatchModeExtra, 3, 4, 10);
  to_continuation();
  press(kPadDecide);
  EXPECT_TRUE(game->in_scene(Scene::StoryDialogue));
  EXPECT_EQ(game->story_phase, 3);
  EXPECT_EQ(game->unlocked_count, 11);
  EXPECT_EQ(game->players[1].lives, 7);
}

TEST_F(RunFlowTest, PhantasmRunMeetsQuessaThenCadrelAndUnlocksThirteen) {
  game->unlocked_count = 11;
  game->difficulty = kDifficultyPhantasm;
  end_match(1, kMatchModeExtra, 2, 0, 2);
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->players[1].character, 11);
  EXPECT_FALSE(game->last_stage);
  end_match(1, kMatchModeExtra, 3, 0, 2);
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->stage, 4);
  EXPECT_EQ(game->players[1].character, 12);
  EXPECT_TRUE(game->last_stage);
  end_match(1, kMatchModeExtra, 4, 0, 2);
  to_continuation();
  press(kPadDecide);
  EXPECT_EQ(game->unlocked_count, 13);
  EXPECT_TRUE(game->in_scene(Scene::StoryDialogue));
}

// Extra unlocks its boss for a count of 10 or less, Phantasm its two bosses
// for a count of 11 or less; a larger count stays.
TEST_F(RunFlowTest, ClearingTheExtraRoutesUnlocksOnlyFromBelowTheirBosses) {
  struct Case {
    int32_t difficulty, before, after;
  };
  const Case cases[] = {
      {kDifficultyExtra, 10, 11},    {kDifficultyExtra, 11, 11},    {kDifficultyExtra, 12, 12},
      {kDifficultyExtra, 13, 13},    {kDifficultyPhantasm, 10, 13}, {kDifficultyPhantasm, 11, 13},
      {kDifficultyPhantasm, 12, 12}, {kDifficultyPhantasm, 13, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << ", " << c.before << " unlocked");
    game->unlocked_count = c.before;
    game->difficulty = c.difficulty;
    end_match(1, kMatchModeExtra, c.difficulty - 1, 0, 2);  // the route's last stage, won
    to_continuation();
    press(kPadDecide);
    ASSERT_TRUE(game->in_scene(Scene::StoryDialogue));
    EXPECT_EQ(game->unlocked_count, c.after);
  }
}

// Decide held from the match's last frame through the result and 600 frames
// of the save dialog answers nothing: no slot, no file changes. Let go and
// pressed again, it acts on the frame of the press, and fresh presses go on
// through the slot list and the name entry to a saved replay. The same holds
// for the second dialog of one game, reached as a player reaches it: a match
// saved, then a rematch (or the retry of a lost stage) lost with Decide held.
TEST_F(RunFlowTest, AKeyHeldFromTheMatchNeverAnswersTheSaveDialog) {
  constexpr int kKeyZ = 44;
  constexpr int kHeldDialogFrames = 600;
  struct Case {
    const char* what;
    int32_t mode;
    bool key;  // Z on the keyboard, else pad 1's Decide button
    int32_t held_frame;  // the result frame the dialog holds the scene at
    int32_t dialogs;     // dialogs of the game, each held into; all but the last one's match saved
  };
  const Case cases[] = {
      {"versus dialog, Z held", kMatchModeVersus, true, kResultContinueFrame - 1, 1},
      {"run dialog of a lost arcade stage, pad Decide held", kMatchModeArcade, false, kResultContinueFrame, 1},
      {"run dialog of a lost story stage, Z held", kMatchModeStory, true, kResultContinueFrame, 1},
      {"second versus dialog after a saved match and a rematch, Z held", kMatchModeVersus, true,
       kResultContinueFrame - 1, 2},
      {"second run dialog after a saved lost arcade stage and its retry, pad Decide held", kMatchModeArcade, false,
       kResultContinueFrame, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Slot 0 holds a replay of two stages, in memory and on disk.
    game.reset();
    std::filesystem::remove_all(kReplayFolder);
    replay_fixture::File kept = replay_fixture::two_stage_file();
    kept.captured_live = 0;
    replay_fixture::write_file(replay_file_name(0), replay_fixture::bytes_of(kept));
    new_game();
    ReplayStore& store = *game->replays;
    ASSERT_EQ(store.slots[0].stage_count, 2);
    const auto slot_bytes = [&] {
      std::vector<std::vector<uint8_t>> out;
      for (int32_t i = 0; i < kReplaySlotCount; ++i) out.push_back(write_replay_slot(store.slots[i], kFullEdition));
      return out;
    };
    const auto files = [] {
      std::vector<std::vector<uint8_t>> out;
      for (int32_t i = 0; i < kReplaySlotCount; ++i) out.push_back(replay_fixture::read_file(replay_file_name(i)));
      return out;
    };
    const auto hold_decide = [&](bool down) {
      if (c.key)
        headless::SetKey(kKeyZ, down);
      else
        headless::SetPadBits(1, down ? kPadDecide : 0);
    };
    start_versus_match_for_test(*game, game->unlock_order[0], game->unlock_order[1]);
    steps(200);
    for (int32_t dialog = 1; dialog <= c.dialogs; ++dialog) {
      SCOPED_TRACE(testing::Message() << "dialog " << dialog << " of the game");
      ASSERT_TRUE(game->in_scene(Scene::Match));
      const auto slots_before = slot_bytes();
      const auto files_before = files();
      ASSERT_FALSE(files_before[0].empty());
      hold_decide(true);
      game->players[0].defeat_pending = true;
      step_until([&] { return game->in_scene(Scene::MatchResult); }, [&] { step(); }, 100, "the result");
      if (dialog == 1) {
        game->mode = c.mode;
        game->stage = 2;
        game->players[0].continues = 0;
        // A run keeps a life for each stage lost before the last one: each is retried.
        game->players[0].lives = c.mode == kMatchModeVersus ? 0 : c.dialogs - 1;
      }
      steps(kResultContinueFrame);
      ASSERT_EQ(game->frame, c.held_frame) << "the dialog holds the result";
      for (int i = 0; i < kHeldDialogFrames; ++i) {
        step();
        ASSERT_EQ(game->frame, c.held_frame) << "dialog frame " << i;
      }
      EXPECT_TRUE(game->in_scene(Scene::MatchResult));
      EXPECT_EQ(store.menu_state, 0);
      EXPECT_EQ(store.yes_no, 0);
      EXPECT_FALSE(store.naming);
      EXPECT_EQ(store.selected, 0);
      EXPECT_EQ(slot_bytes(), slots_before);
      EXPECT_EQ(files(), files_before);

      // Let go for a frame, then pressed: yes to saving at once.
      hold_decide(false);
      step();
      EXPECT_EQ(store.menu_state, 0);
      hold_decide(true);
      step();
      EXPECT_EQ(store.menu_state, 1) << "the slot list";
      // Slot 0, yes to it, and END at once: a replay with a blank name.
      for (const int32_t state_after : {2, 0}) {
        hold_decide(false);
        step();
        hold_decide(true);
        step();
        EXPECT_EQ(store.menu_state, state_after);
      }
      hold_decide(false);
      ASSERT_TRUE(store.naming);
      ReplaySlot& saved = store.slots[0];
      step_until([&] { return store.staging.input_delay < 0; }, [&] { step(); }, kInputWaitLimit, "the name entry");
      hold_decide(true);
      step();
      hold_decide(false);
      EXPECT_FALSE(store.naming);
      // A versus replay is its one match; a run's holds every stage of the run so far.
      EXPECT_EQ(saved.stage_count, c.mode == kMatchModeVersus ? 1 : dialog);
      EXPECT_EQ(saved.captured_live, c.mode == kMatchModeVersus);
      for (int32_t i = 0; i < kNameLength; ++i) EXPECT_EQ(saved.name[i], kNameGlyphBlank);
      EXPECT_EQ(replay_fixture::read_file(replay_file_name(0)), write_replay_slot(saved, kFullEdition));
      EXPECT_NE(replay_fixture::read_file(replay_file_name(0)), files_before[0]);
      step();
      EXPECT_NE(game->frame, c.held_frame) << "the result goes on";
      if (dialog == c.dialogs) break;

      // On to the next match of the game: the versus menu's rematch (second
      // item), or the retry a key starts after a lost stage with a life left.
      if (c.mode == kMatchModeVersus) press(kPadDown);
      press(kPadDecide);
      ASSERT_TRUE(game->in_scene(Scene::MatchIntro));
      step_until([&] { return game->in_scene(Scene::Match); }, [&] { step(); }, 300, "the next match");
      steps(39);
    }
  }
}

TEST_F(RunFlowTest, TheRunEndShowsTheSaveDialogOnceThenTheRankingCheck) {
  game->scene = game->scene_id(Scene::StoryDialogue);
  game->players[0].continues = 0;
  game->players[0].score = 0;
  game->input_cooldown = 0;
  game->replays->input_delay = 0;
  step_run_end(*game);
  EXPECT_TRUE(game->in_scene(Scene::StoryDialogue));
  headless::SetPadBits(1, kPadCancel);
  ReadKeyboardSnapshot(game->keys);
  poll_player_input(game->players[0]);
  step_run_end(*game);
  release();
  EXPECT_EQ(game->players[0].continues, -1);
  EXPECT_EQ(game->input_cooldown, 30);
  for (int32_t n = 0; n < 30; ++n) {
    step_run_end(*game);
    ASSERT_TRUE(game->in_scene(Scene::StoryDialogue));
    game->input_cooldown -= 1;
  }
  step_run_end(*game);
  EXPECT_TRUE(game->in_scene(Scene::Title));
  EXPECT_EQ(game->players[0].continues, 0);
  EXPECT_EQ(game->frame, 0);
}

}  // namespace
