#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/card.h"
#include "battle/draw/battle_draw.h"
#include "battle/match_reset.h"
#include "battle/player.h"
#include "battle/stage_bonus.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_result.h"
#include "shell/match_scenes.h"
#include "shell/program.h"
#include "shell/replay_store.h"
#include "support/bounded_wait.h"
#include "support/pad_bits.h"
#include "support/expected_screen.h"
#include "support/screenshot_session.h"
#include "support/temp_dir.h"
#include "match_scene_fixture.h"

namespace {

// Stand-in handles: drawing logs them, so positions can be checked without
// loading any picture.
constexpr int32_t kWinHandle = 9108;
constexpr int32_t kLoseHandle = 9109;
constexpr int32_t kMoveSound = 7000;
constexpr int32_t kChooseSound = 7007;

class MatchResultTest : public MatchSceneFixture {
 protected:
  void SetUp() override {
    MatchSceneFixture::SetUp();
    game->images[108][0] = kWinHandle;
    game->images[109][0] = kLoseHandle;
    game->se_handles[0] = kMoveSound;
    game->se_handles[7] = kChooseSound;
  }
  void release() {
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
  }
  // A versus match between characters 0 and 3 that the given side loses after
  // 40 updates; the result scene runs from the next frame.
  void lose_match(int loser) {
    start_match();
    if (HasFatalFailure()) return;
    steps(39);
    game->players[loser].defeat_pending = true;
    step();
    ASSERT_TRUE(game->in_scene(Scene::MatchResult));
    ASSERT_EQ(game->frame, 0);
  }
  // Runs the result scene to the save dialog, declines it, and waits until
  // the versus menu takes input.
  void wait_for_menu() {
    step_until([&] { return !game->in_scene(Scene::MatchResult) || game->frame >= 149; }, [&] { step(); }, 200,
               "result frame 149");
    step();  // the dialog holds the scene at frame 150
    ASSERT_EQ(game->frame, 149);
    headless::SetPadBits(1, kPadCancel);
    step();
    release();
    ASSERT_EQ(game->frame, 150);
    ASSERT_EQ(game->input_cooldown, 29);
    steps(29);
    ASSERT_EQ(game->frame, 179);
    ASSERT_EQ(game->input_cooldown, 0);
  }
  // One press of pad 1, then released until the menu listens again.
  void press(uint32_t bits) {
    headless::SetPadBits(1, bits);
    step();
    release();
    step_until([&] { return !game->in_scene(Scene::MatchResult) || game->input_cooldown < 0; }, [&] { step(); },
               kInputWaitLimit, "the result menu's input cooldown");
  }
  void choose(int32_t item) {
    for (int32_t k = 0; k < item; ++k) press(kPadDown);
    ASSERT_EQ(game->cursor, item);
    press(kPadDecide);
  }

  std::vector<int32_t> fall_offsets(int player) const {
    std::vector<int32_t> v;
    const Player& p = game->players[player];
    for (int32_t c = 0; c < kFieldColumns; ++c)
      for (int32_t r = 0; r < kFieldRows; ++r) v.push_back(p.field[c][r].fall_offset);
    return v;
  }
  std::vector<int32_t> field_cards(int player) const {
    std::vector<int32_t> v;
    const Player& p = game->players[player];
    for (int32_t c = 0; c < kFieldColumns; ++c)
      for (int32_t r = 0; r < kFieldRows; ++r) v.push_back(p.field[c][r].suit * 100 + p.field[c][r].number);
    return v;
  }
};

TEST_F(MatchResultTest, WinLoseTimelineDropsTheLosersFieldThenOpensTheVersusMenuAt150) {
  lose_match(1);
  game->players[1].falling_count = 3;
  game->players[1].falling2_count = 2;
  game->players[1].score = 1234;
  game->players[0].score = 777;
  game->effect_write = 17;
  headless::ClearLog();
  step();
  EXPECT_EQ(game->frame, 1);
  EXPECT_EQ(game->players[0].result, kResultWon);
  EXPECT_EQ(game->players[1].result, kResultLost);
  EXPECT_EQ(game->players[1].falling_count, 0);
  EXPECT_EQ(game->players[1].falling2_count, 0);
  EXPECT_EQ(game->players[1].score, 0);
  EXPECT_EQ(game->players[0].score, 777);
  EXPECT_EQ(game->cursor, 0);
  EXPECT_FALSE(game->players[0].recording);
  EXPECT_FALSE(game->players[1].recording);
  EXPECT_TRUE(drew("DrawImage", kWinHandle, 0, 200));
  EXPECT_TRUE(drew("DrawImage", kLoseHandle, 540, 200));

  const std::vector<int32_t> winner = fall_offsets(0);
  const std::vector<int32_t> loser = fall_offsets(1);
  step();  // f 2: the loser's cards start to fall
  for (size_t i = 0; i < loser.size(); ++i) EXPECT_EQ(fall_offsets(1)[i], loser[i] - 10);
  steps(117);  // f 119: the last frame of the fall
  EXPECT_EQ(game->frame, 119);
  for (size_t i = 0; i < loser.size(); ++i) EXPECT_EQ(fall_offsets(1)[i], loser[i] - 1180);
  EXPECT_EQ(fall_offsets(0), winner);
  EXPECT_EQ(game->effect_write, 17);

  step();  // f 120: the bonus
  EXPECT_EQ(fall_offsets(1)[0], loser[0] - 1180);
  EXPECT_EQ(game->effect_write, 0);
  EXPECT_EQ(game->effect_oldest, 0);
  EXPECT_EQ(game->input_cooldown, 30);
  headless::ClearLog();
  steps(29);  // f 149: no menu yet
  EXPECT_EQ(game->frame, 149);
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_EQ(count_of("DrawImage", kMenuHandleBase + 2), 0);
  EXPECT_TRUE(drew("DrawImage", kWinHandle, 0, 200));

  // f 150: the save dialog holds the scene at this frame while it runs.
  headless::ClearLog();
  steps(3);
  EXPECT_EQ(game->frame, 149);
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_TRUE(drew("DrawImage", kMenuHandleBase + 6, 200, 250));  // its yes and no
  EXPECT_TRUE(drew("DrawImage", kMenuHandleBase + 7, 200, 300));
  EXPECT_EQ(count_of("DrawImage", kMenuHandleBase + 2), 0);
  EXPECT_TRUE(drew("DrawImage", kWinHandle, 0, 200));

  // Declined: the versus menu, cells 2..5, in the same frame.
  headless::SetPadBits(1, kPadCancel);
  headless::ClearLog();
  step();
  headless::SetPadBits(1, kPadDecide);
  EXPECT_EQ(game->frame, 150);
  EXPECT_EQ(game->input_cooldown, 29);
  for (int32_t k = 0; k < kVersusMenuItems; ++k) EXPECT_TRUE(drew("DrawImage", kMenuHandleBase + 2 + k, 200, 300 + 50 * k));
  steps(29);  // f 179: Decide held, still not listening
  EXPECT_TRUE(game->in_scene(Scene::MatchResult));
  EXPECT_EQ(count_of("StartSound", kChooseSound), 0);
  step();  // f 180: the first frame the menu acts on
  EXPECT_TRUE(game->in_scene(Scene::CharacterSelect));
  EXPECT_EQ(count_of("StartSound", kChooseSound), 1);
}

TEST_F(MatchResultTest, BothSidesLosingShowTwoLosesAndDropBothFields) {
  lose_match(0);
  game->players[1].result = kResultLost;
  const std::vector<int32_t> left = fall_offsets(0);
  const std::vector<int32_t> right = fall_offsets(1);
  headless::ClearLog();
  steps(2);
  EXPECT_TRUE(drew("DrawImage", kLoseHandle, 0, 200));
  EXPECT_TRUE(drew("DrawImage", kLoseHandle, 540, 200));
  EXPECT_EQ(count_of("DrawImage", kWinHandle), 0);
  EXPECT_EQ(fall_offsets(0)[5], left[5] - 10);
  EXPECT_EQ(fall_offsets(1)[5], right[5] - 10);
}

TEST_F(MatchResultTest, MenuCursorMovesEveryElevenFramesAndWraps) {
  lose_match(1);
  wait_for_menu();
  headless::ClearLog();
  headless::SetPadBits(1, kPadUp);
  step();  // f 180: up from the first item wraps to the last
  EXPECT_EQ(game->cursor, 3);
  EXPECT_EQ(game->input_cooldown, 10);
  EXPECT_EQ(count_of("StartSound", kMoveSound), 1);
  steps(10);
  EXPECT_EQ(game->cursor, 3);
  step();  // f 191
  EXPECT_EQ(game->cursor, 2);
  headless::SetPadBits(1, 0);
  headless::SetPadBits(2, kPadDown);  // either player steers the menu
  steps(11);
  EXPECT_EQ(game->cursor, 3);
  steps(11);
  EXPECT_EQ(game->cursor, 0);
}

struct ItemCase {
  int32_t item;
  Scene scene;
  int32_t frame;
  bool grid_positions;
};

TEST_F(MatchResultTest, VersusMenuChoicesLeadWhereTheySay) {
  const ItemCase cases[] = {
      {kVersusToSelect, Scene::CharacterSelect, 0, true},
      {kVersusRematch, Scene::MatchIntro, 59, false},
      {kVersusToTitle, Scene::Title, 0, true},
      {kVersusInstantReplay, Scene::MatchIntro, 59, false},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.item);
    lose_match(1);
    wait_for_menu();
    choose(c.item);
    EXPECT_EQ(game->scene, scene_id(c.scene));
    EXPECT_EQ(game->frame, c.frame);
    // Characters 0 and 3 are the first two of the unlock order.
    EXPECT_EQ(game->players[0].character, 0);
    EXPECT_EQ(game->players[1].character, c.grid_positions ? 1 : 3);
    const bool replay = c.item == kVersusInstantReplay;
    EXPECT_EQ(game->replay_playback, replay);
    EXPECT_EQ(game->players[0].input_source, replay ? kSourceReplay : kSourcePad1);
    EXPECT_EQ(game->players[1].input_source, replay ? kSourceReplay : kSourcePad2);
    if (c.item == kVersusToSelect) {
      EXPECT_EQ(game->players[0].repeat_timer, 20);
      EXPECT_EQ(game->players[1].repeat_timer, 20);
      EXPECT_EQ(game->players[0].select_step, 0);
    }
    if (c.item == kVersusToTitle) {
      EXPECT_EQ(game->cursor, 0);
      EXPECT_EQ(game->input_cooldown, 30);
    }
    if (replay) {
      EXPECT_EQ(game->players[0].run_index, 0);
      EXPECT_EQ(game->players[1].run_index, 0);
    }
  }
}

TEST_F(MatchResultTest, CharacterOutsideTheUnlockedOnesBecomesTheRandomSquare) {
  lose_match(1);
  game->players[1].character = 12;  // not among the 4 unlocked
  wait_for_menu();
  choose(kVersusToSelect);
  EXPECT_EQ(game->players[0].character, 0);
  EXPECT_EQ(game->players[1].character, 4);
}

TEST_F(MatchResultTest, RematchStartsANewMatchWithTheSameCharacters) {
  lose_match(1);
  const uint32_t first_seed = game->match_seed;
  wait_for_menu();
  headless::AdvanceClock(5000);
  choose(kVersusRematch);
  step();  // the intro's set-up frame
  EXPECT_EQ(game->frame, 60);
  EXPECT_FALSE(game->replay_playback);
  EXPECT_NE(game->match_seed, first_seed);
  EXPECT_TRUE(game->players[0].recording);
  EXPECT_EQ(game->players[1].result, 0);
  steps(160);
  EXPECT_TRUE(game->in_scene(Scene::Match));
  EXPECT_EQ(game->players[0].character, 0);
  EXPECT_EQ(game->players[1].character, 3);
}

TEST_F(MatchResultTest, RematchStartsBothSidesWithTheLivesOfTheirRule) {
  for (const bool life_gauge : {false, true}) {
    SCOPED_TRACE(life_gauge);
    start_versus_match_for_test(*game, 0, 3);
    for (int k = 0; k < 2; ++k) {
      game->players[k].life_gauge_rule = life_gauge;
      game->players[k].lives = life_gauge ? kLifeGaugeStartLives : 0;
    }
    steps(200);
    ASSERT_TRUE(game->in_scene(Scene::Match));
    // The winner has spent lives too, the loser all of them.
    game->players[0].lives = life_gauge ? 1 : 0;
    game->players[1].lives = 0;
    game->players[1].defeat_pending = true;
    step();
    ASSERT_TRUE(game->in_scene(Scene::MatchResult));
    wait_for_menu();
    choose(kVersusRematch);
    step();  // set-up: the stage's start state is taken from here
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(game->players[k].lives, life_gauge ? 3 : 0);
      EXPECT_EQ(game->players[k].score, 0);
      EXPECT_EQ(game->players[k].life_gauge_rule, life_gauge);
    }
    EXPECT_EQ(game->stage_snapshot[0], life_gauge ? 3 : 0);
  }
}

TEST_F(MatchResultTest, InstantReplayRestoresTheStartStateOfTheLifeGaugeMatch) {
  start_versus_match_for_test(*game, 0, 3);
  for (int k = 0; k < 2; ++k) {
    game->players[k].life_gauge_rule = true;
    game->players[k].lives = kLifeGaugeStartLives;
    game->players[k].score = 500 * (k + 1);
  }
  game->players[0].extend_score = 400;
  steps(200);
  ASSERT_EQ(game->stage_snapshot[0], 3);
  ASSERT_EQ(game->stage_snapshot[1], 500);
  ASSERT_EQ(game->stage_snapshot[2], 400);
  game->players[0].lives = 1;
  game->players[0].score = 9000;
  game->players[1].lives = 0;
  game->players[1].defeat_pending = true;
  step();
  wait_for_menu();
  choose(kVersusInstantReplay);
  EXPECT_EQ(game->players[0].lives, 3);
  EXPECT_EQ(game->players[0].score, 500);
  EXPECT_EQ(game->players[0].extend_score, 400);
  EXPECT_EQ(game->players[1].lives, 3);
  EXPECT_TRUE(game->players[0].life_gauge_rule);
  EXPECT_TRUE(game->players[1].life_gauge_rule);
}

// The live match: player 0 drops fast and now and then steers; player 1
// steers right in bursts. Player 0 overflows first.
uint32_t pad1_script(int32_t update) { return update % 97 < 9 ? kPadLeft : kPadDecide; }
uint32_t pad2_script(int32_t update) { return update % 61 < 5 ? kPadRight : 0; }

TEST_F(MatchResultTest, InstantReplayPlaysTheSameMatchFromItsSeed) {
  start_versus_match_for_test(*game, 0, 3);
  step_until([&] { return game->in_scene(Scene::Match); }, [&] { step(); }, kSceneWaitLimit, "the match");
  int guard = 0;
  while (game->in_scene(Scene::Match) && guard++ < 40000) {
    headless::SetPadBits(1, pad1_script(game->frame));
    headless::SetPadBits(2, pad2_script(game->frame));
    step();
  }
  release();
  ASSERT_TRUE(game->in_scene(Scene::MatchResult));
  const int32_t length = game->match_frames;
  const int32_t results[2] = {game->players[0].result, game->players[1].result};
  const int32_t scores[2] = {game->players[0].score, game->players[1].score};
  const std::vector<int32_t> cards[2] = {field_cards(0), field_cards(1)};
  const uint32_t seed = game->match_seed;
  ASSERT_GT(length, 500);
  ASSERT_EQ(results[0], kResultLost);
  ASSERT_EQ(results[1], 0);
  ASSERT_GT(game->players[0].run_last, 20);

  wait_for_menu();
  EXPECT_EQ(game->players[0].score, 0);  // the loser's score went at frame 1
  headless::AdvanceClock(7000);
  choose(kVersusInstantReplay);
  ASSERT_TRUE(game->in_scene(Scene::MatchIntro));
  EXPECT_EQ(game->players[0].score, game->stage_snapshot[1]);
  step();
  EXPECT_EQ(game->match_seed, seed);
  step_until([&] { return game->in_scene(Scene::Match); }, [&] { step(); }, kSceneWaitLimit, "the replayed match");
  guard = 0;
  while (game->in_scene(Scene::Match) && guard++ < 40000) step();
  ASSERT_TRUE(game->in_scene(Scene::MatchResult));
  EXPECT_EQ(game->match_frames, length);
  EXPECT_EQ(game->players[0].result, results[0]);
  EXPECT_EQ(game->players[1].result, results[1]);
  EXPECT_EQ(game->players[0].score, scores[0]);
  EXPECT_EQ(game->players[1].score, scores[1]);
  EXPECT_EQ(field_cards(0), cards[0]);
  EXPECT_EQ(field_cards(1), cards[1]);

  // Played back, the result scene offers the same menu again.
  wait_for_menu();
  EXPECT_FALSE(game->replay_playback);
  EXPECT_EQ(game->players[0].input_source, kSourcePad1);
}

TEST_F(MatchResultTest, DemoEndsAtFrame120AndPassesToTheLogo) {
  lose_match(1);
  game->demo = true;
  steps(119);
  EXPECT_TRUE(game->in_scene(Scene::MatchResult));
  step();
  EXPECT_TRUE(game->in_scene(Scene::Logo));
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->cursor, 0);
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_FALSE(game->demo);
  EXPECT_EQ(game->effect_write, 0);
}

TEST_F(MatchResultTest, ReplayViewerReturnsToTheReplayMenuAt150) {
  lose_match(1);
  game->mode = kMatchModeReplayViewer;
  game->replay_playback = true;
  steps(149);
  EXPECT_TRUE(game->in_scene(Scene::MatchResult));
  EXPECT_FALSE(game->replay_playback);
  step();
  EXPECT_TRUE(game->in_scene(Scene::ReplayMenu));
  EXPECT_EQ(game->cursor, 0);
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->input_cooldown, 20);
}

TEST_F(MatchResultTest, ReplayChainPlaysItsNextStageThenReturnsToTheReplayMenu) {
  lose_match(1);
  ReplaySlot& slot = game->replays->slots[2];
  game->replays->selected = 2;
  capture_stage_into_replay(slot);
  capture_stage_into_replay(slot);
  slot.stage_count = 2;
  slot.character[1][0] = 5;
  slot.character[1][1] = 8;
  slot.seed[1] = 31337;
  slot.stage_cursor = 1;  // stage 0 has just been played
  game->mode = kMatchModeReplayChain;
  steps(149);
  EXPECT_TRUE(game->in_scene(Scene::MatchResult));
  step();
  EXPECT_TRUE(game->in_scene(Scene::MatchIntro));
  EXPECT_EQ(game->frame, 59);
  EXPECT_TRUE(game->replay_playback);
  EXPECT_EQ(game->match_seed, 31337u);
  EXPECT_EQ(game->players[0].character, 5);
  EXPECT_EQ(game->players[1].character, 8);
  EXPECT_EQ(game->players[0].input_source, kSourceReplay);
  EXPECT_EQ(game->players[1].input_source, kSourceReplay);
  EXPECT_EQ(slot.stage_cursor, 2);

  // The last stage played: the chain ends with the slot rewound.
  game->scene = scene_id(Scene::MatchResult);
  game->frame = 0;
  steps(150);
  EXPECT_TRUE(game->in_scene(Scene::ReplayMenu));
  EXPECT_EQ(game->mode, kMatchModeReplayViewer);
  EXPECT_EQ(slot.stage_cursor, 0);
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->input_cooldown, 20);
}

}  // namespace

namespace {

// The whole program from start-up: once loading is over a versus match
// starts; player 0 drops fast until it overflows, declines the save dialog
// and picks the rematch, which reaches the next match with the same sides.
class VersusRematchRun : public FrameHooks {
 public:
  void begin_frame(GameState& game, int64_t n) override {
    if (!started && game.in_scene(Scene::Logo)) {
      started = true;
      start_versus_match_for_test(game, 0, 3);
    }
    uint32_t pad1 = 0;
    if (game.in_scene(Scene::Match) && rematch_frame < 0) pad1 = kPadDecide;
    if (game.in_scene(Scene::MatchResult)) {
      if (result_start < 0) result_start = n;
      const int64_t t = n - result_start;  // the scene's frame is t + 1
      if (t == 150) pad1 = kPadCancel;     // decline the save dialog
      if (t == 190) pad1 = kPadDown;       // to the rematch
      if (t == 210) pad1 = kPadDecide;
    }
    headless::SetPadBits(1, pad1);
  }
  void after_scene(GameState& game, int64_t n) override {
    if (result_start >= 0 && n - result_start == 149) dialog_frame = game.frame;
    if (rematch_frame < 0 && result_start >= 0 && game.in_scene(Scene::MatchIntro)) {
      rematch_frame = n - result_start;
      intro_entry = game.frame;
    }
    if (rematch_frame >= 0 && match_again < 0 && game.in_scene(Scene::Match)) {
      match_again = n - result_start;
      characters[0] = game.players[0].character;
      characters[1] = game.players[1].character;
      headless::RequestClose();
    }
    if (n > 20000) headless::RequestClose();
  }
  bool started = false;
  int64_t result_start = -1;
  int32_t dialog_frame = -1;
  int64_t rematch_frame = -1;
  int32_t intro_entry = -1;
  int64_t match_again = -1;
  int32_t characters[2] = {-1, -1};
};

TEST(MatchResultProgram, VersusMatchToTheMenuAndARematch) {
  TempWorkDir dir;
  SelectBackend(Backend::Headless);
  headless::ClearKeys();
  headless::SetPadBits(1, 0);
  headless::SetPadBits(2, 0);
  VersusRematchRun run;
  ASSERT_EQ(run_program(kFullEdition, &run), 0);
  ASSERT_GE(run.result_start, 0);
  EXPECT_EQ(run.dialog_frame, 149);  // result frame 150 is held while the dialog runs
  // Declined at t 150, the menu listens 30 frames later; down at t 190, decide at t 210.
  EXPECT_EQ(run.rematch_frame, 210);
  EXPECT_EQ(run.intro_entry, 59);
  EXPECT_EQ(run.match_again, 210 + 161);
  EXPECT_EQ(run.characters[0], 0);
  EXPECT_EQ(run.characters[1], 3);
}

// ---- Both stage-bonus tallies as the player sees them ----------------------

// A line of a tally: its label picture by what it says, and the value its
// digits show (0 for none).
struct TallyLine {
  const char* label;
  int32_t value;
};

// The label pictures come from the two sheets of the full edition.
const assetgen::Canvas& bonus_label(const std::string& label) {
  const assetgen::Canvas* cell = stand_in_cell_labelled("Data3/bonus.png", label);
  if (cell == nullptr) cell = stand_in_cell_labelled("Data/bonus2.png", label);
  EXPECT_NE(cell, nullptr) << label;
  static const assetgen::Canvas kNothing(1, 1);
  return cell != nullptr ? *cell : kNothing;
}

// A tally from x: the heading at y 42, then a line every 30 pixels from y 72,
// each value's digits 20 apart with the last one at x + 150.
void expect_tally(ExpectedScreen& expected, int x, const std::vector<TallyLine>& lines) {
  expected.draw(bonus_label("STAGE BONUS"), x, 42);
  int y = 72;
  for (const TallyLine& line : lines) {
    expected.draw(bonus_label(line.label), x, y);
    int digit_x = x + 150;
    for (int32_t v = line.value; v > 0; v /= 10, digit_x -= 20)
      expected.draw(stand_in_cells("Data/bonus_number.png")[static_cast<size_t>(v % 10)], digit_x, y);
    y += 30;
  }
}

TEST(StageBonusScreens, BothTalliesListTheirItemsValuesAndTotal) {
  ScreenshotSession session;
  ASSERT_TRUE(session.started());
  GameState& game = session.game();
  game.mode = kMatchModeVersus;
  game.difficulty = 3;
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    std::memcpy(p.bonus_flags, kBonusFlagsAtStart, sizeof p.bonus_flags);
    p.result = 1;
    p.max_chain = 3 + 4 * k;
    p.stage_time_budget = 5000 - 3000 * k;
    p.bonus_flags[kBonusNothingCleared] = 0;
    p.bonus_flags[kBonusPairsOnly] = static_cast<uint8_t>(k);
    p.bonus_flags[kBonusFlushesOnly] = 0;
    p.bonus_flags[kBonusStraightsOnly] = 0;
    p.bonus_flags[kBonusThreeOrMoreOnly] = static_cast<uint8_t>(1 - k);
    p.bonus_flags[kBonusRowsPast99] = static_cast<uint8_t>(k);
  }
  ClearDrawTarget();
  draw_stage_bonus(game.players[0]);
  draw_stage_bonus(game.players[1]);
  PresentFrame();
  session.keep("stage_bonus.png");

  // Over nothing, left at x 42 and right at x 548: the seconds of the time
  // budget, ten a link of the longest chain, the kept flags' items in the
  // tally's order, the rule and the sum, unmultiplied in a versus match.
  ExpectedScreen expected;
  expect_tally(expected, 42,
               {{"Time", 5000 / 60}, {"Chain", 30}, {"No Miss", 100}, {"No Quick", 50}, {"No Spell", 50},
                {"Low Stacks", 50}, {"No Garbage", 100}, {"3+ of a Kind", 50}, {"No One Pair", 50},
                {"----------------", 0}, {"TOTAL", 83 + 30 + 100 + 50 + 50 + 50 + 100 + 50 + 50}});
  expect_tally(expected, 548,
               {{"Time", 2000 / 60}, {"Chain", 70}, {"No Miss", 100}, {"No Quick", 50}, {"No Spell", 50},
                {"Low Stacks", 50}, {"Rows 99+", 2000}, {"No Garbage", 100}, {"Pairs Only", 100},
                {"No One Pair", 50}, {"----------------", 0},
                {"TOTAL", 33 + 70 + 100 + 50 + 50 + 50 + 2000 + 100 + 100 + 50}});
  EXPECT_TRUE(expected.shown());
}

}  // namespace
