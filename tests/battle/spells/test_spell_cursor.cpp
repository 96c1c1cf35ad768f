/*
 * Checks the cursor-group spell kinds by stepping one spell slot frame by frame with step_to_age
 * and reading field cells, falling lists, cursor scratch fields, stun timers, sounds and
 * card-burst effects. Kinds 32 and 69 drop walking dolls in waves, kind 34 marks falling cards and
 * makes them walk, kind 36 digs a two-cell cursor down the caster's own field, and kind 48 digs a
 * one-cell cursor across both fields. Each test builds its board after add_cast_entry and before
 * the first step, since the age-0 step reads it. The last test checks that step_cursor_spell
 * declines kinds outside the group.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "../test_attack_support.h"
#include "test_spell_support.h"
#include "battle/card.h"
#include "battle/field.h"
#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_families.h"
#include "battle/spells/spell_slot.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"

namespace {

using attack_test::MatchFixture;
using spell_test::add_cast_entry;
using spell_test::step_to_age;

// Adds board helpers and burst lookups to the match fixture; each test mutates p0 and p1 directly.
class CursorSpellTest : public MatchFixture {
 protected:
  // The base fixture runs first. Clearing the occupancy map and input bits then ensures that no
  // leftover taken cell turns a walker and no leftover press steers a cursor.
  void SetUp() override {
    MatchFixture::SetUp();
    for (Player* q : {&p0(), &p1()}) {
      std::memset(q->occupied, 0, sizeof q->occupied);
      q->input_bits = 0;
    }
  }

  // Heights run from column 0 upward, so {0, 1, 1, 1, 0} leaves columns 0 and 4 empty and puts one
  // card at row 0 of columns 1 to 3.
  void fill_columns(Player& player, std::initializer_list<int> heights) {
    int column = 0;
    for (const int h : heights) fill_column(player, column++, h);
  }
  // Queue slots 9, 8 and 7 hold the start columns of the first, second and third doll in falling2.
  void set_doll_columns(Player& player, int32_t slot9, int32_t slot8, int32_t slot7) {
    player.queue[9].spawn_column = slot9;
    player.queue[8].spawn_column = slot8;
    player.queue[7].spawn_column = slot7;
  }
  // Sets the cell's own column and row too, because the burst for a destroyed doll is placed from
  // them.
  void put_doll(Player& player, int32_t column, int32_t row) {
    Card& cell = player.field[column][row];
    make_doll(cell);
    cell.column = column;
    cell.row = row;
  }
  int burst_count() const { return ring_count(kEffectCardBurst); }
  const VisualEffect& ring(int32_t i) const { return game->effects[i]; }
  // Screen x of a burst: 42 pixels per column, with the right field 500 pixels over. Column 1
  // gives 40 on side 0 and 540 on side 1.
  static int32_t burst_x(int32_t side, int32_t column) { return side == 0 ? 42 * column - 2 : 42 * column + 498; }
  // Row 0 is lowest on screen: row 0 gives 461 and row 11 gives -1.
  static int32_t burst_y(int32_t row) { return 461 - 42 * row; }
};

// ---- Dolls --------------------------------------------------------------------

struct DollStart {
  // Label shown through SCOPED_TRACE, so a failure names its case.
  const char* name;
  // Stack heights of columns 0 to 4, filled from row 0.
  int heights[5];
  int32_t queue_columns[3];  // slots 9, 8, 7
  // Expected scratch_y: the lowest row that has an empty cell in some column.
  int32_t open_row;
  // Expected column and row of falling2[0..2] after the age-1 step.
  int32_t columns[3];
  int32_t rows[3];
};

// Each doll searches rightward from its queue column, wrapping past 4, for a column whose open row
// is empty. Doll k then sits (k+1)*((10-open)/4) rows above the open row. With open row 2 the
// spacing is 2, giving rows 4, 6 and 8. With queue column 3 blocked and column 4 blocked, the
// search wraps to column 0. For open row 11, (10-11)/4 truncates to 0.
constexpr DollStart kDollStarts[] = {
    {"open row 11", {11, 11, 11, 11, 11}, {3, 0, 4}, 11, {3, 0, 4}, {11, 11, 11}},
    {"open row 2, search wraps", {2, 3, 2, 3, 3}, {1, 3, 0}, 2, {2, 0, 0}, {4, 6, 8}},
    {"open row 9", {10, 10, 10, 9, 12}, {0, 4, 3}, 9, {3, 3, 3}, {9, 9, 9}},
    {"open row 0", {0, 0, 0, 0, 0}, {1, 2, 3}, 0, {1, 2, 3}, {2, 4, 6}},
    {"open row 10", {12, 10, 12, 12, 12}, {2, 3, 0}, 10, {1, 1, 1}, {10, 10, 10}},
    // (10 - 3) / 4 is 1: one row apart; (10 - 7) / 4 is 0: all in the open row.
    {"open row 3, one apart", {3, 5, 4, 3, 6}, {0, 2, 4}, 3, {0, 3, 0}, {4, 5, 6}},
    {"open row 7, none apart, search wraps", {7, 8, 7, 12, 9}, {3, 3, 3}, 7, {0, 0, 0}, {7, 7, 7}},
};

// The fixture is shared by all cases, so each pass clears the victim's whole field before building
// its stacks.
TEST_F(CursorSpellTest, DollsStartInTheLowestOpenRow) {
  for (const DollStart& d : kDollStarts) {
    SCOPED_TRACE(d.name);
    Player& victim = p1();
    for (int c = 0; c < 5; ++c)
      for (int r = 0; r < 12; ++r) clear_card(victim.field[c][r]);
    const int* h = d.heights;
    fill_columns(victim, {h[0], h[1], h[2], h[3], h[4]});
    set_doll_columns(victim, d.queue_columns[0], d.queue_columns[1], d.queue_columns[2]);
    // Stale entries prove that the wave replaces the secondary list instead of appending to it.
    victim.falling2_count = 5;  // whatever the list held is dropped
    victim.fall_period = 33;
    victim.effect_count = 0;
    SpellSlot& e = add_cast_entry(victim, 32, 1200);

    step_to_age(e, 0);
    // Nothing spawns on the age-0 step; the wave comes at age 1.
    EXPECT_EQ(victim.falling2_count, 5);
    step_to_age(e, 1);
    EXPECT_EQ(e.scratch_y, d.open_row);
    ASSERT_EQ(victim.falling2_count, 3);
    for (int k = 0; k < 3; ++k) {
      const Card& doll = victim.falling2[k];
      EXPECT_EQ(doll.column, d.columns[k]) << k;
      EXPECT_EQ(doll.row, d.rows[k]) << k;
      EXPECT_EQ(doll.suit, kSuitMarked);
      EXPECT_EQ(doll.shown_suit, kSuitMarked);
      EXPECT_EQ(doll.number, kNumberGarbage);
      EXPECT_EQ(doll.shown_number, kNumberGarbage);
      EXPECT_EQ(doll.state, kCardFalling);
      // Dolls start 41 pixels above their cell, with the victim's fall period copied into both
      // timer and period.
      EXPECT_EQ(doll.fall_offset, 41);
      EXPECT_EQ(doll.fall_timer, 33);
      EXPECT_EQ(doll.fall_period, 33);
      EXPECT_EQ(doll.walk_direction, 0);  // walking right
      EXPECT_FALSE(doll.controlled);
    }
  }
}

// With no open row anywhere, no doll spawns, yet the secondary list is still emptied and no burst
// is made.
TEST_F(CursorSpellTest, FullFieldGetsNoDollsButLosesItsSecondaryCards) {
  Player& victim = p1();
  fill_columns(victim, {12, 12, 12, 12, 12});
  victim.falling2_count = 2;
  SpellSlot& e = add_cast_entry(victim, 32, 1200);
  step_to_age(e, 1);
  EXPECT_EQ(victim.falling2_count, 0);
  EXPECT_EQ(burst_count(), 0);
}

// Walk steps fall 20 frames apart, at ages 21, 41, 61 and so on. A step that meets a taken cell or
// an edge only flips walk_direction (0 right, 1 left), and the doll keeps its column that frame.
TEST_F(CursorSpellTest, DollsWalkEveryTwentyFramesAndTurnAtTakenCells) {
  Player& victim = p1();
  set_doll_columns(victim, 0, 0, 0);
  SpellSlot& e = add_cast_entry(victim, 32, 1200);
  step_to_age(e, 1);
  // The doll is placed after the age-1 wave, so the walk starts from this hand-made position.
  victim.falling2_count = 1;
  Card& doll = victim.falling2[0];
  doll.column = 1;
  doll.row = 5;
  victim.occupied[3][5] = 1;

  struct Expect {
    int32_t age;
    int32_t column;
    int32_t direction;
  };
  // Column 1 to 2 at age 21; at 41, column 3 is taken, so it turns. It then walks back to 0 and
  // turns at the left edge at age 101.
  constexpr Expect kWalk[] = {
      {20, 1, 0}, {21, 2, 0}, {40, 2, 0}, {41, 2, 1},  // the taken cell turns it back
      {61, 1, 1}, {81, 0, 1}, {101, 0, 0},             // the field's edge turns it
      {121, 1, 0},
  };
  for (const Expect& x : kWalk) {
    step_to_age(e, x.age);
    EXPECT_EQ(doll.column, x.column) << x.age;
    EXPECT_EQ(doll.walk_direction, x.direction) << x.age;
  }
  // With the taken cell freed, the next step at age 141 tests the right wall alone.
  victim.occupied[3][5] = 0;
  doll.column = 4;
  doll.walk_direction = 0;
  step_to_age(e, 141);  // the wall right of the field
  EXPECT_EQ(doll.column, 4);
  EXPECT_EQ(doll.walk_direction, 1);
}

// A landed cell counts as a doll by its garbage number, not by its marked suit alone: the marked
// card numbered 5 survives. Removal runs on every frame, not only on walk steps.
TEST_F(CursorSpellTest, LandedDollsAreDestroyedEveryFrameWithABurst) {
  Player& victim = p1();
  put_doll(victim, 1, 0);
  Card& possessed = victim.field[3][0];  // a possessed card keeps its number and stays
  possessed.suit = possessed.shown_suit = kSuitMarked;
  possessed.number = possessed.shown_number = 5;
  SpellSlot& e = add_cast_entry(victim, 32, 1200);
  // The random draw counter is compared at the end, so this spell must draw no random numbers.
  const uint64_t draws = RandomDrawCount();

  step_to_age(e, 0);
  EXPECT_EQ(victim.field[1][0].suit, 0);
  EXPECT_EQ(victim.field[1][0].number, 0);
  EXPECT_EQ(victim.field[3][0].suit, kSuitMarked);
  ASSERT_EQ(burst_count(), 1);
  EXPECT_EQ(ring(0).side, victim.side);
  EXPECT_EQ(ring(0).x, burst_x(victim.side, 1));
  EXPECT_EQ(ring(0).y, burst_y(0));
  EXPECT_EQ(ring(0).age, 0);

  put_doll(victim, 4, 2);
  step_to_age(e, 7);
  EXPECT_EQ(victim.field[4][2].suit, 0);
  EXPECT_EQ(burst_count(), 2);

  put_doll(victim, 0, 0);
  victim.falling2_count = 3;
  // Setting frames_left to 1 makes the next update the final one. It still clears the landed doll
  // and empties falling2, then returns false.
  e.frames_left = 1;
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_EQ(victim.field[0][0].suit, 0);
  EXPECT_EQ(victim.falling2_count, 0);
  EXPECT_EQ(burst_count(), 3);
  EXPECT_EQ(RandomDrawCount(), draws);
}

// The ordinary kind refills the list at ages 1 and 1201 only. A list left at one doll stays at one
// through ages 301 and 1200.
TEST_F(CursorSpellTest, OrdinaryDollsComeAgainOnlyAfter1200Frames) {
  Player& victim = p1();
  set_doll_columns(victim, 2, 2, 2);
  SpellSlot& e = add_cast_entry(victim, 32, 3000);
  step_to_age(e, 0);
  EXPECT_EQ(victim.falling2_count, 0);
  step_to_age(e, 1);
  EXPECT_EQ(victim.falling2_count, 3);
  victim.falling2_count = 1;
  step_to_age(e, 301);
  EXPECT_EQ(victim.falling2_count, 1);
  step_to_age(e, 1200);
  EXPECT_EQ(victim.falling2_count, 1);
  step_to_age(e, 1201);
  EXPECT_EQ(victim.falling2_count, 3);
}

// The boss kind refills every 300 frames: at ages 1, 301 and so on.
TEST_F(CursorSpellTest, BossDollsComeEvery300FramesAfterClearingTheLandedOnes) {
  Player& victim = p0();
  set_doll_columns(victim, 4, 4, 4);
  // The other player's own-spell flag is set so that the end of this spell can be seen clearing
  // it.
  p1().own_spell_running = true;
  SpellSlot& e = add_cast_entry(victim, 69, 1000);
  step_to_age(e, 1);
  ASSERT_EQ(victim.falling2_count, 3);
  EXPECT_EQ(victim.falling2[0].column, 4);

  // Only falling2[0] remains, and it is moved to column 0 facing right to watch it walk between
  // waves.
  victim.falling2_count = 1;  // two have landed
  victim.falling2[0].column = 0;
  victim.falling2[0].walk_direction = 0;
  step_to_age(e, 21);
  EXPECT_EQ(victim.falling2[0].column, 1);  // walking between the waves
  step_to_age(e, 300);
  EXPECT_EQ(victim.falling2_count, 1);

  // The landed dolls sit in the open row: cleared first, they leave it at row 0.
  fill_columns(victim, {0, 1, 1, 1, 0});
  put_doll(victim, 4, 0);
  put_doll(victim, 0, 0);
  const int bursts = burst_count();
  step_to_age(e, 301);
  EXPECT_EQ(burst_count(), bursts + 2);
  EXPECT_EQ(e.scratch_y, 0);
  ASSERT_EQ(victim.falling2_count, 3);
  EXPECT_EQ(victim.falling2[0].column, 4);
  EXPECT_EQ(victim.falling2[0].row, 2);

  e.frames_left = 1;
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_EQ(victim.falling2_count, 0);
  EXPECT_FALSE(p1().own_spell_running);
}

// Kind 34 marks the suit and shown suit of falling cards on the age-0 step but keeps their
// numbers. Only cards without the controlled flag walk.
TEST_F(CursorSpellTest, PossessedCardsTurnIntoDollSuitAndWalkUnlessControlled) {
  Player& victim = p1();
  victim.falling_count = 2;
  Card& steered = victim.falling[0];
  steered.controlled = true;
  steered.column = 2;
  steered.row = 8;
  steered.suit = steered.shown_suit = 3;
  steered.number = steered.shown_number = 7;
  steered.queue_y = 84;  // its queue position, no direction
  Card& loose = victim.falling[1];
  loose.column = 0;
  loose.row = 6;
  loose.suit = loose.shown_suit = 1;
  loose.number = loose.shown_number = 12;
  // The loose card faces left at column 0, so its first step turns it instead of moving it.
  loose.walk_direction = 1;
  SpellSlot& e = add_cast_entry(victim, 34, 500);
  const uint64_t draws = RandomDrawCount();

  step_to_age(e, 0);
  for (const Card* c : {&steered, &loose}) {
    EXPECT_EQ(c->suit, kSuitMarked);
    EXPECT_EQ(c->shown_suit, kSuitMarked);
  }
  EXPECT_EQ(steered.number, 7);
  EXPECT_EQ(steered.shown_number, 7);
  EXPECT_EQ(loose.number, 12);
  EXPECT_EQ(steered.walk_direction, 0);
  EXPECT_EQ(loose.walk_direction, 1);

  // Walk steps for this kind land on ages 1, 21, 41 and so on. The loose card reaches column 4 at
  // age 81 and stops there.
  step_to_age(e, 1);
  EXPECT_EQ(loose.column, 0);
  EXPECT_EQ(loose.walk_direction, 0);  // turned at the edge
  step_to_age(e, 21);
  EXPECT_EQ(loose.column, 1);
  step_to_age(e, 81);
  EXPECT_EQ(loose.column, 4);
  EXPECT_EQ(steered.column, 2);
  EXPECT_EQ(steered.walk_direction, 0);

  // The end clears the own-spell flag of the victim's opponent (p0 here), and the spell draws no
  // random numbers.
  p0().own_spell_running = true;
  e.frames_left = 1;
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_FALSE(p0().own_spell_running);
  EXPECT_EQ(RandomDrawCount(), draws);
}

// ---- Dig through the own field -----------------------------------------------------

TEST_F(CursorSpellTest, DigOnAnEmptyFieldSinksToTheBottomAndSendsABlockedRow) {
  // On an empty field, the cursor sinks one row per 20 frames from row 11. Sinks come at age 1 (to
  // row 10), then at 21, 41 and onward, with the twelfth at age 221 taking it to -1. Passing the
  // bottom pushes the victim's columns up one row and puts blockers only under the cursor's two
  // columns, 2 and 3.
  Player& caster = p0();
  Player& victim = p1();
  caster.falling_count = 2;
  caster.falling2_count = 1;
  caster.stun_frames = 0;
  fill_column(victim, 0, 2);
  fill_column(victim, 2, 1);
  victim.pending_rows = 4;
  victim.rise_delay = 77;
  // The pushed row bypasses the rise bookkeeping: pending_rows, rise_delay and field_settled stay
  // as set.
  victim.field_settled = false;  // still settling: the row must rise all the same
  SpellSlot& e = add_cast_entry(caster, 36, 260);
  e.charge = 9;

  step_to_age(e, 0);
  EXPECT_EQ(caster.falling_count, 0);
  EXPECT_EQ(caster.falling2_count, 0);
  EXPECT_EQ(e.scratch_x, 2);
  EXPECT_EQ(e.scratch_y, 11);
  EXPECT_EQ(e.charge, 0);
  // Stun starts at 1 and rises by one per frame, reaching age + 1 (222 at age 221).
  EXPECT_EQ(caster.stun_frames, 1);

  struct Expect {
    int32_t age;
    int32_t row;
  };
  constexpr Expect kSink[] = {{1, 10}, {20, 10}, {21, 9}, {41, 8}, {201, 0}, {220, 0}};
  for (const Expect& x : kSink) {
    step_to_age(e, x.age);
    EXPECT_EQ(e.scratch_y, x.row) << x.age;
  }
  EXPECT_EQ(victim.field[0][0].number, 1);
  step_to_age(e, 221);  // the twelfth sink passes the bottom
  EXPECT_EQ(e.scratch_y, -1);
  EXPECT_EQ(victim.field[0][0].suit, 0);
  EXPECT_EQ(victim.field[0][1].number, 1);
  EXPECT_EQ(victim.field[0][2].number, 2);
  EXPECT_EQ(victim.field[1][0].suit, 0);
  EXPECT_EQ(victim.field[2][0].suit, kSuitBlocker);
  EXPECT_EQ(victim.field[2][0].number, kNumberGarbage);
  EXPECT_EQ(victim.field[2][1].number, 1);
  EXPECT_EQ(victim.field[3][0].suit, kSuitBlocker);
  EXPECT_EQ(victim.field[3][0].shown_suit, kSuitBlocker);
  EXPECT_EQ(victim.field[4][0].suit, 0);
  EXPECT_EQ(victim.field[4][1].suit, 0);
  EXPECT_EQ(victim.pending_rows, 4);
  EXPECT_EQ(victim.rise_delay, 77);
  EXPECT_FALSE(victim.field_settled);
  EXPECT_EQ(caster.stun_frames, 222);

  // After the cursor has left the field, the next update ends the spell: it returns true with
  // frames_left at 0 and adds no stun. Only the update after that returns false.
  ASSERT_TRUE(update_spell_effect(e));  // over: the timer drops to 0, no stun
  EXPECT_EQ(e.frames_left, 0);
  EXPECT_EQ(caster.stun_frames, 222);
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_EQ(burst_count(), 0);
}

// While cards sit under the cursor, it eats one row per 5 frames, at ages 1, 6, 11 and so on. That
// takes rows 11 to 6 of column 2 by age 26. Column 1 is outside the cursor's cells and keeps its
// cards.
TEST_F(CursorSpellTest, DigEatsOneRowOfCardsPerFiveFramesWithoutTheGarbageRow) {
  Player& caster = p0();
  Player& victim = p1();
  fill_column(caster, 2, 12);
  fill_column(caster, 3, 6);
  fill_column(caster, 1, 12);
  SpellSlot& e = add_cast_entry(caster, 36, 260);

  step_to_age(e, 1);
  EXPECT_EQ(e.scratch_y, 10);
  EXPECT_EQ(e.charge, 1);
  EXPECT_EQ(caster.field[2][11].suit, 0);
  EXPECT_EQ(caster.field[1][11].suit, 1);
  ASSERT_EQ(burst_count(), 1);
  EXPECT_EQ(ring(0).x, burst_x(caster.side, 2));
  EXPECT_EQ(ring(0).y, burst_y(11));

  // Steering input is ignored while there are cards to eat, and no move sound plays.
  caster.input_bits = kInputLeft;  // cards to eat: no steering
  step_to_age(e, 26);
  EXPECT_EQ(e.scratch_y, 5);
  EXPECT_EQ(e.scratch_x, 2);
  EXPECT_EQ(sounds(kSoundMove), 0);
  // Row 5 holds cards in both cursor columns. Their bursts are numbered 6 (column 2) and 7 (column
  // 3), after the six single bursts.
  step_to_age(e, 31);  // both cells of row 5 go, the left one first
  EXPECT_EQ(e.scratch_y, 4);
  EXPECT_EQ(caster.field[2][5].suit, 0);
  EXPECT_EQ(caster.field[3][5].suit, 0);
  ASSERT_EQ(burst_count(), 8);
  EXPECT_EQ(ring(6).x, burst_x(caster.side, 2));
  EXPECT_EQ(ring(7).x, burst_x(caster.side, 3));

  // Eating row 0 at age 56 sends the cursor to -1, but unlike the empty-field sink, no blocked row
  // reaches the victim.
  step_to_age(e, 56);  // row 0 eaten: the cursor leaves the field that way
  EXPECT_EQ(e.scratch_y, -1);
  EXPECT_EQ(caster.field[2][0].suit, 0);
  EXPECT_EQ(caster.field[1][0].suit, 1);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(victim.field[c][0].suit, 0) << c;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_FALSE(update_spell_effect(e));
}

// On an empty field, steering is read at ages 1, 6, 11 and so on, one column per read. Each read
// with a press plays the move sound, even when the cursor cannot move.
TEST_F(CursorSpellTest, DigSteersOnlyEveryFifthFrameWhileNothingIsInTheWay) {
  Player& caster = p0();
  SpellSlot& e = add_cast_entry(caster, 36, 260);
  caster.input_bits = kInputLeft;
  step_to_age(e, 1);
  EXPECT_EQ(e.scratch_x, 1);
  EXPECT_EQ(sounds(kSoundMove), 1);
  step_to_age(e, 5);
  EXPECT_EQ(e.scratch_x, 1);
  step_to_age(e, 11);
  EXPECT_EQ(e.scratch_x, 0);
  EXPECT_EQ(sounds(kSoundMove), 3);  // the press at the edge still sounds
  caster.input_bits = kInputRight;
  step_to_age(e, 16);
  EXPECT_EQ(e.scratch_x, 1);
  // With both directions held the cursor stays put, but the sound still plays.
  caster.input_bits = kInputLeft | kInputRight;
  step_to_age(e, 21);
  EXPECT_EQ(e.scratch_x, 1);
  EXPECT_EQ(sounds(kSoundMove), 6);
  caster.input_bits = kInputRight;
  step_to_age(e, 41);
  // The cursor covers columns x and x+1, so x stops at 3. By age 41 it has sunk three times: 11 to
  // 10, 9, then 8.
  EXPECT_EQ(e.scratch_x, 3);  // its two cells stay inside the field
  EXPECT_EQ(e.scratch_y, 8);

  // A card ahead stops the steering until it is eaten.
  fill_column(caster, 4, 9);
  caster.input_bits = kInputLeft;
  step_to_age(e, 46);
  EXPECT_EQ(e.scratch_x, 3);
  EXPECT_EQ(e.scratch_y, 7);
  EXPECT_EQ(caster.field[4][8].suit, 0);
  EXPECT_EQ(caster.field[4][7].suit, 1);
}

// With only 100 frames, the cursor sinks at ages 1, 21, 41, 61 and 81 and ends at row 6. The
// victim's field and pending rows are left as they were.
TEST_F(CursorSpellTest, DigThatRunsOutBeforeTheBottomSendsNothing) {
  Player& caster = p0();
  Player& victim = p1();
  fill_column(victim, 1, 3);
  victim.pending_rows = 2;
  SpellSlot& e = add_cast_entry(caster, 36, 100);
  EXPECT_EQ(spell_test::run_out(e), 99);
  EXPECT_EQ(e.scratch_y, 6);
  EXPECT_EQ(victim.field[1][0].number, 1);
  EXPECT_EQ(victim.field[2][0].suit, 0);
  EXPECT_EQ(victim.pending_rows, 2);
}

// ---- Dig across both fields -----------------------------------------------------

TEST_F(CursorSpellTest, CrossDigSinksOneRowPerTenFramesAndClearsBothStunsAtTheBottom) {
  // Kind 48 stuns both players for 300 frames on the age-0 step and empties the caster's falling
  // lists. The cursor then sinks one row per 10 frames at ages 1, 11, 21 and so on.
  Player& caster = p0();
  Player& other = p1();
  caster.falling_count = 3;
  caster.falling2_count = 2;
  fill_column(caster, 2, 4);
  SpellSlot& e = add_cast_entry(caster, 48, 360);

  step_to_age(e, 0);
  EXPECT_EQ(caster.stun_frames, 300);
  EXPECT_EQ(other.stun_frames, 300);
  EXPECT_EQ(caster.falling_count, 0);
  EXPECT_EQ(caster.falling2_count, 0);
  EXPECT_EQ(e.scratch_x, 2);
  EXPECT_EQ(e.scratch_y, 11);
  EXPECT_EQ(e.charge, 0);

  step_to_age(e, 1);
  EXPECT_EQ(e.scratch_y, 10);
  step_to_age(e, 10);
  EXPECT_EQ(e.scratch_y, 10);
  // Age 81 is the ninth sink, taking the cursor to row 2. The card at row 3 is gone, while the one
  // at row 2 waits for the next visit.
  step_to_age(e, 81);  // row 3 is cleared before the cursor sinks past it
  EXPECT_EQ(e.scratch_y, 2);
  EXPECT_EQ(caster.field[2][3].suit, 0);
  EXPECT_EQ(caster.field[2][2].suit, 1);
  step_to_age(e, 111);
  EXPECT_EQ(e.scratch_y, -1);
  EXPECT_EQ(burst_count(), 4);
  EXPECT_EQ(caster.field[2][0].suit, 0);

  // The final updates zero both stun timers, and the last one zeroes them again even after they
  // are set by hand.
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(caster.stun_frames, 0);
  EXPECT_EQ(other.stun_frames, 0);
  EXPECT_EQ(e.frames_left, 0);
  caster.stun_frames = 5;
  other.stun_frames = 6;
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_EQ(caster.stun_frames, 0);
  EXPECT_EQ(other.stun_frames, 0);
}

// Cursor columns run 0 to 9 across both fields: 0 to 4 are the left field and 5 to 9 the right.
// The right player's column 2 becomes column 7. Bursts use the field that owns the cell and that
// field's own column.
TEST_F(CursorSpellTest, CrossDigFromTheRightRunsAcrossIntoTheLeftField) {
  Player& left = p0();
  Player& caster = p1();
  ASSERT_EQ(caster.side, 1);
  fill_column(caster, 1, 12);
  fill_column(caster, 0, 12);  // column 5 of the cursor: still the right field
  fill_column(left, 0, 12);
  fill_column(left, 3, 12);
  SpellSlot& e = add_cast_entry(caster, 48, 360);
  step_to_age(e, 0);
  EXPECT_EQ(e.scratch_x, 7);

  caster.input_bits = kInputLeft;
  struct Expect {
    int32_t age;
    int32_t column;
    int32_t row;
    int32_t state;
  };
  // With Left held, the cursor moves one column per 10 frames in sub-state 1, clearing row 11 as
  // it goes. At the left wall it drops a row and returns to sub-state 0. From there, the held Left
  // meets the wall again and it drops once more.
  constexpr Expect kRun[] = {
      {1, 6, 11, 1}, {11, 5, 11, 1}, {21, 4, 11, 1}, {31, 3, 11, 1},
      {61, 0, 11, 1}, {71, 0, 10, 0},  // the left wall: down one row
      {81, 0, 9, 0},                   // still held: sub-state 0 tries left again
  };
  for (const Expect& x : kRun) {
    step_to_age(e, x.age);
    EXPECT_EQ(e.scratch_x, x.column) << x.age;
    EXPECT_EQ(e.scratch_y, x.row) << x.age;
    EXPECT_EQ(e.charge, x.state) << x.age;
  }
  EXPECT_EQ(caster.field[1][11].suit, 0);  // passed over at age 11 (column 6)
  EXPECT_EQ(caster.field[1][10].suit, 1);
  EXPECT_EQ(caster.field[0][11].suit, 0);  // at age 21 (column 5)
  EXPECT_EQ(caster.field[0][10].suit, 1);
  EXPECT_EQ(left.field[3][11].suit, 0);    // at age 41 (column 3)
  EXPECT_EQ(left.field[3][10].suit, 1);
  EXPECT_EQ(left.field[0][11].suit, 0);    // at ages 71 and 81 (column 0)
  EXPECT_EQ(left.field[0][10].suit, 0);
  EXPECT_EQ(left.field[0][9].suit, 1);
  ASSERT_EQ(burst_count(), 5);
  EXPECT_EQ(ring(0).side, caster.side);
  EXPECT_EQ(ring(0).x, burst_x(caster.side, 1));
  EXPECT_EQ(ring(1).side, caster.side);
  EXPECT_EQ(ring(1).x, burst_x(caster.side, 0));
  EXPECT_EQ(ring(2).side, left.side);
  EXPECT_EQ(ring(2).x, burst_x(left.side, 3));
  EXPECT_EQ(ring(3).side, left.side);
  EXPECT_EQ(ring(3).x, burst_x(left.side, 0));
}

// charge holds the sub-state: 0 at rest, 1 moving left, 2 moving right. Releasing the moving
// direction drops a row and returns to rest, even while the other direction is held.
TEST_F(CursorSpellTest, CrossDigSubStatesFollowTheHeldDirection) {
  Player& caster = p0();
  SpellSlot& e = add_cast_entry(caster, 48, 360);
  step_to_age(e, 0);

  caster.input_bits = kInputLeft | kInputRight;  // Left wins from rest
  step_to_age(e, 1);
  EXPECT_EQ(e.scratch_x, 1);
  EXPECT_EQ(e.charge, 1);
  caster.input_bits = kInputRight;  // Left released: down, back to rest
  step_to_age(e, 11);
  EXPECT_EQ(e.scratch_x, 1);
  EXPECT_EQ(e.scratch_y, 10);
  EXPECT_EQ(e.charge, 0);
  step_to_age(e, 21);
  EXPECT_EQ(e.scratch_x, 2);
  EXPECT_EQ(e.charge, 2);
  // Moving right from column 2 at age 21, the cursor reaches column 9 at age 91, one column per 10
  // frames, without sinking.
  step_to_age(e, 91);
  EXPECT_EQ(e.scratch_x, 9);
  EXPECT_EQ(e.scratch_y, 10);
  EXPECT_EQ(e.charge, 2);
  step_to_age(e, 101);  // the right wall: down one row, back to rest
  EXPECT_EQ(e.scratch_x, 9);
  EXPECT_EQ(e.scratch_y, 9);
  EXPECT_EQ(e.charge, 0);
  step_to_age(e, 111);  // from rest the wall again lowers it at once
  EXPECT_EQ(e.scratch_y, 8);
  EXPECT_EQ(e.charge, 0);
  // At rest with no input, it sinks one row per step and keeps its column.
  caster.input_bits = 0;
  step_to_age(e, 121);
  EXPECT_EQ(e.scratch_y, 7);
  EXPECT_EQ(e.scratch_x, 9);
}

TEST_F(CursorSpellTest, KindsOfOtherGroupsAreNotClaimed) {
  // Includes kinds next to the claimed ones (33, 35, 49, 70), so a widened range would be caught.
  for (const int32_t kind : {0, 8, 29, 33, 35, 49, 70, 76}) {
    SpellSlot e{};
    e.owner = &p0();
    e.kind = kind;
    EXPECT_FALSE(step_cursor_spell(e)) << kind;
  }
}

}  // namespace
