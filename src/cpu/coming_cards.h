// The cards a CPU routine still expects to place, in the order they arrive,
// and the small count tables it keeps over them and over the rows of the
// scratch field.
#pragma once

#include <cstdint>

#include "battle/card.h"
#include "battle/next_queue.h"
#include "battle/player.h"

// Count tables are indexed by a shown number or suit; values outside the
// table are not counted (and read as 0).
constexpr int32_t kCountedValues = 20;

struct ValueCounts {
  int32_t n[kCountedValues] = {};

  static constexpr bool counted(int32_t value) { return value >= 0 && value < kCountedValues; }
  void add(int32_t value, int32_t by = 1) {
    if (counted(value)) n[value] += by;
  }
  int32_t operator[](int32_t value) const { return counted(value) ? n[value] : 0; }
};

// The row planners look eight queue slots ahead, the choosers the whole queue.
constexpr int32_t kPlannerQueueSlots = 8;

// The falling list in list order, then queue slots 1..last in slot order: a
// card's index here is its arrival position.
struct ComingCards {
  Card* cards[kFallingCapacity + kQueueLast];
  int32_t count;
};

void collect_coming_cards(Player& player, int32_t last_queue_slot, ComingCards& coming);

// Every card of the falling list (when asked for), then of queue slots
// 1..11, as the row choosers count them.
template <typename Visit>
void visit_chooser_cards(const Player& player, bool with_falling, Visit visit) {
  if (with_falling)
    for (int32_t i = 0; i < player.falling_count; ++i) visit(player.falling[i]);
  for (int32_t slot = kQueueHead; slot <= kQueueLast; ++slot) visit(player.queue[slot]);
}

// Card k of the five the weighted choosers place: entry k of the falling list
// while there is one, otherwise the queue slot it will come from, whose row is
// set above the field so that no rule about a card's row applies to it.
Card& weighted_chooser_card(Player& player, int32_t k);
constexpr int32_t kWeightedChooserCards = 5;
constexpr int32_t kQueueCardRow = 14;
