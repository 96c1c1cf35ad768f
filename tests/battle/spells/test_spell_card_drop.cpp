/*
 * Tests of the card-dropping spell effects, which step an effect entry with update_spell_effect
 * and check what it puts on p0's field, falling list, secondary falling list and queue. Each test
 * makes an entry with add_entry (kind, frames, and optionally stacks), advances it with
 * step_to_age or single updates, and moves falling cards or occupancy cells between steps to open
 * or block the next drop. Most drops hold while a card sits high in the way; a held step keeps the
 * entry's age unchanged. The fixture counts random draws so a test can assert how many draws a
 * step used, and a second fixture repeats some checks under kBaseEdition.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "../test_attack_support.h"
#include "test_spell_support.h"
#include "battle/card.h"
#include "battle/field.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_families.h"
#include "battle/spells/spell_slot.h"
#include "platform/platform.h"

namespace {

using attack_test::MatchFixture;
using spell_test::add_entry;
using spell_test::step_to_age;

// Suit and number copied from a queue card before the spell runs, so later spawns can be compared
// with the faces that were waiting.
struct Face {
  int32_t suit;
  int32_t number;
};

class CardDropSpellTest : public MatchFixture {
 protected:
  // Runs under the full edition unless a subclass passes another, as BaseCardDropSpellTest does.
  explicit CardDropSpellTest(const Edition& edition = kFullEdition) : MatchFixture(edition) {}

  // Reads queue slots 1 through count, so element k of the result is queue slot k + 1;
  // queue_faces(p, 10) returns slots 1..10.
  std::vector<Face> queue_faces(const Player& player, int32_t count) const {
    std::vector<Face> faces;
    for (int32_t j = 1; j <= count; ++j) faces.push_back({player.queue[j].suit, player.queue[j].number});
    return faces;
  }
  // All four values must be garbage and the variant must match, so a disguised card or a garbage
  // card of another variant does not count.
  static bool is_garbage(const Card& card, int32_t variant) {
    return card.suit == kSuitGarbage && card.shown_suit == kSuitGarbage && card.number == kNumberGarbage &&
           card.shown_number == kNumberGarbage && card.variant == variant;
  }
  // Looks only at the top row of the five columns, so the result runs from 0 to 5.
  int top_garbage(const Player& player, int32_t variant) const {
    int n = 0;
    for (int32_t c = 0; c < 5; ++c) n += is_garbage(player.field[c][kTopRow], variant) ? 1 : 0;
    return n;
  }
  // The count is unsigned, so `before` must be taken before the steps being measured.
  uint64_t draws_since(uint64_t before) const { return RandomDrawCount() - before; }
  // Steps the stun volley to an age, spending at once each stun it lays.
  void step_with_stun_spent(SpellSlot& e, int32_t age) {
    // Stun is cleared before every update because the volley holds while stun_frames is set;
    // without this the age would stay put and the step limit would end the loop.
    step_until([&] { return e.age >= age; },
               [&] {
                 p0().stun_frames = 0;
                 ASSERT_TRUE(update_spell_effect(e));
               },
               spell_test::kEffectStepLimit, "the effect's age");
  }
};

class BaseCardDropSpellTest : public CardDropSpellTest {
 protected:
  BaseCardDropSpellTest() : CardDropSpellTest(kBaseEdition) {}
};

// ---- Garbage into the top cells ----------------------------------------------

TEST_F(CardDropSpellTest, ColumnDropWalksRightAndWaitsForACardHighInItsColumn) {
  // Kind 7 with 600 frames: its first step at age 1 drops garbage of variant 1 into column 0.
  SpellSlot& e = add_entry(p0(), 7, 600);
  step_to_age(e, 1);
  EXPECT_TRUE(is_garbage(p0().field[0][kTopRow], 1));
  EXPECT_EQ(top_garbage(p0(), 1), 1);

  // At age 61 column 1 is due; a card at row 10 there holds the drop.
  Card& blocker = add_falling(p0(), 1, 10);
  step_to_age(e, 60);
  // A held step leaves both age and frames_left as they were.
  const int32_t frames = e.frames_left;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.age, 60);
  EXPECT_EQ(e.frames_left, frames);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.age, 60);
  EXPECT_EQ(p0().field[1][kTopRow].suit, kSuitEmpty);

  // Row 9 no longer blocks, so a card at row 10 or higher is what holds the column.
  blocker.row = 9;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.age, 61);
  EXPECT_TRUE(is_garbage(p0().field[1][kTopRow], 1));

  // The rhythm goes on from the held age: column 2 sixty steps later.
  for (int k = 0; k < 59; ++k) ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().field[2][kTopRow].suit, kSuitEmpty);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.age, 121);
  EXPECT_TRUE(is_garbage(p0().field[2][kTopRow], 1));
}

TEST_F(CardDropSpellTest, ColumnDropWalksThroughAllFiveColumnsThenStartsAgain) {
  SpellSlot& e = add_entry(p0(), 7, 600);
  // k runs one past the last column, so the sixth round at age 301 shows the walk starting again
  // at column 0 (5 % 5).
  for (int32_t k = 0; k <= 5; ++k) {
    SCOPED_TRACE(k);
    // The top row is rebuilt each round so the count of 1 reflects only this round's drop.
    for (int32_t col = 0; col < 5; ++col) construct_card(p0().field[col][kTopRow]);
    step_to_age(e, 60 * k + 1);
    EXPECT_EQ(top_garbage(p0(), 1), 1);
    EXPECT_TRUE(is_garbage(p0().field[k % 5][kTopRow], 1));
  }
}

TEST_F(CardDropSpellTest, ColumnDropIgnoresCardsInOtherColumnsAndOverwritesTheCell) {
  // A card high in column 3 does not hold column 0, which is the due column at age 1.
  fill_column(p0(), 0, 12);
  add_falling(p0(), 3, 11);
  SpellSlot& e = add_entry(p0(), 7, 600);
  step_to_age(e, 1);
  EXPECT_TRUE(is_garbage(p0().field[0][kTopRow], 1));
  // The cell below the top row keeps what fill_column put there, so only the top cell is replaced.
  EXPECT_EQ(p0().field[0][10].number, 11);
}

TEST_F(CardDropSpellTest, BossColumnDropEvery240FramesWithVariant13) {
  // Kind 71 walks the columns like kind 7 but every 240 frames and with variant 13: column 0 at
  // age 1, column 1 at age 241.
  SpellSlot& e = add_entry(p0(), 71, 5000);
  step_to_age(e, 1);
  EXPECT_TRUE(is_garbage(p0().field[0][kTopRow], 13));
  step_to_age(e, 240);
  EXPECT_EQ(p0().field[1][kTopRow].suit, kSuitEmpty);
  step_to_age(e, 241);
  EXPECT_TRUE(is_garbage(p0().field[1][kTopRow], 13));
}

// One row-dropping kind, the frames between its drops, and the garbage variant it uses.
struct RowDropCase {
  int32_t kind;
  int32_t period;
  int32_t variant;
};

// Names the case in test lists, where the bare record would be a byte dump.
void PrintTo(const RowDropCase& c, std::ostream* os) {
  *os << "kind" << c.kind << "_every" << c.period << "_variant" << c.variant;
}

class RowDropTest : public CardDropSpellTest, public ::testing::WithParamInterface<RowDropCase> {};

TEST_P(RowDropTest, WholeTopRowOncePerPeriodHeldWhileTheTopRowsAreBusy) {
  const RowDropCase c = GetParam();
  // A card at row 10 in any column holds the whole-row drop, not only the column it stands in.
  Card& high = add_falling(p0(), 2, 10);
  SpellSlot& e = add_entry(p0(), c.kind, 5000);
  step_to_age(e, 0);
  ASSERT_TRUE(update_spell_effect(e));
  // step_to_age stops at age 0; the next update is held, so the first row does not come yet.
  EXPECT_EQ(e.age, 0);  // held
  EXPECT_EQ(top_garbage(p0(), c.variant), 0);

  high.row = 9;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.age, 1);
  EXPECT_EQ(top_garbage(p0(), c.variant), 5);

  for (int32_t col = 0; col < 5; ++col) construct_card(p0().field[col][kTopRow]);
  // After the top row is cleared, no row comes until one period has passed; for kind 26 the rows
  // land at ages 1 and 181.
  step_to_age(e, c.period);
  EXPECT_EQ(top_garbage(p0(), c.variant), 0);
  step_to_age(e, c.period + 1);
  EXPECT_EQ(top_garbage(p0(), c.variant), 5);
}

// Kind 37 also raises the garbage wall in the next test; here only its top-row drop is checked.
INSTANTIATE_TEST_SUITE_P(Kinds, RowDropTest,
                         ::testing::Values(RowDropCase{26, 180, 8}, RowDropCase{68, 1200, 8},
                                           RowDropCase{37, 120, 9}));

TEST_F(CardDropSpellTest, GarbageWallRaisesOneRowAtPhase72AndKeepsThePendingRows) {
  // The field is set as settled and the player is given a pending rise, so the test can show the
  // wall row leaves both untouched.
  p0().field_settled = true;
  p0().pending_rows = 3;
  p0().rise_delay = 17;
  SpellSlot& e = add_entry(p0(), 37, 120);
  step_to_age(e, 71);
  EXPECT_EQ(p0().field[0][0].suit, kSuitEmpty);
  // At age 72 row 0 of each column becomes garbage and row 1 stays empty, so exactly one row comes
  // in.
  step_to_age(e, 72);
  for (int32_t col = 0; col < 5; ++col) {
    // The wall's variant is the opponent's character, not a fixed number as in the top-row drops.
    EXPECT_TRUE(is_garbage(p0().field[col][0], p1().character)) << col;
    EXPECT_EQ(p0().field[col][1].suit, kSuitEmpty) << col;
  }
  EXPECT_EQ(p0().pending_rows, 3);
  EXPECT_EQ(p0().rise_delay, 17);
}

// ---- The stun volley -----------------------------------------------------------

TEST_F(CardDropSpellTest, StunVolleyRemovesFallingCardsAndLaysFourWaves) {
  // One controlled and one free falling card, to show the volley removes both kinds.
  add_falling(p0(), 1, 5).controlled = true;
  add_falling(p0(), 3, 8);
  SpellSlot& e = add_entry(p0(), 3, 60);

  // Age 0 only lays the stun; the falling cards are still there.
  ASSERT_TRUE(update_spell_effect(e));  // age 0
  EXPECT_EQ(p0().stun_frames, 1);
  EXPECT_EQ(p0().falling_count, 2);

  p0().stun_frames = 0;  // the player's update lowers it before the effects
  ASSERT_TRUE(update_spell_effect(e));  // age 1
  EXPECT_EQ(p0().falling_count, 0);
  // The first wave puts variant 10 in column 0 and variant 13 in column 4, leaving column 2 empty.
  EXPECT_TRUE(is_garbage(p0().field[0][kTopRow], 10));
  EXPECT_TRUE(is_garbage(p0().field[4][kTopRow], 13));
  EXPECT_EQ(p0().field[2][kTopRow].suit, kSuitEmpty);

  for (int32_t col = 0; col < 5; ++col) construct_card(p0().field[col][kTopRow]);
  // Waves follow every 12 frames: ages 13, 25 and 37 after the first at age 1.
  step_with_stun_spent(e, 12);
  EXPECT_EQ(top_garbage(p0(), 13), 0);
  step_with_stun_spent(e, 13);
  // The age-13 wave fills three top cells with variant 13 and leaves column 0 empty.
  EXPECT_EQ(top_garbage(p0(), 13), 3);
  EXPECT_EQ(p0().field[0][kTopRow].suit, kSuitEmpty);
  step_with_stun_spent(e, 24);
  EXPECT_EQ(top_garbage(p0(), 13), 3);
  step_with_stun_spent(e, 25);
  // The age-25 wave is laid over the three cells left from age 13 and fills the other two, giving
  // 5.
  EXPECT_EQ(top_garbage(p0(), 13), 5);
  for (int32_t col = 0; col < 5; ++col) construct_card(p0().field[col][kTopRow]);
  step_with_stun_spent(e, 36);
  EXPECT_EQ(top_garbage(p0(), 13), 0);
  step_with_stun_spent(e, 37);
  // The fourth wave is a single cell, in column 2.
  EXPECT_EQ(top_garbage(p0(), 13), 1);
  EXPECT_TRUE(is_garbage(p0().field[2][kTopRow], 13));
}

TEST_F(CardDropSpellTest, StunVolleyWaitsWhileAnotherStunHolds) {
  SpellSlot& e = add_entry(p0(), 3, 60);
  // A stun set by something else stops the volley from starting.
  p0().stun_frames = 1;
  ASSERT_TRUE(update_spell_effect(e));
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.age, -1);  // held back both times
  // Unlike the column drop, a held volley still spends frames: 60 becomes 58 after two steps.
  EXPECT_EQ(e.frames_left, 58);
  EXPECT_EQ(p0().stun_frames, 1);
}

TEST_F(BaseCardDropSpellTest, StunVolleyUsesVariant10Throughout) {
  SpellSlot& e = add_entry(p0(), 3, 60);
  // Under the base edition every cell the volley lays uses variant 10, so by age 25 all five top
  // cells count.
  step_with_stun_spent(e, 25);
  EXPECT_EQ(top_garbage(p0(), 10), 5);
}

// ---- Rows of queue cards -----------------------------------------------------

TEST_F(CardDropSpellTest, RowDropTakesTheNextFiveQueueCardsAndWaitsForTheSecondRow) {
  const std::vector<Face> first = queue_faces(p0(), 10);
  const int32_t deck_pos = p0().deck_pos;
  // Kind 21 with two stacks: each stack is one row of five queue cards.
  SpellSlot& e = add_entry(p0(), 21, 60, 2);
  const uint64_t before = RandomDrawCount();

  ASSERT_TRUE(update_spell_effect(e));
  ASSERT_EQ(p0().falling_count, 5);
  for (int32_t col = 0; col < 5; ++col) {
    const Card& card = p0().falling[col];
    EXPECT_EQ(card.column, col);
    EXPECT_EQ(card.row, kTopRow);
    EXPECT_EQ(card.suit, first[col].suit);
    EXPECT_EQ(card.number, first[col].number);
    // Every card of the row starts with fall offset 42, the player's fall period, and no player
    // control.
    EXPECT_EQ(card.fall_offset, 42);
    EXPECT_EQ(card.fall_period, p0().fall_period);
    EXPECT_EQ(card.state, kCardFalling);
    EXPECT_FALSE(card.controlled);
  }
  EXPECT_EQ(e.stacks, 1);
  // The five cards come off the queue and move the deck position on by five without any random
  // draw.
  EXPECT_EQ(p0().deck_pos, deck_pos + 5);
  EXPECT_EQ(draws_since(before), 0u);

  // The row is still at row 11: the entry stays alive at 60 frames.
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 5);
  // A held step here also keeps frames_left unchanged.
  EXPECT_EQ(e.frames_left, 60);

  // With every card of the first row at row 9 the second row may come.
  for (int32_t i = 0; i < 5; ++i) p0().falling[i].row = 9;
  ASSERT_TRUE(update_spell_effect(e));
  ASSERT_EQ(p0().falling_count, 10);
  // The second row takes queue faces 6 to 10, seen before the cast as slots 6..10.
  for (int32_t col = 0; col < 5; ++col) EXPECT_EQ(p0().falling[5 + col].number, first[5 + col].number);
  EXPECT_EQ(e.stacks, 0);

  // Both casts are spent: the way is clear, but no third row comes.
  for (int32_t i = 0; i < 10; ++i) p0().falling[i].row = 5;
  const int32_t frames = e.frames_left;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 10);
  EXPECT_EQ(e.stacks, 0);
  // Once no stack is left, steps are no longer held, so frames_left counts down by one.
  EXPECT_EQ(e.frames_left, frames - 1);
}

TEST_F(CardDropSpellTest, RowDropFromTheOpponentsQueueWhileTakingFromIt) {
  const std::vector<Face> theirs = queue_faces(p1(), 5);
  const std::vector<Face> mine = queue_faces(p0(), 5);
  // With this flag the rows come from the opponent's queue instead of the owner's.
  p0().spawn_from_opponent_queue = true;
  SpellSlot& e = add_entry(p0(), 21, 60);
  ASSERT_TRUE(update_spell_effect(e));
  ASSERT_EQ(p0().falling_count, 5);
  for (int32_t col = 0; col < 5; ++col) EXPECT_EQ(p0().falling[col].number, theirs[col].number);
  // Both deck positions start at 11: the opponent's moves on by five to 16 and the owner's stays,
  // as does its queue.
  EXPECT_EQ(p1().deck_pos, 16);
  EXPECT_EQ(p0().deck_pos, 11);
  EXPECT_EQ(p0().queue[1].number, mine[0].number);
}

TEST_F(CardDropSpellTest, BossRowDropGainsARowEvery600FramesAndFlickers) {
  // Kind 67 starts with no stacks; stacks are gained over time rather than given at the cast.
  SpellSlot& e = add_entry(p0(), 67, 5000, 0);
  ASSERT_TRUE(update_spell_effect(e));  // age 0: nothing pending
  EXPECT_EQ(p0().falling_count, 0);
  ASSERT_TRUE(update_spell_effect(e));  // age 1: a row becomes pending
  EXPECT_EQ(e.stacks, 1);
  EXPECT_EQ(p0().falling_count, 0);
  ASSERT_TRUE(update_spell_effect(e));  // age 2: it drops, shown blank
  EXPECT_EQ(e.stacks, 0);
  ASSERT_EQ(p0().falling_count, 5);
  // The real face stays under the disguise shown on the falling card.
  EXPECT_EQ(p0().falling[0].shown_suit, kSuitDisguised);
  EXPECT_EQ(p0().falling[0].shown_number, kNumberGarbage);
  EXPECT_NE(p0().falling[0].suit, kSuitDisguised);

  step_to_age(e, 40);
  // By age 40 the falling card shows nothing at all.
  EXPECT_EQ(p0().falling[0].shown_suit, kSuitEmpty);
  EXPECT_EQ(p0().falling[0].shown_number, 0);
  // A card placed in the field to see when its shown face follows its real one.
  p0().field[1][0].suit = 3;
  p0().field[1][0].number = 4;
  step_to_age(e, 119);
  EXPECT_EQ(p0().field[1][0].shown_suit, 0);  // the hidden part leaves the field
  step_to_age(e, 120);
  // From age 120 the field cell shows its real suit and number again.
  EXPECT_EQ(p0().field[1][0].shown_suit, 3);
  EXPECT_EQ(p0().field[1][0].shown_number, 4);
  // At age 601 a new row is pending, but the row already at row 11 blocks it, so it stays as a
  // stack.
  step_to_age(e, 601);
  EXPECT_EQ(e.stacks, 1);  // the row at row 11 blocks: the new row waits
  EXPECT_EQ(p0().falling_count, 5);
}

// ---- Rapid spawning -------------------------------------------------------------

TEST_F(CardDropSpellTest, CardChainFollowsTheLastCardIntoAFreeColumn) {
  Card& head = p0().queue[1];
  // The spawn column of the next queue card decides where the chain's first card falls.
  head.spawn_column = 3;
  const int32_t number = head.number;
  SpellSlot& e = add_entry(p0(), 4, 600);
  const uint64_t before = RandomDrawCount();
  ASSERT_TRUE(update_spell_effect(e));
  ASSERT_EQ(p0().falling_count, 1);
  EXPECT_EQ(p0().falling[0].column, 3);
  EXPECT_EQ(p0().falling[0].number, number);
  EXPECT_TRUE(p0().falling[0].controlled);
  // Each chain spawn uses one random draw.
  EXPECT_EQ(draws_since(before), 1u);
  EXPECT_EQ(p0().garbage_chance, -1);  // 0 - 0 - 1

  ASSERT_TRUE(update_spell_effect(e));  // still at row 11
  EXPECT_EQ(p0().falling_count, 1);

  // Row 10 does not block the chain; only a card still at row 11 does.
  p0().falling[0].row = 10;
  p0().queue[1].spawn_column = 3;
  // Columns 3 and 4 are marked taken at row 10, so the search passes them and wraps to column 0.
  p0().occupied[3][10] = 1;
  p0().occupied[4][10] = 1;
  ASSERT_TRUE(update_spell_effect(e));
  ASSERT_EQ(p0().falling_count, 2);
  EXPECT_EQ(p0().falling[1].column, 0);  // 3 and 4 taken: wraps to 0
  // Only the first card of the chain is controlled by the player.
  EXPECT_FALSE(p0().falling[1].controlled);
  EXPECT_EQ(draws_since(before), 2u);
}

// The search starts at the queue card's spawn column and moves right over
// taken row-10 cells, from column 4 round to column 0.
TEST_F(CardDropSpellTest, CardChainColumnSearchMovesRightAndWrapsAfterColumnFour) {
  struct Case {
    int32_t spawn_column;
    std::vector<int32_t> taken;
    int32_t column;
  };
  // For example {4, {4, 0, 1}, 2}: 4 is taken, wrap to 0, taken, 1, taken, so column 2.
  const Case cases[] = {
      {3, {}, 3}, {3, {3}, 4}, {4, {4}, 0}, {3, {3, 4}, 0}, {4, {4, 0, 1}, 2}, {0, {0, 1, 2, 3}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.spawn_column << ", " << c.taken.size() << " taken");
    // Each case clears the effect list, the falling list and row 10 so it starts from the same
    // board.
    p0().effect_count = 0;
    p0().falling_count = 0;
    for (int32_t col = 0; col < 5; ++col) p0().occupied[col][10] = 0;
    for (const int32_t col : c.taken) p0().occupied[col][10] = 1;
    p0().queue[1].spawn_column = c.spawn_column;
    SpellSlot& e = add_entry(p0(), 4, 600);
    ASSERT_TRUE(update_spell_effect(e));
    ASSERT_EQ(p0().falling_count, 1);
    EXPECT_EQ(p0().falling[0].column, c.column);
  }
}

TEST_F(CardDropSpellTest, CardChainWithRow10FullUsesTheQueueCardsColumnAndStopsWhileStunned) {
  // With every row-10 cell taken, the search finds nothing and falls back to the queue card's own
  // column.
  for (int32_t col = 0; col < 5; ++col) p0().occupied[col][10] = 1;
  p0().queue[1].spawn_column = 2;
  SpellSlot& e = add_entry(p0(), 4, 600);
  ASSERT_TRUE(update_spell_effect(e));
  ASSERT_EQ(p0().falling_count, 1);
  EXPECT_EQ(p0().falling[0].column, 2);

  p0().falling_count = 0;
  p0().stun_frames = 1;
  const uint64_t before = RandomDrawCount();
  // A stunned chain spawns nothing and draws no random number.
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 0);
  EXPECT_EQ(draws_since(before), 0u);
}

TEST_F(CardDropSpellTest, StormSpawnsForSixtyFramesThenHoldsTheHighCardsAside) {
  SpellSlot& e = add_entry(p0(), 29, 1000);
  p0().queue[1].spawn_column = 4;
  const uint64_t before = RandomDrawCount();
  ASSERT_TRUE(update_spell_effect(e));  // age 0
  // The storm turns off normal spawning and turns on fast fall and auto drop at age 0.
  EXPECT_FALSE(p0().spawning_enabled);
  EXPECT_TRUE(p0().fast_fall_all);
  EXPECT_TRUE(p0().auto_drop);
  ASSERT_EQ(p0().falling_count, 1);
  EXPECT_EQ(p0().falling[0].column, 4);
  EXPECT_FALSE(p0().falling[0].controlled);
  // A card at row 11 holds the next storm spawn; row 8 releases it.
  ASSERT_TRUE(update_spell_effect(e));  // the card is at row 11: no spawn
  EXPECT_EQ(p0().falling_count, 1);
  p0().falling[0].row = 8;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 2);
  // Storm spawns, unlike the chain, use no random draws.
  EXPECT_EQ(draws_since(before), 0u);

  // At phase 60 the cards below row 10 go aside, those above are lost.
  p0().falling_count = 0;
  add_falling(p0(), 0, 3).controlled = true;
  add_falling(p0(), 1, 9);
  add_falling(p0(), 2, 10);
  add_falling(p0(), 3, 11);
  p0().falling2_count = 0;
  // Age 59 makes the next step phase 60.
  e.age = 59;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 0);
  ASSERT_EQ(p0().falling2_count, 2);
  EXPECT_EQ(p0().falling2[0].row, 3);
  // Cards moved to the secondary list lose player control.
  EXPECT_FALSE(p0().falling2[0].controlled);
  EXPECT_EQ(p0().falling2[1].row, 9);
  // Phase 60 also gives back normal spawning and turns off fast fall and auto drop.
  EXPECT_TRUE(p0().spawning_enabled);
  EXPECT_FALSE(p0().fast_fall_all);
  EXPECT_FALSE(p0().auto_drop);

  step_to_age(e, 419);
  EXPECT_EQ(p0().falling2_count, 2);
  // The held cards come back to the falling list at age 420.
  step_to_age(e, 420);
  EXPECT_EQ(p0().falling2_count, 0);
  EXPECT_EQ(p0().falling_count, 2);
}

TEST_F(CardDropSpellTest, StormHoldsAsideNoMoreCardsThanTheSecondaryListTakes) {
  SpellSlot& e = add_entry(p0(), 29, 1000);
  // Two more cards than the secondary list holds, each numbered by its place (i % 13 + 1) so the
  // order can be checked.
  for (int32_t i = 0; i < kFalling2Capacity + 2; ++i) add_falling(p0(), i % 5, 3).number = i % 13 + 1;
  e.age = 59;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 0);
  ASSERT_EQ(p0().falling2_count, kFalling2Capacity);
  // The first kFalling2Capacity cards are kept in order and the extra ones are lost.
  EXPECT_EQ(p0().falling2[kFalling2Capacity - 1].number, (kFalling2Capacity - 1) % 13 + 1);
}

TEST_F(CardDropSpellTest, StormExpiryBringsBackTheHeldCards) {
  SpellSlot& e = add_entry(p0(), 29, 100);
  add_falling(p0(), 0, 3);
  e.age = 59;
  ASSERT_TRUE(update_spell_effect(e));
  ASSERT_EQ(p0().falling2_count, 1);
  // With one frame left the next update ends the entry, and update_spell_effect returns false.
  e.frames_left = 1;
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_EQ(p0().falling2_count, 0);
  // Ending the storm moves the held card back to the falling list.
  EXPECT_EQ(p0().falling_count, 1);
}

TEST_F(CardDropSpellTest, ColumnPairsRunFivePairsPerPairThenPause) {
  // Kind 44 spawns from age 1, one batch per step while nothing is falling.
  SpellSlot& e = add_entry(p0(), 44, 5000);
  e.age = 0;  // the next step is age 1
  const uint64_t before = RandomDrawCount();
  // Expected columns of each drop: A then (for pairs) B.
  const int32_t expected_a[15] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2};
  int draws = 0;
  for (int32_t d = 0; d < 15; ++d) {
    p0().falling_count = 0;
    ASSERT_TRUE(update_spell_effect(e));
    const int32_t a = expected_a[d];
    // Column 2 pairs with 4 - 2 = 2 itself, so the last five drops are single cards.
    ASSERT_EQ(p0().falling_count, a == 2 ? 1 : 2) << d;
    EXPECT_EQ(p0().falling[0].column, a);
    EXPECT_TRUE(p0().falling[0].controlled);
    if (a != 2) {
      EXPECT_EQ(p0().falling[1].column, 4 - a);
      EXPECT_FALSE(p0().falling[1].controlled);
    }
    // One random draw per spawned card: 10 pairs and 5 singles make 25.
    draws += a == 2 ? 1 : 2;
  }
  EXPECT_FALSE(p0().spawning_enabled);
  EXPECT_EQ(e.scratch_x, 0);
  // After 15 drops the column counter resets and a pause of 120 steps is set in charge.
  EXPECT_EQ(e.charge, 120);
  EXPECT_EQ(draws_since(before), static_cast<uint64_t>(draws));

  for (int k = 0; k < 120; ++k) {
    p0().falling_count = 0;
    ASSERT_TRUE(update_spell_effect(e));
    ASSERT_EQ(p0().falling_count, 0) << k;
  }
  // The step after the pause starts again with the pair in columns 0 and 4.
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 2);
  EXPECT_EQ(p0().falling[0].column, 0);
}

TEST_F(CardDropSpellTest, ColumnPairsFollowOnceTheLastCardIsBelowRow10) {
  SpellSlot& e = add_entry(p0(), 44, 5000);
  step_to_age(e, 1);
  ASSERT_EQ(p0().falling_count, 2);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 2);
  p0().falling[0].row = 9;
  // A card still at row 10 holds the next pair, even with the other card lower.
  p0().falling[1].row = 10;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 2);
  p0().falling[1].row = 9;
  ASSERT_TRUE(update_spell_effect(e));
  ASSERT_EQ(p0().falling_count, 4);
  EXPECT_FALSE(p0().falling[2].controlled);
  EXPECT_EQ(p0().falling[2].column, 0);
  EXPECT_EQ(p0().falling[3].column, 4);
  EXPECT_EQ(e.scratch_y, 1);  // age 1 started the count afresh
}

TEST_F(CardDropSpellTest, ColumnPairsTakeTheOpponentsQueueWhileTakingFromIt) {
  p0().spawn_from_opponent_queue = true;
  const std::vector<Face> theirs = queue_faces(p1(), 2);
  const std::vector<Face> mine = queue_faces(p0(), 11);
  SpellSlot& e = add_entry(p0(), 44, 5000);
  // Age 0 makes the next step age 1, when the first pair is due.
  e.age = 0;
  ASSERT_TRUE(update_spell_effect(e));
  ASSERT_EQ(p0().falling_count, 2);
  EXPECT_EQ(p0().falling[0].number, theirs[0].number);
  EXPECT_EQ(p0().falling[1].number, theirs[1].number);
  // Two cards are taken from the opponent's queue, moving its deck position from 11 to 13, while
  // the owner's queue keeps all eleven faces.
  EXPECT_EQ(p1().deck_pos, 13);
  EXPECT_EQ(p0().deck_pos, 11);
  for (int32_t j = 0; j < 11; ++j) EXPECT_EQ(p0().queue[j + 1].number, mine[j].number);
}

TEST_F(CardDropSpellTest, WaveSwingsAcrossTheField) {
  // Kind 65 spawns three cards a step in neighbouring columns starting at x + 2.
  SpellSlot& e = add_entry(p0(), 65, 5000);
  e.age = 0;
  // x moves from 0 to 3 and back; at x = 3 the columns are (5, 6, 7) % 5 = 0, 1, 2.
  const int32_t positions[] = {0, 1, 2, 3, 2, 1, 0, 1, 2};
  const uint64_t before = RandomDrawCount();
  for (const int32_t x : positions) {
    p0().falling_count = 0;
    ASSERT_TRUE(update_spell_effect(e));
    ASSERT_EQ(p0().falling_count, 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(p0().falling[i].column, (x + 2 + i) % 5) << x;
    EXPECT_TRUE(p0().falling[0].controlled);
    EXPECT_FALSE(p0().falling[1].controlled);
    EXPECT_FALSE(p0().falling[2].controlled);
  }
  // Nine batches of three cards use 27 random draws.
  EXPECT_EQ(draws_since(before), 27u);
  EXPECT_FALSE(p0().spawning_enabled);

  // A batch waits until the last card is at row 9.
  p0().falling[2].row = 10;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 3);
  p0().falling[2].row = 9;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 6);
  EXPECT_FALSE(p0().falling[3].controlled);
}

TEST_F(CardDropSpellTest, BossPairsGiveEachFallingCardOneFalseFace) {
  // Kind 73 spawns pairs and gives each falling card a face from the deck shown over its real one.
  SpellSlot& e = add_entry(p0(), 73, 5000);
  e.age = 0;
  const int32_t deck_pos = p0().deck_pos;
  ASSERT_TRUE(update_spell_effect(e));
  ASSERT_EQ(p0().falling_count, 2);
  // Two spawns moved the queue on by two, then each card read one face.
  EXPECT_EQ(p0().deck_pos, deck_pos + 4);
  EXPECT_TRUE(p0().falling[0].false_face);
  // The face comes from the deck entry just after the two the spawns used.
  EXPECT_EQ(p0().falling[0].shown_suit, game->deck[deck_pos + 2].shown_suit);
  EXPECT_EQ(p0().falling[0].shown_number, game->deck[deck_pos + 2].shown_number);
  EXPECT_EQ(p0().falling[1].shown_number, game->deck[deck_pos + 3].shown_number);

  ASSERT_TRUE(update_spell_effect(e));  // at row 11: no spawn, no new face
  EXPECT_EQ(p0().deck_pos, deck_pos + 4);

  // During the pause nothing spawns, but a card falling meanwhile still takes
  // a false face and the field shows its own.
  p0().falling_count = 0;
  // charge counts down the pause; three steps take it from 3 to 0.
  e.charge = 3;
  Card& stray = add_falling(p0(), 2, 6);
  p0().field[0][0].suit = 3;
  p0().field[0][0].number = 8;
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 1);
  EXPECT_EQ(e.charge, 0);
  EXPECT_TRUE(stray.false_face);
  // The stray card's false face takes the next deck entry, moving deck_pos on by one more.
  EXPECT_EQ(stray.shown_number, game->deck[deck_pos + 4].shown_number);
  EXPECT_EQ(p0().deck_pos, deck_pos + 5);
  // The field cell shows its own face; false faces go only to falling cards.
  EXPECT_EQ(p0().field[0][0].shown_suit, 3);
  EXPECT_EQ(p0().field[0][0].shown_number, 8);
}

TEST_F(CardDropSpellTest, BossPairsWithNoDurationOnlyRunTheirExpiry) {
  // An entry with no frames ends on its first update, which only undoes the spell: spawning is
  // turned back on and nothing spawns.
  SpellSlot& e = add_entry(p0(), 73, 0);
  p0().spawning_enabled = false;
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_EQ(p0().falling_count, 0);
  EXPECT_TRUE(p0().spawning_enabled);
}

TEST_F(CardDropSpellTest, HeldBlockFillsTheFreeCellsOfRows10To7ThenDropsAndRestarts) {
  // Column 1 is filled up to row 8, so rows 7 and 8 of the block area are already taken there.
  fill_column(p0(), 1, 9);  // rows 0..8
  // The occupancy map is rebuilt from the filled column so the block skips those cells.
  rebuild_occupancy_map(p0());
  add_falling(p0(), 3, 5);
  SpellSlot& e = add_entry(p0(), 78, 5000);
  ASSERT_TRUE(update_spell_effect(e));  // age 0: drop phase
  EXPECT_TRUE(p0().auto_drop);
  EXPECT_FALSE(p0().spawning_enabled);
  // During the drop phase the age stays at 0.
  EXPECT_EQ(e.age, 0);

  const uint64_t before = RandomDrawCount();
  step_to_age(e, 20);
  EXPECT_TRUE(p0().falling_held);
  EXPECT_TRUE(p0().spawning_enabled);
  EXPECT_FALSE(p0().auto_drop);
  // Column 1 holds rows 7 and 8 already: 18 cards, the old falling card gone.
  ASSERT_EQ(p0().falling_count, 18);
  EXPECT_EQ(draws_since(before), 18u);
  // The first block card is built in column 0 at row 10 and is the one the player controls.
  EXPECT_EQ(p0().falling[0].column, 0);
  EXPECT_EQ(p0().falling[0].row, 10);
  EXPECT_TRUE(p0().falling[0].controlled);
  for (int32_t i = 0; i < 18; ++i) {
    // The card built in the last step takes the still look at the next one.
    EXPECT_EQ(p0().falling[i].state, i == 17 ? kCardFalling : kCardFrozen) << i;
    // No block card is built in the cells that column 1 already fills.
    EXPECT_FALSE(p0().falling[i].column == 1 && p0().falling[i].row <= 8) << i;
  }
  // The queue's next card is shown frozen while the block is held.
  EXPECT_EQ(p0().queue[1].state, kCardFrozen);

  step_to_age(e, 1200);  // the last held step
  EXPECT_TRUE(p0().falling_held);
  EXPECT_FALSE(p0().auto_drop);
  EXPECT_EQ(p0().falling[0].state, kCardFrozen);
  ASSERT_TRUE(update_spell_effect(e));  // age 1201: let go
  EXPECT_FALSE(p0().falling_held);
  EXPECT_TRUE(p0().fast_fall_all);
  EXPECT_EQ(p0().falling[0].state, kCardFalling);
  EXPECT_EQ(p0().queue[1].state, kCardInQueue);
  EXPECT_EQ(e.age, 1201);
  p0().falling_count = 0;
  // With nothing falling, the next update starts the cycle again at age 0, and the one after
  // builds the first card at age 1.
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.age, 0);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.age, 1);
  EXPECT_TRUE(p0().falling_held);
  EXPECT_EQ(p0().falling_count, 1);
}

// Each held step first gives the falling cards and the queue the still look,
// then builds: a new block card falls in its spawn look for one step, and
// the queue slot refilled behind it shows as queued until the next step.
TEST_F(CardDropSpellTest, ANewBlockCardTakesTheStillLookOneStepAfterItIsBuilt) {
  SpellSlot& e = add_entry(p0(), 78, 5000);
  ASSERT_TRUE(update_spell_effect(e));  // age 0: the drop phase, nothing falling
  for (int32_t age = 1; age <= 21; ++age) {
    SCOPED_TRACE(testing::Message() << "age " << age);
    ASSERT_TRUE(update_spell_effect(e));
    ASSERT_EQ(e.age, age);
    // Building stops at 20 cards, the four rows of five cells from row 10 down to row 7.
    const int32_t built = age <= 20 ? age : 20;
    ASSERT_EQ(p0().falling_count, built);
    for (int32_t i = 0; i < built; ++i) {
      const bool new_this_step = i == age - 1;
      EXPECT_EQ(p0().falling[i].state, new_this_step ? kCardFalling : kCardFrozen) << "card " << i;
    }
    for (int32_t j = 0; j < 11; ++j) EXPECT_EQ(p0().queue[j].state, kCardFrozen) << "slot " << j;
    // Slot 11 is the one refilled behind the new card; once building has stopped at age 21 it
    // freezes too.
    EXPECT_EQ(p0().queue[11].state, age <= 20 ? kCardInQueue : kCardFrozen);
  }
  // Row 10 left to right, then rows 9, 8 and 7.
  for (int32_t i = 0; i < 20; ++i) {
    EXPECT_EQ(p0().falling[i].column, i % 5) << "card " << i;
    EXPECT_EQ(p0().falling[i].row, 10 - i / 5) << "card " << i;
  }
}

TEST_F(CardDropSpellTest, HeldBlockTakesTheOwnersOwnQueueEvenWhileTakingFromTheOpponent) {
  // The flag to take from the opponent's queue is set, yet the block still builds from the owner's
  // queue.
  p0().spawn_from_opponent_queue = true;
  const std::vector<Face> mine = queue_faces(p0(), 2);
  const int32_t theirs = p1().deck_pos;
  SpellSlot& e = add_entry(p0(), 78, 5000);
  step_to_age(e, 2);
  ASSERT_EQ(p0().falling_count, 2);
  EXPECT_EQ(p0().falling[0].number, mine[0].number);
  EXPECT_EQ(p0().falling[1].number, mine[1].number);
  // The opponent's deck position is untouched by the block.
  EXPECT_EQ(p1().deck_pos, theirs);
}

TEST_F(BaseCardDropSpellTest, KindsFromTheQuickSpellOnAreNotCardDrops) {
  SpellSlot& e = add_entry(p0(), 50, 60);
  e.age = 0;
  // Kind 50 is not handled by this family, so step_card_drop_spell returns false for it and true
  // for the chain kind 4.
  EXPECT_FALSE(step_card_drop_spell(e));
  SpellSlot& chain = add_entry(p0(), 4, 60);
  EXPECT_TRUE(step_card_drop_spell(chain));
}

}  // namespace
