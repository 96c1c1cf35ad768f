/*
 * Checks the stage bonus tally. stage_bonus_items turns a player's flags, chain, time budget and
 * lives, together with the match mode, into (picture, value) lines, a sum, a difficulty multiplier
 * and a total. compute_stage_bonus adds the total times 1000 to a winner's score, and
 * draw_stage_bonus draws the same lines as label and digit images. Every label and digit image
 * gets its own handle, so the headless draw log shows which picture was drawn where. Each test
 * starts from fixture() or make_game() and changes only the fields under test, which is why the
 * expected sums read as 653 plus or minus the changed lines.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "battle/draw/battle_draw.h"
#include "battle/match_reset.h"
#include "battle/player.h"
#include "battle/stage_bonus.h"
#include "platform/platform.h"
#include "support/draw_log.h"
#include "support/test_battle.h"

namespace {

constexpr int32_t kLabelHandle = 30000;  // + bonus picture index of the edition
constexpr int32_t kDigitHandle = 31000;  // + digit

using Lines = std::vector<std::pair<int32_t, int32_t>>;

class StageBonusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
  }
  void TearDown() override {
    game.reset();
    StopPlatform();
  }
  TestBattle& make_game(const Edition& edition = kFullEdition) {
    game = std::make_unique<TestBattle>(edition);
    // Without draw_frame set, draw_stage_bonus draws nothing, as the second half of
    // TallyOfTheFixture shows.
    game->draw_frame = true;
    // The base edition keeps its label and digit sheets 11 image slots lower, at 132 and 133
    // instead of 143 and 144; both editions get the same 31 label handles and 10 digit handles.
    const int32_t shift = edition.full() ? 0 : 11;
    for (int32_t i = 0; i < 31; ++i) game->images[143 - shift][i] = kLabelHandle + i;
    for (int32_t d = 0; d < 10; ++d) game->images[144 - shift][d] = kDigitHandle + d;
    return *game;
  }

  // A Hard story stage 3 won by player 0: hands that were all flushes (so
  // the rows were cleared), a chain of 4, 5000 frames of the budget left,
  // no column at 10, a spell charged to level 1 and more than 14 cards falling.
  Player& fixture() {
    TestBattle& g = make_game();
    g.mode = kMatchModeStory;
    g.stage = 3;
    g.difficulty = 2;
    g.last_stage = false;
    Player& p = g.players[0];
    // Starts from the start-of-stage flags, then clears or sets only the flags that the fixture's
    // lines depend on.
    std::memcpy(p.bonus_flags, kBonusFlagsAtStart, sizeof p.bonus_flags);
    p.bonus_flags[kBonusNothingCleared] = 0;
    p.bonus_flags[kBonusStraightsOnly] = 0;
    p.bonus_flags[kBonusThreeOrMoreOnly] = 0;
    p.bonus_flags[kBonusPairsOnly] = 0;
    p.bonus_flags[kBonusNoColumnAt10] = 0;
    p.bonus_flags[kBonusManyFalling] = 1;
    p.result = 1;
    p.max_chain = 4;
    p.stage_time_budget = 5000;
    p.lives = 2;
    p.score = 10000;
    return p;
  }

  // Reduces the items to (picture, value) pairs in order, up to count, so a whole tally can be
  // compared with one EXPECT_EQ.
  static Lines lines_of(const StageBonusItems& items) {
    Lines out;
    for (int32_t i = 0; i < items.count; ++i) out.emplace_back(items.lines[i].picture, items.lines[i].value);
    return out;
  }
  // Counts only DrawImage entries logged since the last ClearLog.
  int draw_count() const {
    int n = 0;
    for (const headless::LogEntry& e : headless::Log()) n += e.op == "DrawImage";
    return n;
  }

  std::unique_ptr<TestBattle> game;
};

TEST_F(StageBonusTest, FixtureLinesAndTotal) {
  Player& p = fixture();
  const StageBonusItems items = stage_bonus_items(p);
  // Stage 30, time 5000 / 60 = 83 (truncated), chain 40, no life lost 100,
  // no quick spell 50, no charged spell 50, many falling 100, no garbage row
  // 100, flushes only 50, no one pair 50.
  const Lines expected{{1, 30}, {2, 83}, {3, 40}, {21, 100}, {4, 50}, {24, 50}, {7, 100}, {6, 100}, {22, 50}, {10, 50}};
  EXPECT_EQ(lines_of(items), expected);
  // 30 + 83 + 40 + 100 + 50 + 50 + 100 + 100 + 50 + 50 = 653, and Hard multiplies that by 3 to
  // give 1959.
  EXPECT_EQ(items.sum, 653);
  EXPECT_EQ(items.multiplier, 3);
  EXPECT_TRUE(items.shows_multiplier);
  EXPECT_EQ(items.total, 1959);
  compute_stage_bonus(p);
  // The total is paid times 1000: 1959 x 1000 on top of 10000.
  EXPECT_EQ(p.score, 10000 + 1959000);
}

TEST_F(StageBonusTest, TallyOfTheFixture) {
  Player& p = fixture();
  headless::ClearLog();
  draw_stage_bonus(p);
  // The heading, picture 0, sits at (42, 42); each line below it is 30 pixels lower, starting at y
  // 72.
  EXPECT_TRUE(drew(kLabelHandle + 0, 42, 42));
  EXPECT_TRUE(drew(kLabelHandle + 1, 42, 72));
  // Values are right-aligned, with the units digit at x 192 and each higher digit 20 pixels
  // further left, so 30 puts 0 at 192 and 3 at 172.
  EXPECT_TRUE(drew(kDigitHandle + 0, 192, 72));
  EXPECT_TRUE(drew(kDigitHandle + 3, 172, 72));
  EXPECT_TRUE(drew(kLabelHandle + 2, 42, 102));
  EXPECT_TRUE(drew(kDigitHandle + 3, 192, 102));
  EXPECT_TRUE(drew(kDigitHandle + 8, 172, 102));
  // Picture 10 is the tenth line, at 72 + 30 x 9 = 342.
  EXPECT_TRUE(drew(kLabelHandle + 10, 42, 342));
  // Hard x3, the rule, the total 1959.
  EXPECT_TRUE(drew(kLabelHandle + 13, 42, 372));
  EXPECT_TRUE(drew(kLabelHandle + 18, 42, 402));
  EXPECT_TRUE(drew(kLabelHandle + 17, 42, 432));
  // 1959 is drawn right to left: 9 at 192, 5 at 172, 9 at 152 and 1 at 132.
  EXPECT_TRUE(drew(kDigitHandle + 9, 192, 432));
  EXPECT_TRUE(drew(kDigitHandle + 5, 172, 432));
  EXPECT_TRUE(drew(kDigitHandle + 9, 152, 432));
  EXPECT_TRUE(drew(kDigitHandle + 1, 132, 432));
  // Heading, ten lines with 23 digits, three closing lines and 4 digits.
  EXPECT_EQ(draw_count(), 1 + 10 + 23 + 3 + 4);

  // With draw_frame off, the same call draws nothing.
  game->draw_frame = false;
  headless::ClearLog();
  draw_stage_bonus(p);
  EXPECT_EQ(draw_count(), 0);
}

TEST_F(StageBonusTest, AStageWithoutAnyHand) {
  Player& p = fixture();
  std::memcpy(p.bonus_flags, kBonusFlagsAtStart, sizeof p.bonus_flags);
  p.max_chain = 0;
  p.stage_time_budget = 0;
  // With the start flags back, pictures 7 and 22 drop out and picture 5 pays 50. A chain of 0 pays
  // picture 29's 200 and a zero budget gives no time line, so 30 + 200 + 100 + 50 + 50 + 50 + 100
  // + 50 = 630.
  const Lines expected{{1, 30}, {29, 200}, {21, 100}, {4, 50}, {24, 50}, {5, 50}, {6, 100}, {10, 50}};
  EXPECT_EQ(lines_of(stage_bonus_items(p)), expected);
  EXPECT_EQ(stage_bonus_items(p).sum, 630);
}

TEST_F(StageBonusTest, ASingleNonFlushHandLosesTheFlushItem) {
  Player& p = fixture();
  p.bonus_flags[kBonusFlushesOnly] = 0;
  // Only picture 22's 50 goes: 653 - 50.
  EXPECT_EQ(stage_bonus_items(p).sum, 603);
}

TEST_F(StageBonusTest, ChainOfOnePaysMoreThanNineteen) {
  Player& p = fixture();
  p.max_chain = 1;
  // The chain line is third, after stage and time. A chain of 1 is paid as picture 29 with 200,
  // while a chain of 19 pays 10 a link, 190.
  EXPECT_EQ(lines_of(stage_bonus_items(p))[2], (std::pair<int32_t, int32_t>{29, 200}));
  p.max_chain = 19;
  EXPECT_EQ(lines_of(stage_bonus_items(p))[2], (std::pair<int32_t, int32_t>{3, 190}));
}

TEST_F(StageBonusTest, TimeLineIsWholeSecondsOfAPositiveBudget) {
  Player& p = fixture();
  p.stage_time_budget = 59;
  Lines lines = lines_of(stage_bonus_items(p));
  // 59 frames are 0 whole seconds at 60 a second, so no time line is added and the chain line
  // moves up to index 1.
  EXPECT_EQ(lines[1].first, 3);  // no time line
  EXPECT_EQ(stage_bonus_items(p).sum, 653 - 83);
  p.stage_time_budget = 119;
  // 119 / 60 truncates to 1 second, which pays 1.
  EXPECT_EQ(lines_of(stage_bonus_items(p))[1], (std::pair<int32_t, int32_t>{2, 1}));
  p.stage_time_budget = -600;
  // A negative budget gives no time line either.
  EXPECT_EQ(stage_bonus_items(p).sum, 653 - 83);
}

TEST_F(StageBonusTest, StageNineOfTheStoryOnLunatic) {
  Player& p = fixture();
  game->stage = 9;
  game->difficulty = 3;
  const StageBonusItems items = stage_bonus_items(p);
  // Stage 9 of the story on Lunatic pays picture 28 with 6000 in place of picture 1's 30, and
  // Lunatic multiplies by 4.
  EXPECT_EQ(lines_of(items)[0], (std::pair<int32_t, int32_t>{28, 6000}));
  EXPECT_EQ(items.sum, 653 - 30 + 6000);
  EXPECT_EQ(items.total, (653 - 30 + 6000) * 4);
}

TEST_F(StageBonusTest, RareAchievementsAndLivesOnTheLastStage) {
  Player& p = fixture();
  // Every flag from kBonusChargeLevel1 to kBonusUltimate adds picture 25 (50), rows past 99 add
  // picture 30 (2000) after picture 7, and the two rare hands add pictures 8 and 9 (100 each). On
  // the last stage, 2 lives pay picture 19 (2000) as the final line.
  for (int32_t f = kBonusChargeLevel1; f <= kBonusUltimate; ++f) p.bonus_flags[f] = 1;
  p.bonus_flags[kBonusRowsPast99] = 1;
  p.bonus_flags[kBonusRoyalStraightFlush] = 1;
  p.bonus_flags[kBonusFlushFiveOfAKind] = 1;
  game->last_stage = true;
  const StageBonusItems items = stage_bonus_items(p);
  const Lines expected{{1, 30},  {2, 83},  {3, 40},  {21, 100}, {4, 50},  {24, 50},
                       {25, 50}, {7, 100}, {30, 2000}, {6, 100}, {8, 100}, {9, 100},
                       {22, 50}, {10, 50}, {19, 2000}};
  EXPECT_EQ(lines_of(items), expected);
  EXPECT_EQ(items.sum, 653 + 50 + 2000 + 200 + 2000);

  p.lives = 0;  // no lives line then
  EXPECT_EQ(lines_of(stage_bonus_items(p)).back(), (std::pair<int32_t, int32_t>{10, 50}));
}

TEST_F(StageBonusTest, TheAllLevelsItemNeedsEachOfItsFiveFlags) {
  Player& p = fixture();
  // True when the tally holds picture 25 paying 50.
  const auto pays_all_levels = [&p] {
    for (const auto& line : lines_of(stage_bonus_items(p)))
      if (line == std::pair<int32_t, int32_t>{25, 50}) return true;
    return false;
  };
  for (int32_t missing = kBonusChargeLevel1; missing <= kBonusUltimate; ++missing) {
    // Each pass sets every flag of the range except the one under test.
    for (int32_t f = kBonusChargeLevel1; f <= kBonusUltimate; ++f) p.bonus_flags[f] = f == missing ? 0 : 1;
    EXPECT_FALSE(pays_all_levels()) << "flag " << missing << " missing";
  }
  for (int32_t f = kBonusChargeLevel1; f <= kBonusUltimate; ++f) p.bonus_flags[f] = 1;
  EXPECT_TRUE(pays_all_levels());
}

TEST_F(StageBonusTest, OnlyAWinnerAndNotTheStoryOpponent) {
  Player& p = fixture();
  // A result of 2 is not a win, so the score stays the same and no tally is drawn.
  p.result = 2;
  compute_stage_bonus(p);
  EXPECT_EQ(p.score, 10000);
  headless::ClearLog();
  draw_stage_bonus(p);
  EXPECT_EQ(draw_count(), 0);

  Player& cpu = game->players[1];
  std::memcpy(cpu.bonus_flags, kBonusFlagsAtStart, sizeof cpu.bonus_flags);
  cpu.result = 1;
  cpu.score = 500;
  cpu.max_chain = 2;
  // Player 1's win in arcade mode earns nothing, so neither its score nor the draw log changes.
  game->mode = kMatchModeArcade;
  EXPECT_FALSE(earns_stage_bonus(cpu));
  compute_stage_bonus(cpu);
  EXPECT_EQ(cpu.score, 500);
  headless::ClearLog();
  draw_stage_bonus(cpu);
  EXPECT_EQ(draw_count(), 0);
}

TEST_F(StageBonusTest, VersusPaysWhatTheTallyShows) {
  Player& p = fixture();
  game->mode = kMatchModeVersus;
  Player& right = game->players[1];
  std::memcpy(right.bonus_flags, kBonusFlagsAtStart, sizeof right.bonus_flags);
  right.result = 1;
  right.score = 0;
  right.max_chain = 3;
  right.stage_time_budget = 600;
  right.lives = 0;
  const StageBonusItems items = stage_bonus_items(right);
  // Chain 30, time 10, the untouched flags: 100 + 50 + 50 + 50 + 100 + 50.
  EXPECT_EQ(items.sum, 30 + 10 + 400);
  // Versus gives no stage line and a multiplier of 1 that is not shown, so the total stays 440 and
  // the score gains 440000.
  EXPECT_EQ(items.multiplier, 1);
  EXPECT_FALSE(items.shows_multiplier);
  compute_stage_bonus(right);
  EXPECT_EQ(right.score, 440000);
  headless::ClearLog();
  draw_stage_bonus(right);
  // Player 1's tally is drawn 506 pixels to the right of player 0's: heading at x 548, units
  // digits at 698.
  EXPECT_TRUE(drew(kLabelHandle + 0, 548, 42));
  EXPECT_TRUE(drew(kLabelHandle + 17, 548, 72 + 30 * 9));  // 8 items and the rule
  // With no multiplier line the total sits at y 342; 440 is drawn as 0 at 698, 4 at 678 and 4 at
  // 658.
  EXPECT_TRUE(drew(kDigitHandle + 4, 698 - 40, 342));
  (void)p;
}

TEST_F(StageBonusTest, ExtraRunHasNoTimeNorChargedSpellItemButCountsLives) {
  Player& p = fixture();
  game->mode = kMatchModeExtra;
  game->difficulty = 5;
  game->last_stage = true;
  const StageBonusItems items = stage_bonus_items(p);
  // Extra mode drops the stage, time and picture 24 lines but keeps the lives line on the last
  // stage. 40 + 100 + 50 + 100 + 100 + 50 + 50 + 2000 = 2490, and difficulty 5 multiplies by 6.
  const Lines expected{{3, 40}, {21, 100}, {4, 50}, {7, 100}, {6, 100}, {22, 50}, {10, 50}, {19, 2000}};
  EXPECT_EQ(lines_of(items), expected);
  EXPECT_EQ(items.total, 2490 * 6);
  headless::ClearLog();
  draw_stage_bonus(p);
  // Label 16, the multiplier line, comes right after the 8 item lines.
  EXPECT_TRUE(drew(kLabelHandle + 16, 42, 72 + 30 * 8));
}

TEST_F(StageBonusTest, BaseEditionCountsTimeAndSpellEverywhereAndShiftsItsLabels) {
  make_game(kBaseEdition);
  game->mode = kMatchModeArcade;
  game->stage = 2;
  game->difficulty = 3;
  game->last_stage = true;
  Player& right = game->players[1];
  std::memcpy(right.bonus_flags, kBonusFlagsAtStart, sizeof right.bonus_flags);
  right.result = 1;
  right.max_chain = 0;
  right.stage_time_budget = 120;
  right.lives = 1;
  // The opponent of an arcade run earns nothing but its tally is drawn.
  EXPECT_FALSE(earns_stage_bonus(right));
  headless::ClearLog();
  // For the lines shown, the base sheet's labels sit two below the full sheet's (no life lost is
  // 21 there, 19 here), while the Lunatic label 14 is the same on both.
  draw_stage_bonus(right);
  // Stage, time, chain, six flags, lives: 10 lines, then Lunatic x4.
  EXPECT_TRUE(drew(kLabelHandle + 19, 548, 72 + 30 * 3));   // no life lost: 21 on the full sheet
  EXPECT_TRUE(drew(kLabelHandle + 22, 548, 72 + 30 * 5));   // no charged spell: 24 on the full sheet
  EXPECT_TRUE(drew(kLabelHandle + 17, 548, 72 + 30 * 9));   // lives: 19 on the full sheet
  EXPECT_TRUE(drew(kLabelHandle + 14, 548, 72 + 30 * 10));  // Lunatic x4 stays
  EXPECT_TRUE(drew(kLabelHandle + 16, 548, 72 + 30 * 11));  // the rule: 18
  EXPECT_TRUE(drew(kLabelHandle + 15, 548, 72 + 30 * 12));  // the total: 17
}

TEST_F(StageBonusTest, AScoreThatCannotHoldTheBonusStaysAtItsTop) {
  Player& p = fixture();
  // A score 5000 below the top cannot take 1959000 more, so compute_stage_bonus clamps it at
  // INT32_MAX instead of letting it wrap.
  p.score = INT32_MAX - 5000;
  compute_stage_bonus(p);
  EXPECT_EQ(p.score, INT32_MAX);
}

TEST_F(StageBonusTest, AReplayIsScoredInTheModeItWasRecordedIn) {
  Player& p = fixture();
  game->mode = kMatchModeReplayViewer;
  game->replay_playback = true;
  game->recorded_mode = kMatchModeArcade;
  // In the replay viewer, recorded_mode chooses the rules. Arcade gives the story fixture's 1959,
  // while versus drops the stage line and the multiplier, giving 623.
  EXPECT_EQ(stage_bonus_items(p).total, 1959);
  game->recorded_mode = kMatchModeVersus;
  EXPECT_EQ(stage_bonus_items(p).total, 653 - 30);
}

}  // namespace
