/*
 * Gathers the cards still to come as pointers in arrival order, and maps a weighted chooser's
 * index to its card.
 */
#include "cpu/coming_cards.h"

#include "battle/card.h"

void collect_coming_cards(Player& player, int32_t last_queue_slot, ComingCards& coming) {
  coming.count = 0;
  const int32_t falling = player.falling_count < kFallingCapacity ? player.falling_count : kFallingCapacity;
  for (int32_t i = 0; i < falling; ++i) coming.cards[coming.count++] = &player.falling[i];
  for (int32_t slot = kQueueHead; slot <= last_queue_slot; ++slot) coming.cards[coming.count++] = &player.queue[slot];
}

Card& weighted_chooser_card(Player& player, int32_t k) {
  if (k < player.falling_count) return player.falling[k];
  // With two falling cards, k = 3 maps to queue slot kQueueHead + 1.
  Card& queued = player.queue[k - player.falling_count + kQueueHead];
  queued.row = kQueueCardRow;
  return queued;
}
