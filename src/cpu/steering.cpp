#include "cpu/steering.h"

#include <algorithm>

#include "battle/card.h"
#include "battle/field.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "cpu/board_evaluators.h"
#include "cpu/cpu_controller.h"
#include "cpu/occupancy.h"
#include "cpu/scratch_field.h"

namespace {

// Plans below this row count; kNoPlanRow (20) is above it.
constexpr int32_t kPlannedRowLimit = 12;
// The middle column, where a card must not block the spawn of the next.
constexpr int32_t kMiddleColumn = 2;
// The spawn cursor does not release into a column whose simulated stack
// reaches one of these rows, nor onto a card still in the top row.
constexpr int32_t kNearlyFullRows[] = {9, 10};
// Queue slots 1..8 hold cards a plan may follow.
constexpr int32_t kPlannedQueueSlots = 8;
// Look-ahead limits of the two weight followers, and the queue slots they see.
constexpr int32_t kLookAheadB = 2;
constexpr int32_t kLookAheadC = 4;
constexpr int32_t kWeightedQueueSlots = 11;
// Release columns of the weight followers when the head is to be dropped,
// the outer columns first; kMiddleColumn when every one has a falling card.
constexpr int32_t kReleaseColumns[] = {0, 4, 1, 3};
// Where a card moves aside to when an earlier falling card stands in its
// column: the nearest columns first.
constexpr int32_t kAsideSteps[] = {1, -1, 2, -2};

const Card& queue_head(const Player& player) { return player.queue[kQueueHead]; }

// A controlled card standing in the middle column moves aside before control
// goes elsewhere.
void move_out_of_middle(CpuController& cpu, const Card& card) {
  const Player& player = *cpu.player;
  if (cpu_left_free(player, card)) {
    cpu_press(cpu, kInputLeft);
  } else if (cpu_right_free(player, card)) {
    cpu_press(cpu, kInputRight);
  } else {
    cpu_request_drop(cpu);
  }
}

void switch_control(CpuController& cpu, const Card& controlled, uint8_t direction) {
  if (controlled.column != kMiddleColumn) {
    cpu_press(cpu, direction);
  } else {
    move_out_of_middle(cpu, controlled);
  }
}

bool earlier_card_in_column(const Player& player, int32_t before, int32_t column) {
  for (int32_t i = 0; i < before; ++i)
    if (player.falling[i].column == column) return true;
  return false;
}

// The plan card is controlled, but an earlier falling card stands in its
// planned column: keep the middle column clear and go round the obstacle.
void steer_around_earlier_card(CpuController& cpu, const Card& card) {
  const Player& player = *cpu.player;
  const int32_t col = card.column;
  const int32_t plan = card.plan_column;
  if (col != kMiddleColumn) {
    cpu_move_card_toward(cpu, card, kMiddleColumn);
    return;
  }
  if (card.row == 0) {
    cpu_press(cpu, col >= plan ? kInputLeft : kInputRight);
    return;
  }
  if (cpu_below_free(player, card)) {
    cpu_request_drop(cpu);
    return;
  }
  if (col >= plan) {
    cpu_press(cpu, cpu_left_free(player, card) ? kInputLeft : kInputRight);
  } else {
    cpu_press(cpu, cpu_right_free(player, card) ? kInputRight : kInputLeft);
  }
}

// A card is urgent when it is off its planned column and has reached its
// planned row or cannot fall any further.
bool urgent_card(const Player& player, const Card& card) {
  return card.column != card.plan_column && (card.row <= card.plan_row || !cpu_below_free(player, card));
}

void steer_to_plan_weighted(CpuController& cpu, int32_t look_ahead) {
  Player& player = *cpu.player;
  bool column_has_falling[kFieldColumns] = {};
  int32_t best_weight = 0;
  int32_t t = 0;
  bool urgent = false;
  int32_t counted = 0;
  int32_t c = 0;
  for (int32_t i = 0; i < player.falling_count; ++i) {
    Card& card = player.falling[i];
    cpu_clamp_plan_column(card);
    if (card.controlled) c = i;
    if (!urgent) {
      if (urgent_card(player, card)) {
        t = i;
        urgent = true;
      } else if (card.plan_weight > best_weight) {
        t = i;
        best_weight = card.plan_weight;
      }
    }
    if (card.column >= 0 && card.column < kFieldColumns) column_has_falling[card.column] = true;
    counted += 1;
  }
  for (int32_t slot = kQueueHead; !urgent && slot <= kWeightedQueueSlots && counted < look_ahead; ++slot) {
    Card& card = player.queue[slot];
    cpu_clamp_plan_column(card);
    if (card.plan_weight > best_weight) {
      t = counted;
      best_weight = card.plan_weight;
    }
    counted += 1;
  }

  if (t >= player.falling_count) {
    if (!cpu_cursor_in_hand(cpu)) return;
    int32_t x = kMiddleColumn;
    for (const int32_t column : kReleaseColumns) {
      if (!column_has_falling[column]) {
        x = column;
        break;
      }
    }
    cpu_release_head_at(cpu, x);
    return;
  }
  if (c > t) {
    cpu_press(cpu, kInputDown);
    return;
  }
  if (c < t) {
    cpu_press(cpu, kInputUp);
    return;
  }

  const Card& card = player.falling[t];
  if (urgent) {
    cpu_move_card_toward(cpu, card, card.plan_column);
    return;
  }
  const int32_t col = card.column;
  if (earlier_card_in_column(player, t, col)) {
    bool taken_before[kFieldColumns] = {};
    for (int32_t i = 0; i < t; ++i) {
      const int32_t column = player.falling[i].column;
      if (column >= 0 && column < kFieldColumns) taken_before[column] = true;
    }
    int32_t x = 0;
    for (const int32_t step : kAsideSteps) {
      const int32_t column = col + step;
      if (column >= 0 && column < kFieldColumns && !taken_before[column]) {
        x = column;
        break;
      }
    }
    cpu_move_card_toward(cpu, card, x);
    return;
  }
  if (t > 0) {
    cpu_request_drop(cpu);
    return;
  }
  cpu_move_card_toward(cpu, card, card.plan_column);
}

}  // namespace

void cpu_clamp_plan_column(Card& card) { card.plan_column = std::clamp(card.plan_column, 0, kFieldColumns - 1); }

void cpu_release_head_at(CpuController& cpu, int32_t x) {
  const int32_t head = queue_head(*cpu.player).spawn_column;
  if (x < head) {
    cpu_press(cpu, kInputLeft);
  } else if (x > head) {
    cpu_press(cpu, kInputRight);
  } else {
    cpu_request_drop(cpu);
  }
}

void cpu_move_card_toward(CpuController& cpu, const Card& card, int32_t x) {
  const Player& player = *cpu.player;
  if (card.column > x && cpu_left_free(player, card)) {
    cpu_press(cpu, kInputLeft);
  } else if (card.column < x && cpu_right_free(player, card)) {
    cpu_press(cpu, kInputRight);
  } else {
    cpu_request_drop(cpu);
  }
}

void cpu_steer_careful(CpuController& cpu, const Card& card, int32_t x) {
  if (!card.controlled) {
    cpu_press(cpu, kInputDown);
    return;
  }
  cpu_move_card_toward(cpu, card, x);
}

bool cpu_cursor_in_hand(CpuController& cpu) {
  if (cpu.player->cursor_ready) return true;
  cpu_press(cpu, kInputUp);
  return false;
}

void cpu_steer_spawn_cursor(CpuController& cpu) {
  Player& player = *cpu.player;
  if (!cpu_cursor_in_hand(cpu)) return;
  build_scratch_field_with_falling(player);
  const int32_t h = queue_head(player).spawn_column;
  const int32_t p = queue_head(player).plan_column;
  if (h != p) {
    cpu_release_head_at(cpu, p);
    return;
  }
  for (const int32_t row : kNearlyFullRows)
    if (scratch_card_at(player, h, row)) return;
  for (int32_t i = 0; i < player.falling_count; ++i) {
    const Card& card = player.falling[i];
    if (card.row >= kTopRow && card.column == h) return;
  }
  cpu_request_drop(cpu);
}

void cpu_steer_to_plan(CpuController& cpu) {
  Player& player = *cpu.player;
  int32_t best_row = kPlannedRowLimit;
  int32_t t = 0;
  int32_t c = 0;
  for (int32_t i = 0; i < player.falling_count; ++i) {
    Card& card = player.falling[i];
    if (card.plan_row < best_row) {
      best_row = card.plan_row;
      t = i;
    }
    cpu_clamp_plan_column(card);
    if (card.controlled) c = i;
  }
  for (int32_t slot = kQueueHead; slot <= kPlannedQueueSlots; ++slot) {
    Card& card = player.queue[slot];
    if (card.plan_row < best_row) {
      best_row = card.plan_row;
      t = player.falling_count + slot - kQueueHead;
    }
    cpu_clamp_plan_column(card);
  }

  if (t >= player.falling_count) {
    if (!cpu_cursor_in_hand(cpu)) return;
    // The head goes down from an outer column: out of column 1 to the left,
    // out of the middle to the right.
    const int32_t head = queue_head(player).spawn_column;
    if (head == kMiddleColumn) {
      cpu_press(cpu, kInputRight);
    } else if (head == kMiddleColumn - 1) {
      cpu_press(cpu, kInputLeft);
    } else {
      cpu_request_drop(cpu);
    }
    return;
  }
  const Card& controlled = player.falling[c];
  if (c > t) {
    switch_control(cpu, controlled, kInputDown);
    return;
  }
  if (c < t) {
    switch_control(cpu, controlled, kInputUp);
    return;
  }
  const Card& card = player.falling[t];
  if (earlier_card_in_column(player, t, card.plan_column)) {
    steer_around_earlier_card(cpu, card);
  } else {
    cpu_move_card_toward(cpu, card, card.plan_column);
  }
}

void cpu_steer_to_plan_b(CpuController& cpu) { steer_to_plan_weighted(cpu, kLookAheadB); }

void cpu_steer_to_plan_c(CpuController& cpu) { steer_to_plan_weighted(cpu, kLookAheadC); }

void cpu_emergency_clear(CpuController& cpu) {
  Player& player = *cpu.player;
  Card& card = player.falling[0];
  if (!card.controlled) {
    cpu_press(cpu, kInputDown);
    return;
  }
  build_scratch_field(player);
  cpu.drop_request = false;
  bool allowed[kFieldColumns] = {true, true, true, true, true};
  int32_t x = kBeyondLastColumn;
  for (int32_t row = 0; row < kFieldRows; ++row) {
    int32_t gaps = 0;
    int32_t first_allowed_gap = kNoTargetColumn;
    for (int32_t column = 0; column < kFieldColumns; ++column) {
      if (player.scratch[column][row].shown_suit != kSuitEmpty) continue;
      gaps += 1;
      if (allowed[column] && first_allowed_gap == kNoTargetColumn) first_allowed_gap = column;
    }
    if (gaps >= 2) {
      x = first_allowed_gap;
      break;
    }
    if (gaps != 1 || first_allowed_gap == kNoTargetColumn) continue;
    // Would the card complete a scoring row in that gap? The test drops every
    // falling card into the picture, and the rows above are read from that
    // picture: cards already on their way count as landed there.
    const int32_t own_column = card.column;
    card.column = first_allowed_gap;
    const int32_t points = cpu_eval_row_points(player);
    card.column = own_column;
    if (points > 0) {
      x = first_allowed_gap;
      break;
    }
    allowed[first_allowed_gap] = false;
    if (row == kTopRow) x = own_column;
  }
  cpu_move_card_toward(cpu, card, x);
}
