// Placement routines that fill the lowest open row of the field: slot 0
// steers the first falling card into the leftmost hole of the lowest row that
// is not full. It is also the routine the fallback rule runs.
#pragma once

struct CpuController;

void cpu_place_00_lowest_gap(CpuController& cpu);
