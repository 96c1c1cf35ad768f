// The match intro's timeline and set-up, the match's cut-in freeze, replay
// playback's speed and bar, the defeat test and the demo's end.
#include <gtest/gtest.h>

#include <string>

#include "battle/assets.h"
#include "battle/card.h"
#include "battle/input.h"
#include "battle/player.h"
#include "battle/spells/spell_slot.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/headless_runner.h"
#include "shell/match_scenes.h"
#include "support/bounded_wait.h"
#include "support/pad_bits.h"
#include "match_scenes_test.h"

namespace {

using namespace match_scenes_test;

// Both sides' frame picture slides in as f climbs: at f 1 the plain one sits at (1 - 25) x 16 =
// -384 and the mirror at (50 - 1) x 16 = 784. The log is cleared just before the step so only that
// frame's draws count.
TEST_F(MatchScenesTest, IntroEnteredAtZeroSlidesInAndReachesTheMatchAfter220Frames) {
  game->mode = kMatchModeStory;
  game->scene = scene_id(Scene::MatchIntro);
  game->frame = 0;
  headless::ClearLog();
  step();
  EXPECT_EQ(game->frame, 1);
  // Frame picture at ((f - 25) x 16, 0) and its mirror at ((50 - f) x 16, 0).
  EXPECT_TRUE(drew("DrawImage", kFrameHandle, -384, 0));
  EXPECT_TRUE(drew("DrawImageMirrored", kFrameHandle, 784, 0));
  // 25 more updates reach f 26, so the next step checks f 27, the first frame drawn after clearing
  // the log.
  steps(25);
  headless::ClearLog();
  step();  // f 27: the queue frame comes down from above
  EXPECT_TRUE(drew("DrawImage", kQueueFrameHandle, 0, -552));
  EXPECT_TRUE(drew("DrawImageMirrored", kQueueFrameHandle, 400, -552));
  // From f 27, 32 updates land on f 59, the last frame before set-up, where nobody records yet.
  steps(32);
  EXPECT_EQ(game->frame, 59);
  EXPECT_EQ(game->players[0].recording, false);
  step();  // f 60: set-up
  EXPECT_EQ(game->frame, 60);
  EXPECT_TRUE(game->players[0].recording);
  // 159 updates after set-up reach f 219, still the intro; the 220th update counted from f 0 moves
  // to the match and resets the frame to 0.
  steps(159);
  EXPECT_EQ(game->scene, scene_id(Scene::MatchIntro));
  EXPECT_EQ(game->frame, 219);
  step();
  EXPECT_EQ(game->scene, scene_id(Scene::Match));
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->cut_in_freeze, 0);
}

// Each segment of the intro's timeline draws up to its last frame: the queue
// frame comes down until f 49 and rests from f 50; the Ready picture holds
// until f 189 and the Go picture follows at f 190.
TEST_F(MatchScenesTest, IntroTimelineSegmentsRunToTheirLastFrames) {
  // Distinct handles in image slots 106 and 107 let the drawing log tell the Ready and Go pictures
  // apart.
  constexpr int32_t kReadyHandle = 9106;
  constexpr int32_t kGoHandle = 9107;
  game->images[106][0] = kReadyHandle;
  game->images[107][0] = kGoHandle;
  game->mode = kMatchModeStory;
  game->scene = scene_id(Scene::MatchIntro);
  game->frame = 0;
  struct Edge {
    int32_t f;
    const char* op;
    int32_t handle;
    int32_t x, y;
  };
  const Edge edges[] = {
      {49, "DrawImage", kQueueFrameHandle, 0, -24},
      {50, "DrawImage", kQueueFrameHandle, 0, 0},
      {189, "DrawImage", kReadyHandle, 0, 200},
      {190, "DrawImageStretched", kGoHandle, 0, 200},
  };
  // Edges must rise in frame order: the loop only steps forward, stopping one frame short so that
  // the single logged step lands exactly on e.f.
  for (const Edge& e : edges) {
    while (game->frame < e.f - 1) step();
    headless::ClearLog();
    step();
    ASSERT_EQ(game->frame, e.f);
    EXPECT_TRUE(drew(e.op, e.handle, e.x, e.y)) << "f " << e.f;
  }
}

// start_versus_match_for_test enters the intro at f 59, so the first update is already set-up.
// -400 is where the slide-in formula puts the frame picture at f 0, and it must not appear.
TEST_F(MatchScenesTest, IntroEnteredAt59SetsUpAtOnceWithoutSlideIn) {
  start_versus_match_for_test(*game, 0, 3);
  headless::ClearLog();
  step();
  EXPECT_EQ(game->frame, 60);
  EXPECT_TRUE(game->players[0].recording);
  EXPECT_FALSE(drew("DrawImage", kFrameHandle, -400, 0));
  steps(159);
  EXPECT_EQ(game->frame, 219);
  EXPECT_EQ(game->scene, scene_id(Scene::MatchIntro));
  step();
  EXPECT_EQ(game->scene, scene_id(Scene::Match));
  EXPECT_EQ(game->frame, 0);
}

// Set-up takes the background from the generator before reseeding it from the clock. Seeding 777
// and drawing once predicts that pick, and the second SeedRandom(777) puts the generator back
// where set-up will find it.
TEST_F(MatchScenesTest, VersusSetUpPicksTheBackgroundBeforeTheSeedAndDealsFromTheSeed) {
  SeedRandom(777);
  const int32_t expected_background = RandomUpTo(7);
  SeedRandom(777);
  headless::SetClock(123456);
  start_versus_match_for_test(*game, 0, 3);
  game->players[0].lives = 2;
  game->players[0].score = 1234;
  game->players[0].extend_score = 1000;
  step();
  EXPECT_EQ(game->stage, expected_background);
  EXPECT_EQ(game->bg_image, expected_background);
  EXPECT_EQ(game->match_seed, 123456u);
  // Counted from the seed: the deck shuffle's 2 x 2080 draws and one draw
  // of each player's match reset.
  EXPECT_EQ(RandomDrawCount(), 4162u);
  // The stage snapshot keeps lives, score and extend score as they stood when set-up ran.
  EXPECT_EQ(game->stage_snapshot[0], 2);
  EXPECT_EQ(game->stage_snapshot[1], 1234);
  EXPECT_EQ(game->stage_snapshot[2], 1000);
  for (int32_t k = 0; k < 2; ++k) {
    EXPECT_TRUE(game->players[k].recording);
    EXPECT_EQ(game->players[k].run_last, 0);
    EXPECT_EQ(game->players[k].result, 0);
  }
}

// In replay playback the clock value 99 is not used; the stored seed 4242 stays and deals the same
// 4162 draws. run_index returns to 0 so playback reads from its first entry.
TEST_F(MatchScenesTest, ReplaySetUpReseedsWithTheStoredSeedAndPlaysBack) {
  start_versus_match_for_test(*game, 0, 3);
  game->mode = kMatchModeReplayViewer;
  game->replay_playback = true;
  game->match_seed = 4242;
  game->players[0].input_source = kSourceReplay;
  game->players[1].input_source = kSourceReplay;
  game->players[0].run_index = 7;
  headless::SetClock(99);
  step();
  EXPECT_EQ(game->match_seed, 4242u);
  EXPECT_EQ(RandomDrawCount(), 4162u);
  EXPECT_TRUE(game->players[0].recording);
  EXPECT_TRUE(game->players[1].recording);
  EXPECT_EQ(game->players[0].run_index, 0);
}

// In arcade mode with stage 3 the banner holds f 59 while input_cooldown counts 1 to 119, and
// nobody records yet. On the 120th update the count reaches 120, set-up runs at f 60 and the
// banner is no longer drawn.
TEST_F(MatchScenesTest, ArcadeBannerHolds119FramesThenSetsUp) {
  start_versus_match_for_test(*game, 0, 3);
  game->mode = kMatchModeArcade;
  game->stage = 3;
  game->input_cooldown = 0;
  for (int c = 1; c <= 119; ++c) {
    headless::ClearLog();
    step();
    ASSERT_EQ(game->frame, 59) << c;
    ASSERT_EQ(game->input_cooldown, c);
    ASSERT_TRUE(drew("DrawImage", kBannerHandle + 200, 0, 200)) << c;
    ASSERT_FALSE(game->players[0].recording);
  }
  headless::ClearLog();
  step();
  EXPECT_EQ(game->input_cooldown, 120);
  EXPECT_EQ(game->frame, 60);
  EXPECT_TRUE(game->players[0].recording);
  EXPECT_FALSE(drew("DrawImage", kBannerHandle + 200, 0, 200));
  step();
  EXPECT_EQ(game->frame, 61);
}

// Sound slot 8 gets its own handle so its starts can be counted. The sound starts at f 61, and
// after 128 more updates (f 189) the Go frame starts it no more.
TEST_F(MatchScenesTest, WarningSoundStartsDuringTheWarningAndReadyPictures) {
  game->se_handles[8] = 4321;
  start_versus_match_for_test(*game, 0, 3);
  step();  // f 60
  headless::ClearLog();
  step();  // f 61
  EXPECT_EQ(count_of("StartSound", 4321), 1);
  steps(128);  // to f 189
  headless::ClearLog();
  step();  // f 190: the Go picture, no more warning
  EXPECT_EQ(count_of("StartSound", 4321), 0);
}


// A cast starts the freeze inside the update that casts: that update tests
// nobody for defeat and counts down already, so 59 frozen updates follow it.
TEST_F(MatchScenesTest, ACastFreezesItsOwnUpdateAndFiftyNineMore) {
  start_match();
  Player& p0 = game->players[0];
  Player& p1 = game->players[1];
  p0.gauge_level = 1;  // enough for the quick spell
  // Player 1 holds a column at its limit (three cards under a margin of nine),
  // so every defeat test counts one more update there.
  p1.overflow_margin = 9;
  // Three cards in column 0, rows 0 to 2, each marked both in the card state and in the occupied
  // map.
  for (int32_t r = 0; r < 3; ++r) {
    Card& cell = p1.field[0][r];
    cell.suit = cell.shown_suit = 5;
    cell.number = cell.shown_number = 15;
    cell.row = r;
    cell.state = kCardInField;
    p1.occupied[0][r] = 1;
  }
  // One ordinary update counts the held column once.
  step();
  ASSERT_EQ(p1.overflow_frames, 1);
  ASSERT_EQ(game->cut_in_freeze, 0);

  hold(kPadCancel);
  step();  // player 0 casts its quick spell in this update
  hold(0);
  ASSERT_EQ(p0.effect_count, 1);
  EXPECT_EQ(p0.effect_list[0].kind, 82);
  EXPECT_EQ(game->cut_in_freeze, 59);
  // The casting update skipped the defeat test, so the count is still 1.
  EXPECT_EQ(p1.overflow_frames, 1);

  // Frozen updates must make no random draws; the count taken here is compared after all 59.
  const uint64_t draws = RandomDrawCount();
  for (int32_t k = 1; k <= 59; ++k) {
    step();
    ASSERT_EQ(game->cut_in_freeze, 59 - k) << "frozen update " << k;
  }
  EXPECT_EQ(RandomDrawCount(), draws);  // nobody was polled
  EXPECT_EQ(p1.overflow_frames, 1);
  // With the freeze at 0 the match runs, polling players (more draws) and counting the held column
  // a second time.
  step();  // the match runs again
  EXPECT_GT(RandomDrawCount(), draws);
  EXPECT_EQ(p1.overflow_frames, 2);
}

// The first update plays normally. Once Decide is held, each frame runs ten updates: the first
// finds Decide and nine more follow.
TEST_F(MatchScenesTest, FastForwardRunsTenUpdatesAFrameAndDrawsTheProgressBar) {
  start_match();
  game->replay_playback = true;
  game->match_frames = 400;
  game->players[0].input_source = kSourceReplay;
  game->players[1].input_source = kSourceReplay;
  const int32_t start = game->frame;
  headless::ClearLog();
  step();
  EXPECT_EQ(game->frame, start + 1);
  EXPECT_FALSE(game->fast_forward);
  hold(kPadDecide);
  step();  // the first update finds Decide held and nine more follow
  EXPECT_EQ(game->frame, start + 11);
  EXPECT_TRUE(game->fast_forward);
  headless::ClearLog();
  step();
  EXPECT_EQ(game->frame, start + 21);
  // The bar's width is the played share of match_frames over 800 pixels; for example, frame 200 of
  // 400 gives 400. It is white, 5 high, at the top left.
  const int32_t width = (start + 21) * 800 / 400;
  bool white_bar = false;
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == "DrawRectangle" && e.handle == 0xFFFFFF && e.x == 0 && e.y == 0 && e.a == width && e.b == 5)
      white_bar = true;
  EXPECT_TRUE(white_bar);
  hold(0);
}

// With match_frames 0 no share is drawn: at least one grey 0x888888 rectangle appears, and no
// white rectangle 5 high at y 0 of any width.
TEST_F(MatchScenesTest, ReplayWithoutALengthDrawsOnlyTheGreyBar) {
  start_match();
  game->replay_playback = true;
  game->match_frames = 0;
  headless::ClearLog();
  step();
  EXPECT_EQ(count_of("DrawRectangle", 0x888888) >= 1, true);
  for (const headless::LogEntry& e : headless::Log())
    EXPECT_FALSE(e.op == "DrawRectangle" && e.handle == 0xFFFFFF && e.y == 0 && e.b == 5);
}

// The update that finds defeat_pending ends the match, and match_frames counts it, so 99 + 1 =
// 100. The loser gets result 2 and the winner keeps 0.
TEST_F(MatchScenesTest, ScriptedDefeatEndsTheMatchInThatUpdate) {
  start_match();
  steps(99);
  ASSERT_EQ(game->frame, 99);
  game->players[1].defeat_pending = true;
  step();
  EXPECT_EQ(game->scene, scene_id(Scene::MatchResult));
  EXPECT_EQ(game->match_frames, 100);
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->players[0].result, 0);
  EXPECT_EQ(game->players[1].result, 2);
}

// Both flags are read in the same update, the 42nd, and both sides get result 2.
TEST_F(MatchScenesTest, BothPlayersCanLoseInTheSameUpdate) {
  start_match();
  steps(41);
  game->players[0].defeat_pending = true;
  game->players[1].defeat_pending = true;
  step();
  EXPECT_EQ(game->scene, scene_id(Scene::MatchResult));
  EXPECT_EQ(game->match_frames, 42);
  EXPECT_EQ(game->players[0].result, 2);
  EXPECT_EQ(game->players[1].result, 2);
}

// Two passes. From f 3599 one update reaches f 3600 still in the match, and the next ends it. From
// f 100, pad 2 pressing Down ends it at once even though both sides are CPU-driven. Either way the
// logo starts at f -90.
TEST_F(MatchScenesTest, DemoEndsAfterFrame3600OrOnAnyInput) {
  for (const bool by_input : {false, true}) {
    start_match();
    game->demo = true;
    game->players[0].input_source = kSourceCpu;
    game->players[1].input_source = kSourceCpu;
    game->frame = by_input ? 100 : 3599;
    if (by_input) headless::SetPadBits(2, kPadDown);
    step();
    if (!by_input) {
      EXPECT_EQ(game->scene, scene_id(Scene::Match));
      EXPECT_EQ(game->players[0].input_source, kSourceCpu);
      step();
    }
    EXPECT_EQ(game->scene, scene_id(Scene::Logo)) << by_input;
    EXPECT_EQ(game->frame, -90);
    EXPECT_EQ(game->input_cooldown, 30);
    EXPECT_FALSE(game->demo);
    EXPECT_EQ(game->effect_write, 0);
    EXPECT_EQ(game->effect_oldest, 0);
    // Pad 2 is released so that the next pass starts without input.
    headless::SetPadBits(2, 0);
  }
}

// "4,12" is accepted into versus[0] and versus[1]. A lone number, 13, a negative number or
// non-digits are refused.
TEST(HeadlessVersusOptionTest, TakesTwoCharactersOfTheEdition) {
  RunnerOptions options;
  std::string error;
  const char* ok[] = {"kvorn-headless", "--versus", "4,12"};
  ASSERT_TRUE(parse_runner_args(3, ok, options, error)) << error;
  EXPECT_EQ(options.versus[0], 4);
  EXPECT_EQ(options.versus[1], 12);
  for (const char* bad : {"4", "4,13", "-1,2", "a,b"}) {
    RunnerOptions o;
    const char* args[] = {"kvorn-headless", "--versus", bad};
    EXPECT_FALSE(parse_runner_args(3, args, o, error)) << bad;
  }
}

}  // namespace
