/*
 * Checks the next-card queue of a player: how refill_queue_from_deck deals deck entries into slots
 * kQueueHead to kQueueLast, how advance_queue moves them toward the head and deals one more, how
 * pending garbage cards are queued without using up deck entries, how a scripted list fills the
 * queue instead, and how opening the head pushes every card one slot back. The fixture builds the
 * deck, then blanks every slot and rewinds deck_pos, so each test starts from an empty queue at
 * deck entry 0. Slot 0 sits outside the counted range and receives the card that last left the
 * head.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/deck.h"
#include "battle/next_queue.h"
#include "test_field_support.h"

namespace {

using battle_test::BattleFixture;

class QueueTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    build_deck(game);
    empty_queue();
  }
  // Resets every slot, slot 0 included, to a default Card and rewinds deck_pos, so each deal
  // starts from deck entry 0.
  void empty_queue() {
    for (int j = 0; j < kQueueSlots; ++j) p().queue[j] = Card{};
    p().deck_pos = 0;
  }
  // Compares only the fields a deal copies from the entry; state, plan fields and queue_y are set
  // by the queue itself and checked separately. The slot index is printed so a failure names its
  // slot.
  static void expect_holds(const Card& slot, const Card& entry, int j) {
    EXPECT_EQ(slot.suit, entry.suit) << "slot " << j;
    EXPECT_EQ(slot.shown_suit, entry.shown_suit) << "slot " << j;
    EXPECT_EQ(slot.number, entry.number) << "slot " << j;
    EXPECT_EQ(slot.shown_number, entry.shown_number) << "slot " << j;
    EXPECT_EQ(slot.spawn_column, entry.spawn_column) << "slot " << j;
  }
  // Counts empty slots in kQueueHead..kQueueLast by shown_suit; slot 0 is left out because it
  // holds the card that last left the head.
  int empty_slots() {
    int n = 0;
    for (int j = kQueueHead; j <= kQueueLast; ++j) n += p().queue[j].shown_suit == kSuitEmpty;
    return n;
  }
};

TEST_F(QueueTest, FirstRefillPutsDeckEntryTenAtTheHead) {
  refill_queue_from_deck(p());
  for (int j = kQueueHead; j <= kQueueLast; ++j) {
    const Card& slot = p().queue[j];
    // The deal runs from the back: deck entry 0 lands in slot kQueueLast and entry 10 in the head,
    // so slot j holds entry kQueueLast - j (slot 1 gets entry 10).
    expect_holds(slot, game.deck[kQueueLast - j], j);
    EXPECT_EQ(slot.state, kCardInQueue);
    EXPECT_EQ(slot.plan_row, kNoPlanRow);
    EXPECT_EQ(slot.plan_column, 0);
    EXPECT_EQ(slot.plan_weight, 0);
    // Heights step by 42 per slot counted from one: slot 1 sits at 84, slot 11 at 504.
    EXPECT_EQ(slot.queue_y, 42 * (j + 1));
  }
  EXPECT_EQ(p().queue[0].shown_suit, kSuitEmpty);
  // Eleven slots use eleven entries, so the next deal reads entry 11.
  EXPECT_EQ(p().deck_pos, 11);

  // One advance: the head's card moves to slot 0, every other card moves one slot toward the head,
  // and entry 11 fills the freed back slot at 42 × 12 = 504.
  advance_queue(p());
  expect_holds(p().queue[0], game.deck[10], 0);
  expect_holds(p().queue[kQueueHead], game.deck[9], 1);
  expect_holds(p().queue[kQueueLast], game.deck[11], 11);
  EXPECT_EQ(p().queue[kQueueLast].queue_y, 504);
  EXPECT_EQ(p().deck_pos, 12);
}

TEST_F(QueueTest, PendingGarbageShowsTheOpponentsJokerAndLeavesTheDeckWhereItWas) {
  opponent().character = 7;
  p().pending_garbage_cards = 2;
  refill_queue_from_deck(p());
  // Garbage is queued before any deck entry, so it takes the back slots 11 and 10 and borrows the
  // spawn column of the entry at deck_pos, here 0, without using it up.
  for (int j : {11, 10}) {
    const Card& slot = p().queue[j];
    EXPECT_EQ(slot.suit, kSuitGarbage);
    EXPECT_EQ(slot.shown_suit, kSuitGarbage);
    EXPECT_EQ(slot.number, kNumberGarbage);
    EXPECT_EQ(slot.shown_number, kNumberGarbage);
    EXPECT_EQ(slot.variant, 7);
    EXPECT_EQ(slot.spawn_column, game.deck[0].spawn_column);
    EXPECT_EQ(slot.state, kCardInQueue);
  }
  // The deck entries follow below the garbage: entry 0 in slot 9 down to entry 8 in the head, so
  // only nine entries are dealt and deck_pos stops at 9.
  for (int j = 9; j >= kQueueHead; --j) expect_holds(p().queue[j], game.deck[9 - j], j);
  EXPECT_EQ(p().pending_garbage_cards, 0);
  EXPECT_EQ(p().deck_pos, 9);
}

TEST_F(QueueTest, PendingGarbageWithoutAnOpponentShowsJokerZero) {
  // others[0] is cleared only around the refill and restored before the checks; with no opponent
  // the garbage card's variant is 0.
  Player* const kept = p().others[0];
  p().others[0] = nullptr;
  p().pending_garbage_cards = 1;
  refill_queue_from_deck(p());
  p().others[0] = kept;
  EXPECT_EQ(p().queue[kQueueLast].suit, kSuitGarbage);
  EXPECT_EQ(p().queue[kQueueLast].variant, 0);
}

TEST_F(QueueTest, EmptyEntriesAfterTheDealtCardsNeverReachTheHead) {
  refill_queue_from_deck(p());
  int most_empty = 0;
  for (int n = 0; n < 600; ++n) {
    advance_queue(p());
    // Checked on every advance: empty entries do enter the queue, as most_empty shows, but the
    // head never shows one.
    ASSERT_NE(p().queue[kQueueHead].shown_suit, kSuitEmpty) << "advance " << n;
    most_empty = std::max(most_empty, empty_slots());
  }
  // The peak of five empty slots at one time is pinned exactly, so any change in how empty entries
  // travel through the queue shows here.
  EXPECT_EQ(most_empty, 5);
  // 611 cards dealt into the queue: the 520 of a pass, then (after the twenty
  // empty entries) 91 from the start again.
  EXPECT_EQ(empty_slots(), 0);
  EXPECT_EQ(p().deck_pos, 91);
}

TEST_F(QueueTest, ScriptedRefillFillsFromTheHeadAndStopsAtTheEndOfTheList) {
  for (int k = 0; k < 3; ++k) {
    Card& e = p().scripted[k];
    e.suit = e.shown_suit = 1 + k;
    e.number = e.shown_number = 5 + k;
    e.spawn_column = k;
  }
  p().scripted_count = 3;
  p().queue[2].suit = p().queue[2].shown_suit = 4;  // already holds a card
  // The script fills from the head downward and skips occupied slots: entry 0 goes to slot 1, slot
  // 2 is kept, entries 1 and 2 go to slots 3 and 4.
  refill_queue_from_script(p());
  EXPECT_EQ(p().scripted_pos, 3);
  expect_holds(p().queue[1], p().scripted[0], 1);
  EXPECT_EQ(p().queue[2].suit, 4);
  expect_holds(p().queue[3], p().scripted[1], 3);
  expect_holds(p().queue[4], p().scripted[2], 4);
  // Slot 4's height is 42 × 5 = 210, the same spacing the deck deal uses.
  EXPECT_EQ(p().queue[4].queue_y, 210);
  // With the list spent, slot 5 onward stays empty, and deck_pos shows the deck was not touched.
  EXPECT_EQ(p().queue[5].shown_suit, kSuitEmpty);
  EXPECT_EQ(p().deck_pos, 0);
}

TEST_F(QueueTest, ALongScriptFillsTheQueueDownToSlotElevenAndKeepsTheRest) {
  for (int k = 0; k < 13; ++k) {
    Card& e = p().scripted[k];
    e.suit = e.shown_suit = 1 + k % 4;
    e.number = e.shown_number = 1 + k;
    e.spawn_column = k % 5;
  }
  p().scripted_count = 13;
  refill_queue_from_script(p());
  // Slots 1..11 take entries 0..10; entries 11 and 12 wait for the advances.
  EXPECT_EQ(p().scripted_pos, 11);
  // Entry j - 1 sits in slot j, the reverse of the deck deal's order.
  for (int j = kQueueHead; j <= kQueueLast; ++j) expect_holds(p().queue[j], p().scripted[j - 1], j);
  EXPECT_EQ(p().queue[kQueueLast].queue_y, 42 * 12);
  // The scripted advance appends the next unused entry, 11, at the back and moves scripted_pos on
  // by one.
  advance_scripted_queue(p());
  EXPECT_EQ(p().scripted_pos, 12);
  expect_holds(p().queue[kQueueLast], p().scripted[11], kQueueLast);
}

TEST_F(QueueTest, OpeningTheHeadDropsSlotEleven) {
  refill_queue_from_deck(p());
  // Opening the head empties it and pushes every card one slot back, so slot j now holds what slot
  // j - 1 held and the card that was in slot 11, entry 0, is gone.
  open_queue_head(p());
  EXPECT_EQ(p().queue[kQueueHead].shown_suit, kSuitEmpty);
  EXPECT_EQ(p().queue[kQueueHead].suit, kSuitEmpty);
  for (int j = 2; j <= kQueueLast; ++j) expect_holds(p().queue[j], game.deck[kQueueLast - (j - 1)], j);
}

}  // namespace
