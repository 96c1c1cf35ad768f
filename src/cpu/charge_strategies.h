// Charge routines: on every poll they decide whether the Spell bit is held
// (keep charging) or left out (release; a release at charge level k casts
// spell slot k - 1).
#pragma once

#include <cstdint>

struct CpuController;
struct Player;

// The running-kind test: a card of spell slot `slot` that costs nothing is
// not worth casting while an effect of its kind already runs on the opponent.
bool cpu_zero_cost_card_running(const Player& player, int32_t slot);

// Releases at the highest affordable level.
void cpu_charge_00_to_max(CpuController& cpu);
