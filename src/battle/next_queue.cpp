/*
 * Keeps each player's next queue filled and turns its head into falling cards. Refills put
 * garbage, deck cards or a boss board's scripted cards into empty slots and mark them as queued. A
 * spawn copies the head card into the falling list, launches it at the top row and rolls for
 * garbage. It then advances the queue the card came from, which may be the opponent's.
 */
#include "battle/next_queue.h"

#include "battle/card.h"
#include "battle/deck.h"
#include "battle/field.h"
#include "battle/player.h"
#include "platform/platform.h"

namespace {

// Queue cards start one slot below their place and slide up into it.
void mark_as_queued(Card& slot, int32_t j) {
  slot.state = kCardInQueue;
  slot.plan_column = 0;
  slot.plan_row = kNoPlanRow;
  slot.plan_weight = 0;
  slot.queue_y = kQueueSlotPixels * (j + 1);
}

void shift_toward_head(Player& player) {
  // Each card moves one slot toward the head, so slot 0 receives the old head and slot 11 ends up
  // constructed for the refill.
  for (int32_t k = 1; k <= kQueueLast; ++k) {
    copy_card(player.queue[k], player.queue[k - 1]);
    construct_card(player.queue[k]);
  }
  construct_card(player.queue[kQueueLast]);
}

void launch(Player& player, Card& card, int32_t column) {
  card.state = kCardFalling;
  card.column = column;
  card.row = kTopRow;
  card.fall_offset = kCellPixels;
  card.fall_period = player.fall_period;
  card.fall_timer = player.fall_period;
  card.controlled = false;
  // Only the first card launched after cursor_ready was set gets control; with vanishing spawns
  // that is the first copy, since the copies are launched before the head card.
  if (player.cursor_ready) {
    player.cursor_ready = false;
    card.controlled = true;
  }
}

// The roll is drawn whatever the chance, so replays stay in step.
void roll_for_garbage(Player& player) {
  // With chance 50, a roll of 0..49 adds a garbage card, 50 of the 1001 outcomes; the chance then
  // decays to 50-2-1 = 47.
  const int32_t roll = RandomUpTo(kGarbageRollMax);
  if (player.garbage_chance > roll) ++player.pending_garbage_cards;
  player.garbage_chance = decayed_garbage_chance(player.garbage_chance);
}

void spawn(Player& player, bool scripted) {
  if (player.falling_count > kMaxFallingForSpawn) return;
  Player& source =
      (player.spawn_from_opponent_queue && player.others[0] != nullptr) ? *player.others[0] : player;
  Card& head = source.queue[kQueueHead];
  if (scripted && head.suit == kSuitEmpty) return;

  // A damaged column must not index past the map.
  if (head.spawn_column < 0 || head.spawn_column >= kFieldColumns) head.spawn_column = 0;
  const int32_t start = head.spawn_column;
  // Searches rightward from the head's column, wrapping around. With start 3 and columns 3 and 4
  // full at the top row, the card spawns in column 0. With all five full, nothing spawns and the
  // head's column ends back at its start.
  while (player.occupied[head.spawn_column][kTopRow]) {
    head.spawn_column = (head.spawn_column + 1) % kFieldColumns;
    if (head.spawn_column == start) return;
  }

  if (player.vanishing_spawns) {
    // Every other column free at the top row gets a vanishing copy, each with its own garbage roll
    // and its own falling entry.
    for (int32_t c = 0; c < kFieldColumns; ++c) {
      if (c == head.spawn_column || player.occupied[c][kTopRow]) continue;
      Card& copy = player.falling[player.falling_count];
      copy_card(head, copy);
      copy.number = kNumberVanishing;
      copy.suit = kSuitVanishing;
      launch(player, copy, c);
      roll_for_garbage(player);
      ++player.falling_count;
    }
  }

  Card& card = player.falling[player.falling_count];
  copy_card(head, card);
  launch(player, card, head.spawn_column);
  roll_for_garbage(player);
  // The queue that advances is the one the head came from: the opponent's under
  // spawn_from_opponent_queue.
  if (scripted) {
    advance_scripted_queue(source);
  } else {
    advance_queue(source);
  }
  ++player.falling_count;
}

}  // namespace

void refill_queue_from_deck(Player& player) {
  // Going from slot 11 down, pending garbage takes the empty slots farthest from the head before
  // deck cards fill the rest.
  for (int32_t j = kQueueLast; j >= kQueueHead; --j) {
    Card& slot = player.queue[j];
    if (slot.shown_suit != kSuitEmpty) continue;
    if (player.pending_garbage_cards > 0) {
      slot.shown_suit = kSuitGarbage;
      slot.shown_number = kNumberGarbage;
      slot.number = kNumberGarbage;
      slot.suit = kSuitGarbage;
      // The garbage card shows the opponent's joker.
      slot.variant = player.others[0] != nullptr ? player.others[0]->character : 0;
      slot.spawn_column = deck_card_at_position(player).spawn_column;
      --player.pending_garbage_cards;
    } else {
      read_deck_card(player, slot);
    }
    mark_as_queued(slot, j);
  }
}

void refill_queue_from_script(Player& player) {
  for (int32_t j = kQueueHead; j <= kQueueLast; ++j) {
    // Stops once the script is used up; scripted cards fill the lowest empty slots first, in
    // script order.
    if (player.scripted_pos >= player.scripted_count || player.scripted_pos >= kScriptedCapacity) return;
    Card& slot = player.queue[j];
    if (slot.shown_suit != kSuitEmpty) continue;
    const Card& entry = player.scripted[player.scripted_pos];
    slot.shown_suit = entry.shown_suit;
    slot.shown_number = entry.shown_number;
    slot.number = entry.number;
    slot.suit = entry.suit;
    slot.spawn_column = entry.spawn_column;
    mark_as_queued(slot, j);
    ++player.scripted_pos;
  }
}

void advance_queue(Player& player) {
  shift_toward_head(player);
  refill_queue_from_deck(player);
}

void advance_scripted_queue(Player& player) {
  shift_toward_head(player);
  refill_queue_from_script(player);
}

void open_queue_head(Player& player) {
  for (int32_t k = kQueueLast; k > kQueueHead; --k) copy_card(player.queue[k - 1], player.queue[k]);
  // The head slot is reconstructed, its old card having moved to slot 2.
  construct_card(player.queue[kQueueHead]);
}

void spawn_next_card(Player& player) { spawn(player, false); }

void spawn_next_scripted_card(Player& player) { spawn(player, true); }
