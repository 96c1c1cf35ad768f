// The high-score ranking and Score.dat.
#pragma once

#include <cstdint>

struct GameState;

struct ScoreTable {
  GameState* game;
};

void load_score_file(ScoreTable& scores);
void save_score_file(const ScoreTable& scores);
