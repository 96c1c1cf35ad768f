// Placement routines that plan every coming card into a row at once: sets of
// one number, runs of five numbers, flushes. The emergency variants hand over
// to the emergency routine while the stack is high.
#pragma once

struct CpuController;

void cpu_plan_12_sets(CpuController& cpu);
void cpu_plan_13_sets_emergency(CpuController& cpu);
void cpu_plan_21_runs(CpuController& cpu);
void cpu_plan_22_runs_emergency(CpuController& cpu);
void cpu_plan_27_suits(CpuController& cpu);
void cpu_plan_28_suits_emergency(CpuController& cpu);
