/*
 * Drives update_player_frame, the per-update step for one player in a match, and checks its
 * effects. These include rising garbage rows and their delay, the opponent's speed level following
 * its pressure, extra lives, spawn-cursor steering and card spawns, stun, chain stock, danger
 * flags, the hit point cap, the life gauge rule and the boss side. MatchFixture provides the game
 * with p0 and p1, sounds() counts played sound ids and ring_count counts queued effects. One
 * player's update also reaches the other player: updating p0 moves p1's speed level and p0's
 * pressure, which is why several tests update one player and inspect the other.
 */
#include <gtest/gtest.h>

#include "battle/attacks.h"
#include "battle/card.h"
#include "battle/fall_speed.h"
#include "battle/field.h"
#include "battle/player_update.h"
#include "battle/visual_effect.h"
#include "test_attack_support.h"

namespace {

using attack_test::MatchFixture;

// Sound ids counted through sounds(): a spawn-cursor step, the handover of control to a falling
// card, and the column warning.
constexpr int kSoundMoveCursor = 0;
constexpr int kSoundControl = 1;
constexpr int kSoundColumnWarning = 9;

// Same as the fixture's add_falling, except that the card takes the player's fall_period and so
// steps down at that player's pace. The `::` qualifier reaches the global helper that this method
// shadows.
class PlayerUpdateTest : public MatchFixture {
 protected:
  // A falling card that moves down at the player's own pace.
  Card& add_falling(Player& player, int column, int row) {
    Card& card = ::add_falling(player, column, row);
    card.fall_period = player.fall_period;
    return card;
  }
};

// Worked numbers: 25 pending gives a batch of 25 / 10 + 1 = 3 and leaves 22 pending. The stacked
// cards move up three rows, so the card that was in row 0, numbered 1, is now in row 3. The empty
// columns end up three rows high.
TEST_F(PlayerUpdateTest, LandingWithTwentyFivePendingRaisesThreeRows) {
  Player& me = p0();
  fill_column(me, 0, 12);
  me.pending_rows = 25;
  me.rise_delay = 0;
  me.card_landed = true;
  me.field_settled = true;
  update_player_frame(me);
  EXPECT_EQ(me.rise_batch, 3);
  EXPECT_EQ(me.pending_rows, 22);
  // Set to 20 after the rise, then counted down once in the same update.
  EXPECT_EQ(me.rise_delay, 19);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(me.field[0][r].suit, kSuitGarbage) << "row " << r;
  for (int r = 3; r < 12; ++r) EXPECT_EQ(me.field[0][r].number, r - 2) << "row " << r;
  for (int c = 1; c < 5; ++c) EXPECT_EQ(column_height(me, c), 3);
}

struct RiseBatchCase {
  int pending;
  int batch;  // pending / 10 + 1 raise attempts
};

// Worked numbers: 9 pending gives 1, 10 gives 2, 19 gives 2 and 20 gives 3. The field is emptied
// first, so each raise attempt adds one row to every column and the column height equals the
// batch.
TEST_F(PlayerUpdateTest, LandingRaisesOneRowMoreForEveryTenPending) {
  const RiseBatchCase cases[] = {{9, 1}, {10, 2}, {19, 2}, {20, 3}};
  Player& me = p0();
  for (const RiseBatchCase& c : cases) {
    // Clearing the field keeps the previous case's rows from counting toward this case's heights.
    for (int col = 0; col < kFieldColumns; ++col)
      for (int r = 0; r < kFieldRows; ++r) me.field[col][r] = Card{};
    me.pending_rows = c.pending;
    me.rise_delay = 0;
    me.card_landed = true;
    me.field_settled = true;
    update_player_frame(me);
    EXPECT_EQ(me.rise_batch, c.batch) << c.pending << " pending";
    EXPECT_EQ(me.pending_rows, c.pending - c.batch) << c.pending << " pending";
    for (int col = 0; col < kFieldColumns; ++col) EXPECT_EQ(column_height(me, col), c.batch) << c.pending;
  }
}

struct RiseDelayCase {
  const char* what;
  int pending;
  int stun;
  int delay_after;
  int delay_before = 10;
};

// card_landed is false, so no rows rise and only the countdown is observed. A stun of 5 holds the
// delay at 10. A stun of 1 hits 0 first, so the delay moves to 9. With no rows pending the delay
// holds. A delay of 1 goes to 0, and a delay of 0 stays at 0.
TEST_F(PlayerUpdateTest, RiseDelayCountsDownOnlyForAPlayerWithRowsWaitingAndNoStun) {
  const RiseDelayCase cases[] = {
      {"stunned", 1, 5, 10},
      {"the stun's last update", 1, 1, 9},  // lowered to 0 before the delay is looked at
      {"no row waiting", 0, 0, 10},
      {"the last frame of the delay", 1, 0, 0, 1},
      {"never below 0", 1, 0, 0, 0},
  };
  Player& me = p0();
  for (const RiseDelayCase& c : cases) {
    me.pending_rows = c.pending;
    me.rise_delay = c.delay_before;
    me.stun_frames = c.stun;
    me.card_landed = false;
    update_player_frame(me);
    EXPECT_EQ(me.rise_delay, c.delay_after) << c.what;
  }
}

// A delay of 4 blocks the rise even after a landing. The batch is still computed as 5 / 10 + 1 =
// 1, nothing is raised, the pending count is kept and the delay counts down to 3.
TEST_F(PlayerUpdateTest, RiseDelayHoldsRowsBackAndCountsDown) {
  Player& me = p0();
  me.pending_rows = 5;
  me.rise_delay = 4;
  me.card_landed = true;
  me.field_settled = true;
  update_player_frame(me);
  EXPECT_EQ(me.pending_rows, 5);
  EXPECT_EQ(me.rise_batch, 1);
  EXPECT_EQ(me.rise_delay, 3);
  EXPECT_EQ(me.field[0][0].suit, 0);
}

// Worked numbers: 250000 passes 100000 (level 0 to 1) and 200000 (1 to 2) but not 300000, so the
// level climbs one step per update and stops at 2. On the way down, 50000 is below 200000 and then
// below 100000, so the level drops to 0. Level 2 gives fall_period 52 and level 0 gives 84.
TEST_F(PlayerUpdateTest, OpponentSpeedLevelFollowsItsPressureOneStepPerUpdate) {
  p1().pressure = 250000;
  const int expected_up[] = {1, 2, 2};
  for (const int level : expected_up) {
    update_player_frame(p0());
    EXPECT_EQ(p1().speed_level, level);
  }
  EXPECT_EQ(p1().fall_period, 52);
  EXPECT_EQ(p1().spawn_gap, 6);
  p1().pressure = 50000;
  const int expected_down[] = {1, 0, 0};
  for (const int level : expected_down) {
    update_player_frame(p0());
    EXPECT_EQ(p1().speed_level, level);
  }
  EXPECT_EQ(p1().fall_period, 84);
}

struct SpeedThresholdCase {
  int level;
  int pressure;
  int level_after;
};

TEST_F(PlayerUpdateTest, OpponentSpeedLevelMovesOnlyOnceItsPressurePassesAThreshold) {
  // Up when above (level + 1) x 100000, down when below level x 100000, never
  // below level 0; past the table's last level the steps go on.
  const SpeedThresholdCase cases[] = {
      {0, 100000, 0},    {0, 100001, 1},     {2, 300000, 2},     {2, 300001, 3},   {2, 200000, 2},
      {2, 199999, 1},    {0, -1, 0},         {13, 1400001, 14},  {14, 1400000, 14}, {14, 1399999, 13},
  };
  for (const SpeedThresholdCase& c : cases) {
    // apply_fall_speed_level sets fall_period and the other values derived from the starting
    // level, so each case starts from a consistent state. Example: at level 2, 199999 is below
    // 200000 and drops to 1, while 200000 stays at 2.
    p1().speed_level = c.level;
    apply_fall_speed_level(p1());
    p1().pressure = c.pressure;
    update_player_frame(p0());
    EXPECT_EQ(p1().speed_level, c.level_after) << "level " << c.level << ", pressure " << c.pressure;
  }
}

// A stun on p0 also holds back the speed-level step for p1.
TEST_F(PlayerUpdateTest, SpeedLevelWaitsWhileThePlayerIsStunned) {
  p1().pressure = 250000;
  p0().stun_frames = 2;
  update_player_frame(p0());
  EXPECT_EQ(p1().speed_level, 0);
}

// The update adds one point, so 1999999 becomes 2000000 and crosses the two-million mark once: one
// life and one sound. The second update crosses nothing new.
TEST_F(PlayerUpdateTest, ExtraLifeAtTwoMillionPoints) {
  Player& me = p0();
  me.lives = 2;
  me.score = 1999999;
  me.extend_score = 1999999;
  update_player_frame(me);
  EXPECT_EQ(me.score, 2000000);
  EXPECT_EQ(me.lives, 3);
  EXPECT_EQ(me.extend_score, 2000000);
  EXPECT_EQ(sounds(kSoundExtend), 1);
  update_player_frame(me);
  EXPECT_EQ(me.lives, 3);
  EXPECT_EQ(sounds(kSoundExtend), 1);
}

// At nine lives no life is added, but the extend sound still plays once.
TEST_F(PlayerUpdateTest, ExtraLivesStopAtNine) {
  p0().lives = 9;
  p0().score = 3999999;
  p0().extend_score = 3999999;
  update_player_frame(p0());
  EXPECT_EQ(p0().lives, 9);
  EXPECT_EQ(sounds(kSoundExtend), 1);
}

struct ExtendCase {
  int lives_before;
  int lives_after;
};

// 5999999 plus the update's one point is 6000000, which passes 2, 4 and 6 million: 2 lives become
// 5, and 7 would become 10 but stops at 9. ClearLog resets the sound count for each case.
TEST_F(PlayerUpdateTest, PassingSeveralStepsOfTwoMillionAtOnceEarnsALifeForEach) {
  // A big hand between two updates: 1,999,999 to 6,000,000 passes three
  // steps, capped at nine lives; one sound either way.
  const ExtendCase cases[] = {{2, 5}, {7, 9}};
  for (const ExtendCase& c : cases) {
    headless::ClearLog();
    p0().lives = c.lives_before;
    p0().extend_score = 1999999;
    p0().score = 5999999;
    update_player_frame(p0());
    EXPECT_EQ(p0().lives, c.lives_after) << c.lives_before << " lives";
    EXPECT_EQ(sounds(kSoundExtend), 1) << c.lives_before << " lives";
  }
}

// extend_score still advances in a versus match, so the mark is used up, but no life or sound is
// given.
TEST_F(PlayerUpdateTest, NoExtraLifeInAVersusMatch) {
  game->mode = kMatchModeVersus;
  p0().lives = 2;
  p0().score = 1999999;
  p0().extend_score = 1999999;
  update_player_frame(p0());
  EXPECT_EQ(p0().lives, 2);
  EXPECT_EQ(p0().extend_score, 2000000);
  EXPECT_EQ(sounds(kSoundExtend), 0);
}

// A replay earns the extra lives its stage earned when it was played: the
// mode the stage was recorded in decides, not the replay menu's mode.
TEST_F(PlayerUpdateTest, PlaybackEarnsExtraLivesByTheModeTheStageWasRecordedIn) {
  struct Case {
    const char* what;
    int32_t mode;
    bool playback;
    int32_t recorded_mode;
    int expected_lives;
  };
  // During playback, recorded_mode decides, and a recorded versus match earns nothing. With
  // kModeNotRecorded the menu mode decides instead: a chain earns the life and the viewer does
  // not. Live play ignores recorded_mode entirely.
  const Case cases[] = {
      {"story stage in the viewer", kMatchModeReplayViewer, true, kMatchModeStory, 3},
      {"arcade stage in a chain", kMatchModeReplayChain, true, kMatchModeArcade, 3},
      {"Extra stage in a chain", kMatchModeReplayChain, true, kMatchModeExtra, 3},
      {"versus match in a chain", kMatchModeReplayChain, true, kMatchModeVersus, 2},
      {"versus match in the viewer", kMatchModeReplayViewer, true, kMatchModeVersus, 2},
      {"older run file in a chain", kMatchModeReplayChain, true, kModeNotRecorded, 3},
      {"older versus file in the viewer", kMatchModeReplayViewer, true, kModeNotRecorded, 2},
      {"live story stage after a versus replay", kMatchModeStory, false, kMatchModeVersus, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game->mode = c.mode;
    game->replay_playback = c.playback;
    game->recorded_mode = c.recorded_mode;
    p0().lives = 2;
    p0().score = 1999999;
    p0().extend_score = 1999999;
    update_player_frame(p0());
    EXPECT_EQ(p0().lives, c.expected_lives);
    EXPECT_EQ(p0().extend_score, 2000000);
  }
}

// Without life_gauge_rule, the right-hand player's lives are set to 0 on each update. The
// left-hand player keeps its lives either way.
TEST_F(PlayerUpdateTest, RightHandPlayerHasNoLivesInAnOrdinaryMatch) {
  p0().lives = 3;
  p1().lives = 3;
  update_player_frame(p0());
  update_player_frame(p1());
  EXPECT_EQ(p0().lives, 3);
  EXPECT_EQ(p1().lives, 0);
  p1().lives = 3;
  p1().life_gauge_rule = true;
  update_player_frame(p1());
  EXPECT_EQ(p1().lives, 3);
}

// After each step repeat_timer is 5, and the next five updates lower it to 4, 3, 2, 1 and 0. The
// sixth lowers it to -1 and steps again, which gives steps at updates 0, 6 and 12 and three cursor
// sounds. falling_count staying 1 shows that no card spawned meanwhile.
TEST_F(PlayerUpdateTest, HeldLeftSteersTheSpawnColumnEverySixUpdates) {
  Player& me = p0();
  me.queue[1].spawn_column = 4;
  me.cursor_ready = true;
  add_falling(me, 0, 10);
  me.input_bits = kInputLeft;
  int column_after[13];
  for (int& column : column_after) {
    update_player_frame(me);
    column = me.queue[1].spawn_column;
  }
  EXPECT_EQ(column_after[0], 3);
  EXPECT_EQ(column_after[5], 3);
  EXPECT_EQ(column_after[6], 2);
  EXPECT_EQ(column_after[11], 2);
  EXPECT_EQ(column_after[12], 1);
  EXPECT_EQ(sounds(kSoundMoveCursor), 3);
  EXPECT_EQ(me.falling_count, 1);
}

// Cards fill columns 0 to 4 in rows 10, 9 and 8. Spawning is disabled so the count stays at the
// placed number: 14 leaves the flag clear and 15 sets it.
TEST_F(PlayerUpdateTest, FifteenFallingCardsEarnTheirBonusFlag) {
  Player& me = p0();
  for (const int count : {14, 15}) {
    me.falling_count = 0;
    for (int i = 0; i < count; ++i) add_falling(me, i % 5, 10 - i / 5);
    me.spawning_enabled = false;
    me.bonus_flags[7] = 0;
    update_player_frame(me);
    EXPECT_EQ(me.bonus_flags[7], count == 15 ? 1 : 0) << count;
  }
}

// Columns run 0..4. A step blocked at the edge still rearms repeat_timer to 5, the same as a step
// that moves.
TEST_F(PlayerUpdateTest, SpawnColumnStopsAtTheEdgesOfTheField) {
  struct {
    uint8_t bits;
    int from;
    int to;
  } const cases[] = {
      {kInputLeft, 1, 0}, {kInputLeft, 0, 0}, {kInputRight, 3, 4}, {kInputRight, 4, 4},
  };
  Player& me = p0();
  for (const auto& c : cases) {
    me.falling_count = 0;
    add_falling(me, 0, 10);
    me.cursor_ready = true;
    me.repeat_timer = 0;  // the update lowers it to -1 before the cursor looks
    me.input_bits = c.bits;
    me.queue[1].spawn_column = c.from;
    update_player_frame(me);
    EXPECT_EQ(me.queue[1].spawn_column, c.to) << int(c.bits) << " from " << c.from;
    EXPECT_EQ(me.repeat_timer, 5);
  }
}

// The card in row 10 is the higher one, so it becomes controlled. The cursor stops being ready,
// repeat_timer is set to 10 and the control sound plays once.
TEST_F(PlayerUpdateTest, DownHandsControlToTheHighestFallingCard) {
  Player& me = p0();
  me.cursor_ready = true;
  add_falling(me, 1, 8);
  add_falling(me, 3, 10);
  me.input_bits = kInputDown;
  update_player_frame(me);
  EXPECT_FALSE(me.cursor_ready);
  EXPECT_FALSE(me.falling[0].controlled);
  EXPECT_TRUE(me.falling[1].controlled);
  EXPECT_EQ(me.repeat_timer, 10);
  EXPECT_EQ(sounds(kSoundControl), 1);
}

// Decide spawns a card in row 11 and sets decide_repeat_timer to 10. falling_count of 1 shows that
// the timed spawn does not add a second card in the same update.
TEST_F(PlayerUpdateTest, DecideSpawnsAtOnceAndTheTimedSpawnDoesNotFollow) {
  Player& me = p0();
  me.cursor_ready = true;
  me.input_bits = kInputDecide;
  update_player_frame(me);
  EXPECT_EQ(me.falling_count, 1);
  EXPECT_EQ(me.decide_repeat_timer, 10);
  EXPECT_EQ(me.falling[0].row, 11);
  // Held on, with the cursor ready each time, Decide spawns again once the
  // timer has counted 9, 8, ..., 0: on the tenth update after.
  for (int u = 1; u <= 10; ++u) {
    me.cursor_ready = true;
    update_player_frame(me);
    EXPECT_EQ(me.falling_count, u < 10 ? 1 : 2) << "update " << u;
  }
}

struct TimedSpawnCase {
  int speed_level;  // level 0: spawn gap 6; level 14: gap 2
  int rows[2];      // of the falling cards, lowest first; -1: no card
  bool spawns;
};

// Worked numbers: at level 0 the gap is 6, so the limit is 5. Row 5 blocks and row 4 spawns, and
// with cards in rows 1 and 9 the higher one blocks. At level 14 the gap is 2 and the limit is 9:
// row 9 blocks and row 8 spawns. An empty field always spawns here.
TEST_F(PlayerUpdateTest, TimedSpawnWaitsUntilTheHighestCardIsBelowTheSpawnGap) {
  // A new card falls once the highest falling card is below row 11 - gap.
  const TimedSpawnCase cases[] = {
      {0, {-1, -1}, true}, {0, {5, -1}, false}, {0, {4, -1}, true}, {0, {1, 9}, false},
      {14, {9, -1}, false}, {14, {8, -1}, true},
  };
  Player& me = p0();
  for (const TimedSpawnCase& c : cases) {
    me.falling_count = 0;
    // With cursor_ready false, neither Decide nor the cursor can spawn, so only the timed spawn is
    // measured.
    me.cursor_ready = false;
    me.speed_level = c.speed_level;
    apply_fall_speed_level(me);
    for (const int row : c.rows) {
      if (row < 0) continue;
      // Columns 0 and 2 keep the two cards apart.
      add_falling(me, 2 * me.falling_count, row).fall_timer = me.fall_period;  // no step down this update
    }
    const int before = me.falling_count;
    update_player_frame(me);
    EXPECT_EQ(me.falling_count, before + (c.spawns ? 1 : 0))
        << "level " << c.speed_level << ", rows " << c.rows[0] << " " << c.rows[1];
  }
}

// The stun counts down from 3 to 2. The score still gains 1 and the pressure still gains 50, but
// the stage time budget, the chain stock, spawning and the danger flags are left untouched even
// with a ten-high column.
TEST_F(PlayerUpdateTest, StunnedUpdateTicksScoreAndPressureButSpawnsNothing) {
  Player& me = p0();
  fill_column(me, 0, 10);
  me.field_settled = true;
  me.stun_frames = 3;
  me.chain_stock = 2;
  me.chain_timer = 1;
  const int budget = me.stage_time_budget;
  const int score = me.score;
  const int pressure = me.pressure;
  update_player_frame(me);
  EXPECT_EQ(me.stun_frames, 2);
  EXPECT_EQ(me.score, score + 1);
  EXPECT_EQ(me.pressure, pressure + 50);
  EXPECT_EQ(me.stage_time_budget, budget);
  EXPECT_EQ(me.chain_stock, 2);
  EXPECT_EQ(me.falling_count, 0);
  EXPECT_FALSE(me.danger_10);
}

// A chain_timer of 1 runs out, which takes one from the stock and restarts the timer at 100.
// chain_kept freezes both values.
TEST_F(PlayerUpdateTest, ChainStockRunsDownUnlessKept) {
  Player& me = p0();
  me.chain_stock = 2;
  me.chain_timer = 1;
  update_player_frame(me);
  EXPECT_EQ(me.chain_stock, 1);
  EXPECT_EQ(me.chain_timer, 100);
  me.chain_kept = true;
  me.chain_timer = 1;
  update_player_frame(me);
  EXPECT_EQ(me.chain_stock, 1);
  EXPECT_EQ(me.chain_timer, 1);
  // With no stock left the timer stands still.
  me.chain_kept = false;
  me.chain_stock = 0;
  update_player_frame(me);
  EXPECT_EQ(me.chain_stock, 0);
  EXPECT_EQ(me.chain_timer, 1);
}

// Height 10 sets both flags, clears bonus_flags[10] and sounds the warning once. At height 8
// danger_10 stays set because it was already set, even though a fresh height of 8 only sets
// danger_8. At height 7 both flags clear, and the warning is not repeated.
TEST_F(PlayerUpdateTest, DangerFlagsRiseAtTenAndEightAndFallBelowEight) {
  Player& me = p0();
  fill_column(me, 4, 10);
  me.field_settled = true;
  me.bonus_flags[10] = 1;
  update_player_frame(me);
  EXPECT_TRUE(me.danger_10);
  EXPECT_TRUE(me.danger_8);
  EXPECT_EQ(me.bonus_flags[10], 0);
  EXPECT_EQ(sounds(kSoundColumnWarning), 1);
  // Between 8 and 10 both stay set.
  me.field[4][9] = Card{};
  me.field[4][8] = Card{};
  update_player_frame(me);
  EXPECT_TRUE(me.danger_10);
  EXPECT_TRUE(me.danger_8);
  me.field[4][7] = Card{};
  update_player_frame(me);
  EXPECT_FALSE(me.danger_10);
  EXPECT_FALSE(me.danger_8);
  EXPECT_EQ(sounds(kSoundColumnWarning), 1);
}

TEST_F(PlayerUpdateTest, DangerFlagsByTheTallestColumn) {
  // heights: 7 neither flag, 8 and 9 only the lower one, 10 both; a stun
  // still running after its count-down leaves them alone
  struct {
    int height;
    bool danger_8;
    bool danger_10;
    int stun = 0;
  } const cases[] = {{7, false, false}, {8, true, false}, {9, true, false}, {10, true, true}, {10, false, false, 2}};
  Player& me = p0();
  for (const auto& c : cases) {
    for (int r = 0; r < kFieldRows; ++r) me.field[3][r] = Card{};
    fill_column(me, 3, c.height);
    // Both flags start clear in each case, so the results show what each height sets from nothing.
    me.danger_8 = false;
    me.danger_10 = false;
    me.field_settled = true;
    me.stun_frames = c.stun;
    update_player_frame(me);
    EXPECT_EQ(me.danger_8, c.danger_8) << c.height;
    EXPECT_EQ(me.danger_10, c.danger_10) << c.height;
  }
}

// Each update cuts hp down to hp_max and leaves any lower value as it is.
TEST_F(PlayerUpdateTest, HitPointsAboveTheirMaximumAreCutToIt) {
  struct {
    int hp, hp_after;
  } const cases[] = {{1001, 1000}, {1000, 1000}, {999, 999}};
  Player& me = p0();
  for (const auto& c : cases) {
    me.hp_max = 1000;
    me.hp = c.hp;
    update_player_frame(me);
    EXPECT_EQ(me.hp, c.hp_after) << c.hp;
  }
}

// Spawning is off so the lone card stays the only one. The cursor turns ready only when that card
// is not controlled.
TEST_F(PlayerUpdateTest, TheCursorIsReadyOnceNoFallingCardIsControlled) {
  struct {
    bool card_controlled;
    bool ready_after;
  } const cases[] = {{false, true}, {true, false}};
  Player& me = p0();
  for (const auto& c : cases) {
    me.falling_count = 0;
    add_falling(me, 2, 10).controlled = c.card_controlled;
    me.spawning_enabled = false;
    me.cursor_ready = false;
    update_player_frame(me);
    EXPECT_EQ(me.cursor_ready, c.ready_after) << c.card_controlled;
  }
}

// Time goes from 7259 to 7260, a multiple of 60, so the loss applies: 2 points per level behind.
// Behind by 3 costs 6 (494) and behind by 1 costs 2 (498). Level or ahead costs nothing.
TEST_F(PlayerUpdateTest, LifeGaugeLossByLevelsBehind) {
  struct {
    int mine;
    int theirs;
    int hp_after;  // from 500
  } const cases[] = {{1, 4, 494}, {3, 4, 498}, {4, 4, 500}, {6, 4, 500}};
  Player& me = p0();
  me.life_gauge_rule = true;
  for (const auto& c : cases) {
    me.hp = 500;
    me.gauge_level = c.mine;
    p1().gauge_level = c.theirs;
    me.time = 7259;
    update_player_frame(me);
    EXPECT_EQ(me.hp, c.hp_after) << c.mine << " against " << c.theirs;
  }
}

// 7259 is not a multiple of 60, so the first update costs nothing. The second update reaches 7260
// and takes 2 × (4 - 1) = 6.
TEST_F(PlayerUpdateTest, LifeGaugeRuleCostsTheLowerGaugeTwoPointsPerLevelEachSecond) {
  Player& me = p0();
  me.life_gauge_rule = true;
  me.hp = 500;
  me.gauge_level = 1;
  p1().gauge_level = 4;
  me.time = 7258;
  update_player_frame(me);
  EXPECT_EQ(me.hp, 500);
  update_player_frame(me);
  EXPECT_EQ(me.time, 7260);
  EXPECT_EQ(me.hp, 500 - 2 * 3);
}

// ---- The boss side ---------------------------------------------------------

class BossUpdateTest : public PlayerUpdateTest {
 protected:
  // Extra mode with boss_rule on both sides gives the boss path of the update.
  void SetUp() override {
    PlayerUpdateTest::SetUp();
    game->mode = kMatchModeExtra;
    for (Player* q : {&p0(), &p1()}) q->boss_rule = true;
  }
};

// At time 8400 the boss loses 3 hp, and its lives, score and falling cards stay unchanged. The
// challenger gains 450 pressure and loses 10 gauge points. Exactly one spark is queued from side
// 1, homing, on layer 1, with a variant in 1..359.
TEST_F(BossUpdateTest, BossDrainsItsHitPointsSendsSparksAndPresses) {
  Player& boss = p1();
  boss.time = 8399;
  boss.hp = 1000;
  boss.lives = 5;
  p0().gauge_level = 2;
  p0().gauge_points = 1000;
  boss.gauge_drain = true;
  const int challenger_pressure = p0().pressure;
  const int boss_score = boss.score;
  update_player_frame(boss);
  EXPECT_EQ(boss.time, 8400);
  EXPECT_EQ(boss.lives, 5);
  EXPECT_EQ(boss.hp, 1000 - 3);
  EXPECT_EQ(boss.score, boss_score);
  EXPECT_EQ(boss.falling_count, 0);
  EXPECT_EQ(p0().pressure, challenger_pressure + 450);
  EXPECT_EQ(p0().gauge_points, 990);
  ASSERT_EQ(ring_count(kEffectAttackSpark), 1);
  const VisualEffect& spark = game->effects[0];
  EXPECT_EQ(spark.side, 1);
  EXPECT_EQ(spark.x, 638);
  EXPECT_EQ(spark.y, 265);
  EXPECT_EQ(spark.layer, 1);
  EXPECT_TRUE(spark.homing);
  EXPECT_GE(spark.variant, 1);
  EXPECT_LE(spark.variant, 359);
}

// Reaching 13200 queues one spark, and reaching 14400 queues two more, for three in all.
TEST_F(BossUpdateTest, SparksComeTwoAtATimeFromTheSecondMinute) {
  p1().time = 13199;
  update_player_frame(p1());
  EXPECT_EQ(ring_count(kEffectAttackSpark), 1);
  p1().time = 14399;
  update_player_frame(p1());
  EXPECT_EQ(ring_count(kEffectAttackSpark), 3);
}

// On the update where the stun reaches 0 the card timer is not counted. The next update counts it
// from 100 to 99. A timer of 60000 is left as it is.
TEST_F(BossUpdateTest, ARunningCardTimerWaitsOutTheStun) {
  Player& boss = p1();
  boss.boss_card_active = true;
  boss.boss_card_timer = 100;
  boss.stun_frames = 1;
  boss.hp = 400;
  boss.time = 7259;  // the next update is a multiple of 60: no drain during a card
  update_player_frame(boss);
  EXPECT_EQ(boss.stun_frames, 0);
  EXPECT_EQ(boss.boss_card_timer, 100);
  EXPECT_EQ(boss.hp, 400);
  update_player_frame(boss);
  EXPECT_EQ(boss.boss_card_timer, 99);
  boss.boss_card_timer = 60000;
  update_player_frame(boss);
  EXPECT_EQ(boss.boss_card_timer, 60000);
}

}  // namespace
