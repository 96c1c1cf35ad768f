// The game state as JSON, for the headless runner and for bug reports.
#pragma once

#include <string>

struct GameState;

std::string dump_game_state_json(const GameState& game);
