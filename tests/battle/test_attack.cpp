/*
 * Tests how attack units pass between the two players of a fresh story match. A spark started in
 * the effect ring cancels one of its sender's pending rows on its first update, and if there are
 * none it lands as a row for the opponent. receive_attack_unit caps pending rows at 99, or charges
 * hit points under the boss and life-gauge rules. raise_garbage_row lifts each column by one over
 * a garbage row. Each test sets player fields by hand and steps the ring through fly_out.
 */
#include <gtest/gtest.h>

#include "battle/attacks.h"
#include "battle/scoring.h"
#include "battle/visual_effect.h"
#include "test_attack_support.h"

namespace {

using attack_test::MatchFixture;

class AttackTest : public MatchFixture {
 protected:
  // Steps the ring until the spark has gone; the number of updates it took.
  int fly_out(const VisualEffect& spark) {
    // The cap of 2000 ends the loop even if the spark never goes inactive, and a result of 2000
    // shows that happened.
    int updates = 0;
    while (spark.active && updates < 2000) {
      update_and_draw_visual_effects(*game);
      ++updates;
    }
    return updates;
  }
};

// Player 0 sends. The cancel happens on the first ring update, before the spark lands, and the
// landing then gives player 1 nothing. State carries over between rounds, so player 1 must still
// hold 0 rows in the second one.
TEST_F(AttackTest, SparkOfASenderWithPendingRowsCancelsOneOfThem) {
  for (const int pending : {3, 1}) {  // 1: the sender's last pending row
    p0().pending_rows = pending;
    const VisualEffect& spark = start_visual_effect(*game, kEffectAttackSpark, 0, 2, 6);
    update_and_draw_visual_effects(*game);
    EXPECT_EQ(p0().pending_rows, pending - 1) << pending << " pending";
    fly_out(spark);
    EXPECT_EQ(p0().pending_rows, pending - 1) << pending << " pending";
    EXPECT_EQ(p1().pending_rows, 0) << pending << " pending";
  }
}

TEST_F(AttackTest, SparkOfASenderWithoutPendingRowsDeliversAUnit) {
  const VisualEffect& spark = start_visual_effect(*game, kEffectAttackSpark, 0, 2, 6);
  fly_out(spark);
  EXPECT_FALSE(spark.active);
  // With nothing to cancel, the spark lands on player 1 as one pending row.
  EXPECT_EQ(p1().pending_rows, 1);
  EXPECT_EQ(p0().pending_rows, 0);
}

TEST_F(AttackTest, PendingRowsStopAtNinetyNineAndThenRiseAtOnce) {
  p1().pending_rows = 98;
  p1().rise_delay = 50;
  p0().bonus_flags[kPendingOverflowBonusFlag] = 0;
  // The first unit reaches 99 and leaves both the delay and player 0's flag alone.
  receive_attack_unit(p1());
  EXPECT_EQ(p1().pending_rows, 99);
  EXPECT_EQ(p1().rise_delay, 50);
  EXPECT_EQ(p0().bonus_flags[kPendingOverflowBonusFlag], 0);
  // Units past 99 add no row, but they zero rise_delay so the rows rise at once, and they set the
  // overflow flag on player 0.
  receive_attack_unit(p1());
  receive_attack_unit(p1());
  EXPECT_EQ(p1().pending_rows, 99);
  EXPECT_EQ(p1().rise_delay, 0);
  EXPECT_EQ(p0().bonus_flags[kPendingOverflowBonusFlag], 1);
}

TEST_F(AttackTest, TheBossTakesHitPointsInsteadOfRows) {
  p1().boss_rule = true;
  p1().hp = 1000;
  p0().gauge_level = 4;
  // Under boss_rule a unit costs 23 plus 3 per sender gauge level: 23 + 12 = 35 at level 4.
  receive_attack_unit(p1());
  EXPECT_EQ(p1().hp, 1000 - (23 + 3 * 4));
  EXPECT_EQ(p1().pending_rows, 0);
}

TEST_F(AttackTest, WhatAUnitCostsFollowsTheReceiversRuleAndSide) {
  struct {
    const char* what;
    int receiver;
    bool boss_rule;
    bool life_gauge_rule;
    int sender_level;
    int hp_after;  // from 1000
    int pending_after;
  } const cases[] = {
      {"the boss", 1, true, false, 4, 1000 - (23 + 3 * 4), 0},
      {"the boss's challenger takes rows", 0, true, false, 4, 1000, 1},
      {"life gauge: hit points and a row", 1, false, true, 4, 1000 - 2 * (6 + 4), 1},
      {"life gauge at sender level 0", 0, false, true, 0, 1000 - 12, 1},
  };
  // boss_rule costs hit points only when player 1 receives; player 0 with the same flag takes a
  // row. The life-gauge rule costs 2 × (6 + sender level) hit points and still queues a row: 20 at
  // level 4, 12 at level 0.
  for (const auto& c : cases) {
    Player& receiver = c.receiver == 0 ? p0() : p1();
    Player& sender = c.receiver == 0 ? p1() : p0();
    receiver.boss_rule = c.boss_rule;
    receiver.life_gauge_rule = c.life_gauge_rule;
    receiver.hp = 1000;
    receiver.pending_rows = 0;
    sender.gauge_level = c.sender_level;
    receive_attack_unit(receiver);
    EXPECT_EQ(receiver.hp, c.hp_after) << c.what;
    EXPECT_EQ(receiver.pending_rows, c.pending_after) << c.what;
  }
}

TEST_F(AttackTest, RaisedRowPushesEveryColumnUpAndDropsAFullColumnsTop) {
  // Column 0 is full, column 2 holds 3 cards with frozen garbage at row 1, column 3 holds 11 with
  // a card still falling at row 5, and columns 1 and 4 are empty.
  fill_column(p0(), 0, 12);
  fill_column(p0(), 2, 3);
  // Frozen garbage from an earlier row: picture and frozen state in the variant.
  constexpr int kFrozenGarbage = 8;
  Card& frozen = p0().field[2][1];
  frozen.shown_suit = frozen.suit = kSuitGarbage;
  frozen.shown_number = frozen.number = kNumberGarbage;
  frozen.variant = kFrozenGarbage;
  fill_column(p0(), 3, 11);
  p0().field[3][5].fall_offset = 9;
  p0().field_settled = true;
  p0().pending_rows = 4;
  p0().bonus_flags[kRowRaisedBonusFlag] = 1;
  raise_garbage_row(p0());
  EXPECT_EQ(p0().pending_rows, 3);
  EXPECT_EQ(p0().bonus_flags[kRowRaisedBonusFlag], 0);
  // The new bottom row is the same garbage card in every column, in both rule and picture fields.
  for (int c = 0; c < 5; ++c) {
    const Card& bottom = p0().field[c][0];
    EXPECT_EQ(bottom.suit, kSuitGarbage);
    EXPECT_EQ(bottom.shown_suit, kSuitGarbage);
    EXPECT_EQ(bottom.number, 15);
    EXPECT_EQ(bottom.shown_number, 15);
    EXPECT_EQ(bottom.variant, 7) << "the opponent's joker";
  }
  // Each card moved up one row, so rows 1..11 read 1..11. Column 0's card 12 was dropped off the
  // top, and the card now at row 6 of column 3 lost its fall offset.
  for (int r = 1; r < 12; ++r) {
    EXPECT_EQ(p0().field[0][r].number, r) << "row " << r;
    EXPECT_EQ(p0().field[3][r].number, r) << "row " << r;
  }
  EXPECT_EQ(p0().field[3][6].fall_offset, 0);
  EXPECT_EQ(p0().field[1][1].suit, 0);
  EXPECT_EQ(p0().field[2][2].suit, kSuitGarbage);
  EXPECT_EQ(p0().field[2][2].number, kNumberGarbage);
  EXPECT_EQ(p0().field[2][2].variant, kFrozenGarbage);
  EXPECT_EQ(p0().field[2][3].number, 3);
  EXPECT_EQ(p0().field[2][4].suit, 0);
  EXPECT_EQ(column_height(p0(), 0), 12);
  EXPECT_EQ(column_height(p0(), 1), 1);
  EXPECT_EQ(column_height(p0(), 2), 4);
}

TEST_F(AttackTest, NoRowRisesWhileDelayedUnsettledOrWithNonePending) {
  struct Case {
    int pending;
    int delay;
    bool settled;
  };
  // Each case blocks the raise on one condition: a delay above 0, nothing pending, or an unsettled
  // field.
  for (const Case c : {Case{3, 1, true}, Case{0, 0, true}, Case{3, 0, false}}) {
    p0().pending_rows = c.pending;
    p0().rise_delay = c.delay;
    p0().field_settled = c.settled;
    raise_garbage_row(p0());
    EXPECT_EQ(p0().pending_rows, c.pending);
    EXPECT_EQ(p0().field[0][0].suit, 0);
  }
}

}  // namespace
