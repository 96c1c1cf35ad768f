/*
 * Tests two CPU routines: one steers a falling card toward the leftmost hole of the lowest field
 * row with room, and one holds the spell input until the charge reaches the highest affordable
 * level. The placement tests lay out field cards, rebuild the occupancy map and call the routine
 * through place(), which zeroes the input bits first so each check sees only that call's presses.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/spells/spell_slot.h"
#include "cpu/charge_strategies.h"
#include "cpu/placement_gap.h"
#include "cpu_test_support.h"

namespace {

using cpu_test::CpuFixture;

class PlaceLowestGapTest : public CpuFixture {
 protected:
  void SetUp() override {
    configure_cpu_controller(cpu(), kNoSpellWeights, 0, 0, 0);
    // An interval of 1 makes every frame a think frame, so place() acts on each call unless a test
    // raises it.
    cpu().think_interval = 1;
  }
  void place() {
    p().input_bits = 0;
    cpu_place_00_lowest_gap(cpu());
  }
};

// One starting column of the falling card, with the input bits and drop request expected after a
// single call.
struct GapCase {
  const char* name;
  int card_column;
  uint8_t bits;
  bool drop;
};

TEST_F(PlaceLowestGapTest, SteersIntoTheLeftmostHoleOfTheLowestRowWithRoom) {
  // The bottom row holds cards in columns 0, 1 and 3: the target is column 2.
  put_field_row(0, {{1, 2}, {2, 5}, {0, 0}, {3, 9}, {0, 0}});
  const GapCase cases[] = {
      {"from the right", 4, kInputLeft, false},
      {"from the left", 0, kInputRight, false},
      {"arrived", 2, 0, true},
  };
  for (const GapCase& c : cases) {
    // Resetting the count replaces the previous case's card, so exactly one card falls.
    p().falling_count = 0;
    add_falling(c.card_column, 9, true);
    update_map();
    place();
    EXPECT_EQ(p().input_bits, c.bits) << c.name;
    EXPECT_EQ(cpu().drop_request, c.drop) << c.name;
  }
  // Blocked on the way: drop where it is.
  p().falling_count = 0;
  add_falling(4, 9, true);
  // A field card in column 3 stands between the card in column 4 and its target, column 2.
  put_field_card(3, 9);
  update_map();
  place();
  EXPECT_EQ(p().input_bits, 0);
  EXPECT_TRUE(cpu().drop_request);
  // The lowest row's only hole in the last column.
  p().field[3][9] = Card{};
  // With column 2 filled, column 4 is the bottom row's only hole, to the right of the card.
  put_field_card(2, 0);
  p().falling_count = 0;
  add_falling(2, 9, true);
  update_map();
  place();
  EXPECT_EQ(p().input_bits, kInputRight);
}

TEST_F(PlaceLowestGapTest, UncontrolledCardPressesDownAndClearsTheRequest) {
  add_falling(1, 9, false);
  update_map();
  cpu().drop_request = true;
  place();
  EXPECT_EQ(p().input_bits, kInputDown);
  EXPECT_FALSE(cpu().drop_request);
}

TEST_F(PlaceLowestGapTest, FullFieldSendsTheCardRightUntilBlocked) {
  fill_rows(kFieldRows);
  add_falling(2, 11, true);
  p().occupied[3][11] = 0;  // the cell right of the card is free in this map
  // The map is not rebuilt here, so the routine reads the hand-edited free cell.
  place();
  EXPECT_EQ(p().input_bits, kInputRight);
  EXPECT_FALSE(cpu().drop_request);
}

TEST_F(PlaceLowestGapTest, ActsOnThinkFramesOnly) {
  add_falling(4, 9, true);
  update_map();
  cpu().think_interval = 3;
  std::vector<uint8_t> bits;
  // With interval 3, only counters 3 and 6 are think frames; the zeroes between them show that
  // nothing was pressed.
  for (int counter = 1; counter <= 6; ++counter) {
    cpu().frame_counter = counter;
    place();
    bits.push_back(p().input_bits);
  }
  EXPECT_EQ(bits, (std::vector<uint8_t>{0, 0, kInputLeft, 0, 0, kInputLeft}));
}

struct ChargeCase {
  const char* name;
  int affordable;
  int charge_level;
  int cost;        // of the card at the top affordable level
  int kind;
  int running;     // kind running in the opponent's effect list; -1 none
  bool spell_held;
};

TEST_F(CpuFixture, ChargeToMaxReleasesAtTheHighestAffordableLevel) {
  const ChargeCase cases[] = {
      {"nothing affordable", 0, 0, 1, 13, -1, true},
      {"still charging", 2, 1, 1, 13, -1, true},
      {"at the top: release", 2, 2, 1, 13, -1, false},
      {"at the top, a free card already running: hold", 2, 2, 0, 13, 13, true},
      {"at the top, a free card of another kind running: release", 2, 2, 0, 13, 12, false},
      {"a paid card runs whatever runs on the opponent", 2, 2, 3, 13, 13, false},
      {"charged past the affordable level", 1, 2, 1, 13, -1, true},
  };
  for (const ChargeCase& c : cases) {
    p().affordable_slots = c.affordable;
    p().charge_level = c.charge_level;
    // Every cost is reset so the previous case's top-slot cost does not carry over.
    for (int k = 0; k < 4; ++k) p().spell_slots[k].cost = 1;
    if (c.affordable > 0) {
      p().spell_slots[c.affordable - 1].cost = c.cost;
      p().spell_slots[c.affordable - 1].kind = c.kind;
    }
    // With nothing running the count is 0, so the -1 written to entry 0 lies outside the list.
    opponent().effect_count = c.running >= 0 ? 1 : 0;
    opponent().effect_list[0].kind = c.running;
    p().input_bits = 0;
    cpu_charge_00_to_max(cpu());
    EXPECT_EQ(p().input_bits, c.spell_held ? kInputSpell : 0) << c.name;
  }
}

}  // namespace
