#include <gtest/gtest.h>

#include "support/headless_game.h"
#include "test_determinism_support.h"

namespace {

using namespace determinism;

class DeterminismTest : public HeadlessGameTest {
 protected:
  // Plays the match live, saves it into slot 0, writes and reads the file,
  // plays it back and compares both runs update by update.
  void round_trip(const MatchPlan& match, const PlaybackPlan& playback) {
    Harness h(*match.edition);
    const MatchEnd live = h.play_live(match);
    ASSERT_TRUE(h.game->in_scene(Scene::MatchResult)) << "the live match did not end";
    h.save_into(0);
    h.restart();
    ASSERT_EQ(replay_slot_status(h.game->replays->slots[0], *match.edition), ReplaySlotStatus::Playable);
    const MatchEnd back = h.play_back(0, playback);
    ASSERT_TRUE(h.game->in_scene(Scene::MatchResult)) << "the replay did not end: scene " << h.game->scene << " frame " << h.game->frame;
    EXPECT_EQ(first_difference(live.digests, back.digests), -1)
        << "out of step from poll " << first_difference(live.digests, back.digests) << " of " << live.digests.size();
    EXPECT_EQ(back.final_digest, live.final_digest);
    EXPECT_EQ(back.match_frames, live.match_frames);
    EXPECT_EQ(back.score[0], live.score[0]);
    EXPECT_EQ(back.score[1], live.score[1]);
    EXPECT_EQ(back.result[0], live.result[0]);
    EXPECT_EQ(back.result[1], live.result[1]);
    EXPECT_EQ(back.lives0, live.lives0);
    last_live = live;
  }

  MatchEnd last_live;
};

TEST_F(DeterminismTest, VersusMatchPlaysBackUpdateForUpdate) {
  MatchPlan match;
  match.script_seed = 11;
  round_trip(match, PlaybackPlan{});
  EXPECT_GT(last_live.digests.size(), 3000u);
}

// Lives, rising garbage rows and a score of many cleared rows all pass
// through the recording.
TEST_F(DeterminismTest, LongMatchWithLivesGarbageAndManyHands) {
  MatchPlan match;
  match.lives0 = 2;
  match.script_seed = 21;
  match.decide_per_mille = 600;
  round_trip(match, PlaybackPlan{});
  EXPECT_GE(last_live.lives_lost, 1);
  EXPECT_GE(last_live.most_pending_rows, 2);
  EXPECT_GE(last_live.hands_scored, 15);
}

TEST_F(DeterminismTest, StackedRowsMatch) {
  MatchPlan match;
  match.character[0] = 7;
  match.character[1] = 1;
  match.script_seed = 2;
  match.stacker_noise = 0;
  PlaybackPlan playback;
  playback.fast_forward = true;
  round_trip(match, playback);
  EXPECT_GE(last_live.hands_scored, 10);
}

TEST_F(DeterminismTest, PausedLiveMatchAndFastForwardedPlayback) {
  MatchPlan match;
  match.script_seed = 5;
  match.pause_at = 700;
  PlaybackPlan playback;
  playback.fast_forward = true;
  round_trip(match, playback);
}

// Paused with Escape while player 1 steers left, player 1 steering right in
// the menu, and resumed with the Pause button held on into the match: the
// first update after the resume sees the bits the match had (player 0's card
// follows player 1's under mirror control), and neither Escape nor the held
// Pause reaches the replay, which plays back update for update.
TEST_F(DeterminismTest, MatchPausedWithEscapeAndResumedUnderAHeldPausePlaysBackInStep) {
  MatchPlan match;
  match.script_seed = 71;
  match.pause_at = 500;
  match.pause_keys = PauseKeys{.escape = true, .pad2_at_pause = kPadLeft, .pad2_while_paused = kPadRight, .resume_held = 20};
  match.mirror_control0 = true;
  round_trip(match, PlaybackPlan{});
}

TEST_F(DeterminismTest, ViewerPausesAndDrawsThePlayback) {
  MatchPlan match;
  match.script_seed = 31;
  PlaybackPlan playback;
  playback.pause_at = 400;
  playback.draw = true;
  round_trip(match, playback);
}

TEST_F(DeterminismTest, BaseEditionMatch) {
  MatchPlan match;
  match.edition = &kBaseEdition;
  match.character[0] = 2;
  match.character[1] = 8;
  match.lives0 = 1;
  match.script_seed = 47;
  match.pause_at = 300;
  PlaybackPlan playback;
  playback.fast_forward = true;
  round_trip(match, playback);
}

TEST_F(DeterminismTest, LifeGaugeMatch) {
  MatchPlan match;
  match.character[0] = 10;
  match.character[1] = 12;
  match.life_gauge = true;
  match.script_seed = 59;
  round_trip(match, PlaybackPlan{});
}

}  // namespace
