// A crowded field for timing and counting the CPU's think frames: four
// columns ten high, the fifth nine high (so row 9 has a single gap that the
// emergency routine tests by rating the row), a dozen cards falling with the
// first under control, a full queue and rising rows pending.
#pragma once

#include <cstdint>

#include "battle/card.h"
#include "battle/field.h"
#include "battle/player.h"

namespace cpu_support {

constexpr int32_t kCrowdedHeight = 10;
constexpr int32_t kCrowdedFallingCards = 12;

inline void crowd_field_for_cpu(Player& p) {
  for (int32_t c = 0; c < kFieldColumns; ++c)
    for (int32_t r = 0; r < kColumnCards; ++r) {
      Card& cell = p.field[c][r];
      construct_card(cell);
      cell.column = c;
      cell.row = r;
      if (r < kCrowdedHeight - (c == kFieldColumns - 1 ? 1 : 0)) {
        cell.suit = cell.shown_suit = (c + 2 * r) % 4 + 1;
        cell.number = cell.shown_number = (3 * c + 5 * r) % 13 + 1;
        cell.state = kCardInField;
      }
    }
  p.falling_count = kCrowdedFallingCards;
  for (int32_t i = 0; i < kCrowdedFallingCards; ++i) {
    Card& f = p.falling[i];
    construct_card(f);
    f.suit = f.shown_suit = i % 4 + 1;
    f.number = f.shown_number = (7 * i + 2) % 13 + 1;
    f.column = i % kFieldColumns;
    f.row = kTopRow;
    f.state = kCardFalling;
    f.controlled = i == 0;
  }
  for (int32_t slot = 1; slot < kQueueSlots; ++slot) {
    Card& q = p.queue[slot];
    construct_card(q);
    q.suit = q.shown_suit = slot % 4 + 1;
    q.number = q.shown_number = (5 * slot + 1) % 13 + 1;
  }
  p.pending_rows = 7;
  rebuild_occupancy_map(p);
}

// The placement slots of the row routines, with the mode word each starts its
// think frame in (the emergency variants and the height-staged strategy in
// their clearing stage).
struct RowRoutineFrame {
  int32_t slot;
  int32_t mode;
};
constexpr RowRoutineFrame kRowRoutineFrames[] = {{12, 0}, {13, 0}, {13, 1}, {14, 0}, {15, 0}, {16, 0}, {17, 0},
                                                 {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 1}, {24, 0}, {25, 0},
                                                 {26, 0}, {27, 0}, {28, 1}, {29, 0}, {31, 0}, {31, 1}, {31, 2}};

}  // namespace cpu_support
