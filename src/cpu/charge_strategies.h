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

// Automatic charging for a human player who chose it, on the player's own
// controller. Charges nothing yet: the desire-driven routine it runs, with the
// character's spell weights, is still to come.
void cpu_charge_automatically(Player& player);

// Releases at the highest affordable level.
void cpu_charge_00_to_max(CpuController& cpu);
