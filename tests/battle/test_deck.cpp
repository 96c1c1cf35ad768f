/*
 * Tests the deck. deal_deck lays the dealt cards out in a fixed order. build_deck deals and then
 * shuffles them with swaps taken from the seeded generator. read_deck_card and
 * deck_card_at_position read entries at a player's deck_pos. fields flattens every Card field for
 * whole-card comparison, and identity keeps only suit, number and spawn column for checking order.
 */
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "battle/card.h"
#include "battle/deck.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "support/test_battle.h"

namespace {

// The fields come in a fixed order, with the two bools converted to int32, so two cards compare
// whole with ==; index 9 is controlled.
std::array<int32_t, 22> fields(const Card& c) {
  return {c.shown_suit, c.shown_number, c.spawn_column, c.suit,      c.number,         c.variant,
          c.column,     c.row,          c.fall_offset,  c.controlled, c.fall_timer,    c.fall_period,
          c.anim_counter, c.state,      c.queue_target_y, c.queue_y, c.queue_clip,     c.plan_weight,
          c.plan_column, c.plan_row,    c.walk_direction, c.false_face};
}

// True only when every field, the bools included, is zero, which is how construct_card leaves a
// card.
bool all_zero(const Card& c) { return fields(c) == std::array<int32_t, 22>{}; }

struct Identity {
  int32_t suit, number, column;
  bool operator==(const Identity&) const = default;
};

// Leaves out state and position fields, so order checks see only what the deal and the shuffle
// decide.
Identity identity(const Card& c) { return {c.suit, c.number, c.spawn_column}; }

class DeckTest : public ::testing::Test {
 protected:
  void SetUp() override { SelectBackend(Backend::Headless); }
  TestBattle game{kFullEdition};
};

TEST(DealTest, LaysOutEachCardTenTimesByColumn) {
  std::vector<Card> deck(kDeckSize);
  for (Card& c : deck) construct_card(c);
  deal_deck(deck.data());
  struct Expect {
    int index, suit, number, column;
  };
  // Each run of ten cards holds two copies for each of columns 0..4. The suit changes every ten
  // cards and the number every forty. Index 519 = 12 × 40 + 3 × 10 + 9 is therefore number 13,
  // suit 4, column 4.
  for (const Expect e : {Expect{0, 1, 1, 0}, Expect{1, 1, 1, 0}, Expect{2, 1, 1, 1}, Expect{9, 1, 1, 4},
                         Expect{10, 2, 1, 0}, Expect{40, 1, 2, 0}, Expect{519, 4, 13, 4}}) {
    const Card& c = deck[e.index];
    EXPECT_EQ(c.suit, e.suit) << e.index;
    EXPECT_EQ(c.shown_suit, e.suit) << e.index;
    EXPECT_EQ(c.number, e.number) << e.index;
    EXPECT_EQ(c.shown_number, e.number) << e.index;
    EXPECT_EQ(c.spawn_column, e.column) << e.index;
    EXPECT_EQ(c.state, kCardInDeck) << e.index;
    EXPECT_EQ(c.variant, 0) << e.index;
    EXPECT_EQ(c.plan_row, 0) << e.index;
  }
  // Entries past the dealt cards stay as construct_card left them.
  for (int i = kDealtCards; i < kDeckSize; ++i) ASSERT_TRUE(all_zero(deck[i])) << i;
}

TEST_F(DeckTest, ShuffleKeepsEveryCardAndTakes4160Draws) {
  SeedRandom(12345);
  build_deck(game);
  EXPECT_EQ(RandomDrawCount(), 4160u);

  // Indexed by suit 1..4, number 1..13 and column 0..4; a shuffle that keeps every card leaves
  // each triple at exactly two.
  int count[5][14][5] = {};
  for (int i = 0; i < kDealtCards; ++i) {
    const Card& c = game.deck[i];
    ASSERT_GE(c.suit, 1);
    ASSERT_LE(c.suit, 4);
    ASSERT_GE(c.number, 1);
    ASSERT_LE(c.number, 13);
    ASSERT_GE(c.spawn_column, 0);
    ASSERT_LE(c.spawn_column, 4);
    // Picture fields always travel with the rule fields.
    EXPECT_EQ(c.shown_suit, c.suit) << i;
    EXPECT_EQ(c.shown_number, c.number) << i;
    EXPECT_EQ(c.state, 0) << i;
    ++count[c.suit][c.number][c.spawn_column];
  }
  for (int s = 1; s <= 4; ++s)
    for (int n = 1; n <= 13; ++n)
      for (int col = 0; col < 5; ++col) EXPECT_EQ(count[s][n][col], 2) << s << " " << n << " " << col;
  for (int i = kDealtCards; i < kDeckSize; ++i) ASSERT_TRUE(all_zero(game.deck[i])) << i;

  // The shuffle really moved cards.
  int in_place = 0;
  std::vector<Card> dealt(kDeckSize);
  deal_deck(dealt.data());
  // Identity equality also matches the duplicate copy, so this counts positions holding a card
  // equal to the plain deal's, and at most 99 of them may.
  for (int i = 0; i < kDealtCards; ++i) in_place += identity(dealt[i]) == identity(game.deck[i]);
  EXPECT_LT(in_place, 100);
}

TEST_F(DeckTest, ShuffleSwapsPairsDrawnFirstAThenB) {
  SeedRandom(777);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  // Replays the seeded draws, a first and b second for each swap. Applying the swaps in that order
  // to a fresh deal must reproduce the built deck card for card.
  for (int i = 0; i < kShuffleSwaps; ++i) {
    const int32_t a = RandomUpTo(519);
    const int32_t b = RandomUpTo(519);
    pairs.emplace_back(a, b);
  }
  std::vector<Card> model(kDeckSize);
  deal_deck(model.data());
  for (const auto& [a, b] : pairs) std::swap(model[a], model[b]);

  SeedRandom(777);
  build_deck(game);
  for (int i = 0; i < kDealtCards; ++i) ASSERT_EQ(identity(game.deck[i]), identity(model[i])) << i;
}

TEST_F(DeckTest, SameSeedSameDeckAndRebuildIgnoresPreviousOrder) {
  SeedRandom(42);
  build_deck(game);
  std::vector<Identity> first;
  for (int i = 0; i < kDealtCards; ++i) first.push_back(identity(game.deck[i]));

  SeedRandom(43);
  build_deck(game);
  std::vector<Identity> other;
  for (int i = 0; i < kDealtCards; ++i) other.push_back(identity(game.deck[i]));
  EXPECT_NE(first, other);

  // Seed 42 gives its first order again even after a build from 43, so build_deck starts from a
  // fresh deal and not from the deck it already holds.
  SeedRandom(42);
  build_deck(game);
  for (int i = 0; i < kDealtCards; ++i) ASSERT_EQ(identity(game.deck[i]), first[i]) << i;
}

TEST_F(DeckTest, ReadingWrapsAt540) {
  SeedRandom(9);
  build_deck(game);
  Player& p = game.players[0];
  p.deck_pos = 0;
  Card slot{};
  for (int i = 0; i < kDealtCards; ++i) {
    construct_card(slot);
    read_deck_card(p, slot);
    const Card& e = game.deck[i];
    ASSERT_EQ(slot.shown_suit, e.shown_suit);
    ASSERT_EQ(slot.shown_number, e.shown_number);
    ASSERT_EQ(slot.suit, e.suit);
    ASSERT_EQ(slot.number, e.number);
    ASSERT_EQ(slot.spawn_column, e.spawn_column);
    ASSERT_EQ(slot.state, 0);  // only the five identity fields are copied
  }
  // Reads 521..540 are the empty entries.
  for (int i = 0; i < 20; ++i) {
    // Setting 99 first shows that the read writes the zero and does not just leave the field
    // alone.
    slot.shown_suit = 99;
    read_deck_card(p, slot);
    EXPECT_EQ(slot.shown_suit, 0) << i;
    EXPECT_EQ(slot.suit, 0) << i;
  }
  // After 540 reads the position has wrapped back to 0.
  EXPECT_EQ(p.deck_pos, 0);
  // The 541st read is entry 0 again.
  read_deck_card(p, slot);
  EXPECT_EQ(identity(slot), identity(game.deck[0]));
  EXPECT_EQ(p.deck_pos, 1);
}

TEST_F(DeckTest, PeekDoesNotAdvanceAndDamagedPositionReadsEntryZero) {
  SeedRandom(5);
  build_deck(game);
  Player& p = game.players[1];
  p.deck_pos = 17;
  EXPECT_EQ(&deck_card_at_position(p), &game.deck[17]);
  EXPECT_EQ(p.deck_pos, 17);
  // A position below 0, or at 540 or beyond, reads entry 0, and a read from it leaves the position
  // at 1.
  for (const int32_t bad : {-1, 540, 100000}) {
    p.deck_pos = bad;
    EXPECT_EQ(&deck_card_at_position(p), &game.deck[0]);
    Card slot{};
    read_deck_card(p, slot);
    EXPECT_EQ(identity(slot), identity(game.deck[0]));
    EXPECT_EQ(p.deck_pos, 1);
  }
}

TEST(CardTest, CopyCarriesEveryField) {
  Card src{};
  int32_t v = 1;
  // Each int field gets a distinct value from 1 to 20 and both bools are set, so a skipped or
  // swapped field would show in the comparison.
  for (int32_t* f : {&src.shown_suit, &src.shown_number, &src.spawn_column, &src.suit, &src.number, &src.variant,
                     &src.column, &src.row, &src.fall_offset, &src.fall_timer, &src.fall_period, &src.anim_counter,
                     &src.state, &src.queue_target_y, &src.queue_y, &src.queue_clip, &src.plan_weight,
                     &src.plan_column, &src.plan_row, &src.walk_direction})
    *f = v++;
  src.controlled = true;
  src.false_face = true;
  Card dst{};
  copy_card(src, dst);
  EXPECT_EQ(fields(dst), fields(src));
  EXPECT_EQ(fields(dst)[9], 1);
  // construct_card zeros every field of a used card.
  construct_card(dst);
  EXPECT_TRUE(all_zero(dst));
}

}  // namespace
