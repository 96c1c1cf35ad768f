// The next queue of a player and the spawning of its head as a falling card.
#pragma once

#include <cstdint>

struct Player;

constexpr int32_t kQueueHead = 1;
constexpr int32_t kQueueLast = 11;
constexpr int32_t kQueueSlotPixels = 42;
// A spawn is refused while more cards than this are falling.
constexpr int32_t kMaxFallingForSpawn = 96;
// The garbage roll draws 0..kGarbageRollMax; the chance is per mille.
constexpr int32_t kGarbageRollMax = 1000;
constexpr int32_t kGarbageChanceDecayDivisor = 20;

// Fills every empty slot from 11 down to 1: pending garbage cards first, then
// deck entries from deck_pos.
void refill_queue_from_deck(Player& player);
// Fills empty slots from 1 up from the scripted card list of a boss board.
void refill_queue_from_script(Player& player);
// Shift every slot one toward the head (the head lands in slot 0), then refill.
void advance_queue(Player& player);
void advance_scripted_queue(Player& player);
// Makes room at the head: slots 1..10 move to 2..11, slot 11's card is lost.
void open_queue_head(Player& player);

void spawn_next_card(Player& player);
void spawn_next_scripted_card(Player& player);

// The chance after one spawn; it decays toward -20, where it stays.
constexpr int32_t decayed_garbage_chance(int32_t chance) {
  return chance - chance / kGarbageChanceDecayDivisor - 1;
}
