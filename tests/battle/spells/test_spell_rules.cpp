/*
 * Tests the spell kinds that change match rules rather than cards. Each test adds a cast entry
 * with add_cast_entry to the player whose list should hold it. It then advances the entry with
 * update_spell_effect, step_to_age or run_out, or walks a whole list with step_spell_effects. It
 * checks player flags, gauges, chain state, timers and the effect ring. An update returning false
 * marks expiry, when a spell undoes what it set and some kinds clear the other player's
 * own_spell_running. The held-flag test is driven by a table of member pointers.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "../test_attack_support.h"
#include "test_spell_support.h"
#include "battle/card.h"
#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_families.h"
#include "battle/spells/spell_slot.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"

namespace {

using attack_test::MatchFixture;
using spell_test::add_cast_entry;
using spell_test::step_to_age;

class RuleSpellTest : public MatchFixture {
 protected:
  // Reads the slot just behind effect_write, which is the most recently written effect. It only
  // means something after a write.
  const VisualEffect& newest_effect() const { return game->effects[game->effect_write - 1]; }
};

// A flag a running effect keeps set every frame, and where it lives.
struct HeldFlag {
  int32_t kind;
  // A member pointer lets one loop check many different bool flags on either player.
  bool Player::*flag;
  // on_owner and on_opponent say where each frame must find the flag set. The owner is the player
  // whose list holds the entry.
  bool on_owner;
  bool on_opponent;
  // When true, expiry clears the other player's own_spell_running.
  bool last_spell_off;
};

// Kind 66 appears twice, so both of its flags are checked.
constexpr HeldFlag kHeldFlags[] = {
    {10, &Player::double_gauge_gain, true, false, false},
    {15, &Player::fast_fall_all, true, false, false},
    {25, &Player::chain_frozen, true, false, false},
    {38, &Player::chain_kept, true, false, false},
    {56, &Player::falling_frozen, true, false, false},
    {57, &Player::falling_held, true, false, false},
    {59, &Player::gauge_drain, false, true, true},
    {61, &Player::spawn_from_opponent_queue, true, true, false},
    {62, &Player::attack_from_rows, true, true, false},
    {66, &Player::auto_drop, true, false, true},
    {66, &Player::fast_fall_all, true, false, true},
    {75, &Player::vanishing_spawns, true, false, true},
    {18, &Player::double_attack, false, true, false},
};

TEST_F(RuleSpellTest, HeldFlagsAreRewrittenEveryFrameAndGoAtExpiry) {
  for (const HeldFlag& h : kHeldFlags) {
    SCOPED_TRACE(h.kind);
    // Emptying the list means each row starts with its own entry at the front.
    p0().effect_count = 0;
    p0().*h.flag = false;
    p1().*h.flag = false;
    // Preset to true, so the check at expiry shows whether the kind turns it off.
    p1().own_spell_running = true;
    // Four frames give three steps that return true and an expiring fourth.
    SpellSlot& e = add_cast_entry(p0(), h.kind, 4);
    const uint64_t draws = RandomDrawCount();

    for (int step = 0; step < 3; ++step) {
      ASSERT_TRUE(update_spell_effect(e));
      EXPECT_EQ(p0().*h.flag, h.on_owner);
      EXPECT_EQ(p1().*h.flag, h.on_opponent);
      p0().*h.flag = false;  // whatever else cleared it, the next frame sets it again
      p1().*h.flag = false;
    }
    // The flags are restored before expiry, so the check can see that expiry clears them.
    p0().*h.flag = h.on_owner;
    p1().*h.flag = h.on_opponent;
    EXPECT_FALSE(update_spell_effect(e));
    EXPECT_FALSE(p0().*h.flag);
    EXPECT_FALSE(p1().*h.flag);
    EXPECT_EQ(p1().own_spell_running, !h.last_spell_off);
    EXPECT_EQ(RandomDrawCount(), draws);
  }
}

// Kind 8 does nothing at age 0. At age 1 it ends the chain and turns on chain_attack_bonus, and it
// never ends a chain again.
TEST_F(RuleSpellTest, ChainBonusEndsTheRunningChainOnItsSecondStepOnly) {
  Player& caster = p0();
  caster.chain = 14;
  caster.chain_stock = 6;
  caster.chain_timer = 250;
  SpellSlot& e = add_cast_entry(caster, 8, 1500);

  ASSERT_TRUE(update_spell_effect(e));  // age 0
  EXPECT_EQ(caster.chain, 14);
  EXPECT_FALSE(caster.chain_attack_bonus);

  ASSERT_TRUE(update_spell_effect(e));  // age 1
  EXPECT_EQ(caster.chain, 0);
  EXPECT_EQ(caster.chain_stock, 0);
  EXPECT_EQ(caster.chain_timer, 0);
  EXPECT_TRUE(caster.chain_attack_bonus);

  // The next chain builds up under the bonus.
  caster.chain = 3;
  caster.chain_stock = 2;
  step_to_age(e, 700);
  EXPECT_EQ(caster.chain, 3);
  EXPECT_EQ(caster.chain_stock, 2);
  EXPECT_TRUE(caster.chain_attack_bonus);
}

// Kind 9 sets counter_sparks at age 1 only. Five frames give four updates that return true and a
// fifth that expires and clears the flag.
TEST_F(RuleSpellTest, CounterSparksAreSwitchedOnOnceAndOffWithTheLastSpell) {
  Player& victim = p1();
  SpellSlot& e = add_cast_entry(victim, 9, 5);
  p0().own_spell_running = true;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_FALSE(victim.counter_sparks);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_TRUE(victim.counter_sparks);
  victim.counter_sparks = false;
  ASSERT_TRUE(update_spell_effect(e));  // age 2: not written again
  EXPECT_FALSE(victim.counter_sparks);
  victim.counter_sparks = true;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_FALSE(victim.counter_sparks);
  EXPECT_FALSE(p0().own_spell_running);
}

// Kind 13 sits on the victim but empties the caster's gauge at every step. It zeroes rows_cleared
// at age 1 only. At expiry it launches one spark stream at the caster.
TEST_F(RuleSpellTest, StoredAttackEmptiesTheCasterGaugeAndLaunchesRowsTimesMinutes) {
  Player& victim = p1();
  Player& caster = p0();
  caster.rows_cleared = 9;
  caster.gauge_level = 4;
  caster.gauge_points = 2100;
  SpellSlot& e = add_cast_entry(victim, 13, 40);

  ASSERT_TRUE(update_spell_effect(e));  // age 0: gauge goes, the count stays
  EXPECT_EQ(caster.gauge_level, 0);
  EXPECT_EQ(caster.gauge_points, 0);
  EXPECT_EQ(caster.rows_cleared, 9);
  ASSERT_TRUE(update_spell_effect(e));  // age 1: the count starts afresh
  EXPECT_EQ(caster.rows_cleared, 0);

  caster.rows_cleared = 7;  // cleared while the spell runs
  caster.gauge_points = 1800;
  caster.gauge_level = 2;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(caster.gauge_points, 0);
  EXPECT_EQ(caster.gauge_level, 0);
  EXPECT_EQ(caster.rows_cleared, 7);

  caster.time = 3 * 7200 + 7199;
  e.frames_left = 1;
  const int32_t before = game->effect_write;
  EXPECT_FALSE(update_spell_effect(e));
  ASSERT_EQ(game->effect_write, before + 1);
  const VisualEffect& stream = newest_effect();
  EXPECT_EQ(stream.kind, kEffectSparkStream);
  EXPECT_EQ(stream.side, caster.side);
  // x is time / 7200 times rows_cleared: 3 * 7200 + 7199 still gives 3, and 3 * 7 = 21.
  EXPECT_EQ(stream.x, 3 * 7);
}

// Each step of kind 18 zeroes the victim's rise_delay and takes 4 off chain_timer, so five steps
// bring 100 down to 80.
TEST_F(RuleSpellTest, DoubledAttackKeepsRowsComingAndHurriesTheChain) {
  Player& victim = p1();
  victim.rise_delay = 300;
  victim.chain_timer = 100;
  SpellSlot& e = add_cast_entry(victim, 18, 900);
  for (int step = 1; step <= 5; ++step) {
    ASSERT_TRUE(update_spell_effect(e));
    EXPECT_EQ(victim.rise_delay, 0);
    EXPECT_EQ(victim.chain_timer, 100 - 4 * step);
    victim.rise_delay = 20;
  }
  EXPECT_TRUE(p0().double_attack);
  EXPECT_FALSE(victim.double_attack);
}

// Kind 19 sets auto_drop at age 0. At age 1 it freezes the match for 130 and adds a face
// animation. Sweeps come at ages 2, 102 and so on, each with one draw.
TEST_F(RuleSpellTest, SweepingDropFreezesTheMatchAgainAndSweepsEveryHundredFrames) {
  Player& victim = p1();
  Player& caster = p0();
  SpellSlot& e = add_cast_entry(victim, 19, 1000);

  const uint64_t draws0 = RandomDrawCount();
  ASSERT_TRUE(update_spell_effect(e));  // age 0
  EXPECT_TRUE(victim.auto_drop);
  EXPECT_EQ(game->cut_in_freeze, 0);
  EXPECT_EQ(game->effect_write, 0);

  ASSERT_TRUE(update_spell_effect(e));  // age 1
  EXPECT_EQ(game->cut_in_freeze, 130);
  ASSERT_EQ(game->effect_write, 1);
  EXPECT_EQ(game->effects[0].kind, kEffectFaceAnimation);
  EXPECT_EQ(game->effects[0].side, caster.side);
  EXPECT_EQ(RandomDrawCount(), draws0);

  ASSERT_TRUE(update_spell_effect(e));  // age 2: first sweep, one draw
  ASSERT_EQ(game->effect_write, 2);
  EXPECT_EQ(game->effects[1].kind, kEffectSweepImage);
  EXPECT_EQ(game->effects[1].side, caster.side);
  // The sweep's x is its count plus victim.side, so 0 here and 1 at the next sweep.
  EXPECT_EQ(game->effects[1].x, 0 + victim.side);
  EXPECT_EQ(RandomDrawCount(), draws0 + 1);

  step_to_age(e, 101);
  EXPECT_EQ(game->effect_write, 2);
  step_to_age(e, 102);
  ASSERT_EQ(game->effect_write, 3);
  EXPECT_EQ(game->effects[2].x, 1 + victim.side);
  EXPECT_EQ(RandomDrawCount(), draws0 + 2);
  EXPECT_EQ(game->cut_in_freeze, 130);  // set once; the match scene counts it down

  p0().own_spell_running = true;
  e.frames_left = 1;
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_FALSE(victim.auto_drop);
  EXPECT_FALSE(p0().own_spell_running);
}

// A merged cast adds frames, but the next update cuts frames_left so that the age plus frames_left
// is at most 1800. At age 501 that leaves 1800 - 501 = 1299.
TEST_F(RuleSpellTest, DuelStacksOnlyUpToEighteenHundredFramesInAll) {
  Player& victim = p1();
  SpellSlot& e = add_cast_entry(victim, 40, 1800);
  step_to_age(e, 500);
  EXPECT_EQ(e.frames_left, 1299);
  e.frames_left += 1800;  // a second cast merges into the entry
  e.stacks += 1;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.age, 501);
  EXPECT_EQ(e.frames_left, 1800 - 501);
  const int32_t steps = spell_test::run_out(e);
  EXPECT_EQ(e.age, 1800);
  // From age 501, run_out takes 1298 steps and ends at age 1800.
  EXPECT_EQ(steps, 1800 - 502);
}

TEST_F(RuleSpellTest, DuelUncappedWhileSingle) {
  SpellSlot& e = add_cast_entry(p1(), 40, 1800);
  EXPECT_EQ(spell_test::run_out(e), 1799);
}

// At age 1 kind 42 zeroes the frames_left of every other entry in both players' lists and sets its
// own to 59. A gauge of level 5 or more drops five levels and keeps the same share of points.
TEST_F(RuleSpellTest, DispelEndsEveryEntryOfBothListsAndLingersFiftyNineSteps) {
  Player& victim = p1();
  Player& caster = p0();
  victim.gauge_level = 7;
  victim.gauge_points = 3600;  // 4500 to leave level 7: 80 per cent
  SpellSlot& before = add_cast_entry(victim, 25, 500);
  SpellSlot& dispel = add_cast_entry(victim, 42, 120);
  SpellSlot& after = add_cast_entry(victim, 10, 500);
  SpellSlot& theirs = add_cast_entry(caster, 38, 500);
  victim.chain_frozen = true;
  caster.chain_kept = true;

  ASSERT_TRUE(update_spell_effect(dispel));  // age 0: nothing yet
  EXPECT_EQ(before.frames_left, 500);
  ASSERT_TRUE(update_spell_effect(dispel));  // age 1
  EXPECT_EQ(victim.gauge_level, 2);
  // This is 4 * 3600 * 500 / 4500 = 1600.
  EXPECT_EQ(victim.gauge_points, (2 + 2) * 3600 * 500 / ((7 + 2) * 500));
  EXPECT_EQ(before.frames_left, 0);
  EXPECT_EQ(after.frames_left, 0);
  EXPECT_EQ(theirs.frames_left, 0);
  EXPECT_EQ(dispel.frames_left, 59);

  // Each of the others expires, with its expiry action, at its next step.
  EXPECT_FALSE(update_spell_effect(before));
  EXPECT_FALSE(victim.chain_frozen);
  EXPECT_FALSE(update_spell_effect(theirs));
  EXPECT_FALSE(caster.chain_kept);

  // From 59, run_out makes 58 more steps and ends at age 60.
  EXPECT_EQ(spell_test::run_out(dispel), 58);
  EXPECT_EQ(dispel.age, 60);
}

// Cast again while it lingers, the dispel lives on to age 121 and strikes
// again there, and only there.
TEST_F(RuleSpellTest, DispelCastAgainWhileItLingersStrikesAgainAtAge121) {
  Player& victim = p1();
  SpellSlot& dispel = add_cast_entry(victim, 42, 120);
  step_to_age(dispel, 1);
  // Merging while the dispel lingers lets it live on to age 121, where it strikes again.
  dispel.frames_left += 120;  // the second cast merges
  SpellSlot& later = add_cast_entry(victim, 25, 500);
  victim.gauge_level = 6;
  victim.gauge_points = 0;
  step_to_age(dispel, 120);
  EXPECT_EQ(later.frames_left, 500);
  EXPECT_EQ(victim.gauge_level, 6);
  step_to_age(dispel, 121);
  EXPECT_EQ(later.frames_left, 0);
  EXPECT_EQ(victim.gauge_level, 1);
  // The second strike sets frames_left back to 59 and takes the gauge from 6 down to 1.
  EXPECT_EQ(dispel.frames_left, 59);
}

// Level 6 with 3999 points gives level 1 and 3 * 3999 / 8 = 1499. Level 5 gives level 0 with 857
// points rather than an empty gauge.
TEST_F(RuleSpellTest, DispelEmptiesAGaugeBelowFiveLevelsAndSpendsFiveFromFiveOn) {
  struct Case {
    int32_t level, points, level_after, points_after;
  };
  // From five levels on, the points keep their fraction: (new level + 2) / (level + 2).
  constexpr Case kCases[] = {
      {0, 700, 0, 0}, {4, 2900, 0, 0}, {5, 3000, 0, 2 * 3000 / 7}, {6, 3999, 1, 3 * 3999 / 8}, {9, 5499, 4, 6 * 5499 / 11},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.points << " points");
    Player& victim = p1();
    victim.effect_count = 0;
    victim.gauge_level = c.level;
    victim.gauge_points = c.points;
    // effect_count is reset above, so each case adds a fresh dispel at the front of the list.
    SpellSlot& e = add_cast_entry(victim, 42, 120);
    step_to_age(e, 1);
    EXPECT_EQ(victim.gauge_level, c.level_after);
    EXPECT_EQ(victim.gauge_points, c.points_after);
  }
}

// step_spell_effects walks the list in order. The kind 15 entry after the dispel already has no
// frames, so it goes in the same walk. The kind 25 entry before it was stepped before the dispel
// acted, so it only goes on the next walk.
TEST_F(RuleSpellTest, DispelInsideTheListWalkEndsLaterEntriesAtOnceAndEarlierOnesNextUpdate) {
  Player& victim = p1();
  add_cast_entry(victim, 25, 500);
  add_cast_entry(victim, 42, 120);
  add_cast_entry(victim, 15, 500);
  // With age 0, the step in this walk is the age-1 strike.
  victim.effect_list[1].age = 0;  // its next step has age 1
  victim.chain_frozen = true;
  victim.fast_fall_all = true;

  step_spell_effects(victim);
  ASSERT_EQ(victim.effect_count, 2);  // the entry after the dispel has gone
  EXPECT_FALSE(victim.fast_fall_all);
  EXPECT_TRUE(victim.chain_frozen);
  EXPECT_EQ(victim.effect_list[0].kind, 25);
  EXPECT_EQ(victim.effect_list[1].kind, 42);

  step_spell_effects(victim);
  ASSERT_EQ(victim.effect_count, 1);
  EXPECT_FALSE(victim.chain_frozen);
  EXPECT_EQ(victim.effect_list[0].kind, 42);
  EXPECT_EQ(victim.effect_list[0].frames_left, 59);  // moved up into the freed place: not stepped
}

// Kind 49 mirrors control for 60 frames and then stops for 60: on from ages 1 to 60 and 121 to
// 180. It also copies the caster's repeat_timer, negative values included.
TEST_F(RuleSpellTest, MirrorFollowsTheCasterOnSixtyFramesOffSixty) {
  Player& victim = p1();
  p0().repeat_timer = 7;
  SpellSlot& e = add_cast_entry(victim, 49, 1000);
  struct Expect {
    int32_t age;
    bool mirrored;
  };
  constexpr Expect kAges[] = {{0, false}, {1, true}, {60, true}, {61, false}, {120, false}, {121, true}, {180, true}, {181, false}};
  for (const Expect& x : kAges) {
    step_to_age(e, x.age);
    EXPECT_EQ(victim.mirror_control, x.mirrored) << x.age;
  }
  EXPECT_EQ(victim.opponent_repeat_timer, 7);
  p0().repeat_timer = -3;
  step_to_age(e, 241);
  EXPECT_EQ(victim.opponent_repeat_timer, -3);

  p0().own_spell_running = true;
  e.frames_left = 1;
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_FALSE(victim.mirror_control);
  EXPECT_FALSE(p0().own_spell_running);
}

// For kinds 56 and 57, each step marks every falling card and every queue slot kCardFrozen. Expiry
// puts them back to kCardFalling and kCardInQueue.
TEST_F(RuleSpellTest, FreezeLookHoldsWhileFallingIsStoppedAndThawsAtExpiry) {
  for (const int32_t kind : {56, 57}) {
    SCOPED_TRACE(kind);
    Player& owner = p1();
    // Emptying the list lets the second kind start from a fresh entry.
    owner.effect_count = 0;
    owner.falling_count = 2;
    owner.falling[0].state = kCardFalling;
    owner.falling[1].state = kCardFalling;
    SpellSlot& e = add_cast_entry(owner, kind, 3);
    ASSERT_TRUE(update_spell_effect(e));
    EXPECT_EQ(owner.falling[0].state, kCardFrozen);
    EXPECT_EQ(owner.falling[1].state, kCardFrozen);
    for (int32_t j = 0; j < kQueueSlots; ++j) EXPECT_EQ(owner.queue[j].state, kCardFrozen);

    owner.falling_count = 3;  // spawned while the look holds: frozen on the next frame
    owner.falling[2].state = kCardFalling;
    ASSERT_TRUE(update_spell_effect(e));
    EXPECT_EQ(owner.falling[2].state, kCardFrozen);

    EXPECT_FALSE(update_spell_effect(e));
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(owner.falling[i].state, kCardFalling);
    for (int32_t j = 0; j < kQueueSlots; ++j) EXPECT_EQ(owner.queue[j].state, kCardInQueue);
  }
}

// Kind 55 adds 600 to rise_delay at age 1 and again 60 frames later only if a second cast has
// extended the entry.
TEST_F(RuleSpellTest, RiseHoldAddsSixHundredPerMinute) {
  Player& caster = p0();
  caster.rise_delay = 100;
  SpellSlot& e = add_cast_entry(caster, 55, 60);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(caster.rise_delay, 100);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(caster.rise_delay, 700);

  e.frames_left += 60;  // cast again: the next minute adds once more
  step_to_age(e, 60);
  EXPECT_EQ(caster.rise_delay, 700);
  step_to_age(e, 61);
  EXPECT_EQ(caster.rise_delay, 1300);
}

TEST_F(RuleSpellTest, RiseHoldOfSixThousandOrMoreBecomes5999) {
  struct Case {
    int32_t before, after;
  };
  // The sum is capped at 5999: 5398 + 600 = 5998 stays, while 5400 + 600 = 6000 becomes 5999.
  constexpr Case kCases[] = {{5398, 5998}, {5399, 5999}, {5400, 5999}, {5401, 5999}, {5999, 5999}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.before);
    p0().effect_count = 0;
    p0().rise_delay = c.before;
    SpellSlot& e = add_cast_entry(p0(), 55, 60);
    step_to_age(e, 1);
    EXPECT_EQ(p0().rise_delay, c.after);
  }
}

// Kind 58 on the victim moves all of the caster's pending rows across at age 1, so 70 + 45 = 115
// with no cap, and sets the victim's rise_delay to 1200. Later steps move nothing.
TEST_F(RuleSpellTest, RowReturnHandsAllWaitingRowsOverWithoutTheCap) {
  Player& victim = p1();
  Player& caster = p0();
  victim.pending_rows = 70;
  caster.pending_rows = 45;
  victim.rise_delay = 3;
  SpellSlot& e = add_cast_entry(victim, 58, 60);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(victim.pending_rows, 70);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(victim.pending_rows, 115);
  EXPECT_EQ(caster.pending_rows, 0);
  EXPECT_EQ(victim.rise_delay, 1200);
  caster.pending_rows = 5;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(victim.pending_rows, 115);
  EXPECT_EQ(caster.pending_rows, 5);
}

TEST_F(RuleSpellTest, ChainStockOfTenOrMoreBecomesNineWithAFreshTimer) {
  struct Case {
    int32_t stock, stock_after, timer_after;
  };
  // At each step, a stock of 10 or more drops to 9 and the timer becomes 100. Lower stocks and
  // their timers are left alone.
  constexpr Case kCases[] = {{0, 0, 400}, {9, 9, 400}, {10, 9, 100}, {13, 9, 100}};
  Player& victim = p1();
  SpellSlot& e = add_cast_entry(victim, 60, 1200);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stock);
    victim.chain_stock = c.stock;
    victim.chain_timer = 400;
    ASSERT_TRUE(update_spell_effect(e));
    EXPECT_EQ(victim.chain_stock, c.stock_after);
    EXPECT_EQ(victim.chain_timer, c.timer_after);
  }
}

// Kind 64 sets the margin to 1 at age 1 and adds one every 1800 frames, up to 9. Expiry resets it
// to 0 and clears the caster's own_spell_running.
TEST_F(RuleSpellTest, OverflowMarginGrowsOneRowEvery1800FramesUpToNine) {
  Player& victim = p1();
  p0().own_spell_running = true;
  SpellSlot& e = add_cast_entry(victim, 64, 20000);
  step_to_age(e, 0);
  EXPECT_EQ(victim.overflow_margin, 0);
  step_to_age(e, 1);
  EXPECT_EQ(victim.overflow_margin, 1);
  step_to_age(e, 1800);
  EXPECT_EQ(victim.overflow_margin, 1);
  step_to_age(e, 1801);
  EXPECT_EQ(victim.overflow_margin, 2);

  // Any value above 9 is pulled back to 9 by the very next step.
  victim.overflow_margin = 12;  // out of range from elsewhere: back to the cap at once
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(victim.overflow_margin, 9);
  step_to_age(e, 3601);
  EXPECT_EQ(victim.overflow_margin, 9);

  e.frames_left = 1;
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_EQ(victim.overflow_margin, 0);
  EXPECT_FALSE(p0().own_spell_running);
}

// Each entry of kind 61 sets the flag on both players. When the shorter entry expires it clears
// both flags while the other entry still runs, and that entry's next step sets them again.
TEST_F(RuleSpellTest, BothPlayersCastingOpponentQueueSpawnsOverlapAsTheFrameworkSays) {
  SpellSlot& mine = add_cast_entry(p0(), 61, 3);
  SpellSlot& theirs = add_cast_entry(p1(), 61, 10);
  ASSERT_TRUE(update_spell_effect(mine));
  ASSERT_TRUE(update_spell_effect(theirs));
  ASSERT_TRUE(update_spell_effect(mine));
  ASSERT_TRUE(update_spell_effect(theirs));
  EXPECT_FALSE(update_spell_effect(mine));
  EXPECT_FALSE(p0().spawn_from_opponent_queue);
  EXPECT_FALSE(p1().spawn_from_opponent_queue);
  ASSERT_TRUE(update_spell_effect(theirs));
  EXPECT_TRUE(p0().spawn_from_opponent_queue);
  EXPECT_TRUE(p1().spawn_from_opponent_queue);
}

TEST_F(RuleSpellTest, KindsOfOtherGroupsAreNotClaimed) {
  for (const int32_t kind : {0, 12, 32, 36, 48, 50, 63, 76, 82}) {
    // A value-initialised slot with only an owner and a kind is enough for step_rule_spell to turn
    // down kinds outside its group.
    SpellSlot e{};
    e.owner = &p0();
    e.kind = kind;
    EXPECT_FALSE(step_rule_spell(e)) << kind;
  }
}

}  // namespace
