/*
 * Exercises the visual effect ring of a TestBattle. alloc_visual_effect hands out records at
 * effect_write and wraps at the ring's end, and start_visual_effect allocates and initialises a
 * record of a given kind for a given side. update_visual_effect advances one record by one update.
 * update_and_draw_visual_effects updates the records from effect_oldest up to effect_write, moves
 * effect_oldest past records that are already dead and, on drawn frames, draws them layer by
 * layer. Effects act on the game as they run: sparks change pending_rows, orbs pay gauge_points,
 * snatches shift the queue and beams land falling cards. The headless backend logs draws and sound
 * starts, and RandomDrawCount shows how many random numbers a start used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/assets.h"
#include "battle/card.h"
#include "battle/hand.h"
#include "battle/player.h"
#include "battle/scoring.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "support/test_battle.h"

namespace {

class VisualEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
    // A fixed seed keeps random start values, such as orb variants and leaf burst speeds, the same
    // on every run.
    SeedRandom(77);
    // Resets the records and links them to this game before any test allocates. With draw_frame
    // off, passes skip drawing unless a test turns it on.
    clear_visual_effects(game);
    game.draw_frame = false;
  }
  void TearDown() override {
    StopPlatform();
  }
  VisualEffect& start(int32_t kind, int32_t side, int32_t a, int32_t b) {
    return start_visual_effect(game, kind, side, a, b);
  }
  // Updates until the record dies; the number of updates it took.
  int32_t run_until_dead(VisualEffect& e, int32_t limit = 1000) {
    for (int32_t n = 1; n <= limit; ++n) {
      update_visual_effect(e);
      if (!e.active) return n;
    }
    return -1;
  }
  // A queue snatch of side 0, flying from the controlled card of player
  // `from`; the head of player 0's queue holds a 5 of suit 2.
  VisualEffect& snatch_from(int32_t from) {
    Player& p = game.players[0];
    p.queue[1].suit = p.queue[1].shown_suit = 2;
    p.queue[1].number = p.queue[1].shown_number = 5;
    VisualEffect& snatch = alloc_visual_effect(game);
    // The variant is set after the reset and before init_visual_effect, which uses it to pick the
    // player whose controlled card is the start point.
    reset_visual_effect(snatch);
    snatch.variant = from;
    init_visual_effect(kEffectQueueSnatch, 0, snatch, 0, 0);
    return snatch;
  }
  std::vector<headless::LogEntry> draws() const {
    std::vector<headless::LogEntry> out;
    for (const auto& entry : headless::Log())
      if (entry.op.rfind("Draw", 0) == 0) out.push_back(entry);
    return out;
  }

  TestBattle game{kFullEdition};
};

TEST_F(VisualEffectTest, AllocationWrapsAt512) {
  game.effect_write = 510;
  // Records come out in write order. After 511 the index wraps to 0 and effect_write ends at 1,
  // while allocation leaves effect_oldest where it was.
  EXPECT_EQ(&alloc_visual_effect(game), &game.effects[510]);
  EXPECT_EQ(&alloc_visual_effect(game), &game.effects[511]);
  EXPECT_EQ(&alloc_visual_effect(game), &game.effects[0]);
  EXPECT_EQ(game.effect_write, 1);
  EXPECT_EQ(game.effect_oldest, 0);
}

TEST_F(VisualEffectTest, ResetZeroesTheRecordAndLinksTheGame) {
  VisualEffect& e = game.effects[599];
  e.kind = 30;
  e.x = 12;
  e.active = true;
  clear_visual_effects(game);
  // Index 599 lies beyond the 512 records that allocation cycles through, yet clear_visual_effects
  // resets it too.
  EXPECT_EQ(e.game, &game);
  EXPECT_EQ(e.kind, 0);
  EXPECT_EQ(e.x, 0);
  EXPECT_FALSE(e.active);
}

TEST_F(VisualEffectTest, OldestMovesOnlyPastDeadRecordsAtTheFront) {
  game.effect_write = game.effect_oldest = 510;
  alloc_visual_effect(game);                 // 510: never started
  start(kEffectRowFlash, 0, 0, 0);           // 511: lives 32 updates
  alloc_visual_effect(game);                 // 0: never started
  start(kEffectTopBurst, 1, 0, 0);           // 1: lives 16 updates
  EXPECT_EQ(game.effect_write, 2);
  // Record 510 was never started and is dead, so one pass moves effect_oldest to the live 511 and
  // stops there; the burst at 1 is still updated behind it.
  update_and_draw_visual_effects(game);
  EXPECT_EQ(game.effect_oldest, 511);
  EXPECT_EQ(game.effects[1].age, 1);
  for (int32_t n = 2; n <= 33; ++n) update_and_draw_visual_effects(game);
  // The row flash dies on its 33rd update, but the pass that kills it leaves effect_oldest
  // pointing at it.
  EXPECT_FALSE(game.effects[511].active);
  EXPECT_EQ(game.effect_oldest, 511);
  update_and_draw_visual_effects(game);
  // The next pass finds 511, 0 and 1 all dead, the burst's 16 updates being long over, and moves
  // effect_oldest up to effect_write.
  EXPECT_EQ(game.effect_oldest, 2);
}

TEST_F(VisualEffectTest, AFullLapEmptiesTheRing) {
  for (int32_t i = 0; i < kEffectRingSize; ++i) start(kEffectRowFlash, 0, 0, 0);
  // 512 starts bring effect_write all the way round to effect_oldest at 0, so the ring reads as
  // empty and the pass ages none of the records.
  EXPECT_EQ(game.effect_write, 0);
  update_and_draw_visual_effects(game);
  EXPECT_EQ(game.effects[0].age, 0);
  EXPECT_EQ(game.effects[511].age, 0);
}

TEST_F(VisualEffectTest, SparkCancelsOneOfItsSendersPendingRows) {
  game.players[0].pending_rows = 2;
  // A spark whose own side has pending rows starts homing. Its first update cancels one of those
  // rows instead of flying to the other side, then it turns into a fade with its age reset to 0.
  VisualEffect& spark = start(kEffectAttackSpark, 0, 2, 0);
  EXPECT_TRUE(spark.homing);
  update_visual_effect(spark);
  EXPECT_EQ(game.players[0].pending_rows, 1);
  EXPECT_EQ(game.players[1].pending_rows, 0);
  EXPECT_FALSE(spark.homing);
  EXPECT_EQ(spark.age, 0);
  // It fades on the spot and dies after 61 more updates.
  EXPECT_EQ(run_until_dead(spark), 61);
  // The fade never moves: x stays where the spark started, and neither side's pending_rows changes
  // again.
  EXPECT_EQ(spark.x, 138);
  EXPECT_EQ(game.players[0].pending_rows, 1);
  EXPECT_EQ(game.players[1].pending_rows, 0);
}

TEST_F(VisualEffectTest, SparkDeliversOneAttackUnitOnArrival) {
  VisualEffect& spark = start(kEffectAttackSpark, 0, 2, 0);
  spark.variant = 0;  // straight up: 204 pixels out, then on to (462, 168)
  // The first 144 updates leave the spark on the target row but 4 pixels short of x 462. Update
  // 145 reaches the target, ends the spark and adds a pending row to the other side, player 1.
  for (int32_t n = 1; n < 145; ++n) update_visual_effect(spark);
  EXPECT_TRUE(spark.active);
  EXPECT_EQ(spark.y, 168);
  EXPECT_EQ(spark.x, 458);
  EXPECT_EQ(game.players[1].pending_rows, 0);
  update_visual_effect(spark);
  EXPECT_FALSE(spark.active);
  EXPECT_EQ(spark.x, 462);
  EXPECT_EQ(game.players[1].pending_rows, 1);
  EXPECT_EQ(game.players[0].pending_rows, 0);
}

TEST_F(VisualEffectTest, OrbPausesThenPaysItsPointsToItsSide) {
  game.players[1].gauge_points = 250;
  VisualEffect& orb = start(kEffectGaugeOrb10000, 1, 2, 0);
  // A 10000 orb of side 1 started with a = 2 begins at (638, 517) and does not home.
  EXPECT_EQ(orb.x, 638);
  EXPECT_EQ(orb.y, 517);
  EXPECT_FALSE(orb.homing);
  orb.variant = 270;  // straight left
  // 59 updates, ages 1 to 59, cover the same 204 pixels as a spark's outward leg.
  for (int32_t n = 0; n < 59; ++n) update_visual_effect(orb);
  EXPECT_EQ(orb.x, 638 - 204);
  EXPECT_EQ(orb.y, 517);
  // Ages 60 to 69 give a step of (age - 60) / 10 = 0, so the orb hangs still. Age 70 steps 1 pixel
  // on each axis toward side 1's gauge at (462, 523).
  for (int32_t n = 60; n < 70; ++n) {
    update_visual_effect(orb);
    EXPECT_EQ(orb.x, 434);
    EXPECT_EQ(orb.y, 517);
  }
  update_visual_effect(orb);
  EXPECT_EQ(orb.x, 435);
  EXPECT_EQ(orb.y, 518);
  run_until_dead(orb);
  EXPECT_EQ(orb.x, 462);
  EXPECT_EQ(orb.y, 523);
  // On arrival the orb pays its 10000 to its own side: 250 + 10000.
  EXPECT_EQ(game.players[1].gauge_points, 10250);
  EXPECT_EQ(game.players[0].gauge_points, 0);
}

TEST_F(VisualEffectTest, AnOrbAlreadyOnTheGaugeArrivesAtItsFirstApproachUpdate) {
  // Age 60 is the first update of the approach: with a step of 0 an orb that
  // already sits on its target takes it and pays.
  VisualEffect& orb = start(kEffectGaugeOrb100, 0, 0, 0);
  orb.x = 337;
  orb.y = 523;
  orb.age = 59;
  update_visual_effect(orb);
  EXPECT_FALSE(orb.active);
  EXPECT_EQ(game.players[0].gauge_points, 100);
}

// A straight in row 1 sends 2000 gauge points as one 1000 orb, the hand's
// first, of variant 0, and ten 100 orbs of random variants, all from (138,
// 475). Only the orb of variant 0 chimes, once, on the update it arrives:
// straight up by 6 x 9 + (5 + 4 + 3 + 2 + 1) x 10 = 204 pixels to y 271 in
// its first 59 updates, then toward (337, 523) by steps of (age - 60) / 10.
// The 252 pixels down take 10 x (1 + 2 + 3 + 4 + 5 + 6) = 210 by update 129,
// 7 a step for updates 130 to 134 and the last 7 at 135; the 199 across are
// covered by update 128.
TEST_F(VisualEffectTest, AHandsOrbsChimeOnceAsItsFirstOrbReachesTheGauge) {
  constexpr int kChimingOrbArrives = 135;
  constexpr int kOrbSound = 900 + kSoundOrbArrives;
  game.number_sounds(900);
  Player& player = game.players[0];
  pay_out_hand(player, 1, HandClass{kStraight, 0});
  ASSERT_EQ(game.effects[1].kind, kEffectGaugeOrb1000);
  ASSERT_EQ(game.effects[1].variant, 0);
  headless::ClearLog();
  // Runs until the ring is empty, with effect_oldest equal to effect_write, and stops after 1000
  // updates at most.
  for (int update = 1; update <= 1000 && game.effect_oldest != game.effect_write; ++update) {
    update_and_draw_visual_effects(game);
    // The count is cumulative since ClearLog, so it must be 0 before update 135 and stay at 1 from
    // then on, whenever the ten 100 orbs arrive.
    ASSERT_EQ(sound_calls("StartSound", kOrbSound), update < kChimingOrbArrives ? 0 : 1) << "update " << update;
  }
  EXPECT_EQ(game.effect_oldest, game.effect_write);
  // All eleven orbs have paid: 1000 + 10 x 100.
  EXPECT_EQ(player.gauge_points, 2000);
}

TEST_F(VisualEffectTest, FlashesAgeTwiceAsFast) {
  // From a fresh start, a row flash dies after 33 updates, a column flash after 65 and a kind 0
  // record after 61.
  EXPECT_EQ(run_until_dead(start(kEffectRowFlash, 0, 0, 3)), 33);
  EXPECT_EQ(run_until_dead(start(kEffectColumnFlash, 1, 2, 0)), 65);
  EXPECT_EQ(run_until_dead(start(0, 0, 1, 0)), 61);
}

TEST_F(VisualEffectTest, EachTimedKindDiesOnceItsAgePassesItsLifetime) {
  // Updates from age 0 until the record dies: its lifetime + 1.
  const int32_t cases[][2] = {
      {0, 61},   {16, 61},  {kEffectCardBurst, 17}, {kEffectTopBurst, 17}, {kEffectSideBeamA, 52},
      {kEffectSideBeamB, 46}, {kEffectColumnBeam, 151}, {kEffectThrownArc, 193}, {kEffectThrownStraight, 133},
      {kEffectCutInLeft, 61}, {kEffectCutInRight, 61}, {kEffectFaceAnimation, 131}, {kEffectSweepImage, 101},
      {kEffectMessageSequence, 56}, {kEffectLeafBurst, 65}, {kEffectFrostBurst, 65}, {kEffectBonusBanner, 181},
  };
  // Every kind is started on side 0 with a and b both 0.
  for (const auto& c : cases) EXPECT_EQ(run_until_dead(start(c[0], 0, 0, 0)), c[1]) << "kind " << c[0];
}

TEST_F(VisualEffectTest, BannersRiseOnePixelPerUpdateForAWhile) {
  // Hand banners rise while younger than 15, the bonus banner while younger
  // than 45.
  VisualEffect& hand = start(3, 1, 0, 2);
  EXPECT_EQ(hand.y, 412);
  for (int32_t n = 0; n < 14; ++n) update_visual_effect(hand);
  // 14 updates take the hand banner from 412 to 398; the 15th, at age 15, no longer moves it.
  EXPECT_EQ(hand.y, 398);
  update_visual_effect(hand);
  EXPECT_EQ(hand.y, 398);
  VisualEffect& bonus = start(kEffectBonusBanner, 0, 5000, 0);
  for (int32_t n = 0; n < 44; ++n) update_visual_effect(bonus);
  // The bonus banner starts at y 267 and rises 44 pixels in 44 updates, then stops.
  EXPECT_EQ(bonus.y, 267 - 44);
  update_visual_effect(bonus);
  EXPECT_EQ(bonus.y, 267 - 44);
}

TEST_F(VisualEffectTest, BurstsSoundOnTheirFirstUpdateOnly) {
  game.number_sounds(900);
  for (const int32_t kind : {kEffectCardBurst, kEffectTopBurst}) {
    headless::ClearLog();
    VisualEffect& burst = start(kind, 0, 0, 0);
    update_visual_effect(burst);
    // number_sounds(900) numbers the sound handles from 900, so 900 + kSoundBurst is the burst
    // sound; only the first update starts it.
    EXPECT_EQ(sound_calls("StartSound", 900 + kSoundBurst), 1) << kind;
    run_until_dead(burst);
    EXPECT_EQ(sound_calls("StartSound", 900 + kSoundBurst), 1) << kind;
  }
}

TEST_F(VisualEffectTest, DelayedBurstIsDrawnOnlyFromAgeZeroAndOnDrawnFrames) {
  VisualEffect& burst = start(kEffectCardBurst, 0, 2, 3);
  // A card burst started with b = 3 begins at age -7, at (82, 335).
  EXPECT_EQ(burst.age, -7);
  EXPECT_EQ(burst.x, 82);
  EXPECT_EQ(burst.y, 335);
  game.draw_frame = true;
  headless::ClearLog();
  for (int32_t n = 0; n < 6; ++n) update_and_draw_visual_effects(game);
  // Six passes take it to age -1 and draw nothing. The seventh reaches age 0 and draws one
  // stretched image, 128 wide, from x 82.
  EXPECT_TRUE(draws().empty());
  update_and_draw_visual_effects(game);
  ASSERT_EQ(draws().size(), 1u);
  EXPECT_EQ(draws()[0].op, "DrawImageStretched");
  EXPECT_EQ(draws()[0].x, 82);
  EXPECT_EQ(draws()[0].a, 82 + 128);
  game.draw_frame = false;
  headless::ClearLog();
  update_and_draw_visual_effects(game);
  EXPECT_TRUE(draws().empty());
  // With draw_frame off it still ages, to 1, but draws nothing.
  EXPECT_EQ(burst.age, 1);
  // Dies once its age passes 16, drawn or not.
  EXPECT_EQ(run_until_dead(burst), 16);
}

TEST_F(VisualEffectTest, LayersDrawInOrderZeroOneTwo) {
  start(0, 0, 1, 0);                    // banner, layer 2
  start(kEffectAttackSpark, 1, 0, 0);   // layer 1
  start(kEffectCardBurst, 0, 0, 0);     // layer 0
  game.draw_frame = true;
  headless::ClearLog();
  update_and_draw_visual_effects(game);
  const auto d = draws();
  ASSERT_EQ(d.size(), 3u);
  // Started in the order banner, spark, burst, they are drawn by layer: the 128-wide burst first,
  // then the 16-wide spark, then the banner image at x 42.
  EXPECT_EQ(d[0].a - d[0].x, 128);
  EXPECT_EQ(d[1].a - d[1].x, 16);
  EXPECT_EQ(d[2].op, "DrawImage");
  EXPECT_EQ(d[2].x, 42);
}

TEST_F(VisualEffectTest, BannerShowsTheChainWithoutLeadingZeros) {
  start(13, 1, 12, 2);
  game.draw_frame = true;
  headless::ClearLog();
  update_and_draw_visual_effects(game);
  const auto d = draws();
  // Two banner images and two digits for 12: no leading zeros are drawn, and the digits sit 35
  // pixels below the banner's top.
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].x, 542);
  EXPECT_EQ(d[0].y, 411);  // 496 - 84, risen one pixel
  EXPECT_EQ(d[1].y, 431);
  // The digits 1 and 2 are 16 pixels apart, starting 120 pixels right of the banner.
  EXPECT_EQ(d[2].x, 542 + 120);
  EXPECT_EQ(d[3].x, 542 + 136);
  EXPECT_EQ(d[3].y, 411 + 35);
}

TEST_F(VisualEffectTest, SnatchStartingOnTheQueueHeadArrivesAtOnce) {
  Player& p = game.players[0];
  p.queue[2].suit = p.queue[2].shown_suit = 3;
  p.queue[2].number = p.queue[2].shown_number = 9;
  VisualEffect& snatch = snatch_from(0);
  // (353, 84) is the head's own spot, so the first update arrives and the queue moves up, with
  // queue[1] now holding the 9 that was in queue[2].
  snatch.x = 353;
  snatch.y = 84;
  update_visual_effect(snatch);
  EXPECT_FALSE(snatch.active);
  EXPECT_EQ(p.queue[0].suit, 0);
  EXPECT_EQ(p.queue[1].suit, 3);
  EXPECT_EQ(p.queue[1].number, 9);
  // Arrival starts a top burst at (278, 28), written at index 1 after the snatch at 0.
  const VisualEffect& top = game.effects[1];
  EXPECT_EQ(game.effect_write, 2);
  EXPECT_EQ(top.kind, kEffectTopBurst);
  EXPECT_TRUE(top.active);
  EXPECT_EQ(top.x, 278);
  EXPECT_EQ(top.y, 28);
}

TEST_F(VisualEffectTest, SnatchStartsAtTheControlledCardAndHomesIn) {
  game.players[1].controlled_cell[0] = 2;
  game.players[1].controlled_cell[1] = 11;
  VisualEffect& snatch = snatch_from(1);
  EXPECT_EQ(snatch.x, 632);
  EXPECT_EQ(snatch.y, 42);
  // dx 279, dy -42: the first step moves 279/321 and -42/321 of one pixel.
  update_visual_effect(snatch);
  EXPECT_EQ(snatch.x, 632);
  EXPECT_EQ(snatch.y, 42);
  update_visual_effect(snatch);
  EXPECT_EQ(snatch.x, 631);
  EXPECT_EQ(snatch.y, 42);
  // After the first steps, the snatch still reaches the head within the 1000-update limit.
  EXPECT_GT(run_until_dead(snatch), 0);
}

TEST_F(VisualEffectTest, SnatchTakesTheHeadOnlyOnceCloserThanItsAge) {
  // Two pixels right of the head: at age 1 it moves one and is one away,
  // which is not closer than 1; at age 2 it overshoots and snaps.
  const Player& p = game.players[0];
  VisualEffect& snatch = snatch_from(0);
  snatch.x = 355;
  snatch.y = 84;
  update_visual_effect(snatch);
  EXPECT_TRUE(snatch.active);
  EXPECT_EQ(snatch.x, 354);
  EXPECT_EQ(p.queue[1].number, 5);
  update_visual_effect(snatch);
  EXPECT_FALSE(snatch.active);
  EXPECT_EQ(snatch.x, 353);
  EXPECT_EQ(p.queue[0].number, 0);
}

TEST_F(VisualEffectTest, ThrownSpriteAtTheCentreKeepsItsVelocity) {
  VisualEffect& e = start(kEffectThrownStraight, 0, 400, 300);
  // (400, 300) is the centre, so at age 100 the distance to it is 0. The start velocity (-8, 6) is
  // kept, and x does not change on that update.
  e.age = 99;
  update_visual_effect(e);
  EXPECT_EQ(e.vx, -8);
  EXPECT_EQ(e.vy, 6);
  EXPECT_EQ(e.x, 400);
  update_visual_effect(e);
  // The next update moves by that velocity: 400 - 8 and 300 + 6.
  EXPECT_EQ(e.x, 392);
  EXPECT_EQ(e.y, 306);
}

TEST_F(VisualEffectTest, ThrownArcRisesTurnsAtTwelveAndAimsAwayAt160) {
  game.number_sounds(900);
  headless::ClearLog();
  VisualEffect& e = start(kEffectThrownArc, 0, 500, 100);
  // Falling faster by 2 each update: after 11 updates 11 x 10 to the left
  // and 0 + 2 + ... + 20 down.
  for (int32_t n = 0; n < 11; ++n) update_visual_effect(e);
  EXPECT_EQ(e.x, 390);
  EXPECT_EQ(e.y, 210);
  EXPECT_EQ(e.vy, 22);
  // The choose sound does not start before age 12.
  EXPECT_EQ(sound_calls("StartSound", 900 + kSoundChoose), 0);
  update_visual_effect(e);  // age 12: the last step down, then thrown back up
  EXPECT_EQ(e.x, 380);
  EXPECT_EQ(e.y, 232);
  EXPECT_EQ(e.vy, -24);
  EXPECT_EQ(sound_calls("StartSound", 900 + kSoundChoose), 1);
  update_visual_effect(e);
  EXPECT_EQ(e.x, 370);
  EXPECT_EQ(e.y, 208);
  EXPECT_EQ(e.vy, -22);
  // It falls off the bottom edge and stands still once y reaches 600.
  while (e.age < 159) update_visual_effect(e);
  EXPECT_EQ(e.x, 20);
  EXPECT_EQ(e.y, 628);
  update_visual_effect(e);  // age 160: dx -380, dy 328, r 501
  EXPECT_EQ(e.x, 20);
  EXPECT_EQ(e.y, 628);
  // The new velocity is 20 pixels along the line away from the centre (400, 300), truncated: -380
  // x 20 / 501 = -15 and 328 x 20 / 501 = 13.
  EXPECT_EQ(e.vx, -15);
  EXPECT_EQ(e.vy, 13);
  update_visual_effect(e);
  EXPECT_EQ(e.x, 5);
  EXPECT_EQ(e.y, 641);
}

TEST_F(VisualEffectTest, ThrownSpriteAimsAwayFromTheCentre) {
  VisualEffect& e = start(kEffectThrownStraight, 0, 430, 260);
  e.age = 99;
  update_visual_effect(e);
  // dx 30, dy -40, r 50.
  EXPECT_EQ(e.vx, 12);
  EXPECT_EQ(e.vy, -16);
}

TEST_F(VisualEffectTest, SparkStreamLaunchesOneSparkEveryFiveUpdates) {
  const uint64_t draws_before = RandomDrawCount();
  VisualEffect& stream = start(kEffectSparkStream, 1, 2, 0);
  update_visual_effect(stream);
  // Index 0 holds the stream, so its first spark goes to index 1.
  EXPECT_EQ(game.effect_write, 2);  // the first spark leaves at age 1
  // The stream dies on its 9th update after launching a second spark at age 6; the two sparks
  // account for 2 random draws.
  EXPECT_EQ(run_until_dead(stream), 9);
  EXPECT_EQ(game.effect_write, 3);
  EXPECT_EQ(RandomDrawCount() - draws_before, 2u);
  const VisualEffect& spark = game.effects[2];
  EXPECT_EQ(spark.kind, kEffectAttackSpark);
  EXPECT_EQ(spark.side, 1);
  // A stream of side 1 started with a = 2 launches its sparks from (470, 517), homing.
  EXPECT_EQ(spark.x, 470);
  EXPECT_EQ(spark.y, 517);
  EXPECT_TRUE(spark.homing);
}

TEST_F(VisualEffectTest, StartValuesThatDrawRandomNumbers) {
  const uint64_t before = RandomDrawCount();
  const VisualEffect& leaf = start(kEffectLeafBurst, 1, 0, 0);
  // A leaf burst takes 3 random draws; the sweep and the arc take 2 between them, and the column
  // beam and row flash take none.
  EXPECT_EQ(RandomDrawCount() - before, 3u);
  EXPECT_EQ(leaf.x, 672);
  EXPECT_EQ(leaf.y, 300);
  EXPECT_GE(leaf.vx, 50);
  EXPECT_LE(leaf.vx, 150);
  start(kEffectSweepImage, 0, 3, 0);
  start(kEffectThrownArc, 0, 500, 0);
  EXPECT_EQ(RandomDrawCount() - before, 5u);
  start(kEffectColumnBeam, 0, 3, 0);
  start(kEffectRowFlash, 0, 0, 4);
  EXPECT_EQ(RandomDrawCount() - before, 5u);
}

TEST_F(VisualEffectTest, ColumnBeamDropsTheColumnsFallingCardsIntoTheField) {
  Player& p = game.players[0];
  p.field[3][0].suit = 1;
  p.field[3][1].suit = 2;
  p.cell_y_offsets[3][1] = 7;
  p.falling_count = 2;
  p.falling[0].column = 1;
  p.falling[0].row = 9;
  p.falling[0].suit = 4;
  p.falling[1].column = 3;
  p.falling[1].row = 0;
  p.falling[1].suit = p.falling[1].shown_suit = 3;
  p.falling[1].number = p.falling[1].shown_number = 12;
  VisualEffect& beam = start(kEffectColumnBeam, 0, 3, 0);
  // Updates at ages 1 to 90 leave the falling cards alone. At age 91 the card in column 3 lands in
  // the lowest empty cell, row 2, above the cards in rows 0 and 1, and leaves the falling list,
  // which keeps the column 1 card at index 0.
  for (int32_t n = 0; n < 90; ++n) update_visual_effect(beam);
  EXPECT_EQ(p.falling_count, 2);
  update_visual_effect(beam);
  EXPECT_EQ(p.falling_count, 1);
  EXPECT_EQ(p.falling[0].column, 1);
  const Card& landed = p.field[3][2];
  EXPECT_EQ(landed.suit, 3);
  EXPECT_EQ(landed.number, 12);
  EXPECT_EQ(landed.row, 2);
  // The landed card's fall_offset is the 7 taken from cell_y_offsets of the cell below it.
  EXPECT_EQ(landed.fall_offset, 7);
  EXPECT_EQ(landed.state, kCardInField);
  EXPECT_TRUE(p.card_landed);
  // Age 120 drives no more.
  while (beam.age < 119) update_visual_effect(beam);
  p.falling_count = 2;
  p.falling[1] = p.falling[0];
  p.falling[1].column = 3;
  update_visual_effect(beam);
  // From age 120 a falling card in column 3 is left alone; the beam then dies 31 updates later,
  // matching its 151 in the lifetime table.
  EXPECT_EQ(p.falling_count, 2);
  EXPECT_EQ(run_until_dead(beam), 31);
}

TEST_F(VisualEffectTest, ColumnBeamPutsACardOverAFullColumnIntoTheTopRow) {
  Player& p = game.players[0];
  for (int32_t r = 0; r < kFieldRows; ++r) {
    p.field[2][r].suit = p.field[2][r].shown_suit = 1;
    p.field[2][r].number = p.field[2][r].shown_number = r + 1;
  }
  p.falling_count = 1;
  p.falling[0].column = 2;
  p.falling[0].row = 10;
  p.falling[0].suit = p.falling[0].shown_suit = 4;
  p.falling[0].number = p.falling[0].shown_number = 13;
  VisualEffect& beam = start(kEffectColumnBeam, 0, 2, 0);
  // At age 90, the next update is the first one that drops cards.
  beam.age = 90;
  update_visual_effect(beam);
  EXPECT_EQ(p.falling_count, 0);
  // Rows 0 to 10 keep their cards, and the falling 13 is written into row 11, the top row, with
  // its row set to 11.
  EXPECT_EQ(p.field[2][10].number, 11);
  EXPECT_EQ(p.field[2][11].suit, 4);
  EXPECT_EQ(p.field[2][11].number, 13);
  EXPECT_EQ(p.field[2][11].row, 11);
}

}  // namespace
