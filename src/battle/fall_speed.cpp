/*
 * Looks the level up through fall_speed_for_level, so levels outside the table take its
 * beyond-table speed, and copies the result into the player and into the cards of both falling
 * lists.
 */
#include "battle/fall_speed.h"

#include "battle/card.h"
#include "battle/player.h"

void apply_fall_speed_level(Player& player) {
  const FallSpeed speed = fall_speed_for_level(player.speed_level);
  player.fall_period = speed.frames_per_row;
  player.spawn_gap = speed.spawn_gap;
  for (int32_t i = 0; i < player.falling_count; ++i) player.falling[i].fall_period = speed.frames_per_row;
  for (int32_t i = 0; i < player.falling2_count; ++i) player.falling2[i].fall_period = speed.frames_per_row;
}
