#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/assets.h"
#include "battle/card.h"
#include "battle/input.h"
#include "battle/player.h"
#include "battle/spells/spell_slot.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/headless_runner.h"
#include "shell/match_scenes.h"
#include "shell/replay_store.h"
#include "shell/test_loader_support.h"
#include "support/bounded_wait.h"
#include "support/pad_bits.h"
#include "support/sound_log.h"
#include "support/temp_dir.h"
#include "match_scene_fixture.h"

namespace {

// Stand-in handles: drawing logs them, so positions can be checked without
// loading any picture.
constexpr int32_t kFrameHandle = 9000;
constexpr int32_t kQueueFrameHandle = 9001;
constexpr int32_t kBannerHandle = 9137;
constexpr int32_t kPlateHandle = 9114;
constexpr int32_t kLevelIconHandle = 9760;  // + level
constexpr int32_t kSpellIconHandle = 9800;  // + SpellKind
constexpr int32_t kCostBadgeHandle = 9730;  // + cost
constexpr int32_t kExplanationHandle = 10000;  // + SpellKind
constexpr int32_t kHandicapHandle = 9180;  // + handicap

class MatchScenesTest : public MatchSceneFixture {
 protected:
  // Pictures the tests look for, at handles that drawing logs.
  void add_stand_ins() override {
    game->images[0][0] = kFrameHandle;
    game->images[1][0] = kQueueFrameHandle;
    for (int32_t i = 0; i < 9; ++i) game->images[137][i] = kBannerHandle + 100 * i;
    for (int32_t i = 0; i < 13; ++i) game->images[114][i] = kPlateHandle + 100 * i;
    for (int32_t i = 0; i < 5; ++i) game->images[76][i] = kLevelIconHandle + i;
    for (int32_t i = 0; i < 83; ++i) game->images[74][i] = kSpellIconHandle + i;
    for (int32_t i = 0; i < 10; ++i) game->images[73][i] = kCostBadgeHandle + i;
    for (int32_t i = 0; i < 83; ++i) game->images[77][i] = kExplanationHandle + i;
    for (int32_t i = 0; i < 4; ++i) game->images[118][i] = kHandicapHandle + i;
  }
  void hold(uint32_t pad1_bits) { headless::SetPadBits(1, pad1_bits); }

  // Pauses a running match with a short press and waits out the cooldown.
  void pause_and_settle() {
    hold(kPadPause);
    steps(2);
    ASSERT_EQ(game->scene, scene_id(Scene::Pause));
    hold(0);
    steps(31);
    ASSERT_LT(game->input_cooldown, 0);
  }
  // One press in the pause menu, then released until the cooldown is over.
  void press(uint32_t bits) {
    hold(bits);
    step();
    hold(0);
    step_until([&] { return game->input_cooldown < 0 || !game->in_scene(Scene::Pause); }, [&] { step(); },
               kInputWaitLimit, "the pause menu's input cooldown");
  }

};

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
  steps(25);
  headless::ClearLog();
  step();  // f 27: the queue frame comes down from above
  EXPECT_TRUE(drew("DrawImage", kQueueFrameHandle, 0, -552));
  EXPECT_TRUE(drew("DrawImageMirrored", kQueueFrameHandle, 400, -552));
  steps(32);
  EXPECT_EQ(game->frame, 59);
  EXPECT_EQ(game->players[0].recording, false);
  step();  // f 60: set-up
  EXPECT_EQ(game->frame, 60);
  EXPECT_TRUE(game->players[0].recording);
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
  for (const Edge& e : edges) {
    while (game->frame < e.f - 1) step();
    headless::ClearLog();
    step();
    ASSERT_EQ(game->frame, e.f);
    EXPECT_TRUE(drew(e.op, e.handle, e.x, e.y)) << "f " << e.f;
  }
}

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
  EXPECT_EQ(game->stage_snapshot[0], 2);
  EXPECT_EQ(game->stage_snapshot[1], 1234);
  EXPECT_EQ(game->stage_snapshot[2], 1000);
  for (int32_t k = 0; k < 2; ++k) {
    EXPECT_TRUE(game->players[k].recording);
    EXPECT_EQ(game->players[k].run_last, 0);
    EXPECT_EQ(game->players[k].result, 0);
  }
}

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

TEST_F(MatchScenesTest, PauseAndResumeWithTheirCooldowns) {
  start_match();
  game->cursor = 1;  // where a rematch chosen on the versus menu leaves it
  // Where the character select's full list, left with Cancel, leaves player 0
  // for a replay started from the title.
  game->players[0].select_step = 4;
  hold(kPadPause);
  step();  // the poll sees Pause; the test runs on the last poll's bits
  EXPECT_EQ(game->scene, scene_id(Scene::Match));
  const int32_t updates = game->frame;
  step();
  ASSERT_EQ(game->scene, scene_id(Scene::Pause));
  EXPECT_EQ(game->frame, updates + 1);
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_EQ(game->cursor, 0);
  EXPECT_EQ(game->players[0].select_step, kPauseMenu);
  EXPECT_FALSE(game->players[0].recording);
  EXPECT_FALSE(game->players[1].recording);

  // Paused frames draw nothing from the match's generator.
  const uint64_t draws = RandomDrawCount();
  steps(30);  // Pause still held: cooldown 29 .. 0
  EXPECT_EQ(game->scene, scene_id(Scene::Pause));
  EXPECT_EQ(game->input_cooldown, 0);
  EXPECT_EQ(RandomDrawCount(), draws);
  EXPECT_EQ(game->frame, updates + 1);
  step();
  ASSERT_EQ(game->scene, scene_id(Scene::Match));
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_TRUE(game->players[0].recording);
  EXPECT_TRUE(game->players[1].recording);

  // Held through the resume: paused again 31 updates later.
  steps(30);
  EXPECT_EQ(game->scene, scene_id(Scene::Match));
  EXPECT_EQ(game->input_cooldown, 0);
  step();
  EXPECT_EQ(game->scene, scene_id(Scene::Pause));
}

// Either player's Pause button pauses, and either one's resumes. The frame
// that pauses still shows both sides (their portraits at x -106 and 400).
TEST_F(MatchScenesTest, EitherPlayersPauseButtonPausesAndResumes) {
  constexpr int32_t kPortraitHandle = 9078;  // + 100 x CharacterId
  struct Case {
    const char* what;
    int pad;
  };
  for (const Case c : {Case{"player 1", 1}, Case{"player 2", 2}}) {
    new_game(kFullEdition);
    for (int32_t id = 0; id < 4; ++id) game->images[kPicPortraits + id][0] = kPortraitHandle + 100 * id;
    start_match();
    headless::SetPadBits(c.pad, kPadPause);
    step();  // the poll sees Pause
    headless::ClearLog();
    step();
    headless::SetPadBits(c.pad, 0);
    ASSERT_EQ(game->scene, scene_id(Scene::Pause)) << c.what;
    EXPECT_TRUE(drew("DrawImage", kPortraitHandle, -106, 0)) << c.what;
    EXPECT_TRUE(drew("DrawImage", kPortraitHandle + 300, 400, 0)) << c.what;
    step_until([&] { return game->input_cooldown < 0; }, [&] { step(); }, kInputWaitLimit,
               "the pause menu's input cooldown");
    headless::SetPadBits(c.pad, kPadPause);
    step();
    headless::SetPadBits(c.pad, 0);
    EXPECT_EQ(game->scene, scene_id(Scene::Match)) << c.what;
  }
}

// The Pause key (Space) and Escape both pause and resume. A key held through
// a resume pauses again once the resume's cooldown of 30 has run out, 31
// updates later, whichever key paused the match; let go sooner, it does not.
// The Pause key reaches the match through the polls, one update late, while
// Escape is read in the update itself: Pause held for the resume frame and 30
// updates still pauses at the 31st, Escape has to be down in it.
TEST_F(MatchScenesTest, AKeyHeldThroughAResumePausesAgain31UpdatesLaterWhicheverKeyPaused) {
  constexpr int kSpace = 57;
  constexpr int kEscape = 1;
  struct Case {
    int pause_key, resume_key;
    int32_t held;          // frames the resume key is down, the resume's own first
    int32_t paused_again;  // updates from the resume to the next pause; 0: none in 100
  };
  constexpr Case kCases[] = {
      {kSpace, kSpace, 100, 31},  {kSpace, kEscape, 100, 31}, {kEscape, kSpace, 100, 31},
      {kEscape, kEscape, 100, 31}, {kSpace, kSpace, 7, 0},      {kSpace, kEscape, 7, 0},
      {kEscape, kSpace, 7, 0},     {kEscape, kEscape, 7, 0},    {kEscape, kSpace, 31, 31},
      {kEscape, kSpace, 30, 0},    {kSpace, kEscape, 32, 31},   {kSpace, kEscape, 31, 0},
  };
  for (const Case& c : kCases) {
    const std::string what = std::string(c.pause_key == kSpace ? "Space" : "Escape") + " paused, " +
                             (c.resume_key == kSpace ? "Space" : "Escape") + " held " + std::to_string(c.held);
    new_game(kFullEdition);
    start_match();
    steps(10);
    // A quick press, as long as a player's.
    headless::SetKey(c.pause_key, true);
    steps(7);
    headless::SetKey(c.pause_key, false);
    ASSERT_EQ(game->scene, scene_id(Scene::Pause)) << what;
    step_until([&] { return game->input_cooldown < 0; }, [&] { step(); }, kInputWaitLimit,
               "the pause menu's input cooldown");

    headless::SetKey(c.resume_key, true);
    step();
    ASSERT_EQ(game->scene, scene_id(Scene::Match)) << what;
    const int32_t resumed_at = game->frame;
    int32_t paused_again = 0;
    for (int32_t update = 1; update <= 100 && paused_again == 0; ++update) {
      if (update == c.held) headless::SetKey(c.resume_key, false);
      step();
      if (game->in_scene(Scene::Pause)) paused_again = game->frame - resumed_at;
    }
    headless::SetKey(c.resume_key, false);
    EXPECT_EQ(paused_again, c.paused_again) << what;
  }
}

// Resumed with the Pause key, the first update still reads the Pause bit the
// resume's own poll saw; resumed with Escape, which no poll reads, it finds no
// key held at once, though the Pause key paused the match.
TEST_F(MatchScenesTest, ReleasingEverythingAfterAResumeEndsTheCooldownInTheNextUpdate) {
  struct Case {
    const char* what;
    bool escape;
    int32_t cooldowns[2];  // after the first two updates
  };
  constexpr Case kCases[] = {{"resumed with Pause", false, {29, -1}}, {"resumed with Escape", true, {-1, -1}}};
  for (const Case& c : kCases) {
    new_game(kFullEdition);
    start_match();
    pause_and_settle();
    if (c.escape) {
      headless::SetKey(1, true);
      step();
      headless::SetKey(1, false);
    } else {
      press(kPadPause);
    }
    ASSERT_EQ(game->scene, scene_id(Scene::Match)) << c.what;
    ASSERT_EQ(game->input_cooldown, 30) << c.what;
    for (const int32_t cooldown : c.cooldowns) {
      step();
      EXPECT_EQ(game->input_cooldown, cooldown) << c.what;
    }
  }
}

// The pause menu reads the pads into the input bits; the first update after a
// resume must still see the bits the match had (player 0's update reads player
// 1's, as a replay of the match, which never pauses, does).
TEST_F(MatchScenesTest, ResumeGivesBackTheInputBitsTheMatchHad) {
  start_match();
  headless::SetPadBits(2, kPadLeft);
  hold(kPadPause);
  step();  // the last poll of the match: player 1 steers left
  step();
  ASSERT_EQ(game->scene, scene_id(Scene::Pause));
  headless::SetPadBits(2, 0);
  hold(0);
  steps(31);
  EXPECT_EQ(game->players[1].input_bits, 0);  // the menu has read the pads
  press(kPadPause);
  ASSERT_EQ(game->scene, scene_id(Scene::Match));
  EXPECT_EQ(game->players[1].input_bits, kInputLeft);
  EXPECT_EQ(game->players[0].input_bits, kInputPause);
}

TEST_F(MatchScenesTest, EscapeAlsoPausesAndPausesDuringACutInFreeze) {
  start_match();
  game->cut_in_freeze = 5;
  const uint64_t draws = RandomDrawCount();
  const int32_t time0 = game->players[0].time;
  step();
  // Frozen: nobody is polled or updated; the freeze counts down.
  EXPECT_EQ(game->cut_in_freeze, 4);
  EXPECT_EQ(RandomDrawCount(), draws);
  EXPECT_EQ(game->players[0].time, time0);
  headless::SetKey(1, true);
  step();
  EXPECT_EQ(game->scene, scene_id(Scene::Pause));
  EXPECT_EQ(game->cut_in_freeze, 4);
  headless::SetKey(1, false);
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
  for (int32_t r = 0; r < 3; ++r) {
    Card& cell = p1.field[0][r];
    cell.suit = cell.shown_suit = 5;
    cell.number = cell.shown_number = 15;
    cell.row = r;
    cell.state = kCardInField;
    p1.occupied[0][r] = 1;
  }
  step();
  ASSERT_EQ(p1.overflow_frames, 1);
  ASSERT_EQ(game->cut_in_freeze, 0);

  hold(kPadCancel);
  step();  // player 0 casts its quick spell in this update
  hold(0);
  ASSERT_EQ(p0.effect_count, 1);
  EXPECT_EQ(p0.effect_list[0].kind, 82);
  EXPECT_EQ(game->cut_in_freeze, 59);
  EXPECT_EQ(p1.overflow_frames, 1);

  const uint64_t draws = RandomDrawCount();
  for (int32_t k = 1; k <= 59; ++k) {
    step();
    ASSERT_EQ(game->cut_in_freeze, 59 - k) << "frozen update " << k;
  }
  EXPECT_EQ(RandomDrawCount(), draws);  // nobody was polled
  EXPECT_EQ(p1.overflow_frames, 1);
  step();  // the match runs again
  EXPECT_GT(RandomDrawCount(), draws);
  EXPECT_EQ(p1.overflow_frames, 2);
}

TEST_F(MatchScenesTest, SpellListsOpenAndCloseFromThePauseMenu) {
  start_match();
  pause_and_settle();
  press(kPadDown);
  EXPECT_EQ(game->cursor, 1);
  hold(kPadDecide);
  step();
  EXPECT_EQ(game->players[0].select_step, kPauseSpellLists);
  EXPECT_EQ(game->input_cooldown, 30);
  hold(0);
  // Hollin's name plate white, to show its opacity of 196 over the black.
  ASSERT_TRUE(loader_test::write_png("plate.png", 4, 4, 0xffffff));
  const int32_t plate = game->images[114][0] = LoadImageFile("plate.png");
  ASSERT_GT(plate, 0);
  ClearDrawTarget();
  headless::ClearLog();
  step();
  PresentFrame();
  // The name plates of both characters (Hollin and Pesk).
  EXPECT_TRUE(drew("DrawImage", plate, 40, 0));
  EXPECT_EQ((headless::PixelAt(41, 1) >> 16) & 0xFF, 196u);
  EXPECT_TRUE(drew("DrawImage", kPlateHandle + 300, 440, 0));
  // Each row's explanation beside it (x 50 and 505), a cost badge on each of
  // the four cards' icons, the handicaps at the foot (x 0 and 650, y 520).
  for (int32_t k = 0; k < 2; ++k) {
    const Player& p = game->players[k];
    for (int32_t row = 0; row < 5; ++row) {
      const SpellSlot& slot = p.spell_slots[row];
      const int32_t y = 50 + 100 * row;
      EXPECT_TRUE(drew("DrawImage", kExplanationHandle + slot.kind, k == 0 ? 50 : 505, y)) << k << " row " << row;
      if (row < 4) {
        EXPECT_TRUE(drew("DrawImage", kCostBadgeHandle + slot.cost, k == 0 ? 0 : 750, y + 50)) << k << " row " << row;
      }
    }
    EXPECT_TRUE(drew("DrawImage", kHandicapHandle + p.handicap, k == 0 ? 0 : 650, 520)) << k;
  }
  // Five rows 100 apart from y 50 on each side; the icons of the four cards
  // sit under the first four rows only.
  for (const int x : {0, 750}) {
    EXPECT_TRUE(drew("DrawImage", kLevelIconHandle + 0, x, 50)) << x;
    EXPECT_TRUE(drew("DrawImage", kLevelIconHandle + 4, x, 450)) << x;
  }
  int icons_of_row[6] = {};
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == "DrawImage" && e.handle >= kSpellIconHandle && e.handle < kSpellIconHandle + 83 &&
        (e.x == 0 || e.x == 750) && e.y >= 100 && e.y <= 600 && e.y % 100 == 0)
      icons_of_row[e.y / 100 - 1] += 1;
  for (int row = 0; row < 4; ++row) EXPECT_EQ(icons_of_row[row], 2) << "row " << row;
  EXPECT_EQ(icons_of_row[4], 0) << "the fifth row has no card icon";
  steps(30);
  press(kPadCancel);
  EXPECT_EQ(game->players[0].select_step, kPauseMenu);
  EXPECT_EQ(game->scene, scene_id(Scene::Pause));
}

// The pause sets a cooldown of 30 and lowers it first thing every frame: the
// thirtieth paused frame holds it at 0, which still takes no key.
TEST_F(MatchScenesTest, PauseMenuTakesKeysOnlyOnceTheCooldownIsBelowZero) {
  start_match();
  hold(kPadPause);
  steps(2);
  ASSERT_EQ(game->scene, scene_id(Scene::Pause));
  ASSERT_EQ(game->input_cooldown, 30);
  hold(kPadDown);
  steps(30);
  EXPECT_EQ(game->input_cooldown, 0);
  EXPECT_EQ(game->cursor, 0);
  step();
  EXPECT_EQ(game->cursor, 1);
  EXPECT_EQ(game->input_cooldown, 10);
}

TEST_F(MatchScenesTest, QuitToTitleAfterConfirmationResetsTheReplayStageCursorOnlyThen) {
  start_match();
  game->replays->selected = 2;
  game->replays->slots[2].stage_cursor = 5;
  pause_and_settle();
  press(kPadUp);  // wraps from the first item to the last
  EXPECT_EQ(game->cursor, 3);
  press(kPadDecide);
  EXPECT_EQ(game->players[0].select_step, kPauseConfirmTitle);
  EXPECT_EQ(game->cursor, 0);
  EXPECT_EQ(game->replays->slots[2].stage_cursor, 5);
  press(kPadDecide);  // "No": back to the menu
  EXPECT_EQ(game->players[0].select_step, kPauseMenu);
  EXPECT_EQ(game->replays->slots[2].stage_cursor, 5);

  press(kPadUp);
  press(kPadDecide);
  press(kPadDown);
  EXPECT_EQ(game->cursor, 1);
  game->demo = true;
  game->replay_playback = true;
  hold(kPadDecide);
  step();
  EXPECT_EQ(game->scene, scene_id(Scene::Title));
  EXPECT_EQ(game->cursor, 0);
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->input_cooldown, 20);
  EXPECT_EQ(game->players[0].select_step, 0);
  EXPECT_EQ(game->replays->slots[2].stage_cursor, 0);
  EXPECT_FALSE(game->replay_playback);
  EXPECT_FALSE(game->demo);
  for (int32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(game->players[k].input_source, k);
    EXPECT_EQ(game->players[k].repeat_timer, 20);
  }
}

TEST_F(MatchScenesTest, QuitToTitleResetsTheFirstReplaySlotsStageCursorToo) {
  start_match();
  game->replays->selected = 0;
  game->replays->slots[0].stage_cursor = 3;
  pause_and_settle();
  press(kPadUp);
  press(kPadDecide);
  press(kPadDown);
  press(kPadDecide);
  EXPECT_EQ(game->scene, scene_id(Scene::Title));
  EXPECT_EQ(game->replays->slots[0].stage_cursor, 0);
}

TEST_F(MatchScenesTest, QuitToCharacterSelectTurnsCharactersIntoGridPositions) {
  start_versus_match_for_test(*game, 5, 12);  // Wembra (third unlocked), Cadrel (locked)
  steps(161);
  pause_and_settle();
  press(kPadDown);
  press(kPadDown);
  EXPECT_EQ(game->cursor, 2);
  press(kPadDecide);
  EXPECT_EQ(game->players[0].select_step, kPauseConfirmSelect);
  press(kPadDown);
  hold(kPadDecide);
  step();
  EXPECT_EQ(game->scene, scene_id(Scene::CharacterSelect));
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->players[0].character, 2);
  EXPECT_EQ(game->players[1].character, game->unlocked_count);
  EXPECT_EQ(game->players[0].select_step, 0);
  EXPECT_EQ(game->players[0].repeat_timer, 20);
  EXPECT_EQ(game->players[1].input_source, kSourcePad2);
}

// The pictures go by character: the playing characters' are freed before the
// characters become grid positions. Frell (8) and Gorrin (9) stand at grid
// positions 3 and 5 of the unlock order; the pictures of the characters there
// (Pesk and Wembra) are left alone.
TEST_F(MatchScenesTest, QuitToCharacterSelectFreesThePlayingCharactersPictures) {
  constexpr int32_t kStandIn = 7000;  // + 100 x slot offset + character
  for (const Edition* edition : {&kFullEdition, &kBaseEdition}) {
    new_game(*edition);
    game->unlocked_count = 10;
    start_versus_match_for_test(*game, 8, 9);
    steps(161);
    pause_and_settle();
    press(kPadDown);
    press(kPadDown);
    press(kPadDecide);
    ASSERT_EQ(game->players[0].select_step, kPauseConfirmSelect) << edition->name;
    press(kPadDown);
    for (int32_t s = 0; s < 4; ++s)
      for (int32_t id = 0; id < 10; ++id) game->images[image_slot(*edition, kPicFieldArt + s)][id] = kStandIn + 100 * s + id;
    hold(kPadDecide);
    step();
    hold(0);
    ASSERT_EQ(game->scene, scene_id(Scene::CharacterSelect)) << edition->name;
    EXPECT_EQ(game->players[0].character, 3) << edition->name;
    EXPECT_EQ(game->players[1].character, 5) << edition->name;
    for (int32_t s = 0; s < 4; ++s)
      for (int32_t id = 0; id < 10; ++id) {
        const bool played = id == 8 || id == 9;
        EXPECT_EQ(game->images[image_slot(*edition, kPicFieldArt + s)][id], played ? 0 : kStandIn + 100 * s + id)
            << edition->name << " slot " << kPicFieldArt + s << " character " << id;
      }
  }
}

TEST_F(MatchScenesTest, PauseMenuCursorWrapsOverItsFourItems) {
  struct Case {
    int32_t mode, from;
    uint32_t pad;
    int32_t to;
  };
  const Case kCases[] = {
      {kMatchModeVersus, 3, kPadDown, 0},
      {kMatchModeVersus, 0, kPadUp, 3},
      {kMatchModeVersus, 1, kPadDown, 2},
      {kMatchModeStory, 3, kPadDown, 0},
      {kMatchModeStory, 0, kPadUp, 3},
  };
  for (const Case& c : kCases) {
    game->mode = c.mode;
    game->replay_playback = false;
    game->scene = scene_id(Scene::Pause);
    game->cursor = c.from;
    game->input_cooldown = -1;
    game->players[0].select_step = kPauseMenu;
    hold(c.pad);
    step();
    hold(0);
    EXPECT_EQ(game->cursor, c.to) << c.mode << " from " << c.from;
    EXPECT_EQ(game->input_cooldown, 10) << c.mode << " from " << c.from;
  }
}

// Each action of the pause menu, by either player: a move plays the cursor
// sound and waits 10 frames; a Decide plays the choose sound, closing the
// spell lists the cancel sound, and each change of sub-state waits 30.
TEST_F(MatchScenesTest, EachPauseActionPlaysItsSoundAndSetsItsCooldown) {
  constexpr int32_t kSoundBase = 5000;
  give_sound_stand_ins(game->se_handles, kSoundBase);
  struct Case {
    const char* what;
    int32_t mode, step, cursor;
    uint32_t pad1, pad2;
    int32_t sound, cooldown, step_after, cursor_after;
  };
  const Case kCases[] = {
      {"Down on the menu", kMatchModeVersus, kPauseMenu, 0, kPadDown, 0, kSoundMove, 10, kPauseMenu, 1},
      {"Up on the menu, player 2", kMatchModeVersus, kPauseMenu, 1, 0, kPadUp, kSoundMove, 10, kPauseMenu, 0},
      {"Up past item 2 in a story run", kMatchModeStory, kPauseMenu, 3, kPadUp, 0, kSoundMove, 10, kPauseMenu, 1},
      {"Decide on the spell lists", kMatchModeVersus, kPauseMenu, 1, kPadDecide, 0, kSoundChoose, 30,
       kPauseSpellLists, 1},
      {"Decide on the character select, player 2", kMatchModeVersus, kPauseMenu, 2, 0, kPadDecide, kSoundChoose, 30,
       kPauseConfirmSelect, 0},
      {"Decide on the title", kMatchModeVersus, kPauseMenu, 3, kPadDecide, 0, kSoundChoose, 30, kPauseConfirmTitle,
       0},
      {"Decide in the spell lists", kMatchModeVersus, kPauseSpellLists, 1, kPadDecide, 0, kSoundBack, 30, kPauseMenu,
       1},
      {"Cancel in the spell lists, player 2", kMatchModeVersus, kPauseSpellLists, 1, 0, kPadCancel, kSoundBack, 30,
       kPauseMenu, 1},
      {"Down on a confirmation", kMatchModeVersus, kPauseConfirmTitle, 0, kPadDown, 0, kSoundMove, 10,
       kPauseConfirmTitle, 1},
      {"Up on a confirmation, player 2", kMatchModeVersus, kPauseConfirmSelect, 0, 0, kPadUp, kSoundMove, 10,
       kPauseConfirmSelect, 1},
      {"Decide on no", kMatchModeVersus, kPauseConfirmTitle, 0, kPadDecide, 0, kSoundChoose, 30, kPauseMenu, 0},
  };
  for (const Case& c : kCases) {
    game->mode = c.mode;
    game->replay_playback = false;
    game->scene = scene_id(Scene::Pause);
    game->players[0].select_step = c.step;
    game->cursor = c.cursor;
    game->input_cooldown = -1;
    headless::SetPadBits(1, c.pad1);
    headless::SetPadBits(2, c.pad2);
    headless::ClearLog();
    step();
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
    EXPECT_EQ(sounds_logged("StartSound", kSoundBase, kSoundEffectCount), std::vector<int32_t>{c.sound}) << c.what;
    EXPECT_EQ(game->input_cooldown, c.cooldown) << c.what;
    EXPECT_EQ(game->players[0].select_step, c.step_after) << c.what;
    EXPECT_EQ(game->cursor, c.cursor_after) << c.what;
    EXPECT_EQ(game->scene, scene_id(Scene::Pause)) << c.what;
  }
}

// The match's tracks (battle, pinch, last spell, last battle) are stopped on
// every paused frame; the title, story, epilogue and ending tracks are not.
TEST_F(MatchScenesTest, EveryPausedFrameHaltsTheFourMatchTracks) {
  constexpr int32_t kMusicBase = 6000;
  give_sound_stand_ins(game->music_handles, kMusicBase);
  game->scene = scene_id(Scene::Pause);
  game->input_cooldown = 30;
  for (int32_t n = 0; n < 2; ++n) {
    headless::ClearLog();
    step();
    std::vector<int32_t> halted = sounds_logged("HaltSound", kMusicBase, kMusicTrackCount);
    std::sort(halted.begin(), halted.end());
    EXPECT_EQ(halted, (std::vector<int32_t>{0, 1, 2, 5})) << "paused frame " << n;
  }
}

// Every cell of the system menu a white picture of its own: the items stand at
// x 200, 50 apart from y 200, the one under the cursor at full brightness (its
// pixels 255), the others at 128; the confirmation's question is always plain.
TEST_F(MatchScenesTest, PauseMenuAndConfirmationDrawTheirCellsTheCurrentOneBright) {
  ASSERT_TRUE(loader_test::write_png("cell.png", 4, 4, 0xffffff));
  std::map<int32_t, int32_t> cell_of;
  for (int32_t i = 0; i < 12; ++i) {
    game->images[110][i] = LoadImageFile("cell.png");
    ASSERT_GT(game->images[110][i], 0);
    cell_of[game->images[110][i]] = i;
  }
  struct Drawn {
    int32_t cell, y, brightness;
    bool operator==(const Drawn&) const = default;
  };
  struct Case {
    const char* what;
    int32_t mode, step, cursor;
    std::vector<Drawn> drawn;
  };
  const Case kCases[] = {
      {"versus menu on resume", kMatchModeVersus, kPauseMenu, 0,
       {{0, 200, 255}, {1, 250, 128}, {2, 300, 128}, {4, 350, 128}}},
      {"story menu on the title", kMatchModeStory, kPauseMenu, 3,
       {{0, 200, 128}, {1, 250, 128}, {2, 300, 128}, {4, 350, 255}}},
      {"replay menu on the spell lists", kMatchModeReplayViewer, kPauseMenu, 1,
       {{0, 200, 128}, {1, 250, 255}, {4, 350, 128}}},
      {"confirmation on no", kMatchModeVersus, kPauseConfirmSelect, 0, {{8, 200, 255}, {7, 250, 255}, {6, 300, 128}}},
      {"confirmation on yes", kMatchModeVersus, kPauseConfirmTitle, 1, {{8, 200, 255}, {7, 250, 128}, {6, 300, 255}}},
  };
  for (const Case& c : kCases) {
    game->mode = c.mode;
    game->scene = scene_id(Scene::Pause);
    game->players[0].select_step = c.step;
    game->cursor = c.cursor;
    game->input_cooldown = 30;
    ClearDrawTarget();
    headless::ClearLog();
    step();
    PresentFrame();
    std::vector<Drawn> drawn;
    for (const headless::LogEntry& e : headless::Log()) {
      const auto cell = cell_of.find(e.handle);
      if (e.op != "DrawImage" || cell == cell_of.end()) continue;
      EXPECT_EQ(e.x, 200) << c.what << ", cell " << cell->second;
      drawn.push_back({cell->second, e.y, static_cast<int32_t>((headless::PixelAt(201, e.y + 1) >> 16) & 0xFF)});
    }
    EXPECT_EQ(drawn, c.drawn) << c.what;
  }
}

TEST_F(MatchScenesTest, StoryAndReplayMenusSkipTheCharacterSelectItem) {
  struct Case {
    int32_t mode;
    bool drawn;
  };
  for (const Case c : {Case{kMatchModeStory, true}, Case{kMatchModeReplayViewer, false},
                       Case{kMatchModeReplayChain, false}}) {
    game->mode = c.mode;
    game->replay_playback = false;
    game->scene = scene_id(Scene::Pause);
    game->cursor = 1;
    game->input_cooldown = -1;
    game->players[0].select_step = kPauseMenu;
    press(kPadDown);
    EXPECT_EQ(game->cursor, 3) << c.mode;
    press(kPadUp);
    EXPECT_EQ(game->cursor, 1) << c.mode;
    headless::ClearLog();
    step();
    EXPECT_EQ(drew("DrawImage", kMenuHandleBase + 2, 200, 300), c.drawn) << c.mode;
    EXPECT_TRUE(drew("DrawImage", kMenuHandleBase + 4, 200, 350)) << c.mode;
  }
}

TEST_F(MatchScenesTest, ResumeGivesEachModeItsInputSources) {
  struct Case {
    int32_t mode;
    bool playback;
    bool demo;  // paused with Escape: the demo goes on with both sides on the CPU
    int32_t source0, source1;
  };
  for (const Case c : {Case{kMatchModeStory, false, false, kSourcePad1, kSourceCpu},
                       Case{kMatchModeArcade, false, false, kSourcePad1, kSourceCpu},
                       Case{kMatchModeExtra, false, false, kSourcePad1, kSourceBoss},
                       Case{kMatchModeVersus, false, false, kSourcePad1, kSourcePad2},
                       Case{kMatchModeVersus, false, true, kSourceCpu, kSourceCpu},
                       Case{kMatchModeReplayViewer, true, false, kSourceReplay, kSourceReplay}}) {
    game->mode = c.mode;
    game->replay_playback = c.playback;
    game->demo = c.demo;
    game->scene = scene_id(Scene::Pause);
    game->input_cooldown = 0;
    hold(kPadPause);
    step();
    EXPECT_EQ(game->scene, scene_id(Scene::Match)) << c.mode;
    EXPECT_EQ(game->players[0].input_source, c.source0) << c.mode;
    EXPECT_EQ(game->players[1].input_source, c.source1) << c.mode;
    hold(0);
  }
}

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
  const int32_t width = (start + 21) * 800 / 400;
  bool white_bar = false;
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == "DrawRectangle" && e.handle == 0xFFFFFF && e.x == 0 && e.y == 0 && e.a == width && e.b == 5)
      white_bar = true;
  EXPECT_TRUE(white_bar);
  hold(0);
}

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
    headless::SetPadBits(2, 0);
  }
}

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
