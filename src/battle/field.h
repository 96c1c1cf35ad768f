// The field of a player and the cards falling into it: the occupancy map,
// settling after clears, the falling step with steering and landing, and the
// operations on the two falling lists.
#pragma once

#include <cstdint>

struct Player;

constexpr int32_t kCellPixels = 42;
constexpr int32_t kTopRow = 11;
// The column right of the field that the occupancy map marks as a wall.
constexpr int32_t kWallColumn = 5;
// Field cards drop this many pixels per update while settling.
constexpr int32_t kSettlePixels = 7;
// A settled field is rescanned only on frames divisible by this.
constexpr int32_t kSettledScanInterval = 3;
// Fast fall takes this fraction of the fall period off the timer per update.
constexpr int32_t kFastFallDivisor = 5;
constexpr int32_t kMoveRepeatFrames = 5;
constexpr int32_t kSwitchRepeatFrames = 10;
constexpr int32_t kMirrorRepeatFrames = 10;
constexpr int32_t kLastCardDecideDelay = 10;

void rebuild_occupancy_map(Player& player);
void settle_field_cards(Player& player);
void update_falling_cards(Player& player);

void remove_falling_card(Player& player, int32_t index);
void remove_secondary_falling_card(Player& player, int32_t index);
// Moves cards index.. one place back and counts one more card; the caller
// writes the slot. Returns false (and changes nothing) when the list is full.
bool open_falling_slot(Player& player, int32_t index);
// Moves the secondary list into the falling list by row. Cards that would not
// fit stay in the secondary list.
void merge_secondary_falling_list(Player& player);

// Down on the spawn cursor: control goes to the highest falling card. With
// nothing falling no card is touched and the cursor stays ready; the switch
// sound and the repeat delay happen either way.
void take_control_from_cursor(Player& player);
