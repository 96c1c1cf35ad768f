// Scoring the rows a landing may have completed.
#pragma once

struct Player;

// Scores the lowest full row that makes a poker hand and pays it out: at most
// one hand per call, and only once the field has settled.
void evaluate_completed_rows(Player& player);
