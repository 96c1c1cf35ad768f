// One side of the battle.
#pragma once

#include <cstdint>

struct GameState;

// Binding order of pad_masks and key_codes.
enum Binding : int32_t { kBindUp, kBindLeft, kBindDown, kBindRight, kBindCancel, kBindDecide, kBindSpell, kBindPause };

struct Player {
  GameState* game;
  uint8_t input_bits;
  int32_t pad_masks[8];
  int32_t key_codes[8];
  bool pad_default;
  int32_t input_source;
  int32_t side;
  int32_t handicap;
  Player* others[3];
};

void construct_player(Player& player);
void destroy_player(Player& player);
// Keyboard layout 0 (player 0), 1 (player 1) or 2, and the default pad masks.
void set_default_bindings(Player& player, int32_t layout);
