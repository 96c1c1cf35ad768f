// Paying out a scored hand: score, pressure, chain, attacks, gauge, cleared
// rows and the opponent's garbage chance.
#pragma once

#include <cstdint>

#include "battle/hand.h"
#include "battle/row_evaluation.h"

struct Player;

constexpr int32_t kChainStockCap = 50;
constexpr int32_t kChainTimerFrames = 100;
constexpr int32_t kRiseDelayCap = 600;
constexpr int32_t kRiseDelayPerRow = 60;
constexpr int32_t kStunBaseFrames = 24;
// The time count starts here and the attack factor grows each time it passes
// another multiple.
constexpr int32_t kTimeStep = 7200;
constexpr int32_t kMaxPendingRows = 99;
constexpr int32_t kRowsClearedBonusFlag = 18;
constexpr int32_t kPendingOverflowBonusFlag = 8;

// The five cards of a field row, column 0 first.
HandClass classify_field_row(Card* const* field, int32_t row);

// Pays out the hand found in row `row` (the hand's wild count decides whether
// it pays points). Exposed so spells and tests can pay a known hand.
void pay_out_hand(Player& player, int32_t row, const HandClass& hand);

// Clears `row` and the `extra` rows below it with card bursts. Rows below the
// bottom still count for the chain stock and the boss's hit points.
void clear_hand_rows(Player& player, int32_t row, int32_t extra);

// One attack unit reaches the player: a rising row to come, or hit points
// under the boss and life-gauge rules.
void receive_attack_unit(Player& player);
