// Scoring the rows a landing may have completed.
#pragma once

struct Player;

// Scores every full row of the player's field as a poker hand and pays it out.
void evaluate_completed_rows(Player& player);
