// Two linked players of a fresh battle with their spell records in place and
// recognisable sound handles; and effect entries put straight into a list and
// stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"
#include "platform/platform.h"
#include "support/test_battle.h"

namespace spell_test {

constexpr int kSoundHandleBase = 1000;

// A new entry at the end of the player's list, as an insertion leaves it: age
// -1, the frames to run and the casts merged into it.
inline SpellSlot& add_entry(Player& player, int32_t kind, int32_t frames, int32_t stacks = 1) {
  SpellSlot& e = player.effect_list[player.effect_count++];
  e.kind = kind;
  e.frames_left = frames;
  e.age = -1;
  e.stacks = stacks;
  return e;
}

// The same with the caster's side in scratch_x, as a cast by the player's
// opponent leaves it.
inline SpellSlot& add_cast_entry(Player& player, int32_t kind, int32_t frames) {
  SpellSlot& e = add_entry(player, kind, frames);
  e.scratch_x = player.others[0]->side;
  return e;
}

// Steps the entry until it has run its action for the given age; it must not
// end on the way.
inline void step_to_age(SpellSlot& e, int32_t age) {
  while (e.age < age) ASSERT_TRUE(update_spell_effect(e)) << "age " << e.age;
}

class SpellFixture : public BattleTest {
 protected:
  explicit SpellFixture(const Edition& edition = kFullEdition) : BattleTest(edition, 4711, kSoundHandleBase) {}

  void SetUp() override {
    BattleTest::SetUp();
    headless::ClearLog();
  }

  void give_character(Player& player, int32_t character) {
    player.character = character;
    assign_spell_loadout(player);
  }
};

class BaseSpellFixture : public SpellFixture {
 protected:
  BaseSpellFixture() : SpellFixture(kBaseEdition) {}
};

}  // namespace spell_test
