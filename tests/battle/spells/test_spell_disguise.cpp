#include <gtest/gtest.h>

#include "../test_attack_support.h"
#include "test_spell_support.h"
#include "battle/card.h"
#include "battle/field.h"
#include "battle/match_reset.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/row_evaluation.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_slot.h"
#include "platform/platform.h"

namespace {

using attack_test::MatchFixture;
using spell_test::add_entry;
using spell_test::step_to_age;

class DisguiseSpellTest : public MatchFixture {
 protected:
  void run_out(SpellSlot& e) { spell_test::run_out(e); }
  bool shows_truth(const Card& card) const {
    return card.shown_suit == card.suit && card.shown_number == card.number;
  }
  bool field_shows_truth(const Player& player) const {
    for (int c = 0; c < 5; ++c)
      for (int r = 0; r < 12; ++r)
        if (!shows_truth(player.field[c][r])) return false;
    return true;
  }
};

TEST_F(DisguiseSpellTest, FieldFlickerShowsLookAlikesThenNothing) {
  fill_column(p1(), 2, 3);
  SpellSlot& e = add_entry(p1(), 22, 900);
  step_to_age(e, 0);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(p1().field[2][r].shown_suit, 10);
    EXPECT_EQ(p1().field[2][r].shown_number, 15);
    EXPECT_EQ(p1().field[2][r].number, r + 1);
  }
  EXPECT_EQ(p1().field[2][3].shown_suit, 0);  // empty cells stay empty
  EXPECT_EQ(p1().field[2][3].shown_number, 0);
  step_to_age(e, 39);
  EXPECT_EQ(p1().field[2][0].shown_suit, 10);
  step_to_age(e, 40);
  EXPECT_EQ(p1().field[2][0].shown_suit, 0);
  EXPECT_EQ(p1().field[2][0].shown_number, 0);
  EXPECT_EQ(p1().field[2][0].suit, 1);
  step_to_age(e, 119);
  EXPECT_EQ(p1().field[2][0].shown_suit, 0);
  step_to_age(e, 120);
  EXPECT_EQ(p1().field[2][0].shown_suit, 10);
  run_out(e);
  EXPECT_TRUE(field_shows_truth(p1()));
  EXPECT_EQ(p1().field[2][1].shown_number, 2);
}

TEST_F(DisguiseSpellTest, AHiddenCompletedRowStillScores) {
  // A pair across row 0 (no extra rows), drawn as nothing.
  const int numbers[5] = {3, 3, 5, 8, 11};
  for (int c = 0; c < 5; ++c) {
    Card& cell = p0().field[c][0];
    cell.suit = 1 + c % 2;
    cell.number = numbers[c];
  }
  SpellSlot& e = add_entry(p0(), 22, 900);
  step_to_age(e, 40);
  EXPECT_EQ(p0().field[0][0].shown_suit, 0);
  p0().field_settled = true;
  evaluate_completed_rows(p0());
  EXPECT_EQ(p0().rows_cleared, 1);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(p0().field[c][0].suit, 0) << c;
}

TEST_F(DisguiseSpellTest, FallingFlickerRestoresTheFieldWhileItShows) {
  fill_column(p0(), 0, 2);
  Card& card = add_falling(p0(), 3, 8, 2, 9);
  SpellSlot& flicker = add_entry(p0(), 24, 600);
  step_to_age(flicker, 0);
  EXPECT_EQ(card.shown_suit, 10);
  EXPECT_EQ(card.shown_number, 15);
  EXPECT_EQ(card.suit, 2);
  // A field disguise of another effect is undone on every shown frame...
  p0().field[0][0].shown_suit = 10;
  step_to_age(flicker, 39);
  EXPECT_TRUE(field_shows_truth(p0()));
  // ...but not while the falling cards are hidden.
  step_to_age(flicker, 40);
  EXPECT_EQ(card.shown_suit, 0);
  EXPECT_EQ(card.shown_number, 0);
  p0().field[0][1].shown_suit = 0;
  step_to_age(flicker, 119);
  EXPECT_EQ(p0().field[0][1].shown_suit, 0);
  step_to_age(flicker, 120);
  EXPECT_EQ(p0().field[0][1].shown_suit, 1);
  EXPECT_EQ(card.shown_suit, 10);

  p1().own_spell_running = true;
  run_out(flicker);
  EXPECT_FALSE(p1().own_spell_running);
  EXPECT_TRUE(shows_truth(card));
}

TEST_F(DisguiseSpellTest, HiddenNumbersCoverEveryListAndComeBackIncludingNewQueueCards) {
  fill_column(p0(), 4, 2);
  Card& falling = add_falling(p0(), 1, 7, 3, 12);
  p0().falling2[0].suit = 4;
  p0().falling2[0].number = 6;
  p0().falling2[0].shown_number = 6;
  p0().falling2_count = 1;
  SpellSlot& e = add_entry(p0(), 35, 900);
  step_to_age(e, 0);
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 12; ++r) EXPECT_EQ(p0().field[c][r].shown_number, 16);
  EXPECT_EQ(p0().field[4][0].shown_suit, 1);  // the suit stays visible
  EXPECT_EQ(falling.shown_number, 16);
  EXPECT_EQ(p0().falling2[0].shown_number, 16);
  for (int j = 0; j < 12; ++j) EXPECT_EQ(p0().queue[j].shown_number, 16) << j;

  // A card dealt into the queue while it runs is hidden on the next step and
  // shows its number at the end.
  advance_queue(p0());
  const int32_t dealt = p0().queue[11].number;
  step_to_age(e, 1);
  EXPECT_EQ(p0().queue[11].shown_number, 16);
  run_out(e);
  EXPECT_EQ(p0().queue[11].shown_number, dealt);
  for (int j = 0; j < 12; ++j) EXPECT_EQ(p0().queue[j].shown_number, p0().queue[j].number) << j;
  EXPECT_EQ(falling.shown_number, 12);
  EXPECT_EQ(p0().falling2[0].shown_number, 6);
  EXPECT_TRUE(field_shows_truth(p0()));
}

// Landing copies the shown face as it is, so a card that lands while a spell
// hides its number (or its whole face) keeps what it showed in its cell; the
// rule fields go with it, and the spell's end shows them again.
TEST_F(DisguiseSpellTest, ACardLandingInDisguiseKeepsItsShownFaceInItsCell) {
  struct Case {
    int32_t kind;
    bool suit_hidden;  // shown as the look-alike suit
    int32_t shown_number;
    int32_t secondary_shown_number;  // the falling flicker leaves the secondary list alone
  };
  for (const Case& c : {Case{35, false, 16, 16}, Case{24, true, 15, 5}}) {
    SCOPED_TRACE(c.kind);
    Player& p = p0();
    reset_player_for_match(p);
    Card& falling = add_falling(p, 1, 0, 3, 12);
    falling.fall_timer = 1;
    falling.fall_offset = 1;
    Card& secondary = p.falling2[0];
    construct_card(secondary);
    secondary.suit = secondary.shown_suit = 2;
    secondary.number = secondary.shown_number = 5;
    secondary.column = 3;
    p.falling2_count = 1;
    // A vanishing card vanishes by its rule suit, whatever it shows.
    Card& vanishing = add_falling(p, 2, 0, kSuitVanishing, kNumberVanishing);
    vanishing.fall_timer = 1;
    vanishing.fall_offset = 1;
    SpellSlot& e = add_entry(p, c.kind, 900);
    step_to_age(e, 0);
    ASSERT_EQ(falling.shown_number, c.shown_number);
    // The cells they land in show nothing yet.
    p.field[1][0] = Card{};
    p.field[3][0] = Card{};

    rebuild_occupancy_map(p);
    update_falling_cards(p);
    ASSERT_EQ(p.falling_count, 0);
    ASSERT_EQ(p.falling2_count, 0);
    EXPECT_EQ(p.field[2][0].suit, kSuitEmpty);
    const Card& first = p.field[1][0];
    EXPECT_EQ(first.shown_number, c.shown_number);
    EXPECT_EQ(first.shown_suit, c.suit_hidden ? kSuitDisguised : 3);
    EXPECT_EQ(first.number, 12);
    EXPECT_EQ(first.suit, 3);
    const Card& second = p.field[3][0];
    EXPECT_EQ(second.shown_number, c.secondary_shown_number);
    EXPECT_EQ(second.shown_suit, 2);
    EXPECT_EQ(second.number, 5);

    // The instant landing of another spell copies the shown face the same way.
    Card& dropped = add_falling(p, 4, 0, 4, 7);
    ASSERT_TRUE(update_spell_effect(e));
    ASSERT_EQ(dropped.shown_number, c.shown_number);
    p.field[4][0] = Card{};
    SpellSlot& landing = add_entry(p, 16, 60);
    step_to_age(landing, 1);
    ASSERT_EQ(p.falling_count, 0);
    EXPECT_EQ(p.field[4][0].shown_number, c.shown_number);
    EXPECT_EQ(p.field[4][0].shown_suit, c.suit_hidden ? kSuitDisguised : 4);
    EXPECT_EQ(p.field[4][0].number, 7);
    EXPECT_EQ(p.field[4][0].suit, 4);

    run_out(e);
    EXPECT_TRUE(field_shows_truth(p));
  }
}

TEST_F(DisguiseSpellTest, BossHiddenNumbersAlsoEndTheCastersSpell) {
  SpellSlot& e = add_entry(p0(), 70, 30);
  step_to_age(e, 0);
  EXPECT_EQ(p0().queue[1].shown_number, 16);
  p1().own_spell_running = true;
  run_out(e);
  EXPECT_FALSE(p1().own_spell_running);
  EXPECT_EQ(p0().queue[1].shown_number, p0().queue[1].number);
}

TEST_F(DisguiseSpellTest, FalseFacesTakeOneDeckCardPerFallingCard) {
  p1().deck_pos = 300;
  const Card first = game->deck[300];
  const Card second = game->deck[301];
  Card& a = add_falling(p1(), 0, 10, 1, 1);
  Card& b = add_falling(p1(), 2, 11, 2, 2);
  SpellSlot& e = add_entry(p1(), 41, 900);
  step_to_age(e, 0);
  EXPECT_EQ(p1().deck_pos, 302);
  EXPECT_EQ(a.shown_suit, first.shown_suit);
  EXPECT_EQ(a.shown_number, first.shown_number);
  EXPECT_EQ(b.shown_suit, second.shown_suit);
  EXPECT_EQ(b.shown_number, second.shown_number);
  EXPECT_EQ(a.suit, 1);
  EXPECT_EQ(a.number, 1);
  EXPECT_TRUE(a.false_face);

  // However long they fall, no further deck card is read for them.
  step_to_age(e, 50);
  EXPECT_EQ(p1().deck_pos, 302);
  EXPECT_EQ(b.shown_number, second.shown_number);

  // A new falling card takes the next one; the queue deals on from there.
  Card& c = add_falling(p1(), 4, 11, 3, 3);
  step_to_age(e, 51);
  EXPECT_EQ(p1().deck_pos, 303);
  EXPECT_EQ(c.shown_number, game->deck[302].shown_number);
}

TEST_F(DisguiseSpellTest, FalseFacesShowALandedCardsOwnFaceAtOnce) {
  Card& a = add_falling(p1(), 0, 10, 3, 7);
  SpellSlot& e = add_entry(p1(), 41, 900);
  step_to_age(e, 0);
  // It lands with its false face, as the landing copies the shown fields.
  Card& cell = p1().field[0][0];
  cell.suit = a.suit;
  cell.number = a.number;
  cell.shown_suit = a.shown_suit;
  cell.shown_number = a.shown_number;
  p1().falling_count = 0;
  step_to_age(e, 1);
  EXPECT_EQ(cell.shown_suit, 3);
  EXPECT_EQ(cell.shown_number, 7);
}

TEST_F(DisguiseSpellTest, FalseFacesWrapTheDeckAndEndShowingTheTruth) {
  p0().deck_pos = 539;
  Card& a = add_falling(p0(), 1, 9, 4, 10);
  Card& b = add_falling(p0(), 1, 11, 4, 11);
  SpellSlot& e = add_entry(p0(), 41, 20);
  step_to_age(e, 0);
  EXPECT_EQ(p0().deck_pos, 1);
  EXPECT_EQ(a.shown_suit, 0);  // entry 539 is one of the empty ones
  EXPECT_EQ(b.shown_number, game->deck[0].shown_number);
  p0().field[3][0].suit = 2;
  p0().field[3][0].number = 5;
  run_out(e);
  EXPECT_TRUE(shows_truth(a));
  EXPECT_TRUE(shows_truth(b));
  EXPECT_EQ(p0().field[3][0].shown_suit, 2);
  EXPECT_EQ(p0().field[3][0].shown_number, 5);
}

}  // namespace
