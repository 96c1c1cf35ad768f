// One update of a player during a match, and the test whether it has lost.
#pragma once

struct Player;

// Advances the player by one update of the match: timers, field, scoring,
// gauge, spell effects acting on it, charging and casting, spawning.
void update_player_frame(Player& player);

// True when the player has lost the match (run once per update for player 0,
// then player 1, never during the cut-in freeze).
bool check_player_defeat(Player& player);
