// The difficulty and Extra select scenes, and what they share with the run
// that follows.
#pragma once

#include <cstdint>

#include "battle/battle_context.h"

struct GameState;

// Phantasm is open once this many characters are unlocked.
constexpr int32_t kPhantasmUnlockedCount = 11;

// Up or Down moves the difficulty one step (the caller wraps it into its
// range), with the move sound and cooldown; false when neither is held.
bool move_difficulty_cursor(GameState& game, uint8_t bits);

// The handicaps a story or arcade run is played with on the game's
// difficulty: the player's grows and the CPU's shrinks as it gets harder.
void give_run_handicaps(GameState& game);
