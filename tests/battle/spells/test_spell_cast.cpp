/*
 * Tests of spell casting: a caster's charged slot is paid for from the gauge, put as an entry on a
 * player's effect list or merged into an entry of the same kind, and marked by a cut-in visual
 * effect and a freeze. The first argument of cast_spell_card and force_cast_spell is the player
 * whose list gets the entry; the slot belongs to the caster. While the freeze lasts, every cast is
 * refused with nothing changed. step_spell_charge charges slots while the spell button is held and
 * casts on release, and the quick-spell tests cover the slot whose stored duration grows with each
 * Cancel cast. Helpers charge a slot, read the newest visual effect and fill an effect list.
 */
#include <gtest/gtest.h>

#include "battle/player.h"
#include "battle/spells/spell_cast.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"
#include "battle/visual_effect.h"
#include "test_spell_support.h"

namespace {

using spell_test::SpellFixture;

class SpellCastTest : public SpellFixture {
 protected:
  // Setting charge to charge_need meets the full-charge check without stepping frames.
  SpellSlot& charged_slot(Player& caster, int32_t index) {
    SpellSlot& slot = caster.spell_slots[index];
    slot.charge = slot.charge_need;
    return slot;
  }
  const VisualEffect& last_visual_effect() const {
    // effect_write is the next place to write, so the newest effect is one back; adding
    // kEffectRingSize keeps the index positive when effect_write is 0.
    return game->effects[(game->effect_write + kEffectRingSize - 1) % kEffectRingSize];
  }
  // Kinds first_kind to first_kind + count - 1, each with 100 frames, and effect_count set to
  // count.
  void fill_list(Player& player, int32_t first_kind, int32_t count = kEffectListSize) {
    for (int32_t i = 0; i < count; ++i) {
      player.effect_list[i].kind = first_kind + i;
      player.effect_list[i].frames_left = 100;
    }
    player.effect_count = count;
  }
};

TEST_F(SpellCastTest, NormalCastInsertsPaysFreezesAndShowsTheCutIn) {
  give_character(p1(), 3);  // Pesk: slot 1 is kind 15, 2/60/O/900
  p1().gauge_level = 3;
  p1().gauge_points = 1000;
  SpellSlot& slot = charged_slot(p1(), 1);
  // Taken so the test can check that exactly one visual effect is written.
  const int32_t write_before = game->effect_write;
  // Whatever an earlier occupant left in the record is written over.
  SpellSlot& stale = p0().effect_list[0];
  stale.age = 40;
  stale.scratch_x = 3;
  stale.scratch_y = 7;
  stale.stacks = 9;

  ASSERT_TRUE(cast_spell_card(p0(), slot));

  ASSERT_EQ(p0().effect_count, 1);
  EXPECT_EQ(p1().effect_count, 0);
  const SpellSlot& e = p0().effect_list[0];
  EXPECT_EQ(e.owner, &p0());
  EXPECT_EQ(e.kind, 15);
  EXPECT_EQ(e.cost, 2);
  EXPECT_EQ(e.charge_need, 60);
  EXPECT_EQ(e.charge, 60);
  EXPECT_EQ(e.target, kTargetOpponent);
  EXPECT_EQ(e.frames_left, 900);
  EXPECT_EQ(e.age, -1);
  EXPECT_EQ(e.stacks, 1);
  // The caster here is p1, so scratch_x holds its side, 1; a left-side caster gives 0.
  EXPECT_EQ(e.scratch_x, 1);  // the caster's side
  EXPECT_EQ(e.scratch_y, 0);

  // Level 3 pays 2: (1 + 2) x 1000 x 500 / ((1 + 2 + 2) x 500).
  EXPECT_EQ(p1().gauge_level, 1);
  EXPECT_EQ(p1().gauge_points, 600);
  EXPECT_EQ(slot.charge, 0);
  // The cut-in sets a freeze of 60 frames.
  EXPECT_EQ(game->cut_in_freeze, 60);
  EXPECT_EQ(sounds(13), 1);

  EXPECT_EQ(game->effect_write, write_before + 1);
  const VisualEffect& cut_in = last_visual_effect();
  EXPECT_EQ(cut_in.kind, kEffectCutInRight);
  EXPECT_EQ(cut_in.side, 1);
  // x is the caster's character (3) and y the cast kind (15).
  EXPECT_EQ(cut_in.x, 3);
  EXPECT_EQ(cut_in.y, 15);
  EXPECT_TRUE(cut_in.active);
}

TEST_F(SpellCastTest, CastDuringTheFreezeDoesNothing) {
  give_character(p0(), 0);
  p0().gauge_level = 5;
  p0().gauge_points = 700;
  SpellSlot& slot = charged_slot(p0(), 0);
  // A freeze of even one frame refuses the cast before any check of cost or charge.
  game->cut_in_freeze = 1;
  EXPECT_FALSE(cast_spell_card(p1(), slot));
  EXPECT_EQ(p1().effect_count, 0);
  EXPECT_EQ(p0().gauge_level, 5);
  EXPECT_EQ(p0().gauge_points, 700);
  EXPECT_EQ(slot.charge, 30);
  EXPECT_EQ(game->cut_in_freeze, 1);
  EXPECT_EQ(sounds(13), 0);
}

TEST_F(SpellCastTest, CastNeedsTheLevelAndTheFullCharge) {
  give_character(p0(), 0);  // slot 0: kind 0, cost 2, charge 30
  SpellSlot& slot = p0().spell_slots[0];
  p0().gauge_level = 1;
  slot.charge = 30;
  // Level 1 is below the cost of 2, so the cast is refused; then charge 29 is short of 30.
  EXPECT_FALSE(cast_spell_card(p1(), slot));
  p0().gauge_level = 2;
  slot.charge = 29;
  EXPECT_FALSE(cast_spell_card(p1(), slot));
  EXPECT_EQ(p1().effect_count, 0);
  EXPECT_EQ(game->cut_in_freeze, 0);

  // The level exactly at the cost: level 0, points scaled by 2 / (cost + 2).
  slot.charge = 30;
  p0().gauge_points = 900;
  EXPECT_TRUE(cast_spell_card(p1(), slot));
  EXPECT_EQ(p0().gauge_level, 0);
  EXPECT_EQ(p0().gauge_points, 450);
}

TEST_F(SpellCastTest, SecondCastMergesWithoutCutInOrFreeze) {
  give_character(p0(), 0);  // slot 0: kind 0, 120 frames
  p0().gauge_level = 9;
  ASSERT_TRUE(cast_spell_card(p1(), charged_slot(p0(), 0)));
  p1().effect_list[0].frames_left = 50;
  p1().effect_list[0].age = 70;
  // The first cast's freeze is cleared so the second cast is not refused.
  game->cut_in_freeze = 0;
  const int32_t write_before = game->effect_write;

  ASSERT_TRUE(cast_spell_card(p1(), charged_slot(p0(), 0)));
  ASSERT_EQ(p1().effect_count, 1);
  EXPECT_EQ(p1().effect_list[0].stacks, 2);
  // The merge adds the new duration to what is left, 50 + 120 = 170, and keeps the running age.
  EXPECT_EQ(p1().effect_list[0].frames_left, 170);
  EXPECT_EQ(p1().effect_list[0].age, 70);
  // Each cast still pays 2 levels: 9 to 7 to 5.
  EXPECT_EQ(p0().gauge_level, 5);
  EXPECT_EQ(game->cut_in_freeze, 0);
  EXPECT_EQ(game->effect_write, write_before);
  EXPECT_EQ(sounds(13), 2);
}

TEST_F(SpellCastTest, BothTargetCastExtendsOneListAndStartsTheOther) {
  give_character(p0(), 8);  // Frell: slot 0 is kind 25, 2/30/B/540
  p0().gauge_level = 4;
  p1().effect_list[0].kind = 25;
  p1().effect_list[0].frames_left = 10;
  p1().effect_list[0].stacks = 1;
  p1().effect_count = 1;
  const int32_t write_before = game->effect_write;

  ASSERT_TRUE(cast_spell_card(p1(), charged_slot(p0(), 0)));
  EXPECT_EQ(p1().effect_count, 1);
  // The target's entry is extended, 10 + 540 = 550, while the caster gets a fresh entry with the
  // full 540.
  EXPECT_EQ(p1().effect_list[0].frames_left, 550);
  EXPECT_EQ(p1().effect_list[0].stacks, 2);
  ASSERT_EQ(p0().effect_count, 1);
  EXPECT_EQ(p0().effect_list[0].kind, 25);
  EXPECT_EQ(p0().effect_list[0].frames_left, 540);
  // This caster is on the left, so its own entry's scratch_x is 0.
  EXPECT_EQ(p0().effect_list[0].scratch_x, 0);
  EXPECT_EQ(game->effect_write, write_before + 1);
  EXPECT_EQ(last_visual_effect().kind, kEffectCutInLeft);
  EXPECT_EQ(last_visual_effect().x, 8);
  EXPECT_EQ(last_visual_effect().y, 25);
  EXPECT_EQ(game->cut_in_freeze, 60);
}

TEST_F(SpellCastTest, CastIntoAFullListIsRefused) {
  give_character(p0(), 0);
  p0().gauge_level = 6;
  p0().gauge_points = 100;
  // The list is filled with kinds 40 onward, so kind 0 has no entry to merge into.
  fill_list(p1(), 40);
  SpellSlot& slot = charged_slot(p0(), 0);  // kind 0 is not in the list
  const int32_t write_before = game->effect_write;

  EXPECT_FALSE(cast_spell_card(p1(), slot));
  EXPECT_EQ(p1().effect_count, kEffectListSize);
  EXPECT_EQ(p0().gauge_level, 6);
  EXPECT_EQ(p0().gauge_points, 100);
  EXPECT_EQ(slot.charge, 30);
  EXPECT_EQ(game->cut_in_freeze, 0);
  EXPECT_EQ(game->effect_write, write_before);
  EXPECT_EQ(sounds(13), 0);

  // A kind already in the full list still merges.
  fill_list(p1(), 0);
  EXPECT_TRUE(cast_spell_card(p1(), slot));
  // The merge adds 120 to the 100 frames fill_list gave, making 220.
  EXPECT_EQ(p1().effect_list[0].frames_left, 220);

  // With one place left the new entry takes it.
  fill_list(p1(), 40, kEffectListSize - 1);
  game->cut_in_freeze = 0;
  // The merge spent the level and the charge, so both are given back before the next cast.
  p0().gauge_level = 6;
  slot.charge = slot.charge_need;
  EXPECT_TRUE(cast_spell_card(p1(), slot));
  EXPECT_EQ(p1().effect_count, kEffectListSize);
  EXPECT_EQ(p1().effect_list[kEffectListSize - 1].kind, 0);
}

TEST_F(SpellCastTest, BothTargetCastWithTheCastersListFullIsRefusedWhole) {
  give_character(p0(), 8);  // kind 25, both
  p0().gauge_level = 4;
  fill_list(p0(), 40);
  // The caster's list is full, so nothing is written to the opponent's list either, and no gauge
  // is paid.
  EXPECT_FALSE(cast_spell_card(p1(), charged_slot(p0(), 0)));
  EXPECT_EQ(p1().effect_count, 0);
  EXPECT_EQ(p0().gauge_level, 4);
}

TEST_F(SpellCastTest, ForcedCastCountsStacksAndIgnoresCostAndTarget) {
  give_character(p0(), 1);  // Bexa: slot 1 is kind 6, caster target
  SpellSlot& slot = p0().spell_slots[1];
  slot.stacks = 2;
  p0().gauge_level = 0;
  p1().effect_list[0].scratch_x = 4;  // left by an earlier occupant
  p1().effect_list[0].scratch_y = 6;

  ASSERT_TRUE(force_cast_spell(p1(), slot));
  // A forced cast adds one to the slot's stacks and gives the new entry that count, 2 + 1 = 3.
  EXPECT_EQ(slot.stacks, 3);
  ASSERT_EQ(p1().effect_count, 1);
  EXPECT_EQ(p0().effect_count, 0);
  EXPECT_EQ(p1().effect_list[0].stacks, 3);
  EXPECT_EQ(p1().effect_list[0].scratch_x, 0);
  EXPECT_EQ(p1().effect_list[0].scratch_y, 0);
  EXPECT_EQ(p1().effect_list[0].age, -1);
  // The entry lands on p1 although kind 6 targets the caster, and no gauge level is needed or
  // paid.
  EXPECT_EQ(p1().effect_list[0].frames_left, 60);
  EXPECT_TRUE(p0().own_spell_running);
  EXPECT_EQ(p0().gauge_level, 0);
  EXPECT_EQ(game->cut_in_freeze, 60);

  // During the freeze nothing at all happens, not even the count.
  EXPECT_FALSE(force_cast_spell(p1(), slot));
  EXPECT_EQ(slot.stacks, 3);
  EXPECT_EQ(p1().effect_list[0].stacks, 3);

  // A forced cast by the right player leaves 0 in scratch_x as well, not its side.
  game->cut_in_freeze = 0;
  give_character(p1(), 1);
  p0().effect_list[0].scratch_x = 4;
  ASSERT_TRUE(force_cast_spell(p0(), p1().spell_slots[1]));
  ASSERT_EQ(p0().effect_count, 1);
  EXPECT_EQ(p0().effect_list[0].kind, 6);
  EXPECT_EQ(p0().effect_list[0].scratch_x, 0);
  EXPECT_EQ(p0().effect_list[0].stacks, 1);
}

TEST_F(SpellCastTest, ChargingSlotByColumnAndCastingOnRelease) {
  give_character(p0(), 3);  // Pesk: slot 0 kind 16 (1/1), slot 1 kind 15 (2/60)
  p0().gauge_level = 2;
  p0().input_bits = kInputSpell;
  // With level 2, slot 0 (charge need 1) is full in one frame, raising the charge level to 1 and
  // playing sound 10.
  step_spell_charge(p0());
  EXPECT_EQ(p0().charge_level, 1);
  EXPECT_EQ(sounds(10), 1);
  for (int k = 0; k < 59; ++k) step_spell_charge(p0());
  EXPECT_EQ(p0().charge_level, 1);
  EXPECT_EQ(p0().spell_slots[1].charge, 59);
  step_spell_charge(p0());
  // Slot 1 fills after 60 frames, raising the level to 2.
  EXPECT_EQ(p0().charge_level, 2);
  EXPECT_EQ(sounds(10), 2);
  // Slot 2 costs 3: above the level, it does not charge.
  step_spell_charge(p0());
  EXPECT_EQ(p0().spell_slots[2].charge, 0);

  p0().input_bits = 0;
  // Release casts the slot at charge level minus one, slot 1 with kind 15, pays its cost, and
  // clears the charge level and every slot's charge.
  step_spell_charge(p0());
  ASSERT_EQ(p1().effect_count, 1);
  EXPECT_EQ(p1().effect_list[0].kind, 15);
  EXPECT_EQ(p0().gauge_level, 0);
  EXPECT_EQ(p0().charge_level, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p0().spell_slots[i].charge, 0);
  EXPECT_EQ(p0().bonus_flags[12], 0);
  // A release at charge level 2 sets bonus_flags[14] and clears bonus_flags[12]; level 1 does the
  // same with index 13.
  EXPECT_EQ(p0().bonus_flags[14], 1);
}

TEST_F(SpellCastTest, CostZeroCardNeedsOneLevelToCharge) {
  give_character(p0(), 6);  // Orrel: slot 0 kind 40 costs 0, charge 30
  p0().input_bits = kInputSpell;
  p0().gauge_level = 0;
  // Even a cost of 0 needs gauge level 1 before the slot charges.
  step_spell_charge(p0());
  EXPECT_EQ(p0().spell_slots[0].charge, 0);
  p0().gauge_level = 1;
  step_spell_charge(p0());
  EXPECT_EQ(p0().spell_slots[0].charge, 1);
}

TEST_F(SpellCastTest, ChargeLevelStopsAtTheUltimateSlot) {
  p0().character = 20;  // no loadout: every slot costs 0 and charges in one frame
  assign_spell_loadout(p0());
  p0().gauge_level = 9;
  p0().input_bits = kInputSpell;
  for (int k = 0; k < 20; ++k) step_spell_charge(p0());
  // The charge level stops at 4, one per slot.
  EXPECT_EQ(p0().charge_level, 4);
}

// Under the boss rule the spell button neither charges nor casts, and a
// release leaves what is charged as it is.
TEST_F(SpellCastTest, BossRuleNeitherChargesNorCasts) {
  give_character(p0(), 3);  // Pesk: slot 0 kind 16 (1/1)
  p0().boss_rule = true;
  p0().gauge_level = 9;
  p0().input_bits = kInputSpell;
  step_spell_charge(p0());
  EXPECT_EQ(p0().spell_slots[0].charge, 0);
  EXPECT_EQ(p0().charge_level, 0);
  p0().spell_slots[0].charge = 1;
  p0().charge_level = 1;
  p0().input_bits = 0;
  step_spell_charge(p0());
  EXPECT_EQ(p1().effect_count, 0);
  EXPECT_EQ(p0().spell_slots[0].charge, 1);
  EXPECT_EQ(p0().charge_level, 1);
  EXPECT_EQ(p0().gauge_level, 9);
}

TEST_F(SpellCastTest, ReleaseAtLevelZeroCastsNothingButClearsTheCharge) {
  give_character(p0(), 0);
  p0().spell_slots[0].charge = 12;
  p0().spell_slots[3].charge = 7;
  p0().input_bits = 0;
  step_spell_charge(p0());
  // A release with no charge level casts nothing but still clears every slot's charge.
  EXPECT_EQ(p0().spell_slots[0].charge, 0);
  EXPECT_EQ(p0().spell_slots[3].charge, 0);
  EXPECT_EQ(p1().effect_count, 0);
  EXPECT_EQ(p0().bonus_flags[12], 0);
}

TEST_F(SpellCastTest, ReleaseAtLevelOneCastsSlotZeroAndMarksLevelOne) {
  give_character(p0(), 3);  // Pesk: slot 0 kind 16 (1/1)
  // Level 0 releases without charging; level 1 charges slot 0 for one frame first.
  for (const int32_t level : {0, 1}) {
    p1().effect_count = 0;
    game->cut_in_freeze = 0;
    p0().gauge_level = 1;
    p0().bonus_flags[12] = 1;
    p0().bonus_flags[13] = 0;
    p0().input_bits = kInputSpell;
    if (level == 1) step_spell_charge(p0());
    ASSERT_EQ(p0().charge_level, level);
    p0().input_bits = 0;
    step_spell_charge(p0());
    EXPECT_EQ(p1().effect_count, level) << level;
    EXPECT_EQ(p1().effect_list[0].kind, level == 1 ? 16 : 0) << level;
    // bonus_flags[12] is cleared only when something is cast.
    EXPECT_EQ(p0().bonus_flags[12], 1 - level) << level;
    EXPECT_EQ(p0().bonus_flags[13], level) << level;
  }
}

class QuickSpellTest : public SpellCastTest {
 protected:
  void SetUp() override {
    SpellCastTest::SetUp();
    give_character(p0(), 0);
    SpellSlot& quick = p0().spell_slots[kQuickSpellSlot];
    // The quick slot takes kind 82's parameters; its stored duration starts at 225.
    set_spell_parameters(quick, 82, game->edition);
    // Set so the tests can see a quick cast clear it.
    p0().bonus_flags[11] = 1;
  }
  SpellSlot& quick() { return p0().spell_slots[kQuickSpellSlot]; }
};

TEST_F(QuickSpellTest, CancelCastsWithTheStoredDurationDoubled) {
  p0().gauge_level = 1;
  p0().input_bits = kInputCancel;
  cast_quick_spell_on_cancel(p0());
  // The stored 225 is doubled to 450, and the entry goes on the caster's own list.
  EXPECT_EQ(quick().frames_left, 450);
  ASSERT_EQ(p0().effect_count, 1);
  EXPECT_EQ(p0().effect_list[0].kind, 82);
  EXPECT_EQ(p0().effect_list[0].frames_left, 450);
  EXPECT_EQ(p1().effect_count, 0);
  EXPECT_EQ(p0().gauge_level, 0);
  EXPECT_EQ(p0().bonus_flags[11], 0);

  // Level 0: Cancel does nothing.
  game->cut_in_freeze = 0;
  cast_quick_spell_on_cancel(p0());
  EXPECT_EQ(quick().frames_left, 450);

  // The next cast doubles again from there.
  p0().gauge_level = 1;
  cast_quick_spell_on_cancel(p0());
  EXPECT_EQ(quick().frames_left, 900);
  // The stored 450 doubles to 900, and the merge adds it to the entry: 450 + 900 = 1350.
  EXPECT_EQ(p0().effect_list[0].frames_left, 1350);
}

TEST_F(QuickSpellTest, OverflowingColumnQuadruplesAndBossRuleKeepsIt) {
  p0().gauge_level = 2;
  p0().input_bits = kInputCancel;
  p0().overflow_frames = 1;
  cast_quick_spell_on_cancel(p0());
  // With overflow_frames set the stored 225 is multiplied by four instead, making 900.
  EXPECT_EQ(quick().frames_left, 900);

  game->cut_in_freeze = 0;
  p0().boss_rule = true;
  cast_quick_spell_on_cancel(p0());
  // Under the boss rule the stored duration stays at 900, but the cast still goes through and
  // merges, giving 2 stacks.
  EXPECT_EQ(quick().frames_left, 900);
  EXPECT_EQ(p0().effect_list[0].stacks, 2);
}

TEST_F(QuickSpellTest, PresetBoardRefusesCancel) {
  p0().gauge_level = 2;
  p0().input_bits = kInputCancel;
  p0().scripted_board = true;
  cast_quick_spell_on_cancel(p0());
  EXPECT_EQ(p0().effect_count, 0);
  // The refused cast leaves the stored duration at its starting 225.
  EXPECT_EQ(quick().frames_left, 225);
}

TEST_F(QuickSpellTest, StoredDurationStopsGrowingAtTheTimerLimit) {
  p0().input_bits = kInputCancel;
  for (int k = 0; k < 40; ++k) {
    p0().gauge_level = 1;
    game->cut_in_freeze = 0;
    cast_quick_spell_on_cancel(p0());
  }
  // 225 doubles to 57600 after eight casts; the next would pass 60000, so it stops there.
  EXPECT_EQ(quick().frames_left, 60000);
}

TEST_F(QuickSpellTest, EmergencyQuickSpellForALowHandicap) {
  p0().handicap = 2;
  p0().gauge_level = 3;
  p0().overflow_frames = 61;
  // Handicap 2 refuses the emergency cast even with the column overflowing.
  EXPECT_FALSE(cast_emergency_quick_spell(p0()));
  EXPECT_EQ(p0().effect_count, 0);

  p0().handicap = 1;
  EXPECT_TRUE(cast_emergency_quick_spell(p0()));
  // The emergency cast multiplies the stored 225 by four, clears overflow_frames and pays one
  // level, 3 to 2.
  EXPECT_EQ(quick().frames_left, 900);
  ASSERT_EQ(p0().effect_count, 1);
  EXPECT_EQ(p0().effect_list[0].frames_left, 900);
  EXPECT_EQ(p0().overflow_frames, 0);
  EXPECT_EQ(p0().gauge_level, 2);

  // Even on a preset board.
  game->cut_in_freeze = 0;
  p0().scripted_board = true;
  EXPECT_TRUE(cast_emergency_quick_spell(p0()));
  // The second emergency cast multiplies the stored 900 by four to 3600 and merges it into the
  // entry: 900 + 3600.
  EXPECT_EQ(p0().effect_list[0].frames_left, 900 + 3600);
}

}  // namespace
