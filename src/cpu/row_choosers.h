// Placement routines that choose a row for one card at a time, climbing the
// scratch field from the bottom: by number (slots 14..17) and by suit (29).
#pragma once

struct CpuController;

void cpu_place_14_hand_builder(CpuController& cpu);
void cpu_place_15_hand_builder_cursor(CpuController& cpu);
void cpu_place_16_hand_builder_b(CpuController& cpu);
void cpu_place_17_hand_builder_alt(CpuController& cpu);
void cpu_plan_29_suits_wild(CpuController& cpu);
