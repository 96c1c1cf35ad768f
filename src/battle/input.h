// Input sources: the per-poll random value, the seven-entry handler table and
// the joypad/keyboard handlers that turn bindings into InputBits.
#pragma once

#include <cstdint>

#include "battle/player.h"

struct BattleContext;

struct BindingTest {
  int32_t binding;
  uint8_t bit;
};

// The order in which the pad/keyboard handler tests the bindings, with the bit
// each one sets (Spell is handled by the charge type instead).
inline constexpr BindingTest kBindingTestOrder[kBindingCount] = {
    {kBindUp, kInputUp},         {kBindDown, kInputDown},     {kBindLeft, kInputLeft},
    {kBindRight, kInputRight},   {kBindCancel, kInputCancel}, {kBindSpell, kInputSpell},
    {kBindDecide, kInputDecide}, {kBindPause, kInputPause},
};

// Spell weights (slots 0..3) that automatic charging gives the CPU controller
// for characters 0..9; characters 10..12 keep the controller's own weights.
constexpr int32_t kAutoChargeWeightedCharacters = 10;
inline constexpr int32_t kAutoChargeSpellWeights[kAutoChargeWeightedCharacters][4] = {
    {0, 5, 10, 10},   {0, 10, 10, 0},  {10, 10, 10, 10}, {10, 10, 10, 10}, {0, 10, 10, 10},
    {0, 10, 10, 0},   {10, 10, 10, 10}, {0, 10, 0, 10},  {0, 10, 10, 10},  {0, 0, 10, 10},
};

// Whether the key of a binding is down in the game's keyboard snapshot; a key
// code outside the snapshot never is.
bool key_held(const BattleContext& game, int32_t key_code);

// Draws random_value (0..10000), then runs the handler of input_source.
void poll_player_input(Player& player);

// The handlers of the table, by InputSource.
void read_input_pad1(Player& player);
void read_input_pad2(Player& player);
void read_input_cpu(Player& player);
void read_input_replay(Player& player);
// Leaves input_bits as they were.
void empty_routine(Player& player);

// Fills input_handlers with the handler of every InputSource.
void fill_input_handlers(Player& player);
