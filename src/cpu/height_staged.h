// A placement routine that changes its play with the height of its stack.
#pragma once

struct CpuController;

void cpu_place_31_by_height(CpuController& cpu);
