// The scratch field: the player's second card grid, where the CPU builds the
// picture of the field with every column compacted downward, as if every
// card had settled, optionally with the falling cards dropped in. Nothing else
// reads or writes it.
#pragma once

#include <cstdint>

struct Player;

// Columns 0..4 of the field with their gaps squeezed out; scratch_height is
// the highest row index holding a card (0 for empty or one-card columns).
void build_scratch_field(Player& player);
// As above, plus every falling card in list order. A card whose column
// already holds 12 cards is left out; the secondary falling list never counts.
void build_scratch_field_with_falling(Player& player);

// Whether scratch cell (column, row) holds a card; cells outside columns 0..4
// and rows 0..11 hold none.
bool scratch_card_at(const Player& player, int32_t column, int32_t row);
// Whether scratch cell (column, row), inside the field, shows no card: the
// planners judge cells by what the player sees.
bool scratch_cell_empty(const Player& player, int32_t column, int32_t row);
