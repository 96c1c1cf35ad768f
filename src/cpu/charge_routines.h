// The CPU's charge routines: on every poll each decides whether the Spell bit
// is held (keep charging) or left out (release: at charge level k the card of
// spell slot k - 1 is cast). Level routines release at a fixed or at the
// highest affordable level; desire routines wait until a card's desire, grown
// every poll by its rating times its weight, is full.
#pragma once

struct CpuController;
struct Player;

// desire[k] += rating of spell slot k x weight[k], clamped into
// 0..kDesireFull, for k = 0..3; in 64 bits, so no product overflows.
void update_cpu_charge_desires(CpuController& cpu);

void cpu_charge_01_level1(CpuController& cpu);
void cpu_charge_02_level2(CpuController& cpu);
void cpu_charge_03_level3(CpuController& cpu);
void cpu_charge_04_level4(CpuController& cpu);
void cpu_charge_05_max_over1(CpuController& cpu);
void cpu_charge_06_max_over2(CpuController& cpu);
void cpu_charge_08_desire_max(CpuController& cpu);
void cpu_charge_09_desire_level1(CpuController& cpu);
void cpu_charge_10_desire_level2(CpuController& cpu);
void cpu_charge_11_desire_level3(CpuController& cpu);
void cpu_charge_12_desire_level4(CpuController& cpu);
void cpu_charge_13_desire_best(CpuController& cpu);

// Automatic charging for a human who chose it (the player's auto-charge
// handler): the maximum-desire routine on the player's own controller, with
// the spell weights of the player's character where it has some; other
// characters charge with the weights the controller already holds.
void cpu_charge_automatically(Player& player);
