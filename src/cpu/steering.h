// Steering routines: they turn a target column or the planning fields of the
// player's cards (plan_column, plan_row, plan_weight) into the input bits of
// one poll: switch the controlled card (Up, Down), move it (Left, Right), move
// the spawn cursor while no card is controlled, or request a fast drop. They
// are called by placement routines on think frames and do no think-frame test
// of their own.
#pragma once

#include <cstdint>

struct Card;
struct CpuController;

// A target column of "none": the card moves left while it can, then drops.
constexpr int32_t kNoTargetColumn = -1;
// A target beyond column 4: the card moves right until blocked, then drops.
constexpr int32_t kBeyondLastColumn = 5;

// Plans keep their column inside the field; the followers clamp every card's
// plan_column they look at.
void cpu_clamp_plan_column(Card& card);
// Moves the spawn cursor one column toward x while no card is controlled, and
// releases the queue head (a drop request: Decide) once it is there.
void cpu_release_head_at(CpuController& cpu, int32_t x);
// Moves a controlled card one step toward column x: Left when x is left of it
// and the cell left is free, Right when x is right of it and the cell right is
// free; in every other case (arrived, or blocked) requests a drop.
void cpu_move_card_toward(CpuController& cpu, const Card& card, int32_t x);
// Careful steering: Down when the card is not controlled (which also releases
// the queue head while nothing is controlled), else cpu_move_card_toward.
void cpu_steer_careful(CpuController& cpu, const Card& card, int32_t x);

// Up takes the spawn cursor while it is not ready; true once it is, so the
// caller may steer it this poll.
bool cpu_cursor_in_hand(CpuController& cpu);
// Moves the spawn cursor to the queue head's plan_column and releases it
// there, unless that column is nearly full.
void cpu_steer_spawn_cursor(CpuController& cpu);
// Follows the card (falling or queued) with the lowest planned row.
void cpu_steer_to_plan(CpuController& cpu);
// Follows the most urgent falling card, else the heaviest planned card,
// looking at up to 2 cards (b) or up to 4 (c).
void cpu_steer_to_plan_b(CpuController& cpu);
void cpu_steer_to_plan_c(CpuController& cpu);
// Steers the first falling card to a column where it completes a scoring row,
// or to the first hole of the lowest row with room.
void cpu_emergency_clear(CpuController& cpu);
