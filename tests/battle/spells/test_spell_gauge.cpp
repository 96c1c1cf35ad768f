#include <gtest/gtest.h>

#include "battle/player.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"
#include "test_spell_support.h"

namespace {

using spell_test::BaseSpellFixture;
using spell_test::SpellFixture;

struct GaugeCase {
  int32_t level_before;
  int32_t points_before;
  int32_t level_after;
  int32_t points_after;
};

class SpellGaugeTest : public SpellFixture {};
class BaseSpellGaugeTest : public BaseSpellFixture {};

TEST_F(SpellGaugeTest, PointsTurnIntoLevelsAndBorrowBack) {
  const GaugeCase cases[] = {
      {0, 999, 0, 999},     {0, 1000, 1, 0},     {0, 2600, 2, 100}, {3, 2499, 3, 2499}, {3, 2500, 4, 0},
      {8, 5000, 9, 0},      {2, -300, 1, 1200},  {0, -300, 0, 0},   {1, -3000, 0, 0},   {9, 5499, 9, 5499},
      {0, 15000, 6, 1500},  {5, -5000, 3, 500},
  };
  give_character(p0(), 0);
  for (const GaugeCase& c : cases) {
    p0().gauge_level = c.level_before;
    p0().gauge_points = c.points_before;
    update_spell_gauge(p0());
    EXPECT_EQ(p0().gauge_level, c.level_after) << c.level_before << "/" << c.points_before;
    EXPECT_EQ(p0().gauge_points, c.points_after) << c.level_before << "/" << c.points_before;
  }
  EXPECT_EQ(p1().effect_count, 0);
}

TEST_F(BaseSpellGaugeTest, OneLevelStepPerUpdatePayingTheNextLevel) {
  const GaugeCase cases[] = {
      {0, 999, 0, 999}, {0, 1000, 1, -500}, {0, 2600, 1, 1100}, {2, -300, 2, -300}, {8, 5000, 9, -500},
  };
  give_character(p0(), 0);
  for (const GaugeCase& c : cases) {
    p0().gauge_level = c.level_before;
    p0().gauge_points = c.points_before;
    update_spell_gauge(p0());
    EXPECT_EQ(p0().gauge_level, c.level_after) << c.level_before << "/" << c.points_before;
    EXPECT_EQ(p0().gauge_points, c.points_after) << c.level_before << "/" << c.points_before;
  }
}

TEST_F(BaseSpellGaugeTest, OverflowFiresTheUltimateAndLeavesMinus5500) {
  give_character(p0(), 3);  // Pesk: ultimate 19, divisor 5 in this edition too
  p0().gauge_level = 9;
  p0().gauge_points = 6000;
  update_spell_gauge(p0());
  ASSERT_EQ(p1().effect_count, 1);
  EXPECT_EQ(p1().effect_list[0].kind, 19);
  EXPECT_EQ(p1().effect_list[0].frames_left, 1200);
  EXPECT_EQ(p0().gauge_level, 9);
  EXPECT_EQ(p0().gauge_points, -5500);
}

TEST_F(SpellGaugeTest, OverflowForceCastsTheUltimateWithItsDivisor) {
  give_character(p0(), 3);  // Pesk: ultimate kind 19, divisor 5
  p0().gauge_level = 9;
  p0().gauge_points = 8000;
  update_spell_gauge(p0());

  ASSERT_EQ(p1().effect_count, 1);
  const SpellSlot& e = p1().effect_list[0];
  EXPECT_EQ(e.kind, 19);
  EXPECT_EQ(e.frames_left, 1600);
  EXPECT_EQ(e.age, -1);
  EXPECT_EQ(e.stacks, 1);
  EXPECT_EQ(e.scratch_x, 0);
  EXPECT_EQ(e.scratch_y, 0);
  EXPECT_TRUE(e.is_ultimate);
  EXPECT_EQ(e.owner, &p1());
  EXPECT_EQ(p0().gauge_level, 9);
  EXPECT_EQ(p0().gauge_points, 0);
  EXPECT_EQ(p0().spell_slots[kUltimateSlot].stacks, 1);
  EXPECT_EQ(p0().spell_slots[kUltimateSlot].charge, 0);
  EXPECT_TRUE(p0().own_spell_running);
  EXPECT_EQ(p0().bonus_flags[17], 1);
  EXPECT_EQ(game->cut_in_freeze, 60);
  EXPECT_EQ(sounds(13), 1);
}

TEST_F(SpellGaugeTest, HollinUltimateStopsTheVictimsSpawning) {
  give_character(p0(), 0);  // ultimate kind 4, divisor 10
  p1().spawning_enabled = true;
  p0().gauge_level = 9;
  p0().gauge_points = 5500;
  update_spell_gauge(p0());
  ASSERT_EQ(p1().effect_count, 1);
  EXPECT_EQ(p1().effect_list[0].kind, 4);
  EXPECT_EQ(p1().effect_list[0].frames_left, 550);
  EXPECT_FALSE(p1().spawning_enabled);
}

TEST_F(SpellGaugeTest, OverflowDuringTheFreezeKeepsThePointsForLater) {
  give_character(p0(), 3);
  p0().gauge_level = 9;
  p0().gauge_points = 6000;
  game->cut_in_freeze = 30;
  update_spell_gauge(p0());
  EXPECT_EQ(p1().effect_count, 0);
  EXPECT_EQ(p0().gauge_level, 9);
  EXPECT_EQ(p0().gauge_points, 6000);
  EXPECT_EQ(p0().spell_slots[kUltimateSlot].stacks, 0);
  EXPECT_EQ(p0().bonus_flags[17], 0);

  game->cut_in_freeze = 0;
  update_spell_gauge(p0());
  ASSERT_EQ(p1().effect_count, 1);
  EXPECT_EQ(p1().effect_list[0].frames_left, 1200);
  EXPECT_EQ(p0().gauge_points, 0);
}

TEST_F(SpellGaugeTest, OverflowUnderTheBossRuleCutsTheOpponentsTime) {
  give_character(p0(), 3);
  p0().boss_rule = true;
  p1().time = 10000;
  p0().gauge_level = 9;
  p0().gauge_points = 5600;
  update_spell_gauge(p0());
  EXPECT_EQ(p1().time, 2800);
  EXPECT_EQ(p0().gauge_points, 0);
  EXPECT_EQ(p1().effect_count, 0);
  EXPECT_EQ(game->cut_in_freeze, 0);

  p1().time = 5000;
  p0().gauge_points = 5500;
  update_spell_gauge(p0());
  EXPECT_EQ(p1().time, 0);
}

TEST_F(SpellGaugeTest, SpendingLevelsKeepsTheFractionOfTheWay) {
  p0().gauge_level = 5;
  p0().gauge_points = 2000;
  spend_gauge_levels(p0(), 3);
  EXPECT_EQ(p0().gauge_level, 2);
  EXPECT_EQ(p0().gauge_points, 1142);

  p0().gauge_level = 4;
  p0().gauge_points = 1000;
  spend_gauge_levels(p0(), 4);
  EXPECT_EQ(p0().gauge_level, 0);
  EXPECT_EQ(p0().gauge_points, 333);
}

TEST_F(SpellGaugeTest, AffordableCountPassesACostZeroCardWithoutTheSound) {
  give_character(p0(), 6);  // Orrel: costs 0, 3, 6, 7
  p0().gauge_level = 0;
  update_spell_gauge(p0());
  EXPECT_EQ(p0().affordable_slots, 1);
  EXPECT_EQ(p0().level_label_timer, 120);
  EXPECT_EQ(sounds(11), 0);
  update_spell_gauge(p0());
  EXPECT_EQ(p0().affordable_slots, 1);
  EXPECT_EQ(sounds(11), 0);
}

TEST_F(SpellGaugeTest, AffordableCountMovesOneSlotPerUpdate) {
  give_character(p0(), 5);  // Wembra: costs 1, 3, 5, 8
  p0().gauge_level = 3;
  p0().gauge_points = 0;
  update_spell_gauge(p0());
  EXPECT_EQ(p0().affordable_slots, 1);
  EXPECT_EQ(sounds(11), 1);
  update_spell_gauge(p0());
  EXPECT_EQ(p0().affordable_slots, 2);
  EXPECT_EQ(sounds(11), 2);
  update_spell_gauge(p0());
  EXPECT_EQ(p0().affordable_slots, 2);
  EXPECT_EQ(p0().level_label_timer, 120);

  p0().gauge_level = 0;
  update_spell_gauge(p0());
  EXPECT_EQ(p0().affordable_slots, 1);
  EXPECT_EQ(p0().level_label_timer, 0);
  update_spell_gauge(p0());
  EXPECT_EQ(p0().affordable_slots, 0);
  EXPECT_EQ(sounds(11), 2);
}

TEST_F(SpellGaugeTest, AffordableCountStopsAtTheUltimateSlot) {
  give_character(p0(), 9);
  p0().gauge_level = 9;
  for (int k = 0; k < 8; ++k) update_spell_gauge(p0());
  EXPECT_EQ(p0().affordable_slots, 4);

  // Without a loadout every slot costs 0; the count still stops there.
  p1().character = 20;
  assign_spell_loadout(p1());
  p1().gauge_level = 9;
  for (int k = 0; k < 20; ++k) update_spell_gauge(p1());
  EXPECT_EQ(p1().affordable_slots, 4);
}

TEST_F(SpellGaugeTest, LoadoutCostsMatchTheSpellTable) {
  for (int32_t character = 0; character < 13; ++character) {
    give_character(p0(), character);
    for (int32_t i = 0; i < kOrdinarySlotCount; ++i)
      EXPECT_EQ(p0().spell_slots[i].cost, kSpellLoadouts[character].costs[i]) << character << " slot " << i;
    const SpellSlot& ultimate = p0().spell_slots[kUltimateSlot];
    EXPECT_EQ(ultimate.kind % 5, 4);
    EXPECT_EQ(ultimate.cost, 10);
    EXPECT_EQ(ultimate.charge_need, 1);
    EXPECT_EQ(ultimate.target, kTargetOpponent);
    EXPECT_TRUE(ultimate.is_ultimate);
    EXPECT_EQ(ultimate.frames_left, 0);
    for (int32_t i = 0; i < kSpellSlotCount; ++i) EXPECT_EQ(p0().spell_slots[i].owner, &p0());
  }
}

TEST_F(SpellGaugeTest, LoadoutExamples) {
  give_character(p0(), 0);  // Hollin
  EXPECT_EQ(p0().spell_slots[2].kind, 3);
  EXPECT_EQ(p0().spell_slots[2].charge_need, 120);
  EXPECT_EQ(p0().spell_slots[2].frames_left, 60);
  EXPECT_EQ(p0().spell_slots[6].kind, 65);
  EXPECT_EQ(p0().spell_slots[6].cost, 0);
  EXPECT_EQ(p0().spell_slots[6].charge_need, 1);
  EXPECT_FALSE(p0().spell_slots[6].is_ultimate);
  EXPECT_EQ(p0().spell_slots[7].kind, 0);

  give_character(p0(), 12);  // Cadrel
  EXPECT_EQ(p0().spell_slots[1].kind, 52);
  EXPECT_EQ(p0().spell_slots[6].kind, 79);
  EXPECT_EQ(p0().spell_slots[7].kind, 80);
  EXPECT_EQ(p0().spell_slots[8].kind, 81);
  EXPECT_EQ(p0().spell_slots[5].kind, 0);  // the match reset writes the quick spell

  p0().character = 13;
  assign_spell_loadout(p0());
  for (int32_t i = 0; i < kSpellSlotCount; ++i) {
    EXPECT_EQ(p0().spell_slots[i].kind, 0);
    EXPECT_EQ(p0().spell_slots[i].cost, 0);
    EXPECT_EQ(p0().spell_slots[i].charge_need, 1);
  }
}

TEST_F(BaseSpellGaugeTest, BaseLoadoutHasNoExtrasAndTenCharacters) {
  give_character(p0(), 6);
  EXPECT_EQ(p0().spell_slots[0].kind, 40);
  EXPECT_EQ(p0().spell_slots[4].kind, 44);
  EXPECT_EQ(p0().spell_slots[6].kind, 0);

  give_character(p0(), 10);
  EXPECT_EQ(p0().spell_slots[0].kind, 0);
  EXPECT_EQ(p0().spell_slots[0].cost, 0);
}

TEST(SpellTable, ParametersAndUltimateDurations) {
  SpellSlot slot;
  construct_spell_slot(slot);
  EXPECT_EQ(slot.charge_need, 1);

  set_spell_parameters(slot, 13, kFullEdition);
  EXPECT_EQ(slot.cost, 9);
  EXPECT_EQ(slot.charge_need, 300);
  EXPECT_EQ(slot.target, kTargetOpponent);
  EXPECT_EQ(slot.frames_left, 5400);

  set_spell_parameters(slot, 82, kFullEdition);
  EXPECT_EQ(slot.cost, 1);
  EXPECT_EQ(slot.charge_need, 1);
  EXPECT_EQ(slot.target, kTargetCaster);
  EXPECT_EQ(slot.frames_left, 225);

  set_spell_parameters(slot, 50, kFullEdition);  // Cadrel card 0
  EXPECT_EQ(slot.cost, 2);
  EXPECT_EQ(slot.charge_need, 30);
  set_spell_parameters(slot, 50, kBaseEdition);  // the base edition's quick spell
  EXPECT_EQ(slot.cost, 1);
  EXPECT_EQ(slot.charge_need, 1);
  EXPECT_EQ(slot.frames_left, 225);

  // An extra card keeps what the slot held.
  slot.frames_left = 777;
  set_spell_parameters(slot, 70, kFullEdition);
  EXPECT_EQ(slot.kind, 70);
  EXPECT_EQ(slot.frames_left, 777);
  EXPECT_FALSE(slot.is_ultimate);

  const int32_t full_divisors[13] = {10, 12, 8, 5, 8, 8, 12, 12, 10, 12, 12, 6, 5};
  for (int32_t family = 0; family < 13; ++family) {
    set_spell_parameters(slot, family * 5 + 4, kFullEdition);
    scale_ultimate_duration(slot, 6000, kFullEdition);
    EXPECT_EQ(slot.frames_left, 6000 / full_divisors[family]) << family;
  }
  const int32_t base_divisors[10] = {10, 5, 5, 5, 8, 8, 10, 10, 10, 8};
  for (int32_t family = 0; family < 10; ++family) {
    set_spell_parameters(slot, family * 5 + 4, kBaseEdition);
    scale_ultimate_duration(slot, 5999, kBaseEdition);
    EXPECT_EQ(slot.frames_left, 5999 / base_divisors[family]) << family;
  }
  set_spell_parameters(slot, 75, kFullEdition);
  scale_ultimate_duration(slot, 5501, kFullEdition);
  EXPECT_EQ(slot.frames_left, 5501);
  scale_ultimate_duration(slot, 5501, kBaseEdition);
  EXPECT_EQ(slot.frames_left, 0);
}

}  // namespace
