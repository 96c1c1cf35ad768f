// The occupancy map as the CPU reads it: the battle's map of the current
// update, where anything outside columns 0..4 or rows 0..11 counts as taken
// (the wall right of column 4, the edge left of column 0, the floor below
// row 0).
#pragma once

#include <cstdint>

struct Card;
struct Player;

bool cpu_cell_taken(const Player& player, int32_t column, int32_t row);

// The cells beside and below a card, by the card's column and row.
bool cpu_left_free(const Player& player, const Card& card);
bool cpu_right_free(const Player& player, const Card& card);
bool cpu_below_free(const Player& player, const Card& card);
