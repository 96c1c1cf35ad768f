/*
 * Checks spawn_next_card and its relatives: the queue head drops as a falling card into the top
 * row at a column found by searching from its spawn column, the queue advances once, and one
 * random roll decides whether a garbage card joins the queue while the garbage chance decays. Also
 * covered are the cap on falling cards, vanishing copies in the other free columns, spawning from
 * the opponent's queue, and spawning from a scripted list. The fixture builds the deck, deals both
 * players a fresh queue from entry 0, then seeds the generator with 4242 so each test's draw count
 * starts at zero; tests rebuild the occupancy map from the field before spawning.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/deck.h"
#include "battle/next_queue.h"
#include "test_field_support.h"

namespace {

using battle_test::BattleFixture;

constexpr uint32_t kSeed = 4242;

class SpawnTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    build_deck(game);
    // Both queues are blanked and dealt from entry 0, so each player's head is entry 10 and
    // deck_pos is 11; the opponent's queue matters for the spawn-from-opponent test.
    for (Player* q : {&p(), &opponent()}) {
      for (int j = 0; j < kQueueSlots; ++j) q->queue[j] = Card{};
      q->deck_pos = 0;
      refill_queue_from_deck(*q);
    }
    // Seeded last, after the deals, so RandomDrawCount counts only the spawns.
    SeedRandom(kSeed);
  }
  // Occupies the top-row cell of each listed column and rebuilds the occupancy map, so the map
  // matches the field before a spawn.
  void take_top_cells(const std::vector<int>& columns) {
    for (const int c : columns) put_field_card(c, kTopRow);
    rebuild_occupancy_map(p());
  }
  // The roll a spawn would draw next from kSeed.
  static int32_t first_roll() {
    // Draws once and reseeds, so the spawn that follows sees this same roll.
    SeedRandom(kSeed);
    const int32_t r = RandomUpTo(kGarbageRollMax);
    SeedRandom(kSeed);
    return r;
  }
};

TEST_F(SpawnTest, HeadFallsFromTheTopRowAndTheQueueMovesOn) {
  // Speed level 3 gives a fall period of 42; level 0 gives 84.
  p().speed_level = 3;
  apply_fall_speed_level(p());
  p().cursor_ready = true;
  const Card head = p().queue[kQueueHead];
  rebuild_occupancy_map(p());
  spawn_next_card(p());

  ASSERT_EQ(p().falling_count, 1);
  const Card& card = p().falling[0];
  EXPECT_EQ(card.suit, head.suit);
  EXPECT_EQ(card.number, head.number);
  EXPECT_EQ(card.state, kCardFalling);
  EXPECT_EQ(card.column, head.spawn_column);
  EXPECT_EQ(card.row, 11);
  // The offset is one row's height, 42, and the timer starts at the full period.
  EXPECT_EQ(card.fall_offset, 42);
  EXPECT_EQ(card.fall_period, 42);
  EXPECT_EQ(card.fall_timer, 42);
  EXPECT_TRUE(card.controlled);
  // A ready cursor takes control of the new card and is used up.
  EXPECT_FALSE(p().cursor_ready);
  // The one draw is the garbage roll.
  EXPECT_EQ(RandomDrawCount(), 1u);
  // The spawn ended with one advance: the dropped head is in slot 0, entry 9 at the head, entry 11
  // at the back.
  EXPECT_EQ(p().queue[0].number, head.number);
  EXPECT_EQ(p().queue[kQueueHead].number, game.deck[9].number);
  EXPECT_EQ(p().queue[kQueueLast].number, game.deck[11].number);
}

TEST_F(SpawnTest, WithoutTheCursorTheNewCardIsNotControlled) {
  p().cursor_ready = false;
  rebuild_occupancy_map(p());
  spawn_next_card(p());
  EXPECT_FALSE(p().falling[0].controlled);
}

// Columns whose top cell is taken, the head's starting spawn column, and the column expected, -1
// when nothing may spawn.
struct SearchCase {
  std::vector<int> taken_tops;
  int start;
  int column;  // -1 no spawn
};

TEST_F(SpawnTest, ColumnSearchWrapsPastFullColumns) {
  // The search moves right and wraps from 4 to 0: start 4 with columns 4, 0 and 1 full finds 2. A
  // start outside 0..4, such as 5 or -1, searches from 0.
  const SearchCase cases[] = {
      {{}, 2, 2},
      {{4, 0, 1}, 4, 2},  // 4, 0 and 1 are full
      {{3}, 3, 4},
      {{4}, 4, 0},
      {{0, 1, 2, 3, 4}, 3, -1},
      {{}, 5, 0},  // a damaged column starts the search at 0
      {{}, -1, 0},
  };
  // Each case clears the top row and the falling list and reseeds, so no case sees another's cards
  // or draws.
  for (const SearchCase& c : cases) {
    for (int col = 0; col < kFieldColumns; ++col) p().field[col][kTopRow] = Card{};
    p().falling_count = 0;
    take_top_cells(c.taken_tops);
    p().queue[kQueueHead].spawn_column = c.start;
    const int32_t head_number = p().queue[kQueueHead].number;
    SeedRandom(kSeed);
    spawn_next_card(p());
    if (c.column < 0) {
      // With every top cell taken nothing falls, no roll is drawn and the queue does not advance.
      EXPECT_EQ(p().falling_count, 0);
      EXPECT_EQ(RandomDrawCount(), 0u);
      EXPECT_EQ(p().queue[kQueueHead].spawn_column, c.start);
      EXPECT_EQ(p().queue[kQueueHead].number, head_number);
    } else {
      ASSERT_EQ(p().falling_count, 1) << "start " << c.start;
      EXPECT_EQ(p().falling[0].column, c.column) << "start " << c.start;
      EXPECT_EQ(p().queue[0].spawn_column, c.column);  // the head kept the column found
    }
  }
}

TEST_F(SpawnTest, RefusedOnlyWhenMoreThanNinetySixCardsFall) {
  rebuild_occupancy_map(p());
  // 96 falling cards still allow one more; at 97 the spawn is refused before the roll, so the draw
  // count stays at 1.
  p().falling_count = 96;
  spawn_next_card(p());
  EXPECT_EQ(p().falling_count, 97);
  EXPECT_EQ(RandomDrawCount(), 1u);
  spawn_next_card(p());
  EXPECT_EQ(p().falling_count, 97);
  EXPECT_EQ(RandomDrawCount(), 1u);
}

TEST_F(SpawnTest, GarbageRollSucceedsWhenTheChanceIsAboveTheRoll) {
  const int32_t roll = first_roll();
  ASSERT_LT(roll, kGarbageRollMax);
  opponent().character = 3;
  rebuild_occupancy_map(p());

  p().garbage_chance = roll;  // equal is not enough
  spawn_next_card(p());
  EXPECT_EQ(p().pending_garbage_cards, 0);
  // No garbage: the advance put entry 11 at the back, as usual.
  EXPECT_EQ(p().queue[kQueueLast].suit, game.deck[11].suit);

  SeedRandom(kSeed);
  // One more than the roll wins, and the chance then decays.
  p().garbage_chance = roll + 1;
  spawn_next_card(p());
  EXPECT_EQ(p().garbage_chance, decayed_garbage_chance(roll + 1));
  // The card was queued at once by the advance that ends the spawn.
  EXPECT_EQ(p().pending_garbage_cards, 0);
  const Card& back = p().queue[kQueueLast];
  EXPECT_EQ(back.suit, kSuitGarbage);
  EXPECT_EQ(back.variant, 3);
  // The garbage card borrows the spawn column of entry 12 without using it, so deck_pos stays at
  // 12, where the first spawn's advance left it.
  EXPECT_EQ(back.spawn_column, game.deck[12].spawn_column);
  EXPECT_EQ(p().deck_pos, 12);
}

TEST_F(SpawnTest, AChanceOfAThousandFailsOnlyOnTheTopRoll) {
  // The roll runs from 0 to 1000; seed 666 draws the top value first.
  struct {
    uint32_t seed;
    int32_t roll;
    bool garbage;
  } const cases[] = {{666, 1000, false}, {kSeed, 315, true}};
  rebuild_occupancy_map(p());
  for (const auto& c : cases) {
    SeedRandom(c.seed);
    ASSERT_EQ(RandomUpTo(1000), c.roll);
    SeedRandom(c.seed);
    p().falling_count = 0;
    p().garbage_chance = 1000;
    spawn_next_card(p());
    // A card won is queued at once by the advance that ends the spawn.
    EXPECT_EQ(p().queue[kQueueLast].suit == kSuitGarbage, c.garbage) << c.seed;
  }
}

struct DecayCase {
  int before;
  int after;
};

TEST_F(SpawnTest, ChanceDecaysByATwentiethAndOneEachSpawn) {
  // The decay is chance - chance / 20 - 1 with truncating division: 100 gives 100 - 5 - 1 = 94,
  // 1000 gives 949, -40 gives -40 + 2 - 1 = -39. Negative values settle at -20, where -20 + 1 - 1
  // = -20.
  const DecayCase cases[] = {{0, -1},     {-19, -20}, {-20, -20}, {-39, -39}, {-40, -39},
                             {1000, 949}, {21, 19},   {19, 18},   {100, 94}};
  rebuild_occupancy_map(p());
  for (const DecayCase& c : cases) {
    p().falling_count = 0;
    p().garbage_chance = c.before;
    spawn_next_card(p());
    EXPECT_EQ(p().garbage_chance, c.after) << c.before;
  }
  int32_t chance = 0;
  // Forty decays from 0 reach that fixed point of -20.
  for (int k = 0; k < 40; ++k) chance = decayed_garbage_chance(chance);
  EXPECT_EQ(chance, -20);
}

TEST_F(SpawnTest, VanishingCopiesFallBeforeTheMainCardInEveryOtherFreeColumn) {
  // Column 1's top is taken and the head starts at column 3, so copies go to the other free
  // columns 0, 2 and 4, in that order, and the main card to column 3 last.
  take_top_cells({1});
  p().vanishing_spawns = true;
  p().cursor_ready = true;
  p().queue[kQueueHead].spawn_column = 3;
  const Card head = p().queue[kQueueHead];
  spawn_next_card(p());

  ASSERT_EQ(p().falling_count, 4);
  const int columns[] = {0, 2, 4, 3};
  for (int i = 0; i < 4; ++i) {
    const Card& card = p().falling[i];
    EXPECT_EQ(card.column, columns[i]);
    EXPECT_EQ(card.row, 11);
    EXPECT_EQ(card.fall_offset, 42);
    EXPECT_EQ(card.state, kCardFalling);
    EXPECT_EQ(card.shown_suit, head.shown_suit);
    EXPECT_EQ(card.shown_number, head.shown_number);
    // Copies carry the vanishing suit and number but show the head's face; only the first card
    // written, the copy in column 0, takes the cursor.
    EXPECT_EQ(card.suit, i < 3 ? kSuitVanishing : head.suit);
    EXPECT_EQ(card.number, i < 3 ? kNumberVanishing : head.number);
    EXPECT_EQ(card.controlled, i == 0);
  }
  // Each of the four cards draws a roll and decays the chance once: 0, -1, -2, -3, -4.
  EXPECT_EQ(RandomDrawCount(), 4u);
  EXPECT_EQ(p().garbage_chance, -4);
  EXPECT_EQ(p().queue[0].number, head.number);  // one advance only
  EXPECT_EQ(p().queue[kQueueHead].number, game.deck[9].number);
}

TEST_F(SpawnTest, OpponentsQueueFeedsTheSpawnWhileTheEffectRuns) {
  // The card comes from the opponent's head and advances the opponent's queue and deck_pos; the
  // player's own queue and deck_pos are untouched.
  p().spawn_from_opponent_queue = true;
  opponent().queue[kQueueHead].number = 13;
  const Card own_head = p().queue[kQueueHead];
  rebuild_occupancy_map(p());
  spawn_next_card(p());
  ASSERT_EQ(p().falling_count, 1);
  EXPECT_EQ(p().falling[0].number, 13);
  EXPECT_EQ(opponent().queue[0].number, 13);
  EXPECT_EQ(opponent().deck_pos, 12);
  EXPECT_EQ(p().queue[kQueueHead].number, own_head.number);
  EXPECT_EQ(p().deck_pos, 11);
}

TEST_F(SpawnTest, ScriptedSpawnStopsWhenTheListRunsOut) {
  // The queue is blanked so the script's single entry is the only card; the refill puts it at the
  // head.
  for (int j = 0; j < kQueueSlots; ++j) p().queue[j] = Card{};
  Card& entry = p().scripted[0];
  entry.suit = entry.shown_suit = 2;
  entry.number = entry.shown_number = 6;
  entry.spawn_column = 4;
  p().scripted_count = 1;
  refill_queue_from_script(p());
  rebuild_occupancy_map(p());

  spawn_next_scripted_card(p());
  ASSERT_EQ(p().falling_count, 1);
  EXPECT_EQ(p().falling[0].number, 6);
  EXPECT_EQ(p().falling[0].column, 4);
  // After the spawn the head is empty: the list had no entry left to move up.
  EXPECT_EQ(p().queue[kQueueHead].suit, kSuitEmpty);
  EXPECT_EQ(RandomDrawCount(), 1u);

  // A scripted spawn with an empty head drops nothing and draws nothing.
  spawn_next_scripted_card(p());
  EXPECT_EQ(p().falling_count, 1);
  EXPECT_EQ(RandomDrawCount(), 1u);

  // Only the scripted spawn looks at the head's suit: the deck spawn drops
  // even an empty head, with its roll.
  spawn_next_card(p());
  EXPECT_EQ(p().falling_count, 2);
  EXPECT_EQ(p().falling[1].suit, kSuitEmpty);
  EXPECT_EQ(RandomDrawCount(), 2u);
}

}  // namespace
