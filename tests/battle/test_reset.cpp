/*
 * Checks reset_player_for_match, which readies a player for a new match: it sets pressure, pending
 * rows and the quick spell from the handicap and the stage time budget from the difficulty, clears
 * both grids and the falling lists, rewinds the deck and deals a fresh queue, restores a long list
 * of counters and flags to fixed starting values, and draws exactly one random value. The fixture
 * builds the deck and seeds the generator with 777 so that draw is reproducible. A second fixture
 * runs the same reset under the base edition, which keeps hit points and the boss card.
 */
#include <gtest/gtest.h>

#include "battle/deck.h"
#include "battle/match_reset.h"
#include "battle/next_queue.h"
#include "battle/spells/spell_slot.h"
#include "test_field_support.h"

namespace {

using battle_test::BattleFixture;

constexpr uint32_t kSeed = 777;

class ResetTest : public BattleFixture {
 protected:
  // The edition is a constructor argument so a subclass can run the same SetUp under another
  // edition, as BaseResetTest does.
  explicit ResetTest(const Edition& edition = kFullEdition) : BattleFixture(edition) {}
  void SetUp() override {
    BattleFixture::SetUp();
    build_deck(game);
    // SeedRandom also restarts the draw count, so seeding after build_deck makes RandomDrawCount
    // count from here on.
    SeedRandom(kSeed);
  }
};

// One row of the handicap table: the pressure, pending rows and quick-spell frames expected after
// a reset at that handicap.
struct HandicapCase {
  int handicap;
  int pressure;
  int pending_rows;
  int quick_spell_frames;
};

TEST_F(ResetTest, HandicapSetsPressurePendingRowsAndTheQuickSpellsLength) {
  // From handicap 3, pressure grows by 200000 per step (3 gives 200000, 6 gives 800000); pending
  // rows start at handicap 4 and grow by 2; the quick spell lasts 225 frames up to handicap 3 and
  // 450 from 4.
  const HandicapCase cases[] = {
      {0, 0, 0, 225},      {1, 0, 0, 225},      {2, 0, 0, 225},      {3, 200000, 0, 225},
      {4, 400000, 2, 450}, {5, 600000, 4, 450}, {6, 800000, 6, 450},
  };
  // The same player is reset once per case without a fresh SetUp, so each reset must overwrite
  // these values rather than build on the last case.
  for (const HandicapCase& c : cases) {
    p().handicap = c.handicap;
    reset_player_for_match(p());
    EXPECT_EQ(p().pressure, c.pressure) << c.handicap;
    EXPECT_EQ(p().pending_rows, c.pending_rows) << c.handicap;
    const SpellSlot& quick = p().spell_slots[kQuickSpellSlot];
    EXPECT_EQ(quick.frames_left, c.quick_spell_frames) << c.handicap;
    // The spell's kind, cost, charge need and target are the same at every handicap; only
    // frames_left changes.
    EXPECT_EQ(quick.kind, 82);
    EXPECT_EQ(quick.cost, 1);
    EXPECT_EQ(quick.charge_need, 1);
    EXPECT_EQ(quick.target, 1);
    EXPECT_FALSE(quick.is_ultimate);
  }
}

TEST_F(ResetTest, StageTimeBudgetFollowsTheDifficulty) {
  // Difficulties 0 and 1 share 7200 frames; each later step adds 3600, up to 21600 at difficulty
  // 5, while the match clock itself always starts at 7200.
  const int budgets[] = {7200, 7200, 10800, 14400, 18000, 21600};
  for (int d = 0; d < 6; ++d) {
    game.difficulty = d;
    reset_player_for_match(p());
    EXPECT_EQ(p().stage_time_budget, budgets[d]) << d;
    EXPECT_EQ(p().time, 7200);
  }
}

TEST_F(ResetTest, DrawsExactlyOneRandomValueLast) {
  // The expected value is learned by drawing once from a fresh seed, then reseeding so the reset
  // starts from the same point; a count of 1 afterwards means the reset drew only that value and
  // stored it.
  SeedRandom(kSeed);
  const int32_t expected = RandomUpTo(10000);
  SeedRandom(kSeed);
  reset_player_for_match(p());
  EXPECT_EQ(RandomDrawCount(), 1u);
  EXPECT_EQ(p().random_value, expected);
}

TEST_F(ResetTest, ClearsTheBoardAndDealsTheFirstQueue) {
  // Each of these is left dirty so the checks below prove the reset cleared it; deck_pos 300 in
  // particular proves the deck is rewound rather than continued.
  put_field_card(2, 4, 3, 3, 9);
  p().scratch[1][1].suit = 2;
  add_falling(0, 5, 30, true);
  p().falling2[0].suit = 1;
  p().falling2_count = 1;
  p().queue[0].suit = 4;
  p().deck_pos = 300;
  p().speed_level = 9;

  reset_player_for_match(p());

  // Both grids are walked cell by cell: every cell ends empty, with no fall offset, in the field
  // state, and with its own column and row written back.
  for (Card** grid : {p().field, p().scratch})
    for (int c = 0; c < kFieldColumns; ++c)
      for (int r = 0; r < kFieldRows; ++r) {
        const Card& cell = grid[c][r];
        ASSERT_EQ(cell.suit, kSuitEmpty);
        ASSERT_EQ(cell.fall_offset, 0);
        ASSERT_EQ(cell.column, c);
        ASSERT_EQ(cell.row, r);
        ASSERT_EQ(cell.state, kCardInField);
      }
  EXPECT_EQ(p().falling_count, 0);
  EXPECT_EQ(p().falling2_count, 0);
  EXPECT_EQ(p().falling[0].suit, kSuitEmpty);
  EXPECT_FALSE(p().falling[0].controlled);
  EXPECT_EQ(p().falling2[0].suit, kSuitEmpty);
  EXPECT_EQ(p().queue[0].suit, kSuitEmpty);
  EXPECT_EQ(p().queue[0].queue_y, 0);
  // The queue matches a first deal from entry 0: entry 10 at the head, entry 0 at the back,
  // deck_pos 11.
  EXPECT_EQ(p().queue[kQueueHead].number, game.deck[10].number);
  EXPECT_EQ(p().queue[kQueueHead].suit, game.deck[10].suit);
  EXPECT_EQ(p().queue[kQueueLast].number, game.deck[0].number);
  EXPECT_EQ(p().deck_pos, 11);
  // Speed level 0 gives a fall period of 84 frames and a spawn gap of 6.
  EXPECT_EQ(p().speed_level, 0);
  EXPECT_EQ(p().fall_period, 84);
  EXPECT_EQ(p().spawn_gap, 6);
}

TEST_F(ResetTest, RestoresCountersFlagsAndWhatUsedToCarryOver) {
  // Every field below gets a value other than its reset value, so a field the reset skips makes
  // its check fail.
  Player& q = p();
  q.overflow_frames = 30;
  q.result = 2;
  q.garbage_chance = 55;
  q.rise_delay = 40;
  q.effect_count = 3;
  q.effect_list[4].kind = 12;
  q.effect_list[4].owner = nullptr;
  q.spawning_enabled = false;
  q.gauge_points = 900;
  q.gauge_level = 3;
  q.affordable_slots = 2;
  q.charge_level = 1;
  q.chain = 4;
  q.max_chain = 6;
  q.chain_stock = 9;
  q.chain_timer = 3;
  q.fast_fall_all = q.auto_drop = q.chain_frozen = q.chain_kept = q.mirror_control = true;
  q.falling_frozen = q.falling_held = q.vanishing_spawns = q.scripted_board = q.double_attack = true;
  q.overflow_margin = 3;
  q.defeat_pending = q.danger_10 = q.danger_8 = q.own_spell_running = q.boss_card_active = true;
  q.scripted_count = 8;
  q.scripted_pos = 5;
  q.boss_card_kind = 70;
  q.boss_card_timer = 99;
  q.rise_batch = 7;
  q.level_label_timer = 50;
  q.run_frame = 4;
  q.run_index = 6;
  q.repeat_timer = 8;
  q.hp = q.hp_max = 10;
  q.bonus_flags[0] = 1;
  q.bonus_flags[2] = 0;
  // Left alone these would carry a winner's stun or garbage into the next match.
  q.stun_frames = 40;
  q.pending_garbage_cards = 2;
  q.rows_cleared = 17;
  q.cursor_ready = true;
  q.decide_repeat_timer = 6;
  q.card_landed = true;
  q.controlled_cell[0] = 3;
  q.controlled_cell[1] = 9;
  q.opponent_repeat_timer = 5;

  reset_player_for_match(q);

  EXPECT_EQ(q.overflow_frames, 0);
  EXPECT_EQ(q.result, 0);
  EXPECT_EQ(q.garbage_chance, 0);
  EXPECT_EQ(q.rise_delay, 0);
  EXPECT_EQ(q.effect_count, 0);
  EXPECT_EQ(q.effect_list[4].kind, 0);
  // The effect slot is re-owned by this player and its charge need set to 1, even though its kind
  // is cleared to 0.
  EXPECT_EQ(q.effect_list[4].owner, &q);
  EXPECT_EQ(q.effect_list[4].charge_need, 1);
  EXPECT_TRUE(q.spawning_enabled);
  EXPECT_EQ(q.gauge_points, 0);
  EXPECT_EQ(q.gauge_level, 0);
  EXPECT_EQ(q.affordable_slots, 0);
  EXPECT_EQ(q.charge_level, 0);
  EXPECT_EQ(q.chain, 0);
  EXPECT_EQ(q.max_chain, 0);
  EXPECT_EQ(q.chain_stock, 0);
  // Some counters restart at non-zero values: chain_timer 120, boss_card_kind -1, rise_batch 1,
  // and hp and hp_max 1000 in the full edition.
  EXPECT_EQ(q.chain_timer, 120);
  EXPECT_FALSE(q.fast_fall_all || q.auto_drop || q.chain_frozen || q.chain_kept || q.mirror_control);
  EXPECT_FALSE(q.falling_frozen || q.falling_held || q.vanishing_spawns || q.scripted_board || q.double_attack);
  EXPECT_EQ(q.overflow_margin, 0);
  EXPECT_FALSE(q.defeat_pending || q.danger_10 || q.danger_8 || q.own_spell_running || q.boss_card_active);
  EXPECT_EQ(q.scripted_count, 0);
  EXPECT_EQ(q.scripted_pos, 0);
  EXPECT_EQ(q.boss_card_kind, -1);
  EXPECT_EQ(q.boss_card_timer, 0);
  EXPECT_EQ(q.rise_batch, 1);
  EXPECT_EQ(q.level_label_timer, 0);
  EXPECT_EQ(q.run_frame, 0);
  EXPECT_EQ(q.run_index, 0);
  EXPECT_EQ(q.repeat_timer, 0);
  EXPECT_EQ(q.hp, 1000);
  EXPECT_EQ(q.hp_max, 1000);
  // The bonus flags get this fixed pattern whatever they held: flag 0, set to 1 above, ends 0, and
  // flag 2, set to 0, ends 1.
  const uint8_t flags[20] = {0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1};
  for (int k = 0; k < 20; ++k) EXPECT_EQ(q.bonus_flags[k], flags[k]) << k;

  EXPECT_EQ(q.stun_frames, 0);
  EXPECT_EQ(q.pending_garbage_cards, 0);
  EXPECT_EQ(q.rows_cleared, 0);
  EXPECT_FALSE(q.cursor_ready);
  EXPECT_EQ(q.decide_repeat_timer, 0);
  EXPECT_FALSE(q.card_landed);
  EXPECT_EQ(q.controlled_cell[0], 0);
  EXPECT_EQ(q.controlled_cell[1], 0);
  EXPECT_EQ(q.opponent_repeat_timer, 0);
}

TEST_F(ResetTest, PendingGarbageOfTheLastMatchDoesNotReachTheNewQueue) {
  // The reset zeroes the pending count, and no slot of the fresh queue holds garbage, so the cards
  // are not spent on the new deal either.
  p().pending_garbage_cards = 3;
  reset_player_for_match(p());
  for (int j = kQueueHead; j <= kQueueLast; ++j) EXPECT_NE(p().queue[j].suit, kSuitGarbage) << j;
}

TEST_F(ResetTest, AResetPlayerSpawnsItsFirstCardIntoTheHeadColumn) {
  reset_player_for_match(p());
  // The occupancy map is rebuilt before spawning, as in the spawn tests.
  rebuild_occupancy_map(p());
  // Nothing is controlled after a reset: the player update readies the cursor.
  p().cursor_ready = true;
  spawn_next_card(p());
  ASSERT_EQ(p().falling_count, 1);
  // The first card is the queue head, deck entry 10, dropped at that entry's spawn column with the
  // level 0 fall period of 84.
  EXPECT_EQ(p().falling[0].number, game.deck[10].number);
  EXPECT_EQ(p().falling[0].column, game.deck[10].spawn_column);
  EXPECT_EQ(p().falling[0].fall_period, 84);
  EXPECT_TRUE(p().falling[0].controlled);
}

class BaseResetTest : public ResetTest {
 protected:
  // Same fixture and seed, built for kBaseEdition.
  BaseResetTest() : ResetTest(kBaseEdition) {}
};

TEST_F(BaseResetTest, BaseEditionGivesItsOwnQuickSpellAndLeavesHitPointsAlone) {
  // Values that the full edition overwrites are set first; after the reset they must be unchanged
  // in this edition.
  p().hp = 5;
  p().hp_max = 6;
  p().boss_card_kind = 3;
  p().handicap = 4;
  reset_player_for_match(p());
  // The base edition's quick spell is kind 50; at handicap 4 it lasts 450 frames, as the full
  // edition's does at that handicap.
  EXPECT_EQ(p().spell_slots[kQuickSpellSlot].kind, 50);
  EXPECT_EQ(p().spell_slots[kQuickSpellSlot].frames_left, 450);
  EXPECT_EQ(p().hp, 5);
  EXPECT_EQ(p().hp_max, 6);
  EXPECT_EQ(p().boss_card_kind, 3);
  EXPECT_EQ(RandomDrawCount(), 1u);
}

}  // namespace
