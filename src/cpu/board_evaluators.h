// Board evaluators: how the CPU judges a position without touching the real
// field. The two row evaluators look at the scratch field with every falling
// card dropped in; the three open-row raters look at the real field's lowest
// open row and the cards still to come. None of them changes the player
// except its scratch field and scratch_height.
#pragma once

#include <cstdint>

struct Player;

// Hand points of the first full scratch row that makes a hand, scanning up
// from row 0 and stopping at the first row that is not full; 0 when none.
// Wild cards do not cut the points here, unlike the real scoring.
int32_t cpu_eval_row_points(Player& player);
// The attack value of that row: (attack base + chain / 6) x (time / 7200 + 1);
// 0 when no row scores.
int32_t cpu_eval_row_attack(Player& player);

// How promising the lowest open row of the real field is, given the falling
// cards and queue slots 1..8 still to come. 0 for an empty open row or a full
// field.
int32_t cpu_eval_open_row(const Player& player);
// The same with one more wild card among the coming cards.
int32_t cpu_eval_open_row_plus_one(const Player& player);
// The same with the queue slots 1..8 only as the coming cards.
int32_t cpu_eval_queue_hand(const Player& player);
