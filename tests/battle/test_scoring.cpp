/*
 * Checks evaluate_completed_rows and the helpers it feeds: scoring a poker hand made by a full row
 * of five cards, the pressure, chain, stock, stun and garbage chance it changes, the rows it
 * clears, and the visual effects it writes into game.effects (banner, gauge orbs, card bursts,
 * attack sparks). Evaluation starts at row 0 and moves up past full rows that make no hand;
 * scoring clears field_settled, and while it is clear no further hand is scored. The fixture
 * starts a headless platform, seeds the generator, gives both players a full clock of 7200 and
 * every bonus flag set, and marks the field settled; tests then count effects by kind and read
 * their positions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "battle/card.h"
#include "battle/field.h"
#include "battle/hand.h"
#include "battle/player.h"
#include "battle/row_evaluation.h"
#include "battle/scoring.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "support/test_battle.h"

namespace {

class ScoringTest : public ::testing::Test {
 protected:
  // A seeded generator keeps the random orb variants and the draw counts below the same from run
  // to run.
  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
    SeedRandom(20240601);
    for (int32_t k = 0; k < 2; ++k) {
      game.players[k].time = 7200;
      // Every flag starts at 1 so the tests can see which ones a hand clears.
      std::memset(game.players[k].bonus_flags, 1, sizeof game.players[k].bonus_flags);
    }
    me().field_settled = true;
  }
  void TearDown() override {
    StopPlatform();
  }
  Player& me() { return game.players[0]; }
  Player& them() { return game.players[1]; }
  // Writes both the real and the shown suit and number of one field cell; its other fields are
  // left as they were.
  void put(int32_t column, int32_t row, int32_t suit, int32_t number) {
    Card& c = me().field[column][row];
    c.suit = c.shown_suit = suit;
    c.number = c.shown_number = number;
  }
  // Fills columns 0 to 4 of one row from {suit, number} pairs.
  void put_row(int32_t row, const int32_t (&cards)[5][2]) {
    for (int32_t c = 0; c < 5; ++c) put(c, row, cards[c][0], cards[c][1]);
  }
  // Counts effects of one kind among those written so far, game.effects[0] up to effect_write;
  // tests reset effect_write to count one hand alone.
  int32_t effects_of(int32_t kind) const {
    int32_t n = 0;
    for (int32_t i = 0; i < game.effect_write; ++i) n += game.effects[i].kind == kind ? 1 : 0;
    return n;
  }

  TestBattle game{kFullEdition};
};

// A straight in row 1 above a full row that makes no hand, at the start of a
// match (time 7200, no chain, handicap 2).
TEST_F(ScoringTest, StraightPaysOutInFull) {
  // Row 0 is full but makes no hand; row 1 is a straight from 3 to 7 in mixed suits; the card at
  // column 0, row 2 sits above both.
  put_row(0, {{1, 2}, {2, 5}, {3, 7}, {4, 9}, {1, 12}});
  put_row(1, {{1, 3}, {2, 4}, {1, 5}, {3, 6}, {4, 7}});
  put(0, 2, 2, 9);
  me().pressure = 1000;
  them().garbage_chance = 5;
  const uint64_t draws_before = RandomDrawCount();

  evaluate_completed_rows(me());

  // The straight scores 20000, taken from the player's pressure and added to the opponent's.
  EXPECT_EQ(me().score, 20000);
  EXPECT_EQ(me().pressure, 1000 - 20000);
  EXPECT_EQ(them().pressure, 20000);
  EXPECT_FALSE(me().field_settled);
  EXPECT_EQ(me().chain, 1);
  EXPECT_EQ(me().max_chain, 1);
  EXPECT_EQ(me().chain_timer, 100);
  EXPECT_EQ(me().chain_stock, 8);
  // Two rows go: the straight's row and the one extra row below it, row 0.
  EXPECT_EQ(me().rows_cleared, 2);
  EXPECT_EQ(me().stun_frames, 25);
  EXPECT_EQ(me().rise_delay, 120);
  // The opponent's garbage chance rises by 10, from 5 to 15.
  EXPECT_EQ(them().garbage_chance, 15);
  // Attack (1 + 20) * 2 / 20 = 2, doubled by the time factor; gauge
  // (1 + 9) * 2000 / 10 = 2000: one 1000 orb and ten 100 orbs.
  EXPECT_EQ(effects_of(kEffectAttackSpark), 4);
  EXPECT_EQ(effects_of(kEffectGaugeOrb1000), 1);
  EXPECT_EQ(effects_of(kEffectGaugeOrb100), 10);
  EXPECT_EQ(effects_of(kEffectCardBurst), 10);
  // 26 effects in write order: the banner at 0, eleven orbs at 1..11, ten bursts at 12..21, four
  // sparks at 22..25.
  EXPECT_EQ(game.effect_write, 1 + 11 + 10 + 4);
  EXPECT_EQ(RandomDrawCount() - draws_before, 15u);

  const VisualEffect& banner = game.effects[0];
  EXPECT_EQ(banner.kind, kStraight);
  EXPECT_EQ(banner.variant, 1);
  // The banner sits at row 1's height: y 454 is row 0's 496 less 42.
  EXPECT_EQ(banner.x, 42);
  EXPECT_EQ(banner.y, 454);
  EXPECT_EQ(banner.layer, 2);
  // Only the first orb of the hand chimes on arrival.
  EXPECT_EQ(game.effects[1].kind, kEffectGaugeOrb1000);
  EXPECT_EQ(game.effects[1].variant, 0);
  for (int32_t i = 2; i <= 11; ++i) {
    EXPECT_GE(game.effects[i].variant, 1);
    EXPECT_LE(game.effects[i].variant, 359);
    EXPECT_EQ(game.effects[i].x, 138);
    EXPECT_EQ(game.effects[i].y, 475);
    EXPECT_EQ(game.effects[i].layer, 1);
  }
  // Bursts of row 1 then row 0, each delayed by row and column.
  EXPECT_EQ(game.effects[12].age, -1);
  // Ages 0 (row 0, column 0), -1 (row 1, column 0) and -9 (row 1, column 4) fit a delay of the row
  // plus twice the column.
  EXPECT_EQ(game.effects[16].age, -9);
  EXPECT_EQ(game.effects[16].x, 166);
  EXPECT_EQ(game.effects[16].y, 419);
  EXPECT_EQ(game.effects[17].age, 0);
  EXPECT_EQ(game.effects[17].y, 461);
  for (int32_t i = 22; i < 26; ++i) {
    EXPECT_EQ(game.effects[i].side, 0);
    EXPECT_TRUE(game.effects[i].homing);
  }

  for (int32_t c = 0; c < 5; ++c) {
    EXPECT_EQ(me().field[c][0].suit, 0);
    EXPECT_EQ(me().field[c][1].suit, 0);
    EXPECT_EQ(me().field[c][1].shown_number, 0);
  }
  // The card above the cleared rows stays at row 2; the evaluation does not drop it.
  EXPECT_EQ(me().field[0][2].suit, 2);
  // A straight clears bonus flags 2, 4 and 5; the cleared rows clear 18.
  for (int32_t f = 0; f < kBonusFlagCount; ++f) {
    const bool cleared = f == 2 || f == 4 || f == 5 || f == 18;
    EXPECT_EQ(me().bonus_flags[f], cleared ? 0 : 1) << f;
  }
}

TEST_F(ScoringTest, OnlyTheLowestHandIsScoredUntilTheFieldSettles) {
  // Two full rows, each a one pair; only row 0's is scored on the first call.
  put_row(0, {{1, 2}, {2, 2}, {3, 7}, {4, 9}, {1, 12}});
  put_row(1, {{1, 4}, {2, 4}, {3, 8}, {4, 10}, {1, 13}});
  evaluate_completed_rows(me());
  EXPECT_EQ(me().score, 1000);
  // y 496 is row 0's banner height.
  EXPECT_EQ(game.effects[0].y, 496);
  EXPECT_EQ(me().field[0][1].suit, 1);
  // Scoring cleared field_settled, so this second call scores nothing even though row 1 still
  // holds a pair.
  evaluate_completed_rows(me());
  EXPECT_EQ(me().score, 1000);
  // Settled but with row 0 empty, nothing above it is looked at.
  me().field_settled = true;
  evaluate_completed_rows(me());
  EXPECT_EQ(me().score, 1000);
  // Once the upper row has fallen into row 0 it scores.
  for (int32_t c = 0; c < 5; ++c) std::swap(me().field[c][0], me().field[c][1]);
  evaluate_completed_rows(me());
  // The chain was not reset between calls, so this hand counts as chain 2. The first hand wrote
  // seven effects, indices 0 to 6, so this hand's banner is effects[7], and its variant 2 matches
  // the chain.
  EXPECT_EQ(me().score, 2000);
  EXPECT_EQ(me().chain, 2);
  EXPECT_EQ(game.effects[7].kind, kOnePair);
  EXPECT_EQ(game.effects[7].variant, 2);
}

TEST_F(ScoringTest, RowsWithAGapOrNoHandScoreNothing) {
  put_row(1, {{1, 4}, {2, 4}, {3, 8}, {4, 10}, {1, 13}});
  put_row(0, {{1, 2}, {2, 2}, {3, 7}, {4, 9}, {1, 12}});
  // Row 0 has a gap at column 3 and is not complete; row 1 would be a pair, yet it is not judged
  // above an incomplete row 0.
  me().field[3][0].suit = 0;
  evaluate_completed_rows(me());
  EXPECT_EQ(game.effect_write, 0);
  // A call that scores nothing leaves field_settled set.
  EXPECT_TRUE(me().field_settled);
}

TEST_F(ScoringTest, WildHandPaysNoPointsButClearsAndChains) {
  // Column 0 holds suit 6, number 15; together with the two 4s the row reads as three of a kind.
  put_row(0, {{6, 15}, {1, 4}, {2, 4}, {3, 9}, {4, 12}});
  me().pressure = 500;
  const uint64_t draws_before = RandomDrawCount();
  evaluate_completed_rows(me());
  EXPECT_EQ(game.effects[0].kind, kThreeOfAKind);
  EXPECT_EQ(me().score, 0);
  // A hand through the wild card moves no pressure and writes no orbs or sparks: only the banner
  // and five bursts, with no random draws.
  EXPECT_EQ(me().pressure, 500);
  EXPECT_EQ(them().pressure, 0);
  EXPECT_EQ(me().chain, 1);
  // 2 + 3 for the hand, then 1 for the extra row below the bottom.
  EXPECT_EQ(me().chain_stock, 6);
  EXPECT_EQ(me().rows_cleared, 2);
  EXPECT_EQ(them().garbage_chance, 10);
  EXPECT_EQ(game.effect_write, 1 + 5);
  EXPECT_EQ(RandomDrawCount() - draws_before, 0u);
}

TEST_F(ScoringTest, FlushFiveOfAKindInRowZero) {
  // Five equal cards; chain_stock starts at 45, so the hand's cap of 50 comes into play.
  put_row(0, {{4, 7}, {4, 7}, {4, 7}, {4, 7}, {4, 7}});
  me().chain_stock = 45;
  me().bonus_flags[1] = 0;
  me().boss_rule = true;
  me().gauge_level = 3;
  them().hp = 1000;
  const uint64_t draws_before = RandomDrawCount();
  evaluate_completed_rows(me());
  // The opponent gains 535000 and the player loses the same.
  EXPECT_EQ(me().pressure, -100000 - 435000);
  EXPECT_EQ(them().pressure, 535000);
  // Capped at 50 by the hand, then 12 rows below the bottom.
  EXPECT_EQ(me().chain_stock, 62);
  EXPECT_EQ(me().rise_delay, 600);
  EXPECT_EQ(me().stun_frames, 36);
  EXPECT_EQ(me().rows_cleared, 13);
  // Under the boss rule each of the 12 rows below the bottom costs the opponent 2 × (6 + gauge
  // level 3) = 18 hit points, 216 in all; thirteen rows go, row 0 and those twelve.
  EXPECT_EQ(them().hp, 1000 - 12 * 18);
  EXPECT_EQ(me().bonus_flags[1], 1);
  // Gauge 43500: three 10000 orbs, twelve 1000 orbs, fifteen 100 orbs;
  // attack (21 * 4 / 20) * 2 = 8.
  EXPECT_EQ(effects_of(kEffectGaugeOrb10000), 3);
  EXPECT_EQ(effects_of(kEffectGaugeOrb1000), 12);
  EXPECT_EQ(effects_of(kEffectGaugeOrb100), 15);
  EXPECT_EQ(effects_of(kEffectAttackSpark), 8);
  EXPECT_EQ(RandomDrawCount() - draws_before, 38u);
}

TEST_F(ScoringTest, GaugeOrbsBreakDownAtTheirThresholds) {
  // A straight in row 0: gauge (chain + 9) x 2000 / 10 with the new chain.
  // Orbs of 10000 from a gauge of 20000 on, of 1000 from 2000 on, each kind
  // leaving one orb's worth for the smaller ones.
  struct {
    int32_t chain_before;
    int32_t gauge;
    int32_t orbs_10000, orbs_1000, orbs_100;
  } const cases[] = {
      {0, 2000, 0, 1, 10},       {89, 19800, 0, 18, 18}, {90, 20000, 1, 9, 10},
      {99, 21800, 1, 10, 18},    {140, 30000, 2, 9, 10},
  };
  // Each case resets effect_write and field_settled and sets the chain, so the counts are for this
  // hand only. Chain 89 becomes 90, giving a gauge of 99 × 200 = 19800, below 20000, so eighteen
  // 1000 orbs leave 1800 for eighteen 100 orbs.
  for (const auto& c : cases) {
    me().chain = c.chain_before;
    me().field_settled = true;
    game.effect_write = 0;
    put_row(0, {{1, 3}, {2, 4}, {1, 5}, {3, 6}, {4, 7}});
    evaluate_completed_rows(me());
    EXPECT_EQ(effects_of(kEffectGaugeOrb10000), c.orbs_10000) << c.gauge;
    EXPECT_EQ(effects_of(kEffectGaugeOrb1000), c.orbs_1000) << c.gauge;
    EXPECT_EQ(effects_of(kEffectGaugeOrb100), c.orbs_100) << c.gauge;
  }
}

TEST_F(ScoringTest, TheTopRowIsScoredAboveElevenRowsWithoutAHand) {
  // Rows 0 to 10 are full with no hand; the straight is in the top row.
  for (int32_t r = 0; r < kTopRow; ++r) put_row(r, {{1, 2}, {2, 5}, {3, 7}, {4, 9}, {1, 12}});
  put_row(kTopRow, {{1, 3}, {2, 4}, {1, 5}, {3, 6}, {4, 7}});
  evaluate_completed_rows(me());
  ASSERT_EQ(game.effects[0].kind, kStraight);
  // Banner height 496 - 42 × 11 = 34, the top row's.
  EXPECT_EQ(game.effects[0].y, 496 - 42 * 11);
  // The straight's extra row takes row 10 along; row 9 stays.
  for (int32_t c = 0; c < 5; ++c) {
    EXPECT_EQ(me().field[c][11].suit, 0) << c;
    EXPECT_EQ(me().field[c][10].suit, 0) << c;
    EXPECT_NE(me().field[c][9].suit, 0) << c;
  }
}

TEST_F(ScoringTest, HeavyHandicapHalvesTheExtraRows) {
  me().handicap = 6;
  // Row 3 is a flush full house in suit 2; rows 0 to 2 are full with no hand.
  put_row(3, {{2, 5}, {2, 5}, {2, 5}, {2, 9}, {2, 9}});
  for (int32_t r = 0; r < 3; ++r) put_row(r, {{1, 2}, {2, 5}, {3, 7}, {4, 9}, {1, 12}});
  evaluate_completed_rows(me());
  EXPECT_EQ(game.effects[0].kind, kFlushFullHouse);
  EXPECT_EQ(me().rise_delay, 240);
  EXPECT_EQ(me().stun_frames, 27);
  // Four rows are cleared: row 3 and the three below it.
  EXPECT_EQ(me().rows_cleared, 4);
  // Attack (21 * 3 / 20) * 2 / 2 = 3; gauge 10 * 18000 / 10 / 2 = 9000.
  EXPECT_EQ(effects_of(kEffectAttackSpark), 3);
  // A gauge of 9000 gives eight 1000 orbs, leaving 1000 for ten 100 orbs.
  EXPECT_EQ(effects_of(kEffectGaugeOrb1000), 8);
  EXPECT_EQ(effects_of(kEffectGaugeOrb100), 10);
  for (int32_t c = 0; c < 5; ++c) EXPECT_EQ(me().field[c][0].suit, 0);
}

// One gauge-drain case: a label, the player's handicap, whether the straight runs through a wild
// card, and how much gauge the opponent loses from 5000.
struct DrainCase {
  const char* what;
  int32_t handicap;
  bool wild;
  int32_t drained;
};

TEST_F(ScoringTest, GaugeDrainTakesHalfTheHandsGaugeFromTheOpponent) {
  // A straight at the start of a match: gauge (1 + 9) x 2000 / 10 = 2000,
  // after the handicap has had its say.
  const DrainCase cases[] = {
      {"straight", 2, false, 1000},
      {"straight at handicap 0, its gauge doubled", 0, false, 2000},
      {"straight through a wild card, which pays no gauge", 2, true, 0},
  };
  // The opponent's gauge is set to 5000 and the chain to 0 in each case, so every case drains from
  // the same start; at handicap 0 the doubled 4000 gauge drains 2000.
  for (const DrainCase& c : cases) {
    me().handicap = c.handicap;
    me().chain = 0;
    me().gauge_drain = true;
    me().field_settled = true;
    them().gauge_points = 5000;
    game.effect_write = 0;
    if (c.wild) {
      put_row(0, {{1, 3}, {2, 4}, {kSuitWild, 15}, {3, 6}, {4, 7}});
    } else {
      put_row(0, {{1, 3}, {2, 4}, {1, 5}, {3, 6}, {4, 7}});
    }
    evaluate_completed_rows(me());
    ASSERT_EQ(game.effects[0].kind, kStraight) << c.what;  // the banner
    EXPECT_EQ(them().gauge_points, 5000 - c.drained) << c.what;
  }
}

// One row of the attack-and-gauge table: the starting chain and handicap, the five effect flags,
// and the chain, spark count and orb total expected after a straight.
struct ShapeCase {
  const char* what;
  int32_t chain_before;
  int32_t handicap;
  bool chain_frozen;
  bool chain_attack_bonus;
  bool double_gauge_gain;
  bool double_attack;
  bool attack_from_rows;
  int32_t chain_after;
  int32_t sparks;
  int32_t gauge;  // the value of the orbs sent out
};

TEST_F(ScoringTest, ChainHandicapAndEffectFlagsShapeTheAttackAndTheGauge) {
  // A straight in row 0 at the start of a match (time 7200, factor 2): attack
  // (chain + 20) x 2 / 20 x 2 + chain / 6, gauge (chain + 9) x 2000 / 10, both
  // with the chain that counts this hand.
  const ShapeCase cases[] = {
      {"first hand", 0, 2, false, false, false, false, false, 1, 4, 2000},
      {"sixth hand: chain / 6 adds a spark", 5, 2, false, false, false, false, false, 6, 5, 3000},
      {"tenth hand: (10 + 20) x 2 / 20 is 3", 9, 2, false, false, false, false, false, 10, 7, 3800},
      {"frozen chain: the bare attack and gauge, the chain stays", 5, 2, true, false, false, false, false, 5, 4, 2000},
      {"chain bonus below seven hands adds nothing", 5, 2, false, true, false, false, false, 6, 4, 3000},
      {"chain bonus at seven hands: ten sparks", 6, 2, false, true, false, false, false, 7, 14, 3200},
      {"double gauge gain", 0, 2, false, false, true, false, false, 1, 4, 4000},
      {"handicap 0 doubles both", 0, 0, false, false, false, false, false, 1, 8, 4000},
      {"handicap 5 halves the gauge only", 0, 5, false, false, false, false, false, 1, 4, 1000},
      {"handicap 6 halves both", 0, 6, false, false, false, false, false, 1, 2, 1000},
      {"double attack", 0, 2, false, false, false, true, false, 1, 8, 2000},
      {"attack from rows: the straight's one extra row", 0, 2, false, false, false, false, true, 1, 1, 2000},
      {"attack from rows comes after the doubling", 0, 2, false, false, false, true, true, 1, 1, 2000},
  };
  // Every flag is written in each case so none carries over from the case before. Sixth hand: (26
  // × 2 / 20) × 2 + 6 / 6 = 4 + 1 = 5 sparks, gauge 15 × 200 = 3000. With chain_attack_bonus the
  // sixth hand gets 4, not 5, and the seventh gets 14 = 4 + 10, so the table has the bonus
  // standing in place of the chain / 6 term.
  for (const ShapeCase& c : cases) {
    me().chain = c.chain_before;
    me().handicap = c.handicap;
    me().chain_frozen = c.chain_frozen;
    me().chain_attack_bonus = c.chain_attack_bonus;
    me().double_gauge_gain = c.double_gauge_gain;
    me().double_attack = c.double_attack;
    me().attack_from_rows = c.attack_from_rows;
    me().field_settled = true;
    game.effect_write = 0;
    put_row(0, {{1, 3}, {2, 4}, {1, 5}, {3, 6}, {4, 7}});
    evaluate_completed_rows(me());
    ASSERT_EQ(game.effects[0].kind, kStraight) << c.what;
    EXPECT_EQ(me().chain, c.chain_after) << c.what;
    EXPECT_EQ(effects_of(kEffectAttackSpark), c.sparks) << c.what;
    // Gauge is read back as the sum of orb values. Attack from rows gives one spark, the
    // straight's one extra row, with or without double attack, so it overrides the doubled count.
    const int32_t gauge = 10000 * effects_of(kEffectGaugeOrb10000) + 1000 * effects_of(kEffectGaugeOrb1000) +
                          100 * effects_of(kEffectGaugeOrb100);
    EXPECT_EQ(gauge, c.gauge) << c.what;
  }
}

TEST_F(ScoringTest, TheLongestChainIsKeptAcrossShorterOnes) {
  struct {
    int32_t chain_before, max_before, max_after;
  } const cases[] = {{0, 7, 7}, {6, 7, 7}, {7, 7, 8}, {3, 0, 4}};
  // max_chain becomes the larger of its old value and the new chain: chain 7 with max 7 goes to 8,
  // chain 6 with max 7 stays 7.
  for (const auto& c : cases) {
    me().chain = c.chain_before;
    me().max_chain = c.max_before;
    me().field_settled = true;
    put_row(0, {{1, 3}, {2, 4}, {1, 5}, {3, 6}, {4, 7}});
    evaluate_completed_rows(me());
    EXPECT_EQ(me().chain, c.chain_before + 1) << c.chain_before << " of " << c.max_before;
    EXPECT_EQ(me().max_chain, c.max_after) << c.chain_before << " of " << c.max_before;
  }
}

// One below-the-bottom case: which side clears, its rules, and the expected stock from 0 and
// opponent hit points from 1000.
struct BelowTheBottomCase {
  const char* what;
  int32_t side;
  bool boss_rule;
  bool life_gauge_rule;
  bool chain_frozen;
  int32_t stock_after;      // from 0
  int32_t opponent_hp_after;  // from 1000
};

TEST_F(ScoringTest, RowsClearedBelowTheBottomAddStockAndCostHitPointsUnderTheirRules) {
  // Row 0 and two extra rows: two rows below the bottom, each worth 2 x (6 +
  // gauge level 3) = 18 hit points under each rule.
  const BelowTheBottomCase cases[] = {
      {"ordinary match", 0, false, false, false, 2, 1000},
      {"the challenger's rows hurt the boss", 0, true, false, false, 2, 964},
      {"the boss's own rows hurt nobody", 1, true, false, false, 2, 1000},
      {"the life-gauge rule hurts from either side", 1, false, true, false, 2, 964},
      {"both rules count on their own", 0, true, true, false, 2, 928},
      {"a frozen chain takes no stock", 0, false, false, true, 0, 1000},
  };
  // clear_hand_rows is called directly with row 0 and 2 extra rows, so no hand or effect is
  // involved; side picks the player who clears, and the other player loses hit points.
  for (const BelowTheBottomCase& c : cases) {
    Player& p = game.players[c.side];
    Player& opponent = game.players[1 - c.side];
    p.chain_stock = 0;
    p.gauge_level = 3;
    p.boss_rule = c.boss_rule;
    p.life_gauge_rule = c.life_gauge_rule;
    p.chain_frozen = c.chain_frozen;
    opponent.hp = 1000;
    clear_hand_rows(p, 0, 2);
    EXPECT_EQ(p.chain_stock, c.stock_after) << c.what;
    // Two rows × 18 = 36 gives 964; with both rules each counts its own damage, 72 in all, giving
    // 928.
    EXPECT_EQ(opponent.hp, c.opponent_hp_after) << c.what;
  }
}

TEST_F(ScoringTest, CounterSparksFlyForTheOpponent) {
  // The opponent's clock is three full match lengths plus 5 frames; they get 3 sparks against the
  // player's 4, and every spark starts from x 138, y 517.
  me().counter_sparks = true;
  them().time = 7200 * 3 + 5;
  put_row(0, {{1, 3}, {2, 4}, {1, 5}, {3, 6}, {4, 7}});
  evaluate_completed_rows(me());
  int32_t own = 0;
  int32_t theirs = 0;
  for (int32_t i = 0; i < game.effect_write; ++i) {
    const VisualEffect& e = game.effects[i];
    if (e.kind != kEffectAttackSpark) continue;
    (e.side == 0 ? own : theirs) += 1;
    EXPECT_EQ(e.x, 138);
    EXPECT_EQ(e.y, 517);
  }
  EXPECT_EQ(own, 4);
  EXPECT_EQ(theirs, 3);
}

TEST_F(ScoringTest, AttackUnitAddsAPendingRowUpToNinetyNine) {
  // 98 goes to 99 with rise_delay untouched; once at 99 the count stays and rise_delay drops to 0.
  them().pending_rows = 98;
  them().rise_delay = 300;
  receive_attack_unit(them());
  EXPECT_EQ(them().pending_rows, 99);
  EXPECT_EQ(them().rise_delay, 300);
  receive_attack_unit(them());
  EXPECT_EQ(them().pending_rows, 99);
  EXPECT_EQ(them().rise_delay, 0);
  EXPECT_EQ(me().bonus_flags[8], 1);
}

}  // namespace
