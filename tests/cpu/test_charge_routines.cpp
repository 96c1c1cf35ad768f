#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "battle/spells/spell_cast.h"
#include "battle/spells/spell_gauge.h"
#include "cpu/charge_routines.h"
#include "cpu_routine_fixture.h"

namespace {

using cpu_test::CpuRoutineFixture;

// Kind 13 always rates 10; kind 40 rates 10 x lead squared, or -10000 when
// the caster's gauge does not lead.
constexpr int kSteadyKind = 13;
constexpr int kGaugeLeadKind = 40;
constexpr int kOrrelFreeKind = 40;

class ChargeRoutineTest : public CpuRoutineFixture {
 protected:
  void SetUp() override {
    CpuRoutineFixture::SetUp();
    for (int s = 0; s < 4; ++s) give_card(s, kSteadyKind, s + 1);
  }
  void at(int affordable, int level) {
    p().affordable_slots = affordable;
    p().charge_level = level;
  }
};

struct ReleaseCase {
  int slot;
  int affordable;
  int level;
  bool spell;
};

TEST_F(ChargeRoutineTest, LevelRoutinesHoldUntilTheirLevelAndReleaseThere) {
  const ReleaseCase cases[] = {
      // Slot 0: the highest affordable level.
      {0, 0, 0, true}, {0, 2, 1, true}, {0, 2, 2, false}, {0, 1, 1, false}, {0, 4, 4, false},
      // Slots 1..4: their own level, whatever is affordable.
      {1, 0, 0, true}, {1, 3, 1, false}, {1, 3, 0, true}, {1, 3, 2, true},
      {2, 2, 1, true}, {2, 2, 2, false}, {3, 4, 3, false}, {3, 4, 2, true},
      {4, 4, 3, true}, {4, 4, 4, false},
      // Slots 5 and 6: the highest affordable level, if it is 2 or 3 or more.
      {5, 1, 1, true}, {5, 2, 2, false}, {5, 3, 2, true}, {5, 4, 4, false}, {5, 0, 0, true},
      {5, 2, 3, true},  // a charge above the affordable level (the gauge fell) is not released
      {6, 2, 2, true}, {6, 3, 3, false}, {6, 4, 4, false}, {6, 4, 3, true},
      // Slot 7 never charges.
      {7, 0, 0, false}, {7, 2, 1, false},
  };
  for (const ReleaseCase& c : cases) {
    at(c.affordable, c.level);
    EXPECT_EQ(charge(c.slot), c.spell) << "slot " << c.slot << " affordable " << c.affordable << " level " << c.level;
  }
}

TEST_F(ChargeRoutineTest, FreeCardAlreadyRunningOnTheOpponentIsNotCast) {
  give_card(0, kOrrelFreeKind, 0);
  const ReleaseCase running[] = {
      {0, 1, 1, true},   // slot 0 keeps holding instead of releasing
      {1, 1, 0, false},  // slot 1 neither charges ...
      {1, 1, 1, false},  // ... nor holds
      {5, 1, 1, true},
  };
  // Another effect runs first: the free card's kind is the list's last entry.
  run_on_opponent(kSteadyKind);
  run_on_opponent(kOrrelFreeKind);
  for (const ReleaseCase& c : running) {
    at(c.affordable, c.level);
    EXPECT_EQ(charge(c.slot), c.spell) << "running, slot " << c.slot << " level " << c.level;
  }
  // Slot 9, its desire full and its charge triggered, waits without charging.
  cpu().trigger = true;
  cpu().desire[0] = 10000;
  for (const int level : {0, 1}) {
    at(1, level);
    EXPECT_FALSE(charge(9)) << "running, slot 9 level " << level;
  }
  EXPECT_TRUE(cpu().trigger);
  EXPECT_EQ(cpu().desire[0], 10000);
  // Slot 13, with level 1 chosen, holds there instead of releasing.
  cpu().chosen_level = 1;
  EXPECT_TRUE(charge(13));
  EXPECT_TRUE(cpu().trigger);
  EXPECT_EQ(cpu().desire[0], 10000);
  // Once the effect has ended slot 1 charges and releases as usual.
  opponent().effect_count = 0;
  at(1, 0);
  EXPECT_TRUE(charge(1));
  at(1, 1);
  EXPECT_FALSE(charge(1));
  // And so does slot 9.
  at(1, 0);
  EXPECT_TRUE(charge(9));
  at(1, 1);
  EXPECT_FALSE(charge(9));
  EXPECT_FALSE(cpu().trigger);
  // A card that costs something is cast even while its kind runs.
  give_card(0, kOrrelFreeKind, 1);
  run_on_opponent(kOrrelFreeKind);
  EXPECT_FALSE(charge(1));
  at(1, 0);
  EXPECT_TRUE(charge(1));  // charged first
  at(1, 1);
  EXPECT_FALSE(charge(0));  // and released at the highest affordable level
}

// A free card while the gauge is empty: it counts as affordable, but charging
// needs a gauge level, so the charge never climbs and the routines that wait
// for the affordable level hold Spell until the gauge fills.
TEST_F(ChargeRoutineTest, FreeCardOnAnEmptyGaugeIsHeldUntilTheGaugeFills) {
  for (const int slot : {0, 8}) {
    construct_spell_slot(p().spell_slots[0]);
    p().spell_slots[0].owner = &p();
    give_card(0, kSteadyKind, 0);
    p().spell_slots[0].charge_need = 30;
    cpu().weight[0] = 1000;  // full from the first poll on
    cpu().desire[0] = 0;
    p().gauge_level = 0;
    p().gauge_points = 0;
    at(0, 0);
    for (int poll = 1; poll <= 200; ++poll) {
      update_spell_gauge(p());
      ASSERT_TRUE(charge(slot)) << "slot " << slot << " poll " << poll;
      step_spell_charge(p());
    }
    EXPECT_EQ(p().affordable_slots, 1) << "slot " << slot;
    EXPECT_EQ(p().charge_level, 0) << "slot " << slot;
    // One gauge level (slot 1's card costs 2): thirty polls charge level 1,
    // which is then released.
    p().gauge_level = 1;
    p().gauge_points = 0;
    for (int poll = 1; poll <= 30; ++poll) {
      update_spell_gauge(p());
      ASSERT_TRUE(charge(slot)) << "slot " << slot << " charging poll " << poll;
      step_spell_charge(p());
    }
    EXPECT_EQ(p().charge_level, 1) << "slot " << slot;
    EXPECT_FALSE(charge(slot)) << "slot " << slot;
  }
}

TEST_F(ChargeRoutineTest, MaximumDesireReleasesWhenTheDesireOfTheReachedLevelIsFull) {
  cpu().weight[1] = 100;  // 10 x 100 = 1000 a poll: full on the 10th poll
  at(2, 2);
  for (int poll = 1; poll <= 9; ++poll) {
    EXPECT_TRUE(charge(8)) << "poll " << poll;
    EXPECT_EQ(cpu().desire[1], 1000 * poll);
  }
  EXPECT_FALSE(charge(8));
  EXPECT_EQ(cpu().desire[1], 0);
  EXPECT_TRUE(cpu().trigger);
  // One short of full is not full.
  cpu().weight[1] = 0;
  cpu().desire[1] = 9999;
  EXPECT_TRUE(charge(8));
  EXPECT_EQ(cpu().desire[1], 9999);
  // Above the affordable level it is not released either.
  cpu().desire[1] = 10000;
  at(1, 2);
  EXPECT_TRUE(charge(8));
  EXPECT_EQ(cpu().desire[1], 10000);
  // Below the affordable level it keeps charging, full desire or not.
  cpu().desire[0] = 10000;
  at(2, 1);
  EXPECT_TRUE(charge(8));
  // A free card running on the opponent is held at its level.
  give_card(0, kOrrelFreeKind, 0);
  run_on_opponent(kOrrelFreeKind);
  at(1, 1);
  EXPECT_TRUE(charge(8));
  EXPECT_EQ(cpu().desire[0], 10000);
}

TEST_F(ChargeRoutineTest, DesireLevelRoutineWatchesThenHoldsThenReleasesAtItsLevel) {
  cpu().weight[0] = 100;
  at(3, 0);
  for (int poll = 1; poll <= 9; ++poll) EXPECT_FALSE(charge(9)) << "poll " << poll;
  EXPECT_FALSE(cpu().trigger);
  EXPECT_FALSE(charge(9));  // the 10th poll fills the desire: only the trigger
  EXPECT_TRUE(cpu().trigger);
  EXPECT_TRUE(charge(9));   // holds from the next poll
  at(3, 2);
  EXPECT_TRUE(charge(9));   // past its level too
  at(3, 1);
  EXPECT_FALSE(charge(9));  // and releases when the level reads 1
  EXPECT_FALSE(cpu().trigger);
  EXPECT_EQ(cpu().desire[0], 0);
}

TEST_F(ChargeRoutineTest, EachDesireLevelRoutineWatchesItsOwnCard) {
  for (int slot = 9; slot <= 12; ++slot) {
    const int level = slot - 8;
    for (int k = 0; k < 4; ++k) cpu().desire[k] = 9999;
    cpu().trigger = false;
    at(4, 0);
    EXPECT_FALSE(charge(slot));
    EXPECT_FALSE(cpu().trigger) << "slot " << slot << " at 9999";
    cpu().desire[level - 1] = 10000;
    EXPECT_FALSE(charge(slot));
    EXPECT_TRUE(cpu().trigger) << "slot " << slot;
    at(4, level - 1);
    EXPECT_TRUE(charge(slot)) << "slot " << slot;
    at(4, level);
    EXPECT_FALSE(charge(slot)) << "slot " << slot;
    EXPECT_EQ(cpu().desire[level - 1], 0);
  }
}

TEST_F(ChargeRoutineTest, BestDesireChoosesTheHighestFullAffordableLevelAndClearsItAfterRelease) {
  // Weights 0 keep the desires where the test puts them.
  const int desires[4] = {10000, 5000, 10000, 10000};
  for (int k = 0; k < 4; ++k) cpu().desire[k] = desires[k];
  at(3, 0);
  EXPECT_FALSE(charge(13));
  EXPECT_TRUE(cpu().trigger);
  EXPECT_EQ(cpu().chosen_level, 3);  // level 4 is not affordable
  for (const int level : {0, 1, 2, 4}) {  // below the chosen level and past it
    at(3, level);
    EXPECT_TRUE(charge(13)) << "level " << level;
  }
  at(3, 3);
  EXPECT_FALSE(charge(13));
  EXPECT_FALSE(cpu().trigger);
  EXPECT_EQ(cpu().desire[2], 0);
  EXPECT_EQ(cpu().desire[0], 10000);
  // The next choice falls on the other full desire.
  at(3, 0);
  EXPECT_FALSE(charge(13));
  EXPECT_EQ(cpu().chosen_level, 1);
  // With no full desire nothing is chosen and nothing charged.
  cpu().trigger = false;
  cpu().desire[0] = 9999;
  EXPECT_FALSE(charge(13));
  EXPECT_FALSE(cpu().trigger);
  EXPECT_EQ(cpu().chosen_level, 0);
  // Every level affordable and every desire full: the top level, 4.
  for (int k = 0; k < 4; ++k) cpu().desire[k] = 10000;
  at(4, 0);
  EXPECT_FALSE(charge(13));
  EXPECT_EQ(cpu().chosen_level, 4);
}

struct DesireCase {
  int start;
  int caster_gauge;
  int opponent_gauge;
  int32_t weight;
  int after;
  int slot = 2;
};

TEST_F(ChargeRoutineTest, DesireGrowsByRatingTimesWeightAndStaysWithinItsRange) {
  const DesireCase cases[] = {
      {0, 3, 1, 2, 80},        // 10 x 2 squared = 40, at weight 2
      {9990, 3, 1, 1, 10000},  // clamped at full
      {5000, 2, 2, 1, 0},      // -10000 empties it
      {0, 9, 0, 0, 0},         // weight 0 leaves it at 0
      // 810 x the largest weight would wrap in 32 bits.
      {0, 9, 0, std::numeric_limits<int32_t>::max(), 10000},
      {10000, 1, 5, std::numeric_limits<int32_t>::max(), 0},
      {7000, 9, 0, std::numeric_limits<int32_t>::min(), 0},
      {0, 3, 1, 2, 80, 3},  // the last card's desire grows as well
  };
  for (const DesireCase& c : cases) {
    give_card(c.slot, kGaugeLeadKind, 0);
    cpu().desire[c.slot] = c.start;
    cpu().weight[c.slot] = c.weight;
    p().gauge_level = c.caster_gauge;
    opponent().gauge_level = c.opponent_gauge;
    update_cpu_charge_desires(cpu());
    EXPECT_EQ(cpu().desire[c.slot], c.after) << "slot " << c.slot << " start " << c.start << " weight " << c.weight;
  }
}

TEST_F(ChargeRoutineTest, AutomaticChargingRunsTheMaximumDesireRoutineWithTheCharactersWeights) {
  for (int k = 0; k < 4; ++k) cpu().weight[k] = 7;
  p().character = 0;  // weights 0, 5, 10, 10
  at(2, 2);
  cpu().desire[1] = 9950;
  p().input_bits = kInputSpell | kInputLeft;  // the pads' bits of this poll
  p().auto_charge_handler(p());
  EXPECT_EQ(p().input_bits, kInputLeft);  // 9950 + 10 x 5: full, released
  const int32_t hollin[4] = {0, 5, 10, 10};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(cpu().weight[k], hollin[k]) << k;
  EXPECT_EQ(cpu().desire[1], 0);
  EXPECT_TRUE(cpu().trigger);
  at(1, 1);  // weight 0 on slot 0: its desire never fills
  p().input_bits = 0;
  p().auto_charge_handler(p());
  EXPECT_EQ(p().input_bits, kInputSpell);
  EXPECT_EQ(cpu().desire[0], 0);
  // The last character with weights of its own.
  p().character = 9;
  p().auto_charge_handler(p());
  const int32_t ninth[4] = {0, 0, 10, 10};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(cpu().weight[k], ninth[k]) << k;
  // A character without weights of its own keeps the controller's.
  for (const int character : {10, 11, 12}) {
    for (int k = 0; k < 4; ++k) cpu().weight[k] = 7;
    cpu().desire[0] = 0;
    p().character = character;
    p().auto_charge_handler(p());
    for (int k = 0; k < 4; ++k) EXPECT_EQ(cpu().weight[k], 7) << "character " << character << " slot " << k;
    EXPECT_EQ(cpu().desire[0], 70) << "character " << character;
  }
}

}  // namespace
