/*
 * Tests how update_spell_effect steps one SpellSlot entry frame by frame and how
 * step_spell_effects walks a player's effect list, removing finished entries and running each
 * kind's expiry action on the owner or the opponent. Each test adds entries with add_entry on the
 * fixture players p0 and p1, sets the flags an expiry should change, steps, then reads the players
 * and the shared game effect ring. Other tests cover forced and bulk expiry and quick-spell
 * removal in both editions. They also cover spawning a card from a queue, the garbage roll, the
 * last-falling-card check and the match reset of every effect flag.
 */
#include <gtest/gtest.h>

#include "battle/card.h"
#include "battle/match_reset.h"
#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_slot.h"
#include "battle/visual_effect.h"
#include "test_spell_support.h"

namespace {

using spell_test::BaseSpellFixture;
using spell_test::SpellFixture;
using spell_test::add_entry;

// Adds one accessor to SpellFixture so tests can reach a field cell by column and row.
class SpellEffectTest : public SpellFixture {
 protected:
  // Returns a reference, so a test's writes land in the player's own field; the array is indexed
  // column first.
  Card& field_card(Player& player, int32_t column, int32_t row) { return player.field[column][row]; }
};

// An entry of duration D starts at age -1 with frames_left D, and each live step adds one to age
// and takes one from frames_left. With D = 6, steps 1 to 5 leave age 0..4 and frames_left 5..1,
// and step 6 returns false and runs the expiry.
TEST_F(SpellEffectTest, DurationDRunsDMinusOneStepsAndExpiresOnStepD) {
  constexpr int32_t kD = 6;
  SpellSlot& e = add_entry(p0(), 17, kD);  // its expiry clears queue_hidden
  // Set after add_entry so only the expiry can clear it; the loop checks that it survives every
  // earlier step.
  p0().queue_hidden = true;
  for (int32_t step = 1; step < kD; ++step) {
    EXPECT_TRUE(update_spell_effect(e)) << step;
    EXPECT_EQ(e.age, step - 1);
    EXPECT_EQ(e.frames_left, kD - step);
    EXPECT_TRUE(p0().queue_hidden);
  }
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_FALSE(p0().queue_hidden);
}

// The cap is applied after the decrement: 70000 steps to 69999 and is cut to 59999, 60000 steps to
// 59999 exactly, and 60001 steps to 60000 and is cut again.
TEST_F(SpellEffectTest, LongTimersAreHeldAt59999) {
  SpellSlot& e = add_entry(p0(), 0, 70000);
  EXPECT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.frames_left, 59999);
  e.frames_left = 60000;
  EXPECT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.frames_left, 59999);
  e.frames_left = 60001;  // 60000 after the step: held too
  EXPECT_TRUE(update_spell_effect(e));
  EXPECT_EQ(e.frames_left, 59999);
}

// The first entry has one frame, so the first walk ends it. Removal moves the other two down one
// place and the walk goes on at the next index. The entry that moved into index 0 is passed over,
// while the one now at index 1 is stepped.
TEST_F(SpellEffectTest, WalkRemovesFinishedEntriesAndSkipsTheOneMovingUp) {
  add_entry(p0(), 8, 1);
  add_entry(p0(), 10, 10);
  add_entry(p0(), 15, 10);
  // Kind 8's expiry is expected to clear this flag.
  p0().chain_attack_bonus = true;
  step_spell_effects(p0());

  ASSERT_EQ(p0().effect_count, 2);
  EXPECT_FALSE(p0().chain_attack_bonus);
  EXPECT_EQ(p0().effect_list[0].kind, 10);
  EXPECT_EQ(p0().effect_list[0].frames_left, 10);  // moved into the freed place: not stepped
  EXPECT_EQ(p0().effect_list[0].age, -1);
  EXPECT_EQ(p0().effect_list[1].kind, 15);
  EXPECT_EQ(p0().effect_list[1].frames_left, 9);
  EXPECT_EQ(p0().effect_list[1].age, 0);
  // The entry moved down from index 2 still points at its player.
  EXPECT_EQ(p0().effect_list[1].owner, &p0());

  // Nothing expires now, so both entries step: 10 to 9 and 9 to 8.
  step_spell_effects(p0());
  EXPECT_EQ(p0().effect_list[0].frames_left, 9);
  EXPECT_EQ(p0().effect_list[1].frames_left, 8);
}

// As the checks show, kind 38's expiry clears chain_kept, kind 25's clears chain_frozen and kind
// 15's clears fast_fall_all.
TEST_F(SpellEffectTest, ForcedExpiryRunsTheActionOnceAndTheEntryGoes) {
  add_entry(p0(), 25, 400);
  add_entry(p0(), 38, 400);
  add_entry(p0(), 15, 400);
  p0().chain_frozen = p0().chain_kept = p0().fast_fall_all = true;

  // A timer already at 0 makes the next walk end the entry as though its duration had run out; the
  // other two only step.
  p0().effect_list[1].frames_left = 0;
  step_spell_effects(p0());
  EXPECT_FALSE(p0().chain_kept);
  EXPECT_TRUE(p0().chain_frozen);
  ASSERT_EQ(p0().effect_count, 2);
  EXPECT_EQ(p0().effect_list[1].kind, 15);

  // Ends every remaining entry with its expiry action, then leaves the list empty with slot 0
  // reset to kind 0 but still owned by p0.
  expire_all_spell_effects(p0());
  EXPECT_EQ(p0().effect_count, 0);
  EXPECT_FALSE(p0().chain_frozen);
  EXPECT_FALSE(p0().fast_fall_all);
  EXPECT_EQ(p0().effect_list[0].kind, 0);
  EXPECT_EQ(p0().effect_list[0].owner, &p0());
}

// In the full edition only kind 82 counts as quick: both such entries go, and the others close up
// in order with their timers unstepped.
TEST_F(SpellEffectTest, LifeLossUnderTheBossRuleEndsOnlyQuickSpells) {
  add_entry(p0(), 82, 200);
  add_entry(p0(), 25, 400);
  add_entry(p0(), 82, 200);
  add_entry(p0(), 38, 400);
  expire_quick_spell_effects(p0());
  ASSERT_EQ(p0().effect_count, 2);
  EXPECT_EQ(p0().effect_list[0].kind, 25);
  EXPECT_EQ(p0().effect_list[1].kind, 38);
  EXPECT_EQ(p0().effect_list[0].frames_left, 400);
}

// Reruns the quick-spell check on the base edition's fixture, where the quick kind differs.
class BaseSpellEffectTest : public BaseSpellFixture {};

// The base edition's quick spell is kind 50; its kind 82 does not exist and
// counts as no quick spell.
TEST_F(BaseSpellEffectTest, LifeLossUnderTheBossRuleEndsTheBaseQuickSpellKind50) {
  add_entry(p0(), 50, 200);
  add_entry(p0(), 25, 400);
  add_entry(p0(), 82, 200);
  expire_quick_spell_effects(p0());
  ASSERT_EQ(p0().effect_count, 2);
  EXPECT_EQ(p0().effect_list[0].kind, 25);
  EXPECT_EQ(p0().effect_list[1].kind, 82);
  // The kind 82 entry is untouched, its timer still at 200.
  EXPECT_EQ(p0().effect_list[1].frames_left, 200);
}

// The checks show kind 18 clearing p1's double_attack and kind 62 clearing attack_from_rows on
// both players. Kind 61 clears spawn_from_opponent_queue on both, and kind 59 clears p1's
// gauge_drain and own_spell_running. All four entries have one frame.
TEST_F(SpellEffectTest, FlagExpiriesOnOwnerAndOpponent) {
  add_entry(p0(), 18, 1);
  add_entry(p0(), 61, 1);
  add_entry(p0(), 62, 1);
  add_entry(p0(), 59, 1);
  p1().double_attack = true;
  p0().spawn_from_opponent_queue = p1().spawn_from_opponent_queue = true;
  p0().attack_from_rows = p1().attack_from_rows = true;
  p1().gauge_drain = true;
  p1().own_spell_running = true;
  step_spell_effects(p0());
  // Removal shifts every entry, so only every other one was reached.
  EXPECT_FALSE(p1().double_attack);
  EXPECT_TRUE(p0().spawn_from_opponent_queue);
  EXPECT_FALSE(p0().attack_from_rows);
  EXPECT_FALSE(p1().attack_from_rows);
  // Kinds 61 and 59 now sit at indices 0 and 1, unstepped; this walk ends 61 and passes over 59 as
  // it moves down.
  step_spell_effects(p0());
  EXPECT_FALSE(p0().spawn_from_opponent_queue);
  EXPECT_FALSE(p1().spawn_from_opponent_queue);
  EXPECT_TRUE(p1().gauge_drain);
  ASSERT_EQ(p0().effect_count, 1);
  // Kind 59, the last entry, ends now.
  step_spell_effects(p0());
  EXPECT_FALSE(p1().gauge_drain);
  EXPECT_FALSE(p1().own_spell_running);
  EXPECT_EQ(p0().effect_count, 0);
}

// The flags an expiry puts back, from a state in which every one of them is
// the other way round.
struct SpawningExpiry {
  int32_t kind;
  // The owner p1's flags after the expiry; they start with spawning off and these other five on,
  // so a false in the other five means the expiry cleared that flag.
  bool spawning, fast_fall, auto_drop, held, scripted, vanishing;
  // True when the expiry cleared own_spell_running or no_hp_defeat on the opponent p0.
  bool last_spell_off, boss_defeatable;
};

// One row per expiring kind. For example, kind 75 leaves spawning off and clears vanishing_spawns
// and p0's own_spell_running. Kind 15 clears fast_fall_all but keeps spawning off and
// own_spell_running set.
constexpr SpawningExpiry kSpawningExpiries[] = {
    {4, true, true, true, true, true, true, true, false},
    {29, true, false, false, true, true, true, true, false},
    {44, true, true, true, true, true, true, true, false},
    {65, true, true, true, true, true, true, true, false},
    {66, false, false, false, true, true, true, true, false},
    {73, true, true, true, true, true, true, true, false},
    {75, false, true, true, true, true, false, true, false},
    {76, true, true, true, true, false, true, true, true},
    {78, true, false, false, false, true, true, true, false},
    {80, false, true, true, true, false, true, true, true},
    {81, false, true, true, true, true, true, true, true},
    {15, false, false, true, true, true, true, false, false},
    {19, false, true, false, true, true, true, true, false},
    {57, false, true, true, false, true, true, false, false},
};

// Each pass resets both players to the start state and adds a one-frame entry, so a single update
// expires it and the flags show only that kind's expiry.
TEST_F(SpellEffectTest, ExpiriesGiveBackSpawningAndDropTheirFlags) {
  for (const SpawningExpiry& x : kSpawningExpiries) {
    SCOPED_TRACE(x.kind);
    Player& owner = p1();
    // Emptying the list puts each row's entry alone in slot 0.
    owner.effect_count = 0;
    owner.spawning_enabled = false;
    owner.fast_fall_all = owner.auto_drop = owner.falling_held = true;
    owner.scripted_board = owner.vanishing_spawns = true;
    p0().own_spell_running = true;
    p0().no_hp_defeat = true;
    SpellSlot& e = add_entry(owner, x.kind, 1);
    EXPECT_FALSE(update_spell_effect(e));
    EXPECT_EQ(owner.spawning_enabled, x.spawning);
    EXPECT_EQ(owner.fast_fall_all, x.fast_fall);
    EXPECT_EQ(owner.auto_drop, x.auto_drop);
    EXPECT_EQ(owner.falling_held, x.held);
    EXPECT_EQ(owner.scripted_board, x.scripted);
    EXPECT_EQ(owner.vanishing_spawns, x.vanishing);
    EXPECT_EQ(p0().own_spell_running, !x.last_spell_off);
    EXPECT_EQ(p0().no_hp_defeat, !x.boss_defeatable);
  }
}

// Kind 22's expiry copies each field card's true suit and number into its shown faces, so an empty
// cell shows suit 0. Kind 35's expiry restores shown_number from number on the field, in the queue
// and on falling cards.
TEST_F(SpellEffectTest, DisguiseEndsRestoreTheFaces) {
  Card& a = field_card(p0(), 1, 0);
  a.suit = 2;
  a.number = 7;
  a.shown_suit = 10;
  a.shown_number = 15;
  Card& empty = field_card(p0(), 4, 11);
  empty.shown_suit = 10;
  empty.shown_number = 15;
  SpellSlot& e = add_entry(p0(), 22, 1);
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_EQ(a.shown_suit, 2);
  EXPECT_EQ(a.shown_number, 7);
  EXPECT_EQ(empty.shown_suit, 0);

  // Hide the numbers again in all three places before the second expiry.
  a.shown_number = 16;
  p0().queue[3].number = 9;
  p0().queue[3].shown_number = 16;
  p0().falling_count = 1;
  p0().falling[0].number = 4;
  p0().falling[0].shown_number = 16;
  SpellSlot& hidden = add_entry(p0(), 35, 1);
  EXPECT_FALSE(update_spell_effect(hidden));
  EXPECT_EQ(a.shown_number, 7);
  EXPECT_EQ(p0().queue[3].shown_number, 9);
  EXPECT_EQ(p0().falling[0].shown_number, 4);
}

// Kind 27 ending on p1 empties only the cells holding frozen garbage and writes one card burst for
// each, on p1's side with age 0.
TEST_F(SpellEffectTest, FreezeEndShattersFrozenGarbageWithBursts) {
  Card& frozen = field_card(p1(), 2, 3);
  make_frozen_garbage(frozen);
  frozen.column = 2;
  frozen.row = 3;
  Card& other = field_card(p1(), 0, 0);
  make_garbage_card(other, 1);
  // Garbage turned into a card by another spell keeps its picture but is no
  // garbage any more.
  Card& converted = field_card(p1(), 4, 0);
  converted.suit = converted.shown_suit = 4;
  converted.number = converted.shown_number = 9;
  converted.variant = 8;
  // The ring's write index rises with every effect written, so a rise of one means one burst.
  const int32_t write_before = game->effect_write;
  SpellSlot& e = add_entry(p1(), 27, 1);
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_EQ(frozen.suit, 0);
  EXPECT_EQ(frozen.number, 0);
  EXPECT_EQ(other.suit, kSuitGarbage);
  EXPECT_EQ(converted.suit, 4);
  ASSERT_EQ(game->effect_write, write_before + 1);
  const VisualEffect& burst = game->effects[write_before];
  EXPECT_EQ(burst.kind, kEffectCardBurst);
  EXPECT_EQ(burst.side, 1);
  EXPECT_EQ(burst.age, 0);
}

TEST_F(SpellEffectTest, DuelEndTurnsBothGaugesIntoSparks) {
  // The owner (p0) is the duel's victim, the opponent (p1) its caster. The
  // caster's level goes out first, as sparks for the caster's side; the owner
  // gets one spark more only while the caster's level is strictly lower.
  struct Case {
    int32_t owner_level, caster_level, owner_time, caster_sparks, owner_sparks;
  };
  // Spark counts are levels times the owner's time factor, which these rows fit as time / 7200 +
  // 1: 7199 gives 1, 7200 and 14399 give 2, and 21600 gives 4. With owner 9 and caster 8 that
  // makes 8 * 4 and (9 + 1) * 4.
  constexpr Case kCases[] = {
      {2, 3, 7200, 3 * 2, 2 * 2},        // factor 2 from one minute on
      {3, 3, 7199, 3, 3},                // a tie: no extra spark
      {4, 3, 7199, 3, 4 + 1},            // the caster lower: one more
      {1, 0, 0, 0, 1 + 1},               //
      {0, 0, 14399, 0, 0},               //
      {9, 8, 3 * 7200, 8 * 4, 10 * 4},   //
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "owner " << c.owner_level << ", caster " << c.caster_level << ", time "
                                    << c.owner_time);
    // Emptied so each case's entry is alone in slot 0.
    p0().effect_count = 0;
    p0().time = c.owner_time;
    p0().gauge_level = c.owner_level;
    p0().gauge_points = 900;
    p1().gauge_level = c.caster_level;
    p1().gauge_points = 1234;
    // Set so the test can see the caster's charge level and the charges of slots 0 to 3 zeroed.
    p1().charge_level = 2;
    p1().spell_slots[1].charge = 40;
    p1().spell_slots[3].charge = 5;
    const int32_t write_before = game->effect_write;
    const uint64_t draws_before = RandomDrawCount();
    SpellSlot& e = add_entry(p0(), 40, 1);
    EXPECT_FALSE(update_spell_effect(e));
    const int32_t sparks = c.caster_sparks + c.owner_sparks;
    ASSERT_EQ(game->effect_write, write_before + sparks);
    // Each spark takes one random draw.
    EXPECT_EQ(RandomDrawCount() - draws_before, static_cast<uint64_t>(sparks));
    for (int32_t k = 0; k < sparks; ++k) {
      const VisualEffect& spark = game->effects[write_before + k];
      EXPECT_EQ(spark.kind, kEffectAttackSpark) << k;
      // The caster's sparks are written first, then the owner's.
      EXPECT_EQ(spark.side, k < c.caster_sparks ? 1 : 0) << k;
    }
    EXPECT_EQ(p1().gauge_level, 0);
    EXPECT_EQ(p1().gauge_points, 0);
    EXPECT_EQ(p1().charge_level, 0);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(p1().spell_slots[i].charge, 0) << "slot " << i;
    // The owner's gauge is left as it was.
    EXPECT_EQ(p0().gauge_level, c.owner_level);
    EXPECT_EQ(p0().gauge_points, 900);
  }
}

// Kind 13 ending on p0 writes one spark stream on the opponent's side; with p1 at time 15000 and
// rows_cleared 7, its x is 14.
TEST_F(SpellEffectTest, StoredAttackEndStartsTheSparkStream) {
  p1().time = 15000;
  p1().rows_cleared = 7;
  const int32_t write_before = game->effect_write;
  SpellSlot& e = add_entry(p0(), 13, 1);
  EXPECT_FALSE(update_spell_effect(e));
  ASSERT_EQ(game->effect_write, write_before + 1);
  EXPECT_EQ(game->effects[write_before].kind, kEffectSparkStream);
  EXPECT_EQ(game->effects[write_before].side, 1);
  EXPECT_EQ(game->effects[write_before].x, 14);
}

// Kind 12's expiry halts sound 20 once.
TEST_F(SpellEffectTest, BeamEndStopsItsSound) {
  SpellSlot& e = add_entry(p0(), 12, 1);
  EXPECT_FALSE(update_spell_effect(e));
  EXPECT_EQ(sounds_halted(20), 1);
}

// Kind 48's expiry clears the stun of both players. Kind 39's removes the blocker but not the doll
// cell, whose suit stays kSuitMarked. Kind 32's then empties that cell and sets falling2_count to
// 0.
TEST_F(SpellEffectTest, DigAndBlockerAndDollEnds) {
  p0().stun_frames = p1().stun_frames = 250;
  EXPECT_FALSE(update_spell_effect(add_entry(p0(), 48, 1)));
  EXPECT_EQ(p0().stun_frames, 0);
  EXPECT_EQ(p1().stun_frames, 0);

  make_blocker(field_card(p0(), 3, 0));
  make_doll(field_card(p0(), 1, 5));
  p0().falling2_count = 2;
  EXPECT_FALSE(update_spell_effect(add_entry(p0(), 39, 1)));
  EXPECT_EQ(field_card(p0(), 3, 0).suit, 0);
  EXPECT_EQ(field_card(p0(), 1, 5).suit, kSuitMarked);
  EXPECT_FALSE(update_spell_effect(add_entry(p0(), 32, 1)));
  EXPECT_EQ(field_card(p0(), 1, 5).suit, 0);
  EXPECT_EQ(p0().falling2_count, 0);
}

// freeze_look marks the falling cards and every queue entry kCardFrozen; kind 57's expiry clears
// falling_held and puts them back to kCardFalling and kCardInQueue.
TEST_F(SpellEffectTest, HeldFallingEndsThawTheLook) {
  p0().falling_count = 2;
  freeze_look(p0());
  EXPECT_EQ(p0().falling[1].state, kCardFrozen);
  EXPECT_EQ(p0().queue[11].state, kCardFrozen);
  p0().falling_held = true;
  EXPECT_FALSE(update_spell_effect(add_entry(p0(), 57, 1)));
  EXPECT_FALSE(p0().falling_held);
  EXPECT_EQ(p0().falling[1].state, kCardFalling);
  EXPECT_EQ(p0().queue[0].state, kCardInQueue);
  EXPECT_EQ(p0().queue[11].state, kCardInQueue);
}

// spawn_effect_card takes the queue head at queue[1] and places it at the given column and row as
// a falling card, with fall_timer and fall_period from the owner. It then moves the queue up. With
// the first call's options the card is controlled and one garbage roll is taken.
TEST_F(SpellEffectTest, SpawnTakesTheQueueHeadAndRollsForGarbage) {
  Player& owner = p0();
  owner.fall_period = 33;
  owner.garbage_chance = 1001;  // every roll below it
  owner.queue[1].suit = owner.queue[1].shown_suit = 3;
  owner.queue[1].number = owner.queue[1].shown_number = 12;
  owner.queue[2].suit = owner.queue[2].shown_suit = 1;
  const uint64_t draws_before = RandomDrawCount();

  ASSERT_TRUE(spawn_effect_card(owner, {4, 11, true, true, false}));
  ASSERT_EQ(owner.falling_count, 1);
  const Card& card = owner.falling[0];
  EXPECT_EQ(card.suit, 3);
  EXPECT_EQ(card.number, 12);
  EXPECT_EQ(card.column, 4);
  EXPECT_EQ(card.row, 11);
  EXPECT_EQ(card.state, kCardFalling);
  EXPECT_EQ(card.fall_offset, 42);
  EXPECT_EQ(card.fall_timer, 33);
  EXPECT_EQ(card.fall_period, 33);
  EXPECT_TRUE(card.controlled);
  EXPECT_EQ(RandomDrawCount() - draws_before, 1u);
  // The chance shrinks by a twentieth, rounded down, plus one: 1001 - 50 - 1 = 950.
  EXPECT_EQ(owner.garbage_chance, 1001 - 50 - 1);
  EXPECT_EQ(owner.queue[1].suit, 1);  // the queue moved up
  // The roll came before the refill, which took the garbage card at once.
  EXPECT_EQ(owner.pending_garbage_cards, 0);
  EXPECT_EQ(owner.queue[11].suit, kSuitGarbage);

  // From the opponent's queue while the owner takes from it; not controlled
  // with a card already falling.
  owner.spawn_from_opponent_queue = true;
  // p1's queue head, which the second spawn should take.
  p1().queue[1].suit = 4;
  p1().queue[1].number = 2;
  ASSERT_TRUE(spawn_effect_card(owner, {0, 9, true, false, false}));
  EXPECT_EQ(owner.falling[1].suit, 4);
  EXPECT_EQ(owner.falling[1].row, 9);
  EXPECT_FALSE(owner.falling[1].controlled);
  // The second spawn's options take no roll.
  EXPECT_EQ(RandomDrawCount() - draws_before, 1u);
  // The last option takes from the owner's own queue despite spawn_from_opponent_queue; its head
  // is now suit 1, moved up from queue[2] by the first spawn.
  ASSERT_TRUE(spawn_effect_card(owner, {0, 11, false, false, true}));
  EXPECT_EQ(owner.falling[2].suit, 1);
}

// At kFallingCapacity - 1 one more card fits. At kFallingCapacity the call returns false, neither
// advancing deck_pos nor drawing, even though the roll is asked for.
TEST_F(SpellEffectTest, SpawnFillsTheFallingListToItsLastPlaceAndNoFurther) {
  Player& owner = p0();
  owner.falling_count = kFallingCapacity - 1;
  const int32_t head = owner.queue[1].number;
  ASSERT_TRUE(spawn_effect_card(owner, {2, 11, false, false, false}));
  EXPECT_EQ(owner.falling_count, kFallingCapacity);
  EXPECT_EQ(owner.falling[kFallingCapacity - 1].number, head);
  const int32_t deck_pos = owner.deck_pos;
  const uint64_t draws = RandomDrawCount();
  EXPECT_FALSE(spawn_effect_card(owner, {2, 11, false, true, false}));
  EXPECT_EQ(owner.falling_count, kFallingCapacity);
  EXPECT_EQ(owner.deck_pos, deck_pos);
  EXPECT_EQ(RandomDrawCount(), draws);
}

// garbage_roll draws RandomUpTo(1000) once. Only a roll strictly below garbage_chance adds a
// pending garbage card, and the chance drops by chance / 20 + 1 whatever the roll.
TEST_F(SpellEffectTest, GarbageRollAddsACardOnlyForARollBelowTheChance) {
  constexpr uint32_t kSeed = 31;
  SeedRandom(kSeed);
  // The first draw of kSeed. Each case reseeds so garbage_roll sees this same roll: a chance equal
  // to it adds nothing, and one more adds a card.
  const int32_t roll = RandomUpTo(1000);
  struct Case {
    int32_t chance;
    int32_t pending;
  };
  // A chance of 0 still draws.
  for (const Case& c : {Case{0, 0}, Case{roll, 0}, Case{roll + 1, 1}}) {
    SCOPED_TRACE(testing::Message() << "roll " << roll << ", chance " << c.chance);
    p0().garbage_chance = c.chance;
    p0().pending_garbage_cards = 0;
    SeedRandom(kSeed);
    garbage_roll(p0());
    // SeedRandom restarts the draw count, so 1 means a single draw.
    EXPECT_EQ(RandomDrawCount(), 1u);
    EXPECT_EQ(p0().pending_garbage_cards, c.pending);
    // For a chance of 0 this ends at -1.
    EXPECT_EQ(p0().garbage_chance, c.chance - c.chance / 20 - 1);
  }
}

// Only the last falling card is tested against the row. With none falling the answer is true. With
// rows 11 and 9, index 1 at row 9 is below 10 but not below 9, so index 0 at row 11 does not
// decide it.
TEST_F(SpellEffectTest, LastFallingCardTest) {
  EXPECT_TRUE(last_falling_card_below(p0(), 0));
  p0().falling_count = 2;
  p0().falling[0].row = 11;
  p0().falling[1].row = 9;
  EXPECT_TRUE(last_falling_card_below(p0(), 10));
  EXPECT_FALSE(last_falling_card_below(p0(), 9));
}

// reset_player_for_match is expected to clear each effect flag and counter, turn spawning back on
// and empty the effect list. Slot 0 is left as kind 0 with frames_left 0 and charge_need 1, its
// owner pointer kept.
TEST_F(SpellEffectTest, MatchResetClearsEveryEffectFlag) {
  Player& p = p0();
  p.stun_frames = 40;
  p.spawning_enabled = false;
  p.fast_fall_all = p.chain_attack_bonus = p.counter_sparks = p.double_gauge_gain = true;
  p.queue_hidden = p.auto_drop = p.chain_frozen = p.chain_kept = true;
  p.spawn_from_opponent_queue = p.attack_from_rows = p.double_attack = true;
  p.overflow_margin = 5;
  p.falling_frozen = p.falling_held = p.gauge_drain = p.vanishing_spawns = true;
  p.scripted_board = p.no_hp_defeat = p.mirror_control = true;
  p.opponent_repeat_timer = 7;
  p.rows_cleared = 30;
  add_entry(p, 25, 100);

  reset_player_for_match(p);

  EXPECT_EQ(p.stun_frames, 0);
  EXPECT_TRUE(p.spawning_enabled);
  EXPECT_FALSE(p.fast_fall_all);
  EXPECT_FALSE(p.chain_attack_bonus);
  EXPECT_FALSE(p.counter_sparks);
  EXPECT_FALSE(p.double_gauge_gain);
  EXPECT_FALSE(p.queue_hidden);
  EXPECT_FALSE(p.auto_drop);
  EXPECT_FALSE(p.chain_frozen);
  EXPECT_FALSE(p.chain_kept);
  EXPECT_FALSE(p.spawn_from_opponent_queue);
  EXPECT_FALSE(p.attack_from_rows);
  EXPECT_EQ(p.overflow_margin, 0);
  EXPECT_FALSE(p.double_attack);
  EXPECT_FALSE(p.falling_frozen);
  EXPECT_FALSE(p.falling_held);
  EXPECT_FALSE(p.gauge_drain);
  EXPECT_FALSE(p.vanishing_spawns);
  EXPECT_FALSE(p.scripted_board);
  EXPECT_FALSE(p.no_hp_defeat);
  EXPECT_FALSE(p.mirror_control);
  EXPECT_EQ(p.opponent_repeat_timer, 0);
  EXPECT_EQ(p.rows_cleared, 0);
  EXPECT_EQ(p.effect_count, 0);
  EXPECT_EQ(p.effect_list[0].kind, 0);
  EXPECT_EQ(p.effect_list[0].frames_left, 0);
  EXPECT_EQ(p.effect_list[0].charge_need, 1);
  EXPECT_EQ(p.effect_list[0].owner, &p);
}

}  // namespace
