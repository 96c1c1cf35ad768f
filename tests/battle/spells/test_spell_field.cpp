/*
 * Drives each field-changing spell kind through its frames against two players' 5-by-12 fields. At
 * the ages where something happens, it checks the cards, the visual effects written to the game's
 * ring, the sounds and the random draws. FieldSpellTest builds on MatchFixture with helpers that
 * place cards, fill fields, pick ring effects of one kind and draw a field as text.
 * BaseFieldSpellTest runs the same fixture on the base edition, and RouletteTest plants the deck
 * card the roulette reads. Most tests add an entry, advance it with step_to_age to just before and
 * then just at an event, and compare the state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../test_attack_support.h"
#include "test_spell_support.h"
#include "battle/card.h"
#include "battle/deck.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_families.h"
#include "battle/spells/spell_slot.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"

namespace {

using attack_test::MatchFixture;
using spell_test::add_entry;
using spell_test::step_to_age;

// Sound ids looked up through the headless sound log: gunfire counts the bombardment's shots, and
// the beam sound belongs to the field beam.
constexpr int kSoundGunfire = 3;
constexpr int kSoundBeam = 20;

class FieldSpellTest : public MatchFixture {
 protected:
  // Takes the edition so BaseFieldSpellTest can rerun the same helpers on kBaseEdition.
  explicit FieldSpellTest(const Edition& edition = kFullEdition) : MatchFixture(edition) {}

  // Writes both the true and the shown face, so the placed card carries no disguise; suit 0 and
  // number 0 empty the cell.
  void put(Player& player, int c, int r, int suit, int number, int variant = 0) {
    Card& cell = player.field[c][r];
    cell.shown_suit = cell.suit = suit;
    cell.shown_number = cell.number = number;
    cell.variant = variant;
  }
  // Five full columns of twelve give 60 cards, the count the tests subtract from.
  void fill_field(Player& player) {
    for (int c = 0; c < 5; ++c) fill_column(player, c, 12);
  }

  // Collects the ring entries of one kind from effect_oldest up to effect_write, in write order,
  // so tests can check their count, order and ages.
  std::vector<VisualEffect*> ring_of(int kind) {
    std::vector<VisualEffect*> found;
    for (int i = game->effect_oldest; i < game->effect_write; ++i)
      if (game->effects[i].kind == kind) found.push_back(&game->effects[i]);
    return found;
  }
  // The field as '#' (card) and '.' (empty), row 11 first, one string per row.
  std::vector<std::string> picture(const Player& player) const {
    std::vector<std::string> rows;
    // Row 11 comes first, so picture(p)[11 - r] is row r, as in picture(p)[9] for row 2.
    for (int r = 11; r >= 0; --r) {
      std::string line;
      for (int c = 0; c < 5; ++c) line += player.field[c][r].suit != 0 ? '#' : '.';
      rows.push_back(line);
    }
    return rows;
  }
};

class BaseFieldSpellTest : public FieldSpellTest {
 protected:
  BaseFieldSpellTest() : FieldSpellTest(kBaseEdition) {}
};

// ---- Cross blast ------------------------------------------------------------

TEST_F(FieldSpellTest, CrossBlastAimsAtTheLowestHoleAndClearsItsRowAndColumn) {
  // p1 is both the owner and the field aimed at. The aim at age 1 picks the lowest empty cell, and
  // the blast at age 64 clears that row and the column below it.
  fill_field(p1());
  // Holes: column 1 from row 9, column 3 from row 4, column 4 from row 4.
  for (int r = 9; r < 12; ++r) put(p1(), 1, r, 0, 0);
  for (int r = 4; r < 12; ++r) put(p1(), 3, r, 0, 0);
  for (int r = 4; r < 12; ++r) put(p1(), 4, r, 0, 0);
  SpellSlot& e = add_entry(p1(), 0, 120);
  // The aim overwrites this here, since the field has holes.
  e.scratch_x = 0;

  step_to_age(e, 0);
  // Before the aim at age 1 the row is still 0 and no flash has been written.
  EXPECT_EQ(e.scratch_y, 0);
  EXPECT_TRUE(ring_of(kEffectRowFlash).empty());
  step_to_age(e, 1);
  EXPECT_EQ(e.scratch_x, 3);  // column 3 and 4 tie at row 4: the leftmost wins
  EXPECT_EQ(e.scratch_y, 4);
  ASSERT_EQ(ring_of(kEffectRowFlash).size(), 1u);
  ASSERT_EQ(ring_of(kEffectColumnFlash).size(), 1u);
  // Flash positions are x = 42 * column + 548 on p1's side and y = 504 - 42 * row: 674 for column
  // 3 and 336 for row 4.
  EXPECT_EQ(ring_of(kEffectColumnFlash)[0]->x, 42 * 3 + 548);
  EXPECT_EQ(ring_of(kEffectRowFlash)[0]->y, 504 - 42 * 4);

  // Age 63 is the last frame before the blast; 60 - 3 - 8 - 8 = 41 cards remain.
  step_to_age(e, 63);
  EXPECT_EQ(field_cards(p1()), 60 - 3 - 8 - 8);
  step_to_age(e, 64);
  // Row 4 lost its three cards, column 3 its four below the hole.
  EXPECT_EQ(picture(p1()), (std::vector<std::string>{"#.#..", "#.#..", "#.#..", "###..", "###..", "###..",
                                                    "###..", ".....", "###.#", "###.#", "###.#", "###.#"}));
  // Three row cells (columns 0 to 2) and four column cells (rows 0 to 3) give seven bursts,
  // leaving 41 - 7 = 34 cards.
  const auto bursts = ring_of(kEffectCardBurst);
  ASSERT_EQ(bursts.size(), 7u);
  // For u = 11 .. 0 the row cell (u, 4), then the column cell (3, u), each
  // delayed by u.
  const int expected_ages[] = {-3, -2, -2, -1, -1, 0, 0};
  for (size_t k = 0; k < bursts.size(); ++k) EXPECT_EQ(bursts[k]->age, expected_ages[k]) << k;
}

// On an empty field the lowest hole is row 0 of column 0, so the aim overwrites scratch_x 1 with
// 0.
TEST_F(FieldSpellTest, CrossBlastOnEmptyAndFullFields) {
  SpellSlot& empty = add_entry(p1(), 0, 500);
  empty.scratch_x = 1;  // the caster's side
  step_to_age(empty, 1);
  EXPECT_EQ(empty.scratch_x, 0);
  EXPECT_EQ(empty.scratch_y, 0);

  // No hole anywhere: the column stays what it was, the caster's side on the
  // first aim, and no row of the field is aimed at.
  SpellSlot& full = add_entry(p0(), 0, 500);
  full.scratch_x = 1;
  // Refills p0 and checks that the aim at aim_age keeps the given column with scratch_y 12, one
  // past the top row. Then, 63 frames later, only that column's twelve cards go, leaving 48.
  const auto blast_full_field = [&](int32_t aim_age, int32_t column) {
    fill_field(p0());
    step_to_age(full, aim_age);
    EXPECT_EQ(full.scratch_x, column);
    EXPECT_EQ(full.scratch_y, 12);
    step_to_age(full, aim_age + 63);
    EXPECT_EQ(field_cards(p0()), 48);
    for (int r = 0; r < 12; ++r) EXPECT_EQ(p0().field[column][r].suit, 0) << r;
  };
  blast_full_field(1, 1);
  // The next period aims again...
  fill_field(p0());
  put(p0(), 3, 2, 0, 0);
  // Aims repeat every 120 frames: age 120 still holds row 12, and age 121 finds the hole at (3,
  // 2).
  step_to_age(full, 120);
  EXPECT_EQ(full.scratch_y, 12);
  step_to_age(full, 121);
  EXPECT_EQ(full.scratch_x, 3);
  EXPECT_EQ(full.scratch_y, 2);
  // Age 183 is one frame before the blast at 121 + 63 = 184, with 59 cards.
  step_to_age(full, 183);
  EXPECT_EQ(field_cards(p0()), 59);
  step_to_age(full, 184);
  // ...and on a full field once more keeps the column of that aim.
  blast_full_field(241, 3);
}

// ---- Split ------------------------------------------------------------------

TEST_F(FieldSpellTest, SplitClearsTheMiddleAndPushesColumnsOutward) {
  // Three full rows, 15 cards, with two marked cards in columns 1 and 3 to follow through the
  // push.
  for (int c = 0; c < 5; ++c) fill_column(p0(), c, 3);
  put(p0(), 1, 0, 2, 7);
  put(p0(), 3, 1, 3, 9);
  SpellSlot& e = add_entry(p0(), 2, 90);
  step_to_age(e, 0);
  EXPECT_TRUE(ring_of(kEffectColumnFlash).empty());
  // The aim at age 1 sets scratch_x to 2, the middle column.
  step_to_age(e, 1);
  EXPECT_EQ(e.scratch_x, 2);
  EXPECT_EQ(ring_of(kEffectColumnFlash).size(), 1u);
  step_to_age(e, 63);
  EXPECT_EQ(field_cards(p0()), 15);
  // The blast at 64 empties column 2's three cards, leaving 12.
  step_to_age(e, 64);
  EXPECT_EQ(ring_of(kEffectCardBurst).size(), 3u);
  EXPECT_EQ(ring_of(kEffectCardBurst)[0]->age, -2);  // row 2 first
  EXPECT_EQ(picture(p0())[9], "##.##");
  step_to_age(e, 73);
  EXPECT_EQ(picture(p0())[9], "##.##");
  // Ten frames after the blast, columns 1 and 3 move out to 0 and 4, replacing them, and their
  // cards' column fields follow; 6 cards remain.
  step_to_age(e, 74);
  EXPECT_EQ(picture(p0())[9], "#...#");
  EXPECT_EQ(field_cards(p0()), 6);
  // The old columns 0 and 4 are gone; they hold the cards of 1 and 3.
  EXPECT_EQ(p0().field[0][0].suit, 2);
  EXPECT_EQ(p0().field[0][0].number, 7);
  EXPECT_EQ(p0().field[0][0].column, 0);
  EXPECT_EQ(p0().field[4][1].suit, 3);
  EXPECT_EQ(p0().field[4][1].number, 9);
  EXPECT_EQ(p0().field[4][1].column, 4);
}

TEST_F(FieldSpellTest, SplitComesAgainEveryNinetyFramesWhileItRuns) {
  for (int c = 0; c < 5; ++c) fill_column(p0(), c, 3);
  SpellSlot& e = add_entry(p0(), 2, 300);
  // By age 153 the first split, blast at 64 and push at 74, is done.
  step_to_age(e, 153);
  EXPECT_EQ(picture(p0())[9], "#...#");
  // Refill the middle three columns so the field is back to 15 cards.
  for (int c = 1; c < 4; ++c) fill_column(p0(), c, 3);
  step_to_age(e, 154);  // 64 + 90: the middle column goes again
  EXPECT_EQ(picture(p0())[9], "##.##");
  // 164 = 74 + 90: the push comes again, leaving 6.
  step_to_age(e, 164);
  EXPECT_EQ(picture(p0())[9], "#...#");
  EXPECT_EQ(field_cards(p0()), 6);
}

TEST_F(FieldSpellTest, BossSplitKeepsItsLongPeriod) {
  // Two rows per column, 10 cards. Kind 79 blasts at 64 and pushes at 74 like kind 2.
  for (int c = 0; c < 5; ++c) fill_column(p0(), c, 2);
  SpellSlot& e = add_entry(p0(), 79, 5000);
  step_to_age(e, 74);
  EXPECT_EQ(field_cards(p0()), 4);
  EXPECT_EQ(picture(p0())[11], "#...#");
  for (int c = 0; c < 5; ++c) fill_column(p0(), c, 2);
  // With 1264 = 64 + 1200, this kind's next blast comes 1200 frames on, not 90. At 1263 the field
  // is still full; at 1264 the middle column's two cards go.
  step_to_age(e, 1263);
  EXPECT_EQ(field_cards(p0()), 10);
  step_to_age(e, 1264);
  EXPECT_EQ(field_cards(p0()), 8);
}

// ---- Garbage sweep ----------------------------------------------------------

TEST_F(FieldSpellTest, GarbageSweepVisitsOneColumnEveryTwelveFrames) {
  // Rows 0 and 2 hold suit 5 cards and row 1 suit 1 cards in every column.
  for (int c = 0; c < 5; ++c) {
    put(p0(), c, 0, 5, 15);
    put(p0(), c, 1, 1, 5);
    put(p0(), c, 2, 5, 15);
  }
  // Only suit 5 goes: a blocker, a doll and a wild card stay.
  put(p0(), 0, 3, kSuitBlocker, 15);
  put(p0(), 1, 3, kSuitMarked, 15);
  put(p0(), 2, 3, kSuitWild, 15);
  SpellSlot& e = add_entry(p0(), 6, 60);
  // Column 0's suit 5 cards are gone already at age 0, before the beams at age 1; column c is
  // swept at age 12 * c.
  step_to_age(e, 0);
  EXPECT_EQ(picture(p0())[9], ".####");
  EXPECT_EQ(p0().field[0][1].suit, 1);
  EXPECT_TRUE(ring_of(kEffectSideBeamA).empty());
  step_to_age(e, 1);
  EXPECT_EQ(ring_of(kEffectSideBeamA).size(), 1u);
  EXPECT_EQ(ring_of(kEffectSideBeamB).size(), 1u);
  // Age 23 precedes column 2's turn at 24, with columns 0 and 1 already empty in row 0.
  step_to_age(e, 23);
  EXPECT_EQ(picture(p0())[11], "..###");
  step_to_age(e, 24);
  EXPECT_EQ(e.scratch_x, 2);
  EXPECT_EQ(picture(p0())[11], "...##");
  EXPECT_EQ(picture(p0())[10], "#####");
  EXPECT_EQ(picture(p0())[8], "###..");
  // Two suit 5 cards in each of columns 0 to 2 make six bursts; row 1 and the special cards of row
  // 3 remain.
  EXPECT_EQ(ring_of(kEffectCardBurst).size(), 6u);
}

// ---- Field beam -------------------------------------------------------------

TEST_F(FieldSpellTest, FieldBeamSweepsFieldAndFallingCardsBetweenAges32And329) {
  // Kind 12 clears the field and the falling cards on each step from age 32. It also sets
  // rise_delay to 600 and leaves no stun.
  fill_column(p0(), 2, 4);
  add_falling(p0(), 1, 8, 1, 1);
  SpellSlot& e = add_entry(p0(), 12, 330);
  step_to_age(e, 31);
  EXPECT_EQ(field_cards(p0()), 4);
  EXPECT_EQ(p0().falling_count, 1);
  EXPECT_EQ(sounds(kSoundBeam), 32);  // not loaded, so never found playing
  step_to_age(e, 32);
  EXPECT_EQ(field_cards(p0()), 0);
  EXPECT_EQ(p0().falling_count, 0);
  EXPECT_EQ(p0().falling[0].suit, 0);
  EXPECT_EQ(p0().stun_frames, 0);
  EXPECT_EQ(p0().rise_delay, 600);
  // Whatever lands meanwhile goes too.
  fill_column(p0(), 0, 2);
  step_to_age(e, 33);
  EXPECT_EQ(field_cards(p0()), 0);
  step_to_age(e, 328);
  EXPECT_FALSE(update_spell_effect(e));  // the 330th step ends it
  EXPECT_EQ(field_cards(p0()), 0);
  // The halt is found once in the headless log under kSoundHandleBase plus the beam's id.
  int halted = 0;
  for (const auto& log : headless::Log())
    if (log.op == "HaltSound" && log.handle == attack_test::kSoundHandleBase + kSoundBeam) ++halted;
  EXPECT_EQ(halted, 1);
}

// With 660 frames the entry outlives the sweep: age 329 still clears, but at age 330 new cards and
// falling cards stay.
TEST_F(FieldSpellTest, FieldBeamCastTwiceSweepsUpToAge329Only) {
  SpellSlot& e = add_entry(p0(), 12, 660);
  step_to_age(e, 328);
  fill_column(p0(), 3, 2);
  add_falling(p0(), 1, 8, 1, 1);
  step_to_age(e, 329);
  EXPECT_EQ(field_cards(p0()), 0);
  EXPECT_EQ(p0().falling_count, 0);
  fill_column(p0(), 3, 2);
  add_falling(p0(), 1, 8, 1, 1);
  step_to_age(e, 330);
  EXPECT_EQ(field_cards(p0()), 2);
  EXPECT_EQ(p0().falling_count, 1);
}

// ---- Column beams ------------------------------------------------------------

TEST_F(FieldSpellTest, UltimateBeamsWalkTheColumnsEveryNinetyFrames) {
  // Each beam's variant is read from queue[11].spawn_column at the moment it is written.
  p1().queue[11].spawn_column = 3;
  SpellSlot& e = add_entry(p1(), 14, 1000);
  step_to_age(e, 0);
  EXPECT_TRUE(ring_of(kEffectColumnBeam).empty());
  // The first beam, at age 1, is column 0 on p1's side with age -30, a 30-frame delay.
  step_to_age(e, 1);
  auto beams = ring_of(kEffectColumnBeam);
  ASSERT_EQ(beams.size(), 1u);
  EXPECT_EQ(beams[0]->x, 0);
  EXPECT_EQ(beams[0]->side, 1);
  EXPECT_EQ(beams[0]->variant, 3);
  EXPECT_EQ(beams[0]->age, -30);
  p1().queue[11].spawn_column = 1;
  // Beams come at ages 1, 91, 181, 271, 361 and 451, six in all, on column (age / 90) % 5. The
  // sixth is 5 % 5 = 0, with variant 1 from the changed queue slot.
  step_to_age(e, 451);
  beams = ring_of(kEffectColumnBeam);
  ASSERT_EQ(beams.size(), 6u);
  EXPECT_EQ(beams[1]->x, 1);
  EXPECT_EQ(beams[5]->x, 0);  // (451 / 90) % 5
  EXPECT_EQ(beams[5]->variant, 1);
}

// ---- Instant landing ---------------------------------------------------------

TEST_F(FieldSpellTest, InstantLandingPutsEveryFallingCardIntoItsCell) {
  fill_column(p1(), 0, 12);
  fill_column(p1(), 2, 3);
  add_falling(p1(), 0, 4, 2, 4).variant = 6;  // inside a full column: rises to its top
  add_falling(p1(), 2, 1, 3, 8);               // inside the stack: rises out of it
  add_falling(p1(), 4, 9, 4, 12);              // in the air: lands where it is
  // The landing copies this cell's offset into the card's fall_offset.
  p1().cell_y_offsets[4][9] = 17;
  p1().field[4][9] = Card{};  // a blank record: the landing writes every field of it
  SpellSlot& e = add_entry(p1(), 16, 60);
  // At age 0 nothing has landed; all three cards land at age 1.
  step_to_age(e, 0);
  EXPECT_EQ(p1().falling_count, 3);
  step_to_age(e, 1);
  EXPECT_EQ(p1().falling_count, 0);
  const Card& top = p1().field[0][11];
  EXPECT_EQ(top.suit, 2);
  EXPECT_EQ(top.number, 4);
  EXPECT_EQ(top.variant, 6);
  EXPECT_EQ(top.state, kCardInField);
  EXPECT_EQ(p1().field[2][3].number, 8);
  EXPECT_EQ(p1().field[2][3].row, 3);
  EXPECT_EQ(p1().field[2][3].column, 2);
  EXPECT_EQ(p1().field[2][3].state, kCardInField);
  EXPECT_EQ(p1().field[4][9].number, 12);
  EXPECT_EQ(p1().field[4][9].state, kCardInField);
  EXPECT_EQ(p1().field[4][9].fall_offset, 17);
  // Column 0 stays at 12 since its top cell is taken over, column 2 grows to 4, and column 4 gets
  // its one card.
  EXPECT_EQ(field_cards(p1()), 12 + 4 + 1);
}

// ---- Band swap ----------------------------------------------------------------

TEST_F(FieldSpellTest, BandSwapExchangesTheSixRowsBelowTheOpponentsLowestHole) {
  // Owner p0, opponent (caster) p1. p1 is full up to row 8 except a hole at (2, 8).
  for (int c = 0; c < 5; ++c) fill_column(p1(), c, 10);
  // The hole at (2, 8) is p1's lowest, so the band is rows 2 to 7, the six below it.
  put(p1(), 2, 8, 0, 0);
  put(p0(), 0, 0, 1, 1);
  put(p0(), 1, 5, 2, 2);
  p0().field[1][5].shown_suit = 10;  // disguised: the swap shows the truth
  p1().field[4][3].shown_number = 16;  // on either side
  SpellSlot& e = add_entry(p0(), 23, 60);
  // Age 1 is still before the swap at age 2.
  step_to_age(e, 1);
  EXPECT_EQ(field_cards(p0()), 2);
  step_to_age(e, 2);
  EXPECT_EQ(e.scratch_y, 8);
  // Rows 2..7 exchanged: p0 gets p1's 30 cards there, p1 keeps rows 0, 1, 8, 9.
  EXPECT_EQ(field_cards(p0()), 1 + 30);
  EXPECT_EQ(p0().field[0][0].number, 1);
  EXPECT_EQ(p0().field[3][7].number, 8);  // p1's column card of row 7
  // p1 keeps rows 0 and 1 (10 cards), row 8 less its hole (4) and row 9 (5), plus p0's card from
  // (1, 5).
  EXPECT_EQ(field_cards(p1()), 10 + 4 + 5 + 1);
  EXPECT_EQ(p1().field[1][5].suit, 2);
  EXPECT_EQ(p1().field[1][5].shown_suit, 2);
  EXPECT_EQ(p0().field[4][3].shown_number, 4);
}

TEST_F(FieldSpellTest, BandSwapUsesRowsZeroToFiveOnALowFieldAndKeepsItsBandOnAFullOne) {
  // With one card at (0, 0) the lowest hole is row 0, yet scratch_y becomes 6, so the band is rows
  // 0 to 5.
  put(p1(), 0, 0, 1, 3);
  SpellSlot& e = add_entry(p0(), 23, 200);
  step_to_age(e, 2);
  EXPECT_EQ(e.scratch_y, 6);
  EXPECT_EQ(p0().field[0][0].number, 3);
  EXPECT_EQ(field_cards(p1()), 0);

  fill_field(p1());
  // Preset the band to rows 3 to 8; a full opponent field has no hole, so it stays.
  e.scratch_y = 9;
  // 62 = 2 + 60, the next swap.
  step_to_age(e, 62);
  EXPECT_EQ(e.scratch_y, 9);
  EXPECT_EQ(picture(p0())[3], "#####");   // row 8
  EXPECT_EQ(picture(p0())[8], "#####");   // row 3
  EXPECT_EQ(picture(p0())[2], ".....");   // row 9 stays
  EXPECT_EQ(picture(p0())[9], ".....");   // row 2 stays
  EXPECT_EQ(picture(p0())[11], "#....");
  // p1 gave away rows 3 to 8, 30 cards, and got p0's empty rows in return.
  EXPECT_EQ(field_cards(p1()), 30);
}

// ---- Freezes ---------------------------------------------------------------

TEST_F(FieldSpellTest, FreezeTurnsTheFieldToFrozenGarbageAndShattersItAtTheEnd) {
  // Column 1 has three cards, and a frozen garbage card with variant 8 is already at (4, 0).
  fill_column(p0(), 1, 3);
  put(p0(), 4, 0, 5, 15, 8);  // frozen garbage another spell laid
  SpellSlot& e = add_entry(p0(), 27, 120);
  step_to_age(e, 0);
  EXPECT_EQ(p0().field[1][0].suit, 1);
  // At age 1 every field card becomes suit 5, number 15, variant 8, and four frost bursts are
  // written, one per occupied cell.
  step_to_age(e, 1);
  EXPECT_EQ(ring_of(kEffectFrostBurst).size(), 4u);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(p0().field[1][r].suit, 5);
    EXPECT_EQ(p0().field[1][r].number, 15);
    EXPECT_EQ(p0().field[1][r].variant, 8);
  }
  put(p0(), 2, 0, 1, 4);  // lands later: stays
  step_to_age(e, 118);
  // The expiry shatters the four frozen cells with one card burst each and keeps the card placed
  // after the freeze.
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_EQ(field_cards(p0()), 1);
  EXPECT_EQ(p0().field[2][0].number, 4);
  EXPECT_EQ(ring_of(kEffectCardBurst).size(), 4u);
}

TEST_F(FieldSpellTest, TotalFreezeFreezesEverythingAndEmptiesTheGauge) {
  // Two field cards, one falling card and one in falling2, with a full gauge and charges set so
  // their clearing can be seen.
  fill_column(p0(), 0, 2);
  add_falling(p0(), 3, 9, 1, 2);
  p0().falling2[0].suit = 2;
  p0().falling2_count = 1;
  p0().gauge_level = 4;
  p0().gauge_points = 2100;
  p0().charge_level = 2;
  for (int i = 0; i < 6; ++i) p0().spell_slots[i].charge = 50;
  SpellSlot& e = add_entry(p0(), 28, 60);
  step_to_age(e, 0);
  EXPECT_EQ(p0().gauge_level, 4);
  EXPECT_TRUE(ring_of(kEffectFrostBurst).empty());
  step_to_age(e, 1);
  EXPECT_EQ(ring_of(kEffectFrostBurst).size(), 2u);
  EXPECT_TRUE(is_frozen_garbage(p0().field[0][1]));
  EXPECT_TRUE(is_frozen_garbage(p0().falling[0]));
  EXPECT_TRUE(is_frozen_garbage(p0().falling2[0]));
  // All 12 queue entries are frozen too.
  for (int j = 0; j < 12; ++j) EXPECT_TRUE(is_frozen_garbage(p0().queue[j])) << j;
  EXPECT_EQ(p0().gauge_level, 0);
  EXPECT_EQ(p0().gauge_points, 0);
  EXPECT_EQ(p0().charge_level, 0);
  // Only slots 0 to 3 lose their charge; slot 4 keeps 50.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p0().spell_slots[i].charge, 0);
  EXPECT_EQ(p0().spell_slots[4].charge, 50);
  // Only once.
  p0().gauge_level = 3;
  step_to_age(e, 2);
  EXPECT_EQ(p0().gauge_level, 3);
}

// ---- Garbage to run ---------------------------------------------------------------

TEST_F(FieldSpellTest, GarbageBecomesOddSpadesByColumnAndWaitsOutAStun) {
  // Suit 5, number 15 garbage along row 0, and a suit 1 card at (2, 1) that must stay.
  for (int c = 0; c < 5; ++c) put(p0(), c, 0, 5, 15);
  put(p0(), 2, 1, 1, 6);
  p0().gauge_level = 5;
  p0().gauge_points = 777;
  SpellSlot& e = add_entry(p0(), 31, 60);
  // The gauge empties at age 0, before any garbage changes.
  step_to_age(e, 0);
  EXPECT_EQ(p0().field[0][0].suit, 5);
  EXPECT_EQ(p0().gauge_level, 0);
  EXPECT_EQ(p0().gauge_points, 0);
  p0().stun_frames = 1;
  // With stun_frames at 1, the step turns every garbage card into suit 4 with number 2 * column +
  // 1, true and shown faces alike, yet holds age and frames_left.
  EXPECT_TRUE(update_spell_effect(e));
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(p0().field[c][0].suit, 4);
    EXPECT_EQ(p0().field[c][0].shown_suit, 4);
    EXPECT_EQ(p0().field[c][0].number, 2 * c + 1);
    EXPECT_EQ(p0().field[c][0].shown_number, 2 * c + 1);
  }
  EXPECT_EQ(p0().field[2][1].number, 6);
  // Held: the same moment comes again, and the timer does not run.
  EXPECT_EQ(e.age, 0);
  EXPECT_EQ(e.frames_left, 59);
  put(p0(), 1, 2, 5, 15);  // garbage that rose meanwhile
  EXPECT_TRUE(update_spell_effect(e));
  // The held step converts again: new garbage in column 1 gets number 2 * 1 + 1 = 3.
  EXPECT_EQ(p0().field[1][2].number, 3);
  p0().stun_frames = 0;
  // With the stun gone the step advances to age 1 and frames_left 58.
  EXPECT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.age, 1);
  EXPECT_EQ(e.frames_left, 58);
}

// ---- Suit explosion -------------------------------------------------------

TEST_F(FieldSpellTest, SuitExplosionSendsASparkPerFourCardsCarryingTheRest) {
  // Owner p1 (victim), opponent p0 (caster). Column 0: 6 suit-4 cards between
  // the two fields; column 1: 3 more; a doll counts too.
  for (int r = 0; r < 4; ++r) put(p0(), 0, r, 4, r + 1);
  // p1's (0, 5) holds the doll, suit 8, and (0, 6) a suit 1 card that survives.
  put(p1(), 0, 0, 4, 1);
  put(p1(), 0, 5, 8, 15);
  put(p1(), 0, 6, 1, 2);
  for (int r = 0; r < 3; ++r) put(p1(), 1, r, 4, 9);
  p1().time = 7199;  // factor 1
  SpellSlot& e = add_entry(p1(), 33, 120);
  // Age 63 is the last frame before the blast at 64.
  step_to_age(e, 63);
  const uint64_t draws = RandomDrawCount();
  step_to_age(e, 64);
  // Column 0: 6 cards, 2 sparks, -2 carried; column 1: -2 + 3 = 1, 1 spark.
  const auto sparks = ring_of(kEffectAttackSpark);
  ASSERT_EQ(sparks.size(), 3u);
  for (const VisualEffect* s : sparks) EXPECT_EQ(s->side, 0);
  // One random draw per spark.
  EXPECT_EQ(RandomDrawCount() - draws, 3u);
  // All nine suit 4 and doll cards burst, from both fields.
  EXPECT_EQ(ring_of(kEffectCardBurst).size(), 9u);
  EXPECT_EQ(field_cards(p0()), 0);
  // Only p1's suit 1 card at (0, 6) remains.
  EXPECT_EQ(field_cards(p1()), 1);
}

TEST_F(FieldSpellTest, SuitExplosionMultipliesByTheOwnersTimeFactor) {
  put(p1(), 3, 0, 4, 2);
  p1().time = 3 * 7200 + 100;  // factor 4
  SpellSlot& e = add_entry(p1(), 33, 1000);
  step_to_age(e, 64);
  EXPECT_EQ(ring_of(kEffectAttackSpark).size(), 1u);  // 1 x 4 = 4: exactly one
  put(p1(), 3, 0, 4, 2);
  put(p1(), 4, 0, 4, 2);
  // 184 = 64 + 120: the blast repeats 120 frames later.
  step_to_age(e, 184);
  // Column 3: 4 -> one spark, 0 left; column 4: 4 -> one more.
  EXPECT_EQ(ring_of(kEffectAttackSpark).size(), 3u);
}

// ---- Blocker rows ----------------------------------------------------------------

TEST_F(FieldSpellTest, BlockerRowsFollowTheSpawnColumnsOfQueueSlotsFiveToNine) {
  // Column 0 holds three cards numbered 1 to 3, and a blocker sits at (2, 5).
  fill_column(p0(), 0, 3);
  make_blocker(p0().field[2][5]);
  // A settled field takes the rise before the blockers are laid; pending_rows and rise_delay are
  // checked to stay as set.
  p0().field_settled = true;
  p0().pending_rows = 4;
  p0().rise_delay = 33;
  const int columns[5] = {0, 1, 2, 3, 4};  // n = 0, 0, 1, 1, 2
  for (int c = 0; c < 5; ++c) p0().queue[5 + c].spawn_column = columns[c];
  SpellSlot& e = add_entry(p0(), 39, 1000);
  // At age 1 each column c gets n = queue[5 + c].spawn_column / 2 blockers from row 0 up, so
  // columns 2 and 3 get one and column 4 two.
  step_to_age(e, 1);
  EXPECT_EQ(p0().field[2][5].suit, 0);  // the old blocker went first
  EXPECT_EQ(p0().pending_rows, 4);
  EXPECT_EQ(p0().rise_delay, 33);
  // Column 0 rose by two garbage rows, then rows 0 and 1 were laid anew.
  EXPECT_EQ(p0().field[0][4].number, 3);
  EXPECT_EQ(p0().field[0][2].number, 1);
  const int row0[5] = {0, 0, 9, 9, 9};
  const int row1[5] = {0, 0, 0, 0, 9};
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(p0().field[c][0].suit, row0[c]) << c;
    EXPECT_EQ(p0().field[c][1].suit, row1[c]) << c;
  }
  EXPECT_EQ(p0().field[4][1].number, 15);
  EXPECT_EQ(p0().field[4][1].shown_suit, kSuitBlocker);
  EXPECT_EQ(p0().field[4][1].shown_number, 15);
  // Column 0's three cards plus four blockers.
  EXPECT_EQ(field_cards(p0()), 3 + 4);
  EXPECT_EQ(p0().field[1][1].suit, 0);
  // Step to the last live age; the next update ends the entry, and its expiry removes the four
  // blockers.
  step_to_age(e, 998);
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_EQ(field_cards(p0()), 3);
}

// A field still settling takes no garbage row; the blockers are laid over
// the cards of rows 0 and 1 where they are.
TEST_F(FieldSpellTest, BlockerRowsOnASettlingFieldOverwriteTheBottomCards) {
  // Column 4 has three cards and column 1 two, on a field that is not settled.
  fill_column(p0(), 4, 3);
  fill_column(p0(), 1, 2);
  p0().field_settled = false;
  for (int c = 0; c < 5; ++c) p0().queue[5 + c].spawn_column = c;  // n = 0, 0, 1, 1, 2
  SpellSlot& e = add_entry(p0(), 39, 1000);
  step_to_age(e, 1);
  for (int r = 0; r < 2; ++r) {
    const Card& cell = p0().field[4][r];
    EXPECT_EQ(cell.suit, kSuitBlocker) << r;
    EXPECT_EQ(cell.shown_suit, kSuitBlocker) << r;
    EXPECT_EQ(cell.number, 15) << r;
    EXPECT_EQ(cell.shown_number, 15) << r;
  }
  EXPECT_EQ(p0().field[4][2].number, 3);
  EXPECT_EQ(p0().field[1][0].suit, 0);
  EXPECT_EQ(p0().field[1][0].shown_number, 0);
  EXPECT_EQ(p0().field[1][1].suit, 0);
  // One blocker each in columns 2 and 3, two in column 4, and the card above them.
  EXPECT_EQ(field_cards(p0()), 2 + 2 + 1);
}

TEST_F(FieldSpellTest, BlockerRowsAreLaidAgainEvery600Frames) {
  p0().field_settled = true;
  for (int c = 0; c < 5; ++c) p0().queue[5 + c].spawn_column = 4;  // n = 2: both rows
  SpellSlot& e = add_entry(p0(), 39, 1000);
  // At age 1 both bottom rows fill with blockers, ten cards.
  step_to_age(e, 1);
  EXPECT_EQ(picture(p0())[10], "#####");
  EXPECT_EQ(picture(p0())[11], "#####");
  // Spawn column 0 (n = 0): the next laying leaves both rows empty, the two
  // garbage rows it raised included.
  for (int c = 0; c < 5; ++c) p0().queue[5 + c].spawn_column = 0;
  step_to_age(e, 600);
  EXPECT_EQ(field_cards(p0()), 10);
  // 601 = 1 + 600: the laying repeats.
  step_to_age(e, 601);
  EXPECT_EQ(field_cards(p0()), 0);
}

// ---- Column roulette ---------------------------------------------------------

class RouletteTest : public FieldSpellTest {
 protected:
  // Plants the number the roulette will read at position 200 of the shared deck and starts kind 43
  // on p0.
  SpellSlot& start_with(int32_t number) {
    p0().deck_pos = 200;
    game->deck[200].shown_number = number;
    return add_entry(p0(), 43, 120);
  }
};

TEST_F(RouletteTest, LowNumbersStrikeTheOwnersColumn) {
  fill_column(p0(), 3, 4);
  fill_column(p1(), 3, 4);
  SpellSlot& e = start_with(3);
  // The number is read at age 1, which advances deck_pos by one and stores the number in
  // scratch_y.
  step_to_age(e, 0);
  EXPECT_EQ(p0().deck_pos, 200);
  step_to_age(e, 1);
  EXPECT_EQ(p0().deck_pos, 201);
  EXPECT_EQ(e.scratch_y, 3);
  ASSERT_EQ(ring_of(kEffectColumnFlash).size(), 1u);
  EXPECT_EQ(ring_of(kEffectColumnFlash)[0]->side, 0);
  // A 3 aims at p0's column 3: x = 42 * 3 + 42, the owner's side starting at 42.
  EXPECT_EQ(ring_of(kEffectColumnFlash)[0]->x, 42 * 3 + 42);
  step_to_age(e, 15);
  EXPECT_EQ(field_cards(p0()), 4);
  // The column goes 15 frames after the aim, at age 16; p1's matching column is left alone.
  step_to_age(e, 16);
  EXPECT_EQ(field_cards(p0()), 0);
  EXPECT_EQ(field_cards(p1()), 4);
}

TEST_F(RouletteTest, MiddleNumbersStrikeTheOpponentsColumn) {
  fill_column(p1(), 2, 5);
  SpellSlot& e = start_with(7);
  step_to_age(e, 1);
  EXPECT_EQ(ring_of(kEffectColumnFlash)[0]->side, 1);
  // A 7 aims at p1's column 7 - 5 = 2, x = 42 * 2 + 548.
  EXPECT_EQ(ring_of(kEffectColumnFlash)[0]->x, 42 * 2 + 548);
  step_to_age(e, 16);
  EXPECT_EQ(field_cards(p1()), 0);
  EXPECT_EQ(ring_of(kEffectCardBurst).size(), 5u);
}

TEST_F(RouletteTest, JackSpinsTheRightQueueNineTimesAndQueenDoesNothing) {
  const int32_t right_pos = p1().deck_pos;
  SpellSlot& e = start_with(11);
  step_to_age(e, 1);
  EXPECT_EQ(ring_of(kEffectColumnFlash)[0]->side, 1);
  // The flash x works out as 42 * -3 + 548 on p1's side.
  EXPECT_EQ(ring_of(kEffectColumnFlash)[0]->x, 42 * -3 + 548);
  step_to_age(e, 16);
  // At age 16 p1's queue advances nine deck cards, with one top burst each, delayed 2 more frames
  // per spin.
  EXPECT_EQ(p1().deck_pos, right_pos + 9);
  const auto bursts = ring_of(kEffectTopBurst);
  ASSERT_EQ(bursts.size(), 9u);
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(bursts[k]->side, 1);
    EXPECT_EQ(bursts[k]->age, -2 * k);
  }

  // The next read, 30 frames on at age 31, takes deck[201]; a 12 writes no effect and moves no
  // deck.
  game->deck[201].shown_number = 12;
  const int before = game->effect_write;
  step_to_age(e, 31);
  EXPECT_EQ(e.scratch_y, 12);
  step_to_age(e, 46);
  EXPECT_EQ(game->effect_write, before);
  EXPECT_EQ(p1().deck_pos, right_pos + 9);
}

TEST_F(RouletteTest, TenSpinsTheLeftQueueAndTheDeckWrapsAt540) {
  SpellSlot& e = add_entry(p1(), 43, 120);
  p1().deck_pos = 539;
  game->deck[539].shown_number = 10;  // an empty entry made readable
  const int32_t left_pos = p0().deck_pos;
  step_to_age(e, 1);
  // Reading at 539 wraps deck_pos to 0.
  EXPECT_EQ(p1().deck_pos, 0);
  EXPECT_EQ(ring_of(kEffectColumnFlash)[0]->side, 0);
  // A 10 aims at x = 42 * 7 + 42 on p0's side; p0 is the opponent here, and its queue spins.
  EXPECT_EQ(ring_of(kEffectColumnFlash)[0]->x, 42 * 7 + 42);
  step_to_age(e, 16);
  EXPECT_EQ(p0().deck_pos, left_pos + 9);
  EXPECT_EQ(ring_of(kEffectTopBurst)[0]->side, 0);
}

// Numbers 0..4 name the owner's columns, 5..9 the opponent's.
TEST_F(RouletteTest, EachRangeStrikesFromItsFirstColumnToItsLast) {
  struct Case {
    int32_t number;
    int32_t side;  // 0 the owner (p0), 1 the opponent
    int32_t column;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{4, 0, 4}, Case{5, 1, 0}, Case{9, 1, 4}}) {
    SCOPED_TRACE(c.number);
    // Start each case with an empty effect list and ring indices at 0, so the single flash is easy
    // to find.
    p0().effect_count = 0;
    game->effect_write = game->effect_oldest = 0;
    fill_field(p0());
    fill_field(p1());
    SpellSlot& e = start_with(c.number);
    step_to_age(e, 1);
    ASSERT_EQ(ring_of(kEffectColumnFlash).size(), 1u);
    EXPECT_EQ(ring_of(kEffectColumnFlash)[0]->side, c.side);
    // x = 42 * column, plus 42 on p0's side or 548 on p1's.
    EXPECT_EQ(ring_of(kEffectColumnFlash)[0]->x, 42 * c.column + (c.side == 0 ? 42 : 548));
    step_to_age(e, 16);
    const Player& struck = c.side == 0 ? p0() : p1();
    EXPECT_EQ(field_cards(struck), 48);
    for (int r = 0; r < 12; ++r) EXPECT_EQ(struck.field[c.column][r].suit, 0) << r;
    // The other field stays full at 60.
    EXPECT_EQ(field_cards(c.side == 0 ? p1() : p0()), 60);
  }
}

// ---- Pairs to garbage ------------------------------------------------------------

TEST_F(FieldSpellTest, PairsInARowBecomeGarbage) {
  // Row 0 holds numbers 3, 7, 3, 3, 9 with suits 1 + column % 4.
  const int row0[5] = {3, 7, 3, 3, 9};
  for (int c = 0; c < 5; ++c) put(p1(), c, 0, 1 + c % 4, row0[c]);
  put(p1(), 0, 1, 2, 11);
  put(p1(), 4, 1, 3, 11);
  put(p1(), 2, 1, 5, 15);  // garbage is no number
  put(p1(), 3, 1, 5, 15);
  put(p1(), 1, 2, 2, 6);
  const int row3[5] = {13, 1, 12, 13, 1};  // kings and aces pair like any number
  for (int c = 0; c < 5; ++c) put(p1(), c, 3, 1 + c % 4, row3[c]);
  SpellSlot& e = add_entry(p1(), 46, 120);
  step_to_age(e, 0);
  EXPECT_EQ(p1().field[0][0].suit, 1);
  step_to_age(e, 1);
  // The three 3s become suit 5 garbage with number 15 and variant 7; the 7 and 9 keep suits 2 and
  // 1.
  const int expected_row0[5] = {5, 2, 5, 5, 1};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(p1().field[c][0].suit, expected_row0[c]) << c;
  EXPECT_EQ(p1().field[0][0].variant, 7);
  EXPECT_EQ(p1().field[0][0].number, 15);
  EXPECT_EQ(p1().field[0][1].suit, 5);
  EXPECT_EQ(p1().field[4][1].variant, 7);
  // The garbage already there forms no pair and keeps variant 0, while the two jacks at (0, 1) and
  // (4, 1) pair.
  EXPECT_EQ(p1().field[2][1].variant, 0);
  EXPECT_EQ(p1().field[1][2].suit, 2);
  const int expected_row3[5] = {5, 5, 3, 5, 5};
  // The kings in columns 0 and 3 and the aces in 1 and 4 pair; the queen in column 2 keeps suit 3.
  for (int c = 0; c < 5; ++c) EXPECT_EQ(p1().field[c][3].suit, expected_row3[c]) << c;
}

// ---- Bombardment -----------------------------------------------------------------

TEST_F(FieldSpellTest, BombardmentSchedule) {
  // Column 2 holds two cards on a settled field.
  fill_column(p0(), 2, 2);
  p0().field_settled = true;
  SpellSlot& e = add_entry(p0(), 47, 180);
  step_to_age(e, 0);
  EXPECT_EQ(sounds(kSoundGunfire), 0);
  step_to_age(e, 1);
  // The first shot sounds at age 1 and the second at 30.
  EXPECT_EQ(sounds(kSoundGunfire), 1);
  step_to_age(e, 29);
  EXPECT_EQ(sounds(kSoundGunfire), 1);
  step_to_age(e, 30);
  EXPECT_EQ(sounds(kSoundGunfire), 2);
  step_to_age(e, 59);
  EXPECT_EQ(field_cards(p0()), 2);
  step_to_age(e, 60);
  // A row of five cards is added at age 60 and another at 90.
  EXPECT_EQ(field_cards(p0()), 2 + 5);
  step_to_age(e, 89);
  EXPECT_EQ(field_cards(p0()), 2 + 5);
  step_to_age(e, 90);
  EXPECT_EQ(field_cards(p0()), 2 + 10);
  EXPECT_EQ(p0().pending_rows, 0);
  step_to_age(e, 119);
  EXPECT_EQ(ring_of(kEffectColumnFlash).size(), 0u);
  step_to_age(e, 120);
  // At 120 the flash marks column 2, x = 42 * 2 + 42 on p0's side.
  ASSERT_EQ(ring_of(kEffectColumnFlash).size(), 1u);
  EXPECT_EQ(ring_of(kEffectColumnFlash)[0]->x, 42 * 2 + 42);
  step_to_age(e, 149);
  EXPECT_EQ(field_cards(p0()), 12);
  step_to_age(e, 150);
  // At 150 column 2's four cards go, one burst each, leaving 12 - 4 = 8 cards in columns 0, 1, 3
  // and 4.
  EXPECT_EQ(field_cards(p0()), 8);
  EXPECT_EQ(picture(p0())[8], ".....");
  EXPECT_EQ(picture(p0())[11], "##.##");
  EXPECT_EQ(ring_of(kEffectCardBurst).size(), 4u);
}

TEST_F(FieldSpellTest, BossBombardmentRepeatsEvery1200Frames) {
  SpellSlot& e = add_entry(p0(), 74, 3000);
  // By 1200 the first round's shots at ages 1 and 30 have sounded; the next round's come at 1201
  // and 1230.
  step_to_age(e, 1200);
  EXPECT_EQ(sounds(kSoundGunfire), 2);
  step_to_age(e, 1201);
  EXPECT_EQ(sounds(kSoundGunfire), 3);
  step_to_age(e, 1230);
  EXPECT_EQ(sounds(kSoundGunfire), 4);
}

// ---- Random and whole-field blasts ------------------------------------------------

TEST_F(FieldSpellTest, RandomBlastDrawsOncePerOccupiedCellOfBothFields) {
  // p0 holds 12 + 3 cards and p1 6 + 12, 33 in all.
  fill_column(p0(), 1, 12);
  fill_column(p0(), 4, 3);
  fill_column(p1(), 1, 6);
  fill_column(p1(), 3, 12);
  SpellSlot& e = add_entry(p0(), 51, 120);
  step_to_age(e, 60);

  // The draws the blast will take, in its order: column by column, row by
  // row, owner before opponent. The seed's draws hold 29 and 30, the rolls on
  // either side of the line.
  constexpr uint32_t kSeed = 2484;
  SeedRandom(kSeed);
  std::vector<int32_t> rolls;
  for (int k = 0; k < 33; ++k) rolls.push_back(RandomUpTo(99));
  ASSERT_NE(std::find(rolls.begin(), rolls.end(), 29), rolls.end());
  ASSERT_NE(std::find(rolls.begin(), rolls.end(), 30), rolls.end());
  // Predict which cards stay: a roll of 30 or more keeps the card.
  std::vector<std::vector<bool>> keep0(5, std::vector<bool>(12, false)), keep1 = keep0;
  size_t next = 0;
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 12; ++r) {
      if (p0().field[c][r].suit != 0) keep0[c][r] = rolls[next++] >= 30;
      if (p1().field[c][r].suit != 0) keep1[c][r] = rolls[next++] >= 30;
    }
  ASSERT_EQ(next, 33u);

  SeedRandom(kSeed);
  // Reseeding replays the same draws and restarts the count, so 33 means one draw per card.
  step_to_age(e, 61);
  EXPECT_EQ(RandomDrawCount(), 33u);
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 12; ++r) {
      EXPECT_EQ(p0().field[c][r].suit != 0, keep0[c][r]) << c << "," << r;
      EXPECT_EQ(p1().field[c][r].suit != 0, keep1[c][r]) << c << "," << r;
    }
  int cleared = 0;
  for (int k = 0; k < 33; ++k) cleared += rolls[k] < 30 ? 1 : 0;
  // One card burst per cleared card.
  EXPECT_EQ(static_cast<int>(ring_of(kEffectCardBurst).size()), cleared);
}

// A roll of 29 clears the card, 30 keeps it, on either field.
TEST_F(FieldSpellTest, RandomBlastClearsOnARollBelowThirty) {
  struct Case {
    int32_t owner_roll, opponent_roll;
  };
  for (const Case& c : {Case{29, 30}, Case{30, 29}}) {
    SCOPED_TRACE(testing::Message() << c.owner_roll << "/" << c.opponent_roll);
    constexpr uint32_t kSeedLimit = 1000000;
    uint32_t seed = 1;
    // Search for a seed whose first two draws are the wanted pair; the owner's card at (2, 0)
    // takes the first and the opponent's the second.
    for (; seed < kSeedLimit; ++seed) {
      SeedRandom(seed);
      const int32_t first = RandomUpTo(99);
      if (first == c.owner_roll && RandomUpTo(99) == c.opponent_roll) break;
    }
    ASSERT_LT(seed, kSeedLimit);
    // Emptied so each case's entry is alone in the list.
    p0().effect_count = 0;
    put(p0(), 2, 0, 1, 5);
    put(p1(), 2, 0, 1, 6);
    SpellSlot& e = add_entry(p0(), 51, 120);
    // Step to 60 before seeding, so the blast at 61 takes the first two draws.
    step_to_age(e, 60);
    SeedRandom(seed);
    step_to_age(e, 61);
    EXPECT_EQ(RandomDrawCount(), 2u);
    EXPECT_EQ(p0().field[2][0].suit != 0, c.owner_roll >= 30);
    EXPECT_EQ(p1().field[2][0].suit != 0, c.opponent_roll >= 30);
  }
}

TEST_F(FieldSpellTest, FieldBlastClearsTheOwnersFieldAtAge61) {
  // p1 owns kind 52 here: only its six cards go at 61, while p0's five remain.
  fill_column(p1(), 0, 5);
  fill_column(p1(), 4, 1);
  fill_column(p0(), 0, 5);
  SpellSlot& e = add_entry(p1(), 52, 120);
  step_to_age(e, 60);
  EXPECT_EQ(field_cards(p1()), 6);
  step_to_age(e, 61);
  EXPECT_EQ(field_cards(p1()), 0);
  EXPECT_EQ(field_cards(p0()), 5);
  EXPECT_EQ(ring_of(kEffectCardBurst).size(), 6u);
}

// ---- Row scan --------------------------------------------------------------------

TEST_F(FieldSpellTest, RowScanClearsTheOpponentsFullRowElseTheOwnersRow) {
  // p0 has three full rows and p1 two.
  for (int c = 0; c < 5; ++c) {
    fill_column(p0(), c, 3);
    fill_column(p1(), c, 2);
  }
  SpellSlot& e = add_entry(p0(), 63, 60);
  step_to_age(e, 0);
  EXPECT_EQ(field_cards(p1()), 10);
  step_to_age(e, 1);  // row 0: the opponent's is full
  EXPECT_EQ(picture(p1())[11], ".....");
  EXPECT_EQ(field_cards(p0()), 15);
  // Clearing the opponent's row stuns the opponent for 24 frames.
  EXPECT_EQ(p1().stun_frames, 24);
  step_to_age(e, 6);  // row 1: the opponent's again
  EXPECT_EQ(field_cards(p1()), 0);
  EXPECT_EQ(field_cards(p0()), 15);
  step_to_age(e, 11);  // row 2: the opponent's is empty, the owner's goes
  EXPECT_EQ(picture(p0())[9], ".....");
  EXPECT_EQ(field_cards(p0()), 10);
  // Clearing the owner's row stuns the owner for 24 frames instead.
  EXPECT_EQ(p0().stun_frames, 24);
}

TEST_F(FieldSpellTest, RowScanReachesRowElevenThenStartsAgainAtRowZero) {
  for (int c = 0; c < 5; ++c) {
    put(p1(), c, 0, 1, 2);
    put(p1(), c, 11, 1, 3);
  }
  SpellSlot& e = add_entry(p0(), 63, 120);
  step_to_age(e, 55);  // row 10 at age 51
  EXPECT_EQ(field_cards(p1()), 5);  // row 0 went at age 1
  for (int c = 0; c < 5; ++c) put(p1(), c, 0, 1, 2);
  // At 56 row 11 goes on p1, while the refilled row 0 waits for the next pass.
  step_to_age(e, 56);
  EXPECT_EQ(picture(p1())[0], ".....");
  EXPECT_EQ(picture(p1())[11], "#####");
  // 61 = 1 + 12 * 5: the scan is back at row 0.
  step_to_age(e, 61);
  EXPECT_EQ(field_cards(p1()), 0);
}

// ---- Column swap -----------------------------------------------------------------

TEST_F(FieldSpellTest, ColumnSwapExchangesTheColumnsNamedByQueueSlotsTenAndNine) {
  // Column 1 holds five cards numbered 1 to 5, and (4, 0) holds a 13.
  fill_column(p0(), 1, 5);
  put(p0(), 4, 0, 3, 13);
  p0().queue[10].spawn_column = 4;
  p0().queue[9].spawn_column = 1;
  SpellSlot& e = add_entry(p0(), 77, 1000);
  step_to_age(e, 0);
  EXPECT_EQ(p0().field[1][0].number, 1);
  // At age 1 columns 4 and 1 exchange whole, and each card's column field is rewritten.
  step_to_age(e, 1);
  EXPECT_EQ(p0().field[1][0].number, 13);
  EXPECT_EQ(p0().field[1][0].column, 1);
  EXPECT_EQ(p0().field[1][1].suit, 0);
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(p0().field[4][r].number, r + 1);
    EXPECT_EQ(p0().field[4][r].column, 4);
  }
  // Equal columns: nothing moves.
  p0().queue[10].spawn_column = 1;
  // 121 = 1 + 120, the next swap; with both slots naming column 1 the field is unchanged.
  step_to_age(e, 121);
  EXPECT_EQ(p0().field[1][0].number, 13);
}

// ---- Quick spell ------------------------------------------------------------------

TEST_F(FieldSpellTest, QuickSpellClearsRowsUpToTheGaugeLevelAndKeepsTheGaugeEmpty) {
  // Six full rows, 30 cards, with the gauge and charges set so their clearing can be seen.
  for (int c = 0; c < 5; ++c) fill_column(p0(), c, 6);
  p0().gauge_level = 3;
  p0().gauge_points = 1700;
  p0().affordable_slots = 3;
  p0().level_label_timer = 40;
  p0().charge_level = 2;
  p0().spell_slots[0].charge = 30;
  p0().spell_slots[1].charge = 30;
  SpellSlot& e = add_entry(p0(), 82, 225);
  step_to_age(e, 0);
  EXPECT_EQ(p0().gauge_level, 3);
  // At age 1, level 3 clears rows 0 to 3 (20 cards) and stuns for the level plus 24. It also
  // empties the gauge and its counters and zeroes slot 0's charge, leaving slot 1's.
  step_to_age(e, 1);
  EXPECT_EQ(field_cards(p0()), 10);  // rows 3..0 went
  EXPECT_EQ(picture(p0())[8], ".....");
  EXPECT_EQ(picture(p0())[7], "#####");
  EXPECT_EQ(p0().stun_frames, 3 + 24);
  EXPECT_EQ(p0().gauge_level, 0);
  EXPECT_EQ(p0().gauge_points, 0);
  EXPECT_EQ(p0().affordable_slots, 0);
  EXPECT_EQ(p0().level_label_timer, 0);
  EXPECT_EQ(p0().charge_level, 0);
  EXPECT_EQ(p0().spell_slots[0].charge, 0);
  EXPECT_EQ(p0().spell_slots[1].charge, 30);
  // Gauge gained later is emptied again on later steps, while the rows are not cleared a second
  // time.
  p0().gauge_level = 2;
  p0().gauge_points = 1200;
  step_to_age(e, 100);
  EXPECT_EQ(p0().gauge_level, 0);
  EXPECT_EQ(p0().gauge_points, 0);
  EXPECT_EQ(field_cards(p0()), 10);  // the clear happens once
}

TEST_F(FieldSpellTest, QuickSpellAtLevelZeroClearsRowZeroOnly) {
  // Level 0 still clears one row: 15 - 5 = 10.
  for (int c = 0; c < 5; ++c) fill_column(p0(), c, 3);
  SpellSlot& e = add_entry(p0(), 82, 225);
  step_to_age(e, 1);
  EXPECT_EQ(field_cards(p0()), 10);
  EXPECT_EQ(picture(p0())[11], ".....");
}

TEST_F(FieldSpellTest, KindFiftyIsNoFieldSpellInTheFullEdition) {
  SpellSlot& e = add_entry(p0(), 50, 225);
  // Age 1 is set directly, the age at which the quick spell acts; false shows kind 50 is not
  // handled here.
  e.age = 1;
  EXPECT_FALSE(step_field_spell(e));
}

TEST_F(BaseFieldSpellTest, BaseEditionQuickSpellIsKindFifty) {
  // In the base edition, level 1 clears rows 0 and 1, leaving 15 - 10 = 5 cards, and the gauge
  // empties.
  for (int c = 0; c < 5; ++c) fill_column(p0(), c, 3);
  p0().gauge_level = 1;
  p0().gauge_points = 600;
  SpellSlot& e = add_entry(p0(), 50, 225);
  step_to_age(e, 1);
  EXPECT_EQ(field_cards(p0()), 5);
  EXPECT_EQ(p0().gauge_points, 0);
  SpellSlot& other = add_entry(p0(), 82, 225);
  // Kind 82 is not a field spell in this edition.
  other.age = 1;
  EXPECT_FALSE(step_field_spell(other));
}

}  // namespace
