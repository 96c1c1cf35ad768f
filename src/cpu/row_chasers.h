// Placement routines that chase one row at a time with the first falling
// card: toward a straight (slots 18..20) or a flush (slots 24..26).
#pragma once

struct CpuController;

void cpu_place_18_straight(CpuController& cpu);
void cpu_place_19_straight_b(CpuController& cpu);
void cpu_place_20_straight_c(CpuController& cpu);
void cpu_place_24_suit_pair(CpuController& cpu);
void cpu_place_25_suit_pair_b(CpuController& cpu);
void cpu_place_26_suit_pair_c(CpuController& cpu);
