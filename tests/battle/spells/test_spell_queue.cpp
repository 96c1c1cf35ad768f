/*
 * Tests the spell kinds that rewrite a player's card queue. Each test adds a spell entry to a
 * player with add_entry, advances it with update_spell_effect, step_to_age or run_out, and then
 * checks the queue, deck position, field or visual effect ring. Every step counts from the entry's
 * age, so the expected changes are tied to exact ages. QueueSpellTest snapshots the queue before a
 * step and replays the seeded draws that the straight-flush spell must make. Several tests pin
 * RandomDrawCount so that replays keep the same draw order. BaseQueueSpellTest reruns cases under
 * kBaseEdition, where a kind or a garbage variant differs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "../test_attack_support.h"
#include "test_spell_support.h"
#include "battle/card.h"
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

class QueueSpellTest : public MatchFixture {
 protected:
  // kFullEdition is the default; BaseQueueSpellTest is the one subclass that passes another
  // edition.
  explicit QueueSpellTest(const Edition& edition = kFullEdition) : MatchFixture(edition) {}

  // Copies every slot, index 0 included, so that before[j] lines up with queue[j] in the checks.
  std::vector<Card> queue_copy(const Player& player) const {
    return std::vector<Card>(player.queue, player.queue + kQueueSlots);
  }
  // Sets the real and the shown face together, so the spell under test sees one consistent card.
  static void set_face(Card& card, int32_t suit, int32_t number) {
    card.shown_suit = card.suit = suit;
    card.shown_number = card.number = number;
  }
  // What the straight-flush plant draws from the seed, in the rules' order:
  // slots (1..11, redrawn while taken), then the suit, then the start.
  struct Plant {
    std::vector<int32_t> slots;
    int32_t suit = 0;
    int32_t start = 0;
    uint64_t draws = 0;
  };
  // Counts every slot draw, repeats included, and then adds two for the suit and the start. For
  // example, slot draws 4,7,4,1,9,2 keep five slots after six draws, which makes eight draws in
  // all.
  static Plant planted_from(uint32_t seed) {
    SeedRandom(seed);
    Plant plant;
    while (plant.slots.size() < 5) {
      const int32_t slot = RandomUpTo(10) + 1;
      ++plant.draws;
      bool taken = false;
      // A repeated slot still counts as a draw but is not kept, so the loop only ends at five
      // distinct slots.
      for (const int32_t s : plant.slots) taken = taken || s == slot;
      if (!taken) plant.slots.push_back(slot);
    }
    plant.suit = RandomUpTo(3) + 1;
    plant.start = RandomUpTo(12);
    plant.draws += 2;
    // Reseeding puts the generator back at the same seed, so the spell makes exactly the draws
    // recorded here.
    SeedRandom(seed);
    return plant;
  }
  // Both faces and the variant are checked, because different spells and editions mark garbage
  // with different variants: 13, 10 and 12 in the tests below.
  static bool is_garbage(const Card& card, int32_t variant) {
    return card.suit == kSuitGarbage && card.shown_suit == kSuitGarbage && card.number == kNumberGarbage &&
           card.shown_number == kNumberGarbage && card.variant == variant;
  }
};

class BaseQueueSpellTest : public QueueSpellTest {
 protected:
  BaseQueueSpellTest() : QueueSpellTest(kBaseEdition) {}
};

// Kind 1 with three stacks uses up one stack per update and puts a wild head card in front each
// time.
TEST_F(QueueSpellTest, WildCardsOnePerCastOnConsecutiveFrames) {
  const std::vector<Card> before = queue_copy(p0());
  SpellSlot& e = add_entry(p0(), 1, 60, 3);
  for (int step = 1; step <= 3; ++step) {
    ASSERT_TRUE(update_spell_effect(e));
    EXPECT_EQ(e.stacks, 3 - step);
    EXPECT_EQ(p0().queue[1].suit, kSuitWild);
    EXPECT_EQ(p0().queue[1].shown_suit, kSuitWild);
    EXPECT_EQ(p0().queue[1].number, kNumberGarbage);
    EXPECT_EQ(p0().queue[1].shown_number, kNumberGarbage);
  }
  // With the stacks gone, this update leaves the wild heads in place. Three pushes have moved
  // before[1] to slot 4 and before[8] to slot 11, and before[9..11] have fallen off.
  ASSERT_TRUE(update_spell_effect(e));
  for (int32_t j = 1; j <= 3; ++j) EXPECT_EQ(p0().queue[j].suit, kSuitWild) << j;
  // The old queue moved down three slots; its last three cards are gone.
  for (int32_t j = 4; j <= 11; ++j) EXPECT_EQ(p0().queue[j].number, before[j - 3].number) << j;
}

// Kind 5 runs out after five snatch effects and draws no random numbers. Because scratch_x is 1,
// it aims at p1's cursor.
TEST_F(QueueSpellTest, SnatchesFiveTimesFromTheCastersCursor) {
  p1().controlled_cell[0] = 2;
  p1().controlled_cell[1] = 11;
  SpellSlot& e = add_entry(p0(), 5, 60);
  e.scratch_x = 1;  // cast by the right-hand player
  // effect_write marks where this spell's effects start in the ring, so first is the first snatch
  // it wrote.
  const int32_t start = game->effect_write;
  const uint64_t draws = RandomDrawCount();
  spell_test::run_out(e);
  EXPECT_EQ(ring_count(kEffectQueueSnatch), 5);
  EXPECT_EQ(RandomDrawCount(), draws);
  const VisualEffect& first = game->effects[start];
  EXPECT_EQ(first.kind, kEffectQueueSnatch);
  EXPECT_EQ(first.side, p0().side);
  EXPECT_EQ(first.variant, 1);
  // The cursor at (2, 11) gives x = 42*2 + 548 = 632 and y = 42*(12 - 11) = 42.
  EXPECT_EQ(first.x, 42 * 2 + 548);
  EXPECT_EQ(first.y, 42 * (12 - 11));
}

TEST_F(QueueSpellTest, BossSnatchStartsAtTheLeftPlayersCursor) {
  p0().controlled_cell[0] = 3;
  p0().controlled_cell[1] = 4;
  SpellSlot& e = add_entry(p0(), 72, 5000);
  const int32_t start = game->effect_write;
  struct Expect {
    int32_t age, snatches;
  };
  // The snatches land at age 1 and then at age 13, so they are twelve frames apart. Ages 0 and 12
  // show the counts just before each one.
  for (const Expect& x : {Expect{0, 0}, Expect{1, 1}, Expect{12, 1}, Expect{13, 2}}) {
    step_to_age(e, x.age);
    EXPECT_EQ(ring_count(kEffectQueueSnatch), x.snatches) << x.age;
  }
  EXPECT_EQ(game->effects[start].variant, 0);
  // scratch_x is left unset, so the effect carries variant 0 and none of the 548 offset seen for
  // the right-hand cast.
  EXPECT_EQ(game->effects[start].x, 42 * 4);
  EXPECT_EQ(game->effects[start].y, 42 * 8);
}

// Kind 11 does nothing at age 0. At age 1 it turns slots 1 through 9 into garbage and leaves slots
// 10 and 11 as they were.
TEST_F(QueueSpellTest, SpoiltQueueTurnsSlotsOneToNineIntoGarbage) {
  const std::vector<Card> before = queue_copy(p0());
  SpellSlot& e = add_entry(p0(), 11, 60);
  step_to_age(e, 0);
  EXPECT_FALSE(is_garbage(p0().queue[1], 13));
  step_to_age(e, 1);
  for (int32_t j = 1; j <= 9; ++j) EXPECT_TRUE(is_garbage(p0().queue[j], 13)) << j;
  EXPECT_EQ(p0().queue[10].number, before[10].number);
  EXPECT_EQ(p0().queue[11].number, before[11].number);
}

TEST_F(BaseQueueSpellTest, SpoiltQueueUsesVariant10) {
  SpellSlot& e = add_entry(p0(), 11, 60);
  step_to_age(e, 1);
  EXPECT_TRUE(is_garbage(p0().queue[1], 10));
}

// Kind 17 hides the queue at age 0, with deck_pos at 11. At age 1 it reads queue[1..11] from
// deck[12..22] and leaves deck_pos at 23. After that the queue stays put until expiry shows it
// again.
TEST_F(QueueSpellTest, HiddenQueueReplacesTheWholeQueueOnce) {
  SpellSlot& e = add_entry(p0(), 17, 1200);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_TRUE(p0().queue_hidden);
  EXPECT_EQ(p0().deck_pos, 11);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().deck_pos, 23);
  for (int32_t j = 1; j <= 11; ++j) EXPECT_EQ(p0().queue[j].number, game->deck[12 + j - 1].number) << j;
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p0().deck_pos, 23);
  // Setting frames_left to 1 makes the next update the expiring one.
  e.frames_left = 1;
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_FALSE(p0().queue_hidden);
}

TEST_F(QueueSpellTest, StolenHeadGoesToTheFrontOfTheCastersQueue) {
  // p0 is the victim (owner), p1 the caster (opponent).
  const std::vector<Card> victim = queue_copy(p0());
  const std::vector<Card> caster = queue_copy(p1());
  // The fourth argument gives two stacks, so two heads are stolen on two consecutive updates.
  SpellSlot& e = add_entry(p0(), 20, 60, 2);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p1().queue[1].number, victim[1].number);
  EXPECT_EQ(p1().queue[1].suit, victim[1].suit);
  // The caster's old cards each move down one slot behind the stolen head.
  for (int32_t j = 2; j <= 11; ++j) EXPECT_EQ(p1().queue[j].number, caster[j - 1].number) << j;
  EXPECT_EQ(p0().queue[1].number, victim[2].number);
  EXPECT_EQ(e.stacks, 1);
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(p1().queue[1].number, victim[2].number);
  // The second stolen card goes in front of the first, pushing victim[1] down to slot 2.
  EXPECT_EQ(p1().queue[2].number, victim[1].number);
  EXPECT_EQ(e.stacks, 0);
  // Both casts are spent: neither queue moves any more.
  const int32_t victim_pos = p0().deck_pos;
  const int32_t caster_pos = p1().deck_pos;
  ASSERT_TRUE(update_spell_effect(e));
  // caster[1] sits in slot 3, which is two pushes and no more.
  EXPECT_EQ(p1().queue[3].number, caster[1].number);
  EXPECT_EQ(e.stacks, 0);
  EXPECT_EQ(p0().deck_pos, victim_pos);
  EXPECT_EQ(p1().deck_pos, caster_pos);
  EXPECT_EQ(p0().queue[1].number, victim[3].number);
}

// Kind 30 keeps deck_pos at age 0. At age 1 it gives slots 1 through 9 suit 4 and takes their
// numbers from the deck, starting at deck_pos and wrapping to index 0 after 539.
TEST_F(QueueSpellTest, RecolouredQueueReadsNumbersFromTheDeckAndWraps) {
  p0().deck_pos = 535;
  SpellSlot& e = add_entry(p0(), 30, 60);
  step_to_age(e, 0);
  EXPECT_EQ(p0().deck_pos, 535);
  step_to_age(e, 1);
  for (int32_t j = 1; j <= 9; ++j) {
    EXPECT_EQ(p0().queue[j].suit, 4) << j;
    EXPECT_EQ(p0().queue[j].shown_suit, 4) << j;
  }
  // Entries 535..539 lie past the dealt cards: number 0.
  for (int32_t j = 1; j <= 5; ++j) EXPECT_EQ(p0().queue[j].number, 0) << j;
  for (int32_t j = 6; j <= 9; ++j) {
    // Slot 6 reads deck[0] and slot 9 reads deck[3], so deck_pos ends at 4.
    EXPECT_EQ(p0().queue[j].number, game->deck[j - 6].shown_number) << j;
    EXPECT_EQ(p0().queue[j].shown_number, game->deck[j - 6].shown_number) << j;
  }
  EXPECT_EQ(p0().deck_pos, 4);
}

// Kind 45 moves the top card of each occupied column to the front of the queue, once every 60
// frames from age 1.
TEST_F(QueueSpellTest, FieldTopsFeedTheQueueLastColumnFirst) {
  SpellSlot& e = add_entry(p0(), 45, 120);  // two casts merged
  step_to_age(e, 0);
  const std::vector<Card> before = queue_copy(p0());
  step_to_age(e, 1);  // empty field: nothing moves
  for (int32_t j = 1; j <= 11; ++j) EXPECT_EQ(p0().queue[j].number, before[j].number);

  // Columns 0, 2 and 4 get 3, 5 and 1 cards, which makes nine on the field. The top card's number
  // equals the column height.
  fill_column(p0(), 0, 3);
  fill_column(p0(), 2, 5);
  fill_column(p0(), 4, 1);
  p0().field[4][0].suit = p0().field[4][0].shown_suit = 3;
  step_to_age(e, 60);
  EXPECT_EQ(field_cards(p0()), 9);
  step_to_age(e, 61);
  const Card& head = p0().queue[1];
  // The single card of column 4 now leads, followed by the tops of column 2 (number 5) and column
  // 0 (number 3). The old head is pushed back to slot 4.
  EXPECT_EQ(head.suit, 3);
  EXPECT_EQ(head.number, 1);
  EXPECT_EQ(head.state, kCardInQueue);
  EXPECT_EQ(head.spawn_column, 2);
  EXPECT_EQ(head.queue_y, 42);
  EXPECT_EQ(p0().queue[2].number, 5);
  EXPECT_EQ(p0().queue[3].number, 3);
  EXPECT_EQ(p0().queue[4].number, before[1].number);
  // Three tops leave, so 9 drops to 6. Column 2's old top at row 4 is now empty.
  EXPECT_EQ(field_cards(p0()), 2 + 4);
  EXPECT_EQ(p0().field[2][4].suit, kSuitEmpty);
  EXPECT_EQ(p0().field[2][4].shown_number, 0);
}

// A full column of twelve gives up its card at row 11, numbered 12, and row 10 stays.
TEST_F(QueueSpellTest, AFullColumnFeedsItsTopRowCard) {
  fill_column(p0(), 3, 12);
  SpellSlot& e = add_entry(p0(), 45, 60);
  step_to_age(e, 1);
  EXPECT_EQ(p0().queue[1].number, 12);
  EXPECT_EQ(p0().field[3][11].suit, kSuitEmpty);
  EXPECT_EQ(p0().field[3][10].number, 11);
}

// Kind 50 sorts slots 1 through 11 by number at age 1. The variant tags show that equal numbers
// keep their order: the 9s from slots 1, 3 and 8 end up in slots 8 to 10 in that order.
TEST_F(QueueSpellTest, SortedQueueKeepsEqualNumbersInOrder) {
  const int32_t numbers[12] = {0, 9, 3, 9, 1, 13, 3, 2, 9, 7, 1, 5};
  for (int32_t j = 1; j <= 11; ++j) {
    set_face(p0().queue[j], 1 + j % 4, numbers[j]);
    p0().queue[j].variant = j;  // tags the original slot
  }
  SpellSlot& e = add_entry(p0(), 50, 60);
  step_to_age(e, 0);
  EXPECT_EQ(p0().queue[1].number, 9);
  step_to_age(e, 1);
  const int32_t expected_numbers[12] = {0, 1, 1, 2, 3, 3, 5, 7, 9, 9, 9, 13};
  const int32_t expected_tags[12] = {0, 4, 10, 7, 2, 6, 11, 9, 1, 3, 8, 5};
  for (int32_t j = 1; j <= 11; ++j) {
    EXPECT_EQ(p0().queue[j].number, expected_numbers[j]) << j;
    EXPECT_EQ(p0().queue[j].variant, expected_tags[j]) << j;
    // The suit was set as 1 + slot % 4, so it follows the card to its new place.
    EXPECT_EQ(p0().queue[j].suit, 1 + expected_tags[j] % 4) << j;
  }
}

TEST_F(QueueSpellTest, SortedQueueTurnsAFullyReversedQueueRound) {
  // The last pass (slots 1 and 2) is the one that puts the 1 at the head.
  for (int32_t j = 1; j <= 11; ++j) set_face(p0().queue[j], 1, 12 - j);
  SpellSlot& e = add_entry(p0(), 50, 60);
  step_to_age(e, 1);
  for (int32_t j = 1; j <= 11; ++j) EXPECT_EQ(p0().queue[j].number, j) << j;
}

// In the base edition step_queue_spell turns down kind 50 but still takes kind 11.
TEST_F(BaseQueueSpellTest, KindFiftyIsTheQuickSpellNotTheSort) {
  SpellSlot& e = add_entry(p0(), 50, 60);
  e.age = 0;
  EXPECT_FALSE(step_queue_spell(e));
  SpellSlot& spoil = add_entry(p0(), 11, 60);
  EXPECT_TRUE(step_queue_spell(spoil));
}

// Kind 53 empties the gauge at age 0 without drawing. At age 1 it writes five cards of one suit,
// with consecutive numbers, into five distinct slots.
TEST_F(QueueSpellTest, PlantedStraightFlushTakesFiveDistinctSlotsAndEmptiesTheGauge) {
  // Replays depend on the draw order.
  const Plant plant = planted_from(2024);
  const std::vector<int32_t>& slots = plant.slots;
  const uint64_t expected_draws = plant.draws;
  const int32_t suit = plant.suit;
  const int32_t start = plant.start;
  p0().gauge_level = 3;
  p0().gauge_points = 777;
  p0().affordable_slots = 2;
  p0().level_label_timer = 30;
  p0().charge_level = 1;
  p0().spell_slots[0].charge = 40;
  SpellSlot& e = add_entry(p0(), 53, 1200);
  ASSERT_TRUE(update_spell_effect(e));  // age 0: the gauge only
  // The count reads zero because the reseed in planted_from restarts it, and age 0 makes no draw.
  EXPECT_EQ(RandomDrawCount(), 0u);
  EXPECT_EQ(p0().gauge_level, 0);
  EXPECT_EQ(p0().gauge_points, 0);
  EXPECT_EQ(p0().affordable_slots, 0);
  EXPECT_EQ(p0().level_label_timer, 0);
  EXPECT_EQ(p0().charge_level, 0);
  EXPECT_EQ(p0().spell_slots[0].charge, 0);

  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(RandomDrawCount(), expected_draws);
  std::set<int32_t> distinct(slots.begin(), slots.end());
  EXPECT_EQ(distinct.size(), 5u);
  for (int32_t k = 0; k < 5; ++k) {
    const Card& card = p0().queue[slots[k]];
    // Card k gets (start + k) % 13 + 1. For example, start 3 gives 4, 5, 6, 7, 8.
    EXPECT_EQ(card.number, (start + k) % 13 + 1) << k;
    EXPECT_EQ(card.shown_number, (start + k) % 13 + 1) << k;
    EXPECT_EQ(card.suit, suit) << k;
    EXPECT_EQ(card.shown_suit, suit) << k;
  }

  p0().gauge_points = 55;
  // Later steps keep emptying gauge_points but do not plant again.
  ASSERT_TRUE(update_spell_effect(e));
  EXPECT_EQ(RandomDrawCount(), expected_draws);
  EXPECT_EQ(p0().gauge_points, 0);
}

TEST_F(QueueSpellTest, PlantedStraightFlushFromTheKingGoesOnThroughTheAce) {
  // Seed 27 gives start 12, so (12 + k) % 13 + 1 gives 13, 1, 2, 3, 4.
  const Plant plant = planted_from(27);
  ASSERT_EQ(plant.start, 12);
  SpellSlot& e = add_entry(p0(), 53, 1200);
  step_to_age(e, 1);
  const int32_t numbers[5] = {13, 1, 2, 3, 4};
  for (int32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(p0().queue[plant.slots[k]].number, numbers[k]) << k;
    EXPECT_EQ(p0().queue[plant.slots[k]].suit, plant.suit) << k;
  }
}

// Cast twice, the spell runs past 1200 frames; it plants again only at age
// 1801, while the gauge stays empty all along.
TEST_F(QueueSpellTest, PlantedStraightFlushComesEvery1800Frames) {
  // 2400 frames stands for two merged casts.
  SpellSlot& e = add_entry(p0(), 53, 2400);
  step_to_age(e, 1);
  const uint64_t draws = RandomDrawCount();
  p0().gauge_level = 2;
  step_to_age(e, 1201);
  EXPECT_EQ(p0().gauge_level, 0);
  step_to_age(e, 1800);
  EXPECT_EQ(RandomDrawCount(), draws);
  step_to_age(e, 1801);
  // Seven is the fewest draws a plant can make: five slot draws with no repeat, plus one for the
  // suit and one for the start.
  EXPECT_GE(RandomDrawCount(), draws + 7);
}

TEST_F(QueueSpellTest, PlantedStraightFlushRedrawsATakenSlot) {
  // Find a seed whose slot draws repeat, so more than five are taken.
  uint32_t seed = 1;
  uint64_t slot_draws = 0;
  // Mirrors the slot loop of planted_from with a set and stops at the first seed that needs more
  // than five slot draws.
  for (;; ++seed) {
    SeedRandom(seed);
    std::set<int32_t> taken;
    slot_draws = 0;
    while (taken.size() < 5) {
      taken.insert(RandomUpTo(10) + 1);
      ++slot_draws;
    }
    if (slot_draws > 5) break;
  }
  SeedRandom(seed);
  SpellSlot& e = add_entry(p0(), 53, 1200);
  step_to_age(e, 1);
  // The suit and the start add two draws to the slot draws.
  EXPECT_EQ(RandomDrawCount(), slot_draws + 2);
}

// Kind 54 turns the two head cards into garbage with variant 12 whenever their numbers match,
// whatever their suits. Garbage, wild and vanishing pairs are left alone.
TEST_F(QueueSpellTest, HeadPairOfANumberUpToKingBecomesGarbage) {
  struct Case {
    int32_t suit1, number1, suit2, number2;
    bool spoilt;
  };
  constexpr Case kCases[] = {
      {1, 7, 3, 7, true},
      {2, 1, 4, 1, true},     // aces
      {2, 13, 3, 13, true},   // kings: the highest number that pairs
      {0, 0, 0, 0, true},     // blank slots hold number 0, which pairs too
      {2, 13, 2, 12, false},  //
      {1, 1, 1, 2, false},    //
      {3, 2, 3, 1, false},    //
      {kSuitGarbage, kNumberGarbage, kSuitGarbage, kNumberGarbage, false},
      {kSuitWild, kNumberGarbage, kSuitWild, kNumberGarbage, false},
      {kSuitVanishing, kNumberVanishing, kSuitVanishing, kNumberVanishing, false},
  };
  SpellSlot& e = add_entry(p0(), 54, 600);
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.suit1 << "-" << c.number1 << " " << c.suit2 << "-" << c.number2);
    set_face(p0().queue[1], c.suit1, c.number1);
    set_face(p0().queue[2], c.suit2, c.number2);
    // Variant 3 lets a pair that was left alone be told apart from garbage with variant 12.
    p0().queue[1].variant = p0().queue[2].variant = 3;
    const Card third = p0().queue[3];
    // One entry serves every case, with one update per case, and slot 3 must never change.
    ASSERT_TRUE(update_spell_effect(e));
    if (c.spoilt) {
      EXPECT_TRUE(is_garbage(p0().queue[1], 12));
      EXPECT_TRUE(is_garbage(p0().queue[2], 12));
    } else {
      EXPECT_EQ(p0().queue[1].suit, c.suit1);
      EXPECT_EQ(p0().queue[1].number, c.number1);
      EXPECT_EQ(p0().queue[1].variant, 3);
      EXPECT_EQ(p0().queue[2].suit, c.suit2);
      EXPECT_EQ(p0().queue[2].number, c.number2);
      EXPECT_EQ(p0().queue[2].variant, 3);
    }
    EXPECT_EQ(p0().queue[3].suit, third.suit);
    EXPECT_EQ(p0().queue[3].number, third.number);
  }
}

}  // namespace
