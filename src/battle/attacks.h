// What one side suffers from the other and how a side loses: rising garbage
// rows, the column held at its limit, lives and their loss, the opponent's
// speed level following its pressure, and extra lives earned by score.
#pragma once

#include <cstdint>

struct Player;

// A column this high (less the running overflow margin) is at its limit.
constexpr int32_t kColumnLimit = 12;
// Updates a column may stay at its limit before it costs something.
constexpr int32_t kOverflowGraceFrames = 60;
constexpr int32_t kSpeedLevelPressure = 100000;
constexpr int32_t kExtendScoreStep = 2000000;
constexpr int32_t kLeafBurstCount = 10;
// After a landing lets rows rise, the next ones wait this long.
constexpr int32_t kRiseDelayAfterRaise = 20;
constexpr int32_t kRiseDelayAfterLifeLoss = 600;
// Each plain phase of the boss brings its time count (and so its sparks)
// this much further along for every card already beaten.
constexpr int32_t kBossPhaseTimeStep = 7200;

// Stage-bonus flags written here.
constexpr int32_t kRowRaisedBonusFlag = 9;
constexpr int32_t kLifeLostBonusFlag = 19;

// Cards stacked from row 0 up to the first free cell.
int32_t column_height(const Player& player, int32_t column);

// One pending row rises as a garbage row under the field, if the rise delay
// has run out and the field has settled. A full column loses its top card.
void raise_garbage_row(Player& player);

// Spends a life (the whole field, the queue, both sides' gauges and chains
// go) or, with none left, marks the player as beaten for the next defeat test.
void lose_life_and_reset_field(Player& player);

// Moves the opponent's speed level one step toward its pressure and pays the
// player the extra lives its score has earned.
void update_speed_level_and_extends(Player& player);

// Ten leaves fly from the player's field; each draws three random numbers.
void add_leaf_bursts(Player& player);
