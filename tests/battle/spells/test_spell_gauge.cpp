/*
 * Pins down the spell gauge and the spell tables it draws on, for the full edition (SpellFixture)
 * and the base edition (BaseSpellFixture). Each gauge test sets a player's gauge_level and
 * gauge_points directly, runs update_spell_gauge once or several times, and checks the level, the
 * points, the opponent's effect list, the ultimate card slot, the cut-in freeze and the logged
 * sounds. Overflow at level 9 runs through one row table shared by both editions via a fixture
 * template. The loadout and table tests compare loadouts, set_spell_parameters and
 * scale_ultimate_duration against constant tables kept here, indexed by character id and by kind.
 */
#include <gtest/gtest.h>

#include "battle/assets.h"
#include "battle/player.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"
#include "test_spell_support.h"

namespace {

using spell_test::BaseSpellFixture;
using spell_test::SpellFixture;

// One gauge state before update_spell_gauge, and the level and points it must leave.
struct GaugeCase {
  int32_t level_before;
  int32_t points_before;
  int32_t level_after;
  int32_t points_after;
};

// One fixture per edition, so the same helpers run under the full rules and under the base rules.
class SpellGaugeTest : public SpellFixture {};
class BaseSpellGaugeTest : public BaseSpellFixture {};

// In the full edition a step from level L to L+1 costs 1000 + 500 * L points, and one update takes
// as many steps as the points pay for. From level 0, 15000 - 1000 - 1500 - 2000 - 2500 - 3000 -
// 3500 leaves 1500 at level 6, short of the 4000 for level 7. Negative points borrow back whole
// levels: {5, -5000} gives -5000 + 3000 = -2000 at level 4, then + 2500 = 500 at level 3. At level
// 0 the points stop at 0, and at level 9, 5499 is one short of the overflow.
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
  // None of these cases reaches the level-9 overflow, so the opponent's list stays empty.
  EXPECT_EQ(p1().effect_count, 0);
}

// The base edition takes at most one step per update, and it subtracts the cost of the step after
// the new level. From level 0, 1000 points reach level 1 but lose 1500, leaving -500, and 2600
// only gets to 1100 at level 1. Negative points stay as they are, with no level given back.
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

// From 6000 points the base edition still casts Pesk's ultimate for 6000 / 5 = 1200 frames, and it
// leaves the gauge at -5500 on level 9.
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

// A full-edition overflow at level 9 sets the ultimate's duration to the points over the family's
// divisor, 8000 / 5 = 1600. It places one new entry in the opponent's list and clears the points
// to 0 without changing the level.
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
  EXPECT_EQ(e.charge, 1);  // the overflow charges the card before the cast
  EXPECT_EQ(e.scratch_x, 0);
  EXPECT_EQ(e.scratch_y, 0);
  EXPECT_TRUE(e.is_ultimate);
  // The entry's owner is the player it acts on, while the caster's own slots name the caster as
  // owner.
  EXPECT_EQ(e.owner, &p1());
  EXPECT_EQ(p0().gauge_level, 9);
  EXPECT_EQ(p0().gauge_points, 0);
  // The caster's ultimate slot counts the cast in its stacks and has its charge used up.
  EXPECT_EQ(p0().spell_slots[kUltimateSlot].stacks, 1);
  EXPECT_EQ(p0().spell_slots[kUltimateSlot].charge, 0);
  EXPECT_TRUE(p0().own_spell_running);
  EXPECT_EQ(p0().bonus_flags[17], 1);
  // The cast starts a 60-update cut-in freeze and plays sound 13 once.
  EXPECT_EQ(game->cut_in_freeze, 60);
  EXPECT_EQ(sounds(13), 1);
}

// 5500 is exactly the level-9 overflow threshold. Hollin's divisor of 10 gives 550 frames, and
// this ultimate also turns off the victim's spawning_enabled.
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

// What became of one overflow of Pesk's gauge (ultimate kind 19, divisor 5 in
// both editions) from 6000 points at level 9: 6000 / 5 = 1200 frames.
struct OverflowRow {
  // Label that SCOPED_TRACE attaches to each failure in the row.
  const char* name;
  int32_t freeze;          // cut-in updates still to run
  int32_t entries_before;  // entries already in the opponent's list
  bool ultimate_running;   // the last of them is a kind 19 of 100 frames
  // The opponent's kind-19 entry afterwards: its index (-1 none), frames and
  // stacks; and the list's length.
  int32_t ultimate_index;
  int32_t ultimate_frames;
  int32_t ultimate_stacks;
  int32_t effect_count;
  // The card slot afterwards: charged by the overflow, emptied by a cast that
  // got out, which also counts in its stacks.
  int32_t slot_charge;
  int32_t slot_stacks;
  // 60 only where a new entry went into the list; every other row leaves the freeze it started
  // with.
  int32_t freeze_after;
  // Times kSoundSpell was logged. A cast that only extends an entry already running still plays
  // it.
  int32_t spell_sounds;
};

constexpr int32_t kPesk = 3;
constexpr int32_t kPeskUltimate = 19;
constexpr int32_t kOverflowPoints = 6000;
// 6000 / 5, from the overflow points and Pesk's divisor.
constexpr int32_t kOverflowFrames = 1200;
// Frames of the ultimate entry already in the list in the running row.
constexpr int32_t kRunningFrames = 100;
// Kinds that fill a list without the ultimate among them.
constexpr int32_t kFillerKind = 20;

// Row by row: a cast needs no freeze running, and a freeze with even one update left blocks it,
// which leaves the card charged. A cast can take the list's last free place. A full list turns the
// cast away unless the ultimate is already in it; then that entry gains the 1200 frames on top of
// its 100 and a second stack, with the sound but no new freeze.
constexpr OverflowRow kOverflowRows[] = {
    {"outside the freeze", 0, 0, false, 0, kOverflowFrames, 1, 1, 0, 1, 60, 1},
    {"during the freeze", 30, 0, false, -1, 0, 0, 0, 1, 0, 30, 0},
    {"last update of the freeze", 1, 0, false, -1, 0, 0, 0, 1, 0, 1, 0},
    {"one place left in the list", 0, kEffectListSize - 1, false, kEffectListSize - 1, kOverflowFrames, 1,
     kEffectListSize, 0, 1, 60, 1},
    {"full list", 0, kEffectListSize, false, -1, 0, 0, kEffectListSize, 1, 0, 0, 0},
    {"full list already running it", 0, kEffectListSize, true, kEffectListSize - 1,
     kRunningFrames + kOverflowFrames, 2, kEffectListSize, 0, 1, 0, 1},
};

// Runs every row on a fresh gauge; points_after is what the edition leaves
// after an overflow, whether or not the ultimate got out.
template <class Fixture>
class GaugeOverflowTest : public Fixture {
 protected:
  // The base is a template parameter, so its members are reached through this->. Each row starts
  // from Pesk's loadout and an opponent list filled to entries_before. It then checks one overflow
  // from 6000 points at level 9, and a second update with no freeze.
  void run_rows(int32_t points_after) {
    Player& caster = this->p0();
    Player& victim = this->p1();
    for (const OverflowRow& row : kOverflowRows) {
      SCOPED_TRACE(row.name);
      this->give_character(caster, kPesk);
      // The overflow flag, own_spell_running and the opponent's list are cleared by hand, so no
      // row carries over the previous row's results.
      caster.bonus_flags[kOverflowBonusFlag] = 0;
      caster.own_spell_running = false;
      victim.effect_count = 0;
      for (int32_t i = 0; i < row.entries_before; ++i) {
        const bool ultimate = row.ultimate_running && i == row.entries_before - 1;
        // Filler entries get distinct kinds from kFillerKind upward and 50 frames, so the check
        // below can tell that each one was left untouched. Only the last entry of a running row is
        // the ultimate, at 100 frames.
        spell_test::add_entry(victim, ultimate ? kPeskUltimate : kFillerKind + i, ultimate ? kRunningFrames : 50);
      }
      this->game->cut_in_freeze = row.freeze;
      // Cleared so the sound count below starts from this row.
      headless::ClearLog();
      caster.gauge_level = 9;
      caster.gauge_points = kOverflowPoints;

      update_spell_gauge(caster);
      EXPECT_EQ(caster.gauge_level, 9);
      EXPECT_EQ(caster.gauge_points, points_after);
      EXPECT_EQ(caster.bonus_flags[kOverflowBonusFlag], 1);
      const SpellSlot& slot = caster.spell_slots[kUltimateSlot];
      // The slot holds the scaled 1200 frames in every row, even where the cast did not get out.
      EXPECT_EQ(slot.frames_left, kOverflowFrames);
      EXPECT_EQ(slot.charge, row.slot_charge);
      EXPECT_EQ(slot.stacks, row.slot_stacks);
      // own_spell_running follows whether the slot's stacks show a cast.
      EXPECT_EQ(caster.own_spell_running, row.slot_stacks > 0);
      EXPECT_EQ(this->game->cut_in_freeze, row.freeze_after);
      EXPECT_EQ(this->sounds(kSoundSpell), row.spell_sounds);
      // A wrong length ends run_rows here, before the loop below reads the list.
      ASSERT_EQ(victim.effect_count, row.effect_count);
      for (int32_t i = 0; i < victim.effect_count; ++i) {
        const SpellSlot& e = victim.effect_list[i];
        if (i == row.ultimate_index) {
          EXPECT_EQ(e.kind, kPeskUltimate) << "entry " << i;
          EXPECT_EQ(e.frames_left, row.ultimate_frames) << "entry " << i;
          EXPECT_EQ(e.stacks, row.ultimate_stacks) << "entry " << i;
        } else {
          EXPECT_EQ(e.kind, kFillerKind + i) << "entry " << i;
          EXPECT_EQ(e.frames_left, 50) << "entry " << i;
        }
      }

      // Nothing was kept back for a later update, with the freeze over too.
      this->game->cut_in_freeze = 0;
      update_spell_gauge(caster);
      EXPECT_EQ(victim.effect_count, row.effect_count);
      EXPECT_EQ(caster.gauge_points, points_after);
      EXPECT_EQ(caster.spell_slots[kUltimateSlot].stacks, row.slot_stacks);
    }
  }
};

using FullGaugeOverflowTest = GaugeOverflowTest<SpellFixture>;
using BaseGaugeOverflowTest = GaugeOverflowTest<BaseSpellFixture>;

// The full edition spends the overflow down to 0 points.
TEST_F(FullGaugeOverflowTest, PointsAreSpentWhetherOrNotTheUltimateGetsOut) { run_rows(0); }

// The base edition leaves -5500 from the same 6000 points.
TEST_F(BaseGaugeOverflowTest, PointsAreSpentWhetherOrNotTheUltimateGetsOut) { run_rows(-5500); }

// Under the boss rule the overflow casts nothing and starts no freeze. Instead the opponent's time
// falls, from 10000 to 2800 for 5600 points, and the points still go to 0. A second overflow from
// 5500, with the time at 5000, leaves the time at exactly 0.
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

// Spending levels keeps the points' share of the current step. 2000 of the 3500 needed at level 5
// becomes 2000 * 2000 / 3500 = 1142 of the 2000 needed at level 2, rounded down. Likewise, 1000 of
// 3000 at level 4 becomes 1000 * 1000 / 3000 = 333 at level 0.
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

// affordable_slots counts the card slots whose cost the level covers, so Orrel's cost-0 first card
// counts even at level 0. Rising onto that card plays no sound 11, on the first update or on the
// next.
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

// Wembra's costs 1 and 3 are covered at level 3, so the count climbs 0, 1, 2 over two updates,
// with sound 11 each time, and then holds. Dropping to level 0 brings it down one slot per update,
// 2, 1, 0, with no sound.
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

// Gorrin's four ordinary costs are all within level 9 and the ultimate slot costs 10, so eight
// updates leave the count at four.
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

struct LoadoutRow {
  int32_t kinds[5];   // slots 0..3 and the ultimate in slot 4
  int32_t costs[4];   // of slots 0..3
  int32_t extras[3];  // slots 6..8; 0 where the character has none
};

// By CharacterId, which orders the characters differently from the spell
// families.
constexpr LoadoutRow kLoadouts[13] = {
    {{0, 1, 3, 2, 4}, {2, 4, 5, 6}, {65, 0, 0}},           // Hollin
    {{5, 6, 7, 8, 9}, {1, 4, 6, 8}, {72, 0, 0}},           // Bexa
    {{10, 12, 11, 13, 14}, {1, 7, 8, 9}, {71, 0, 0}},      // Lunde
    {{16, 15, 17, 18, 19}, {1, 2, 3, 4}, {66, 0, 0}},      // Pesk
    {{33, 30, 32, 31, 34}, {4, 5, 7, 9}, {69, 0, 0}},      // Tovi
    {{20, 21, 22, 23, 24}, {1, 3, 5, 8}, {67, 0, 0}},      // Wembra
    {{40, 41, 42, 43, 44}, {0, 3, 6, 7}, {73, 0, 0}},      // Orrel
    {{45, 46, 48, 47, 49}, {1, 4, 6, 7}, {74, 0, 0}},      // Dwyla
    {{25, 26, 27, 28, 29}, {2, 3, 6, 9}, {68, 0, 0}},      // Frell
    {{36, 35, 37, 38, 39}, {2, 3, 6, 9}, {70, 0, 0}},      // Gorrin
    {{60, 61, 62, 63, 64}, {1, 4, 6, 9}, {75, 76, 0}},     // Zenth
    {{55, 56, 57, 58, 59}, {2, 4, 6, 9}, {77, 78, 0}},     // Quessa
    {{50, 52, 51, 53, 54}, {2, 4, 6, 9}, {79, 80, 81}},    // Cadrel
};

// Checks every character id's loadout against kLoadouts, and every ultimate slot against one fixed
// row. That row is a kind that ends a block of five, cost 10, one charge, aimed at the opponent,
// and no duration until the ultimate fires.
TEST_F(SpellGaugeTest, LoadoutCostsMatchTheSpellTable) {
  for (int32_t character = 0; character < 13; ++character) {
    give_character(p0(), character);
    const LoadoutRow& want = kLoadouts[character];
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(p0().spell_slots[i].kind, want.kinds[i]) << character << " slot " << i;
    for (int32_t i = 0; i < kOrdinarySlotCount; ++i)
      EXPECT_EQ(p0().spell_slots[i].cost, want.costs[i]) << character << " slot " << i;
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_EQ(p0().spell_slots[6 + i].kind, want.extras[i]) << character << " slot " << 6 + i;
    const SpellSlot& ultimate = p0().spell_slots[kUltimateSlot];
    EXPECT_EQ(ultimate.kind % 5, 4);
    EXPECT_EQ(ultimate.cost, 10);
    EXPECT_EQ(ultimate.charge_need, 1);
    EXPECT_EQ(ultimate.target, kTargetOpponent);
    EXPECT_TRUE(ultimate.is_ultimate);
    EXPECT_EQ(ultimate.frames_left, 0);
    // Every slot, filled or not, names the player holding it as owner.
    for (int32_t i = 0; i < kSpellSlotCount; ++i) EXPECT_EQ(p0().spell_slots[i].owner, &p0());
  }
}

// Hollin's slot 2 holds kind 3, with the table's charge need of 120 and duration of 60. The extra
// card in slot 6 shows cost 0 and charge need 1, values that set_spell_parameters does not write
// for extra kinds.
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

  // Character 13 is past the last loadout row, so every slot holds kind 0, cost 0 and charge need
  // 1.
  p0().character = 13;
  assign_spell_loadout(p0());
  for (int32_t i = 0; i < kSpellSlotCount; ++i) {
    EXPECT_EQ(p0().spell_slots[i].kind, 0);
    EXPECT_EQ(p0().spell_slots[i].cost, 0);
    EXPECT_EQ(p0().spell_slots[i].charge_need, 1);
  }
}

// The base edition fills the same five kinds for Orrel but no extra slots, and it has no loadout
// for character id 10.
TEST_F(BaseSpellGaugeTest, BaseLoadoutHasNoExtrasAndTenCharacters) {
  give_character(p0(), 6);
  EXPECT_EQ(p0().spell_slots[0].kind, 40);
  EXPECT_EQ(p0().spell_slots[4].kind, 44);
  EXPECT_EQ(p0().spell_slots[6].kind, 0);

  give_character(p0(), 10);
  EXPECT_EQ(p0().spell_slots[0].kind, 0);
  EXPECT_EQ(p0().spell_slots[0].cost, 0);
}

// What set_spell_parameters writes for a kind. kKept marks a field the row
// leaves as the slot held it: an ultimate's duration comes when it fires, an
// extra card brings every value but its kind with it.
constexpr int32_t kKept = -1;
// Short names so the table rows below fit on a line.
constexpr int32_t O = kTargetOpponent;
constexpr int32_t C = kTargetCaster;
constexpr int32_t B = kTargetBoth;

// One expected result of set_spell_parameters. A kKept field is one the call must leave alone.
struct SpellTableRow {
  int32_t kind;
  int32_t family;  // -1 for the extra cards and the quick spell
  int32_t cost;
  int32_t charge_need;
  int32_t target;
  bool ultimate;
  int32_t duration;
};

// Ordinary cards belong to the family block kind / 5 and are never ultimate.
constexpr SpellTableRow ordinary_card(int32_t kind, int32_t cost, int32_t charge, int32_t target, int32_t duration) {
  return {kind, kind / 5, cost, charge, target, false, duration};
}
// Every ultimate costs 10, needs one charge, aims at the opponent and keeps its duration until it
// fires.
constexpr SpellTableRow ultimate_card(int32_t kind) { return {kind, kind / 5, 10, 1, O, true, kKept}; }
// Extra cards expect only the kind to be written and the ultimate flag to be cleared.
constexpr SpellTableRow extra_card(int32_t kind) { return {kind, -1, kKept, kKept, kKept, false, kKept}; }

// Indexed by kind. Families fill kinds 0..64 five at a time, each with its ultimate last; extra
// cards take 65..81; and 82 is the full edition's quick spell, costing 1 and lasting 225 frames on
// the caster.
constexpr SpellTableRow kSpellTableRows[83] = {
    ordinary_card(0, 2, 30, O, 120),   ordinary_card(1, 4, 120, C, 60),   ordinary_card(2, 6, 120, O, 90),
    ordinary_card(3, 5, 120, O, 60),   ultimate_card(4),
    ordinary_card(5, 1, 30, B, 60),    ordinary_card(6, 4, 120, C, 60),   ordinary_card(7, 6, 240, O, 600),
    ordinary_card(8, 8, 480, C, 1500), ultimate_card(9),
    ordinary_card(10, 1, 300, C, 300), ordinary_card(11, 8, 480, O, 60),  ordinary_card(12, 7, 120, C, 330),
    ordinary_card(13, 9, 300, O, 5400), ultimate_card(14),
    ordinary_card(15, 2, 60, O, 900),  ordinary_card(16, 1, 1, O, 60),    ordinary_card(17, 3, 120, O, 1200),
    ordinary_card(18, 4, 180, O, 900), ultimate_card(19),
    ordinary_card(20, 1, 120, O, 60),  ordinary_card(21, 3, 180, O, 60),  ordinary_card(22, 5, 180, O, 900),
    ordinary_card(23, 8, 180, O, 60),  ultimate_card(24),
    ordinary_card(25, 2, 30, B, 540),  ordinary_card(26, 3, 120, B, 360), ordinary_card(27, 6, 240, B, 120),
    ordinary_card(28, 9, 540, B, 60),  ultimate_card(29),
    ordinary_card(30, 5, 120, C, 60),  ordinary_card(31, 9, 480, C, 60),  ordinary_card(32, 7, 180, O, 1200),
    ordinary_card(33, 4, 90, O, 120),  ultimate_card(34),
    ordinary_card(35, 3, 120, B, 900), ordinary_card(36, 2, 240, C, 260), ordinary_card(37, 6, 300, O, 120),
    ordinary_card(38, 9, 600, C, 1500), ultimate_card(39),
    ordinary_card(40, 0, 30, O, 1800), ordinary_card(41, 3, 60, O, 900),  ordinary_card(42, 6, 60, O, 120),
    ordinary_card(43, 7, 120, B, 300), ultimate_card(44),
    ordinary_card(45, 1, 30, C, 60),   ordinary_card(46, 4, 60, O, 120),  ordinary_card(47, 7, 180, O, 180),
    ordinary_card(48, 6, 180, C, 360), ultimate_card(49),
    ordinary_card(50, 2, 30, C, 60),   ordinary_card(51, 6, 180, B, 120), ordinary_card(52, 4, 120, O, 120),
    ordinary_card(53, 9, 600, C, 1200), ultimate_card(54),
    ordinary_card(55, 2, 30, C, 60),   ordinary_card(56, 4, 180, O, 300), ordinary_card(57, 6, 300, C, 1800),
    ordinary_card(58, 9, 600, O, 60),  ultimate_card(59),
    ordinary_card(60, 1, 30, O, 1200), ordinary_card(61, 4, 180, B, 900), ordinary_card(62, 6, 180, B, 1500),
    ordinary_card(63, 9, 300, O, 60),  ultimate_card(64),
    extra_card(65), extra_card(66), extra_card(67), extra_card(68), extra_card(69), extra_card(70),
    extra_card(71), extra_card(72), extra_card(73), extra_card(74), extra_card(75), extra_card(76),
    extra_card(77), extra_card(78), extra_card(79), extra_card(80), extra_card(81),
    {82, -1, 1, 1, C, false, 225},
};

// The base edition's kinds 0..49 are the same cards; its quick spell is kind 50.
constexpr SpellTableRow kBaseQuickSpellRow{50, -1, 1, 1, C, false, 225};

// For each block kind / 5 of the table, this gives the family constant that the test below expects
// to equal kind / kCardsPerFamily. That ties each kFamily constant to the kinds its character's
// loadout uses.
constexpr int32_t kFamilyOrder[13] = {kFamilyHollin, kFamilyBexa,   kFamilyLunde,  kFamilyPesk,   kFamilyWembra,
                                      kFamilyFrell,  kFamilyTovi,   kFamilyGorrin, kFamilyOrrel,  kFamilyDwyla,
                                      kFamilyCadrel, kFamilyQuessa, kFamilyZenth};

// Writes the row's kind over a slot whose fields hold values no row uses, so
// a field the row must leave alone shows it was left alone.
void expect_row_written(const SpellTableRow& row, const Edition& edition) {
  // No row writes 7777, so a kept field still reads 7777 after the call.
  constexpr int32_t kHeld = 7777;
  SpellSlot slot;
  construct_spell_slot(slot);
  slot.cost = slot.charge_need = slot.target = slot.frames_left = kHeld;
  // The flag starts opposite to the expected one, so the check proves the call wrote it.
  slot.is_ultimate = !row.ultimate;
  set_spell_parameters(slot, row.kind, edition);
  // Maps a kKept expectation to the held value and leaves any other expectation as it is.
  const auto want = [](int32_t value) { return value == kKept ? kHeld : value; };
  EXPECT_EQ(slot.kind, row.kind) << "kind " << row.kind << ": kind";
  EXPECT_EQ(slot.cost, want(row.cost)) << "kind " << row.kind << ": cost";
  EXPECT_EQ(slot.charge_need, want(row.charge_need)) << "kind " << row.kind << ": charge need";
  EXPECT_EQ(slot.target, want(row.target)) << "kind " << row.kind << ": target";
  EXPECT_EQ(slot.is_ultimate, row.ultimate) << "kind " << row.kind << ": ultimate flag";
  EXPECT_EQ(slot.frames_left, want(row.duration)) << "kind " << row.kind << ": duration";
}

// Checks that every row's position matches its kind, and checks each full-edition kind against its
// row. It then checks the base edition: kinds 0..49 as in the full table, its own quick spell at
// 50, and the extra-card expectation for every kind above that.
TEST(SpellTable, EveryKindWritesItsRowOfTheTable) {
  for (int32_t kind = 0; kind < 83; ++kind) {
    const SpellTableRow& row = kSpellTableRows[kind];
    ASSERT_EQ(row.kind, kind);
    if (row.family >= 0) {
      EXPECT_EQ(kFamilyOrder[row.family], kind / kCardsPerFamily) << "kind " << kind << ": family";
    }
    expect_row_written(row, kFullEdition);
  }
  for (int32_t kind = 0; kind < 50; ++kind) expect_row_written(kSpellTableRows[kind], kBaseEdition);
  expect_row_written(kBaseQuickSpellRow, kBaseEdition);
  // Kinds the base edition lacks write only the kind and the cleared flag.
  for (int32_t kind = 51; kind < 83; ++kind) expect_row_written(extra_card(kind), kBaseEdition);
}

// Pins the divisor each family's ultimate uses in each edition by scaling a fixed point count.
// Integer division truncates, for example 5999 / 8 = 749.
TEST(SpellTable, UltimateDurationsAreTheOverflowOverTheFamilysDivisor) {
  SpellSlot slot;
  construct_spell_slot(slot);
  // A freshly constructed slot already needs one charge.
  EXPECT_EQ(slot.charge_need, 1);

  // Indexed by family block, so Pesk at 3 has 5 and Hollin at 0 has 10, as in the overflow tests
  // above.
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
  // Any other kind: the points themselves in the full edition, nothing in the
  // base edition. Kind 69 is an extra card, though it sits where a family's
  // ultimate would; kind 54 is an ultimate the base edition does not have.
  struct Other {
    int32_t kind;
    int32_t full_frames;
    int32_t base_frames;
  };
  // slot.kind is set directly here, and is_ultimate is still true from the last ultimate written
  // above, so these cases show that the divisor follows the kind. Kind 54 is family 10's ultimate
  // in the full edition, giving 5501 / 12 = 458, while every kind here gives 0 in the base
  // edition.
  for (const Other& o : {Other{3, 5501, 0}, Other{69, 5501, 0}, Other{75, 5501, 0}, Other{54, 5501 / 12, 0}}) {
    slot.kind = o.kind;
    scale_ultimate_duration(slot, 5501, kFullEdition);
    EXPECT_EQ(slot.frames_left, o.full_frames) << "kind " << o.kind;
    scale_ultimate_duration(slot, 5501, kBaseEdition);
    EXPECT_EQ(slot.frames_left, o.base_frames) << "kind " << o.kind << ", base edition";
  }
}

}  // namespace
