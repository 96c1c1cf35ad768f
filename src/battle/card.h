// The card record shared by the deck, fields, falling lists and the queue.
#pragma once

#include <cstdint>

struct GameState;

struct Card {
  int32_t shown_suit;
  int32_t shown_number;
  int32_t spawn_column;
  int32_t suit;
  int32_t number;
  int32_t variant;
  int32_t column;
  int32_t row;
  int32_t fall_offset;
  bool controlled;
  int32_t fall_timer;
  int32_t fall_period;
  int32_t anim_counter;
  int32_t state;
  int32_t queue_target_y;
  int32_t queue_y;
  int32_t queue_clip;
  int32_t plan_weight;
  int32_t plan_column;
  int32_t plan_row;
};

void construct_card(Card& card);
