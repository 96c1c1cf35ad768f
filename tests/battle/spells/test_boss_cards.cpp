/*
 * Tests boss cards in Extra matches: the values setup_boss_card gives each kind, the cards that
 * the board-wave setup functions lay, and how the puzzle cards 76 and 80 and the endurance card 81
 * step through update_spell_effect. BossCardTest puts both players under the boss rule, with p1 as
 * the boss. Its run_card appends a slot to the challenger's effect_list at age -1, so the first
 * update brings it to age 0. A puzzle card counts its waves in stacks: age 1 sets the count to 5,
 * age 2 lays a board, and once a wave is over the count drops by one, the age returns to 1 and the
 * next update lays the next board. play_out_wave makes a wave look solved by clearing the falling
 * cards and the queue.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../test_attack_support.h"
#include "test_spell_support.h"
#include "battle/attacks.h"
#include "battle/card.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/player_update.h"
#include "battle/spells/boss_cards.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_families.h"
#include "battle/spells/spell_slot.h"
#include "battle/visual_effect.h"

namespace {

using attack_test::MatchFixture;
using spell_test::step_to_age;

// The character number given to the boss before assign_spell_loadout.
constexpr int kZenth = 10;

// An Extra match: the boss on the right, both sides under the boss rule.
class BossCardTest : public MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    game->mode = kMatchModeExtra;
    // Both sides under the boss rule; the failed-wave test clears it on the challenger to compare.
    for (Player* q : {&p0(), &p1()}) q->boss_rule = true;
  }
  Player& boss() { return p1(); }
  Player& challenger() { return p0(); }

  // A boss card running on the challenger as the forced cast leaves it.
  SpellSlot& run_card(int kind) {
    // Appends at effect_count and raises it, so repeated calls stack slots; tests that reuse the
    // player reset effect_count or the whole player first.
    SpellSlot& entry = challenger().effect_list[challenger().effect_count++];
    entry.kind = kind;
    entry.frames_left = 60000;
    // Age -1, so the first update_spell_effect runs the card's age-0 step.
    entry.age = -1;
    entry.stacks = 1;
    entry.scratch_x = 0;
    entry.scratch_y = 0;
    entry.charge = 0;
    return entry;
  }
  // The scripted cards are played: nothing falls and the queue is empty.
  void play_out_wave(Player& player) {
    // With nothing falling and all 12 queue slots rebuilt by construct_card, the card sees the
    // wave as over.
    player.falling_count = 0;
    for (int j = 0; j < 12; ++j) construct_card(player.queue[j]);
  }
  // Both the real and the shown suit and number must match, since the boards set both.
  static void expect_card(const Card& c, int suit, int number, int variant) {
    EXPECT_EQ(c.suit, suit);
    EXPECT_EQ(c.number, number);
    EXPECT_EQ(c.shown_suit, suit);
    EXPECT_EQ(c.shown_number, number);
    EXPECT_EQ(c.variant, variant);
  }
  static void expect_scripted(const Card& c, int suit, int number, int variant, int column) {
    expect_card(c, suit, number, variant);
    EXPECT_EQ(c.spawn_column, column);
    EXPECT_EQ(c.state, 0);
  }
};

// ---- Boss-card values ---------------------------------------------------------

struct CardValues {
  // Fields follow the order of the rows in the table below.
  int kind, duration, hp_max, rate;
};

TEST_F(BossCardTest, EachCardBringsItsDurationHitPointsAndRate) {
  // Rows are {kind, duration, hp_max, bonus rate}; e.g. kinds 76 and 80 run 60000 frames with
  // 100000 hit points at rate 30.
  const std::vector<CardValues> table = {
      {4, 5400, 400, 100},     {24, 5400, 400, 100},   {44, 5400, 400, 100},  {9, 7700, 250, 100},
      {14, 7700, 250, 100},    {19, 7700, 250, 100},   {49, 7700, 250, 100},  {54, 7700, 250, 100},
      {29, 3600, 200, 200},    {39, 3600, 200, 200},   {34, 7700, 400, 100},  {59, 7700, 400, 100},
      {64, 3600, 750, 100},    {65, 5400, 400, 150},   {67, 5400, 400, 150},  {75, 5400, 400, 150},
      {66, 3600, 200, 300},    {74, 3600, 200, 300},   {77, 3600, 200, 300},  {68, 7200, 200, 150},
      {71, 7200, 200, 150},    {79, 7200, 200, 150},   {69, 7200, 400, 150},  {70, 7200, 400, 150},
      {72, 7200, 400, 150},    {76, 60000, 100000, 30}, {80, 60000, 100000, 30}, {78, 7200, 400, 300},
      {81, 60000, 1000, 100},
  };
  SpellSlot& slot = boss().spell_slots[6];
  for (const CardValues& v : table) {
    SCOPED_TRACE(v.kind);
    slot.kind = v.kind;
    // Each value is set to 1 so that any field setup_boss_card leaves unwritten fails the
    // comparison.
    slot.frames_left = 1;
    boss().hp_max = 1;
    boss().boss_card_timer = 1;
    boss().boss_card_bonus_rate = 1;
    setup_boss_card(slot);
    EXPECT_EQ(slot.frames_left, v.duration);
    EXPECT_EQ(boss().boss_card_timer, v.duration);
    EXPECT_EQ(boss().hp_max, v.hp_max);
    EXPECT_EQ(boss().boss_card_bonus_rate, v.rate);
  }
}

TEST_F(BossCardTest, OrdinaryCardsAndKind73HaveNoTimeAThousandHitPointsAndKeepTheRate) {
  SpellSlot& slot = boss().spell_slots[6];
  for (int kind : {0, 1, 2, 3, 50, 63, 73, 82}) {
    SCOPED_TRACE(kind);
    slot.kind = kind;
    slot.frames_left = 900;
    boss().boss_card_timer = 77;
    boss().hp_max = 5;
    boss().boss_card_bonus_rate = 123;
    setup_boss_card(slot);
    EXPECT_EQ(slot.frames_left, 0);
    EXPECT_EQ(boss().boss_card_timer, 0);
    EXPECT_EQ(boss().hp_max, 1000);
    // The rate keeps its earlier 123 here, while frames, timer and hp_max are all overwritten.
    EXPECT_EQ(boss().boss_card_bonus_rate, 123);
  }
}

TEST_F(BossCardTest, TheFirstLostLifeCastsTheUltimateWithItsValuesDoubledAtPhantasm) {
  // A game stage and difficulty under which kind 64 is cast with doubled values.
  game->stage = 2;  // the boss starts with 3 lives
  game->difficulty = kDifficultyPhantasm;
  boss().character = kZenth;
  assign_spell_loadout(boss());
  ASSERT_EQ(boss().spell_slots[4].kind, 64);
  boss().lives = 3;
  // Negative hp with lives left: check_player_defeat takes a life and returns false.
  boss().hp = -1;
  boss().boss_card_bonus_rate = 0;
  EXPECT_FALSE(check_player_defeat(boss()));
  EXPECT_EQ(boss().lives, 2);
  EXPECT_TRUE(boss().boss_card_active);
  EXPECT_EQ(boss().boss_card_kind, 64);
  EXPECT_EQ(boss().boss_card_timer, 3600);
  // Kind 64 lists 750 hit points and rate 100 in the table; here they come out as 1500 and 200,
  // while the 3600 duration is not doubled.
  EXPECT_EQ(boss().hp_max, 1500);
  EXPECT_EQ(boss().hp, 1500);
  EXPECT_EQ(boss().boss_card_bonus_rate, 200);
  ASSERT_EQ(challenger().effect_count, 1);
  EXPECT_EQ(challenger().effect_list[0].kind, 64);
  EXPECT_EQ(challenger().effect_list[0].frames_left, 3600);
}

// ---- Preset boards ---------------------------------------------------------------

TEST_F(BossCardTest, ZenthsFirstWaveScriptsAGarbageRowAndAStraight) {
  SpellSlot& entry = run_card(76);
  Card& stale = challenger().scripted[3];
  stale.queue_y = 99;
  // Dirties an earlier entry, to show that the setup clears each scripted card before filling it.
  stale.controlled = true;
  setup_spell76_board_wave1(entry);
  ASSERT_EQ(challenger().scripted_count, 10);
  const Card* s = challenger().scripted;
  // Five cards of suit 5, number 15, variant 10 in columns 0 to 4, then suits 1, 2, 3, 4, 1 with
  // numbers 1 to 5 across the same columns.
  for (int c = 0; c < 5; ++c) expect_scripted(s[c], 5, 15, 10, c);
  expect_scripted(s[5], 1, 1, 0, 0);
  expect_scripted(s[6], 2, 2, 0, 1);
  expect_scripted(s[7], 3, 3, 0, 2);
  expect_scripted(s[8], 4, 4, 0, 3);
  expect_scripted(s[9], 1, 5, 0, 4);
  // Every entry starts from a zeroed card.
  EXPECT_EQ(stale.queue_y, 0);
  EXPECT_FALSE(stale.controlled);
}

TEST_F(BossCardTest, EveryWaveHoldsItsNumberOfScriptedCards) {
  // One entry is reused for every setup, so scripted_count is replaced by each call, not added to:
  // 25 is followed by 4.
  SpellSlot& entry = run_card(76);
  using Setup = void (*)(SpellSlot&);
  const std::vector<std::pair<Setup, int>> waves = {
      {setup_spell76_board_wave1, 10}, {setup_spell76_board_wave2, 10}, {setup_spell76_board_wave3, 15},
      {setup_spell76_board_wave4, 15}, {setup_spell76_board_wave5, 50}, {setup_spell80_board_wave1, 10},
      {setup_spell80_board_wave2, 25}, {setup_spell80_board_wave3, 4},  {setup_spell80_board_wave4, 75},
      {setup_spell80_board_wave5, 85},
  };
  for (size_t w = 0; w < waves.size(); ++w) {
    SCOPED_TRACE(w);
    waves[w].first(entry);
    EXPECT_EQ(challenger().scripted_count, waves[w].second);
  }
}

TEST_F(BossCardTest, ZenthsFourthWaveLaysAStaircaseOnGarbage) {
  SpellSlot& entry = run_card(76);
  challenger().field[4][5].fall_offset = 7;  // not written: stays
  // A written cell keeps its fall_offset, so the setup overwrites only the card fields.
  challenger().field[0][8].fall_offset = 3;  // written: only the card fields change
  setup_spell76_board_wave4(entry);
  const auto cell = [&](int c, int r) -> const Card& { return challenger().field[c][r]; };
  // Row 8 holds one card, row 7 two and row 6 three, with numbers 1 to 6 climbing; row 5 has four
  // garbage cards with column 4 left empty.
  expect_card(cell(0, 8), 1, 6, 0);
  EXPECT_EQ(cell(0, 8).fall_offset, 3);
  for (int c = 1; c < 5; ++c) EXPECT_EQ(cell(c, 8).suit, 0);
  expect_card(cell(0, 7), 1, 4, 0);
  expect_card(cell(1, 7), 1, 5, 0);
  EXPECT_EQ(cell(2, 7).suit, 0);
  expect_card(cell(0, 6), 1, 1, 0);
  expect_card(cell(1, 6), 1, 2, 0);
  expect_card(cell(2, 6), 1, 3, 0);
  EXPECT_EQ(cell(3, 6).suit, 0);
  for (int c = 0; c < 4; ++c) expect_card(cell(c, 5), 5, 5, 10);
  EXPECT_EQ(cell(4, 5).suit, 0);
  EXPECT_EQ(cell(4, 5).fall_offset, 7);
  // Rows 0 to 4 are filled with garbage on all five columns, and rows 9 to 11 are empty.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) expect_card(cell(c, r), 5, 15, 10);
  for (int r = 9; r < 12; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(cell(c, r).suit, 0);
  const Card* s = challenger().scripted;
  expect_scripted(s[0], 1, 7, 0, 1);
  expect_scripted(s[6], 5, 15, 10, 4);
  expect_scripted(s[14], 1, 1, 0, 1);
}

TEST_F(BossCardTest, CadrelsBoardsUseHisJokerForGarbageAndBlockers) {
  // Kind 80's garbage uses variant 12 where kind 76 uses 10; wave 4 also scripts suit 9 number 15
  // cards.
  SpellSlot& entry = run_card(80);
  setup_spell80_board_wave3(entry);
  const auto cell = [&](int c, int r) -> const Card& { return challenger().field[c][r]; };
  expect_card(cell(0, 10), 1, 9, 0);
  EXPECT_EQ(cell(1, 10).suit, 0);
  expect_card(cell(2, 10), 3, 11, 0);
  expect_card(cell(3, 10), 4, 12, 0);
  expect_card(cell(1, 9), 2, 10, 0);
  expect_card(cell(3, 9), 4, 6, 0);
  EXPECT_EQ(cell(4, 9).suit, 0);
  for (int c = 0; c < 4; ++c) expect_card(cell(c, 8), 1, 1, 0);
  for (int c = 0; c < 5; ++c) expect_card(cell(c, 7), 5, 15, 12);
  EXPECT_EQ(cell(0, 11).suit, 0);
  expect_scripted(challenger().scripted[3], 1, 13, 0, 1);

  // The same scripted array is refilled by each wave, so s stays valid across calls.
  setup_spell80_board_wave4(entry);
  const Card* s = challenger().scripted;
  expect_scripted(s[19], 1, 10, 0, 3);
  expect_scripted(s[20], 9, 15, 12, 0);
  expect_scripted(s[34], 9, 15, 12, 4);
  expect_scripted(s[35], 5, 15, 12, 0);
  expect_scripted(s[43], 3, 1, 0, 1);
  expect_scripted(s[74], 3, 1, 0, 1);

  setup_spell80_board_wave5(entry);
  expect_scripted(s[5], 5, 15, 12, 2);
  expect_scripted(s[54], 9, 15, 12, 4);
  expect_scripted(s[84], 1, 4, 0, 0);
  for (int c = 0; c < 5; ++c) expect_card(cell(c, 4), 5, 15, 12);
}

// ---- The puzzle cards -----------------------------------------------------------

TEST_F(BossCardTest, APuzzleCardCountsFiveWavesAndLaysTheFirst) {
  boss().hp_max = 100000;
  challenger().pending_rows = 9;
  challenger().pressure = 5000;
  SpellSlot& entry = run_card(76);
  // Age 0: frames drop to 59999, pending rows and pressure are cleared, and boss hp is set to
  // 20000.
  ASSERT_TRUE(update_spell_effect(entry));  // age 0: the force-cast count
  EXPECT_EQ(boss().hp, 20000);
  EXPECT_EQ(entry.frames_left, 59999);
  EXPECT_EQ(challenger().pending_rows, 0);
  EXPECT_EQ(challenger().pressure, 0);

  ASSERT_TRUE(update_spell_effect(entry));  // age 1
  // Age 1 arms five waves, guards the boss against defeat by hit points, and restores hp to
  // hp_max.
  EXPECT_EQ(entry.stacks, 5);
  EXPECT_TRUE(boss().no_hp_defeat);
  EXPECT_EQ(boss().hp, 100000);
  EXPECT_FALSE(challenger().scripted_board);

  fill_column(challenger(), 3, 4);
  challenger().falling_count = 2;
  // Cards, a falling count and a ring entry are planted to show that the first board clears all
  // three.
  start_visual_effect(*game, kEffectRowFlash, 0, 0, 0);
  ASSERT_TRUE(update_spell_effect(entry));  // age 2: the first board
  EXPECT_EQ(field_cards(challenger()), 0);
  EXPECT_EQ(challenger().falling_count, 0);
  EXPECT_EQ(game->effect_write, 0);  // the ring was emptied
  EXPECT_EQ(game->effect_oldest, 0);
  EXPECT_TRUE(challenger().scripted_board);
  EXPECT_EQ(challenger().scripted_count, 10);
  EXPECT_EQ(challenger().scripted_pos, 10);
  // Queue slots 1 to 10 take scripted cards 0 to 9 in order; slot 11 is empty at queue_y 42 × 11 =
  // 462.
  for (int j = 1; j <= 10; ++j) {
    EXPECT_EQ(challenger().queue[j].suit, challenger().scripted[j - 1].suit);
    EXPECT_EQ(challenger().queue[j].spawn_column, challenger().scripted[j - 1].spawn_column);
  }
  EXPECT_EQ(challenger().queue[11].suit, 0);
  EXPECT_EQ(challenger().queue[11].queue_y, 42 * 11);
  EXPECT_EQ(challenger().queue[0].queue_y, 0);
  EXPECT_EQ(entry.stacks, 5);
}

TEST_F(BossCardTest, ASolvedWaveCostsNothingAndTheNextWaveFollows) {
  boss().hp_max = 100000;
  challenger().lives = 3;
  SpellSlot& entry = run_card(76);
  step_to_age(entry, 2);
  play_out_wave(challenger());
  // A solved wave costs no life, drops stacks from 5 to 4, sends the age back to 1, and leaves the
  // boss at 80000.
  ASSERT_TRUE(update_spell_effect(entry));
  EXPECT_EQ(challenger().lives, 3);
  EXPECT_EQ(entry.stacks, 4);
  EXPECT_EQ(entry.age, 1);
  EXPECT_EQ(boss().hp, 80000);

  ASSERT_TRUE(update_spell_effect(entry));  // the second board
  EXPECT_EQ(challenger().scripted_count, 10);
  // Five columns of rows 0 to 7 make 40 garbage cards, each of variant 10.
  EXPECT_EQ(field_cards(challenger()), 40);  // rows 0..7 of garbage
  EXPECT_EQ(challenger().field[2][7].variant, 10);
}

// The wave is over once nothing falls and queue slots 1 to 11 are empty; slot
// 0 is not looked at.
TEST_F(BossCardTest, AWaveIsOverOnlyWithNothingFallingAndQueueSlotsOneToElevenEmpty) {
  struct Case {
    int falling;
    int queue_slot;  // a slot left holding a card, -1 none
    bool over;
  };
  // A card in slot 0 still lets the wave end; a card in slot 1 or 11, or one falling card, keeps
  // it going, with stacks at 5 and the age running on to 3.
  for (const Case& c : {Case{0, -1, true}, Case{0, 0, true}, Case{0, 1, false}, Case{0, 11, false},
                        Case{1, -1, false}}) {
    SCOPED_TRACE(testing::Message() << c.falling << " falling, slot " << c.queue_slot);
    // Each case resets the player so that run_card starts a fresh effect list.
    reset_player_for_match(challenger());
    challenger().boss_rule = true;
    SpellSlot& entry = run_card(76);
    step_to_age(entry, 2);
    play_out_wave(challenger());
    challenger().falling_count = c.falling;
    if (c.queue_slot >= 0) challenger().queue[c.queue_slot].suit = 2;
    ASSERT_TRUE(update_spell_effect(entry));
    EXPECT_EQ(entry.stacks, c.over ? 4 : 5);
    EXPECT_EQ(entry.age, c.over ? 1 : 3);
  }
}

TEST_F(BossCardTest, ZenthCountsAnyCardLeftCadrelForgivesTheBottomRow) {
  struct Case {
    int kind, row;  // the one card left on the board
    bool life_lost;
  };
  // Kind 80 spares a single leftover card only in row 0; kind 76 costs a life for any row.
  for (const Case& c : {Case{76, 0, true}, Case{80, 0, false}, Case{80, 1, true}, Case{80, 11, true}}) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", row " << c.row);
    reset_player_for_match(challenger());
    challenger().boss_rule = true;
    challenger().lives = 3;
    challenger().effect_count = 0;
    SpellSlot& entry = run_card(c.kind);
    step_to_age(entry, 2);
    play_out_wave(challenger());
    for (int col = 0; col < 5; ++col)
      for (int r = 0; r < 12; ++r) challenger().field[col][r].suit = 0;
    Card& left = challenger().field[1][c.row];
    left.suit = left.shown_suit = 2;
    left.number = left.shown_number = 9;
    ASSERT_TRUE(update_spell_effect(entry));
    EXPECT_EQ(challenger().lives, c.life_lost ? 2 : 3);
    // Looked up by kind, because the life loss may change the effect list around the card.
    const SpellSlot* card = running_spell_effect(challenger(), c.kind);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->stacks, 4);
  }
}

TEST_F(BossCardTest, CadrelsCardHoldsTheBossTimeAndEmptiesPendingRowsAtEachBoard) {
  boss().time = 9000;
  SpellSlot& entry = run_card(80);
  step_to_age(entry, 1);
  // By age 1, kind 80 has set the boss's time from 9000 to 0.
  EXPECT_EQ(boss().time, 0);
  challenger().pending_rows = 6;
  // Laying the board clears the 6 pending rows; queue slot 1 then holds the suit 1, number 1 card.
  ASSERT_TRUE(update_spell_effect(entry));
  EXPECT_EQ(challenger().pending_rows, 0);
  EXPECT_EQ(challenger().scripted_count, 10);
  EXPECT_EQ(challenger().queue[1].suit, 1);
  EXPECT_EQ(challenger().queue[1].number, 1);
}

TEST_F(BossCardTest, AfterTheFifthWaveTheBossIsAtZeroAndTheCardEnds) {
  boss().hp_max = 100000;
  challenger().lives = 9;
  SpellSlot& entry = run_card(80);
  step_to_age(entry, 2);
  // Each count of the wave lays its own board, the fifth one last.
  const int scripted_cards[5] = {10, 25, 4, 75, 85};
  for (int wave = 1; wave <= 5; ++wave) {
    SCOPED_TRACE(wave);
    EXPECT_EQ(challenger().scripted_count, scripted_cards[wave - 1]);
    play_out_wave(challenger());
    for (int c = 0; c < 5; ++c)
      for (int r = 0; r < 12; ++r) challenger().field[c][r].suit = 0;
    ASSERT_TRUE(update_spell_effect(entry));
    // Each cleared wave takes one off stacks, down to 0 after the fifth.
    EXPECT_EQ(entry.stacks, 5 - wave);
    if (wave < 5) {
      ASSERT_TRUE(update_spell_effect(entry));  // lays the next board
    }
  }
  EXPECT_EQ(boss().hp, 0);
  EXPECT_EQ(challenger().lives, 9);
  // The update after the fifth wave sets frames_left to 0; the one after that returns false, which
  // lifts no_hp_defeat and clears scripted_board.
  ASSERT_TRUE(update_spell_effect(entry));
  EXPECT_EQ(entry.frames_left, 0);
  EXPECT_TRUE(boss().no_hp_defeat);
  EXPECT_FALSE(update_spell_effect(entry));  // the expiry
  EXPECT_FALSE(boss().no_hp_defeat);
  EXPECT_FALSE(challenger().scripted_board);
}

// A wave left with cards costs the challenger a life and the waves go on: the
// life loss spares the running card, whatever else it ends, and nothing of it
// reaches the boss.
TEST_F(BossCardTest, AFailedWaveCostsALifeAndTheNextWaveStillComes) {
  struct Case {
    int kind;
    bool challenger_boss_rule;
    int wave2_scripted;  // wave 2's scripted cards
    int wave2_first_suit, wave2_first_column, joker;
    int wave2_field;     // cards wave 2 lays on the field
    int boss_time;       // after the failed wave: the life loss's 7200, or kind 80's 0
  };
  const Case cases[] = {
      {76, true, 10, 5, 4, 10, 40, 7200},
      {76, false, 10, 5, 4, 10, 40, 7200},
      {80, true, 25, 5, 1, 12, 0, 0},
      {80, false, 25, 5, 1, 12, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.challenger_boss_rule ? ", both" : ", boss only")
                                    << " under the boss rule");
    reset_player_for_match(challenger());
    reset_player_for_match(boss());
    challenger().boss_rule = c.challenger_boss_rule;
    boss().boss_rule = true;
    // Stage and difficulty are set in each case, because reset_player_for_match does not touch the
    // game fields.
    game->stage = 3;
    game->difficulty = 4;
    // The boss as its card phase left it.
    boss().lives = 3;
    boss().hp_max = 100000;
    boss().boss_card_active = true;
    boss().boss_card_timer = 60000;
    boss().boss_card_bonus_rate = 30;
    boss().time = 1234;
    challenger().lives = 1;
    challenger().score = 12345;
    challenger().effect_count = 0;
    // Around the card: a spell the challenger runs on itself, and a quick spell.
    SpellSlot& before = run_card(17);
    before.frames_left = 900;
    run_card(c.kind);
    SpellSlot& quick = run_card(82);
    quick.frames_left = 200;
    quick.age = 10;
    // Three steps take the card from age -1 to age 2, where it lays its first board.
    for (int k = 0; k < 3; ++k) step_spell_effects(challenger());  // the first board is laid
    ASSERT_TRUE(challenger().scripted_board);

    play_out_wave(challenger());
    // Six cards left in column 2 make the wave fail.
    fill_column(challenger(), 2, 6);  // cards left in rows 0..5
    step_spell_effects(challenger());
    // The challenger's last life is lost, but no defeat is pending and the field is cleared.
    EXPECT_EQ(challenger().lives, 0);
    EXPECT_FALSE(challenger().defeat_pending);
    EXPECT_EQ(field_cards(challenger()), 0);
    // The card runs on, counting the next wave; only the boss rule keeps the
    // other spell.
    const std::vector<int> kinds_left =
        c.challenger_boss_rule ? std::vector<int>{17, c.kind} : std::vector<int>{c.kind};
    ASSERT_EQ(challenger().effect_count, static_cast<int>(kinds_left.size()));
    for (size_t i = 0; i < kinds_left.size(); ++i) EXPECT_EQ(challenger().effect_list[i].kind, kinds_left[i]);
    const SpellSlot& card = challenger().effect_list[kinds_left.size() - 1];
    EXPECT_EQ(card.stacks, 4);
    EXPECT_EQ(card.age, 1);
    EXPECT_EQ(card.frames_left, 59999);
    EXPECT_EQ(boss().hp, 80000);
    // The life loss sets the boss's time to 7200 for kind 76; kind 80 holds it at 0.
    EXPECT_EQ(boss().time, c.boss_time);
    EXPECT_TRUE(boss().no_hp_defeat);

    // Nothing of it costs the boss a life or pays a card bonus.
    EXPECT_FALSE(check_player_defeat(boss()));
    EXPECT_EQ(boss().lives, 3);
    EXPECT_EQ(boss().hp, 80000);
    EXPECT_EQ(challenger().score, 12345);
    EXPECT_EQ(ring_count(kEffectBonusBanner), 0);

    step_spell_effects(challenger());  // the second board
    EXPECT_TRUE(challenger().scripted_board);
    EXPECT_EQ(challenger().scripted_count, c.wave2_scripted);
    expect_scripted(challenger().scripted[0], c.wave2_first_suit, 15, c.joker, c.wave2_first_column);
    // Kind 76's second board lays 40 field cards; kind 80's scripts 25 cards and lays none.
    EXPECT_EQ(field_cards(challenger()), c.wave2_field);
    EXPECT_EQ(challenger().queue[1].suit, c.wave2_first_suit);
    EXPECT_EQ(boss().hp, 80000);
  }
}

// ---- The endurance card -----------------------------------------------------------

TEST_F(BossCardTest, EnduranceThrowsThirtyUnitsAndHoldsTheBoss) {
  fill_column(challenger(), 0, 5);
  challenger().chain = 4;
  challenger().chain_stock = 7;
  challenger().pending_rows = 3;
  boss().hp = 300;
  boss().time = 20000;
  SpellSlot& entry = run_card(81);
  ASSERT_TRUE(update_spell_effect(entry));  // age 0
  // At age 0 the boss's time only counts down by one, from 20000 to 19999.
  EXPECT_EQ(boss().time, 19999);
  ASSERT_TRUE(update_spell_effect(entry));  // age 1
  // At age 1 the time drops to 1199, the challenger's board, chain and pending rows are cleared,
  // rise_delay is set, 30 sparks go to side 1, and boss hp is set to 1000.
  EXPECT_EQ(boss().time, 1199);
  EXPECT_EQ(field_cards(challenger()), 0);
  EXPECT_EQ(challenger().pending_rows, 0);
  EXPECT_EQ(challenger().chain, 0);
  EXPECT_EQ(challenger().chain_stock, 0);
  EXPECT_EQ(challenger().rise_delay, 5999);
  EXPECT_EQ(ring_count(kEffectAttackSpark), 30);
  // The loop walks ring indices from effect_oldest up to effect_write.
  for (int i = game->effect_oldest; i < game->effect_write; ++i)
    if (game->effects[i].kind == kEffectAttackSpark) {
      EXPECT_EQ(game->effects[i].side, 1);
    }
  EXPECT_EQ(boss().hp, 1000);
  EXPECT_TRUE(boss().no_hp_defeat);
  EXPECT_EQ(entry.frames_left, 59999);
}

TEST_F(BossCardTest, EnduranceWaitsForAgeSixHundredAndPaysTheTimeBonus) {
  challenger().stage_time_budget = 100;
  SpellSlot& entry = run_card(81);
  step_to_age(entry, 599);
  EXPECT_LT(entry.age, 6000);
  ASSERT_TRUE(update_spell_effect(entry));  // age 600, nothing pending
  // With nothing pending, age 600 pays (9000 - 600) × 4 = 33600 and jumps the age to 6000.
  EXPECT_EQ(challenger().stage_time_budget, 100 + 33600);
  EXPECT_EQ(entry.age, 6000);
  EXPECT_TRUE(boss().no_hp_defeat);

  boss().hp = 500;
  boss().time = 300;
  // At age 6001 phase two begins: defeat by hit points is allowed again, the time of 300 rises to
  // 7202, and hp goes from 500 to 520.
  ASSERT_TRUE(update_spell_effect(entry));  // age 6001: phase two heals 20
  EXPECT_FALSE(boss().no_hp_defeat);
  EXPECT_EQ(boss().time, 7202);
  EXPECT_EQ(boss().hp, 520);
}

// Phase two begins at age 6000 however it is reached; below one minute the
// boss's time count is lifted to 7202, from one minute on it is left alone.
TEST_F(BossCardTest, EndurancePhaseTwoFromAge6000LiftsATimeBelowOneMinute) {
  struct Case {
    int time, time_after;
  };
  // 7199 and 0 are raised to 7202; 7200 is left alone.
  for (const Case& c : {Case{7199, 7202}, Case{7200, 7200}, Case{0, 7202}}) {
    SCOPED_TRACE(c.time);
    SpellSlot& entry = run_card(81);
    // Age 6000 is reached directly here, without the age-600 jump, and no time bonus is paid.
    entry.age = 5999;  // the step makes it 6000
    boss().no_hp_defeat = true;
    boss().hp = 300;
    boss().time = c.time;
    const int budget = challenger().stage_time_budget;
    challenger().pending_rows = 0;
    ASSERT_TRUE(update_spell_effect(entry));
    EXPECT_EQ(entry.age, 6000);
    EXPECT_FALSE(boss().no_hp_defeat);
    EXPECT_EQ(boss().time, c.time_after);
    EXPECT_EQ(boss().hp, 300);  // no heal at 6000: 6000 % 60 is 0
    EXPECT_EQ(challenger().stage_time_budget, budget);
    challenger().effect_count = 0;
  }
}

TEST_F(BossCardTest, EnduranceWaitsWhileRowsArePending) {
  SpellSlot& entry = run_card(81);
  step_to_age(entry, 1);
  challenger().pending_rows = 2;
  // While rows are pending the age runs on normally, reaching 900.
  step_to_age(entry, 900);
  EXPECT_EQ(entry.age, 900);
  challenger().pending_rows = 0;
  const int budget = challenger().stage_time_budget;
  ASSERT_TRUE(update_spell_effect(entry));
  // The payment at age 901 is (9000 - 901) × 4 = 32396.
  EXPECT_EQ(challenger().stage_time_budget, budget + (9000 - 901) * 4);
}

TEST_F(BossCardTest, EnduranceHealsLessAsItGoesAndShootsMoreWhenLow) {
  SpellSlot& entry = run_card(81);
  // At age 11941 the heal is 1, taking hp from 900 to 901; at 12001 it is 10.
  entry.age = 11940;  // the step makes it 11941: k = 39
  boss().hp = 900;
  boss().time = 20000;
  ASSERT_TRUE(update_spell_effect(entry));
  EXPECT_EQ(boss().hp, 901);
  entry.age = 12000;  // 12001: k = 40, the heal stays at 10
  ASSERT_TRUE(update_spell_effect(entry));
  EXPECT_EQ(boss().hp, 911);
  boss().hp = 995;
  entry.age = 12060;
  ASSERT_TRUE(update_spell_effect(entry));
  // The heal stops at 1000: 995 plus 10 becomes 1000.
  EXPECT_EQ(boss().hp, 1000);
  EXPECT_EQ(ring_count(kEffectAttackSpark), 0);

  // At 250 or less: a shot every 60 frames; up to 500 every 180; up to 750 every 360.
  struct Case {
    int hp, age, shots;
  };
  // The heal of 10 comes first: 240 becomes 250, the top of the lowest band.
  for (const Case& c : {Case{200, 12120, 1}, Case{400, 12120, 0}, Case{400, 12420, 1}, Case{600, 12420, 0},
                        Case{600, 12600, 1}, Case{800, 12600, 0}, Case{240, 12120, 1}, Case{241, 12120, 0},
                        Case{490, 12420, 1}, Case{491, 12420, 0}, Case{740, 12600, 1}, Case{741, 12600, 0}}) {
    // Packs hp and age into one trace number.
    SCOPED_TRACE(c.hp * 100000 + c.age);
    // Empties the ring so that each case counts only its own sparks.
    game->effect_write = game->effect_oldest = 0;
    boss().hp = c.hp;
    entry.age = c.age;  // the step makes it age + 1
    ASSERT_TRUE(update_spell_effect(entry));
    EXPECT_EQ(ring_count(kEffectAttackSpark), c.shots);
  }
  // Between the beats nothing happens.
  game->effect_write = game->effect_oldest = 0;
  boss().hp = 100;
  // At age 12131 neither the heal nor a shot happens, so hp stays at 100.
  entry.age = 12130;
  ASSERT_TRUE(update_spell_effect(entry));
  EXPECT_EQ(boss().hp, 100);
  EXPECT_EQ(ring_count(kEffectAttackSpark), 0);
}

TEST_F(BossCardTest, OnlyTheBossBoardKindsBelongToTheGroup) {
  SpellSlot& entry = run_card(75);
  const SpellSlot before = entry;
  // Kind 75 is outside the group: the step returns false and leaves frames_left untouched.
  EXPECT_FALSE(step_boss_board_spell(entry));
  EXPECT_EQ(entry.frames_left, before.frames_left);
  for (int kind : {76, 80, 81}) {
    entry.kind = kind;
    entry.age = 0;
    EXPECT_TRUE(step_boss_board_spell(entry));
  }
}

}  // namespace
