/*
 * Tests check_player_defeat and lose_life_and_reset_field. A settled field with a column at the
 * height limit counts up overflow_frames. The 61st such update either spends a life and resets the
 * field, casts the quick spell, or ends the match. Under the life-gauge rule, hit points below
 * zero do the same. Boss tests trace which phase each lost life starts and what a beaten card
 * pays, and base-edition tests check that edition's rules; side effects are read from sounds and
 * the effect ring.
 */
#include <gtest/gtest.h>

#include "battle/attacks.h"
#include "battle/player_update.h"
#include "battle/spells/spell_slot.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "test_attack_support.h"

namespace {

using attack_test::MatchFixture;

class DefeatTest : public MatchFixture {
 protected:
  // A settled field whose column 2 is held at the full height of 12.
  void hold_column_at_limit(Player& player) {
    fill_column(player, 2, 12);
    player.field_settled = true;
    // A stun pauses the overflow count, so it is cleared here.
    player.stun_frames = 0;
  }
  // Everything the life loss of player 0 wipes, set to something visible.
  void dirty_both_sides() {
    for (Player* q : {&p0(), &p1()}) {
      q->chain = 3;
      q->chain_stock = 4;
      q->gauge_points = 700;
      q->gauge_level = 2;
      q->charge_level = 1;
      // The charges of slots 0..3 are what the loss clears on both players.
      for (int i = 0; i < 4; ++i) q->spell_slots[i].charge = 5;
      q->time = 9000;
    }
    p0().pending_rows = 7;
    p0().pressure = 123456;
    p0().falling_count = 3;
    p0().falling2_count = 2;
    p0().spell_slots[5].frames_left = 1800;
    p0().bonus_flags[kLifeLostBonusFlag] = 1;
  }
};

TEST_F(DefeatTest, SixtyUpdatesAtTheLimitAreFreeAndTheNextCostsALife) {
  hold_column_at_limit(p0());
  p0().lives = 2;
  dirty_both_sides();
  // The count rises by one on each update, and each of the first 60 updates is free.
  for (int i = 1; i <= 60; ++i) {
    ASSERT_FALSE(check_player_defeat(p0())) << "update " << i;
    ASSERT_EQ(p0().overflow_frames, i);
  }
  EXPECT_EQ(p0().lives, 2);
  EXPECT_EQ(field_cards(p0()), 12);

  // The draws of the 61st test are exactly the ten leaves, three each.
  SeedRandom(2468);
  // Noted before the loss so the queue refill can be measured.
  const int32_t queue_pos_before = p0().deck_pos;
  EXPECT_FALSE(check_player_defeat(p0()));
  // This is the first draw after the loss; it must equal the 31st draw from the same seed.
  const int32_t next_draw = RandomUpTo(1000000);
  SeedRandom(2468);
  int32_t leaf_draws[10][3];
  for (auto& leaf : leaf_draws) {
    // Rebuilt in the order the loss draws them: vx offset by 50, then vy, then variant.
    leaf[0] = RandomUpTo(100) + 50;
    leaf[1] = RandomUpTo(359);
    leaf[2] = RandomUpTo(3);
  }
  EXPECT_EQ(RandomUpTo(1000000), next_draw);

  Player& me = p0();
  EXPECT_EQ(me.lives, 1);
  EXPECT_EQ(me.overflow_frames, 0);
  EXPECT_EQ(field_cards(me), 0);
  // The field is emptied, the player is stunned for 35 updates, and rows are held back for 600.
  EXPECT_EQ(me.stun_frames, 35);
  EXPECT_EQ(me.rise_delay, 600);
  EXPECT_EQ(me.pending_rows, 0);
  EXPECT_EQ(me.pressure, 0);
  EXPECT_EQ(me.falling_count, 0);
  EXPECT_EQ(me.falling2_count, 0);
  EXPECT_EQ(me.bonus_flags[kLifeLostBonusFlag], 0);
  // The whole queue came fresh from the deck.
  EXPECT_EQ(me.deck_pos, queue_pos_before + 12);
  // The quick spell is back to its plain card.
  const SpellSlot& quick = me.spell_slots[5];
  EXPECT_EQ(quick.kind, 82);
  EXPECT_EQ(quick.frames_left, 225);
  EXPECT_EQ(quick.cost, 1);
  EXPECT_EQ(quick.charge_need, 1);
  EXPECT_EQ(quick.target, kTargetCaster);
  EXPECT_FALSE(quick.is_ultimate);
  // The chain, gauge and slot charges are cleared for both players, not only for the loser.
  for (Player* q : {&p0(), &p1()}) {
    EXPECT_EQ(q->chain, 0);
    EXPECT_EQ(q->chain_stock, 0);
    EXPECT_EQ(q->gauge_points, 0);
    EXPECT_EQ(q->gauge_level, 0);
    EXPECT_EQ(q->charge_level, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q->spell_slots[i].charge, 0);
  }
  // Only the opponent's time is set, to 7200; the loser keeps 9000.
  EXPECT_EQ(p1().time, 7200);
  EXPECT_EQ(p0().time, 9000);
  EXPECT_EQ(sounds(kSoundDead), 1);

  // The ring was emptied after the field's bursts: only the leaves remain.
  EXPECT_EQ(game->effect_oldest, 0);
  ASSERT_EQ(game->effect_write, 10);
  for (int i = 0; i < 10; ++i) {
    const VisualEffect& e = game->effects[i];
    EXPECT_EQ(e.kind, kEffectLeafBurst);
    // Player 0's leaves start at x 128; player 1's start at 672.
    EXPECT_EQ(e.x, 128);
    EXPECT_EQ(e.y, 300);
    EXPECT_EQ(e.layer, 0);
    EXPECT_EQ(e.vx, leaf_draws[i][0]);
    EXPECT_EQ(e.vy, leaf_draws[i][1]);
    EXPECT_EQ(e.variant, leaf_draws[i][2]);
  }
}

TEST_F(DefeatTest, WithNoLivesLeftTheSixtyFirstUpdateLoses) {
  hold_column_at_limit(p0());
  p0().lives = 0;
  for (int i = 1; i <= 60; ++i) ASSERT_FALSE(check_player_defeat(p0()));
  // With no lives left, the 61st update returns true and plays bomm instead of dead. It throws the
  // same ten leaves but leaves the field untouched.
  EXPECT_TRUE(check_player_defeat(p0()));
  EXPECT_EQ(sounds(kSoundBomm), 1);
  EXPECT_EQ(sounds(kSoundDead), 0);
  EXPECT_EQ(ring_count(kEffectLeafBurst), 10);
  EXPECT_EQ(field_cards(p0()), 12);
}

TEST_F(DefeatTest, RightHandPlayerOfAnOrdinaryMatchLosesAtTheFirstOverflow) {
  // Its lives are forced to 0 by its own update, so the overflow ends it.
  p1().lives = 3;
  update_player_frame(p1());
  EXPECT_EQ(p1().lives, 0);
  hold_column_at_limit(p1());
  for (int i = 1; i <= 60; ++i) ASSERT_FALSE(check_player_defeat(p1()));
  EXPECT_TRUE(check_player_defeat(p1()));
  EXPECT_EQ(ring_count(kEffectLeafBurst), 10);
  // The last leaf written belongs to player 1's loss and starts at x 672.
  EXPECT_EQ(game->effects[game->effect_write - 1].x, 672);
}

TEST_F(DefeatTest, StunPausesTheCountAndAnUnsettledFieldRestartsIt) {
  hold_column_at_limit(p0());
  p0().lives = 1;
  for (int i = 0; i < 40; ++i) check_player_defeat(p0());
  p0().stun_frames = 5;
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(check_player_defeat(p0()));
  EXPECT_EQ(p0().overflow_frames, 40);
  p0().stun_frames = 1;  // the stun's last update still holds the count
  EXPECT_FALSE(check_player_defeat(p0()));
  EXPECT_EQ(p0().overflow_frames, 40);
  p0().stun_frames = 0;
  // An unsettled field resets the count to 0 instead of pausing it.
  p0().field_settled = false;
  check_player_defeat(p0());
  EXPECT_EQ(p0().overflow_frames, 0);
  p0().field_settled = true;
  // The count starts over: 60 more updates are free again, and the next one takes the last life.
  for (int i = 0; i < 60; ++i) check_player_defeat(p0());
  EXPECT_EQ(p0().lives, 1);
  check_player_defeat(p0());
  EXPECT_EQ(p0().lives, 0);
}

TEST_F(DefeatTest, OverflowMarginLowersTheLimit) {
  fill_column(p0(), 0, 9);
  p0().field_settled = true;
  check_player_defeat(p0());
  EXPECT_EQ(p0().overflow_frames, 0);
  // A margin of 3 lowers the limit from 12 to 9, so the column of 9 now counts.
  p0().overflow_margin = 3;
  check_player_defeat(p0());
  EXPECT_EQ(p0().overflow_frames, 1);
}

TEST_F(DefeatTest, LowHandicapWithAGaugeLevelCastsTheQuickSpellInstead) {
  hold_column_at_limit(p0());
  p0().lives = 2;
  p0().handicap = 1;
  p0().gauge_level = 1;
  p0().gauge_points = 600;
  for (int i = 0; i < 60; ++i) check_player_defeat(p0());
  // The 61st test casts the quick spell instead of costing a life. Slot 5's frames become 900, one
  // effect of kind 82 enters the list, and the gauge level drops from 1 to 0. Lives and field are
  // unchanged, and the count restarts.
  EXPECT_FALSE(check_player_defeat(p0()));
  EXPECT_EQ(p0().lives, 2);
  EXPECT_EQ(p0().overflow_frames, 0);
  EXPECT_EQ(p0().spell_slots[5].frames_left, 900);
  EXPECT_EQ(p0().gauge_level, 0);
  ASSERT_EQ(p0().effect_count, 1);
  EXPECT_EQ(p0().effect_list[0].kind, 82);
  EXPECT_EQ(p0().effect_list[0].frames_left, 900);
  EXPECT_EQ(field_cards(p0()), 12);
}

TEST_F(DefeatTest, APreparedDefeatEndsTheMatchAtTheNextTest) {
  p0().lives = 0;
  // With no lives left, this only marks defeat_pending and plays no dead sound. The next check
  // returns true with no overflow needed, clears boss_card_bonus_rate, plays bomm and throws the
  // leaves.
  lose_life_and_reset_field(p0());
  EXPECT_TRUE(p0().defeat_pending);
  EXPECT_EQ(sounds(kSoundDead), 0);
  p0().boss_card_bonus_rate = 150;
  EXPECT_TRUE(check_player_defeat(p0()));
  EXPECT_EQ(p0().boss_card_bonus_rate, 0);
  EXPECT_EQ(sounds(kSoundBomm), 1);
  EXPECT_EQ(ring_count(kEffectLeafBurst), 10);
}

TEST_F(DefeatTest, LifeLossFromABoardAlwaysRefillsTheQueue) {
  p0().lives = 1;
  p0().scripted_board = true;
  const int32_t before = p0().deck_pos;
  // With scripted_board the loss still draws a fresh queue of 12, and with one life there is no
  // pending defeat.
  lose_life_and_reset_field(p0());
  EXPECT_EQ(p0().lives, 0);
  EXPECT_EQ(p0().deck_pos, before + 12);
  EXPECT_FALSE(p0().defeat_pending);
}

TEST_F(DefeatTest, OverflowOnABoardKeepsTheBoardsQueue) {
  hold_column_at_limit(p0());
  p0().lives = 1;
  p0().scripted_board = true;
  const int32_t before = p0().deck_pos;
  // The same loss reached by overflow spends the life but draws nothing, so deck_pos is unchanged.
  for (int i = 0; i < 61; ++i) check_player_defeat(p0());
  EXPECT_EQ(p0().lives, 0);
  EXPECT_EQ(p0().deck_pos, before);
}

// ---- Hit points under the life-gauge rule ---------------------------------

TEST_F(DefeatTest, HitPointsAtZeroAreNotALossButBelowAre) {
  p0().life_gauge_rule = true;
  p0().lives = 0;
  p0().hp = 0;
  // Exactly 0 hit points is not a loss; with no lives left, only a value below 0 ends the match.
  EXPECT_FALSE(check_player_defeat(p0()));
  p0().hp = -1;
  EXPECT_TRUE(check_player_defeat(p0()));
  EXPECT_EQ(sounds(kSoundBomm), 1);
}

TEST_F(DefeatTest, HitPointsBelowZeroSpendALifeAndRestoreThem) {
  p0().life_gauge_rule = true;
  p0().lives = 2;
  p0().hp = -5;
  p0().hp_max = 1000;
  p1().time = 20000;
  p1().effect_count = 1;
  p1().effect_list[0].kind = 82;
  p1().effect_list[0].frames_left = 300;
  game->effect_write = 7;
  game->effect_oldest = 3;
  // The loss refills hp to hp_max. It also sets the opponent's time to 7200, clears the opponent's
  // effect list and empties the ring back to index 0.
  EXPECT_FALSE(check_player_defeat(p0()));
  EXPECT_EQ(p0().lives, 1);
  EXPECT_EQ(p0().hp, 1000);
  EXPECT_EQ(p1().time, 7200);
  EXPECT_EQ(p1().effect_count, 0);
  EXPECT_EQ(game->effect_write, 0);
  EXPECT_EQ(game->effect_oldest, 0);
}

TEST_F(DefeatTest, NoHitPointDefeatWhileTheBoardHoldsThem) {
  p1().life_gauge_rule = true;
  p1().no_hp_defeat = true;
  p1().lives = 0;
  p1().hp = -50;
  // no_hp_defeat keeps even negative hit points with no lives from ending the match.
  EXPECT_FALSE(check_player_defeat(p1()));
}

// ---- The boss ----------------------------------------------------------------

class BossDefeatTest : public DefeatTest {
 protected:
  void SetUp() override {
    DefeatTest::SetUp();
    game->mode = kMatchModeExtra;
    game->stage = 2;
    // Extra mode at stage 2 with boss_rule on both players; player 1 is the one that loses lives
    // here.
    for (Player* q : {&p0(), &p1()}) q->boss_rule = true;
  }
  Player& boss() { return p1(); }
};

TEST_F(BossDefeatTest, ABeatenCardPaysItsTimeAndTheFinalOneMore) {
  boss().lives = 1;
  boss().boss_card_active = true;
  boss().boss_card_timer = 1000;
  boss().boss_card_bonus_rate = 100;
  boss().hp = -1;
  p0().score = 5;
  EXPECT_FALSE(check_player_defeat(boss()));
  // The bonus is timer × rate, 1000 × 100, added to player 0's score and shown by one banner whose
  // x holds that amount.
  EXPECT_EQ(p0().score, 5 + 1000 * 100);
  ASSERT_EQ(ring_count(kEffectBonusBanner), 1);
  EXPECT_EQ(game->effects[0].x, 100000);
  EXPECT_EQ(game->effects[0].y, 267);
  EXPECT_EQ(game->effects[0].layer, 2);
  // Stage 2 starts the boss with 3 lives; now 0 are left, so 3 were lost: the
  // third phase is a card again, from slot 6.
  EXPECT_EQ(boss().boss_card_kind, boss().spell_slots[6].kind);
  EXPECT_TRUE(boss().boss_card_active);

  boss().boss_card_timer = 500;
  boss().boss_card_bonus_rate = 200;
  boss().hp = -3;
  p0().score = 0;
  EXPECT_TRUE(check_player_defeat(boss()));
  // On the last life the card pays (timer + 3600) × rate and the match ends.
  EXPECT_EQ(p0().score, (500 + 3600) * 200);
}

TEST_F(BossDefeatTest, ACardWhoseTimeRanOutCostsALifeWithoutBonus) {
  boss().lives = 2;
  boss().boss_card_active = true;
  // A timer of -1 marks the card as run out, so no bonus is paid and a life goes.
  boss().boss_card_timer = -1;
  boss().boss_card_bonus_rate = 100;
  boss().time = 10000;
  EXPECT_FALSE(check_player_defeat(boss()));
  EXPECT_EQ(p0().score, 0);
  EXPECT_EQ(boss().lives, 1);
  // Two lives lost: a plain phase with one step more time count.
  EXPECT_FALSE(boss().boss_card_active);
  EXPECT_EQ(boss().boss_card_kind, -1);
  // Both hp_max and hp come back at 1000.
  EXPECT_EQ(boss().hp_max, 1000);
  EXPECT_EQ(boss().hp, 1000);
  EXPECT_EQ(boss().time, 10000 + 7200);
}

TEST_F(BossDefeatTest, ACardRunsOutOnlyOnceItsTimerIsBelowZero) {
  struct {
    int timer;
    int lives_after;
    int hp_after;
  } const cases[] = {
      {1, 2, 500}, {0, 2, 500}, {-1, 1, 1000},
  };
  // Timers of 1 and 0 leave the card running with hp 500 and both lives. Only -1 spends a life and
  // refills hp to hp_max.
  for (const auto& c : cases) {
    game->cut_in_freeze = 0;
    boss().lives = 2;
    boss().boss_card_active = true;
    boss().boss_card_timer = c.timer;
    boss().hp = 500;
    boss().hp_max = 1000;
    EXPECT_FALSE(check_player_defeat(boss())) << c.timer;
    EXPECT_EQ(boss().lives, c.lives_after) << c.timer;
    EXPECT_EQ(boss().hp, c.hp_after) << c.timer;
  }
}

TEST_F(BossDefeatTest, EachLostLifeStartsThePhaseItsCountNames) {
  // d = 2 x stage - 1 - lives after the loss: odd d a card (slot 4 first, then
  // d / 2 + 5), even d a plain phase d / 2 time steps on. Past the sixteen
  // slots (stage 12 and d = 23) there is no card left: a plain phase as well.
  struct {
    int stage;
    int lives_before;
    int card_slot;  // -1 a plain phase
    int time_steps;
  } const cases[] = {
      {2, 3, 4, 0}, {2, 2, -1, 1}, {2, 1, 6, 0}, {3, 3, 6, 0}, {3, 2, -1, 2},
      {3, 1, 7, 0}, {4, 2, -1, 3}, {4, 1, 8, 0}, {12, 1, -1, 11}, {1, 3, -1, 0},
  };
  const int kinds[] = {39, 0, 64, 66, 74};  // slots 4, 5 and 6..8
  // For example, stage 3 with 1 life gives d = 6 - 1 - 0 = 5, which is odd, so the card comes from
  // slot 5 / 2 + 5 = 7. Stage 4 with 2 lives gives d = 6, a plain phase 3 steps on. Stage 1 with 3
  // lives gives d = -1, a plain phase with no added time.
  for (const auto& c : cases) {
    // Slot 5 is not written; its entry in kinds only keeps the indexing by slot - 4.
    for (int slot : {4, 6, 7, 8}) boss().spell_slots[slot].kind = kinds[slot - 4];
    game->stage = c.stage;
    game->cut_in_freeze = 0;
    boss().lives = c.lives_before;
    boss().boss_card_active = false;
    boss().boss_card_kind = -1;
    boss().hp = -1;
    boss().time = 10000;
    EXPECT_FALSE(check_player_defeat(boss()));
    const bool card = c.card_slot >= 0;
    EXPECT_EQ(boss().boss_card_active, card) << c.stage << "/" << c.lives_before;
    EXPECT_EQ(boss().boss_card_kind, card ? kinds[c.card_slot - 4] : -1) << c.stage << "/" << c.lives_before;
    EXPECT_EQ(boss().time, 10000 + 7200 * c.time_steps) << c.stage << "/" << c.lives_before;
  }
}

TEST_F(BossDefeatTest, ACardPaysABonusOnlyWithTimeLeftOnIt) {
  struct {
    int lives;
    int timer;
    int bonus;  // rate 100
  } const cases[] = {
      {2, 1, 100}, {2, 0, 0}, {0, 1, 3601 * 100}, {0, 0, 0},
  };
  // At rate 100, a timer of 1 pays 100 with lives left and (1 + 3600) × 100 on the last life. A
  // timer of 0 pays nothing and shows no banner, and the call returns true only at 0 lives.
  for (const auto& c : cases) {
    // Cleared each case so ring_count sees only this case's banner.
    game->effect_write = 0;
    game->cut_in_freeze = 0;
    boss().lives = c.lives;
    boss().boss_card_active = true;
    boss().boss_card_timer = c.timer;
    boss().boss_card_bonus_rate = 100;
    boss().hp = -1;
    p0().score = 0;
    EXPECT_EQ(check_player_defeat(boss()), c.lives == 0);
    EXPECT_EQ(p0().score, c.bonus) << c.lives << "/" << c.timer;
    EXPECT_EQ(ring_count(kEffectBonusBanner), c.bonus > 0 ? 1 : 0) << c.lives << "/" << c.timer;
  }
}

// ---- The base edition ---------------------------------------------------------

class BaseEditionDefeatTest : public MatchFixture {
 protected:
  BaseEditionDefeatTest() : MatchFixture(kBaseEdition) {}
  void overflow(Player& player, int updates, int height = 12) {
    fill_column(player, 1, height);
    player.field_settled = true;
    // Only the result of the last check is kept.
    for (int i = 0; i < updates; ++i) last = check_player_defeat(player);
  }
  bool last = false;
};

TEST_F(BaseEditionDefeatTest, TheLeftPlayerOfARunSpendsALifeAndGetsItsQuickSpellBack) {
  p0().lives = 1;
  p0().overflow_margin = 5;  // no running effect sets it in this edition
  // 61 updates spend the one life without ending the match, and slot 5 gets back kind 50 with 225
  // frames.
  overflow(p0(), 61);
  EXPECT_FALSE(last);
  EXPECT_EQ(p0().lives, 0);
  EXPECT_EQ(p0().spell_slots[5].kind, 50);
  EXPECT_EQ(p0().spell_slots[5].frames_left, 225);
}

TEST_F(BaseEditionDefeatTest, OnlyAFullColumnOfTwelveCountsWhateverTheMargin) {
  struct {
    int height;
    int lives_after;
  } const cases[] = {{11, 1}, {12, 0}};
  for (const auto& c : cases) {
    // Column 1 is emptied first because each case fills it anew; with margin 5, a height of 11
    // still does not count.
    for (int r = 0; r < kFieldRows; ++r) construct_card(p0().field[1][r]);
    p0().lives = 1;
    p0().overflow_margin = 5;
    p0().overflow_frames = 0;
    overflow(p0(), 61, c.height);
    EXPECT_FALSE(last) << c.height;
    EXPECT_EQ(p0().lives, c.lives_after) << c.height;
  }
}

TEST_F(BaseEditionDefeatTest, OutsideARunAnOverflowLosesAtOnceDespiteLives) {
  game->mode = kMatchModeVersus;
  p0().lives = 3;
  // In versus mode the 61st update returns true and none of the three lives is spent.
  overflow(p0(), 61);
  EXPECT_TRUE(last);
  EXPECT_EQ(p0().lives, 3);
  EXPECT_EQ(sounds(kSoundBomm), 1);
}

TEST_F(BaseEditionDefeatTest, HitPointsNeverDecideAMatch) {
  p0().life_gauge_rule = true;
  p0().lives = 0;
  p0().hp = -100;
  // Even with no lives and hp at -100, the check returns false.
  EXPECT_FALSE(check_player_defeat(p0()));
}

}  // namespace
