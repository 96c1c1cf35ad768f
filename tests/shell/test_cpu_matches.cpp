// Whole matches with CPU sides, from the roads that lead into them: the
// attract demo with two CPU players, and the first story stage against the
// CPU opponent, whose recording must play back to the same end.
#include <gtest/gtest.h>

#include "battle/input.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "story/story_script.h"
#include "support/headless_game.h"
#include "test_determinism_support.h"

namespace {

using namespace determinism;

// Polls of a player's recording that pressed Left or Right.
int32_t sideways_polls(const Player& p) {
  int32_t polls = 0;
  for (int32_t run = 1; run <= p.run_last; ++run)
    if (p.run_bits[run] & (kInputLeft | kInputRight)) polls += p.run_lengths[run];
  return polls;
}

// Each match runs in a Harness game of its own.
class CpuMatchTest : public HeadlessGameTest {};

TEST_F(CpuMatchTest, AttractDemoPlaysTwoCpuSidesThatSteerTheirCards) {
  Harness h(kFullEdition);
  GameState& g = *h.game;
  headless::SetClock(5150);
  g.scene = g.scene_id(Scene::Title);
  g.input_cooldown = 0;
  // The title waits out its 900 idle frames, then the demo's intro runs.
  for (int n = 0; n < 1400 && !g.in_scene(Scene::Match); ++n) h.frame();
  ASSERT_TRUE(g.in_scene(Scene::Match));
  ASSERT_TRUE(g.demo);
  for (int n = 0; n < 4000 && g.in_scene(Scene::Match); ++n) h.frame();
  // The demo ends by its time limit and hands over to the logo.
  EXPECT_TRUE(g.in_scene(Scene::Logo));
  for (int32_t k = 0; k < 2; ++k) {
    const Player& p = g.players[k];
    EXPECT_EQ(p.input_source, kSourceCpu) << k;
    EXPECT_GE(sideways_polls(p), 10) << "side " << k << " steers its cards";
    EXPECT_GE(p.rows_cleared, 1) << "side " << k << " fills rows that score";
  }
}

TEST_F(CpuMatchTest, FirstStoryStageAgainstTheCpuPlaysBackToTheSameEnd) {
  Harness h(kFullEdition);
  GameState& g = *h.game;
  headless::SetClock(8080);
  g.scene = g.scene_id(Scene::StoryDialogue);
  g.mode = kMatchModeStory;
  g.stage = 1;
  g.difficulty = kDifficultyEasy;
  g.story_phase = 0;
  g.players[0].input_source = kSourcePad1;
  g.players[0].lives = 0;
  start_story_scene(*g.story, 0);
  for (int n = 0; n < 20000 && g.in_scene(Scene::StoryDialogue); ++n) h.frame(kPadCancel);
  ASSERT_TRUE(g.in_scene(Scene::MatchIntro));

  // Player 0 stays idle: its cards fall where they spawn, at their own pace.
  MatchEnd live;
  Recorder::install(g, live);
  for (int n = 0; n < 40000 && !g.in_scene(Scene::MatchResult); ++n) h.frame();
  h.finish(live);
  Recorder::remove();
  ASSERT_TRUE(g.in_scene(Scene::MatchResult));
  ASSERT_GT(live.digests.size(), 1000u);
  EXPECT_GE(sideways_polls(g.players[1]), 10);
  EXPECT_EQ(sideways_polls(g.players[0]), 0);

  // Saved, written with the game's files and played back in a fresh game.
  h.save_into(0);
  h.restart();
  const MatchEnd replayed = h.play_back(0, PlaybackPlan{});
  EXPECT_EQ(first_difference(live.digests, replayed.digests), -1)
      << "out of step from poll " << first_difference(live.digests, replayed.digests);
  EXPECT_EQ(replayed.score[0], live.score[0]);
  EXPECT_EQ(replayed.score[1], live.score[1]);
  EXPECT_EQ(replayed.match_frames, live.match_frames);
  EXPECT_EQ(replayed.final_digest, live.final_digest);
}

}  // namespace
